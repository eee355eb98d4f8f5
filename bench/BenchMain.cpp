/*
 * A benchmark executable that drives the real MainComponent over fake or virtual MIDI ports and
 * prints throughput, lateness and memory figures. With no argument it times MIDI ingest, monitor
 * cell text, two producer-thread floods, JSON parsing, snapshot and preset applies and a document
 * write-back, all on one component fed by a FakeMidiPortSystem. It then destroys that component
 * and runs the control-port flood and the other benches in turn. A single word argument runs only
 * that bench; a number sets the ingest count. Memory figures come from Linux's /proc files, and
 * statusKilobytes reads -1 where these are missing.
 */
#include "app/MainComponent.h"
#include "bench/BigPresetBench.h"
#include "bench/FirmwareBench.h"
#include "bench/LatenessProbe.h"
#include "bench/LibraryBench.h"
#include "bench/ResponsivenessBench.h"
#include "device/SafeJson.h"
#include "presets/PresetDocumentWriter.h"
#include "monitoring/MidiRowFormat.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Uses the steady clock, so a change to the system clock cannot skew a measurement.
    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // Scans /proc/self/status for the line that starts with field. For example, "VmHWM:   51200
    // kB" gives 51200, because getLargeIntValue stops at the unit. It returns -1 when no line
    // matches or the file cannot be read.
    juce::int64 statusKilobytes (const char* field)
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith (field))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        return -1;
    }

    // The calling thread's time on a processor and waiting for one, in seconds
    // (Linux's scheduler statistics; zero elsewhere). A late message thread that
    // waited for a processor was held up by the machine's load, not by its work.
    std::pair<double, double> threadRunAndWaitSeconds()
    {
        // Both counters are in nanoseconds and are divided by 1e9. Fewer than two tokens, as when
        // the file is absent, gives zeros.
        const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/thread-self/schedstat").loadFileAsString(), false);
        if (fields.size() < 2)
            return { 0.0, 0.0 };
        return { (double) fields[0].getLargeIntValue() / 1e9, (double) fields[1].getLargeIntValue() / 1e9 };
    }

    // Peak memory is measured from here: the kernel forgets the earlier peak.
    juce::int64 resetPeakMemory()
    {
        juce::File ("/proc/self/clear_refs").replaceWithText ("5");
        // This resident size is the baseline that later VmHWM readings are subtracted from.
        return statusKilobytes ("VmRSS:");
    }

    // Ends every batch. trafficMessage makes only controller events, never a program change, so
    // seeing this message as the newest row means the whole batch has arrived.
    const juce::MidiMessage marker = juce::MidiMessage::programChange (16, 127);

    // Compares the stored raw bytes with the marker's. It is false on an empty table.
    bool lastRowIsMarker (MainComponent& main)
    {
        const auto& rows = main.getMidiView().getRows();
        return ! rows.empty() && rows.back().getStoredSize() == marker.getRawDataSize()
               && std::memcmp (rows.back().getData(), marker.getRawData(), (size_t) marker.getRawDataSize()) == 0;
    }

    // Cycles channels 1 to 16 and values 0 to 127 on controller 74; for example, i = 17 gives
    // channel 2 with value 17.
    juce::MidiMessage trafficMessage (int i)
    {
        return juce::MidiMessage::controllerEvent (1 + i % 16, 74, i % 128);
    }

    // All on the message thread, painting excluded: hand over a 60 Hz frame's
    // worth of messages at 275,000/s as the input thread does, then let the
    // message thread take them.
    void benchmarkIngest (MainComponent& main, FakeMidiPortSystem& ports, int messageCount)
    {
        // Expects the fake system to hold an open input named in1.
        auto& input = *ports.findOpenInput ("in1");
        main.getMidiView().clear();
        // Integer division gives 4583 messages per frame. With 200000 messages the loop makes 43
        // full frames and a last one of 2931.
        constexpr int frame = 275000 / 60;
        const auto start = Clock::now();

        for (int sent = 0; sent < messageCount;)
        {
            // Sends count - 1 traffic messages, so the marker is the last message of each frame.
            const auto count = juce::jmin (frame, messageCount - sent);
            for (int i = 0; i < count - 1; ++i)
                input.deliver (trafficMessage (sent + i));
            input.deliver (marker);
            sent += count;

            // Runs the message thread's side by hand, so the frame is timed without the event loop
            // or painting.
            main.getSession().getMidi().deliverMusicalMessages();

            if (! lastRowIsMarker (main))
                std::printf ("ingest: a frame did not arrive\n");
            main.getMidiView().getRows(); // the table's state is complete here
            // Clearing after each frame keeps the table from filling, so every frame costs about
            // the same.
            main.getMidiView().clear();
        }

        const auto elapsed = secondsSince (start);
        std::printf ("ingest: %d messages in %.3f s: %.0f messages/s\n", messageCount, elapsed, messageCount / elapsed);
    }

    // What painting adds: every cell of a full table made once, as drawing a
    // cell makes it (a screen shows a few dozen rows at a time).
    void benchmarkCells (MainComponent& main, FakeMidiPortSystem& ports)
    {
        auto& input = *ports.findOpenInput ("in1");
        main.getMidiView().clear();
        // Fills the table to maxTableRows and alternates controller and note-on messages, so both
        // kinds of row are formatted.
        for (int i = 0; i < maxTableRows; ++i)
            input.deliver (i % 2 == 0 ? trafficMessage (i) : juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) 100));
        main.getSession().getMidi().deliverMusicalMessages();

        const auto& rows = main.getMidiView().getShownRows();
        constexpr int repetitions = 20;
        size_t characters = 0;
        const auto start = Clock::now();

        // Columns are numbered from 1 to numColumns inclusive, as the cast to Column takes them.
        // The lengths are summed into characters, which is printed, so every made string is used.
        for (int r = 0; r < repetitions; ++r)
            for (const auto& row : rows)
                for (int column = 1; column <= MidiRowFormat::numColumns; ++column)
                    characters += (size_t) MidiRowFormat::cellText (row, (MidiRowFormat::Column) column).length();

        // For example, 20 repetitions of 1000 rows with 6 columns would make 120000 cells; the
        // per-cell time divides by this.
        const auto cells = (double) repetitions * (double) rows.size() * MidiRowFormat::numColumns;
        const auto elapsed = secondsSince (start);
        std::printf ("monitor cells: %d rows x %d columns made in %.0f us per table, %.0f ns per cell (%zu characters)\n",
                     (int) rows.size(), MidiRowFormat::numColumns, elapsed / repetitions * 1e6, elapsed / cells * 1e9, characters);
        main.getMidiView().clear();
    }

    // rate and seconds cover the whole run up to the marker's arrival. newestAfterMs runs from the
    // producer's last delivery until the marker is seen, and dropped is the growth in the
    // session's drop count.
    struct FloodResult { double rate, seconds, worstLateMs, newestAfterMs; juce::int64 peakGrowthKb; juce::uint64 dropped; bool finished; };

    // A producer thread hands over `messageCount` messages, as fast as it can or
    // paced in 1 ms frames; the message thread runs as in the app.
    FloodResult flood (MainComponent& main, FakeMidiPortSystem& ports, int messageCount, int perMillisecond)
    {
        auto& input = *ports.findOpenInput ("in1");
        main.getMidiView().clear();
        // Lets earlier work settle before the baseline readings are taken.
        MessagePump::runFor (50);
        // The drop count is cumulative across runs, so only its growth during this run is
        // reported.
        const auto droppedBefore = main.getSession().getMidi().getMusicalCounts().dropped;
        const auto baseline = resetPeakMemory();
        LatenessProbe probe;
        // Set by the producer and read only after join.
        std::atomic<double> finishedAt { 0.0 };

        const auto start = Clock::now();
        std::thread producer ([&]
        {
            auto nextFrame = Clock::now();
            for (int i = 0; i < messageCount - 1; ++i)
            {
                input.deliver (trafficMessage (i));
                // A paced run sleeps after every perMillisecond messages until the next 1 ms
                // boundary; 275 per ms gives 275000 messages/s. Because sleep_until takes an
                // absolute time, oversleeping one frame does not delay the later ones. A value of
                // 0 sends flat out.
                if (perMillisecond > 0 && (i + 1) % perMillisecond == 0)
                {
                    nextFrame += std::chrono::milliseconds (1);
                    std::this_thread::sleep_until (nextFrame);
                }
            }
            input.deliver (marker);
            finishedAt = juce::Time::getMillisecondCounterHiRes();
        });

        // Pumps the message loop until the marker is the newest row, for at most 600 s; done
        // records whether it arrived.
        const bool done = MessagePump::runUntil ([&] { return lastRowIsMarker (main); }, 600000);
        const auto shownAt = juce::Time::getMillisecondCounterHiRes();
        const auto elapsed = secondsSince (start);
        producer.join();

        // The rate includes the message thread's catch-up after the producer has finished.
        return { messageCount / elapsed, elapsed, probe.worstMs(), shownAt - finishedAt.load(),
                 statusKilobytes ("VmHWM:") - baseline, main.getSession().getMidi().getMusicalCounts().dropped - droppedBefore, done };
    }

    void reportFlood (const char* what, const FloodResult& r)
    {
        std::printf ("%s: %.0f messages/s over %.2f s, peak memory +%.1f MB, message thread late by %.0f ms at worst, "
                     "newest row %.0f ms after the last message, %llu dropped%s\n",
                     what, r.rate, r.seconds, (double) r.peakGrowthKb / 1024.0, r.worstLateMs,
                     r.newestAfterMs, (unsigned long long) r.dropped, r.finished ? "" : " (did not finish)");
    }

    juce::String snapshotListText()
    {
        // Cycled by bank + slot, so neighbouring slots get different colours.
        static const char* const colours[] = { "FFFFFF", "F45C51", "F49500", "529DEC", "03A598", "C44795" };
        juce::Array<juce::var> records;
        // 12 banks of 36 slots make the 432 records that the parse and apply figures name.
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
        // 12 pages of 36 controls, with ids 1 to 36 within each page and page ids 1 to 12.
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
        // One untimed warm-up call, then 500 timed ones; the printed figure is their mean.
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
        // Both parsers get the same text, one warm-up and 500 timed parses. A ratio below 1 means
        // SafeJson is the faster of the two.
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

    // The places where the app's list and the controller's store differ.
    int snapshotDifferences (MainComponent& main, VirtualController& controller)
    {
        int differences = 0;

        for (int bank = 0; bank < 12; ++bank)
        {
            for (int slot = 0; slot < 36; ++slot)
            {
                const auto stored = controller.getState().getSnapshot (bank, slot);
                const auto* shown = main.getSession().getSnapshotList().findInList (bank, slot);

                // A place matches when both sides are empty, or when both hold an entry with the
                // same name and colour. An entry on only one side counts as a difference.
                const bool same = stored.has_value() ? (shown != nullptr && shown->name == stored->name && shown->color == stored->color)
                                                     : shown == nullptr;
                differences += same ? 0 : 1;
            }
        }

        return differences;
    }

    // Controls whose name differs between the app's list and the controller's document.
    int presetDifferences (MainComponent& main, VirtualController& controller)
    {
        const auto document = juce::JSON::parse (controller.getState().getPresetDocument());
        const auto* controls = document.getProperty ("controls", {}).getArray();
        const auto& list = main.getSession().getControlList();

        // Returns -1 for an unreadable document or a count mismatch, which no count of name
        // differences can equal.
        if (controls == nullptr || controls->size() != list.size())
            return -1;

        int differences = 0;
        // Names are compared index by index, so a control at a different position counts as a
        // difference.
        for (int i = 0; i < list.size(); ++i)
            differences += list[i].name == controls->getReference (i).getProperty ("name", {}).toString() ? 0 : 1;

        return differences;
    }

    // A controller that logs 20,000 lines/s and announces 2,000 changes/s for 5 s,
    // into the real main component: memory growth, the message thread's worst
    // lateness, every line shown or counted as dropped, and whether the snapshots
    // and preset shown at the end are the controller's.
    void benchmarkControlPortFlood()
    {
        // Over 5 s these rates aim at 100,000 log lines and 10,000 change notices.
        constexpr int linesPerSecond = 20000, noticesPerSecond = 2000, seconds = 5;

        VirtualController controller;
        VirtualMidiPortSystem ports;
        TestPlatform platform (ports);
        ports.plugIn (controller);
        auto main = std::make_unique<MainComponent> (platform);
        main->setSize (800, 540);
        main->getTabs().setCurrentTabIndex (MainComponent::logsTab);

        // Connected, with everything read once, before the flood.
        main->getSession().poll();
        MessagePump::runUntil ([&] { return main->getSession().getControlList().size() > 0 && main->getSession().getDeviceStatus().infoReceived; });
        main->getSession().getMidi().requestSnapshotList();
        MessagePump::runUntil ([&] { return main->getSession().getSnapshotLibrarian().hasReadList(); });
        MessagePump::runFor (200);
        // Forgets the control messages received so far, so the read counts below cover only the
        // flood and its aftermath.
        controller.clearReceived();

        juce::File ("/proc/self/clear_refs").replaceWithText ("5"); // the peak is measured from here
        const auto baseline = statusKilobytes ("VmRSS:");
        const auto start = juce::Time::getMillisecondCounterHiRes();

        {
            // The scheduler readings taken before and after bracket the flood, so their
            // differences are the message thread's own run and wait times during it.
            const auto [runBefore, waitBefore] = threadRunAndWaitSeconds();
            LatenessProbe probe;
            VirtualControllerTraffic::Settings flood;
            flood.logRate = linesPerSecond;
            flood.changeNoticeRate = noticesPerSecond;
            controller.setTraffic (flood);
            MessagePump::runFor (seconds * 1000);
            controller.setTraffic ({});
            const auto floodSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            const auto worstLate = probe.worstMs();
            const auto peakGrowth = statusKilobytes ("VmHWM:") - baseline;
            const auto [runAfter, waitAfter] = threadRunAndWaitSeconds();
            double loadAverage[1] = {};
            // getloadavg returns the number of samples it filled; when it fails, -1.0 is printed.
            const auto loadKnown = getloadavg (loadAverage, 1) == 1;

            // The last lines and the re-reads that the last notices asked for.
            const auto& log = main->getLogView();
            // Holds only when every line the controller sent has been shown or counted as dropped.
            const auto accounted = [&] { return (juce::int64) (log.getLinesReceived() + log.getLinesDropped()) == controller.getRatedLogLinesSent(); };
            // Settled means no re-read of memory, preset or snapshot list is in flight or waiting.
            const auto settled = [&]
            {
                const auto& rereads = main->getSession().getMidi().getRereads();
                for (auto kind : { ChangeNoticeRereads::memory, ChangeNoticeRereads::preset, ChangeNoticeRereads::snapshotList })
                    if (rereads.isInFlight (kind) || rereads.isWaiting (kind))
                        return false;
                return true;
            };
            // After the flood stops, pumps for up to 30 s until both conditions hold.
            const auto caughtUp = MessagePump::runUntil ([&] { return accounted() && settled(); }, 30000);

            int reads[3] = {}; // memory, preset, snapshot list
            for (const auto& message : controller.getReceivedControlMessages())
            {
                const auto* data = message.getSysExData();
                // Skips messages with fewer than five data bytes or a fourth byte other than 0x02.
                // The fifth byte picks the counter, in the order that reads[] names.
                if (message.getSysExDataSize() < 5 || data[3] != 0x02)
                    continue;
                if (data[4] == 0x7E)      ++reads[0];
                else if (data[4] == 0x01) ++reads[1];
                else if (data[4] == 0x05) ++reads[2];
            }

            std::printf ("control port, %d log lines/s + %d change notices/s for %.1f s: %lld lines sent, %llu shown, %llu counted as dropped (%s), "
                         "%lld notices made %d memory, %d preset and %d snapshot-list reads; peak memory +%.1f MB, "
                         "message thread late by %.0f ms at worst (it ran %.2f s and waited %.2f s for a processor; machine load %.1f); %s; at the end %d snapshot places and %d control names differ from the controller's\n",
                         linesPerSecond, noticesPerSecond, floodSeconds,
                         (long long) controller.getRatedLogLinesSent(), (unsigned long long) log.getLinesReceived(),
                         (unsigned long long) log.getLinesDropped(), accounted() ? "all accounted for" : "NOT all accounted for",
                         (long long) controller.getRatedNoticesSent(), reads[0], reads[1], reads[2],
                         (double) peakGrowth / 1024.0, worstLate, runAfter - runBefore, waitAfter - waitBefore,
                         loadKnown ? loadAverage[0] : -1.0, caughtUp ? "caught up" : "did NOT catch up within 30 s",
                         snapshotDifferences (*main, controller), presetDifferences (*main, controller));
        }

        // The component is destroyed before the ports are unplugged. The short pump afterwards
        // lets messages already posted run before the controller and ports go out of scope.
        main.reset();
        ports.unplug();
        MessagePump::runFor (20);
    }
}

int main (int argc, char** argv)
{
    // Optional argument: the number of messages of the ingest figure (200000 by
    // default; the flood sends five times as many), or "control-port",
    // "big-preset", "responsiveness" or "library" for that figure alone.
    const int messageCount = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 200000;
    const int floodCount = messageCount * 5;

    // JUCE's GUI subsystem must exist before any component is made; it lives until main returns.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // "control-port": only that figure.
    if (argc > 1 && juce::String (argv[1]) == "control-port")
    {
        benchmarkControlPortFlood();
        return 0;
    }

    if (argc > 1 && juce::String (argv[1]) == "big-preset")
    {
        benchmarkBigPreset();
        return 0;
    }

    if (argc > 1 && juce::String (argv[1]) == "library")
    {
        benchmarkLibrary();
        return 0;
    }

    if (argc > 1 && juce::String (argv[1]) == "responsiveness")
    {
        benchmarkResponsivenessAtMaximumTraffic();
        return 0;
    }

    FakeMidiPortSystem ports;
    ports.addController();
    TestPlatform platform (ports);
    auto main = std::make_unique<MainComponent> (platform);
    main->getSession().stopPolling();
    main->getSession().poll();

    // Makes the MIDI tab current, so the monitor is the view on screen while ingest and cells are
    // timed.
    main->getTabs().setCurrentTabIndex (MainComponent::midiTab);

    benchmarkIngest (*main, ports, messageCount);
    benchmarkCells (*main, ports);
    // Runs flat out first (perMillisecond 0), then paced at 275 per ms, where 1,100,000 messages
    // take about 4 s.
    reportFlood ("flood", flood (*main, ports, floodCount, 0));
    reportFlood ("275k/s for 4 s", flood (*main, ports, 1100000, 275));

    const auto snapshots = snapshotListText();
    const auto preset = presetDocumentText();
    benchmarkParse ("snapshot list, 432 records", snapshots);
    benchmarkParse ("preset document, 432 controls", preset);
    // The snapshot tab on screen-size bounds, so rebuilds lay out real cells.
    main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
    // Applied once before timing, so the first view rebuild works on a full list.
    main->getSession().applySnapshotList (snapshots);
    benchmarkApply ("snapshot view rebuild, one full bank", 36, [&] { main->getSnapshotView().refresh(); });
    benchmarkApply ("snapshot list applied, then the view rebuilt", 432, [&] { main->getSession().applySnapshotList (snapshots); });
    benchmarkApply ("preset document", 432, [&] { main->getSession().applyPresetDocument (preset); });

    // The preset view rebuilding one full page (36 tiles) of the 432-control preset.
    auto& view = main->getPresetView();
    view.setSize (784, 418);
    benchmarkApply ("preset view refresh, one page", 36, [&] { view.refresh(); });

    // One rename written back into the 432-control document.
    const auto& list = main->getSession().getControlList();
    // Copies a control near the middle of the list. Saving an edit to it gives writeEdits one
    // change to write back on every call.
    const auto edited = list[200];
    main->getSession().getPresetEdits().save (edited.page, edited.slotIndex, "Renamed control", edited.colour);
    size_t written = 0;
    // Adds up the written lengths, so every call's text is used.
    benchmarkApply ("document write-back, one edit", 432, [&] { written += (size_t) PresetDocumentWriter::writeEdits (list).text.length(); });
    std::printf ("(%d bytes of document)\n", (int) preset.getNumBytesAsUTF8());

    // Destroys this component before the control-port bench builds its own over virtual ports.
    main.reset();

    benchmarkControlPortFlood();
    benchmarkFirmwareRecords();
    benchmarkBigPreset();
    benchmarkResponsivenessAtMaximumTraffic();
    benchmarkLibrary();
    return 0;
}
