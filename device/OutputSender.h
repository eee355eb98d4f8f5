#pragma once

#include "device/MidiOutputPort.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// One open output that several threads send on. A port takes one message at a
// time, but no caller ever waits for another's send: a message that comes while
// a send is under way is queued, and the thread that is sending sends it next.
// So a long upload on a worker never holds up a request from the message thread.
class OutputSender
{
public:
    explicit OutputSender (std::unique_ptr<MidiOutputPort> port);

    // Any thread. Messages go out in the order of the calls.
    void send (juce::MidiMessage message);

    // Any thread: takes the message's place in the order now, without sending.
    // Returns its number (1, 2, ... in order) and whether the caller must now
    // call sendQueued, which it does when no other thread is sending.
    struct Place { juce::int64 number; bool mustSend; };
    Place queue (juce::MidiMessage message);
    void sendQueued();

    // Any thread: waits until the port has taken message `number` (see queue).
    void waitUntilTaken (juce::int64 number);

    // Any thread: the port's own account of a send it finishes later (see MidiOutputPort).
    MidiOutputPort::Progress getProgress() const        { return port->getProgress(); }
    void stopSysEx (juce::int64 from, juce::int64 to)   { port->stopSysEx (from, to); }

private:
    const std::unique_ptr<MidiOutputPort> port;
    std::mutex queueLock; // held only to queue or take a message
    std::deque<juce::MidiMessage> waiting;
    bool sending = false;
    juce::int64 queuedCount = 0, takenCount = 0;
    std::condition_variable taken;

    JUCE_DECLARE_NON_COPYABLE (OutputSender)
};
