/*
 * Opens one ALSA rawmidi input without blocking, has AlsaRawMidiDevice::prepare size its driver
 * buffer to readBufferBytes, and reads it on a thread that start() creates and stop() joins. The
 * reader polls with a 100 ms timeout so that it sees the stopping and gone flags, then drains
 * every byte that is ready into the MidiStreamParser. The parser hands complete messages, cut
 * SysEx and oversized SysEx to the callbacks, all on the reading thread. A poll error or a failed
 * read marks the port gone and ends the reader.
 */
#include "device/AlsaRawMidiInput.h"
#include "device/AlsaRawMidiDevice.h"

#ifdef __linux__

#include <alsa/asoundlib.h>
#include <poll.h>

#include <vector>

// Owns the rawmidi handle and its poll descriptors; its destructor closes the handle, so each
// early return in open closes the device.
struct AlsaRawMidiInput::Handle
{
    snd_rawmidi_t* input = nullptr;
    std::vector<pollfd> descriptors;

    ~Handle()
    {
        if (input != nullptr)
            snd_rawmidi_close (input);
    }
};

std::unique_ptr<AlsaRawMidiInput> AlsaRawMidiInput::open (const juce::String& deviceName, MidiInputPortCallback& callback,
                                                          std::function<void (size_t)> cut, std::function<void()> goneHandler)
{
    auto handle = std::make_unique<Handle>();

    if (snd_rawmidi_open (&handle->input, nullptr, deviceName.toRawUTF8(), SND_RAWMIDI_NONBLOCK) < 0)
    {
        // Cleared so that the destructor never closes a handle the failed open did not give.
        handle->input = nullptr;
        return nullptr;
    }

    // A large answer arrives faster than one read takes it; the buffer holds it meanwhile.
    handle->descriptors = AlsaRawMidiDevice::prepare (handle->input, readBufferBytes, 1);
    // An empty list means prepare failed; returning drops the handle and closes the device.
    if (handle->descriptors.empty())
        return nullptr;

    return std::unique_ptr<AlsaRawMidiInput> (new AlsaRawMidiInput (std::move (handle), callback, std::move (cut), std::move (goneHandler)));
}

void AlsaRawMidiInput::read()
{
    auto& descriptors = handle->descriptors;
    // One 64 KiB buffer for each run of the reader, reused by every read in it.
    std::vector<juce::uint8> buffer (65536);

    while (! stopping && ! gone)
    {
        // A timeout or an interrupted poll just loops, which is how stop() is noticed within 100
        // ms.
        if (poll (descriptors.data(), (nfds_t) descriptors.size(), 100) <= 0)
            continue;

        unsigned short events = 0;
        snd_rawmidi_poll_descriptors_revents (handle->input, descriptors.data(), (unsigned int) descriptors.size(), &events);
        // An error or hangup on the descriptors is taken for the device having been unplugged.
        if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        {
            deviceGone();
            break;
        }

        // Drains all waiting bytes before polling again, so the driver buffer empties as fast as
        // it can.
        while (! stopping)
        {
            const auto got = snd_rawmidi_read (handle->input, buffer.data(), buffer.size());
            // Nothing left to read, or interrupted: go back to poll.
            if (got == -EAGAIN || got == -EINTR || got == 0)
                break;
            if (got < 0)
            {
                deviceGone();
                break;
            }
            // The parser may call the callbacks from here, on the reading thread.
            parser.push (buffer.data(), (size_t) got);
        }
    }
}

#else

struct AlsaRawMidiInput::Handle {};

std::unique_ptr<AlsaRawMidiInput> AlsaRawMidiInput::open (const juce::String&, MidiInputPortCallback&, std::function<void (size_t)>, std::function<void()>) { return nullptr; }
void AlsaRawMidiInput::read() {}

#endif

AlsaRawMidiInput::AlsaRawMidiInput (std::unique_ptr<Handle> h, MidiInputPortCallback& target, std::function<void (size_t)> cut, std::function<void()> goneHandler)
    : handle (std::move (h)),
      callback (target),
      parser ([this] (const juce::MidiMessage& message) { callback.handleIncomingMidiMessage (this, message); }),
      onGone (std::move (goneHandler))
{
    parser.onCutSysEx = std::move (cut);
    parser.onOversizedSysEx = [this] (size_t bytes) { callback.handleOversizedSysEx (this, bytes); };
}

AlsaRawMidiInput::~AlsaRawMidiInput()
{
    stop();
}

void AlsaRawMidiInput::start()
{
    if (reader.joinable())
        return;

    parser.reset();
    stopping = false;
    reader = std::thread ([this] { read(); });
}

void AlsaRawMidiInput::stop()
{
    if (! reader.joinable())
        return;

    stopping = true;
    reader.join();
    // finish runs only after join, so the parser is never used by two threads at once.
    parser.finish();
}

void AlsaRawMidiInput::deviceGone()
{
    // exchange makes the handler run at most once, however often the device is reported gone.
    if (! gone.exchange (true) && onGone)
        onGone();
}

bool AlsaRawMidiInput::isGone() const
{
    return gone;
}
