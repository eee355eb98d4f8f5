#include "device/AlsaSequencerOutput.h"

#ifdef __linux__

#include <alsa/asoundlib.h>

#include <mutex>
#include <set>

namespace
{
    std::mutex ownClientsLock;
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
    if (const auto found = ownClients.find (client); found != ownClients.end())
        ownClients.erase (found);
}

struct AlsaSequencerOutput::Handles
{
    snd_seq_t* sequencer = nullptr;
    snd_midi_event_t* encoder = nullptr;
    int port = -1;
    int client = -1;

    ~Handles()
    {
        if (client >= 0)
            ownClientClosed (client);

        if (encoder != nullptr)
            snd_midi_event_free (encoder);
        if (sequencer != nullptr)
            snd_seq_close (sequencer);
    }

    bool output (snd_seq_event_t& event) const
    {
        snd_seq_ev_set_source (&event, (unsigned char) port);
        snd_seq_ev_set_subs (&event);
        snd_seq_ev_set_direct (&event);
        // Direct output hands the event to the receiver now; a full kernel pool makes it wait.
        return snd_seq_event_output_direct (sequencer, &event) >= 0;
    }
};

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

    auto handles = std::make_unique<Handles>();

    if (snd_seq_open (&handles->sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
    {
        handles->sequencer = nullptr;
        return nullptr;
    }

    snd_seq_set_client_name (handles->sequencer, "Quorvelium");

    if (const auto ownClient = snd_seq_client_id (handles->sequencer); ownClient >= 0)
    {
        ownClientOpened (ownClient);
        handles->client = ownClient;
    }

    handles->port = snd_seq_create_simple_port (handles->sequencer, "Quorvelium out",
                                                SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);

    if (handles->port < 0
        || snd_seq_connect_to (handles->sequencer, handles->port, client, destinationPort) < 0
        || snd_midi_event_new (16, &handles->encoder) < 0)
        return nullptr;

    return std::unique_ptr<AlsaSequencerOutput> (new AlsaSequencerOutput (std::move (handles)));
}

AlsaSequencerOutput::AlsaSequencerOutput (std::unique_ptr<Handles> h) : handles (std::move (h))
{
}

AlsaSequencerOutput::~AlsaSequencerOutput() = default;

bool AlsaSequencerOutput::writeMessage (const juce::MidiMessage& message)
{
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    snd_midi_event_reset_encode (handles->encoder);

    const auto size = message.getRawDataSize();
    const auto encoded = snd_midi_event_encode (handles->encoder, message.getRawData(), size, &event);

    // A message the encoder does not complete (a stray data byte) is not an error of the output.
    if (encoded < 0 || event.type == SND_SEQ_EVENT_NONE)
        return true;

    return handles->output (event);
}

bool AlsaSequencerOutput::writeSysExPiece (const juce::uint8* data, int size)
{
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    snd_seq_ev_set_sysex (&event, (unsigned int) size, const_cast<juce::uint8*> (data));
    return handles->output (event);
}

#else

struct AlsaSequencerOutput::Handles {};

bool AlsaSequencerOutput::parseIdentifier (const juce::String&, int&, int&) { return false; }
bool AlsaSequencerOutput::isOwnClient (int) { return false; }
void AlsaSequencerOutput::ownClientOpened (int) {}
void AlsaSequencerOutput::ownClientClosed (int) {}
std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::open (const juce::String&) { return nullptr; }
AlsaSequencerOutput::AlsaSequencerOutput (std::unique_ptr<Handles> h) : handles (std::move (h)) {}
AlsaSequencerOutput::~AlsaSequencerOutput() = default;
bool AlsaSequencerOutput::writeMessage (const juce::MidiMessage&) { return false; }
bool AlsaSequencerOutput::writeSysExPiece (const juce::uint8*, int) { return false; }

#endif
