/*
 * Writes MIDI to one ALSA sequencer port and keeps a process-wide, mutex-guarded multiset of this
 * program's own client ids. open parses the identifier, opens a non-blocking output client,
 * registers its id, creates a readable port and connects it to the destination, then withSequencer
 * adds a 16-byte MIDI encoder. writeMessage encodes a message into an event and writeSysExPiece
 * wraps raw bytes in a variable-length event. Both pass through output(), which retries on
 * -EAGAIN, calling waitForRoom(100) between tries until the event goes, another error comes or
 * abort() is called.
 */
#include "device/AlsaSequencerOutput.h"

#ifdef __linux__

#include <alsa/asoundlib.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
    std::mutex ownClientsLock;
    // A multiset, so an id opened twice stays own until it has been closed twice.
    std::multiset<int> ownClients;
}

bool AlsaSequencerOutput::isOwnClient (int client)
{
    const std::lock_guard<std::mutex> guard (ownClientsLock);
    return ownClients.count (client) > 0;
}

void AlsaSequencerOutput::ownClientOpened (int client)
{
    const std::lock_guard<std::mutex> guard (ownClientsLock);
    ownClients.insert (client);
}

void AlsaSequencerOutput::ownClientClosed (int client)
{
    const std::lock_guard<std::mutex> guard (ownClientsLock);
    // Erasing the iterator removes one entry only; erasing by value would remove every copy of the
    // id.
    if (const auto found = ownClients.find (client); found != ownClients.end())
        ownClients.erase (found);
}

namespace
{
    // Our own client's port, writing to its subscribers.
    class SystemSequencer : public AlsaSequencerOutput::Sequencer
    {
    public:
        ~SystemSequencer() override
        {
            if (client >= 0)
                AlsaSequencerOutput::ownClientClosed (client);
            if (sequencer != nullptr)
                snd_seq_close (sequencer);
        }

        int outputDirect (snd_seq_event_t& event) override
        {
            // From our port to all its subscribers (the destination connected in open), bypassing
            // any queue.
            snd_seq_ev_set_source (&event, (unsigned char) port);
            snd_seq_ev_set_subs (&event);
            snd_seq_ev_set_direct (&event);
            return snd_seq_event_output_direct (sequencer, &event);
        }

        void waitForRoom (int milliseconds) override
        {
            // jmax turns a negative (error) count into an empty list.
            std::vector<pollfd> descriptors ((size_t) juce::jmax (0, snd_seq_poll_descriptors_count (sequencer, POLLOUT)));
            const auto count = snd_seq_poll_descriptors (sequencer, descriptors.data(), (unsigned int) descriptors.size(), POLLOUT);
            // Without descriptors, the whole wait is spent sleeping.
            if (count > 0)
                poll (descriptors.data(), (nfds_t) count, milliseconds);
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
        }

        snd_seq_t* sequencer = nullptr;
        int port = -1;
        int client = -1;
    };
}

struct AlsaSequencerOutput::Handles
{
    std::unique_ptr<Sequencer> sequencer;
    snd_midi_event_t* encoder = nullptr;

    ~Handles()
    {
        if (encoder != nullptr)
            snd_midi_event_free (encoder);
    }
};

// "12-0" gives client 12, port 0; "12-", "1234-0" and "12-0-1" fail the text checks, while "300-0"
// passes them and returns false with both outputs already written.
bool AlsaSequencerOutput::parseIdentifier (const juce::String& identifier, int& client, int& port)
{
    const auto clientText = identifier.upToFirstOccurrenceOf ("-", false, false);
    const auto portText = identifier.fromFirstOccurrenceOf ("-", false, false);

    if (clientText.isEmpty() || portText.isEmpty()
        || ! clientText.containsOnly ("0123456789") || ! portText.containsOnly ("0123456789")
        || clientText.length() > 3 || portText.length() > 5)
        return false;

    client = clientText.getIntValue();
    port = portText.getIntValue();
    return client <= 255;
}

std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::open (const juce::String& identifier)
{
    int client = 0, destinationPort = 0;
    if (! parseIdentifier (identifier, client, destinationPort))
        return nullptr;

    auto sequencer = std::make_unique<SystemSequencer>();

    // Non-blocking: a receiver that stops reading fills our pool, and a blocked
    // write could not be given up when the port closes.
    if (snd_seq_open (&sequencer->sequencer, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
    {
        sequencer->sequencer = nullptr;
        return nullptr;
    }

    snd_seq_set_client_name (sequencer->sequencer, "Quorvelium");

    // If port creation or the connection fails, destroying the SystemSequencer unregisters the id
    // and closes the client.
    if (const auto ownClient = snd_seq_client_id (sequencer->sequencer); ownClient >= 0)
    {
        ownClientOpened (ownClient);
        sequencer->client = ownClient;
    }

    sequencer->port = snd_seq_create_simple_port (sequencer->sequencer, "Quorvelium out",
                                                  SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);

    if (sequencer->port < 0 || snd_seq_connect_to (sequencer->sequencer, sequencer->port, client, destinationPort) < 0)
        return nullptr;

    return withSequencer (std::move (sequencer));
}

std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::withSequencer (std::unique_ptr<Sequencer> sequencer)
{
    auto handles = std::make_unique<Handles>();
    handles->sequencer = std::move (sequencer);

    // On failure, dropping the handles destroys the sequencer that was passed in.
    if (snd_midi_event_new (16, &handles->encoder) < 0)
    {
        handles->encoder = nullptr;
        return nullptr;
    }

    return std::unique_ptr<AlsaSequencerOutput> (new AlsaSequencerOutput (std::move (handles)));
}

bool AlsaSequencerOutput::output (snd_seq_event_t& event)
{
    for (;;)
    {
        if (aborted)
            return false;

        const auto result = handles->sequencer->outputDirect (event);
        if (result >= 0)
            return true;
        // Only a full pool is waited out; any other error fails the write.
        if (result != -EAGAIN)
            return false;

        // The pool is full while the receiver does not read: wait, looking at the abort flag every 100 ms.
        handles->sequencer->waitForRoom (100);
    }
}

AlsaSequencerOutput::AlsaSequencerOutput (std::unique_ptr<Handles> h) : handles (std::move (h))
{
}

AlsaSequencerOutput::~AlsaSequencerOutput() = default;

bool AlsaSequencerOutput::writeMessage (const juce::MidiMessage& message)
{
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    // Clears encoder state left by an earlier message, so the next one never continues it.
    snd_midi_event_reset_encode (handles->encoder);

    const auto size = message.getRawDataSize();
    const auto encoded = snd_midi_event_encode (handles->encoder, message.getRawData(), size, &event);

    // A message the encoder does not complete (a stray data byte) is not an error of the output.
    if (encoded < 0 || event.type == SND_SEQ_EVENT_NONE)
        return true;

    return output (event);
}

bool AlsaSequencerOutput::writeSysExPiece (const juce::uint8* data, int size)
{
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    // const_cast because the ALSA call takes a non-const pointer; the bytes stay the caller's.
    snd_seq_ev_set_sysex (&event, (unsigned int) size, const_cast<juce::uint8*> (data));
    return output (event);
}

#else

struct AlsaSequencerOutput::Handles {};

// Without ALSA, identifiers never parse, no client is own, opening gives null and every write
// fails.
bool AlsaSequencerOutput::parseIdentifier (const juce::String&, int&, int&) { return false; }
bool AlsaSequencerOutput::isOwnClient (int) { return false; }
void AlsaSequencerOutput::ownClientOpened (int) {}
void AlsaSequencerOutput::ownClientClosed (int) {}
std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::open (const juce::String&) { return nullptr; }
std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::withSequencer (std::unique_ptr<Sequencer>) { return nullptr; }
AlsaSequencerOutput::AlsaSequencerOutput (std::unique_ptr<Handles> h) : handles (std::move (h)) {}
AlsaSequencerOutput::~AlsaSequencerOutput() = default;
bool AlsaSequencerOutput::output (snd_seq_event&) { return false; }
bool AlsaSequencerOutput::writeMessage (const juce::MidiMessage&) { return false; }
bool AlsaSequencerOutput::writeSysExPiece (const juce::uint8*, int) { return false; }

#endif

void AlsaSequencerOutput::abort()
{
    // Never cleared, so every later write fails at once.
    aborted = true;
}
