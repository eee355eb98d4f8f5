#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// One snapshot as the controller keeps it; its bank and slot are where it is stored.
struct StoredSnapshot
{
    juce::String name;
    juce::String color; // six upper-case hex digits, RRGGBB

    bool operator== (const StoredSnapshot& other) const { return name == other.name && color == other.color; }
    bool operator!= (const StoredSnapshot& other) const { return ! operator== (other); }
};

// Readable failure messages in tests.
inline std::ostream& operator<< (std::ostream& stream, const StoredSnapshot& snapshot)
{
    return stream << "{\"" << snapshot.name.toStdString() << "\", " << snapshot.color.toStdString() << "}";
}
