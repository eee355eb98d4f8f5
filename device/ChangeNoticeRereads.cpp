/*
 * Keeps one state per kind: a notice sends a re-read unless one of that kind is in flight, in
 * which case it only marks one more as wanted. An answer, or the overdue check giving up on one,
 * ends the flight and sends that one more re-read.
 */
#include "device/ChangeNoticeRereads.h"

ChangeNoticeRereads::ChangeNoticeRereads (Send sendToUse, Clock clockToUse)
    : send (std::move (sendToUse)), clock (std::move (clockToUse))
{
}

void ChangeNoticeRereads::sendNow (Kind kind)
{
    auto& s = state[(size_t) kind];
    s.inFlight = true;
    s.again = false;
    s.sentAt = clock();

    if (send)
        send (kind);
}

void ChangeNoticeRereads::noticed (Kind kind)
{
    if (! juce::isPositiveAndBelow ((int) kind, (int) numKinds))
        return;

    // Overdue re-reads are cleared first, so a re-read whose answer never came cannot make this
    // notice only wait.
    checkOverdue();

    if (state[(size_t) kind].inFlight)
        state[(size_t) kind].again = true;
    else
        sendNow (kind);
}

void ChangeNoticeRereads::answered (Kind kind)
{
    if (! juce::isPositiveAndBelow ((int) kind, (int) numKinds))
        return;

    auto& s = state[(size_t) kind];
    s.inFlight = false;

    // The answer may predate the notices that came meanwhile: read once more.
    if (s.again)
        sendNow (kind);
}

void ChangeNoticeRereads::checkOverdue()
{
    const auto now = clock();

    for (size_t i = 0; i < state.size(); ++i)
    {
        auto& s = state[i];

        // Unsigned subtraction survives the counter wrapping: sentAt 4294967000 and now 2000 give
        // 2296, which is at least 2000, so the re-read is overdue.
        if (s.inFlight && now - s.sentAt >= answerTimeoutMs)
        {
            s.inFlight = false;

            if (s.again)
                sendNow ((Kind) i);
        }
    }
}

void ChangeNoticeRereads::reset()
{
    state = {};
}
