#include "library/LibraryEntryReader.h"
#include "device/SafeJson.h"
#include "presets/PresetTransfers.h"
#include "snapshots/SnapshotBackup.h"

#include <filesystem>

namespace
{
    // Only a regular file is opened: a named pipe would wait for a writer
    // forever, and a device could hand out bytes without end.
    bool isRegularFile (const juce::File& file)
    {
        std::error_code error;
        return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    }
}

juce::int64 LibraryEntryReader::limitFor (LibraryEntry::Kind kind)
{
    return kind == LibraryEntry::Kind::preset ? PresetTransfers::maximumPresetBytes : SnapshotBackup::maxFileBytes;
}

LibraryEntry LibraryEntryReader::read (const juce::File& file)
{
    return read (file, file.getSize(), file.getLastModificationTime());
}

LibraryEntry LibraryEntryReader::read (const juce::File& file, juce::int64 size, juce::Time modified)
{
    LibraryEntry entry;
    entry.file = file;
    entry.size = size;
    entry.modified = modified;
    entry.state = LibraryEntry::State::unreadable;

    if (! LibraryEntry::kindOf (file, entry.kind))
        return entry;

    const auto limit = limitFor (entry.kind);
    if (size > limit)
    {
        entry.state = LibraryEntry::State::tooLarge;
        return entry;
    }

    if (! isRegularFile (file))
        return entry;

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return entry;

    // One byte past the limit tells a file that grew since it was listed.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit + 1));
    if (stream.getStatus().failed())
        return entry;

    if (static_cast<juce::int64> (bytes.getSize()) > limit)
    {
        entry.state = LibraryEntry::State::tooLarge;
        return entry;
    }

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto length = static_cast<int> (bytes.getSize());
    if (! juce::CharPointer_UTF8::isValidString (data, length))
    {
        entry.state = LibraryEntry::State::foreign;
        return entry;
    }

    judge (juce::String::fromUTF8 (data, length), entry);
    return entry;
}

void LibraryEntryReader::judge (const juce::String& text, LibraryEntry& entry)
{
    entry.state = LibraryEntry::State::foreign;
    entry.count = 0;

    if (entry.kind == LibraryEntry::Kind::backup)
    {
        // The restore's own reading, so the list calls a backup what the restore takes.
        juce::Array<SnapshotRecord> records;
        if (SnapshotBackup::parse (text, records).wasOk())
        {
            entry.state = LibraryEntry::State::ok;
            entry.count = records.size();
        }
        return;
    }

    // A preset is the controller's document: an object with its list of controls.
    juce::var document;
    if (SafeJson::parse (text, document).failed() || ! document.isObject())
        return;

    if (const auto* controls = document.getProperty ("controls", {}).getArray())
    {
        entry.state = LibraryEntry::State::ok;
        entry.count = controls->size();
    }
}
