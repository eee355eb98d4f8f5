#pragma once

#include "tests/window/TestProcess.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// What the demo, started with --report-screen, says its windows show (see
// ScreenReport): the last whole block it printed. Bounds are on the screen.
// Test thread only.
class DemoScreen
{
public:
    explicit DemoScreen (const TestProcess& process) : demo (process) {}

    struct Item
    {
        juce::String name;
        juce::Rectangle<int> bounds;
    };

    juce::StringArray lastBlock() const;

    // Whether a line of the last block contains the text.
    bool has (const juce::String& text) const;

    // What has the keyboard focus: its accessible name and bounds.
    std::optional<Item> focus() const;

    // The showing tiles of a kind ("Snapshot", "Control"): each one's name and bounds.
    std::vector<Item> tiles (const juce::String& kind) const;

    // The first showing button, or label, with exactly this text.
    std::optional<juce::Rectangle<int>> button (const juce::String& text) const;
    std::optional<juce::Rectangle<int>> label (const juce::String& text) const;

    // A table row on screen: its table's title, index, whether it is selected,
    // its accessible name, the cells' texts (for the app's own tables) and bounds.
    struct Row
    {
        juce::String table;
        int index = -1;
        bool selected = false;
        juce::String name;
        juce::StringArray cells;
        juce::Rectangle<int> bounds;
    };
    // The rows a table (by its title) shows, top to bottom.
    std::vector<Row> rows (const juce::String& tableTitle) const;
    // The rows of every table on screen.
    std::vector<Row> rows() const;

    // A tab of the main window by its name: its bounds, whether it is the one shown.
    struct Tab
    {
        juce::Rectangle<int> bounds;
        bool current = false;
    };
    std::optional<Tab> tab (const juce::String& name) const;


    // A table's header column by its name: its bounds and its sorting
    // ("ascending", "descending", or "other" when the table is sorted by another).
    struct Column
    {
        juce::Rectangle<int> bounds;
        juce::String sorted;
    };
    std::optional<Column> column (const juce::String& name) const;

    // A text box by its accessible title: its text (as the item's name) and bounds.
    std::optional<Item> textBox (const juce::String& title) const;

    // Waits for a report in which the condition holds; false at the time-out.
    bool waitUntil (const std::function<bool (const DemoScreen&)>& condition, int timeoutMilliseconds) const;

private:
    // The quoted texts and the numbers of each line of the last block that starts with the prefix.
    struct Line
    {
        juce::StringArray texts;
        std::vector<int> numbers;
        juce::StringArray words;   // bare words, such as "selected"
    };
    std::vector<Line> linesStartingWith (const juce::String& prefix) const;
    std::optional<juce::Rectangle<int>> firstBounds (const juce::String& prefix, const juce::String& text) const;

    const TestProcess& demo;
};
