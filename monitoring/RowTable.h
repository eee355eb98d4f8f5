#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The table both the MIDI monitor and the device log show: the owner's rows,
// oldest first, read through the owner's functions when a cell is drawn; light
// blue selected rows and tinted odd rows; the newest row scrolled into view as
// rows arrive. Message thread only.
class RowTable : public juce::Component,
                 private juce::TableListBoxModel
{
public:
    using NumRows = std::function<int()>;
    // Called only for a row below the count.
    using CellText = std::function<juce::String (int rowNumber, int columnId)>;

    RowTable (NumRows numRows, CellText cellText);
    ~RowTable() override;

    // Not sortable; visible, resizable, draggable and listed in the header's menu.
    void addColumn (const juce::String& name, int columnId, int width, int minimumWidth, int maximumWidth);

    // After the owner's rows changed: one refresh, and the newest row in view if asked.
    void rowsChanged (bool scrollToNewest);

    int getNumRows() override;
    // What a cell shows; empty for a row beyond the count.
    juce::String getCellText (int rowNumber, int columnId);
    juce::TableListBox& getTable() noexcept { return table; }

    // Called when the selection changes, with the table's selection in place.
    std::function<void()> onSelectionChange;

    void resized() override;

    inline static const juce::Colour selectedRowColour { 0xFFADD8E6 };
    inline static const juce::Colour selectedTextColour { 0xFF00008B };

private:
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& event) override;

    void selectedRowsChanged (int lastRowSelected) override;

    juce::TableListBox table;
    juce::Font font { 14.0f, juce::Font::plain };
    NumRows numRows;
    CellText cellText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowTable)
};
