#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

// Turns the controller's change notices into re-reads without piling them up:
// at most one re-read of each kind waits for its answer, and notices that come
// meanwhile make exactly one more once that answer is in. A re-read whose answer
// never comes stops counting after answerTimeoutMs. Message thread only.
class ChangeNoticeRereads
{
public:
    enum Kind { memory, preset, snapshotList, numKinds };

    static constexpr juce::uint32 answerTimeoutMs = 2000;

    using Send = std::function<void (Kind)>;
    using Clock = std::function<juce::uint32()>;

    explicit ChangeNoticeRereads (Send send, Clock clock = [] { return juce::Time::getMillisecondCounter(); });

    // A notice says this kind changed.
    void noticed (Kind kind);
    // An answer of this kind arrived, whoever asked for it.
    void answered (Kind kind);
    // Gives up on answers that are overdue and sends what waited behind them.
    void checkOverdue();
    // The port closed: nothing in flight will be answered.
    void reset();

    bool isInFlight (Kind kind) const noexcept { return state[(size_t) kind].inFlight; }
    bool isWaiting (Kind kind) const noexcept  { return state[(size_t) kind].again; }

private:
    struct State
    {
        bool inFlight = false;
        bool again = false;
        juce::uint32 sentAt = 0;
    };

    void sendNow (Kind kind);

    Send send;
    Clock clock;
    std::array<State, numKinds> state {};
};
