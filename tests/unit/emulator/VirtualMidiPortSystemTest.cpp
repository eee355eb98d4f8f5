/*
 * Unit tests for VirtualMidiPortSystem driven by a VirtualController. They cover how ports are
 * listed, reordered and hidden, plug and unplug, unrelated devices, routing of requests and raw
 * messages per port, delivery between start and stop, port lifetimes, and concurrent sends. The
 * fixture plugs its controller in during SetUp. RecordingCallback stores each delivery under a
 * mutex and wakes waiters through a condition variable, so tests can wait for a count with a
 * timeout. Its closed and lateDeliveries fields catch any delivery that arrives after stop,
 * destruction or unplug. Index 2 is the controller's control port, where requests are answered,
 * and indexes 0 and 1 carry music.
 */
#include "protocol/ProtocolTable.h"
#include "protocol/ProtocolFrame.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Upper bound for every wait in these tests, so a delivery that never comes fails the test instead
// of hanging it.
constexpr int waitTimeoutMs = 10000;

// Expected controller port names indexed by port number, in the order getInputs and getOutputs
// list them when no order has been set.
const juce::StringArray controllerInputs { "Quorvel Controller", "MIDIIN2 (Quorvel Controller)", "MIDIIN3 (Quorvel Controller)" };
const juce::StringArray controllerOutputs { "Quorvel Controller", "MIDIOUT2 (Quorvel Controller)", "MIDIOUT3 (Quorvel Controller)" };

// Builds a StringArray from a brace list so expected listings can be written inline and joined
// with operator+.
juce::StringArray strings (std::initializer_list<juce::String> texts)
{
    juce::StringArray result;

    for (const auto& text : texts)
        result.add (text);

    return result;
}

// Keeps first's entries ahead of second's, matching listings where unrelated devices come before
// the controller's ports.
juce::StringArray operator+ (juce::StringArray first, const juce::StringArray& second)
{
    first.addArray (second);
    return first;
}

// Keeps listing order, so comparing with an expected array checks order as well as membership.
juce::StringArray namesOf (const juce::Array<MidiPortInfo>& ports)
{
    juce::StringArray names;

    for (const auto& port : ports)
        names.add (port.name);

    return names;
}

// Returns an empty identifier when no listed port has that name; tests pass that to openInput to
// show a hidden or removed port cannot be opened.
juce::String identifierOf (const juce::Array<MidiPortInfo>& ports, const juce::String& name)
{
    for (const auto& port : ports)
        if (port.name == name)
            return port.identifier;

    return {};
}

juce::MidiMessage request (std::uint8_t command, std::uint8_t subCommand)
{
    return ProtocolFrame::build (makerIdentifier, command, subCommand);
}

// What an input delivered, from which port and on which thread.
class RecordingCallback : public MidiInputPortCallback
{
public:
    // One delivery: the source pointer is compared with the opened port, and the thread id is
    // compared with the test thread.
    struct Item
    {
        MidiInputPort* source;
        juce::MidiMessage message;
        std::thread::id thread;
    };

    // Runs on the controller's delivery thread. A delivery after closed is set is counted as late
    // and still recorded.
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override
    {
        if (closed)
            ++lateDeliveries;

        {
            const std::lock_guard<std::mutex> guard (lock);
            items.push_back ({ source, message, std::this_thread::get_id() });
        }

        // Notified after the lock is released, so a woken waiter can take the lock at once.
        changed.notify_all();
    }

    // Returns false on timeout; the predicate form also returns at once when enough items arrived
    // before the call, and it copes with spurious wakeups.
    bool waitForCount (size_t count)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (waitTimeoutMs), [&] { return items.size() >= count; });
    }

    // Returns a copy taken under the lock, so callers inspect it while more deliveries may still
    // arrive.
    std::vector<Item> get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return items;
    }

    size_t count() const { return get().size(); }

    // Set right after stop() or the destructor returned: nothing may arrive then.
    std::atomic<bool> closed { false };
    // Counts deliveries seen after closed was set; every test that sets closed expects zero.
    std::atomic<int> lateDeliveries { 0 };

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Item> items;
};

class VirtualMidiPortSystemTest : public ::testing::Test
{
protected:
    // Every test starts plugged in with the default order, so the three controller inputs and
    // outputs are listed.
    void SetUp() override { ports.plugIn (controller); }

    // Looks up the identifier by expected name in the current listing; it is empty while that port
    // is hidden or unplugged.
    juce::String inputId (int portIndex) { return identifierOf (ports.getInputs(), controllerInputs[portIndex]); }
    juce::String outputId (int portIndex) { return identifierOf (ports.getOutputs(), controllerOutputs[portIndex]); }

    VirtualController controller; // first: outlives the port system
    VirtualMidiPortSystem ports;
    RecordingCallback callback;
};

//==============================================================================
TEST_F (VirtualMidiPortSystemTest, ListsTheControllersPortsByTheNamesOfItsDriver)
{
    const auto inputs = ports.getInputs();
    const auto outputs = ports.getOutputs();
    EXPECT_EQ (namesOf (inputs), controllerInputs);
    EXPECT_EQ (namesOf (outputs), controllerOutputs);

    std::set<juce::String> identifiers;

    for (const auto& port : inputs)
        identifiers.insert (port.identifier);

    for (const auto& port : outputs)
        identifiers.insert (port.identifier);

    // Three inputs and three outputs with six distinct identifiers, so no input shares an
    // identifier with an output.
    EXPECT_EQ (identifiers.size(), 6u);
    // No port may have an empty identifier, because identifierOf uses empty to mean not found.
    EXPECT_EQ (identifiers.count (juce::String()), 0u);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (VirtualMidiPortSystem::controllerInputName (i), controllerInputs[i]);
        EXPECT_EQ (VirtualMidiPortSystem::controllerOutputName (i), controllerOutputs[i]);
    }
}

TEST_F (VirtualMidiPortSystemTest, ControllerPortsCanBeListedInAnotherOrderOrWithOneMissing)
{
    struct Case
    {
        const char* description;
        juce::Array<int> order;
        juce::StringArray expectedInputs;
    };

    // Identifiers are captured before any reordering, so hidden ports are probed with identifiers
    // that were once valid.
    const auto allInputIds = ports.getInputs();

    // Each order lists port indexes in listing order; an index left out hides that input, and an
    // empty order hides all three.
    const Case cases[] = {
        { "reversed", { 2, 1, 0 }, strings ({ controllerInputs[2], controllerInputs[1], controllerInputs[0] }) },
        { "control port first", { 2, 0, 1 }, strings ({ controllerInputs[2], controllerInputs[0], controllerInputs[1] }) },
        { "second musical port missing", { 0, 2 }, strings ({ controllerInputs[0], controllerInputs[2] }) },
        { "none", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ports.setControllerInputOrder (c.order);
        EXPECT_EQ (namesOf (ports.getInputs()), c.expectedInputs);
        // Changing the input order leaves the outputs listed as before.
        EXPECT_EQ (namesOf (ports.getOutputs()), controllerOutputs);

        for (int i = 0; i < 3; ++i)
        {
            // The returned port is a temporary and closes at once, so each index is opened on its
            // own.
            const auto opened = ports.openInput (allInputIds[i].identifier, callback);
            // Only ports kept in the order can be opened, whatever their position in it.
            EXPECT_EQ (opened != nullptr, c.order.contains (i)) << "port " << i;
        }
    }

    // The output order is set separately; leaving out index 0 hides the first output.
    ports.setControllerOutputOrder ({ 1, 2 });
    EXPECT_EQ (namesOf (ports.getOutputs()), strings ({ controllerOutputs[1], controllerOutputs[2] }));
}

TEST_F (VirtualMidiPortSystemTest, UnpluggedControllerIsNeitherListedNorOpened)
{
    // Identifiers are taken while plugged in and reused after unplug and after plugging in again.
    const auto input = inputId (2);
    const auto output = outputId (2);
    ASSERT_TRUE (ports.isPluggedIn());

    ports.unplug();
    EXPECT_FALSE (ports.isPluggedIn());
    EXPECT_TRUE (ports.getInputs().isEmpty());
    EXPECT_TRUE (ports.getOutputs().isEmpty());
    EXPECT_EQ (ports.openInput (input, callback), nullptr);
    EXPECT_EQ (ports.openOutput (output), nullptr);

    ports.plugIn (controller);
    EXPECT_NE (ports.openInput (input, callback), nullptr);
    EXPECT_NE (ports.openOutput (output), nullptr);
}

TEST_F (VirtualMidiPortSystemTest, UnknownIdentifiersCannotBeOpened)
{
    // Covers an empty string, a port name used as an identifier, an identifier-like string that is
    // not listed, and free text.
    for (const auto* identifier : { "", "Quorvel Controller", "virtual:quorvel-controller:in:3", "nonsense" })
    {
        SCOPED_TRACE (identifier);
        EXPECT_EQ (ports.openInput (identifier, callback), nullptr);
        EXPECT_EQ (ports.openOutput (identifier), nullptr);
    }

    // Inputs and outputs are not interchangeable.
    EXPECT_EQ (ports.openInput (outputId (0), callback), nullptr);
    EXPECT_EQ (ports.openOutput (inputId (0)), nullptr);
}

TEST_F (VirtualMidiPortSystemTest, UnrelatedDevicesAreListedBesideTheControllerAndNeverSend)
{
    // The first argument names the input and the second the output; an empty name adds no port on
    // that side, as the expected listings show.
    ports.addUnrelatedDevice ("Keyboard MIDI 1", "Keyboard MIDI 1");
    ports.addUnrelatedDevice ("Drum Pad", "");
    // A device whose name contains the controller's name still gets no route to the controller.
    ports.addUnrelatedDevice ("", "Quorvel Controller Synth");

    // Unrelated devices are listed ahead of the controller's ports, in the order they were added.
    EXPECT_EQ (namesOf (ports.getInputs()), strings ({ "Keyboard MIDI 1", "Drum Pad" }) + controllerInputs);
    EXPECT_EQ (namesOf (ports.getOutputs()), strings ({ "Keyboard MIDI 1", "Quorvel Controller Synth" }) + controllerOutputs);

    // Open everything; only the controller's own inputs hear the controller.
    RecordingCallback controllerCallback;
    std::vector<std::unique_ptr<MidiInputPort>> controllerPorts;

    for (int i = 0; i < 3; ++i)
    {
        controllerPorts.push_back (ports.openInput (inputId (i), controllerCallback));
        ASSERT_NE (controllerPorts.back(), nullptr);
        controllerPorts.back()->start();
    }

    auto keyboard = ports.openInput (identifierOf (ports.getInputs(), "Keyboard MIDI 1"), callback);
    auto drumPad = ports.openInput (identifierOf (ports.getInputs(), "Drum Pad"), callback);
    auto synth = ports.openOutput (identifierOf (ports.getOutputs(), "Quorvel Controller Synth"));
    ASSERT_NE (keyboard, nullptr);
    ASSERT_NE (drumPad, nullptr);
    ASSERT_NE (synth, nullptr);
    keyboard->start();
    drumPad->start();

    // One control change per controller port, so controllerCallback expects exactly three
    // deliveries.
    for (int port = 0; port < 3; ++port)
        controller.sendRaw (port, juce::MidiMessage::controllerEvent (1, 7, port));

    // A request sent on an unrelated output must not reach the controller.
    synth->sendMessageNow (request (0x02, 0x7F));

    ASSERT_TRUE (controllerCallback.waitForCount (3));
    // Waiting for the controller to go idle gives any misrouted message time to arrive before
    // callback is checked for none.
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_EQ (callback.count(), 0u);
    EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());

    // Removal matches both names; removing the same pair again returns false.
    EXPECT_TRUE (ports.removeUnrelatedDevice ("Keyboard MIDI 1", "Keyboard MIDI 1"));
    EXPECT_FALSE (ports.removeUnrelatedDevice ("Keyboard MIDI 1", "Keyboard MIDI 1"));
    EXPECT_EQ (namesOf (ports.getInputs()), strings ({ "Drum Pad" }) + controllerInputs);
    // With its name gone from the listing, identifierOf returns empty and nothing opens.
    EXPECT_EQ (ports.openInput (identifierOf (ports.getInputs(), "Keyboard MIDI 1"), callback), nullptr);
}

//==============================================================================
TEST_F (VirtualMidiPortSystemTest, ARequestOnTheControlOutputIsAnsweredOnTheControlInput)
{
    auto input = ports.openInput (inputId (2), callback);
    auto output = ports.openOutput (outputId (2));
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    input->start();

    output->sendMessageNow (request (0x02, 0x7F));
    ASSERT_TRUE (callback.waitForCount (1));

    const auto items = callback.get();
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].source, input.get());
    // The answer arrives on another thread, not inside sendMessageNow on the test thread.
    EXPECT_NE (items[0].thread, std::this_thread::get_id());

    const auto answer = ProtocolFrame::parse (items[0].message);
    ASSERT_TRUE (answer.has_value());
    // The answer carries command 0x01 with the request's subCommand.
    EXPECT_EQ (answer->command, 0x01);
    EXPECT_EQ (answer->subCommand, 0x7F);

    // The controller also recorded the request itself, as one sysex message.
    const auto received = controller.getReceivedControlMessages();
    ASSERT_EQ (received.size(), 1);
    EXPECT_TRUE (received[0].isSysEx());
}

TEST_F (VirtualMidiPortSystemTest, EachInputHearsOnlyItsOwnPort)
{
    RecordingCallback callbacks[3];
    std::unique_ptr<MidiInputPort> inputs[3];

    for (int i = 0; i < 3; ++i)
    {
        inputs[i] = ports.openInput (inputId (i), callbacks[i]);
        ASSERT_NE (inputs[i], nullptr);
        inputs[i]->start();
    }

    // Program numbers 10, 11 and 12 tag the sending port, so a crossed route shows up as a wrong
    // number at index i.
    for (int i = 0; i < 3; ++i)
        controller.sendRaw (i, juce::MidiMessage::programChange (1, 10 + i));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (callbacks[i].waitForCount (1));

    // The idle wait lets any stray second delivery arrive before each size is checked to be
    // exactly 1.
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));

    for (int i = 0; i < 3; ++i)
    {
        const auto items = callbacks[i].get();
        ASSERT_EQ (items.size(), 1u) << "port " << i;
        EXPECT_EQ (items[0].message.getProgramChangeNumber(), 10 + i);
        EXPECT_EQ (items[0].source, inputs[i].get());
    }
}

TEST_F (VirtualMidiPortSystemTest, InputsDeliverOnlyBetweenStartAndStop)
{
    auto input = ports.openInput (inputId (0), callback);
    ASSERT_NE (input, nullptr);

    // Sent before start. The later count of exactly 1 also shows this message is dropped rather
    // than held back until start.
    controller.sendMusical (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_EQ (callback.count(), 0u) << "delivered before start()";

    input->start();
    controller.sendMusical (0, juce::MidiMessage::noteOff (1, 60));
    ASSERT_TRUE (callback.waitForCount (1));

    // stop leaves the port open, and a later start resumes delivery.
    input->stop();
    controller.sendMusical (0, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_EQ (callback.count(), 1u) << "delivered after stop()";

    input->start();
    controller.sendMusical (0, juce::MidiMessage::noteOff (1, 62));
    ASSERT_TRUE (callback.waitForCount (2));
}

TEST_F (VirtualMidiPortSystemTest, NoCallbackRunsAfterStopOrTheDestructorHasReturned)
{
    // Continuous musical traffic keeps deliveries in flight while stop or the destructor runs.
    VirtualControllerTraffic::Settings music;
    music.music = true;
    controller.setTraffic (music);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        RecordingCallback roundCallback;
        auto input = ports.openInput (inputId (0), roundCallback);
        ASSERT_NE (input, nullptr);
        input->start();
        ASSERT_TRUE (roundCallback.waitForCount (1));

        // Even rounds close with stop and odd rounds by destroying the port.
        if (round % 2 == 0)
            input->stop();
        else
            input.reset();

        // Set only after stop or reset has returned; any delivery from here on counts as late.
        roundCallback.closed = true;

        // Let more traffic pass the closed input before looking.
        auto witness = ports.openInput (inputId (0), callback);
        ASSERT_NE (witness, nullptr);
        witness->start();
        const auto seen = callback.count();
        // Three more deliveries on a second input of the same port show that traffic kept flowing
        // past the closed one.
        ASSERT_TRUE (callback.waitForCount (seen + 3));
        witness.reset();

        EXPECT_EQ (roundCallback.lateDeliveries, 0);
    }

    // Stops the traffic before the fixture is torn down.
    controller.setTraffic ({});
}

TEST_F (VirtualMidiPortSystemTest, UnplugSilencesOpenPortsForGood)
{
    auto input = ports.openInput (inputId (2), callback);
    auto output = ports.openOutput (outputId (2));
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    input->start();

    // A first request proves the pair works before unplug.
    output->sendMessageNow (request (0x02, 0x7E));
    ASSERT_TRUE (callback.waitForCount (1));

    ports.unplug();
    callback.closed = true;
    // Clears the earlier request, so an empty record later shows nothing reached the controller
    // after unplug.
    controller.clearReceived();

    output->sendMessageNow (request (0x02, 0x7F));
    // A log line from the controller would reach the input if it were still live.
    controller.sendLogMessage ("I usb: suspended");
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
    EXPECT_EQ (callback.lateDeliveries, 0);

    // Plugged in again, the old ports stay dead and new ones work.
    ports.plugIn (controller);
    // The output opened before unplug stays dead even after plugging in again.
    output->sendMessageNow (request (0x02, 0x7F));
    controller.sendLogMessage ("I usb: resumed");
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
    EXPECT_EQ (callback.lateDeliveries, 0);
    input->stop();

    RecordingCallback fresh;
    auto newInput = ports.openInput (inputId (2), fresh);
    auto newOutput = ports.openOutput (outputId (2));
    ASSERT_NE (newInput, nullptr);
    ASSERT_NE (newOutput, nullptr);
    newInput->start();
    newOutput->sendMessageNow (request (0x02, 0x7F));
    ASSERT_TRUE (fresh.waitForCount (1));
    // Only the new output's request is recorded.
    EXPECT_EQ (controller.getReceivedControlMessages().size(), 1);
}

TEST_F (VirtualMidiPortSystemTest, PluggingInAnotherControllerReplacesTheFirst)
{
    VirtualController second;
    // An identity distinct from the fixture's controller, so the answer shows which controller
    // replied.
    second.getState().setIdentity ("QV1-2412-0999", "1.4.2", "HW version 2.4");

    // Opened while the first controller was plugged in; after the replacement it must reach
    // neither controller.
    auto oldOutput = ports.openOutput (outputId (2));
    ports.plugIn (second);

    auto input = ports.openInput (inputId (2), callback);
    auto output = ports.openOutput (outputId (2));
    input->start();
    oldOutput->sendMessageNow (request (0x02, 0x7F));
    output->sendMessageNow (request (0x02, 0x7F));

    // One answer is expected, for the new output's request; the old output's request is dropped.
    ASSERT_TRUE (callback.waitForCount (1));
    ASSERT_TRUE (second.waitUntilIdle (waitTimeoutMs));
    EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
    EXPECT_EQ (second.getReceivedControlMessages().size(), 1);

    const auto items = callback.get();
    ASSERT_EQ (items.size(), 1u);
    // The answer's payload text carries the second controller's identity.
    EXPECT_TRUE (ProtocolFrame::parse (items[0].message)->getPayloadText().contains ("QV1-2412-0999"));

    ports.unplug(); // before `second` goes
}

TEST_F (VirtualMidiPortSystemTest, OutputsSendFromManyThreadsAtOnce)
{
    // 200 requests in total, each answered on input 2.
    constexpr int threadCount = 4;
    constexpr int sendsPerThread = 50;

    auto input = ports.openInput (inputId (2), callback);
    auto output = ports.openOutput (outputId (2));
    input->start();

    std::vector<std::thread> senders;

    // All threads share one output, so sendMessageNow is called concurrently and no send may be
    // lost.
    for (int t = 0; t < threadCount; ++t)
        senders.emplace_back ([&output] {
            for (int i = 0; i < sendsPerThread; ++i)
                output->sendMessageNow (request (0x02, 0x7E));
        });

    for (auto& sender : senders)
        sender.join();

    // Checked right after the joins without waiting, so each request must already be recorded when
    // its send returns.
    EXPECT_EQ (controller.getReceivedControlMessages().size(), threadCount * sendsPerThread);
    // Answers come back on the delivery thread, so these are waited for.
    EXPECT_TRUE (callback.waitForCount (threadCount * sendsPerThread));
}

TEST_F (VirtualMidiPortSystemTest, PortsOutliveThePortSystem)
{
    // A second system on the same controller; unplugging the fixture's system leaves only this one
    // connected.
    auto system = std::make_unique<VirtualMidiPortSystem>();
    system->plugIn (controller);
    ports.unplug();

    const auto inputs = system->getInputs();
    const auto outputs = system->getOutputs();
    auto input = system->openInput (inputs[2].identifier, callback);
    auto output = system->openOutput (outputs[2].identifier);
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    input->start();

    // The system is destroyed while its ports are still open. The ports stay valid objects but go
    // silent.
    system.reset();
    callback.closed = true;

    output->sendMessageNow (request (0x02, 0x7F));
    controller.sendLogMessage ("I usb: host gone");
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
    EXPECT_EQ (callback.count(), 0u);

    // The ports are still stopped and destroyed after their system is gone.
    input->stop();
    input.reset();
    output.reset();
}
} // namespace

// While the controller's thread is inside the app's input callback (a slow or
// preempted one), the app's sends still go through at once: they wait for
// neither that delivery nor the controller's thread. The request is handled
// once the controller's thread is free again.
TEST_F (VirtualMidiPortSystemTest, ASendNeverWaitsForADeliveryUnderWay)
{
    // entered tells the test the callback is blocking, and release lets it return; a shared_future
    // lets the callback hold a copy.
    std::promise<void> entered, release;
    auto released = release.get_future().share();

    struct BlockingCallback : public MidiInputPortCallback
    {
        std::promise<void>* entered;
        std::shared_future<void> released;
        std::atomic<int> calls { 0 };

        void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage&) override
        {
            // Only the first delivery blocks; later ones, such as the answer, return at once.
            if (calls++ == 0)
            {
                entered->set_value();
                released.wait();
            }
        }
    } blocking;

    blocking.entered = &entered;
    blocking.released = released;

    auto input = ports.openInput (inputId (2), blocking);
    auto output = ports.openOutput (outputId (2));
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    input->start();

    // The log line puts the delivery thread inside the blocking callback.
    controller.sendLogMessage ("held up in the app");
    ASSERT_EQ (entered.get_future().wait_for (std::chrono::milliseconds (waitTimeoutMs)), std::future_status::ready);

    // The send runs on another thread, so a send that blocks shows up as a timeout instead of
    // hanging the test thread.
    auto send = std::async (std::launch::async, [&] { output->sendMessageNow (request (0x02, 0x7F)); });
    const auto sent = send.wait_for (std::chrono::milliseconds (waitTimeoutMs)) == std::future_status::ready;
    // The callback is released whatever the outcome, so both the delivery thread and the async
    // send can finish.
    release.set_value();
    send.wait();

    EXPECT_TRUE (sent) << "the send waited for the delivery under way";
    // The request was recorded while the delivery thread was still held up.
    EXPECT_EQ (controller.getReceivedControlMessages().size(), 1);
    EXPECT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_EQ (blocking.calls.load(), 2) << "the log line, then the answer";
}
