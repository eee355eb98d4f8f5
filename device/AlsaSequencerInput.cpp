/*
 * Reads one ALSA sequencer port through a client of its own: open parses the identifier, opens the
 * client without blocking, registers its id with AlsaSequencerOutput's set of own clients,
 * enlarges the input pool, then creates a writable port and subscribes it to the source. read()
 * runs on a thread between start() and stop(), polling every 100 ms and draining every waiting
 * event through AlsaSequencerDecoder to the MidiInputPortCallback. Handles unregisters the client
 * id and closes the sequencer when the input is destroyed or open fails.
 */
#include "device/AlsaSequencerInput.h"
#include "device/AlsaSequencerOutput.h"

#ifdef __linux__

#include <alsa/asoundlib.h>
#include <poll.h>

#include <vector>

struct AlsaSequencerInput::Handles
{
    snd_seq_t* sequencer = nullptr;
    int client = -1;
    std::vector<pollfd> descriptors;

    ~Handles()
    {
        if (client >= 0)
            AlsaSequencerOutput::ownClientClosed (client);
        if (sequencer != nullptr)
            snd_seq_close (sequencer);
    }
};

std::unique_ptr<AlsaSequencerInput> AlsaSequencerInput::open (const juce::String& identifier, MidiInputPortCallback& callback)
{
    int sourceClient = 0, sourcePort = 0;
    if (! AlsaSequencerOutput::parseIdentifier (identifier, sourceClient, sourcePort))
        return nullptr;

    auto handles = std::make_unique<Handles>();
    if (snd_seq_open (&handles->sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
    {
        handles->sequencer = nullptr;
        return nullptr;
    }

    snd_seq_set_client_name (handles->sequencer, "Quorvelium");
    handles->client = snd_seq_client_id (handles->sequencer);
    // Registered so that AlsaSequencerOutput::isOwnClient reports this client and lists of devices
    // can leave it out.
    if (handles->client >= 0)
        AlsaSequencerOutput::ownClientOpened (handles->client);

    // The kernel's pool first, then the library's buffer that one read fills.
    int pool = inputPoolEvents;
    // Halves on refusal: 2000, 1000, 500, 250, and when 250 is refused too the pool becomes 125
    // and no further request is made.
    while (pool > 200 && snd_seq_set_client_pool_input (handles->sequencer, (size_t) pool) < 0)
        pool /= 2;
    // Sized for inputPoolEvents events, whatever pool the kernel granted.
    snd_seq_set_input_buffer_size (handles->sequencer, (size_t) inputPoolEvents * sizeof (snd_seq_event_t));

    const auto port = snd_seq_create_simple_port (handles->sequencer, "Quorvelium in",
                                                  SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // Each failure return here destroys the handles, which unregister and close the client.
    if (port < 0 || snd_seq_connect_from (handles->sequencer, port, sourceClient, sourcePort) < 0)
        return nullptr;

    const auto count = snd_seq_poll_descriptors_count (handles->sequencer, POLLIN);
    if (count <= 0)
        return nullptr;
    handles->descriptors.resize ((size_t) count);
    snd_seq_poll_descriptors (handles->sequencer, handles->descriptors.data(), (unsigned int) count, POLLIN);

    std::unique_ptr<AlsaSequencerInput> input (new AlsaSequencerInput (std::move (handles), callback));
    // Without a decoder, no event could be turned into messages.
    if (! input->decoder.isReady())
        return nullptr;

    snd_seq_client_pool_t* info = nullptr;
    // Reads back the pool the kernel granted; poolEvents stays 0 if the query fails.
    if (snd_seq_client_pool_malloc (&info) >= 0)
    {
        if (snd_seq_get_client_pool (input->handles->sequencer, info) >= 0)
            input->poolEvents = (int) snd_seq_client_pool_get_input_pool (info);
        snd_seq_client_pool_free (info);
    }
    return input;
}

void AlsaSequencerInput::read()
{
    auto& descriptors = handles->descriptors;

    while (! stopping)
    {
        if (poll (descriptors.data(), (nfds_t) descriptors.size(), 100) <= 0)
            continue;

        // Everything waiting, before the next poll: the pool empties as fast as it can.
        while (! stopping)
        {
            snd_seq_event_t* event = nullptr;
            const auto result = snd_seq_event_input (handles->sequencer, &event);

            // The kernel reports that events were dropped; they are counted and reading goes on.
            if (result == -ENOSPC)
            {
                ++overruns;
                continue;
            }
            // -EAGAIN, once nothing is waiting, ends the drain until the next poll.
            if (result < 0 || event == nullptr)
                break;

            decoder.push (*event);
        }
    }
}

#else

struct AlsaSequencerInput::Handles {};

std::unique_ptr<AlsaSequencerInput> AlsaSequencerInput::open (const juce::String&, MidiInputPortCallback&) { return nullptr; }
void AlsaSequencerInput::read() {}

#endif

AlsaSequencerInput::AlsaSequencerInput (std::unique_ptr<Handles> h, MidiInputPortCallback& target)
    : handles (std::move (h)),
      callback (target),
      decoder ([this] (const juce::MidiMessage& message) { callback.handleIncomingMidiMessage (this, message); })
{
    decoder.setOversizedHandler ([this] (size_t bytes) { callback.handleOversizedSysEx (this, bytes); });
}

AlsaSequencerInput::~AlsaSequencerInput()
{
    stop();
}

void AlsaSequencerInput::start()
{
    if (reader.joinable())
        return;

    // Forgets any message left half-read by an earlier run.
    decoder.reset();
    stopping = false;
    reader = std::thread ([this] { read(); });
}

void AlsaSequencerInput::stop()
{
    if (! reader.joinable())
        return;

    stopping = true;
    reader.join();
}
