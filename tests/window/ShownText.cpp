#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

namespace
{
    // Three times larger, grey, light text made dark: what tesseract reads best.
    constexpr int scale = 3;
}

std::vector<ShownText::Word> ShownText::read (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    juce::TemporaryFile captured (".png"), prepared (".png");
    {
        juce::FileOutputStream stream (captured.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return {};
    }

    const auto command = "convert " + captured.getFile().getFullPathName().quoted ('\'')
                       + " -colorspace Gray -negate -resize " + juce::String (scale * 100) + "% "
                       + prepared.getFile().getFullPathName().quoted ('\'')
                       + " && tesseract " + prepared.getFile().getFullPathName().quoted ('\'')
                       + " stdout --psm 11 tsv 2>/dev/null";
    const auto [status, tsv] = WindowTestSupport::runOnDisplay ({}, command);
    if (status != 0)
        return {};

    // level page block paragraph line word left top width height confidence text
    std::vector<Word> words;
    for (const auto& line : juce::StringArray::fromLines (tsv))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() < 12 || fields[0] != "5" || fields[11].trim().isEmpty())
            continue;

        const juce::Rectangle<int> box { fields[6].getIntValue(), fields[7].getIntValue(),
                                         fields[8].getIntValue(), fields[9].getIntValue() };
        words.push_back ({ fields[11].trim(), { box.getX() / scale, box.getY() / scale,
                                                (box.getWidth() + scale - 1) / scale, (box.getHeight() + scale - 1) / scale } });
    }
    return words;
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
