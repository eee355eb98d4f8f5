#include "widgets/Theme.h"
#include "presets/Control.h"
#include "snapshots/Snapshot.h"
#include "tests/support/HeadlessWindow.h"
#include "widgets/TileText.h"

#include <gtest/gtest.h>

namespace
{
    TEST (TileText, ContrastRatioMatchesKnownPairs)
    {
        struct Case { juce::uint32 a, b; double ratio; };
        const Case cases[] = {
            { 0xFF000000, 0xFFFFFFFF, 21.0 },
            { 0xFFFFFFFF, 0xFFFFFFFF, 1.0 },
            { 0xFF777777, 0xFFFFFFFF, 4.48 }, // the grey that just fails 4.5:1 on white
            { 0xFF767676, 0xFFFFFFFF, 4.54 }, // the one that just passes
        };

        for (const auto& c : cases)
        {
            EXPECT_NEAR (TileText::contrastRatio (juce::Colour (c.a), juce::Colour (c.b)), c.ratio, 0.01);
            EXPECT_NEAR (TileText::contrastRatio (juce::Colour (c.b), juce::Colour (c.a)), c.ratio, 0.01);
        }
    }

    // The tile as painted, three times enlarged so the letters' stems hold pixels
    // of the pure text colour: the fill beside the text, and the pixel of the
    // name's area that stands out most from it.
    double paintedNameContrast (juce::Component& tile, juce::Point<int> fillPoint, juce::Rectangle<int> nameArea)
    {
        constexpr float scale = 3.0f;
        const auto image = tile.createComponentSnapshot (tile.getLocalBounds(), true, scale);
        const auto fill = image.getPixelAt ((int) (fillPoint.x * scale), (int) (fillPoint.y * scale));
        double best = 1.0;

        for (int y = (int) (nameArea.getY() * scale); y < (int) (nameArea.getBottom() * scale); ++y)
            for (int x = (int) (nameArea.getX() * scale); x < (int) (nameArea.getRight() * scale); ++x)
                best = juce::jmax (best, TileText::contrastRatio (fill, image.getPixelAt (x, y)));

        return best;
    }

    TEST (TileText, NamesReadOnEveryPaletteColourInEveryState)
    {
        const juce::String colours[] = { paletteWhite, paletteRed, paletteOrange, paletteBlue, paletteGreen, palettePurple, {} };
        enum State { normal, hovered, highlighted };

        for (const auto& colour : colours)
        {
            for (const auto state : { normal, hovered, highlighted })
            {
                SCOPED_TRACE ("colour \"" + colour + "\", state " + juce::String ((int) state));

                // Side by side in one window. Snapshot: the whole tile is the fill,
                // the name below the position line. Control: the fill is the body's inner rectangle.
                juce::Component holder;
                holder.setSize (260, 80);
                Snapshot snapshot (0, 0, "HIMW", colour, { 0, 0, 120, 80 });
                Control control (0, 0, "HIMW", "Knob", colour, { 140, 0, 120, 80 });
                holder.addAndMakeVisible (snapshot);
                holder.addAndMakeVisible (control);
                HeadlessWindow window (holder);

                if (state == highlighted)
                {
                    snapshot.setHighlighted (true);
                    control.setHighlighted (true);
                }

                if (state == hovered)
                {
                    window.moveTo (window.centreOf (snapshot));
                    ASSERT_TRUE (snapshot.isHovered());
                }
                EXPECT_GE (paintedNameContrast (snapshot, { 6, 74 }, { 20, 30, 80, 30 }), 4.5);

                if (state == hovered)
                {
                    window.moveTo (window.centreOf (control));
                    ASSERT_TRUE (control.isHovered());
                }
                EXPECT_GE (paintedNameContrast (control, { 11, 67 }, { 20, 35, 80, 25 }), 4.5);
            }
        }
    }
}
