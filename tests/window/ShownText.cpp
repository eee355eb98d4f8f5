/*
 * Reads text off captured images by writing each image to a temporary PNG and running ImageMagick
 * and tesseract through a shell, then maps the results back to the capture's own pixels. read
 * returns words with boxes, and readLine returns whole-line readings of a label's area. showsLine
 * and waitForWord compare both against wanted text through normalised, and waitForWord polls fresh
 * captures of a live window until the word appears.
 */
#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

namespace
{
    // Three times larger, grey, light text made dark: what tesseract reads best.
    constexpr int scale = 3;

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // An invalid image writes no file, and the callers then return empty results without
        // running the tools.
        if (! image.isValid())
            return false;
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
}

std::vector<ShownText::Word> ShownText::read (const juce::Image& image)
{
    juce::TemporaryFile captured (".png"), prepared (".png");
    if (! writePng (image, captured.getFile()))
        return {};

    // Two readings, as grey and as black and white: each finds words the other
    // misses (dim text of a disabled button, small labels).
    const auto in = captured.getFile().getFullPathName().quoted ('\'');
    const auto out = prepared.getFile().getFullPathName().quoted ('\'');
    const auto reading = [&] (const juce::String& extra)
    {
        return "convert " + in + " -colorspace Gray -negate -resize " + juce::String (scale * 100) + "% " + extra + " " + out
             + " && tesseract " + out + " stdout --psm 11 tsv 2>/dev/null";
    };
    // Both readings write the same prepared file and print to the same stdout, so the TSV holds
    // the grey reading's rows followed by the thresholded one's. A word found by both appears
    // twice in the result.
    const auto command = reading ({}) + " && " + reading ("-threshold 50%");
    const auto [status, tsv] = WindowTestSupport::runOnDisplay ({}, command);
    // A failure of either stage, or a time-out in runOnDisplay, makes the status non-zero and
    // drops both readings.
    if (status != 0)
        return {};

    // level page block paragraph line word left top width height confidence text
    std::vector<Word> words;
    for (const auto& line : juce::StringArray::fromLines (tsv))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        // Only level-5 rows are words. The header row, the page, block, paragraph and line rows,
        // and words with blank text are all skipped.
        if (fields.size() < 12 || fields[0] != "5" || fields[11].trim().isEmpty())
            continue;

        const juce::Rectangle<int> box { fields[6].getIntValue(), fields[7].getIntValue(),
                                         fields[8].getIntValue(), fields[9].getIntValue() };
        // Boxes come back in the enlarged image: positions divide down and sizes round up so the
        // box still covers the word. For example, left 301 and width 10 become 100 and 4.
        words.push_back ({ fields[11].trim(), { box.getX() / scale, box.getY() / scale,
                                                (box.getWidth() + scale - 1) / scale, (box.getHeight() + scale - 1) / scale } });
    }
    return words;
}

juce::StringArray ShownText::readLine (const juce::Image& image)
{
    juce::TemporaryFile captured (".png"), prepared (".png");
    if (! writePng (image, captured.getFile()))
        return {};

    // A margin of the area's own background: tesseract misses letters that touch the edge.
    const auto background = "#" + image.getPixelAt (0, 0).toDisplayString (false);
    juce::StringArray readings;
    for (const juce::String extra : { "", "-threshold 50%" })
    {
        const auto command = "convert " + captured.getFile().getFullPathName().quoted ('\'') + " -bordercolor '" + background
                           + "' -border 12 -colorspace Gray -negate -resize " + juce::String (scale * 100) + "% " + extra + " "
                           + prepared.getFile().getFullPathName().quoted ('\'') + " && tesseract "
                           + prepared.getFile().getFullPathName().quoted ('\'') + " stdout --psm 7 2>/dev/null";
        const auto [status, text] = WindowTestSupport::runOnDisplay ({}, command);
        // A failed reading is left out rather than added empty, so the array holds zero, one or
        // two entries.
        if (status == 0)
            readings.add (text.trim());
    }
    return readings;
}

bool ShownText::showsLine (const juce::Image& image, const juce::String& text)
{
    for (const auto& reading : readLine (image))
        if (normalised (reading) == normalised (text))
            return true;
    return false;
}

juce::String ShownText::normalised (const juce::String& text)
{
    return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

std::optional<juce::Rectangle<int>> ShownText::waitForWord (XClient& x, unsigned long window,
                                                            const juce::String& word, int timeoutMilliseconds)
{
    const auto wanted = normalised (word);
    std::optional<juce::Rectangle<int>> found;

    WindowTestSupport::waitFor ([&]
    {
        for (const auto& shown : read (x.capture (window)))
            if (normalised (shown.text) == wanted && (! found || shown.bounds.getY() > found->getY()))
                found = shown.bounds;
        return found.has_value();
    }, timeoutMilliseconds);

    return found;
}
