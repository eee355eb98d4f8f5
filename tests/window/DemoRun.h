#pragma once

#include "tests/window/DemoScreen.h"
#include "tests/window/DemoTrace.h"
#include "tests/window/TestProcess.h"
#include "tests/window/XClient.h"
#include "tests/window/XvfbSession.h"

#include <memory>
#include <optional>

// The demo on a display of its own, started in a folder of its own that is
// also its HOME, driven through the X server like a user does. Test thread only.
class DemoRun
{
public:
    DemoRun();
    ~DemoRun();

    // Starts the demo with these arguments and `environment` (DISPLAY added)
    // and waits for its main window. False, with the reason printed, when it
    // does not come.
    bool start (const juce::StringArray& arguments = {});

    // The same with what `screen`, `trace` and command() need besides:
    // --report-screen, --trace-store and --commands naming the command file.
    bool startObserved (const juce::StringArray& arguments = {});

    // startObserved, then waits until the window shows "Connected" and the
    // controller's identity has arrived.
    bool startConnected (const juce::StringArray& arguments = {});

    // Appends a line to the demo's command file (see DemoCommandFile), which
    // startObserved() names with --commands.
    void command (const juce::String& line);

    // Real key presses through xdotool (for example "Tab", "ctrl+z", "shift+Tab"),
    // to the window under the pointer; the pointer is moved over `target` first
    // (the main window when none is given).
    bool keys (const juce::String& keys, std::optional<unsigned long> target = std::nullopt);
    bool type (const juce::String& text);

    // A real click at a point given on the screen (as the report gives them).
    bool clickOnScreen (juce::Point<int> where);

    // A real drag with the pointer, in steps, between points given on the screen.
    bool dragOnScreen (juce::Point<int> from, juce::Point<int> to);

    // Presses Tab until the focus is on the control of that accessible name;
    // each press waits for the report to show the focus moved.
    bool tabTo (const juce::String& name, int maximumPresses = 80);

    // Asks the main window to close; the process's exit status, or nothing
    // when it has not exited within the time-out.
    std::optional<int> closeAndWait (int timeoutMilliseconds);

    // Where the main window lies on the screen.
    juce::Point<int> windowOrigin();

    XvfbSession xvfb;
    juce::String display { xvfb.getDisplayName() };
    XClient x { display };
    juce::File folder;                  // the demo's working folder, removed at the end
    juce::StringPairArray environment;  // besides DISPLAY
    std::unique_ptr<TestProcess> demo;
    std::optional<unsigned long> window;
    std::unique_ptr<DemoScreen> screen;
    std::unique_ptr<DemoTrace> trace;

private:
    juce::File commandFile;
    bool runXdotool (const juce::String& arguments);
};
