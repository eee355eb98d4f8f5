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

    // The rows a table shows, each in words, as far as they are in view.
    void describeRows (RowTable& rowTable, juce::StringArray& lines)
    {
        auto& table = rowTable.getTable();
        auto* viewport = table.getViewport();
        const auto rowHeight = table.getRowHeight();

        if (viewport == nullptr || rowHeight <= 0)
            return;

        const auto inView = visibleScreenBounds (*viewport);
        const auto first = viewport->getViewPositionY() / rowHeight;
        const auto last = juce::jmin (rowTable.getNumRows(), first + viewport->getViewHeight() / rowHeight + 2);

        for (int row = first; row < last; ++row)
        {
            const auto area = table.localAreaToGlobal (table.getRowPosition (row, true)).getIntersection (inView);
            if (! area.isEmpty())
                lines.add ("screen row " + quoteJson (rowTable.getRowText (row)) + " " + boundsText (area));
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
