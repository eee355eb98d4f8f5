#include "device/JuceMidiPortSystem.h"
#include "device/AlsaRawMidiDevice.h"
#include "device/AlsaRawMidiInput.h"
#include "device/AlsaRawMidiOutput.h"
#include "device/AlsaSequencerInput.h"
#include "device/AlsaSequencerOutput.h"
#include "device/Midi.h"
#include "device/PacedOutputPort.h"
#include "device/WholeMessageLink.h"

#include <juce_audio_devices/juce_audio_devices.h>

#if JUCE_LINUX
 #include <alsa/asoundlib.h>
#endif

namespace
{
    // Our own sequencer outputs' ports are no devices: counting them would make
    // the app reopen its ports whenever an output opens.
    juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::Array<MidiPortInfo> result;
        for (const auto& device : devices)
        {
            int client = -1, port = 0;
            if (! (AlsaSequencerOutput::parseIdentifier (device.identifier, client, port) && AlsaSequencerOutput::isOwnClient (client)))
                result.add ({ device.name, device.identifier });
        }
        return result;
    }

    class JuceInputPort : public MidiInputPort,
                          private juce::MidiInputCallback
    {
    public:
        JuceInputPort (const juce::String& identifier, MidiInputPortCallback& target)
            : callback (target),
              input (juce::MidiInput::openDevice (identifier, this))
        {
        }

        ~JuceInputPort() override
        {
            // Stopping joins JUCE's input thread, so no callback outlives this object.
            if (input != nullptr)
                input->stop();
        }

        bool isOpen() const { return input != nullptr; }
        void start() override { input->start(); }
        void stop() override  { input->stop(); }

    private:
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            callback.handleIncomingMidiMessage (this, message);
        }

        MidiInputPortCallback& callback;
        std::unique_ptr<juce::MidiInput> input;
    };

   #if ! JUCE_WINDOWS
    class JuceOutputPort : public MidiOutputPort
    {
    public:
        explicit JuceOutputPort (std::shared_ptr<juce::MidiOutput> outputToUse)
            : output (std::move (outputToUse))
        {
        }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            output->sendMessageNow (message);
        }

    private:
        std::shared_ptr<juce::MidiOutput> output;
    };
   #endif
}

#if JUCE_LINUX
extern "C" {
static void ignoreAlsaError (const char*, int, const char*, int, const char*, ...) {}
}
#endif

void JuceMidiPortSystem::silenceSystemErrorOutput()
{
   #if JUCE_LINUX
    snd_lib_error_set_handler (ignoreAlsaError);
   #endif
}

JuceMidiPortSystem::JuceMidiPortSystem()
    : unplugged (std::make_shared<UnpluggedClients> ([] (int client) { return AlsaRawMidiDevice::plugIdentity (client); }))
{
    silenceSystemErrorOutput();
}

std::optional<juce::String> JuceMidiPortSystem::controlPortDevice (const juce::String& identifier, bool isInput)
{
    // Only the control port: the musical ports stay on the sequencer, which
    // other programs can share, while a rawmidi device has one user at a time.
    if (const auto found = AlsaRawMidiDevice::forSequencerPort (identifier, isInput))
        if (Midi::matchPortName (found->portName, isInput) == (int) Midi::controlPortIndex)
            return found->deviceName;

    return std::nullopt;
}

juce::Array<MidiPortInfo> JuceMidiPortSystem::getInputs()
{
    return unplugged->filter (toPortInfos (juce::MidiInput::getAvailableDevices()));
}

juce::Array<MidiPortInfo> JuceMidiPortSystem::getOutputs()
{
    return unplugged->filter (toPortInfos (juce::MidiOutput::getAvailableDevices()));
}

std::unique_ptr<MidiInputPort> JuceMidiPortSystem::openInput (const juce::String& identifier, MidiInputPortCallback& callback)
{
    portsHeldElsewhere.erase ({ identifier, true });

   #if JUCE_LINUX
    // The sequencer's reader of a card keeps 4 KB: a long SysEx answer is cut
    // when the app reads late. The rawmidi device holds 1 MiB.
    // A read error is the first sign of an unplugged card: its ports leave the
    // lists at once, and the listeners hear of it without waiting for the poll.
    int client = -1, sequencerPort = 0;
    if (const auto device = controlPortDevice (identifier, true);
        device && AlsaSequencerOutput::parseIdentifier (identifier, client, sequencerPort))
    {
        if (auto port = AlsaRawMidiInput::open (*device, callback, nullptr,
                                                [gone = unplugged, client, plugged = unplugged->identify (client),
                                                 announce = deviceGoneAnnouncement()]
                                                {
                                                    gone->markGone (client, plugged);
                                                    announce();
                                                }))
            return port;

        // The sequencer's driver would need the same device: held, it is not ours to use.
        if (AlsaRawMidiDevice::isHeldElsewhere (*device, true))
            return heldElsewhere (identifier, true);
    }

    // The musical ports stay on the sequencer, through a client of our own with
    // the largest input pool: JUCE's keeps 200 events and drops messages whenever
    // its reader is late by that many.
    if (auto port = AlsaSequencerInput::open (identifier, callback))
        return port;
   #endif

    auto port = std::make_unique<JuceInputPort> (identifier, callback);
    if (! port->isOpen())
        return failedToOpen (identifier, true);
    return port;
}

std::unique_ptr<MidiOutputPort> JuceMidiPortSystem::openOutput (const juce::String& identifier)
{
    portsHeldElsewhere.erase ({ identifier, false });

   #if JUCE_LINUX
    // The control port of a card writes to its rawmidi device, which waits
    // for room rather than dropping bytes.
    if (const auto device = controlPortDevice (identifier, false))
    {
        if (auto link = AlsaRawMidiOutput::open (*device))
            return std::make_unique<PacedOutputPort> (std::move (link), controllerIntakeBytesPerSecond);

        if (AlsaRawMidiDevice::isHeldElsewhere (*device, false))
            return heldElsewhere (identifier, false);
    }

    // Otherwise (a program's port, a busy device): JUCE sends a SysEx message as
    // one sequencer event, which the sequencer's MIDI driver cuts at its 4 KB
    // buffer; ours goes in paced pieces.
    if (auto link = AlsaSequencerOutput::open (identifier))
        return std::make_unique<PacedOutputPort> (std::move (link), controllerIntakeBytesPerSecond);
   #endif

    std::shared_ptr<juce::MidiOutput> output (juce::MidiOutput::openDevice (identifier));
    if (output == nullptr)
        return failedToOpen (identifier, false);

   #if JUCE_WINDOWS
    // JUCE sends a message longer than three bytes as one long message and waits
    // until it has gone: a whole upload would be one wait that Cancel cannot end.
    // Paced pieces keep every wait short and let a stop close the frame.
    return std::make_unique<PacedOutputPort> (std::make_unique<WholeMessageLink> ([output] (const juce::MidiMessage& message)
                                                                                  { output->sendMessageNow (message); }),
                                              controllerIntakeBytesPerSecond);
   #else
    return std::make_unique<JuceOutputPort> (std::move (output));
   #endif
}

std::nullptr_t JuceMidiPortSystem::heldElsewhere (const juce::String& identifier, bool isInput)
{
    portsHeldElsewhere.insert ({ identifier, isInput });
    return nullptr;
}

std::nullptr_t JuceMidiPortSystem::failedToOpen (const juce::String& identifier, bool isInput)
{
   #if JUCE_WINDOWS
    // A port Windows lists but will not open is one another program holds:
    // WinMM gives a port to one program at a time.
    return heldElsewhere (identifier, isInput);
   #else
    juce::ignoreUnused (identifier, isInput);
    return nullptr;
   #endif
}

bool JuceMidiPortSystem::isHeldByAnotherProgram (const juce::String& identifier, bool isInput)
{
    return portsHeldElsewhere.count ({ identifier, isInput }) > 0;
}
