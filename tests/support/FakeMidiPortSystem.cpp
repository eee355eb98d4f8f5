/*
 * Each port adds itself to the owner's open list when constructed and removes itself when
 * destroyed. One recursive mutex guards every list, flag and the sent log. Opening checks the
 * failing, held and one-user rules first. deliverTo and Input::deliver run the callback while
 * holding that mutex, so stop() and an input's destructor wait for any delivery in progress; the
 * mutex is recursive because deliverTo already holds it when it calls deliver.
 */
#include "tests/support/FakeMidiPortSystem.h"

#include <algorithm>
#include <iterator>

FakeMidiPortSystem::Input::Input (FakeMidiPortSystem& system, juce::String id, MidiInputPortCallback& target)
    : identifier (std::move (id)), owner (system), callback (target)
{
    // The order of openInputs is the order of opening, which deliverTo uses to tell the newest
    // input from a replaced one.
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    owner.openInputs.push_back (this);
}

FakeMidiPortSystem::Input::~Input()
{
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    // Taking the lock makes destruction wait for a delivery that holds it, so the callback never
    // runs on a destroyed port.
    owner.openInputs.erase (std::remove (owner.openInputs.begin(), owner.openInputs.end(), this), owner.openInputs.end());
}

void FakeMidiPortSystem::Input::start() { started = true; }

void FakeMidiPortSystem::Input::stop()
{
    // Holding the lock makes stop() wait for a delivery in progress, so none arrives after it
    // returns.
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    started = false;
}

void FakeMidiPortSystem::Input::deliver (const juce::MidiMessage& message)
{
    // The callback runs with the lock held; a callback that calls back into this system reenters
    // the recursive mutex.
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    if (started)
        callback.handleIncomingMidiMessage (this, message);
}

FakeMidiPortSystem::Output::Output (FakeMidiPortSystem& system, juce::String id)
    : identifier (std::move (id)), owner (system)
{
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    owner.openOutputs.push_back (this);
}

FakeMidiPortSystem::Output::~Output()
{
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    owner.openOutputs.erase (std::remove (owner.openOutputs.begin(), owner.openOutputs.end(), this), owner.openOutputs.end());
}

void FakeMidiPortSystem::Output::sendMessageNow (const juce::MidiMessage& message)
{
    std::lock_guard<std::recursive_mutex> guard (owner.lock);
    // Records the message with its output's identifier instead of sending it; takeSent() hands
    // these out.
    owner.sent.push_back ({ identifier, message });
}

void FakeMidiPortSystem::addInput (const juce::String& name, const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    // An empty identifier falls back to the name, e.g. addInput ("Keys") lists a port whose
    // identifier is "Keys".
    inputs.add ({ name, identifier.isEmpty() ? name : identifier });
}

void FakeMidiPortSystem::addOutput (const juce::String& name, const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    outputs.add ({ name, identifier.isEmpty() ? name : identifier });
}

void FakeMidiPortSystem::addController (const juce::String& suffix)
{
    // The suffix goes on every identifier, so a second controller added with a different suffix
    // gets ports distinct from the first.
    addInput ("Quorvel Controller", "in1" + suffix);
    addInput ("MIDIIN2 (Quorvel Controller)", "in2" + suffix);
    addInput ("MIDIIN3 (Quorvel Controller)", "in3" + suffix);
    addOutput ("Quorvel Controller", "out1" + suffix);
    addOutput ("MIDIOUT2 (Quorvel Controller)", "out2" + suffix);
    addOutput ("MIDIOUT3 (Quorvel Controller)", "out3" + suffix);
}

void FakeMidiPortSystem::removeAll()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    // Only the listed ports go; ports already open stay open and stay in the open lists.
    inputs.clear();
    outputs.clear();
}

void FakeMidiPortSystem::failToOpen (const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    failing.add (identifier);
}

void FakeMidiPortSystem::holdByAnotherProgram (const juce::String& identifier, bool held)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    if (held)
        heldElsewhere.addIfNotAlreadyThere (identifier);
    else
        heldElsewhere.removeString (identifier);
}

bool FakeMidiPortSystem::isHeldByAnotherProgram (const juce::String& identifier, bool)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return heldElsewhere.contains (identifier);
}

juce::Array<MidiPortInfo> FakeMidiPortSystem::getInputs()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return inputs;
}

juce::Array<MidiPortInfo> FakeMidiPortSystem::getOutputs()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return outputs;
}

void FakeMidiPortSystem::setOneUserPerPort (bool oneUser)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    oneUserPerPort = oneUser;
}

std::unique_ptr<MidiInputPort> FakeMidiPortSystem::openInput (const juce::String& identifier, MidiInputPortCallback& callback)
{
    {
        std::lock_guard<std::recursive_mutex> guard (lock);
        // An open input with this identifier blocks the open only when one user per port is set.
        const auto inUse = std::any_of (openInputs.begin(), openInputs.end(), [&] (const Input* in) { return in->identifier == identifier; });
        if (failing.contains (identifier) || heldElsewhere.contains (identifier) || (oneUserPerPort && inUse))
            return nullptr;
        ++opensSoFar;
    }
    // Built after the lock is released; the Input constructor takes the lock again to register
    // itself.
    return std::make_unique<Input> (*this, identifier, callback);
}

std::unique_ptr<MidiOutputPort> FakeMidiPortSystem::openOutput (const juce::String& identifier)
{
    {
        std::lock_guard<std::recursive_mutex> guard (lock);
        const auto inUse = std::any_of (openOutputs.begin(), openOutputs.end(), [&] (const Output* out) { return out->identifier == identifier; });
        if (failing.contains (identifier) || heldElsewhere.contains (identifier) || (oneUserPerPort && inUse))
            return nullptr;
        ++opensSoFar;
    }
    return std::make_unique<Output> (*this, identifier);
}

FakeMidiPortSystem::Input* FakeMidiPortSystem::findOpenInput (const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    // The first match is the oldest one opened; the pointer is used after the lock is released, so
    // it stays valid only while that port stays open.
    for (auto* input : openInputs)
        if (input->identifier == identifier)
            return input;
    return nullptr;
}

FakeMidiPortSystem::Delivery FakeMidiPortSystem::deliverTo (const juce::String& identifier, const juce::MidiMessage& message)
{
    // The lock is held for the whole search and delivery, so the chosen input cannot be stopped or
    // destroyed during the delivery.
    std::lock_guard<std::recursive_mutex> guard (lock);
    for (auto input = openInputs.begin(); input != openInputs.end(); ++input)
    {
        // Stops at the oldest started input with this identifier; inputs not yet started are
        // passed over.
        if ((*input)->identifier == identifier && (*input)->started)
        {
            // Inputs are listed in the order they were opened.
            const bool replaced = std::any_of (std::next (input), openInputs.end(),
                                               [&] (const Input* later) { return later->identifier == identifier; });
            (*input)->deliver (message);
            return replaced ? Delivery::toReplaced : Delivery::toNewest;
        }
    }
    return Delivery::none;
}

int FakeMidiPortSystem::countOpenInputs()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return static_cast<int> (openInputs.size());
}

int FakeMidiPortSystem::countOpensSoFar()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return opensSoFar;
}

int FakeMidiPortSystem::countOpenOutputs()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return static_cast<int> (openOutputs.size());
}

std::vector<FakeMidiPortSystem::Sent> FakeMidiPortSystem::takeSent()
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    // Swaps in an empty vector, so each message is returned by exactly one call.
    return std::exchange (sent, {});
}
