#include "demo/ScreenReport.h"
#include "monitoring/RowTable.h"
#include "protocol/quoteJson.h"
#include "snapshots/Snapshot.h"

namespace
{
    juce::String boundsText (juce::Rectangle<int> r)
    {
        return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
    }

    // The part of the component its ancestors do not clip away, on the screen.
    juce::Rectangle<int> visibleScreenBounds (const juce::Component& component)
    {
        auto area = component.getScreenBounds();
        for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            area = area.getIntersection (parent->getScreenBounds());
        return area;
    }

    // The rows a table shows now, each with its visible columns' texts.
    void describeRows (RowTable& rowTable, juce::StringArray& lines)
    {
        auto& table = rowTable.getTable();
        const auto numRows = rowTable.getNumRows();
        if (numRows == 0)
            return;

        const auto first = juce::jmax (0, table.getRowContainingPosition (1, table.getHeaderHeight() + 1));
        auto last = table.getRowContainingPosition (1, table.getHeight() - 2);
        if (last < 0 || last >= numRows)
            last = numRows - 1;

        auto& header = table.getHeader();
        for (int row = first; row <= last; ++row)
        {
            auto line = "screen row " + quoteJson (table.getTitle()) + " " + juce::String (row);
            for (int i = 0; i < header.getNumColumns (true); ++i)
                line << " " << quoteJson (rowTable.getCellText (row, header.getColumnIdOfIndex (i, true)));

            const auto area = table.getRowPosition (row, true);
            lines.add (line + " " + boundsText (area + table.getScreenPosition()));
        }
    }

    void describe (juce::Component& component, juce::StringArray& lines)
    {
        if (! component.isShowing())
            return;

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

        if (auto* rowTable = dynamic_cast<RowTable*> (&component))
            describeRows (*rowTable, lines);

        const auto name = component.getName();
        const auto tileBounds = " " + boundsText (visibleScreenBounds (component));
        if (auto* snapshot = dynamic_cast<Snapshot*> (&component))
            lines.add ("screen tile " + quoteJson (name) + " " + quoteJson (snapshot->getSnapshotName()) + tileBounds);
        else if (name == "Snapshot" || name == "Control")
            lines.add ("screen tile " + quoteJson (name) + " " + quoteJson (component.getTitle()) + tileBounds);

        if (auto* rowTable = dynamic_cast<RowTable*> (&component))
            describeRows (*rowTable, lines);

        for (auto* child : component.getChildren())
            describe (*child, lines);
    }
}

ScreenReport::ScreenReport (std::function<void (const juce::String&)> writeBlock)
    : write (std::move (writeBlock))
{
    startTimer (250);
}

ScreenReport::~ScreenReport()
{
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
            const auto area = content != nullptr ? content->getScreenBounds() : juce::Rectangle<int>();
            lines.add ("screen window " + quoteJson (window->getName()) + " " + juce::String (area.getWidth()) + "x"
                       + juce::String (area.getHeight()) + " at " + juce::String (area.getX()) + " " + juce::String (area.getY()));
        }

        describe (*top, lines);
    }

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && focused->isShowing())
    {
        const auto* handler = focused->getAccessibilityHandler();
        lines.add ("screen focus " + quoteJson (handler != nullptr ? handler->getTitle() : focused->getTitle()) + " "
                   + boundsText (visibleScreenBounds (*focused)));
    }

    lines.add ("screen end");
    return lines.joinIntoString ("\n");
}

void ScreenReport::timerCallback()
{
    auto block = describeDesktop();
    if (block != lastBlock)
    {
        lastBlock = block;
        write (block);
    }
}
