/*
 * Validates firmware images by size before keeping their bytes, whether they are read from a file
 * or taken from memory. On systems other than Windows, files that are not regular files are ruled
 * out first. Both routes clear the output image first and run the same size check, so a failed
 * result always leaves it empty. Records are then addressed as fixed offsets of recordSize into
 * the stored bytes.
 */
#include "firmware/FirmwareImage.h"

#include "firmware/BootloaderReport.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

juce::Result FirmwareImage::check (juce::int64 size)
{
    // This runs first so that an empty file gets its own message; it would otherwise pass the
    // whole-record test, since 0 is a multiple of 1088.
    if (size == 0)
        return juce::Result::fail ("The file is empty.");

    if (size > maximumSize)
        return juce::Result::fail ("The file is " + juce::File::descriptionOfSizeInBytes (size)
                                   + ", far more than the controller's memory holds.");

    // For example, 2176 bytes is two records and passes; 2177 fails here.
    if (size % (juce::int64) BootloaderReport::recordSize != 0)
        return juce::Result::fail ("The file is " + juce::String (size) + " bytes long, which is not a whole number of "
                                   + juce::String ((int) BootloaderReport::recordSize) + "-byte records.");

    return juce::Result::ok();
}

juce::Result FirmwareImage::load (const juce::File& file, FirmwareImage& image)
{
    // Cleared up front so that every failure return leaves the caller's image empty.
    image = {};

    if (! file.existsAsFile())
        return juce::Result::fail ("The file does not exist.");

   #if ! JUCE_WINDOWS
    // Opening a named pipe would wait for a writer; devices and sockets are no images either.
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return juce::Result::fail ("The file cannot be read: it is not a regular file.");
   #endif

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        return juce::Result::fail ("The file cannot be read: " + stream.getStatus().getErrorMessage());

    const auto size = stream.getTotalLength();
    const auto sizeCheck = check (size);

    if (sizeCheck.failed())
        return sizeCheck;

    juce::MemoryBlock bytes ((size_t) size);

    // After check the size is at most 16 MiB, well below the int range, so the int casts cannot
    // overflow.
    if (stream.read (bytes.getData(), (int) size) != (int) size)
        return juce::Result::fail ("The file could not be read to its end.");

    image.bytes = std::move (bytes);
    return juce::Result::ok();
}

juce::Result FirmwareImage::fromData (juce::MemoryBlock data, FirmwareImage& image)
{
    image = {};
    const auto sizeCheck = check ((juce::int64) data.getSize());

    if (sizeCheck.failed())
        return sizeCheck;

    image.bytes = std::move (data);
    return juce::Result::ok();
}

int FirmwareImage::getNumRecords() const noexcept
{
    return (int) (bytes.getSize() / BootloaderReport::recordSize);
}

const juce::uint8* FirmwareImage::getRecord (int index) const noexcept
{
    jassert (juce::isPositiveAndBelow (index, getNumRecords()));
    return static_cast<const juce::uint8*> (bytes.getData()) + (size_t) index * BootloaderReport::recordSize;
}
