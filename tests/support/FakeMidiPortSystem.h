#pragma once

#include "device/MidiPortSystem.h"

#include <atomic>
#include <mutex>
#include <vector>

// A scriptable port system: the test lists ports, decides which fail to open,
// plays messages into open inputs and reads what was sent on the outputs.
class FakeMidiPortSystem : public MidiPortSystem
{
public:
    class Input : public MidiInputPort
    {
    public:
        Input (FakeMidiPortSystem& owner, juce::String identifier, MidiInputPortCallback& callback);
        ~Input() override;
        void start() override;
        void stop() override;

        // Delivers a message as the system's input thread would, if started. Like
        // a real input, stop() and the destructor wait for a delivery under way.
        void deliver (const juce::MidiMessage& message);

        const juce::String identifier;
        std::atomic<bool> started { false };

    private:
        FakeMidiPortSystem& owner;
        MidiInputPortCallback& callback;
    };

    class Output : public MidiOutputPort
    {
    public:
        Output (FakeMidiPortSystem& owner, juce::String identifier);
        ~Output() override;
        void sendMessageNow (const juce::MidiMessage& message) override;

        const juce::String identifier;

    private:
        FakeMidiPortSystem& owner;
    };

    // Ports are listed in the order added; the identifier is the name unless given.
    void addInput (const juce::String& name, const juce::String& identifier = {});
    void addOutput (const juce::String& name, const juce::String& identifier = {});
    void addController (const juce::String& suffix = {});
    void removeAll();
    void failToOpen (const juce::String& identifier);
    // Another program holds the port: it fails to open and says so; `held` false lets go.
    void holdByAnotherProgram (const juce::String& identifier, bool held = true);

    // Each port takes one user at a time, as an ALSA rawmidi device does:
    // opening a port that is open already fails.
    void setOneUserPerPort (bool oneUser);

    // Any thread, as a port's reading thread on a read error: the listeners
    // hear that a device has gone (see MidiPortSystem::Listener).
    void reportDeviceGone() { announceDeviceGone(); }

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    bool isHeldByAnotherProgram (const juce::String& identifier, bool isInput) override;

    // Open ports by identifier; null when not open.
    Input* findOpenInput (const juce::String& identifier);

    // From any thread: delivers to the open input with this identifier, if any and
    // started, while it cannot be closed. Says whether there was none, whether it
    // went to the newest input opened with the identifier, or to an older one
    // that a newer input is replacing.
    enum class Delivery { none, toNewest, toReplaced };
    Delivery deliverTo (const juce::String& identifier, const juce::MidiMessage& message);
    int countOpenInputs();
    int countOpenOutputs();
    // Every port opened so far, closed ones included.
    int countOpensSoFar();

    // Everything sent, with the identifier of the output it went to.
    struct Sent { juce::String identifier; juce::MidiMessage message; };
    std::vector<Sent> takeSent();

private:
    friend class Input;
    friend class Output;

    std::recursive_mutex lock; // also held while an input delivers
    juce::Array<MidiPortInfo> inputs, outputs;
    juce::StringArray failing, heldElsewhere;
    bool oneUserPerPort = false;
    int opensSoFar = 0;
    std::vector<Input*> openInputs;
    std::vector<Output*> openOutputs;
    std::vector<Sent> sent;
};
