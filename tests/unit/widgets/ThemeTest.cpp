/*
 * Tests the theme. applyApplicationColours must set fixed colours on a LookAndFeel_V4 and copy the
 * window background, as it is at call time, into the table header's highlight and outline. The
 * difference mark's colours are checked with TileText::contrastRatio against each built-in colour
 * scheme and every palette tile. The application icon and the embedded PNG images are decoded and
 * checked for size, transparent corners and colouring.
 */
#include <gtest/gtest.h>

#include "widgets/Theme.h"
#include "widgets/GridTile.h"
#include "widgets/TileText.h"
#include "BinaryData.h"

namespace
{
    // name labels a failure; argb is the colour expected for colourId.
    struct ColourCase
    {
        const char* name;
        int colourId;
        juce::uint32 argb;
    };

    TEST (ThemeColours, ApplySetsTheHeaderButtonAndProgressColours)
    {
        juce::LookAndFeel_V4 lookAndFeel;
        const auto windowBackground = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB();
        // Guards the default scheme's background, which three of the cases expect to see
        // unchanged.
        ASSERT_EQ (windowBackground, 0xFF323E44u);

        Theme::applyApplicationColours (lookAndFeel);

        // The header highlight and outline must equal the window background, and the window
        // background itself must stay as it was.
        const ColourCase cases[] = {
            { "progress bar", juce::ProgressBar::foregroundColourId, 0xFFFFA500 },
            { "button on", juce::TextButton::buttonOnColourId, 0xFFFFA500 },
            { "button text on", juce::TextButton::textColourOnId, 0xFF000000 },
            { "header background", juce::TableHeaderComponent::backgroundColourId, 0xFF2F4F4F },
            { "header highlight", juce::TableHeaderComponent::highlightColourId, windowBackground },
            { "header outline", juce::TableHeaderComponent::outlineColourId, windowBackground },
            { "header text", juce::TableHeaderComponent::textColourId, 0xFFF5F5F5 },
            { "window background", juce::ResizableWindow::backgroundColourId, windowBackground },
        };

        for (const auto& c : cases)
            EXPECT_EQ (lookAndFeel.findColour (c.colourId).getARGB(), c.argb) << c.name;
    }

    TEST (ThemeColours, HeaderTakesTheWindowBackgroundOfTheMomentOfApplying)
    {
        juce::LookAndFeel_V4 lookAndFeel;
        lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF102030));

        Theme::applyApplicationColours (lookAndFeel);
        // Changing the background after applying must not move the header colours, so they hold
        // the value from the moment of applying.
        lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF405060));

        EXPECT_EQ (lookAndFeel.findColour (juce::TableHeaderComponent::highlightColourId).getARGB(), 0xFF102030u);
        EXPECT_EQ (lookAndFeel.findColour (juce::TableHeaderComponent::outlineColourId).getARGB(), 0xFF102030u);
    }

    // The difference mark shows on every look-and-feel scheme's window
    // background and over every palette tile there: its fill or its outline
    // stands out from what lies under it, and its text reads on its fill.
    TEST (ThemeColours, DifferenceMarkShowsOnLightAndDarkBackgrounds)
    {
        using Scheme = juce::LookAndFeel_V4::ColourScheme;
        const std::pair<const char*, Scheme> schemes[] = {
            { "dark", juce::LookAndFeel_V4::getDarkColourScheme() },
            { "midnight", juce::LookAndFeel_V4::getMidnightColourScheme() },
            { "grey", juce::LookAndFeel_V4::getGreyColourScheme() },
            { "light", juce::LookAndFeel_V4::getLightColourScheme() },
        };

        // Passes when either the fill or the outline reaches 3:1 against the colour beneath.
        const auto standsOut = [] (juce::Colour under)
        {
            return juce::jmax (TileText::contrastRatio (Theme::differenceFill, under),
                               TileText::contrastRatio (Theme::differenceOutline, under)) >= 3.0;
        };

        // The mark's text needs at least 4.5:1 against its fill.
        EXPECT_GE (TileText::contrastRatio (Theme::differenceText, Theme::differenceFill), 4.5);

        for (const auto& [name, scheme] : schemes)
        {
            const auto background = scheme.getUIColour (Scheme::UIColour::windowBackground);
            EXPECT_TRUE (standsOut (background)) << name;

            for (const auto& entry : Palette::entries)
            {
                const auto tile = GridTile::tileColour (entry.hex);
                // overlaidWith composites the tile colour onto the scheme background, which
                // matters when the tile colour is not opaque.
                EXPECT_TRUE (standsOut (background.overlaidWith (tile))) << name << " over " << entry.hex;
            }
        }
    }

    TEST (ThemeColours, ApplicationIconIsTheLargeIcon)
    {
        const auto icon = Theme::applicationIcon();

        ASSERT_TRUE (icon.isValid());
        EXPECT_EQ (icon.getWidth(), 256);
        EXPECT_EQ (icon.getHeight(), 256);
    }

    struct ImageCase
    {
        const char* name;
        const char* data;
        int size;
        int width;
        int height;
        // whiteOnTransparent marks panel icons, whose opaque pixels must all be near white; the
        // application icons need a coloured ground instead.
        bool whiteOnTransparent;
    };

    // The drawing script's output, as the program sees it after embedding.
    TEST (EmbeddedImages, DecodeAtTheirSizesWithTransparentCorners)
    {
        const ImageCase cases[] = {
            { "qvl", BinaryData::qvl_png, BinaryData::qvl_pngSize, 29, 40, true },
            { "firmware", BinaryData::firmware_png, BinaryData::firmware_pngSize, 45, 44, true },
            { "usb", BinaryData::usb_png, BinaryData::usb_pngSize, 90, 90, true },
            { "preset", BinaryData::preset_png, BinaryData::preset_pngSize, 37, 37, true },
            { "icon_16", BinaryData::icon_16_png, BinaryData::icon_16_pngSize, 16, 16, false },
            { "icon_32", BinaryData::icon_32_png, BinaryData::icon_32_pngSize, 32, 32, false },
            { "icon_48", BinaryData::icon_48_png, BinaryData::icon_48_pngSize, 48, 48, false },
            { "icon_256", BinaryData::icon_256_png, BinaryData::icon_256_pngSize, 256, 256, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Decoded from the embedded bytes using their stored size.
            const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);

            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), c.width);
            EXPECT_EQ (image.getHeight(), c.height);
            EXPECT_TRUE (image.hasAlphaChannel());
            // The top-left and bottom-right corners must be fully transparent.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getAlpha(), 0);

            int opaque = 0;
            int coloured = 0;

            for (int y = 0; y < c.height; ++y)
            {
                for (int x = 0; x < c.width; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);

                    // Pixels with alpha below 128 count as background and are skipped.
                    if (pixel.getAlpha() < 128)
                        continue;

                    ++opaque;

                    // A perceived brightness below 0.9 counts as coloured, so near-white pixels do
                    // not.
                    if (pixel.getPerceivedBrightness() < 0.9f)
                        ++coloured;
                }
            }

            EXPECT_GT (opaque, 0) << "nothing drawn";

            if (c.whiteOnTransparent)
                EXPECT_EQ (coloured, 0) << "panel icons are white shapes";
            else
                EXPECT_GT (coloured, opaque / 4) << "the application icon has a coloured ground";
        }
    }
}
