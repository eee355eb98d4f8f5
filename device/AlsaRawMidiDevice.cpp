/*
 * Maps an ALSA sequencer port identifier from JUCE back to the card's rawmidi name
 * "hw:card,device,subdevice". It asks the sequencer which card owns the client and asks the card's
 * control interface for subdevice names. It also probes whether such a device is held by another
 * program, names a USB plug-in and sets up an opened handle's buffer. Sequencer and control
 * handles are closed by unique_ptr deleters on every return path. Off Linux, the three portable
 * functions return nothing, false and an empty string.
 */
#include "device/AlsaRawMidiDevice.h"
#include "device/AlsaSequencerOutput.h"

#ifdef __linux__

#include <alsa/asoundlib.h>
#include <poll.h>

#include <memory>

namespace
{
    // snd-seq-midi gives each rawmidi device 256 / 8 port numbers.
    constexpr int portsPerDevice = 32;

    // These deleters let every early return close the handle it opened.
    struct CloseSequencer { void operator() (snd_seq_t* s) const { snd_seq_close (s); } };
    struct CloseControl   { void operator() (snd_ctl_t* c) const { snd_ctl_close (c); } };

    juce::String subdeviceName (snd_ctl_t* control, int device, int subdevice, bool isInput)
    {
        snd_rawmidi_info_t* info = nullptr;
        // The info struct lives on the stack and is freed when the function returns, so it must
        // not escape this function.
        snd_rawmidi_info_alloca (&info);
        snd_rawmidi_info_set_device (info, (unsigned int) device);
        snd_rawmidi_info_set_subdevice (info, (unsigned int) subdevice);
        snd_rawmidi_info_set_stream (info, isInput ? SND_RAWMIDI_STREAM_INPUT : SND_RAWMIDI_STREAM_OUTPUT);

        // A failed query, such as a subdevice missing in this direction, gives an empty name.
        if (snd_ctl_rawmidi_info (control, info) < 0)
            return {};

        // A device with one subdevice names the port after the device itself.
        const juce::String subname (snd_rawmidi_info_get_subdevice_name (info));
        return subname.isNotEmpty() ? subname : juce::String (snd_rawmidi_info_get_name (info));
    }

    int subdeviceCount (snd_ctl_t* control, int device, bool isInput)
    {
        snd_rawmidi_info_t* info = nullptr;
        snd_rawmidi_info_alloca (&info);
        snd_rawmidi_info_set_device (info, (unsigned int) device);
        snd_rawmidi_info_set_subdevice (info, 0);
        snd_rawmidi_info_set_stream (info, isInput ? SND_RAWMIDI_STREAM_INPUT : SND_RAWMIDI_STREAM_OUTPUT);
        // Gives the number of subdevices for the chosen direction, or 0 when the query fails.
        return snd_ctl_rawmidi_info (control, info) < 0 ? 0 : (int) snd_rawmidi_info_get_subdevices_count (info);
    }

    juce::String deviceName (int card, int device, int subdevice)
    {
        // For example, card 1, device 0 and subdevice 2 give "hw:1,0,2".
        return "hw:" + juce::String (card) + "," + juce::String (device) + "," + juce::String (subdevice);
    }
}

std::optional<AlsaRawMidiDevice::Found> AlsaRawMidiDevice::forSequencerPort (const juce::String& identifier, bool isInput)
{
    int client = 0, port = 0;
    if (! AlsaSequencerOutput::parseIdentifier (identifier, client, port))
        return std::nullopt;

    snd_seq_t* rawSequencer = nullptr;
    if (snd_seq_open (&rawSequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        return std::nullopt;
    const std::unique_ptr<snd_seq_t, CloseSequencer> sequencer (rawSequencer);

    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_client_info_alloca (&clientInfo);
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_port_info_alloca (&portInfo);

    if (snd_seq_get_any_client_info (sequencer.get(), client, clientInfo) < 0
        || snd_seq_get_any_port_info (sequencer.get(), client, port, portInfo) < 0)
        return std::nullopt;

    // A negative card means the client belongs to no sound card, such as a program's own port.
    const auto card = snd_seq_client_info_get_card (clientInfo);
    if (card < 0)
        return std::nullopt;

    const juce::String portName (snd_seq_port_info_get_name (portInfo));

    snd_ctl_t* rawControl = nullptr;
    if (snd_ctl_open (&rawControl, ("hw:" + juce::String (card)).toRawUTF8(), 0) < 0)
        return std::nullopt;
    const std::unique_ptr<snd_ctl_t, CloseControl> control (rawControl);

    // Fast path: port 34 gives device 1, subdevice 2. This is accepted only if that subdevice's
    // name equals the port's.
    const int device = port / portsPerDevice, subdevice = port % portsPerDevice;
    if (subdeviceName (control.get(), device, subdevice, isInput) == portName)
        return Found { deviceName (card, device, subdevice), portName };

    // Fallback: stepping from -1 yields each rawmidi device of the card and then -1 after the last
    // one. Every subdevice in this direction is compared by name, and the first match wins.
    for (int d = -1; snd_ctl_rawmidi_next_device (control.get(), &d) >= 0 && d >= 0;)
        for (int s = 0, n = subdeviceCount (control.get(), d, isInput); s < n; ++s)
            if (subdeviceName (control.get(), d, s, isInput) == portName)
                return Found { deviceName (card, d, s), portName };

    return std::nullopt;
}

std::vector<pollfd> AlsaRawMidiDevice::prepare (snd_rawmidi_t* handle, size_t bufferBytes, size_t wakeBytes)
{
    snd_rawmidi_params_t* params = nullptr;
    snd_rawmidi_params_alloca (&params);
    // Applies the parameters only if reading them and both setters succeed. Otherwise the driver
    // keeps its current settings, and the descriptors are still returned.
    if (snd_rawmidi_params_current (handle, params) == 0
        && snd_rawmidi_params_set_buffer_size (handle, params, bufferBytes) == 0
        && snd_rawmidi_params_set_avail_min (handle, params, wakeBytes) == 0)
        snd_rawmidi_params (handle, params);

    const auto count = snd_rawmidi_poll_descriptors_count (handle);
    // A handle that reports no poll descriptors gives an empty vector.
    if (count <= 0)
        return {};

    std::vector<pollfd> descriptors ((size_t) count);
    snd_rawmidi_poll_descriptors (handle, descriptors.data(), (unsigned int) count);
    return descriptors;
}

juce::String AlsaRawMidiDevice::plugIdentity (int client)
{
    snd_seq_t* rawSequencer = nullptr;
    if (snd_seq_open (&rawSequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        return {};
    const std::unique_ptr<snd_seq_t, CloseSequencer> sequencer (rawSequencer);

    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_client_info_alloca (&clientInfo);
    if (snd_seq_get_any_client_info (sequencer.get(), client, clientInfo) < 0)
        return {};

    const auto card = snd_seq_client_info_get_card (clientInfo);
    if (card < 0)
        return {};

    // A USB card's bus and device numbers; the device number is new at every
    // plug-in, and the file goes with the card when it is unplugged.
    return juce::File ("/proc/asound/card" + juce::String (card) + "/usbbus").loadFileAsString().trim();
}

bool AlsaRawMidiDevice::isHeldElsewhere (const juce::String& deviceName, bool isInput)
{
    // Opened as the app's own ports open it; the device refuses a second user.
    snd_rawmidi_t* handle = nullptr;
    // Non-blocking so the probe does not wait on the device; output also uses APPEND, matching how
    // the app's ports open it.
    const auto result = isInput ? snd_rawmidi_open (&handle, nullptr, deviceName.toRawUTF8(), SND_RAWMIDI_NONBLOCK)
                                : snd_rawmidi_open (nullptr, &handle, deviceName.toRawUTF8(), SND_RAWMIDI_NONBLOCK | SND_RAWMIDI_APPEND);
    // A successful open is closed at once so the probe itself never keeps the device.
    if (result >= 0 && handle != nullptr)
        snd_rawmidi_close (handle);

    // Only EBUSY counts as held; any other error, such as a missing device, gives false.
    return result == -EBUSY;
}

#else

// Without ALSA, no sequencer port maps to a rawmidi device.
std::optional<AlsaRawMidiDevice::Found> AlsaRawMidiDevice::forSequencerPort (const juce::String&, bool) { return std::nullopt; }
bool AlsaRawMidiDevice::isHeldElsewhere (const juce::String&, bool) { return false; }
juce::String AlsaRawMidiDevice::plugIdentity (int) { return {}; }

#endif
