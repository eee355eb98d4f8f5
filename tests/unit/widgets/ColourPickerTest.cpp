/*
 * Checks the colour picker through a fixture that puts it in a 200×60 panel inside a headless
 * window and records every hex string its onColourChange callback reports. The tests cover the
 * swatches' names, colours and radio grouping, the initial white selection, and selection by exact
 * hex match. They also cover clicks that select and report, swatch bounds for several widths and
 * captions, and the painted frame around the selected swatch. The selectedSwatches helper joins
 * the names of the swatches that are toggled on, so an empty string means none is on.
 */
#include "widgets/Theme.h"
#include "tests/support/HeadlessWindow.h"
#include "widgets/ColourPicker.h"

#include <gtest/gtest.h>

namespace
{
    // Expected names in index order; entry i must match getSwatch (i). The palette test and the
    // click test's trace labels both use this table.
    const char* const swatchNames[] = { "White", "Red", "Orange", "Blue", "Green", "Purple" };

    struct PickerFixture : public ::testing::Test
    {
        juce::Component panel;
        ColourPicker picker { "Colour" };
        juce::StringArray reported;
        std::unique_ptr<HeadlessWindow> window;

        void SetUp() override
        {
            // Every report is appended, so tests can assert both how many callbacks fired and in
            // what order.
            picker.onColourChange = [this] (juce::String hex) { reported.add (hex); };
            panel.addAndMakeVisible (picker);
            panel.setSize (200, 60);
            // A width of 184 is also the layout test's first case, which gives 30-px cells with
            // 24-px swatches.
            picker.setBounds (0, 0, 184, 55);
            // The window is built last, so it wraps a panel that already holds the picker at its
            // final bounds.
            window = std::make_unique<HeadlessWindow> (panel);
        }

        // Destroys the window while the panel and picker it shows still exist.
        void TearDown() override { window.reset(); }

        // Joins the names of toggled-on swatches in index order with commas: "" when none is on,
        // "White" when only the first is.
        juce::String selectedSwatches()
        {
            juce::StringArray on;
            for (int i = 0; i < ColourPicker::numSwatches; ++i)
                if (picker.getSwatch (i).getToggleState())
                    on.add (picker.getSwatch (i).getName());
            return on.joinIntoString (",");
        }

        // Clicks go through the window rather than setToggleState, so the button's own click
        // handling and the picker's callback both run.
        void clickSwatch (int index) { window->click (picker.getSwatch (index)); }
    };

    TEST_F (PickerFixture, SwatchesFollowThePalette)
    {
        // Expected opaque ARGB for each swatch, compared with the swatch's own colour.
        const juce::uint32 argb[] = { 0xFFFFFFFF, 0xFFF45C51, 0xFFF49500, 0xFF529DEC, 0xFF03A598, 0xFFC44795 };
        const juce::String hex[] = { paletteWhite, paletteRed, paletteOrange, paletteBlue, paletteGreen, palettePurple };

        for (int i = 0; i < ColourPicker::numSwatches; ++i)
        {
            auto& swatch = picker.getSwatch (i);
            EXPECT_EQ (swatch.getName(), swatchNames[i]);
            EXPECT_EQ (swatch.getButtonText(), swatchNames[i]);
            EXPECT_EQ (swatch.getColour().getARGB(), argb[i]);
            // getSwatchHex is static, so the hex table is checked apart from any picker instance.
            EXPECT_EQ (ColourPicker::getSwatchHex (i), hex[i]);
            EXPECT_EQ (swatch.getRadioGroupId(), ColourPicker::radioGroup);
            EXPECT_TRUE (swatch.getClickingTogglesState());
            // The swatches must be the picker's first children in order, with child index equal to
            // swatch index.
            EXPECT_EQ (picker.getIndexOfChildComponent (&swatch), i);
        }
    }

    TEST_F (PickerFixture, StartsOnWhiteWithoutReporting)
    {
        EXPECT_EQ (selectedSwatches(), "White");
        EXPECT_EQ (picker.getSelectedColour(), "FFFFFF");
        EXPECT_TRUE (reported.isEmpty());
    }

    TEST_F (PickerFixture, SetSelectedColourMatchesExactly)
    {
        struct Case { const char* hex; const char* selected; };
        // Only exact upper-case six-digit strings select a swatch. Lower case, a leading '#', an
        // unknown colour, a trailing space or an empty string select nothing. getSelectedColour
        // still returns the string exactly as given.
        const Case cases[] = {
            { "529DEC", "Blue" }, { "C44795", "Purple" }, { "FFFFFF", "White" },
            { "", "" }, { "529dec", "" }, { "#529DEC", "" }, { "123456", "" }, { "529DEC ", "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.hex);
            picker.setSelectedColour (c.hex);
            EXPECT_EQ (selectedSwatches(), c.selected);
            EXPECT_EQ (picker.getSelectedColour(), c.hex);
        }
        // setSelectedColour fires no callback in any of the eight cases.
        EXPECT_TRUE (reported.isEmpty());
    }

    TEST_F (PickerFixture, UnknownColourThenAClickSelectsAndReportsOnce)
    {
        for (int i = 0; i < ColourPicker::numSwatches; ++i)
        {
            SCOPED_TRACE (swatchNames[i]);
            reported.clear();
            // "ABCDEF" matches no swatch, so each click starts with nothing on.
            picker.setSelectedColour ("ABCDEF");
            ASSERT_EQ (selectedSwatches(), "");

            clickSwatch (i);
            EXPECT_EQ (selectedSwatches(), swatchNames[i]);
            // Exactly one report, carrying the clicked swatch's hex.
            EXPECT_EQ (reported, juce::StringArray (ColourPicker::getSwatchHex (i)));
            EXPECT_EQ (picker.getSelectedColour(), ColourPicker::getSwatchHex (i));
        }
    }

    TEST_F (PickerFixture, EveryClickReportsExactlyOneColour)
    {
        // Starts on red; the clicks then go to green (index 4), green again, then white.
        picker.setSelectedColour (paletteRed);

        clickSwatch (4);
        EXPECT_EQ (reported.joinIntoString (","), "03A598");
        EXPECT_EQ (selectedSwatches(), "Green");

        // Clicking the swatch that is already selected still reports, so the same hex appears
        // twice and the selection stays.
        clickSwatch (4);
        EXPECT_EQ (reported.joinIntoString (","), "03A598,03A598");
        EXPECT_EQ (selectedSwatches(), "Green");

        clickSwatch (0);
        EXPECT_EQ (reported.joinIntoString (","), "03A598,03A598,FFFFFF");
        EXPECT_EQ (selectedSwatches(), "White");
    }

    TEST_F (PickerFixture, WithoutCallbackAClickStillSelects)
    {
        // With the callback cleared, a click must still select.
        picker.onColourChange = nullptr;
        clickSwatch (3);
        EXPECT_EQ (selectedSwatches(), "Blue");
        EXPECT_EQ (picker.getSelectedColour(), paletteBlue);
    }

    TEST (ColourPickerLayout, SwatchBoundsForWidthAndCaption)
    {
        // top is every swatch's y, cell is the x step and size is the square's side. Width 184
        // gives cell 30 and size 24, and width 300 gives cell 50 and size 40. A caption pushes the
        // swatches down to y 26, and widths 5 and 0 collapse them to empty squares at x 0.
        struct Case { const char* caption; int width; int top; int cell; int size; };
        const Case cases[] = {
            { "Colour", 184, 26, 30, 24 },
            { "", 184, 0, 30, 24 },
            { "Colour", 300, 26, 50, 40 },
            { "Colour", 5, 26, 0, 0 },
            { "", 0, 0, 0, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + " '" + c.caption + "'");
            ColourPicker picker (c.caption);
            picker.setBounds (0, 0, c.width, 55);
            for (int k = 0; k < ColourPicker::numSwatches; ++k)
                EXPECT_EQ (picker.getSwatch (k).getBounds(), juce::Rectangle<int> (k * c.cell, c.top, c.size, c.size)) << k;
        }
    }

    TEST (ColourPickerDrawing, FrameMarksTheSelectedSwatch)
    {
        ColourPicker picker ("");
        // An empty caption and a height of 30 put the swatches at the top with no caption offset.
        picker.setBounds (0, 0, 184, 30);
        picker.setSelectedColour (paletteBlue);

        // The snapshot is taken at scale 1, so image pixels equal component coordinates.
        const auto image = picker.createComponentSnapshot (picker.getLocalBounds(), true, 1.0f);
        const auto blue = picker.getSwatch (3).getBounds();
        const auto red = picker.getSwatch (1).getBounds();

        // Frame between 1 and 3 px from the edge; the filling starts at 4 px.
        EXPECT_EQ (image.getPixelAt (blue.getX() + 2, blue.getCentreY()).getARGB(), 0xFF529DECu);
        // The same 2-px inset on an unselected swatch must be transparent.
        EXPECT_EQ (image.getPixelAt (red.getX() + 2, red.getCentreY()).getAlpha(), 0) << "no frame when not selected";
        EXPECT_EQ (image.getPixelAt (red.getCentreX(), red.getCentreY()).getARGB(), 0xFFF45C51u);
        EXPECT_EQ (image.getPixelAt (blue.getCentreX(), blue.getCentreY()).getARGB(), 0xFF529DECu);
        // Swatch 5 spans x 150 to 173, so x 183 lies past every swatch and must stay transparent.
        EXPECT_EQ (image.getPixelAt (184 - 1, 2).getAlpha(), 0) << "the picker fills no background";
    }
}
