#pragma once

#include <juce_events/juce_events.h>

// How late a 10 ms timer on the message thread fires, at worst, while it lives.
class LatenessProbe : private juce::Timer
{
public:
    LatenessProbe() { last = juce::Time::getMillisecondCounterHiRes(); startTimer (10); }
    ~LatenessProbe() override { stopTimer(); }
    double worstMs() const { return worst; }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        worst = juce::jmax (worst, now - last - 10.0);
        last = now;
    }

    double last = 0, worst = 0;
};
