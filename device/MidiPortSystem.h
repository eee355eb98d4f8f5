#pragma once

#include "device/MidiInputPort.h"
#include "device/MidiOutputPort.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// A port as the system lists it.
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier;

    bool operator== (const MidiPortInfo& other) const noexcept { return name == other.name && identifier == other.identifier; }
    bool operator!= (const MidiPortInfo& other) const noexcept { return ! operator== (other); }
};

// The thin layer between the MIDI link and the system's MIDI service. The real
// one wraps JUCE's MidiInput/MidiOutput; the virtual controller provides another.
// Listing and opening happen on the message thread.
class MidiPortSystem
{
public:
    // Hears of a device whose open port failed (a read error: it was unplugged),
    // so that the ports are looked at again at once rather than at the next poll.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Message thread. The port lists no longer show the device's ports.
        virtual void midiDeviceGone() = 0;
    };

    MidiPortSystem();
    virtual ~MidiPortSystem();

    // The ports in the order the system lists them.
    virtual juce::Array<MidiPortInfo> getInputs() = 0;
    virtual juce::Array<MidiPortInfo> getOutputs() = 0;

    // Null when the port cannot be opened. An input starts stopped.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;

    // Message thread, right after openInput or openOutput gave null for this
    // port: whether another program holds it (it may let go later).
    virtual bool isHeldByAnotherProgram (const juce::String& /*identifier*/, bool /*isInput*/) { return false; }

    // Message thread.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    // Any thread: tells the listeners, on the message thread, that a device has
    // gone. Call it once the lists leave the device out.
    void announceDeviceGone();

    // The same announcement as a function that a port's reading thread may call
    // even after this system is gone (then nobody hears it).
    std::function<void()> deviceGoneAnnouncement() const;

private:
    struct Announcer;
    std::shared_ptr<Announcer> announcer;

    JUCE_DECLARE_NON_COPYABLE (MidiPortSystem)
};
