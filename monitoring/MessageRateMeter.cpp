/*
 * Keeps the counts and time of the previous accepted update. On each later update with time gone
 * by, it sets each port's rate to the growth in that port's arrived count divided by the seconds
 * elapsed. The text methods format those rates and the dropped count with thousands separators.
 */
#include "monitoring/MessageRateMeter.h"

#include <cmath>

void MessageRateMeter::update (const MusicalTrafficCounts& counts, double nowSeconds)
{
    const auto elapsed = nowSeconds - lastUpdate;

    if (started && elapsed > 0.0)
    {
        for (size_t port = 0; port < 2; ++port)
        {
            // Counts only grow; a smaller one means the link was replaced.
            const auto delta = counts.arrived[port] >= latest.arrived[port] ? counts.arrived[port] - latest.arrived[port] : 0;
            rates[port] = (double) delta / elapsed;
        }
    }

    // An update at the same time or an earlier one changes nothing, so the next update measures
    // from the last good point.
    if (! started || elapsed > 0.0)
    {
        latest = counts;
        lastUpdate = nowSeconds;
        started = true;
    }
}

void MessageRateMeter::reset()
{
    *this = {};
}

double MessageRateMeter::getRate (int port) const noexcept
{
    return juce::isPositiveAndBelow (port, 2) ? rates[(size_t) port] : 0.0;
}

juce::String MessageRateMeter::withThousands (juce::uint64 value)
{
    auto digits = juce::String (value);

    // Commas are inserted from the right, so earlier indices stay valid. For 1234567 (7 digits), i
    // is 4 and then 1, giving "1234,567" and then "1,234,567".
    for (int i = digits.length() - 3; i > 0; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);

    return digits;
}

juce::String MessageRateMeter::getText() const
{
    auto text = withThousands ((juce::uint64) std::llround (getTotalRate())) + " msg/s";

    if (latest.dropped > 0)
        text << ", " << withThousands (latest.dropped) << " dropped";

    return text;
}

juce::String MessageRateMeter::getPerPortText() const
{
    return "Port 1: " + withThousands ((juce::uint64) std::llround (getRate (0))) + " msg/s\n"
         + "Port 2: " + withThousands ((juce::uint64) std::llround (getRate (1))) + " msg/s";
}
