/*
 * Reads what the demo prints to standard output and answers questions about the last complete
 * block between "screen begin" and "screen end". Every query goes back through lastBlock() and
 * reads the whole output again, so each call sees the newest finished report, and a block still
 * being printed is never used. linesStartingWith() splits the matching lines into quoted texts,
 * integers and bare words. The typed lookups pick fields from that split and take the last four
 * numbers as screen bounds, while tab() and column() split the text after the last quote
 * themselves. waitUntil() repeats a condition over these queries.
 */
#include "tests/window/DemoScreen.h"
#include "tests/window/WindowTestSupport.h"

namespace
{
    // The last four numbers are taken as x, y, width and height, so leading numbers such as a row
    // index are skipped: {3, 8, 200, 784, 22} gives (8, 200, 784, 22). With fewer than four
    // numbers the rectangle is empty.
    juce::Rectangle<int> boundsOf (const std::vector<int>& numbers)
    {
        const auto n = numbers.size();
        return n >= 4 ? juce::Rectangle<int> (numbers[n - 4], numbers[n - 3], numbers[n - 2], numbers[n - 1]) : juce::Rectangle<int>();
    }
}

// Lines collected since the latest "screen begin" become the result only when "screen end"
// arrives, and both marker lines are kept. A block cut off in the middle leaves the previous block
// in place, and output with no finished block gives an empty array.
juce::StringArray DemoScreen::lastBlock() const
{
    juce::StringArray block, current;
    bool inside = false;
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
    {
        if (line == "screen begin") { inside = true; current.clear(); }
        if (inside)                 current.add (line);
        if (line == "screen end")   { inside = false; block = current; }
    }
    return block;
}

bool DemoScreen::has (const juce::String& text) const
{
    // This is a substring match, so a text also matches any longer line that contains it.
    for (const auto& line : lastBlock())
        if (line.contains (text))
            return true;
    return false;
}

std::vector<DemoScreen::Line> DemoScreen::linesStartingWith (const juce::String& prefix) const
{
    std::vector<Line> found;
    for (const auto& text : lastBlock())
    {
        if (! text.startsWith (prefix))
            continue;

        // Quoted texts (with \" and \\ escaped) and bare numbers, in order.
        Line line;
        // Parsing starts right after the prefix, so the prefix's own words are never collected as
        // words.
        auto p = text.getCharPointer() + prefix.length();
        while (! p.isEmpty())
        {
            if (*p == '"')
            {
                juce::String quoted;
                for (++p; ! p.isEmpty() && *p != '"'; ++p)
                {
                    if (*p == '\\' && ! (p + 1).isEmpty())
                        ++p;
                    quoted += juce::String::charToString (*p);
                }
                line.texts.add (quoted);
                if (! p.isEmpty())
                    ++p;
            }
            else if (juce::CharacterFunctions::isDigit (*p) || *p == '-')
            {
                const auto start = p;
                ++p;
                while (! p.isEmpty() && juce::CharacterFunctions::isDigit (*p))
                    ++p;
                line.numbers.push_back (juce::String (start, p).getIntValue());
            }
            else if (juce::CharacterFunctions::isLetter (*p))
            {
                const auto start = p;
                while (! p.isEmpty() && juce::CharacterFunctions::isLetter (*p))
                    ++p;
                line.words.add (juce::String (start, p));
            }
            else
            {
                // Spaces and any other characters only separate fields.
                ++p;
            }
        }
        // Every line with the prefix is returned, even when nothing was parsed from it.
        found.push_back (line);
    }
    return found;
}

std::optional<DemoScreen::Item> DemoScreen::focus() const
{
    // The first focus line that has a quoted name wins.
    for (const auto& line : linesStartingWith ("screen focus "))
        if (! line.texts.isEmpty())
            return Item { line.texts[0], boundsOf (line.numbers) };
    return std::nullopt;
}

std::vector<DemoScreen::Item> DemoScreen::tiles (const juce::String& kind) const
{
    std::vector<Item> found;
    // Only lines with exactly two texts, the kind and the name, count, and the kind must match
    // exactly.
    for (const auto& line : linesStartingWith ("screen tile "))
        if (line.texts.size() == 2 && line.texts[0] == kind)
            found.push_back ({ line.texts[1], boundsOf (line.numbers) });
    return found;
}

std::optional<juce::Rectangle<int>> DemoScreen::firstBounds (const juce::String& prefix, const juce::String& text) const
{
    // The line must hold exactly one quoted text equal to `text`. A line with more texts is
    // skipped even when its first text matches.
    for (const auto& line : linesStartingWith (prefix))
        if (line.texts.size() == 1 && line.texts[0] == text)
            return boundsOf (line.numbers);
    return std::nullopt;
}

std::optional<juce::Rectangle<int>> DemoScreen::button (const juce::String& text) const
{
    return firstBounds ("screen button ", text);
}

std::optional<juce::Rectangle<int>> DemoScreen::label (const juce::String& text) const
{
    return firstBounds ("screen label ", text);
}

std::vector<DemoScreen::Row> DemoScreen::rows (const juce::String& tableTitle) const
{
    std::vector<Row> found;
    // The match on the title is exact, and the rows keep the order the report gives.
    for (const auto& row : rows())
        if (row.table == tableTitle)
            found.push_back (row);
    return found;
}

std::optional<DemoScreen::Tab> DemoScreen::tab (const juce::String& name) const
{
    // screen tab 2 "Preset" current 312 64 80 24
    for (const auto& line : lastBlock())
    {
        // The name is matched with a space and a quote on each side, so "Pre" does not match the
        // "Preset" tab.
        if (! line.startsWith ("screen tab ") || ! line.contains (" \"" + name + "\" "))
            continue;
        // For the example above, the tokens after the last quote are current 312 64 80 24: first
        // the state, then the bounds. A matching line without exactly five tokens is skipped.
        const auto words = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false).trim(), true);
        if (words.size() == 5)
            return Tab { { words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue(), words[4].getIntValue() },
                         words[0] == "current" };
    }
    return std::nullopt;
}

std::vector<DemoScreen::Row> DemoScreen::rows() const
{
    // screen row "Control frames" 3 other "Row 4" "120" "To controller" ... 8 200 784 22
    std::vector<Row> found;
    for (const auto& line : linesStartingWith ("screen row "))
    {
        // A row needs its table and name texts plus five numbers: the index and four for the
        // bounds.
        if (line.texts.size() < 2 || line.numbers.size() < 5)
            continue;

        Row row;
        row.table = line.texts[0];
        // Quoted texts such as "Row 4" or "120" add no numbers, so in the example the numbers are
        // 3, 8, 200, 784, 22 and the index is 3.
        row.index = line.numbers.front();
        row.selected = line.words.contains ("selected");
        row.name = line.texts[1];
        // The cells are the texts after the table and the name, here "120", "To controller" and so
        // on.
        row.cells = line.texts;
        row.cells.removeRange (0, 2);
        row.bounds = boundsOf (line.numbers);
        found.push_back (row);
    }
    return found;
}

std::optional<DemoScreen::Column> DemoScreen::column (const juce::String& name) const
{
    // screen column "Name" ascending 20 170 250 28
    for (const auto& line : lastBlock())
    {
        // The name with its closing quote and a space must follow the prefix directly, so only an
        // exact column name matches.
        if (! line.startsWith ("screen column \"" + name + "\" "))
            continue;
        const auto words = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false).trim(), true);
        if (words.size() == 5)
            return Column { { words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue(), words[4].getIntValue() }, words[0] };
    }
    return std::nullopt;
}

std::optional<DemoScreen::Item> DemoScreen::textBox (const juce::String& title) const
{
    // The line must have exactly two texts: the title, then the box's content.
    for (const auto& line : linesStartingWith ("screen text "))
        if (line.texts.size() == 2 && line.texts[0] == title)
            return Item { line.texts[1], boundsOf (line.numbers) };
    return std::nullopt;
}

bool DemoScreen::waitUntil (const std::function<bool (const DemoScreen&)>& condition, int timeoutMilliseconds) const
{
    // Each check runs the condition on this object, which reads the output again, so a report
    // printed while waiting can satisfy it.
    return WindowTestSupport::waitFor ([&] { return condition (*this); }, timeoutMilliseconds);
}
