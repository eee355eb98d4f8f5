#include "emulator/RawMidiGadgetPort.h"

#include <alsa/asoundlib.h>
#include <poll.h>

struct RawMidiGadgetPort::Handles
{
    snd_rawmidi_t* input = nullptr;
    snd_rawmidi_t* output = nullptr;
    std::atomic<bool> gone { false };

    ~Handles()
    {
        if (input != nullptr)
            snd_rawmidi_close (input);
        if (output != nullptr)
            snd_rawmidi_close (output);
    }
};

namespace
{
    // Blocking writes: rawmidi waits for room in its buffer instead of dropping bytes.
    class RawMidiLink : public PacedOutputPort::Link
    {
    public:
        explicit RawMidiLink (std::shared_ptr<RawMidiGadgetPort::Handles> h) : handles (std::move (h)) {}

        bool writeMessage (const juce::MidiMessage& message) override
        {
            return write (message.getRawData(), message.getRawDataSize());
        }

        bool writeSysExPiece (const juce::uint8* data, int size) override
        {
            return write (data, size);
        }

    private:
        bool write (const juce::uint8* data, int size)
        {
            while (size > 0)
            {
                const auto written = snd_rawmidi_write (handles->output, data, (size_t) size);
                if (written < 0)
                {
                    handles->gone = true;
                    return false;
                }
                data += written;
                size -= (int) written;
            }
            return true;
        }

        std::shared_ptr<RawMidiGadgetPort::Handles> handles;
    };
}

std::unique_ptr<RawMidiGadgetPort> RawMidiGadgetPort::open (const juce::String& deviceName, int bytesPerSecond, Receiver receiver, CutReporter cut)
{
    auto handles = std::make_shared<Handles>();

    if (snd_rawmidi_open (&handles->input, nullptr, deviceName.toRawUTF8(), SND_RAWMIDI_NONBLOCK) < 0)
    {
        handles->input = nullptr;
        return nullptr;
    }

    if (snd_rawmidi_open (nullptr, &handles->output, deviceName.toRawUTF8(), 0) < 0)
    {
        handles->output = nullptr;
        return nullptr;
    }

    // A large answer or upload arrives faster than one read takes it; the buffer holds it meanwhile.
    snd_rawmidi_params_t* params = nullptr;
    snd_rawmidi_params_alloca (&params);
    if (snd_rawmidi_params_current (handles->input, params) == 0
        && snd_rawmidi_params_set_buffer_size (handles->input, params, 1 << 20) == 0)
        snd_rawmidi_params (handles->input, params);

    return std::unique_ptr<RawMidiGadgetPort> (new RawMidiGadgetPort (std::move (handles), bytesPerSecond, std::move (receiver), std::move (cut)));
}

RawMidiGadgetPort::RawMidiGadgetPort (std::shared_ptr<Handles> h, int bytesPerSecond, Receiver r, CutReporter cut)
    : handles (std::move (h)),
      receiver (std::move (r)),
      parser ([this] (const juce::MidiMessage& message) { receiver (message); }),
      output (std::make_unique<PacedOutputPort> (std::make_unique<RawMidiLink> (handles), bytesPerSecond))
{
    parser.onCutSysEx = std::move (cut);
    reader = std::thread ([this] { read(); });
}

RawMidiGadgetPort::~RawMidiGadgetPort()
{
    stopping = true;
    reader.join();
    parser.finish();
    output.reset(); // its thread ends before the handles close
}

void RawMidiGadgetPort::send (const juce::MidiMessage& message)
{
    output->sendMessageNow (message);
}

bool RawMidiGadgetPort::isGone() const
{
    return handles->gone || output->hasFailed();
}

void RawMidiGadgetPort::read()
{
    const auto count = snd_rawmidi_poll_descriptors_count (handles->input);
    std::vector<pollfd> descriptors ((size_t) juce::jmax (1, count));
    snd_rawmidi_poll_descriptors (handles->input, descriptors.data(), (unsigned int) count);
    std::vector<juce::uint8> buffer (65536);

    while (! stopping && ! handles->gone)
    {
        if (poll (descriptors.data(), (nfds_t) count, 100) <= 0)
            continue;

        unsigned short events = 0;
        snd_rawmidi_poll_descriptors_revents (handles->input, descriptors.data(), (unsigned int) count, &events);
        if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        {
            handles->gone = true;
            break;
        }

        for (;;)
        {
            const auto got = snd_rawmidi_read (handles->input, buffer.data(), buffer.size());
            if (got == -EAGAIN || got == 0)
                break;
            if (got < 0)
            {
                handles->gone = true;
                break;
            }
            parser.push (buffer.data(), (size_t) got);
        }
    }
}
