#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "MIDI" tab: a table of the messages from the controller's musical ports,
// one stored row per message ("<ms> <port>,<kind>,<channel>,<data>"), newest
// last and always in view.
class MidiView : public juce::Component,
                 public juce::TableListBoxModel
{
public:
    MidiView();

    void addMessage (const juce::String& row);
    void clear();

    // The text a cell shows: column 1 the formatted time, columns 2 to 5 the
    // comma-separated fields after it (empty when the row has fewer).
    static juce::String cellText (const juce::String& row, int columnId);

    const juce::StringArray& getRows() const { return rows; }
    juce::TableListBox& getTable() { return table; }

    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& event) override;

private:
    juce::TableListBox table { {}, this };
    juce::Font font { 14.0f, juce::Font::plain };
    juce::TextButton clearButton { "Clear log" };
    juce::StringArray rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiView)
};
