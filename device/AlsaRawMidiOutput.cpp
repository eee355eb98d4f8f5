#include "device/AlsaRawMidiOutput.h"
#include "device/AlsaRawMidiDevice.h"

#ifdef __linux__

#include <alsa/asoundlib.h>
#include <poll.h>

#include <vector>

namespace
{
    // Small, so that a byte counted as written is soon on the wire; big enough for one piece.
    constexpr size_t outputBufferBytes = 1024;
}

struct AlsaRawMidiOutput::Handle
{
    snd_rawmidi_t* output = nullptr;
    std::vector<pollfd> descriptors;

    ~Handle()
    {
        if (output != nullptr)
            snd_rawmidi_close (output);
    }
};

std::unique_ptr<AlsaRawMidiOutput> AlsaRawMidiOutput::open (const juce::String& deviceName)
{
    auto handle = std::make_unique<Handle>();

    // Non-blocking so that a wait for room can be given up when the port closes.
    // Appending lets a reopened port share the device with the one it replaces
    // until that one closes; each write then goes whole or not at all.
    if (snd_rawmidi_open (nullptr, &handle->output, deviceName.toRawUTF8(), SND_RAWMIDI_NONBLOCK | SND_RAWMIDI_APPEND) < 0)
    {
        handle->output = nullptr;
        return nullptr;
    }

    handle->descriptors = AlsaRawMidiDevice::prepare (handle->output, outputBufferBytes, PacedOutputPort::maxPieceBytes);
    if (handle->descriptors.empty())
        return nullptr;

    return std::unique_ptr<AlsaRawMidiOutput> (new AlsaRawMidiOutput (std::move (handle)));
}

bool AlsaRawMidiOutput::write (const juce::uint8* data, int size)
{
    auto& descriptors = handle->descriptors;

    while (size > 0)
    {
        if (aborted)
            return false;

        const auto written = snd_rawmidi_write (handle->output, data, (size_t) size);

        if (written > 0)
        {
            data += written;
            size -= (int) written;
            continue;
        }

        if (written != -EAGAIN && written != -EINTR && written != 0)
        {
            error = (int) written;
            return false; // the device has gone
        }

        // The buffer is full: wait for room, looking at the abort flag every 100 ms.
        if (poll (descriptors.data(), (nfds_t) descriptors.size(), 100) > 0)
        {
            unsigned short events = 0;
            snd_rawmidi_poll_descriptors_revents (handle->output, descriptors.data(), (unsigned int) descriptors.size(), &events);
            if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            {
                error = -EPIPE;
                return false;
            }
        }
    }

    return true;
}

#else

struct AlsaRawMidiOutput::Handle {};

std::unique_ptr<AlsaRawMidiOutput> AlsaRawMidiOutput::open (const juce::String&) { return nullptr; }
bool AlsaRawMidiOutput::write (const juce::uint8*, int) { return false; }

#endif

AlsaRawMidiOutput::AlsaRawMidiOutput (std::unique_ptr<Handle> h) : handle (std::move (h)) {}
AlsaRawMidiOutput::~AlsaRawMidiOutput() = default;

bool AlsaRawMidiOutput::writeMessage (const juce::MidiMessage& message)
{
    return write (message.getRawData(), message.getRawDataSize());
}

bool AlsaRawMidiOutput::writeSysExPiece (const juce::uint8* data, int size)
{
    return write (data, size);
}

void AlsaRawMidiOutput::abort()
{
    aborted = true;
}
