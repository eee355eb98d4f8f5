/*
 * Walks the component tree of every showing desktop window depth first, turning labels, buttons,
 * tabs, text boxes, tables and tiles into lines of quoted text with screen bounds, and ends with
 * the focused component. A 250 ms timer rebuilds the whole block each time and writes it only when
 * it differs from the last block written, so a screen that does not change produces no output.
 */
#include "demo/ScreenReport.h"
#include "monitoring/RowTable.h"
#include "presets/Control.h"
#include "protocol/quoteJson.h"
#include "snapshots/Snapshot.h"

namespace
{
    juce::String boundsText (juce::Rectangle<int> r)
    {
        // Writes bounds as "x y width height"; for example, a 120 by 24 box at 560, 500 gives "560
        // 500 120 24".
        return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
    }

    // The part of the component its ancestors do not clip away, on the screen.
    juce::Rectangle<int> visibleScreenBounds (const juce::Component& component)
    {
        auto area = component.getScreenBounds();
        // Intersects the bounds with the screen bounds of every ancestor up to the top. A
        // component lying wholly outside a parent comes out with zero width and height.
        for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            area = area.getIntersection (parent->getScreenBounds());
        return area;
    }

    // A table's header columns, then each of its rows on screen: the table's
    // title, the row's index, whether it is selected, its accessible name and,
    // for the app's own tables, each visible cell's text.
    void describeTable (juce::TableListBox& table, juce::StringArray& lines)
    {
        auto& header = table.getHeader();
        // Passing true counts and indexes only visible columns, so the indices follow the columns
        // as they appear on screen.
        for (int i = 0; i < header.getNumColumns (true); ++i)
        {
            const auto id = header.getColumnIdOfIndex (i, true);
            // Any column other than the sort column reads "other"; the sort column reads its
            // direction.
            const auto sorted = header.getSortColumnId() != id ? "other" : (header.isSortedForwards() ? "ascending" : "descending");
            // Column positions are relative to the header, so the header's screen position is
            // added.
            const auto area = header.getColumnPosition (i) + header.getScreenPosition();
            lines.add ("screen column " + quoteJson (header.getColumnName (id)) + " " + sorted + " " + boundsText (area));
        }

        // The app's own tables sit inside a RowTable, which knows their cells' text.
        auto* rowTable = dynamic_cast<RowTable*> (table.getParentComponent());
        const auto visible = table.getViewport()->getViewArea();
        // Uses at least 1 so that a row height of zero cannot cause a division by zero below.
        const auto rowHeight = juce::jmax (1, table.getRowHeight());
        const auto numRows = table.getModel() != nullptr ? table.getModel()->getNumRows() : 0;
        // Covers the rows from the visible top through the row under the bottom edge. With a view
        // area starting at 60, 100 high, and 22-pixel rows: the first row is 60/22 = 2 and the
        // limit is min(numRows, 160/22 + 1 = 8), so rows 2 to 7.
        const auto last = juce::jmin (numRows, visible.getBottom() / rowHeight + 1);
        for (int row = juce::jmax (0, visible.getY() / rowHeight); row < last; ++row)
        {
            auto* rowComponent = table.getComponentForRowNumber (row);
            auto* handler = rowComponent != nullptr ? rowComponent->getAccessibilityHandler() : nullptr;
            // Skips rows with no component, no accessibility handler or nothing showing, so some
            // rows in the range may produce no line.
            if (handler == nullptr || ! rowComponent->isShowing())
                continue;

            auto line = "screen row " + quoteJson (table.getTitle()) + " " + juce::String (row)
                        + (table.isRowSelected (row) ? " selected " : " other ") + quoteJson (handler->getTitle());
            // Cell texts follow the visible column order, as the column lines do.
            if (rowTable != nullptr)
                for (int i = 0; i < header.getNumColumns (true); ++i)
                    line << " " << quoteJson (rowTable->getCellText (row, header.getColumnIdOfIndex (i, true)));

            lines.add (line + " " + boundsText (visibleScreenBounds (*rowComponent)));
        }
    }

    void describe (juce::Component& component, juce::StringArray& lines)
    {
        if (! component.isShowing())
            return;

        // A component gives at most one of a label or button line. Tab bar buttons are left out
        // here because the tab bar reports them as tab lines.
        if (auto* label = dynamic_cast<juce::Label*> (&component))
            lines.add ("screen label " + quoteJson (label->getText()) + " " + boundsText (visibleScreenBounds (*label)));
        else if (auto* button = dynamic_cast<juce::Button*> (&component);
                 button != nullptr && dynamic_cast<juce::TabBarButton*> (&component) == nullptr)
            lines.add ("screen button " + quoteJson (button->getButtonText()) + " " + boundsText (visibleScreenBounds (*button)));

        if (auto* bar = dynamic_cast<juce::TabbedButtonBar*> (&component))
        {
            for (int i = 0; i < bar->getNumTabs(); ++i)
            {
                const auto* tab = bar->getTabButton (i);
                lines.add ("screen tab " + juce::String (i) + " " + quoteJson (bar->getTabNames()[i])
                           + (i == bar->getCurrentTabIndex() ? " current " : " other ")
                           + (tab != nullptr ? boundsText (visibleScreenBounds (*tab)) : juce::String ("0 0 0 0")));
            }
        }

        if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
            lines.add ("screen text " + quoteJson (editor->getTitle()) + " " + quoteJson (editor->getText()) + " "
                       + boundsText (visibleScreenBounds (*editor)));

        if (auto* table = dynamic_cast<juce::TableListBox*> (&component))
            describeTable (*table, lines);

        const auto name = component.getName();
        const auto tileBounds = " " + boundsText (visibleScreenBounds (component));
        // Tiles are Snapshot or Control components, named by their component name. A Snapshot adds
        // its snapshot name and a Control adds its title.
        if (auto* snapshot = dynamic_cast<Snapshot*> (&component))
            lines.add ("screen tile " + quoteJson (name) + " " + quoteJson (snapshot->getSnapshotName()) + tileBounds);
        else if (dynamic_cast<Control*> (&component) != nullptr)
            lines.add ("screen tile " + quoteJson (name) + " " + quoteJson (component.getTitle()) + tileBounds);

        // Recursion stops at any component that is not showing, so a hidden subtree produces no
        // lines.
        for (auto* child : component.getChildren())
            describe (*child, lines);
    }
}

ScreenReport::ScreenReport (std::function<void (const juce::String&)> writeBlock)
    : write (std::move (writeBlock))
{
    // Checks four times a second, which is the "every few hundred milliseconds" of the block.
    startTimer (250);
}

ScreenReport::~ScreenReport()
{
    // Stops the timer so no callback runs while the members are being destroyed.
    stopTimer();
}

juce::String ScreenReport::describeDesktop()
{
    juce::StringArray lines;
    lines.add ("screen begin");

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* top = desktop.getComponent (i);
        if (top == nullptr || ! top->isShowing())
            continue;

        if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
        {
            const auto* content = window->getContentComponent();
            // The size and position are the content component's, not the outer frame's; a window
            // without content reports 0x0 at 0 0.
            const auto area = content != nullptr ? content->getScreenBounds() : juce::Rectangle<int>();
            lines.add ("screen window " + quoteJson (window->getName()) + " " + juce::String (area.getWidth()) + "x"
                       + juce::String (area.getHeight()) + " at " + juce::String (area.getX()) + " " + juce::String (area.getY()));
        }

        // The window's own components follow its window line, so each window's lines stay
        // together.
        describe (*top, lines);
    }

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && focused->isShowing())
    {
        const auto* handler = focused->getAccessibilityHandler();
        // Prefers the accessibility handler's title and falls back to the component's own title
        // when there is no handler.
        lines.add ("screen focus " + quoteJson (handler != nullptr ? handler->getTitle() : focused->getTitle()) + " "
                   + boundsText (visibleScreenBounds (*focused)));
    }

    lines.add ("screen end");
    // Joins the lines with no newline after "screen end"; the writer supplies the final one.
    return lines.joinIntoString ("\n");
}

void ScreenReport::timerCallback()
{
    auto block = describeDesktop();
    // Compares the full text, so any change, even a single bound, causes a new block to be
    // written.
    if (block != lastBlock)
    {
        lastBlock = block;
        write (block);
    }
}
