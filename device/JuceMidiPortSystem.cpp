#include "device/JuceMidiPortSystem.h"
#include "device/AlsaSequencerOutput.h"
#include "device/PacedOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#if JUCE_LINUX
 #include <alsa/asoundlib.h>
#endif

namespace
{
    juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::Array<MidiPortInfo> result;
        for (const auto& device : devices)
            result.add ({ device.name, device.identifier });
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

    class JuceOutputPort : public MidiOutputPort
    {
    public:
        explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> outputToUse)
            : output (std::move (outputToUse))
        {
        }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            output->sendMessageNow (message);
        }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };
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
{
    silenceSystemErrorOutput();
}

juce::Array<MidiPortInfo> JuceMidiPortSystem::getInputs()
{
    return toPortInfos (juce::MidiInput::getAvailableDevices());
}

juce::Array<MidiPortInfo> JuceMidiPortSystem::getOutputs()
{
    return toPortInfos (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> JuceMidiPortSystem::openInput (const juce::String& identifier, MidiInputPortCallback& callback)
{
    auto port = std::make_unique<JuceInputPort> (identifier, callback);
    if (! port->isOpen())
        return nullptr;
    return port;
}

std::unique_ptr<MidiOutputPort> JuceMidiPortSystem::openOutput (const juce::String& identifier)
{
   #if JUCE_LINUX
    // JUCE sends a SysEx message as one sequencer event, which the sequencer's
    // MIDI driver cuts at its 4 KB buffer; ours goes in paced pieces.
    if (auto link = AlsaSequencerOutput::open (identifier))
        return std::make_unique<PacedOutputPort> (std::move (link), controllerIntakeBytesPerSecond);
   #endif

    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));
    return nullptr;
}
