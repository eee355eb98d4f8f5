#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the demo's windows show, in words, for tests that drive the demo from
// outside (under Wine, where nothing else can read the window): every few
// hundred milliseconds, when anything changed, one block of lines
//
//     screen begin
//     screen window "Quorvelium" 800x540 at 240 130   title, content size and screen position
//     screen tab 2 "Preset" current 312 64 80 24      index, name, shown or not, screen bounds
//     screen label "Connected" 287 130 753 15         every showing label, screen bounds
//     screen button "Load preset" 560 500 120 24      every showing button, screen bounds
//     screen tile "Snapshot" "Dawn" 60 200 120 50     every showing tile (by component name), its name, screen bounds
//     screen text "Search" "bass" 20 140 220 28       every showing text box: its accessible title, its text, screen bounds
//     screen column "Name" ascending 20 170 250 28    every table's header columns: sorted ascending, descending or not ("other")
//     screen row "Control frames" 3 other "Row 4" "120" "To controller" ... 8 200 784 22
//                                                     every table row on screen: the table's title, the row's index, selected
//                                                     or "other", its accessible name, the app's tables' cells, screen bounds
//     screen focus "Update" 560 40 80 24              the accessible name of what has the keyboard focus, screen bounds
//     screen end
//
// Texts are quoted as they are, with quotes and backslashes escaped.
class ScreenReport : private juce::Timer
{
public:
    explicit ScreenReport (std::function<void (const juce::String&)> writeBlock);
    ~ScreenReport() override;

    // The block for the current state of the desktop's windows.
    static juce::String describeDesktop();

private:
    void timerCallback() override;

    std::function<void (const juce::String&)> write;
    juce::String lastBlock;

    JUCE_DECLARE_NON_COPYABLE (ScreenReport)
};
