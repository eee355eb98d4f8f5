#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// A connection to an X server for looking at and closing another program's windows.
class XClient
{
public:
    // Connect before starting the program under test (see the constructor).
    explicit XClient (const juce::String& displayName);
    ~XClient();

    bool isConnected() const noexcept { return display != nullptr; }

    // The first viewable top-level window with this title: one still there 300 ms
    // after it was first seen, waiting up to the time-out; at the time-out whatever
    // shows then. A time-out of 0 looks once.
    std::optional<unsigned long> waitForWindow (const juce::String& title, int timeoutMilliseconds);

    juce::String getTitle (unsigned long window);
    juce::Rectangle<int> getGeometry (unsigned long window);
    juce::Image capture (unsigned long window);

    // A real left click at a point of the window, through the XTest extension: no
    // helper process, so the click is sent the moment this returns.
    bool click (unsigned long window, juce::Point<int> where);

    // A real key press and release over the window (the pointer moves into it:
    // without a window manager, keys go to the window under the pointer).
    bool pressKey (unsigned long window, const char* keyName);

    // Whether no viewable window with this title is left, waiting for that up to the time-out.
    bool waitForWindowGone (const juce::String& title, int timeoutMilliseconds);

    // Asks the window to close, as a window manager's close button does.
    void requestClose (unsigned long window);

private:
    std::optional<unsigned long> findWindow (const juce::String& title);

    struct _XDisplay* display = nullptr;
};
