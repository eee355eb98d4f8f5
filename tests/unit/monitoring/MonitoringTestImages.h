#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Off-screen rendering for the monitoring tests. Each picture is also written
// to the build's test output so a person can look at it.
namespace MonitoringTestImages
{
    inline juce::Image render (juce::Component& component, const juce::String& pngName)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

        const juce::File directory (QUORVELIUM_TEST_OUTPUT_DIR);
        directory.createDirectory();
        const auto file = directory.getChildFile (pngName);
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }

    // Whether any pixel in the area is close to opaque white.
    inline bool hasBrightPixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.9f)
                    return true;

        return false;
    }
}
