#include "app/MainComponent.h"
#include "device/SafeJson.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // Musical messages from the input thread to rows of the MIDI monitor, through
    // the message thread; the monitor is not on screen, so nothing is painted.
    void benchmarkMonitorThroughput (MainComponent& main, FakeMidiPortSystem& ports, int messageCount)
    {
        auto* input = ports.findOpenInput ("in1");
        const auto marker = juce::MidiMessage::programChange (16, 127);

        const auto start = Clock::now();
        std::thread producer ([&]
        {
            for (int i = 0; i < messageCount - 1; ++i)
                input->deliver (juce::MidiMessage::controllerEvent (1 + i % 16, 74, i % 128));
            input->deliver (marker);
        });

        const bool done = MessagePump::runUntil ([&]
        {
            const auto& rows = main.getMidiView().getRows();
            return ! rows.isEmpty() && rows[rows.size() - 1].endsWith ("Program Change,16,127");
        }, 120000);
        const auto elapsed = secondsSince (start);
        producer.join();

        std::printf ("monitor: %d messages in %.3f s: %.0f messages/s%s\n",
                     messageCount, elapsed, messageCount / elapsed, done ? "" : " (did not finish)");
    }

    juce::String snapshotListText()
    {
        static const char* const colours[] = { "FFFFFF", "F45C51", "F49500", "529DEC", "03A598", "C44795" };
        juce::Array<juce::var> records;
        for (int bank = 0; bank < 12; ++bank)
        {
            for (int slot = 0; slot < 36; ++slot)
            {
                auto object = std::make_unique<juce::DynamicObject>();
                object->setProperty ("slot", slot);
                object->setProperty ("name", "Snapshot " + juce::String (bank * 36 + slot));
                object->setProperty ("bankNumber", bank);
                object->setProperty ("color", colours[(bank + slot) % 6]);
                records.add (juce::var (object.release()));
            }
        }
        return juce::JSON::toString (juce::var (records), true);
    }

    juce::String presetDocumentText()
    {
        static const char* const types[] = { "Knob", "Button", "Fader" };
        juce::Array<juce::var> controls;
        for (int page = 0; page < 12; ++page)
        {
            for (int slot = 0; slot < 36; ++slot)
            {
                auto object = std::make_unique<juce::DynamicObject>();
                object->setProperty ("id", slot + 1);
                object->setProperty ("pageId", page + 1);
                object->setProperty ("name", "Control " + juce::String (page * 36 + slot));
                object->setProperty ("color", "529DEC");
                object->setProperty ("type", types[slot % 3]);
                controls.add (juce::var (object.release()));
            }
        }
        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty ("name", "Benchmark preset");
        document->setProperty ("controls", controls);
        return juce::JSON::toString (juce::var (document.release()), true);
    }

    template <typename Apply>
    void benchmarkApply (const char* what, int records, Apply&& apply)
    {
        constexpr int repetitions = 500;
        apply();   // warm-up
        const auto start = Clock::now();
        for (int i = 0; i < repetitions; ++i)
            apply();
        const auto elapsed = secondsSince (start);
        std::printf ("%s (%d records): %.1f us per apply, %.0f applies/s\n",
                     what, records, elapsed / repetitions * 1e6, repetitions / elapsed);
    }

    // The app's reader beside JUCE's recursive one, on the same text in the same run.
    void benchmarkParse (const char* what, const juce::String& text)
    {
        constexpr int repetitions = 500;
        const auto timePerParse = [&] (auto&& parse)
        {
            juce::var value;
            parse (text, value);   // warm-up
            const auto start = Clock::now();
            for (int i = 0; i < repetitions; ++i)
                parse (text, value);
            return secondsSince (start) / repetitions;
        };

        const auto ours = timePerParse ([] (const juce::String& t, juce::var& v) { return SafeJson::parse (t, v); });
        const auto juces = timePerParse ([] (const juce::String& t, juce::var& v) { return juce::JSON::parse (t, v); });
        std::printf ("parse %s (%d bytes): SafeJson %.1f us, juce::JSON %.1f us, SafeJson/JUCE %.2f\n",
                     what, (int) text.getNumBytesAsUTF8(), ours * 1e6, juces * 1e6, ours / juces);
    }
}

int main (int argc, char** argv)
{
    // Optional argument: the number of monitor messages (200000 by default).
    const int messageCount = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 200000;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    FakeMidiPortSystem ports;
    ports.addController();
    TestPlatform platform (ports);
    auto main = std::make_unique<MainComponent> (platform);
    main->stopTimer();
    main->timerCallback();

    benchmarkMonitorThroughput (*main, ports, messageCount);

    const auto snapshots = snapshotListText();
    const auto preset = presetDocumentText();
    benchmarkParse ("snapshot list, 432 records", snapshots);
    benchmarkParse ("preset document, 432 controls", preset);
    // The snapshot tab on screen-size bounds, so rebuilds lay out real cells.
    main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
    main->applySnapshotList (snapshots);
    benchmarkApply ("snapshot view rebuild, one full bank", 36, [&] { main->getSnapshotView().refresh(); });
    benchmarkApply ("snapshot list applied, then the view rebuilt", 432, [&] { main->applySnapshotList (snapshots); });
    benchmarkApply ("preset document", 432, [&] { main->applyPresetDocument (preset); });

    main.reset();
    return 0;
}
