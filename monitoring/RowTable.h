#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The table both the MIDI monitor and the device log show: stored text rows,
// oldest first, at most maxTableRows of them; light blue selected rows and
// tinted odd rows; cells cut from each row by the owner's function; the newest
// row scrolled into view as rows arrive. Message thread only.
class RowTable : public juce::Component,
                 private juce::TableListBoxModel
{
public:
    using CellText = juce::String (*) (const juce::String& row, int columnId);

    explicit RowTable (CellText cellText);
    ~RowTable() override;

    // Not sortable; visible, resizable, draggable and listed in the header's menu.
    void addColumn (const juce::String& name, int columnId, int width, int minimumWidth, int maximumWidth);

    // Appends one row, dropping the oldest beyond the limit, and scrolls to it.
    void addRow (const juce::String& row);
    // Shows these rows instead (the newest maxTableRows), with one refresh.
    void setRows (const juce::StringArray& newRows, bool scrollToNewest);
    // Drops rows at the front and appends source[start .. start + count), with one refresh.
    void removeAndAppend (int removeFromFront, const juce::StringArray& source, int start, int count);
    void clearRows();

    const juce::StringArray& getRows() const noexcept { return rows; }
    int getNumRows() override;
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
    void refresh (bool scrollToNewest);

    juce::TableListBox table;
    juce::Font font { 14.0f, juce::Font::plain };
    juce::StringArray rows;
    CellText cellText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowTable)
};
