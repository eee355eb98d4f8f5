#pragma once

#include <juce_core/juce_core.h>

// A firmware image read from its file and checked before the controller is
// touched: not empty, a whole number of 1088-byte records, readable to its end,
// and not larger than any controller's flash. Plain value; any thread.
class FirmwareImage
{
public:
    // Far beyond the controller's flash; a bigger file is not firmware for it.
    static constexpr juce::int64 maximumSize = 16 * 1024 * 1024;

    FirmwareImage() = default;

    // The image, or a failed result whose message says what is wrong with the file.
    static juce::Result load (const juce::File& file, FirmwareImage& image);

    // From bytes already in memory, with the same checks.
    static juce::Result fromData (juce::MemoryBlock bytes, FirmwareImage& image);

    bool isEmpty() const noexcept { return bytes.isEmpty(); }
    int getNumRecords() const noexcept;
    size_t getSize() const noexcept { return bytes.getSize(); }
    const juce::uint8* getRecord (int index) const noexcept;

private:
    static juce::Result check (juce::int64 size);

    juce::MemoryBlock bytes;
};
