/*
 * Tests the MIDI monitor's table (MidiView) and its toolbar view (MidiMonitorView). They cover how
 * message batches become rows, how many rows are kept, how rows are sorted into kinds and hidden
 * by kind, port and channel, and how pause, clear, the received and dropped totals and the rate
 * meter behave. Rows are checked through MonitorLines, where a row appears as its time, a space,
 * then the port, message, channel and data cells joined by commas. Toolbar tests click the real
 * buttons and pump messages until the change lands, because a click takes effect through the
 * message loop. The channel ticks need a HeadlessWindow because their callout opens in the
 * top-level component.
 */
#include "device/MusicalMessageBatch.h"
#include "monitoring/MessageRateMeter.h"
#include "monitoring/MidiMonitorView.h"
#include "monitoring/MidiRowFormat.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MonitorLines.h"

#include <gtest/gtest.h>

namespace
{
    // A batch of controller messages whose values count up from `first`.
    void addControllers (MusicalMessageBatch& batch, int first, int count, int port = 0)
    {
        // Each message's time equals its running index i, and its value is i modulo 128. The value
        // wraps while the time stays unique. All are controller 7 on channel 1.
        for (int i = first; i < first + count; ++i)
        {
            const juce::uint8 bytes[] = { 0xB0, 7, (juce::uint8) (i % 128) };
            batch.add (port, (juce::uint32) i, bytes, 3);
        }
    }

    // The message time of a row is its index here, so rows can be checked by number.
    juce::uint32 rowTime (const MidiMonitorRow& row)
    {
        return row.getElapsedMs();
    }

    TEST (MidiMonitorRowLimit, NewestRowsAcrossBatchesLargerAndSmallerThanTheLimit)
    {
        struct Case { const char* name; std::vector<int> batchSizes; };
        const Case cases[] = {
            { "one small batch", { 10 } },
            { "small batches summing past the limit", { 700, 700, 700, 700 } },
            { "exactly the limit", { 2000 } },
            { "one batch over the limit", { 2001 } },
            { "one huge batch", { 30000 } },
            { "huge then small", { 5000, 3 } },
            { "small then huge", { 3, 5000 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            MidiView view;
            view.setSize (600, 300);
            int total = 0;

            for (auto size : c.batchSizes)
            {
                // 16 bytes of room per message plus ten messages to spare, so no message is
                // dropped, which the next check confirms. Only the table's row limit, not the
                // batch, may trim rows.
                MusicalMessageBatch batch (size_t (size + 10) * 16);
                addControllers (batch, total, size);
                ASSERT_EQ (batch.size(), size);
                view.addMessages (batch);
                total += size;
            }

            // Only the newest maxTableRows rows survive, in order. For four batches of 700, total
            // is 2800, so the 2000 rows kept have times 800 to 2799.
            const auto expected = juce::jmin (total, maxTableRows);
            const auto& rows = view.getRows();
            ASSERT_EQ ((int) rows.size(), expected);
            EXPECT_EQ (view.getNumRows(), expected);

            for (int i = 0; i < expected; ++i)
                ASSERT_EQ (rowTime (rows[(size_t) i]), (juce::uint32) (total - expected + i)) << MonitorLines::of (rows[(size_t) i]);
        }
    }

    TEST (MidiMonitorRows, BatchRowsReadAsTodaysRowsWithTheArrivalTime)
    {
        MidiView view;
        MusicalMessageBatch batch (4096);
        const juce::uint8 note[] = { 0x92, 61, 90 }, clock[] = { 0xF8 }, sysex[] = { 0xF0, 0x7D, 0x01, 0xF7 };
        batch.add (0, 42, note, 3);
        batch.add (1, 43, clock, 1);
        batch.add (1, 4294967295u, sysex, 4);
        view.addMessages (batch);

        // The port shows as its index plus one. The channel is the status's low nibble plus one,
        // so 0x92 is channel 3. System messages leave the channel cell empty. The largest 32-bit
        // time, 4294967295, shows unchanged.
        EXPECT_EQ (MonitorLines::of (view.getRows()), juce::StringArray ({ "42 1,Note On,3,C#3   90", "43 2,Clock,,",
                                                                         "4294967295 2,SysEx,,ID 7d (Non-Commercial), 4 bytes: 240 125 1 247" }));
    }

    // A row longer than a short message keeps its bytes on the heap, and the
    // table moves newer rows over older ones as it drops them: every row kept
    // must hold its own bytes (and under the sanitizers, none may leak).
    TEST (MidiMonitorRowLimit, LongRowsMovedAsTheOldestGoKeepTheirBytes)
    {
        // Even n gives an 11-byte SysEx and odd n a 3-byte note on, so long and short rows
        // alternate. The SysEx carries n in two 7-bit bytes, which is unique for every n below
        // 16384, so a row left holding another row's buffer would be caught.
        const auto bytesOf = [] (int n) -> std::vector<juce::uint8>
        {
            if (n % 2 == 0)
                return { 0xF0, 0x7D, (juce::uint8) (n % 128), (juce::uint8) (n / 128 % 128), 1, 2, 3, 4, 5, 6, 0xF7 };
            return { 0x90, (juce::uint8) (n % 128), 100 };
        };

        MidiView view;
        int total = 0;
        for (int round = 0; round < 3; ++round)
        {
            // Three batches of 1500 make 4500 rows, so the table drops its oldest rows in both
            // later rounds. 64 bytes per message keeps the batch itself from dropping any.
            MusicalMessageBatch batch (size_t (1500) * 64);
            for (int i = 0; i < 1500; ++i, ++total)
            {
                const auto bytes = bytesOf (total);
                batch.add (0, (juce::uint32) total, bytes.data(), (int) bytes.size());
            }
            view.addMessages (batch);
        }

        const auto& rows = view.getRows();
        ASSERT_EQ ((int) rows.size(), maxTableRows);
        for (int i = 0; i < maxTableRows; ++i)
        {
            const auto& row = rows[(size_t) i];
            // With 4500 messages sent and 2000 kept, row i must hold message 2500 + i.
            const auto n = total - maxTableRows + i;
            ASSERT_EQ (rowTime (row), (juce::uint32) n);
            const auto expected = bytesOf (n);
            // Every stored byte is compared, not just the time, so a row moved over an older one
            // must still hold its own buffer.
            ASSERT_EQ (std::vector<juce::uint8> (row.getData(), row.getData() + row.getStoredSize()), expected) << MonitorLines::of (row);
        }
    }

    TEST (MidiMonitorRows, LongSysExShowsItsFirstBytesAndItsSize)
    {
        std::vector<juce::uint8> sysex (1000, 0x22);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        MidiView view;
        // A 1000-byte SysEx, of which the row keeps only MusicalMessageBatch::maxStoredBytes. The
        // data cell gives the ID, taken from the byte after 0xF0, and the size as received.
        view.addMessages (MonitorLines::batch ({ { 7, 0, sysex } }));

        view.setNumbers (MidiRowFormat::Numbers::hexadecimal);
        const auto data = view.cellText (0, (int) MidiRowFormat::Column::data);
        const juce::String prefix ("ID 22, 1000 bytes: ");
        const auto suffix = juce::String::fromUTF8 (" \xe2\x80\xa6");
        EXPECT_TRUE (data.startsWith (prefix + "f0 22 22 ")) << data;
        EXPECT_TRUE (data.endsWith ("22" + suffix)) << data;
        // Each stored byte takes two hex digits and a space, minus the space after the last byte.
        // So the cell shows exactly the stored bytes and then the suffix.
        EXPECT_EQ (data.length(), prefix.length() + MusicalMessageBatch::maxStoredBytes * 3 - 1 + suffix.length()); // the first bytes, in hex
        EXPECT_EQ (view.cellText (0, (int) MidiRowFormat::Column::message), "SysEx");
    }

    TEST (MidiMessageKinds, ByStatusAndByRow)
    {
        struct Case { std::vector<juce::uint8> bytes; MidiMessageKind kind; };
        // Notes are 0x8n and 0x9n, and program changes are 0xCn. Poly aftertouch, controllers,
        // channel aftertouch and pitch bend all count as controllers. 0xF0 and 0xF7 count as
        // SysEx, and 0xF8, 0xFA to 0xFC, 0xFE and 0xFF as real time. Everything else is other:
        // data bytes below 0x80, undefined statuses, quarter frame, song position, song select and
        // tune request.
        const Case cases[] = {
            { { 0x90, 60, 1 }, MidiMessageKind::notes },
            { { 0x9F, 60, 0 }, MidiMessageKind::notes },
            { { 0x80, 60, 0 }, MidiMessageKind::notes },
            { { 0xB3, 1, 2 }, MidiMessageKind::controllers },
            { { 0xC0, 5 }, MidiMessageKind::programChanges },
            { { 0xF8 }, MidiMessageKind::realTime },
            { { 0xFA }, MidiMessageKind::realTime },
            { { 0xFB }, MidiMessageKind::realTime },
            { { 0xFC }, MidiMessageKind::realTime },
            { { 0xFE }, MidiMessageKind::realTime },
            { { 0xFF }, MidiMessageKind::realTime },
            { { 0xF0, 1, 0xF7 }, MidiMessageKind::sysEx },
            { { 0xE0, 0, 64 }, MidiMessageKind::controllers },
            { { 0xEF, 0, 64 }, MidiMessageKind::controllers },
            { { 0xA0, 60, 5 }, MidiMessageKind::controllers },
            { { 0xD0, 5 }, MidiMessageKind::controllers },
            { { 0xDF, 5 }, MidiMessageKind::controllers },
            { { 0xBF, 123, 0 }, MidiMessageKind::controllers },
            { { 0xCF, 1 }, MidiMessageKind::programChanges },
            { { 0x8F, 60, 0 }, MidiMessageKind::notes },
            { { 0xF7 }, MidiMessageKind::sysEx },
            { { 0xF1, 0x25 }, MidiMessageKind::other },
            { { 0xF3, 1 }, MidiMessageKind::other },
            { { 0xF4 }, MidiMessageKind::other },
            { { 0xF5 }, MidiMessageKind::other },
            { { 0xF9 }, MidiMessageKind::other },
            { { 0xFD }, MidiMessageKind::other },
            { { 0x00 }, MidiMessageKind::other },
            { { 0x7F }, MidiMessageKind::other },
            { { 0xF6 }, MidiMessageKind::other },
            { { 0xF2, 1, 2 }, MidiMessageKind::other },
        };

        for (const auto& c : cases)
        {
            // The status function and a row built from the same bytes must agree, so filtering a
            // row by kind follows the same classification.
            const MidiMonitorRow row (1, 1, c.bytes.data(), (int) c.bytes.size(), (int) c.bytes.size());
            SCOPED_TRACE (MonitorLines::of (row));
            EXPECT_EQ (midiMessageKindOfStatus (c.bytes[0]), c.kind);
            EXPECT_EQ (row.getKind(), c.kind);
        }
    }

    // Messages of every kind on both ports, oldest first, and the rows they make.
    std::vector<MonitorLines::Message> mixedMessages()
    {
        // Times 1 to 8 let each row be named by its time. Ports 0 and 1 both appear, and the
        // channel messages use only channels 1 and 2.
        return { { 1, 0, { 0x90, 60, 100 } }, { 2, 0, { 0xF8 } }, { 3, 1, { 0xB1, 7, 64 } }, { 4, 1, { 0xF8 } },
                 { 5, 0, { 0xC0, 3 } }, { 6, 1, { 0xF0, 0x01, 0xF7 } }, { 7, 0, { 0xE0, 0x00, 0x40 } }, { 8, 1, { 0x81, 62, 0 } } };
    }

    juce::StringArray mixedRows()
    {
        // Pitch bend 0x00 0x40 reads 0: 64 × 128 − 8192. The port and channel cells count from
        // one.
        return { "1 1,Note On,1,C3   100", "2 1,Clock,,", "3 2,Control Change,2,7 Volume   64", "4 2,Clock,,",
                 "5 1,Program Change,1,3", "6 2,SysEx,,ID 01, 3 bytes: 240 1 247", "7 1,Pitch Bend,1,0", "8 2,Note Off,2,D3   0" };
    }

    TEST (MidiMonitorFilters, HideRowsWithoutLosingThem)
    {
        MidiView view;
        view.setSize (600, 300);
        view.addMessages (MonitorLines::batch (mixedMessages()));
        ASSERT_EQ (MonitorLines::of (view.getRows()), mixedRows());

        struct Step { const char* name; std::function<void()> change; juce::StringArray shownTimes; };
        // Each step builds on the ones before it. A hidden channel hides only channel messages:
        // with channels 1 and 2 hidden and every kind shown, the clocks at 2 and 4 and the SysEx
        // at 6 stay, because they carry no channel. Channels 0 and 17 are out of range and are
        // ignored.
        const Step steps[] = {
            { "no clock", [&] { view.setKindShown (MidiMessageKind::realTime, false); }, { "1", "3", "5", "6", "7", "8" } },
            { "no clock, no notes", [&] { view.setKindShown (MidiMessageKind::notes, false); }, { "3", "5", "6", "7" } },
            { "and port 2 hidden", [&] { view.setPortShown (1, false); }, { "5", "7" } },
            { "port 1 hidden too", [&] { view.setPortShown (0, false); }, {} },
            { "both ports back", [&] { view.setPortShown (0, true); view.setPortShown (1, true); }, { "3", "5", "6", "7" } },
            { "everything back", [&] { view.setKindShown (MidiMessageKind::realTime, true); view.setKindShown (MidiMessageKind::notes, true); },
              { "1", "2", "3", "4", "5", "6", "7", "8" } },
            { "only SysEx and other", [&] { for (auto k : { MidiMessageKind::notes, MidiMessageKind::controllers, MidiMessageKind::programChanges, MidiMessageKind::realTime }) view.setKindShown (k, false); },
              { "6" } },
            { "and controllers, channel 1 hidden", [&] { view.setKindShown (MidiMessageKind::controllers, true); view.setChannelShown (1, false); },
              { "3", "6" } },
            { "channel 2 hidden too", [&] { view.setChannelShown (2, false); }, { "6" } },
            { "every kind back, channels 1 and 2 still hidden", [&] { for (auto k : { MidiMessageKind::notes, MidiMessageKind::programChanges, MidiMessageKind::realTime }) view.setKindShown (k, true); },
              { "2", "4", "6" } },
            { "channel 2 back", [&] { view.setChannelShown (2, true); }, { "2", "3", "4", "6", "8" } },
            { "out-of-range channels change nothing", [&] { view.setChannelShown (0, false); view.setChannelShown (17, false); },
              { "2", "3", "4", "6", "8" } },
            { "channel 1 back", [&] { view.setChannelShown (1, true); }, { "1", "2", "3", "4", "5", "6", "7", "8" } },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            step.change();
            juce::StringArray times;
            for (const auto& row : view.getShownRows())
                times.add (juce::String (row.getElapsedMs()));
            EXPECT_EQ (times, step.shownTimes);
            EXPECT_EQ (view.getNumRows(), step.shownTimes.size());
            EXPECT_EQ (MonitorLines::of (view.getRows()), mixedRows()); // all kept
        }

        // New rows are filtered as they come.
        for (auto k : { MidiMessageKind::notes, MidiMessageKind::controllers, MidiMessageKind::programChanges, MidiMessageKind::realTime })
            view.setKindShown (k, false);
        // Only SysEx and other are shown, and channel 3 is hidden. Of the four new messages, the
        // SysEx at 10 and the quarter frame at 11 join the SysEx at 6. The clock is hidden by its
        // kind, and the pitch bend on channel 3 by both its kind and its channel.
        view.setChannelShown (3, false);
        view.addMessages (MonitorLines::batch ({ { 9, 0, { 0xF8 } } }));
        view.addMessages (MonitorLines::batch ({ { 10, 1, { 0xF0, 0x02, 0xF7 } } }));
        view.addMessages (MonitorLines::batch ({ { 11, 1, { 0xF1, 0x25 } }, { 12, 1, { 0xE2, 0, 64 } } }));
        ASSERT_EQ (view.getShownRows().size(), 3u);
        EXPECT_EQ (MonitorLines::of (view.getShownRows()[1]), "10 2,SysEx,,ID 02, 3 bytes: 240 2 247");
        EXPECT_EQ (MonitorLines::of (view.getShownRows()[2]), "11 2,MTC Quarter Frame,,Seconds low 5");
        view.setKindShown (MidiMessageKind::controllers, true);
        EXPECT_EQ (view.getShownRows().size(), 5u) << "pitch bend on channel 3 is hidden by its channel only";
        view.setChannelShown (3, true);
        EXPECT_EQ (MonitorLines::of (view.getShownRows().back()), "12 2,Pitch Bend,3,0");
        EXPECT_EQ (view.getRows().size(), 12u);
    }

    // While paused, the shown rows, the row count and the scroll position stay as they were, but
    // rows keep arriving up to the limit and are counted. Resuming shows the newest rows and
    // scrolls the last one into view.
    TEST (MidiMonitorPause, KeepsTheViewStillAndResumeShowsTheNewest)
    {
        MidiView view;
        view.setSize (600, 300);
        auto& table = view.getTable();

        MusicalMessageBatch batch (1 << 20);
        addControllers (batch, 0, 100);
        view.addMessages (batch);

        view.setPaused (true);
        EXPECT_TRUE (view.isPaused());
        table.setVerticalPosition (0.0); // the user scrolls up to read
        const auto shownBefore = MonitorLines::of (view.getShownRows());

        for (int round = 1; round <= 5; ++round)
        {
            MusicalMessageBatch more (1 << 20);
            // Five rounds add 5000 controllers with times 1000 to 5999, so the newest kept row is
            // 5999.
            addControllers (more, round * 1000, 1000);
            view.addMessages (more);
        }

        EXPECT_EQ (MonitorLines::of (view.getShownRows()), shownBefore);
        EXPECT_EQ (view.getNumRows(), 100);
        EXPECT_EQ (table.getViewport()->getViewPositionY(), 0);
        EXPECT_EQ (view.getArrivedWhilePaused(), 5000);
        EXPECT_EQ ((int) view.getRows().size(), maxTableRows);   // rows still arrive
        EXPECT_EQ (rowTime (view.getRows()[maxTableRows - 1]), 5999u);

        // A filter applies to the still view, which stays still.
        view.setKindShown (MidiMessageKind::controllers, false);
        EXPECT_EQ (view.getNumRows(), 0);
        view.setKindShown (MidiMessageKind::controllers, true);
        EXPECT_EQ (MonitorLines::of (view.getShownRows()), shownBefore);

        view.setPaused (false);
        EXPECT_FALSE (view.isPaused());
        EXPECT_EQ (view.getArrivedWhilePaused(), 0);
        // Resuming resets the count and shows all 2000 kept rows, with the last one inside the
        // table's visible height.
        ASSERT_EQ (view.getNumRows(), maxTableRows);
        EXPECT_EQ (rowTime (view.getShownRows()[maxTableRows - 1]), 5999u);
        const auto last = table.getRowPosition (maxTableRows - 1, true);
        EXPECT_GE (last.getY(), 0);
        EXPECT_LE (last.getBottom(), table.getHeight());
    }

    // Batches longer than the table, and batches that lost messages on the way:
    // "N new" counts every message that came while paused.
    TEST (MidiMonitorPause, CountsEveryMessageThatArrivedWhilePaused)
    {
        // The expected count is every message made, including those a full batch dropped. A
        // 16000-byte batch keeps about 1000 of 5000, yet the count is still 5000.
        struct Case { const char* name; std::vector<int> batchSizes; size_t capacityBytes; juce::int64 expected; };
        const Case cases[] = {
            { "small batches", { 10, 20 }, 1 << 20, 30 },
            { "one batch longer than the table", { 5000 }, 1 << 20, 5000 },
            { "several long batches", { 2500, 30000, 1 }, 1 << 20, 32501 },
            // 15 bytes per stored controller message: room for about 1,000, the rest dropped.
            { "a batch that dropped its oldest", { 5000 }, 16000, 5000 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            MidiMonitorView monitor;
            auto& view = monitor.getMidiView();
            view.setPaused (true);
            int first = 0;

            for (auto size : c.batchSizes)
            {
                MusicalMessageBatch batch (c.capacityBytes);
                addControllers (batch, first, size);
                first += size;
                view.addMessages (batch);
            }

            EXPECT_EQ (view.getArrivedWhilePaused(), c.expected);
            auto* label = dynamic_cast<juce::Label*> (monitor.findChildWithID ("midi-paused"));
            ASSERT_NE (label, nullptr);
            // The label shows the count with thousands separators, followed by " new".
            EXPECT_EQ (label->getText(), MessageRateMeter::withThousands ((juce::uint64) c.expected) + " new");
        }
    }

    // The table keeps 2,000 rows; the totals say whether the monitor was handed
    // everything, whatever it keeps, clears or holds still.
    TEST (MidiMonitorTotals, CountEveryMessageHandedAndEveryOneLostBeforeIt)
    {
        struct Case { const char* name; std::vector<int> batchSizes; size_t capacityBytes; bool pauseAndClear; };
        const Case cases[] = {
            { "batches longer than the table", { 5000, 30000, 1 }, 1 << 20, false },
            { "paused and cleared in between", { 2500, 700 }, 1 << 20, true },
            // 15 bytes per stored controller message: room for about 1,000, the rest dropped.
            { "a batch that dropped its oldest", { 5000, 10 }, 16000, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            MidiView view;
            juce::int64 handed = 0, dropped = 0;
            int first = 0;

            for (auto size : c.batchSizes)
            {
                MusicalMessageBatch batch (c.capacityBytes);
                addControllers (batch, first, size, first % 2);
                first += size;
                // `handed` counts what the batch still holds and `dropped` what it lost. Together
                // they account for every message made: first + 1, where the 1 is the start message
                // added after the loop.
                handed += batch.size();
                dropped += (juce::int64) batch.getDropped();
                view.addMessages (batch);

                if (c.pauseAndClear)
                {
                    // Toggling pause and clearing after each batch shows that neither one resets
                    // the totals.
                    view.setPaused (! view.isPaused());
                    view.clear();
                }
            }
            view.addMessages (MonitorLines::batch ({ { 1, 0, { 0xFA } } }));
            ++handed;

            EXPECT_EQ (view.getTotalReceived(), handed);
            EXPECT_EQ (view.getTotalDropped(), dropped);
            EXPECT_EQ (handed + dropped, first + 1);
        }
    }

    TEST (MidiMonitorPause, ClearWhilePausedEmptiesTheTable)
    {
        MidiView view;
        view.addMessages (MonitorLines::batch ({ { 1, 0, { 0xFA } } }));
        view.setPaused (true);
        view.addMessages (MonitorLines::batch ({ { 2, 0, { 0xFC } } }));
        view.clear();
        EXPECT_EQ (view.getNumRows(), 0);
        EXPECT_TRUE (view.getRows().empty());
        view.setPaused (false);
        EXPECT_EQ (view.getNumRows(), 0);
    }

    TEST (MessageRateMeter, RatesPerPortTotalAndDrops)
    {
        MessageRateMeter meter;
        EXPECT_EQ (meter.getText(), "0 msg/s");

        MusicalTrafficCounts counts;
        counts.arrived = { 1000, 500 };
        meter.update (counts, 10.0);
        EXPECT_EQ (meter.getTotalRate(), 0.0); // only a starting point

        // Port 1 rose by 6200 in 0.5 s, which is 12400 msg/s. Port 2 rose by 200, which is 400
        // msg/s. That makes 12800 in all, and with nothing dropped the text has no dropped part.
        counts.arrived = { 7200, 700 };
        meter.update (counts, 10.5);
        EXPECT_DOUBLE_EQ (meter.getRate (0), 12400.0);
        EXPECT_DOUBLE_EQ (meter.getRate (1), 400.0);
        EXPECT_EQ (meter.getText(), "12,800 msg/s");
        EXPECT_EQ (meter.getPerPortText(), "Port 1: 12,400 msg/s\nPort 2: 400 msg/s");

        // With no new arrivals by the next reading, the rate is 0, and the nonzero dropped count
        // is added to the text.
        counts.dropped = 3200;
        counts.arrived = { 7200, 700 };
        meter.update (counts, 11.0);
        EXPECT_EQ (meter.getText(), "0 msg/s, 3,200 dropped");

        // No time passed: the rates stand.
        counts.arrived = { 9000, 900 };
        meter.update (counts, 11.0);
        EXPECT_EQ (meter.getTotalRate(), 0.0);
    }

    TEST (MessageRateMeter, ThousandsSeparators)
    {
        // Digits are grouped in threes from the right, up to the largest 64-bit value.
        const std::pair<juce::uint64, const char*> cases[] = {
            { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { 12400, "12,400" }, { 275000, "275,000" },
            { 1234567, "1,234,567" }, { 18446744073709551615ull, "18,446,744,073,709,551,615" },
        };
        for (const auto& [value, text] : cases)
            EXPECT_EQ (MessageRateMeter::withThousands (value), juce::String (text));
    }

    // Searches every descendant depth-first and returns the first component, in child order, whose
    // ID matches, or nullptr.
    juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = findById (*child, id))
                return found;
        }
        return nullptr;
    }

    // The toolbar's buttons, clicked through the framework's click path.
    TEST (MidiMonitorView, ToolbarPausesFiltersAndShowsTheRate)
    {
        MidiMonitorView monitor;
        monitor.setSize (784, 420);
        MusicalTrafficCounts counts;
        // The view reads traffic counts through this function, so the test can set the counts
        // directly.
        monitor.readCounts = [&] { return counts; };
        monitor.updateRate();

        auto& view = monitor.getMidiView();
        // The table fills the space below the toolbar.
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, MidiMonitorView::toolbarHeight, 784, 420 - MidiMonitorView::toolbarHeight));

        auto* pause = dynamic_cast<juce::Button*> (findById (monitor, "midi-pause"));
        auto* clock = dynamic_cast<juce::Button*> (findById (monitor, "midi-show-real-time"));
        auto* port2 = dynamic_cast<juce::Button*> (findById (monitor, "midi-port-2"));
        ASSERT_NE (pause, nullptr);
        ASSERT_NE (clock, nullptr);
        ASSERT_NE (port2, nullptr);
        EXPECT_EQ (pause->getButtonText(), "Pause");
        EXPECT_EQ (clock->getButtonText(), "Clock and other real-time");
        for (auto* button : { pause, clock, port2 })
            EXPECT_FALSE (button->getBounds().isEmpty());

        // triggerClick takes effect through the message loop, so each click is followed by pumping
        // messages until the state changes, for at most two seconds.
        pause->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return view.isPaused(); }, 2000));
        EXPECT_EQ (pause->getButtonText(), "Resume");
        view.addMessages (MonitorLines::batch ({ { 1, 0, { 0xF8 } } }));
        view.addMessages (MonitorLines::batch ({ { 2, 1, { 0x90, 60, 1 } } }));
        // Both messages arrived while paused, so the label counts two.
        EXPECT_EQ (dynamic_cast<juce::Label*> (findById (monitor, "midi-paused"))->getText(), "2 new");
        pause->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! view.isPaused(); }, 2000));
        EXPECT_EQ (pause->getButtonText(), "Pause");
        EXPECT_EQ (view.getNumRows(), 2);

        clock->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! view.isKindShown (MidiMessageKind::realTime); }, 2000));
        // Hiding real time leaves only the note on. Hiding port 2 then hides that too, while both
        // rows stay kept.
        EXPECT_EQ (MonitorLines::of (view.getShownRows()), juce::StringArray ({ "2 2,Note On,1,C3   1" }));
        port2->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! view.isPortShown (1); }, 2000));
        EXPECT_EQ (view.getNumRows(), 0);
        EXPECT_EQ (view.getRows().size(), 2u);

        counts.arrived = { 6000, 200 };
        counts.dropped = 12;
        // Time must pass between readings for a rate to be worked out. The text not being "0
        // msg/s, 12 dropped" shows that the arrivals counted as a rate.
        juce::Thread::sleep (20);
        monitor.updateRate();
        EXPECT_TRUE (monitor.getRateText().endsWith (" msg/s, 12 dropped")) << monitor.getRateText();
        EXPECT_NE (monitor.getRateText(), "0 msg/s, 12 dropped");

    }

    // "Channels: All" opens sixteen named ticks and "All"; each click filters
    // the table at once and the button says what is shown. "Hex" switches the data.
    TEST (MidiMonitorView, ChannelTicksFilterTheTableAndHexSwitchesTheData)
    {
        MidiMonitorView monitor;
        monitor.setSize (784, 420);
        // The ticks open in the top-level component, here the window.
        HeadlessWindow window (monitor);
        auto& view = monitor.getMidiView();
        // Two notes on channels 1 and 2, a clock with no channel, and a pitch bend on channel 2 on
        // port 2.
        view.addMessages (MonitorLines::batch ({ { 1, 0, { 0x90, 60, 100 } }, { 2, 0, { 0x91, 62, 90 } },
                                                 { 3, 0, { 0xF8 } }, { 4, 1, { 0xE1, 0x00, 0x50 } } }));

        auto* channels = dynamic_cast<juce::Button*> (findById (window, "midi-channels"));
        auto* hex = dynamic_cast<juce::Button*> (findById (monitor, "midi-hex"));
        ASSERT_NE (channels, nullptr);
        ASSERT_NE (hex, nullptr);
        EXPECT_EQ (channels->getButtonText(), "Channels: All");
        EXPECT_FALSE (channels->getBounds().isEmpty());
        EXPECT_FALSE (hex->getBounds().isEmpty());
        EXPECT_TRUE (channels->getBounds().getIntersection (hex->getBounds()).isEmpty());

        channels->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return findById (window, "midi-channel-16") != nullptr; }, 2000));
        for (int channel = 1; channel <= 16; ++channel)
        {
            auto* tick = dynamic_cast<juce::Button*> (findById (window, "midi-channel-" + juce::String (channel)));
            ASSERT_NE (tick, nullptr);
            EXPECT_EQ (tick->getTitle(), "Channel " + juce::String (channel));
            EXPECT_TRUE (tick->getToggleState());
            EXPECT_TRUE (tick->getWantsKeyboardFocus());
        }
        // Keyboard focus goes to the All tick as soon as the callout opens.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return findById (window, "midi-channel-all")->hasKeyboardFocus (false); }, 2000))
            << "the ticks take the keyboard at once";

        const auto times = [&]
        {
            juce::StringArray shown;
            for (const auto& row : view.getShownRows())
                shown.add (juce::String (row.getElapsedMs()));
            return shown;
        };

        struct Step { const char* tick; juce::StringArray shownTimes; const char* buttonText; };
        // Each step acts on the previous choice. Hiding channel 2 hides the note at 2 and the
        // pitch bend at 4, and hiding channel 1 then leaves only the clock. All, with some
        // channels hidden, shows every channel, and All again hides them all. After that the
        // button lists the shown channels by number, and channel 9 adds no row because none uses
        // it.
        const Step steps[] = {
            { "midi-channel-2", { "1", "3" }, "Channels: 15 of 16" },
            { "midi-channel-1", { "3" }, "Channels: 14 of 16" },
            { "midi-channel-all", { "1", "2", "3", "4" }, "Channels: All" },
            { "midi-channel-all", { "3" }, "Channels: None" },
            { "midi-channel-2", { "2", "3", "4" }, "Channels: 2" },
            { "midi-channel-9", { "2", "3", "4" }, "Channels: 2, 9" },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.tick);
            auto* tick = dynamic_cast<juce::Button*> (findById (window, step.tick));
            ASSERT_NE (tick, nullptr);
            tick->triggerClick();
            ASSERT_TRUE (MessagePump::runUntil ([&] { return channels->getButtonText() == step.buttonText; }, 2000)) << channels->getButtonText();
            EXPECT_EQ (times(), step.shownTimes);
            EXPECT_EQ (view.getRows().size(), 4u);
        }

        // These are cells of shown rows 0 and 2: the note at 2 and the pitch bend at 4, since
        // channel 1 is hidden. The velocity 90 is 5a in hex. The pitch bend bytes 0x00 and 0x50
        // make 80 × 128 = 10240. Decimal shows 10240 − 8192 = 2048, and hex shows the raw value,
        // 2800.
        const auto data = [&] { return juce::StringArray (view.cellText (0, 5), view.cellText (2, 5)); };
        EXPECT_EQ (data(), juce::StringArray ({ "D3   90", "2048" }));
        hex->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return view.getNumbers() == MidiRowFormat::Numbers::hexadecimal; }, 2000));
        EXPECT_EQ (data(), juce::StringArray ({ "D3   5a", "2800" }));
        hex->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return view.getNumbers() == MidiRowFormat::Numbers::decimal; }, 2000));
        EXPECT_EQ (data(), juce::StringArray ({ "D3   90", "2048" }));

        // Closing the ticks keeps what they chose.
        auto* callout = findById (window, "midi-channel-all")->findParentComponentOfClass<juce::CallOutBox>();
        ASSERT_NE (callout, nullptr);
        callout->dismiss();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return findById (window, "midi-channel-all") == nullptr; }, 2000));
        EXPECT_EQ (channels->getButtonText(), "Channels: 2, 9");
        EXPECT_FALSE (view.isChannelShown (1));
        EXPECT_TRUE (view.isChannelShown (9));
    }

    // Each port's rate while the pointer is over the meter, the total elsewhere.
    TEST (MidiMonitorView, RateMeterShowsEachPortWhileThePointerIsOverIt)
    {
        // Before the view: the window's last mouse exit still reads the counts.
        MusicalTrafficCounts counts;
        MidiMonitorView monitor;
        monitor.setSize (784, 420);
        HeadlessWindow window (monitor);
        monitor.readCounts = [&] { return counts; };
        monitor.updateRate();

        auto* meter = findById (monitor, "midi-rate");
        auto* pause = findById (monitor, "midi-pause");
        ASSERT_NE (meter, nullptr);
        ASSERT_NE (pause, nullptr);

        // Each reading adds 5000 arrivals to port 1 alone, so the per-port text shows a nonzero
        // port 1 and 0 for port 2.
        const auto traffic = [&]
        {
            counts.arrived[0] += 5000;
            juce::Thread::sleep (20); // the meter divides by the time between its readings
            monitor.updateRate();
        };

        struct Step { const char* name; juce::Component* pointerOver; bool perPort; };
        const Step steps[] = {
            { "pointer elsewhere", pause, false },
            { "pointer over the meter", meter, true },
            { "still over it at the next reading", meter, true },
            { "moved away", pause, false },
            { "back over it", meter, true },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            // The pointer is moved before each reading, so the text at that reading reflects where
            // the pointer now is.
            window.moveTo (window.centreOf (*step.pointerOver));
            traffic();
            const auto text = monitor.getRateText();

            if (step.perPort)
            {
                EXPECT_TRUE (text.startsWith ("Port 1: ")) << text;
                EXPECT_TRUE (text.endsWith (", Port 2: 0 msg/s")) << text;
                EXPECT_FALSE (text.startsWith ("Port 1: 0 msg/s")) << text;
            }
            else
            {
                EXPECT_TRUE (text.endsWith (" msg/s")) << text;
                EXPECT_FALSE (text.contains ("Port")) << text;
                EXPECT_NE (text, "0 msg/s");
            }
        }
    }
}
