/*
 * Helpers that window tests use to drive and observe an X display from outside. Shell commands
 * such as xdotool run through TestProcess with DISPLAY set, polling loops wait for conditions, and
 * pixel counters compare captured images. waitUntilSettled and lightsUpUnderPointer build on
 * waitFor and countDifferentPixels and take their images from a caller-supplied capture function.
 */
#include "tests/window/WindowTestSupport.h"
#include "tests/window/TestProcess.h"

#include <cstdlib>

std::pair<int, juce::String> WindowTestSupport::runOnDisplay (const juce::String& display, const juce::String& command)
{
    juce::StringPairArray environment;
    // An empty display name sets DISPLAY empty; ShownText passes one for commands that need no
    // display.
    environment.set ("DISPLAY", display);
    TestProcess process ("/bin/sh", environment, { "-c", command });
    // A command still running after 20 seconds is reported as status -1, and the TestProcess
    // destructor kills it.
    const auto status = process.waitForExit (20000);
    return { status.value_or (-1), process.readStandardOutput() };
}

bool WindowTestSupport::click (const juce::String& display, unsigned long window, juce::Point<int> where, bool withShift)
{
    const auto target = "xdotool mousemove --window " + juce::String (static_cast<juce::int64> (window))
                      + " " + juce::String (where.x) + " " + juce::String (where.y);
    // Shift is held only around the click. xdotool runs the chained commands in order in one
    // process.
    const auto press = withShift ? juce::String (" keydown shift click 1 keyup shift") : juce::String (" click 1");
    return runOnDisplay (display, target + press).first == 0;
}

bool WindowTestSupport::waitFor (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    // The condition is checked before the deadline, so even a time-out of 0 evaluates it once. One
    // more check also follows the last sleep past the deadline.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

bool WindowTestSupport::waitUntilSettled (const std::function<juce::Image()>& capture, int timeoutMilliseconds)
{
    juce::Image previous;
    return waitFor ([&]
    {
        auto current = capture();
        if (! current.isValid())
            return false;

        const auto whole = current.getBounds();
        // A capture counts as painted only if some pixel differs from the top-left one, so a
        // window showing only its fill colour never settles.
        const bool painted = countPixelsNotOf (current, current.getPixelAt (0, 0), whole) > 0;
        // The first capture has no previous one, so settling takes at least two captures. A change
        // of size makes the next pair start over.
        const bool still = previous.isValid() && previous.getBounds() == whole
                           && countDifferentPixels (previous, current, whole) == 0;
        previous = current;
        return painted && still;
    }, timeoutMilliseconds);
}

bool WindowTestSupport::lightsUpUnderPointer (const juce::String& display, unsigned long window, juce::Point<int> target,
                                              juce::Point<int> rest, juce::Rectangle<int> area,
                                              const std::function<juce::Image()>& capture)
{
    const auto pointerTo = [&] (juce::Point<int> where)
    {
        return runOnDisplay (display, "xdotool mousemove --window " + juce::String (static_cast<juce::int64> (window)) + " "
                                      + juce::String (where.x) + " " + juce::String (where.y)).first == 0;
    };
    const auto areaImage = [&] { return capture().getClippedImage (area).createCopy(); };

    // The area must be still with the pointer at rest first, or a highlight fading after the move
    // would count as the window's reaction.
    if (! pointerTo (rest) || ! waitUntilSettled (areaImage, 3000))
        return false;
    const auto plain = areaImage();
    // Any single changed pixel within one second counts as a reaction.
    return pointerTo (target) && waitFor ([&] { return countDifferentPixels (plain, areaImage(), plain.getBounds()) > 0; }, 1000);
}

juce::File WindowTestSupport::saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (QUORVELIUM_TEST_OUTPUT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // JUCE's FileOutputStream writes onto the end of an existing file, so an older screenshot of
    // the same name is deleted first.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (stream.openedOk())
        png.writeImageToStream (image, stream);
    return file;
}

int WindowTestSupport::countPixelsNotOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;
    // The parts of the area outside the image are ignored, and the comparison is exact on all four
    // channels, alpha included.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != colour.getARGB())
                ++count;
    return count;
}

int WindowTestSupport::countBrightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++count;
    return count;
}

int WindowTestSupport::countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    // With tolerance 2, reds of 100 and 102 match while 100 and 103 differ; any one channel past
    // the tolerance marks the pixel.
    const auto differs = [tolerance] (juce::Colour p, juce::Colour q)
    {
        return std::abs ((int) p.getRed() - (int) q.getRed()) > tolerance
            || std::abs ((int) p.getGreen() - (int) q.getGreen()) > tolerance
            || std::abs ((int) p.getBlue() - (int) q.getBlue()) > tolerance
            || std::abs ((int) p.getAlpha() - (int) q.getAlpha()) > tolerance;
    };

    int count = 0;
    // Only the part of the area inside both images is compared, so images of different sizes give
    // a count rather than a rejection.
    const auto clipped = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                ++count;
    return count;
}
