/*
 * Owns one run of the demo app: a temporary folder that is the app's HOME and holds the commands
 * file, the process with its DemoScreen and DemoTrace readers, and the window found on the X
 * display. start has to come first. It builds the process and both readers and waits for the
 * window titled "Quorvelium", and the input helpers then send xdotool commands to that window.
 * Positions from screen reports are turned into window positions by subtracting the window's
 * origin.
 */
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <iostream>

// createTempFile only picks an unused name, so the directory is created below.
DemoRun::DemoRun()
    : folder (juce::File::createTempFile ("demo-run"))
{
    // commandFile is only named here; command() creates it by appending.
    folder.createDirectory();
    commandFile = folder.getChildFile ("commands.txt");
    // The demo's home is its folder: what it saves by default (the library
    // folder in Documents, the trash) stays out of the user's.
    environment.set ("HOME", folder.getFullPathName());
}

// The process object goes first, so a demo still running ends before the rest of the run is torn
// down.
DemoRun::~DemoRun()
{
    // A demo still running ends with its process object, before its display.
    demo.reset();
    folder.deleteRecursively();
}

bool DemoRun::start (const juce::StringArray& arguments)
{
    // Without an X server and a connection, nothing is started and the caller gets false.
    if (! xvfb.isRunning() || ! x.isConnected())
    {
        std::cout << "[ INFO     ] no X server" << std::endl;
        return false;
    }

    // Works on a copy, so DISPLAY is added for this start without changing environment.
    auto all = environment;
    all.set ("DISPLAY", display);
    demo = std::make_unique<TestProcess> (QUORVELIUM_DEMO_PATH, all, arguments, folder);
    screen = std::make_unique<DemoScreen> (*demo);
    trace = std::make_unique<DemoTrace> (*demo);

    // Up to 30 s for the window. If it never shows, the demo's standard error is printed to
    // explain why.
    window = x.waitForWindow ("Quorvelium", 30000);
    if (! window)
        std::cout << "[ INFO     ] no window: " << demo->readStandardError() << std::endl;
    return window.has_value();
}

bool DemoRun::startObserved (const juce::StringArray& arguments)
{
    auto all = arguments;
    // Turns on the screen report and the trace that screen and trace read, and passes the commands
    // file so that command() can reach the app.
    all.addArray ({ "--report-screen", "--trace-store", "--commands=" + commandFile.getFullPathName() });
    return start (all);
}

bool DemoRun::startConnected (const juce::StringArray& arguments)
{
    // Each step runs only if the one before succeeded: the connection must be reported on screen
    // and traced within 20 s each.
    return startObserved (arguments)
        && screen->waitUntil ([] (const DemoScreen& s) { return s.has ("screen label \"Connected\""); }, 20000)
        && trace->waitForCount ("dev>app 01 7F ", 1, 20000);
}

void DemoRun::command (const juce::String& line)
{
    // One command per line, appended; it only has an effect on a run started with startObserved,
    // which names this file.
    commandFile.appendText (line + "\n");
}

bool DemoRun::runXdotool (const juce::String& arguments)
{
    return WindowTestSupport::runOnDisplay (display, "xdotool " + arguments).first == 0;
}

bool DemoRun::keys (const juce::String& keysToPress, std::optional<unsigned long> target)
{
    // Falls back from target to the main window, and to 0 when there is neither.
    const auto over = target.value_or (window.value_or (0));
    // The pointer is moved to the middle of the target before the keys are pressed.
    const auto centre = x.getGeometry (over).withZeroOrigin().getCentre();
    return runXdotool ("mousemove --window " + juce::String ((juce::int64) over) + " " + juce::String (centre.x) + " "
                    + juce::String (centre.y))
        && runXdotool ("key --delay 40 " + keysToPress);
}

bool DemoRun::type (const juce::String& text)
{
    return runXdotool ("type --delay 40 '" + text + "'");
}

bool DemoRun::clickOnScreen (juce::Point<int> where)
{
    // False without a window. The reported screen point is turned into a window point before
    // clicking.
    return window.has_value() && WindowTestSupport::click (display, *window, where - windowOrigin());
}

bool DemoRun::dragOnScreen (juce::Point<int> fromOnScreen, juce::Point<int> toOnScreen)
{
    if (! window)
        return false;

    const auto origin = windowOrigin();
    const auto from = fromOnScreen - origin, to = toOnScreen - origin;
    const auto id = juce::String ((juce::int64) *window);
    juce::String moves;
    // Twelve moves in equal steps. For example, from (0, 0) to (120, 60), step 1 goes to (10, 5)
    // and step 12 lands exactly on (120, 60), because the step is multiplied before dividing by
    // 12.
    for (int step = 1; step <= 12; ++step)
    {
        const auto p = from + (to - from) * step / 12;
        moves << " mousemove --window " << id << " " << p.x << " " << p.y;
    }
    // One xdotool call, so the press, the moves and the release happen in this order with nothing
    // between them.
    return runXdotool ("mousemove --window " + id + " " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1"
                       + moves + " mouseup 1");
}

juce::Point<int> DemoRun::windowOrigin()
{
    // Without a window the origin is (0, 0), so screen points pass through unchanged.
    return window ? x.getGeometry (*window).getPosition() : juce::Point<int>();
}

bool DemoRun::tabTo (const juce::String& name, int maximumPresses)
{
    // An empty name when nothing has focus.
    const auto focusName = [this] { const auto f = screen->focus(); return f ? f->name : juce::String(); };

    for (int presses = 0; presses < maximumPresses; ++presses)
    {
        if (focusName() == name)
            return true;

        // The focus before the key press, so the wait below can tell when a report shows it moved.
        const auto before = screen->focus();
        if (! runXdotool ("key Tab"))
            return false;
        // A report comes within 250 ms of a change, later on a busy machine.
        if (! screen->waitUntil ([&] (const DemoScreen& s)
                                 {
                                     const auto now = s.focus();
                                     // Only focus getting or losing a value, or a change of name
                                     // or bounds, counts as a move. When now has a value and
                                     // before does not, the first test already holds, so before is
                                     // dereferenced only when both have values.
                                     return now.has_value() != before.has_value()
                                         || (now && (now->name != before->name || now->bounds != before->bounds));
                                 }, 10000))
            return false;
    }
    // After maximumPresses presses, one last check of where the focus landed.
    return focusName() == name;
}

std::optional<int> DemoRun::closeAndWait (int timeoutMilliseconds)
{
    // Without a window there is nothing to close, and this only waits; demo must have been
    // started.
    if (window)
        x.requestClose (*window);
    return demo->waitForExit (timeoutMilliseconds);
}
