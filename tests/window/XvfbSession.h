#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// A private X server for one test: started on a free display, stopped at the end.
class XvfbSession
{
public:
    XvfbSession (int width = 1280, int height = 800);
    ~XvfbSession();

    bool isRunning() const noexcept { return pid > 0 && displayName.isNotEmpty(); }
    const juce::String& getDisplayName() const noexcept { return displayName; }

private:
    pid_t pid = -1;
    juce::String displayName;
};
