/*
 * Checks the four status panels against the DeviceStatus and PresetSummary they show. Each case
 * builds a status or summary, passes it to showDevice or showPreset on fresh panels, and compares
 * the getter texts, also with the static text helpers. Other tests fix child bounds at one panel
 * size, the font and colour of secondary lines, off-screen renders, and how setFreeMemory turns a
 * free percentage into text and a used-share bar value.
 */
#include <gtest/gtest.h>

#include "monitoring/FirmwareInfo.h"
#include "monitoring/Monitor.h"
#include "monitoring/PresetInfo.h"
#include "monitoring/QuorvelInfo.h"
#include "tests/unit/monitoring/MonitoringTestImages.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
    TEST (StatusPanels, ConstructedTexts)
    {
        QuorvelInfo quorvel;
        Monitor monitor;
        FirmwareInfo firmware;
        PresetInfo preset;

        EXPECT_EQ (quorvel.getNameText(), "Quorvelium");
        EXPECT_EQ (quorvel.getSerialText(), "");
        // The hardware line has this text before any device is shown.
        EXPECT_EQ (quorvel.getHardwareText(), "HW version 2.3");
        EXPECT_EQ (monitor.getStatusText(), "");
        EXPECT_EQ (firmware.getVersionText(), "");
        EXPECT_EQ (firmware.updateButton.getButtonText(), "Update");
        // Constructed text is "No preset", while showPreset with nothing read gives lower-case "no
        // preset".
        EXPECT_EQ (preset.getPresetNameText(), "No preset");
        EXPECT_EQ (preset.getMemoryText(), "");
        // No memory report yet, so the bar starts hidden.
        EXPECT_FALSE (preset.isMemoryBarVisible());
    }

    // A device report with serial, version and hardware revision.
    const char* const reportedInfo = R"({"serial":"QV1-0042","versionText":"1.4.2","hwRevision":"HW version 2.4"})";

    struct DeviceCase
    {
        const char* name;
        // Drives the status into the case's state before the panels are shown.
        std::function<void (DeviceStatus&)> arrange;
        const char* serial;
        const char* hardware;
        const char* firmware;
        bool leaveButtonShown;
        const char* state;
    };

    // The panels show what the device reported and say themselves what stands
    // for what it has not reported.
    TEST (StatusPanels, ShowTheDeviceAsReported)
    {
        // Placeholders depend on what happened, not on emptiness. Parsing "{}" gives an empty
        // serial and "Firmware " with nothing after it, not "N/A". reset and a later setConnected
        // clear serial and firmware back to "N/A" but keep the hardware revision. Only update mode
        // shows the leave button.
        const DeviceCase cases[] = {
            { "nothing reported", [] (DeviceStatus&) {}, "serial# N/A", "", "Firmware N/A", false, "Disconnected" },
            { "connected, not yet answered", [] (DeviceStatus& s) { s.setConnected(); },
              "serial# N/A", "", "Firmware N/A", false, "Connected" },
            { "reported", [] (DeviceStatus& s) { s.setConnected(); s.parse (reportedInfo); },
              "QV1-0042", "HW version 2.4", "Firmware 1.4.2", false, "Connected" },
            { "reported without fields", [] (DeviceStatus& s) { s.setConnected(); s.parse ("{}"); },
              "", "", "Firmware ", false, "Connected" },
            { "update mode keeps the identity", [] (DeviceStatus& s) { s.setConnected(); s.parse (reportedInfo); s.setUpdateMode(); },
              "QV1-0042", "HW version 2.4", "Firmware 1.4.2", true, "Update mode" },
            { "unplugged keeps the hardware revision", [] (DeviceStatus& s) { s.setConnected(); s.parse (reportedInfo); s.reset(); },
              "serial# N/A", "HW version 2.4", "Firmware N/A", false, "Disconnected" },
            { "connected again, asked again", [] (DeviceStatus& s) { s.parse (reportedInfo); s.setUpdateMode(); s.setConnected(); },
              "serial# N/A", "HW version 2.4", "Firmware N/A", false, "Connected" },
            { "held by another program", [] (DeviceStatus& s) { s.setInUse(); },
              "serial# N/A", "", "Firmware N/A", false, "In use by another program" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            DeviceStatus status;
            // Fresh panels per case, so nothing carries over between cases.
            c.arrange (status);

            QuorvelInfo quorvel;
            Monitor monitor;
            FirmwareInfo firmware;
            quorvel.showDevice (status);
            monitor.showDevice (status);
            firmware.showDevice (status);

            EXPECT_EQ (quorvel.getNameText(), "Quorvelium");
            EXPECT_EQ (quorvel.getSerialText(), c.serial);
            EXPECT_EQ (quorvel.getHardwareText(), c.hardware);
            EXPECT_EQ (firmware.getVersionText(), c.firmware);
            EXPECT_EQ (firmware.leaveButton.isVisible(), c.leaveButtonShown);
            // Child 1 of FirmwareInfo, the version line, is shown exactly when the leave button is
            // hidden.
            EXPECT_EQ (firmware.getChildComponent (1)->isVisible(), ! c.leaveButtonShown) << "the version line";
            EXPECT_EQ (monitor.getStatusText(), c.state);
            // The static stateText must agree with what the panel shows.
            EXPECT_EQ (Monitor::stateText (status.state), c.state);
        }
    }

    TEST (StatusPanels, ShowThePresetAsRead)
    {
        struct Case { const char* name; std::function<void (PresetSummary&)> arrange; const char* shown; };
        // Text that fails to parse, such as "{", still shows "no preset". A parsed document
        // without a name shows an empty string.
        const Case cases[] = {
            { "none read", [] (PresetSummary&) {}, "no preset" },
            { "named", [] (PresetSummary& s) { s.parse (R"({"name":"Live Set"})"); }, "Live Set" },
            { "without a name", [] (PresetSummary& s) { s.parse (R"({"controls":[]})"); }, "" },
            { "not a document", [] (PresetSummary& s) { s.parse ("{"); }, "no preset" },
            { "reset", [] (PresetSummary& s) { s.parse (R"({"name":"Live Set"})"); s.reset(); }, "no preset" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PresetSummary summary;
            c.arrange (summary);

            PresetInfo preset;
            preset.showPreset (summary);
            EXPECT_EQ (preset.getPresetNameText(), c.shown);
            EXPECT_EQ (PresetInfo::nameText (summary), c.shown);
        }
    }

    TEST (StatusPanels, SecondaryLinesUseSmallGreyFont)
    {
        QuorvelInfo quorvel;
        PresetInfo preset;

        // Children in construction order: icon, then the lines.
        const std::vector<juce::Component*> secondary {
            quorvel.getChildComponent (2), quorvel.getChildComponent (3), preset.getChildComponent (2)
        };

        for (auto* child : secondary)
        {
            auto* label = dynamic_cast<juce::Label*> (child);
            ASSERT_NE (label, nullptr);
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.0f);
            // The colour is compared by exact ARGB value.
            EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xFF778899u);
        }
    }

    struct LayoutCase
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> create;
        int iconWidth;
        int iconHeight;
        std::vector<juce::Rectangle<int>> childBounds; // for a panel 200 wide
    };

    TEST (StatusPanels, ResizedPlacesIconAndLinesAtFixedOffsets)
    {
        constexpr int w = 200;

        // Lines given w - x reach the panel's right edge; Monitor's and FirmwareInfo's first lines
        // are w wide from their offset. FirmwareInfo's fourth child overlaps the version line's
        // slot at (50, 0). PresetInfo's fourth child, the memory bar, spans x 55..134.
        const LayoutCase cases[] = {
            { "Monitor", [] { return std::make_unique<Monitor>(); }, 90, 90,
              { { 6, 5, 32, 32 }, { 47, 0, w, 15 } } },
            { "QuorvelInfo", [] { return std::make_unique<QuorvelInfo>(); }, 29, 40,
              { { 8, 5, 33, 33 }, { 45, 0, w - 45, 20 }, { 45, 20, w - 45, 15 }, { 45, 35, w - 45, 15 } } },
            { "FirmwareInfo", [] { return std::make_unique<FirmwareInfo>(); }, 45, 44,
              { { 6, 5, 36, 36 }, { 50, 0, w, 20 }, { 55, 26, 80, 20 }, { 50, 0, 130, 20 } } },
            { "PresetInfo", [] { return std::make_unique<PresetInfo>(); }, 37, 37,
              { { 8, 5, 32, 32 }, { 50, 0, w - 50, 20 }, { 50, 20, w - 50, 15 }, { 55, 38, 80, 8 } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto panel = c.create();
            panel->setSize (w, 46);

            // The child count is checked first, so the index loop cannot run past the children.
            ASSERT_EQ (panel->getNumChildComponents(), (int) c.childBounds.size());

            for (int i = 0; i < (int) c.childBounds.size(); ++i)
                EXPECT_EQ (panel->getChildComponent (i)->getBounds(), c.childBounds[(size_t) i]) << "child " << i;

            auto* icon = dynamic_cast<juce::ImageComponent*> (panel->getChildComponent (0));
            ASSERT_NE (icon, nullptr);
            // This is the icon image's own size, separate from the box it is placed in, such as
            // Monitor's 90x90 image in a 32x32 box.
            EXPECT_EQ (icon->getImage().getWidth(), c.iconWidth);
            EXPECT_EQ (icon->getImage().getHeight(), c.iconHeight);
        }
    }

    TEST (StatusPanels, RenderedPanelsShowTheirIconOnTheWindowBackground)
    {
        QuorvelInfo quorvel;
        Monitor monitor;
        FirmwareInfo firmware;
        PresetInfo preset;

        DeviceStatus status;
        status.setConnected();
        status.parse (R"({"serial":"serial# 0042-A7","versionText":"1.4.2","hwRevision":"HW version 2.3"})");
        PresetSummary summary;
        summary.parse (R"({"name":"Live set"})");

        quorvel.showDevice (status);
        monitor.showDevice (status);
        firmware.showDevice (status);
        preset.showPreset (summary);
        // 35 % free also makes the memory bar visible in the render.
        preset.setFreeMemory (35);

        const std::pair<juce::Component*, const char*> panels[] = {
            { &quorvel, "QuorvelInfo.png" }, { &monitor, "Monitor.png" },
            { &firmware, "FirmwareInfo.png" }, { &preset, "PresetInfo.png" },
        };

        for (auto [panel, file] : panels)
        {
            SCOPED_TRACE (file);
            panel->setSize (180, 50);
            const auto image = MonitoringTestImages::render (*panel, file);
            const auto background = panel->findColour (juce::ResizableWindow::backgroundColourId);

            // Both bottom corners are expected in the window background colour read from the
            // panel.
            EXPECT_EQ (image.getPixelAt (1, 48), background);
            EXPECT_EQ (image.getPixelAt (178, 48), background);
            // A bright pixel within the icon's bounds shows the icon was drawn.
            EXPECT_TRUE (MonitoringTestImages::hasBrightPixel (image, panel->getChildComponent (0)->getBounds()));
        }
    }

    TEST (StatusPanels, MemoryBarFillsTheUsedShareInOrange)
    {
        PresetInfo preset;
        preset.setSize (180, 50);
        // 25 % free means 75 % used, so the orange covers about 60 of the bar's 80 pixels, to
        // about x 115.
        preset.setFreeMemory (25);

        const auto image = MonitoringTestImages::render (preset, "PresetInfoMemoryBar.png");

        // The bar spans x 55..134; 75 % used fills about the first 60 pixels.
        EXPECT_EQ (image.getPixelAt (60, 42).getARGB(), 0xFFFFA500u);
        EXPECT_EQ (image.getPixelAt (110, 42).getARGB(), 0xFFFFA500u);
        // x 125 lies past the filled share, so it must not be orange.
        EXPECT_NE (image.getPixelAt (125, 42).getARGB(), 0xFFFFA500u);
    }

    // The bar is orange by its own colour: building a panel changes no other slider.
    TEST (PresetInfoTrack, ConstructionLeavesTheDefaultLookAndFeelAlone)
    {
        auto& defaults = juce::LookAndFeel::getDefaultLookAndFeel();
        const auto previous = defaults.findColour (juce::Slider::trackColourId);
        // Black marks the shared default, so any write to it during construction would show.
        defaults.setColour (juce::Slider::trackColourId, juce::Colours::black);

        PresetInfo preset;
        const auto track = defaults.findColour (juce::Slider::trackColourId);
        // The previous colour is put back before any expectation, so a failure cannot leave the
        // shared default changed.
        defaults.setColour (juce::Slider::trackColourId, previous);

        EXPECT_EQ (track.getARGB(), juce::Colours::black.getARGB());
        auto* bar = dynamic_cast<juce::Slider*> (preset.getChildComponent (3));
        ASSERT_NE (bar, nullptr);
        // The bar carries the orange track colour on itself.
        EXPECT_EQ (bar->findColour (juce::Slider::trackColourId).getARGB(), 0xFFFFA500u);
    }

    struct FreeMemoryStep
    {
        // The value passed to setFreeMemory.
        int freePercentage;
        const char* text;
        bool barVisible;
        // The expected slider value: the used share, 100 minus free, not below 0.
        double barValue;
    };

    struct FreeMemoryCase
    {
        const char* name;
        std::vector<FreeMemoryStep> steps;
    };

    TEST (PresetInfoFreeMemory, ShowsFreeShareAsTextAndUsedShareAsBar)
    {
        // Worked: 42 free gives a bar at 58. 150 is printed as is, but the bar is held at 0. Zero
        // or a negative value blanks the text and hides the bar, and leaves the last bar value as
        // it was: 70 stays until 60 free moves it to 40.
        const FreeMemoryCase cases[] = {
            { "typical", { { 42, "42% free RAM", true, 58.0 } } },
            { "one percent", { { 1, "1% free RAM", true, 99.0 } } },
            { "all free", { { 100, "100% free RAM", true, 0.0 } } },
            { "above 100 printed as is, bar clamped", { { 150, "150% free RAM", true, 0.0 } } },
            { "zero blanks", { { 0, "", false, 0.0 } } },
            { "negative blanks", { { -5, "", false, 0.0 } } },
            // Blanking leaves the bar's value alone; a later report shows both again.
            { "blank then again", { { 30, "30% free RAM", true, 70.0 },
                                    { 0, "", false, 70.0 },
                                    { 60, "60% free RAM", true, 40.0 } } },
            { "negative after positive", { { 80, "80% free RAM", true, 20.0 },
                                           { -1, "", false, 20.0 } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // One panel per case, so later steps see the earlier ones' effects.
            PresetInfo preset;

            for (const auto& step : c.steps)
            {
                SCOPED_TRACE (step.freePercentage);
                preset.setFreeMemory (step.freePercentage);

                EXPECT_EQ (preset.getMemoryText(), juce::String (step.text));
                EXPECT_EQ (preset.isMemoryBarVisible(), step.barVisible);
                EXPECT_DOUBLE_EQ (preset.getMemoryBarValue(), step.barValue);
            }
        }
    }
}
