#pragma once

#include "device/MusicalMessageBuffer.h"

// Turns the link's running message counts into rates: each update compares the
// counts with those of the previous update. Message thread only.
class MessageRateMeter
{
public:
    // The first update only sets the starting point.
    void update (const MusicalTrafficCounts& counts, double nowSeconds);
    void reset();

    double getRate (int port) const noexcept;
    double getTotalRate() const noexcept { return getRate (0) + getRate (1); }
    juce::uint64 getDropped() const noexcept { return latest.dropped; }

    // "12,400 msg/s", then ", 3,200 dropped" once any were.
    juce::String getText() const;
    // "Port 1: 12,000 msg/s" and "Port 2: 400 msg/s" on two lines.
    juce::String getPerPortText() const;

    // Whole number with a comma between thousands: 1234567 gives "1,234,567".
    static juce::String withThousands (juce::uint64 value);

private:
    MusicalTrafficCounts latest;
    std::array<double, 2> rates {};
    double lastUpdate = 0.0;
    bool started = false;
};
