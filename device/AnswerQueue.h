#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <vector>

// Pairs the controller's Acks and Nacks with the requests they answer.
//
// The controller answers in the order it was asked, but an Ack or Nack names no
// request, and one can be lost (a cut frame, a busy device) or, rarely, come
// twice. So an answer is only ever given to a request when nothing asked before
// that request can still be answering: the queue also follows every data
// request (02 k), whose answer (01 k) is told apart by its kind and so marks a
// point in the stream of answers. Before a request that expects an Ack or Nack
// leaves while anything asked earlier is still open, the link sends a marker
// (the device-information or the memory request, whichever is not open
// already). Then:
// - the first answer after the last answered data request goes to the request
//   at the front of the queue, at once;
// - when a data request is answered, everything asked before it is settled:
//   the places before it take the answers that came since the previous one, in
//   order, when there are exactly as many (or all agree, when there are more);
//   otherwise each still waiting gets `unclear`. An answer of a kind that an
//   older data request of another kind still waits for means that request's
//   answer was lost, unless fewer Acks and Nacks came than requests wait
//   before it: then it is one answered twice, and marks nothing.
// A lost, late or doubled Ack therefore never reaches a later request: a
// waiter gets its own answer, or `timedOut`/`unclear`. A waiter that gives up
// (Cancel, its time limit) keeps its place, which takes its late answer.
//
// What becomes of each request is also told to onSettlement, under the tag
// the link gave the request's frame, so the control monitor shows the pairing
// made here and no other.
//
// Plain logic; everything is called on the message thread. Handlers may send
// requests and expect their answers, but not destroy the queue.
class AnswerQueue
{
public:
    enum class Answer
    {
        ack,
        nack,
        timedOut,   // the request's own time limit passed first
        unclear,    // an answer was lost or came twice around it: whether the controller took it is unknown
        lost        // the link closed: nothing sent before can be answered
    };

    // The data requests (02 k), each answered by its document (01 k).
    enum class Data { preset, snapshotList, memory, deviceInfo };

    using Handler = std::function<void (Answer)>;
    using Ticket = juce::uint64;

    // The link's number for a frame it sent or received (see ControlFrameRecorder); 0: none.
    using Tag = juce::uint64;

    // What became of a tagged request, as far as the queue knows now. A place
    // whose waiter gave up is told its late answer too.
    enum class Outcome
    {
        waiting,   // taken into the queue
        ack,
        nack,
        document,  // a data request's answer
        timedOut,
        unclear,
        lost,      // the link closed
        missed     // a data request whose document never came: a later one's did
    };

    struct Settlement
    {
        Tag request = 0;
        Outcome outcome = Outcome::waiting;
        Tag answer = 0;                 // the answering frame, when known
        juce::uint32 roundTripMs = 0;   // from the request to its outcome
    };

    // Message thread; called after the queue is settled, before the handlers.
    std::function<void (const Settlement&)> onSettlement;

    // The frame of the request the next expect() takes (the link sets it as it sends one).
    void tagNextPlace (Tag frame) noexcept { nextPlaceTag = frame; }

    // Milliseconds; tests replace it.
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    // Set by the link: sends this data request (which then calls dataRequested).
    std::function<void (Data)> sendMarker;

    // Called just before a request that expects an Ack or Nack is sent: sends a
    // marker when anything asked earlier is still open.
    void beforePairedRequest();

    // A request that was just sent (only then). timeLimitMs 0: it waits until
    // its answer comes, it is forgotten or the link closes. The handler is
    // called once.
    Ticket expect (juce::uint32 timeLimitMs, Handler handler);

    // The waiter no longer wants its answer; its place stays (see above).
    // Nothing for a ticket already answered.
    void forget (Ticket ticket);

    // An Ack or Nack arrived (in the frame tagged `frame`). True when it went to a waiter at once.
    bool answered (bool acknowledged, Tag frame = 0);

    // A data request was sent, and a document answering one arrived (tagged as their frames).
    void dataRequested (Data kind, Tag frame = 0);
    void dataAnswered (Data kind, Tag frame = 0);

    // Ends the waits whose time limit has passed (their handlers get timedOut).
    // Waiters call it from their polls.
    void checkTimeouts();

    // Every waiter gets `lost`, and the queue starts afresh.
    void connectionLost();

    // Requests whose answer someone still waits for.
    int countWaiting() const;
    // Requests in the queue whose answers are not settled yet, markers included.
    int size() const noexcept { return (int) items.size(); }

private:
    struct Item
    {
        bool isPlace = true;
        Data kind = Data::deviceInfo;   // data requests
        Ticket ticket = 0;              // places
        Handler handler;                // empty once nobody waits any more
        bool settled = false;           // a place that took its answer
        bool timedOut = false;          // a place whose waiter's time limit passed
        juce::uint32 sentAtMs = 0;
        juce::uint32 limitMs = 0;       // 0: none
        Tag tag = 0;
    };

    struct Arrival
    {
        bool acknowledged = false;
        juce::uint32 atMs = 0;
        Tag frame = 0;
    };

    static bool hasPassed (juce::uint32 now, juce::uint32 since, juce::uint32 duration) noexcept;
    void tell (const Item& item, Outcome outcome, juce::uint32 atMs, Tag answer = 0) const;
    bool isOpen (Data kind) const;
    int countPlaces() const;

    std::deque<Item> items;
    // The Acks and Nacks since the last answered data request, in order (the
    // first few; a device sending endless answers grows nothing).
    std::vector<Arrival> arrived;
    size_t arrivedCount = 0;
    bool arrivedAgree = true;
    Data lastRequested = Data::preset;
    Ticket nextTicket = 1;
    Tag nextPlaceTag = 0;
};
