#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/JucePrinters.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    using Answer = AnswerQueue::Answer;
    using Fault = ControllerFaultPlan::AnswerFault;
    using AnsweredBy = ControllerFaultPlan::AnsweredBy;

    juce::String nameOf (Answer answer)
    {
        switch (answer)
        {
            case Answer::ack:      return "ack";
            case Answer::nack:     return "nack";
            case Answer::timedOut: return "timed out";
            case Answer::lost:     return "lost";
            default:               return "unknown";
        }
    }

    // Seven requests that the controller answers by Ack or Nack, sent through the
    // link to the virtual controller while it loses, delays or doubles one
    // answer. Each request's own waiter records what it heard.
    struct AnswerPairing : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;
        juce::uint32 now = 1000;
        std::map<int, juce::String> heard;
        ControllerFaultPlan faults; // the fixture's own: places touching 1-31 are refused

        struct Request
        {
            const char* what;
            std::function<void (Midi&)> send;
            const char* answer;   // the controller's own
        };

        // Places touching 1-31 are refused.
        const std::vector<Request> requests {
            { "move 1-01 to 1-03",   [] (Midi& m) { m.moveSnapshot (0, 0, 0, 2); },                                   "ack" },
            { "store 1-31",          [] (Midi& m) { m.updateSnapshot (0, 30, R"({"name":"X","color":"FFFFFF"})"); }, "nack" },
            { "store 1-08",          [] (Midi& m) { m.updateSnapshot (0, 7, R"({"name":"C","color":"F45C51"})"); },  "ack" },
            { "remove 1-31",         [] (Midi& m) { m.removeSnapshot (0, 30); },                                      "nack" },
            { "select bank 4",       [] (Midi& m) { m.selectSnapshotBank (3); },                                      "ack" },
            { "move 1-03 to 2-01",   [] (Midi& m) { m.moveSnapshot (0, 2, 1, 0); },                                   "ack" },
            { "store 1-12",          [] (Midi& m) { m.updateSnapshot (0, 11, R"({"name":"D","color":"03A598"})"); }, "ack" },
        };

        void SetUp() override
        {
            controller.getState().clearSnapshots();
            controller.getState().setSnapshot (0, 0, { "A", "529DEC" });
            controller.getState().setSnapshot (0, 1, { "B", "F45C51" });
            faults.refusedSnapshotPlace = { 0, 30 };
            controller.setFaults (faults);

            main = std::make_unique<MainComponent> (platform);
            main->getSession().stopPolling();
            midi().getAnswers().clock = [this] { return now; };
            MessagePump::runFor (20);
            ports.plugIn (controller);
            main->getSession().poll();
            main->getSession().snapshotsShown();
            settle();
            controller.clearReceived();
        }

        void TearDown() override
        {
            main.reset();
            ports.unplug();
            MessagePump::runFor (10);
        }

        Midi& midi() { return main->getSession().getMidi(); }

        void settle()
        {
            ASSERT_TRUE (controller.waitUntilIdle (10000));
            MessagePump::runFor (30);
        }

        void send (int index)
        {
            requests[(size_t) index].send (midi());
            midi().getAnswers().expect (2000, [this, index] (Answer answer) { heard[index] += (heard[index].isEmpty() ? "" : ", ") + nameOf (answer); });
        }

        // Overdue: the waits end as when 2 s have passed.
        void timeOut()
        {
            now += 2000;
            midi().getAnswers().checkTimeouts();
        }

        // As a user makes changes: each waits for its answer, or is given up
        // when it does not come, before the next one.
        void sendOneByOne()
        {
            for (int i = 0; i < (int) requests.size(); ++i)
            {
                send (i);
                ASSERT_TRUE (controller.waitUntilHandled (5000));
                if (! MessagePump::runUntil ([&] { return heard.count (i) > 0; }, 300))
                {
                    timeOut();
                    settle();   // a late answer comes now, to the place given up
                }
            }
        }

        // All but the last at once, as a restore or an upload with changes
        // behind it; what has not come soon after is given up, and the last
        // one goes once the controller is quiet.
        void sendTogether()
        {
            const auto together = (int) requests.size() - 1;
            for (int i = 0; i < together; ++i)
                send (i);
            ASSERT_TRUE (controller.waitUntilHandled (5000));
            MessagePump::runUntil ([&] { return (int) heard.size() == together; }, 300);
            timeOut();
            settle();
            send (together);
        }

        juce::StringArray heardInOrder()
        {
            juce::StringArray texts;
            for (int i = 0; i < (int) requests.size(); ++i)
                texts.add (juce::String (requests[(size_t) i].what) + ": " + (heard.count (i) > 0 ? heard[i] : "nothing"));
            return texts;
        }

        juce::StringArray store()
        {
            juce::StringArray texts;
            for (int bank = 0; bank < 12; ++bank)
                for (int slot = 0; slot < 36; ++slot)
                    if (const auto snapshot = controller.getState().getSnapshot (bank, slot))
                        texts.add (juce::String::formatted ("%d-%02d ", bank + 1, slot + 1) + snapshot->name);
            return texts;
        }

        juce::StringArray appList()
        {
            juce::StringArray texts;
            for (const auto& record : main->getSession().getSnapshotList().getRecords())
                texts.add (juce::String::formatted ("%d-%02d ", record.bankNumber + 1, record.slot + 1) + record.name);
            texts.sort (false);
            return texts;
        }
    };

    // Each case: which answer goes wrong and how, and what the request whose
    // answer it was hears instead (every other request hears its own). The
    // requests of a user come one by one; a restore or an upload with changes
    // behind it puts several on their way together.
    TEST_F (AnswerPairing, EveryRequestHearsItsOwnAnswerOrNone)
    {
        struct Case
        {
            bool together;
            AnsweredBy kind;
            int nth;            // of that kind of answer, from 1; 0: no fault
            Fault fault;
            std::map<int, const char*> instead;   // request (from 1): what it hears instead of its own answer
        };

        const Case cases[] = {
            { false, AnsweredBy::acknowledgement, 0, Fault::drop,  {} },
            { true,  AnsweredBy::acknowledgement, 0, Fault::drop,  {} },
            // One by one: what is overdue is given up, and its answer reaches nobody later.
            { false, AnsweredBy::acknowledgement, 1, Fault::drop,  { { 1, "timed out" } } },
            { false, AnsweredBy::acknowledgement, 4, Fault::drop,  { { 4, "timed out" } } },
            { false, AnsweredBy::acknowledgement, 7, Fault::drop,  { { 7, "timed out" } } },
            { false, AnsweredBy::acknowledgement, 1, Fault::late,  { { 1, "timed out" } } },
            { false, AnsweredBy::acknowledgement, 3, Fault::late,  { { 3, "timed out" } } },
            { false, AnsweredBy::acknowledgement, 2, Fault::twice, {} },
            { false, AnsweredBy::acknowledgement, 6, Fault::twice, {} },
            // The marker's answer in front of a request lost or late: that request's
            // answer cannot be told from a second one of the request before.
            { false, AnsweredBy::document,        1, Fault::drop,  { { 2, "timed out" } } },
            { false, AnsweredBy::document,        3, Fault::late,  { { 4, "timed out" } } },
            { false, AnsweredBy::document,        2, Fault::twice, {} },
            // Together: the next marker's answer shows what was lost.
            { true,  AnsweredBy::acknowledgement, 1, Fault::drop,  { { 1, "unknown" } } },
            { true,  AnsweredBy::acknowledgement, 2, Fault::drop,  { { 2, "unknown" } } },
            { true,  AnsweredBy::acknowledgement, 6, Fault::drop,  { { 6, "timed out" } } },
            // A late answer holds up every answer behind it.
            { true,  AnsweredBy::acknowledgement, 4, Fault::late,  { { 4, "timed out" }, { 5, "timed out" }, { 6, "timed out" } } },
            { true,  AnsweredBy::acknowledgement, 1, Fault::twice, {} },
            { true,  AnsweredBy::acknowledgement, 4, Fault::twice, {} },
            { true,  AnsweredBy::acknowledgement, 6, Fault::twice, {} },
            { true,  AnsweredBy::document,        1, Fault::drop,  {} },
            { true,  AnsweredBy::document,        3, Fault::drop,  {} },
            { true,  AnsweredBy::document,        1, Fault::twice, {} },
            { true,  AnsweredBy::document,        2, Fault::twice, {} },
        };

        const auto setUpStore = [this]
        {
            controller.getState().clearSnapshots();
            controller.getState().setSnapshot (0, 0, { "A", "529DEC" });
            controller.getState().setSnapshot (0, 1, { "B", "F45C51" });
        };

        for (const auto& c : cases)
        {
            const auto label = juce::String (c.together ? "together, " : "one by one, ")
                             + (c.nth == 0 ? juce::String ("no fault")
                                           : juce::String (c.fault == Fault::drop ? "drop" : c.fault == Fault::late ? "late" : "twice")
                                                 + (c.kind == AnsweredBy::acknowledgement ? " Ack " : " document ") + juce::String (c.nth));
            SCOPED_TRACE (label);

            setUpStore();
            heard.clear();
            auto planned = faults;
            if (c.nth > 0)
                planned.answerFaults.push_back ({ c.kind, c.nth, c.fault });
            controller.setFaults (planned);

            if (c.together)
                sendTogether();
            else
                sendOneByOne();

            settle();
            timeOut();

            juce::StringArray expected;
            for (int i = 0; i < (int) requests.size(); ++i)
            {
                const auto other = c.instead.find (i + 1);
                expected.add (juce::String (requests[(size_t) i].what) + ": "
                              + (other != c.instead.end() ? other->second : requests[(size_t) i].answer));
            }
            EXPECT_EQ (heardInOrder(), expected);

            // Whatever was heard, the list read afterwards is the controller's.
            main->getSession().snapshotsShown();
            settle();
            EXPECT_EQ (appList(), store());
            EXPECT_EQ (store(), juce::StringArray ({ "1-02 B", "1-08 C", "1-12 D", "2-01 A" }));

            controller.setFaults (faults);
            timeOut();
            settle();
        }
    }

    // A new control output (the poll opens the controller's ports again) ends
    // every wait: nothing asked on the old one takes an answer meant for the new one.
    TEST_F (AnswerPairing, ANewControlOutputEndsEveryWait)
    {
        auto silent = faults;
        silent.silent = true;
        controller.setFaults (silent);
        send (0);
        send (1);
        settle();

        ASSERT_TRUE (midi().openOutputs());
        EXPECT_EQ (heardInOrder()[0], "move 1-01 to 1-03: lost");
        EXPECT_EQ (heardInOrder()[1], "store 1-31: lost");
        EXPECT_EQ (midi().getAnswers().countWaiting(), 0);

        controller.setFaults (faults);
        send (2);
        settle();
        EXPECT_EQ (heardInOrder()[2], "store 1-08: ack");
    }
}
