/*
 * Writes the Control tab's rows to a file, as raw SysEx or as tab-separated text, chosen from the
 * file's extension. sysExBytes builds the binary form and ControlRowFormat::tabSeparated builds
 * the text, and CheckedFileWrite writes either one.
 */
#include "monitoring/ControlFrameExport.h"
#include "monitoring/ControlRowFormat.h"
#include "device/CheckedFileWrite.h"

std::optional<ControlFrameExport::Format> ControlFrameExport::formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("syx"))
        return Format::sysEx;
    if (file.hasFileExtension ("txt"))
        return Format::text;
    return std::nullopt;
}

juce::Result ControlFrameExport::write (const ControlFrameRows& rows, const juce::File& file)
{
    if (const auto format = formatFor (file))
        return write (rows, file, *format);

    // Any other extension, or none, writes nothing.
    return juce::Result::fail ("Only .syx (the frames) and .txt (the columns) can be written.");
}

juce::Result ControlFrameExport::write (const ControlFrameRows& rows, const juce::File& file, Format format)
{
    if (format == Format::text)
        return CheckedFileWrite::replaceWithText (file, ControlRowFormat::tabSeparated (rows));

    const auto bytes = sysExBytes (rows);
    return CheckedFileWrite::replace (file, bytes.getData(), bytes.getSize());
}

juce::MemoryBlock ControlFrameExport::sysExBytes (const ControlFrameRows& rows)
{
    juce::MemoryOutputStream out;

    for (const auto& row : rows.getRows())
    {
        out.write (row.frame.bytes.data(), row.frame.bytes.size());
        // A cut frame lacks its end, so 0xF7 is added: a row kept as 512 of 3000 bytes goes out as
        // 513 bytes, while complete frames go out as stored.
        if (row.isCut())
            out.writeByte ((char) 0xF7);
    }

    return out.getMemoryBlock();
}
