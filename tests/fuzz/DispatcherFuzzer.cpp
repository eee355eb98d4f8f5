// Raw MIDI bytes on one of the controller's inputs, cut into messages the way
// JUCE's input thread cuts a driver's byte stream, into a live main component:
// a musical port's through the link's buffer, the control port's dispatched.
// Musical ports only ever add monitor rows; the control port never does.
#include "app/MainComponent.h"
#include "device/MessageDispatcher.h"
#include "monitoring/LogLine.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/TestPlatform.h"

#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

namespace
{
    // One main component for the whole run, as in the app, which lives long and
    // sees every message in turn. Never destroyed: the process just ends.
    struct App
    {
        juce::ScopedJuceInitialiser_GUI juce;
        FakeMidiPortSystem ports;
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;

        App()
        {
            main = std::make_unique<MainComponent> (platform);
            main->getSession().stopPolling();
            ports.addController();
            main->getSession().poll();   // opens the ports, so notices can send requests
            ports.takeSent();
        }
    };

    App* app = nullptr;

    struct Dispatch
    {
        FakeMidiPortSystem::Input* musicalInput = nullptr; // none for the control port
        int messages = 0;

        void handleIncomingMidiMessage (void*, const juce::MidiMessage& message)
        {
            auto& session = app->main->getSession();

            if (musicalInput != nullptr)
                musicalInput->deliver (message);
            else
                MessageDispatcher::dispatch (session.getMidi(), session, message, session.getMidi().timestampText());

            ++messages;
        }

        void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    app = new App();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size < 1)
        return 0;

    // First byte: the port (bits 0-1) and the size of the chunks the driver delivers (bits 2-5).
    const int port = juce::jmin (2, data[0] & 3);
    const int chunk = 1 + ((data[0] >> 2) & 15);
    Dispatch dispatch { port == 2 ? nullptr : app->ports.findOpenInput ("in" + juce::String (port + 1)) };

    auto& main = *app->main;
    const auto rowsBefore = (int) main.getMidiView().getRows().size();

    juce::MidiDataConcatenator concatenator (64);
    for (size_t offset = 1; offset < size; offset += static_cast<size_t> (chunk))
    {
        const auto length = juce::jmin (static_cast<size_t> (chunk), size - offset);
        concatenator.pushMidiData (data + offset, static_cast<int> (length), 0.0, static_cast<void*> (nullptr), dispatch);
    }

    main.getSession().getMidi().deliverMusicalMessages();
    const auto rowsAfter = (int) main.getMidiView().getRows().size();

    if (dispatch.musicalInput == nullptr)
        FUZZ_CHECK (rowsAfter == rowsBefore);
    else
        FUZZ_CHECK (rowsAfter == juce::jmin (maxTableRows, rowsBefore + dispatch.messages));

    // What notices asked the device for; nothing listens.
    app->ports.takeSent();
    return 0;
}
