/*
 * Drives the Midi link over fake ports and checks what reaches the recording handler. Musical
 * messages must keep their order and arrival times across batches. They may be dropped and counted
 * under a flood, while log lines on the control port all arrive. Two delivery classes are checked
 * for pacing. A further test checks that nothing is delivered once the link is destroyed. A
 * blocking fake port shows that OutputSender never makes one caller wait for another's send, and
 * that its queue goes out in order. Handler results are read back as the recorded call strings,
 * filtered by their "midi:" or "log:" prefix.
 */
#include "device/LogLineDelivery.h"
#include "device/Midi.h"
#include "device/MusicalBatchDelivery.h"
#include "device/OutputSender.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace
{
    // Fixture with one fake controller whose inputs are opened by a fresh Midi link. The tests use
    // the inputs "in1", "in2" and "in3".
    struct MusicalLink : public ::testing::Test
    {
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        std::unique_ptr<Midi> midi;

        MusicalLink()
        {
            ports.addController();
            midi = std::make_unique<Midi> (handler, ports);
            EXPECT_TRUE (midi->openInputs());
        }

        // The link is destroyed first, then the message loop runs briefly, so anything it had
        // already posted is dealt with while the handler and ports still exist.
        ~MusicalLink() override
        {
            midi.reset();
            MessagePump::runFor (20);
        }

        // Dereferences the lookup without a check, so the identifier must name an input that the
        // link has opened.
        FakeMidiPortSystem::Input& input (const char* identifier) { return *ports.findOpenInput (identifier); }

        juce::StringArray callsStartingWith (const juce::String& prefix) const
        {
            juce::StringArray found;
            for (const auto& call : handler.calls)
                if (call.startsWith (prefix))
                    found.add (call);
            return found;
        }
    };

    // "midi:<ms> 1,Control Change,1,7 Volume   <value>" -> value
    int controllerValue (const juce::String& call)
    {
        // The value is the text after the last space, so the controller name, which contains
        // spaces, does not matter.
        return call.fromLastOccurrenceOf (" ", false, false).getIntValue();
    }

    TEST_F (MusicalLink, OrderIsKeptWithinAndAcrossBatches)
    {
        // Rounds of 20, 50, 80, 110 and 140 messages give 400 in total, with a pump of 25 ms after
        // each round so that they arrive in several batches.
        int sent = 0;
        juce::StringArray labels;
        for (int round = 0; round < 5; ++round)
        {
            for (int i = 0; i < 20 + round * 30; ++i, ++sent)
            {
                // Even rounds use in1 and odd rounds use in2. Each value is sent % 128, so call i
                // must carry value i % 128 if the order held.
                input (round % 2 == 0 ? "in1" : "in2").deliver (juce::MidiMessage::controllerEvent (1, 7, sent % 128));
                // The expected port column for each message, kept in send order so it can be
                // checked against the call at the same index.
                labels.add (round % 2 == 0 ? " 1," : " 2,");
            }
            MessagePump::runFor (25);
        }

        ASSERT_TRUE (MessagePump::runUntil ([&] { return handler.calls.size() == sent; }, 5000));
        EXPECT_GE (handler.batches, 5);
        for (int i = 0; i < sent; ++i)
        {
            ASSERT_EQ (controllerValue (handler.calls[i]), i % 128) << handler.calls[i];
            ASSERT_TRUE (handler.calls[i].contains (labels[i])) << i << ": " << handler.calls[i];
        }
    }

    // The time column is the arrival time: a message that waits for the message
    // thread keeps the time it arrived at.
    TEST_F (MusicalLink, RowsCarryTheArrivalTime)
    {
        // Times are counted in milliseconds from the link's creation, the same base as the time
        // column.
        const auto before = juce::Time::getMillisecondCounter() - midi->getCreationTime();
        input ("in1").deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        const auto arrived = juce::Time::getMillisecondCounter() - midi->getCreationTime();
        juce::Thread::sleep (300);   // the message waits; this is the delay under test
        ASSERT_TRUE (MessagePump::runUntil ([&] { return handler.calls.size() == 1; }));

        // The parsed time is the leading number after "midi:"; getLargeIntValue stops at the space
        // that follows it.
        const auto shownTime = (juce::uint32) handler.calls[0].fromFirstOccurrenceOf ("midi:", false, false).getLargeIntValue();
        EXPECT_GE (shownTime, before);
        EXPECT_LE (shownTime, arrived);
    }

    // A flood far beyond the buffer while the message thread is busy: musical
    // messages are dropped and counted, the control port's all arrive, in order.
    TEST_F (MusicalLink, OverflowDropsMusicalMessagesOnlyAndCountsThem)
    {
        // 200000 / 300 = 666, so a log line goes out every 666 clocks. The logged < logCount check
        // stops a 301st line at i = 199800.
        constexpr int musicalCount = 200000, logCount = 300;

        std::thread device ([&]
        {
            for (int i = 0, logged = 0; i < musicalCount; ++i)
            {
                input ("in2").deliver (juce::MidiMessage::midiClock());
                if (i % (musicalCount / logCount) == 0 && logged < logCount)
                    input ("in3").deliver (SysExBytes::message ({ 0x7F, 0x00 }, "line " + juce::String (logged++)));
            }
        });
        // Everything is delivered before the message loop runs, so the buffer is flooded while
        // nothing is taking from it.
        device.join();

        ASSERT_TRUE (MessagePump::runUntil ([&] { return callsStartingWith ("log:").size() == logCount; }, 20000));
        // After the last log line arrives, a further pump lets any remaining musical batch be
        // shown before the counts are read.
        MessagePump::runFor (50);

        const auto logs = callsStartingWith ("log:");
        for (int i = 0; i < logCount; ++i)
            ASSERT_TRUE (logs[i].endsWith (" line " + juce::String (i))) << logs[i];

        const auto counts = midi->getMusicalCounts();
        const auto shown = callsStartingWith ("midi:").size();
        // arrived is indexed by input: index 1 is in2, where every clock went, and index 0 is in1,
        // which received nothing.
        EXPECT_EQ (counts.arrived[1], (juce::uint64) musicalCount);
        EXPECT_EQ (counts.arrived[0], 0u);
        EXPECT_GT (counts.dropped, 0u);
        // Every musical message is accounted for exactly once, either shown as a "midi:" call or
        // counted as dropped.
        EXPECT_EQ ((juce::uint64) shown + counts.dropped, (juce::uint64) musicalCount);
    }

    // However long a batch takes to show, the next one waits its full interval
    // after it: the message thread gets back to the window's events between two.
    // Only a lower bound, which a loaded machine can only make easier to meet.
    // The musical and the log line deliveries are paced alike.
    template <typename Delivery, typename Push>
    void expectEachGapCountedFromTheEndOfTheLastDelivery (int minimumGapMs, Push push)
    {
        struct Case { const char* name; int consumerMs; };
        const Case cases[] = { { "quick batches", 0 }, { "batches slower than the interval", 25 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The gap checked is from the end of one delivery to the start of the next, so a slow
            // consumer cannot shorten the pause that follows it.
            std::vector<std::pair<double, double>> deliveries; // start and end of each
            Delivery delivery ([&] (auto&)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                if (c.consumerMs > 0)
                    juce::Thread::sleep (c.consumerMs);
                deliveries.emplace_back (start, juce::Time::getMillisecondCounterHiRes());
            });

            std::atomic<bool> running { true };
            // The producer pushes every 200 µs, so data is always waiting and only the pacing
            // limits how often a delivery runs.
            std::thread device ([&]
            {
                while (running)
                {
                    push (delivery);
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });

            // The result is not asserted here; the ASSERT_GE below reports too few deliveries with
            // their count.
            MessagePump::runUntil ([&] { return deliveries.size() >= 12; }, 20000);
            running = false;
            device.join();

            ASSERT_GE (deliveries.size(), 12u);
            for (size_t i = 1; i < deliveries.size(); ++i)
                EXPECT_GE (deliveries[i].first - deliveries[i - 1].second, minimumGapMs - 3.0) << i;
        }
    }

    TEST (MusicalPacing, TheIntervalIsCountedFromTheEndOfTheLastDelivery)
    {
        const juce::uint8 clock[] = { 0xF8 };
        {
            SCOPED_TRACE ("musical messages");
            expectEachGapCountedFromTheEndOfTheLastDelivery<MusicalBatchDelivery> (
                MusicalBatchDelivery::minimumGapMs, [&] (MusicalBatchDelivery& d) { d.push (0, 0, clock, 1); });
        }
        {
            SCOPED_TRACE ("log lines");
            const juce::uint8 line[] = { 'b', 'o', 'o', 't' };
            expectEachGapCountedFromTheEndOfTheLastDelivery<LogLineDelivery> (
                LogLineDelivery::minimumGapMs, [&] (LogLineDelivery& d) { d.push (0, line, (int) sizeof (line)); });
        }
    }

    // Shutting down with messages in flight: nothing reaches the handler once the
    // link is gone.
    TEST_F (MusicalLink, NoDeliveryAfterTheLinkIsGone)
    {
        // The 100 notes arrive but the message loop never runs before the link goes, so all of
        // them are still in flight.
        for (int i = 0; i < 100; ++i)
            input ("in1").deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        midi.reset();
        MessagePump::runFor (60);
        EXPECT_TRUE (handler.calls.isEmpty());

        // The same check with a second link on another input, which shows that a fresh link reuses
        // the same handler and ports without carrying over deliveries.
        auto link = std::make_unique<Midi> (handler, ports);
        ASSERT_TRUE (link->openInputs());
        for (int i = 0; i < 100; ++i)
            ports.findOpenInput ("in2")->deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        link.reset();
        MessagePump::runFor (60);
        EXPECT_TRUE (handler.calls.isEmpty());
    }

    // A port whose send blocks until told to go on, like a long upload.
    class SlowPort : public MidiOutputPort
    {
    public:
        // Only the first send blocks; later ones just record, so the test controls when the first
        // call returns.
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            std::unique_lock<std::mutex> guard (lock);
            sent.add (message);
            // Wakes the test, which waits for the first message to be recorded before it starts
            // the second sender.
            started.notify_all();
            if (sent.size() == 1)
                release.wait (guard, [this] { return released; });
        }

        std::mutex lock;
        std::condition_variable started, release;
        bool released = false;
        juce::Array<juce::MidiMessage> sent;
    };

    TEST (OutputSender, ASendNeverWaitsForAnotherAndOrderIsKept)
    {
        auto port = std::make_unique<SlowPort>();
        auto& slow = *port;
        OutputSender sender (std::move (port));

        // This thread's send reaches the port first and stays blocked inside it until released.
        std::thread worker ([&] { sender.send (juce::MidiMessage::programChange (1, 1)); });
        {
            std::unique_lock<std::mutex> guard (slow.lock);
            ASSERT_TRUE (slow.started.wait_for (guard, std::chrono::seconds (10), [&] { return slow.sent.size() == 1; }));
        }

        // The worker is stuck in its send; these return while it still is.
        std::atomic<bool> queued { false };
        std::thread other ([&]
        {
            sender.send (juce::MidiMessage::programChange (1, 2));
            sender.send (juce::MidiMessage::programChange (1, 3));
            queued = true;
        });
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        // Waits up to 10 s for both sends to return; if they only queued, the flag is set long
        // before the worker is released.
        while (! queued && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        EXPECT_TRUE (queued.load()) << "a send waited for another";

        {
            std::lock_guard<std::mutex> guard (slow.lock);
            // While the worker is still blocked, the port has received only the first message, so
            // the other two are still queued.
            EXPECT_EQ (slow.sent.size(), 1);
            slow.released = true;
        }
        slow.release.notify_all();
        worker.join();
        other.join();

        // The worker sent what was queued behind it, in order.
        ASSERT_EQ (slow.sent.size(), 3);
        // Program numbers 1, 2 and 3 come out in the order they were sent, although two threads
        // sent them.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (slow.sent[i].getProgramChangeNumber(), i + 1);
    }
}
