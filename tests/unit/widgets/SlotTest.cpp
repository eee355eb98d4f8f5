/*
 * Tests the grid slot widget: its caption built from page and index, setup clearing the highlight,
 * hover tracking from pointer moves in a headless window, and outline and fill colours read back
 * from painted snapshots. brightestOnLeftEdge samples column 0 below the caption, so the normal,
 * hovered and highlighted outlines can be compared by one number.
 */
#include "widgets/Slot.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace
{
    TEST (Slot, CaptionIsOneBasedPageAndCell)
    {
        struct Case { int page; int index; const char* label; };
        // Page and index are zero-based. The label adds one to each and pads the cell to two
        // digits, so page 11, index 35 gives "12-36".
        const Case cases[] = { { 0, 0, "1-01" }, { 0, 3, "1-04" }, { 0, 35, "1-36" }, { 11, 0, "12-01" }, { 11, 35, "12-36" } };

        Slot slot;
        // Before setup the name is "slot" and the label is empty.
        EXPECT_EQ (slot.getName(), "slot");
        EXPECT_EQ (slot.getLabel(), "");

        for (const auto& c : cases)
        {
            // One slot is reused across the cases, which checks that each setup replaces the
            // previous label, page and index.
            slot.setup (c.page, c.index);
            EXPECT_EQ (slot.getLabel(), c.label);
            EXPECT_EQ (slot.getPage(), c.page);
            EXPECT_EQ (slot.getIndex(), c.index);
        }
    }

    TEST (Slot, SetupClearsTheHighlight)
    {
        Slot slot;
        slot.setHighlighted (true);
        EXPECT_TRUE (slot.isHighlighted());
        slot.setup (2, 5);
        EXPECT_FALSE (slot.isHighlighted());
    }

    TEST (Slot, PointerOverTheCellHovers)
    {
        juce::Component panel;
        Slot slot;
        panel.addAndMakeVisible (slot);
        panel.setSize (200, 100);
        // The slot covers x 20–99 and y 20–69 in panel coordinates; (5,5) and (150,40) lie outside
        // it and (50,40) inside.
        slot.setBounds (20, 20, 80, 50);
        HeadlessWindow window (panel);

        window.moveTo ({ 5, 5 });
        EXPECT_FALSE (slot.isHovered());
        window.moveTo ({ 50, 40 });
        EXPECT_TRUE (slot.isHovered());
        window.moveTo ({ 150, 40 });
        EXPECT_FALSE (slot.isHovered());
        window.moveTo ({ 50, 40 });
        // Leaving the window clears the hover even though the last move ended inside the slot.
        window.leave();
        EXPECT_FALSE (slot.isHovered());
    }

    // The brightest value of the red channel along the cell's left edge, below the caption.
    int brightestOnLeftEdge (Slot& slot)
    {
        const auto image = slot.createComponentSnapshot (slot.getLocalBounds(), true, 1.0f);
        int brightest = 0;
        // Rows start at 20 to skip the caption band, and the last 4 rows are left out; at height
        // 80 that is rows 20 to 75.
        for (int y = 20; y < slot.getHeight() - 4; ++y)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (0, y).getRed());
        return brightest;
    }

    TEST (Slot, OutlineDashedGreyBrighterWhenHoveredWhiteWhenHighlighted)
    {
        juce::Component panel;
        Slot slot;
        panel.addAndMakeVisible (slot);
        panel.setSize (100, 80);
        slot.setBounds (0, 0, 100, 80);
        slot.setup (0, 0);
        HeadlessWindow window (panel);

        const auto image = slot.createComponentSnapshot (slot.getLocalBounds(), true, 1.0f);
        const auto background = image.getPixelAt (50, 50);
        int drawn = 0, gaps = 0;
        // Column 0, rows 20–69: pixels equal to the fill at (50,50) count as gaps, all others as
        // drawn.
        for (int y = 20; y < 70; ++y)
            (image.getPixelAt (0, y) == background ? gaps : drawn) += 1;
        EXPECT_GT (drawn, 5);
        // More than 20 of the 50 rows must be gaps, so a solid line fails this check.
        EXPECT_GT (gaps, 20) << "the outline is dashed";

        // The 1-px stroke is centred on the edge, so the edge pixels show it half covered.
        const auto halfWay = [&] (int grey) { return (background.getRed() + grey) / 2.0; };
        const auto normal = brightestOnLeftEdge (slot);
        // Normal stroke grey 0x80, half-blended with the background, within 3 levels.
        EXPECT_NEAR (normal, halfWay (0x80), 3);

        window.moveTo ({ 50, 40 });
        ASSERT_TRUE (slot.isHovered());
        const auto hovered = brightestOnLeftEdge (slot);
        // While hovered, the stroke is 0xFF808080 brightened by 0.4, half-blended in the same way.
        EXPECT_NEAR (hovered, halfWay (juce::Colour (0xFF808080).brighter (0.4f).getRed()), 3) << "brighter while hovered";

        slot.setHighlighted (true);
        // The highlighted outline must reach above 240 in red.
        EXPECT_GT (brightestOnLeftEdge (slot), 240);
        const auto highlighted = slot.createComponentSnapshot (slot.getLocalBounds(), true, 1.0f);
        // The highlighted centre must exactly equal the unhighlighted background darkened by 0.4.
        EXPECT_EQ (highlighted.getPixelAt (50, 50), background.darker (0.4f)) << "filled darker";
    }
}
