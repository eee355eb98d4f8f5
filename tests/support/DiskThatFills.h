#pragma once

#include <juce_core/juce_core.h>

// While it lives, every CheckedFileWrite goes to a disk that takes `room` bytes
// and then refuses the rest, as a full disk does. Message thread (the saves' thread).
class DiskThatFills
{
public:
    explicit DiskThatFills (size_t room);
    ~DiskThatFills();

    JUCE_DECLARE_NON_COPYABLE (DiskThatFills)
};
