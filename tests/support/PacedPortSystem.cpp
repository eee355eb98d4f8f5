/*
 * Wraps another port system so that each output it opens sends through a PacedOutputPort, whose
 * link puts SysEx pieces back together before handing them to the inner port. Listing, inputs and
 * the held check pass straight through. Each successful open of either kind bumps a counter. The
 * wrapper also listens to the inner system and passes its device-gone notice on.
 */
#include "tests/support/PacedPortSystem.h"
#include "device/PacedOutputPort.h"

#include <vector>

namespace
{
    // Puts the pieces of a SysEx message together again for a receiver that
    // takes whole messages; a frame that is never finished never arrives.
    class WholeMessageLink : public PacedOutputPort::Link
    {
    public:
        explicit WholeMessageLink (std::unique_ptr<MidiOutputPort> outputToUse) : output (std::move (outputToUse)) {}

        bool writeMessage (const juce::MidiMessage& message) override
        {
            output->sendMessageNow (message);
            return true;
        }

        // Pieces gather in frame, and the whole message is sent once the buffer starts with F0 and
        // ends with F7. For example, pieces F0 00 01 and then 02 F7 send one 5-byte message on the
        // second call.
        bool writeSysExPiece (const juce::uint8* data, int size) override
        {
            // An empty piece changes nothing.
            if (size <= 0)
                return true;

            // A new start byte drops any half frame left over, so a cut message never merges with
            // the next one.
            if (data[0] == 0xF0)
                frame.clear();

            frame.insert (frame.end(), data, data + size);

            // The buffer is never empty here, because a piece of at least one byte was just added.
            // Pieces that do not begin with F0 are kept but only sent once some piece has started
            // a frame.
            if (frame.front() == 0xF0 && frame.back() == 0xF7)
            {
                output->sendMessageNow (juce::MidiMessage (frame.data(), (int) frame.size()));
                frame.clear();
            }
            return true;
        }

    private:
        std::unique_ptr<MidiOutputPort> output;
        std::vector<juce::uint8> frame;
    };
}

PacedPortSystem::PacedPortSystem (MidiPortSystem& innerToUse, int rate)
    : inner (innerToUse), bytesPerSecond (rate)
{
    // Registered for the wrapper's whole life and removed in the destructor, so the inner system
    // never calls back into a destroyed wrapper.
    inner.addListener (this);
}

PacedPortSystem::~PacedPortSystem()
{
    inner.removeListener (this);
}

juce::Array<MidiPortInfo> PacedPortSystem::getInputs()  { return inner.getInputs(); }
juce::Array<MidiPortInfo> PacedPortSystem::getOutputs() { return inner.getOutputs(); }

std::unique_ptr<MidiInputPort> PacedPortSystem::openInput (const juce::String& identifier, MidiInputPortCallback& callback)
{
    auto port = inner.openInput (identifier, callback);
    if (port != nullptr)
        ++opens;
    return port;
}

std::unique_ptr<MidiOutputPort> PacedPortSystem::openOutput (const juce::String& identifier)
{
    auto port = inner.openOutput (identifier);
    // A failed open returns null and is not counted.
    if (port == nullptr)
        return nullptr;

    ++opens;
    return std::make_unique<PacedOutputPort> (std::make_unique<WholeMessageLink> (std::move (port)), bytesPerSecond);
}

bool PacedPortSystem::isHeldByAnotherProgram (const juce::String& identifier, bool isInput)
{
    return inner.isHeldByAnotherProgram (identifier, isInput);
}
