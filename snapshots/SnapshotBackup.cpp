/*
 * Reads and writes snapshot backup files. read() checks that the file exists and its size before
 * loading it. readBytes() refuses oversized bytes, bytes with a NUL and bytes that are not UTF-8.
 * parse() checks the JSON array entry by entry. Every reading path clears the records first and
 * fills them only on full success. write() stores the list's JSON array through the checked file
 * write.
 */
#include "snapshots/SnapshotBackup.h"
#include "device/CheckedFileWrite.h"
#include "device/SafeJson.h"

#include <cstring>
#include <set>

namespace
{
    juce::Result tooLarge()
    {
        return juce::Result::fail ("The file is too large to be a snapshot backup (more than "
                                   + juce::File::descriptionOfSizeInBytes (SnapshotBackup::maxFileBytes) + ").");
    }

    juce::Result notABackup (const juce::String& why)
    {
        return juce::Result::fail ("The file is not a snapshot backup: " + why + ".");
    }
}

juce::Result SnapshotBackup::write (const SnapshotList& list, const juce::File& file)
{
    // The checked write's failure message is passed up unchanged.
    return CheckedFileWrite::replaceWithText (file, list.toJsonArray());
}

juce::Result SnapshotBackup::read (const juce::File& file, juce::Array<SnapshotRecord>& records)
{
    // Cleared first, so every failure below leaves no records.
    records.clear();

    if (! file.existsAsFile())
        return juce::Result::fail ("The file does not exist.");
    // The size is checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > maxFileBytes)
        return tooLarge();

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return juce::Result::fail ("The file could not be read.");

    return readBytes (bytes.getData(), bytes.getSize(), records);
}

juce::Result SnapshotBackup::readBytes (const void* data, size_t size, juce::Array<SnapshotRecord>& records)
{
    records.clear();

    // Checked again because readBytes is also called directly, without read().
    if (size > static_cast<size_t> (maxFileBytes))
        return tooLarge();

    // An empty file has no bytes to look at (and maybe no pointer to them).
    if (size == 0)
        return parse ({}, records);

    // JUCE's UTF-8 check stops at a NUL and would pass what follows it unread.
    const auto* text = static_cast<const char*> (data);
    // The cast to int cannot overflow: size is at most maxFileBytes, 1 MiB.
    const auto length = static_cast<int> (size);
    // Any NUL refuses the bytes before the UTF-8 check can stop at it.
    if (std::memchr (text, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (text, length))
        return notABackup ("it is not text");

    return parse (juce::String::fromUTF8 (text, length), records);
}

namespace
{
    bool isWholeNumber (const juce::var& value)
    {
        // Only integers count: a number with a fraction, or a text, is refused.
        return value.isInt() || value.isInt64();
    }

    bool isColourText (const juce::String& text)
    {
        // An empty colour is accepted; otherwise exactly six hex digits in either case, such as
        // "ff8000".
        return text.isEmpty() || (text.length() == 6 && text.containsOnly ("0123456789ABCDEFabcdef"));
    }
}

juce::Result SnapshotBackup::parse (const juce::String& text, juce::Array<SnapshotRecord>& records)
{
    records.clear();

    juce::var document;
    // A JSON failure and a document that is not an array give the same message.
    if (SafeJson::parse (text, document).failed() || ! document.isArray())
        return notABackup ("it is not a list of snapshots");

    // Entries collect in a local array and are swapped in only at the end, so the caller's records
    // stay empty on any failure.
    juce::Array<SnapshotRecord> read;
    std::set<int> places;

    for (const auto& element : *document.getArray())
    {
        // Entries count from 1 in messages; read grows by one per accepted entry, so this is the
        // entry's index plus 1.
        const auto entry = "entry " + juce::String (read.size() + 1);
        auto* object = element.getDynamicObject();
        if (object == nullptr)
            return notABackup (entry + " is not a snapshot");

        // A missing property gives a void var, which fails the type checks below.
        const auto& slot = object->getProperty ("slot");
        const auto& bank = object->getProperty ("bankNumber");
        const auto& name = object->getProperty ("name");
        const auto& color = object->getProperty ("color");

        if (! isWholeNumber (slot) || ! isWholeNumber (bank) || ! name.isString() || ! color.isString()
            || ! isColourText (color.toString()))
            return notABackup (entry + " is not a snapshot");

        // The range is checked on the 64-bit value, so a huge number cannot wrap into range when
        // narrowed to int.
        const auto slotValue = static_cast<juce::int64> (slot);
        const auto bankValue = static_cast<juce::int64> (bank);
        if (slotValue < 0 || slotValue >= SnapshotList::slotsPerBank || bankValue < 0 || bankValue >= SnapshotList::numBanks)
            return notABackup (entry + " names a place the controller does not have");

        SnapshotRecord record { static_cast<int> (slotValue), static_cast<int> (bankValue), color.toString(), name.toString() };

        // With S slots per bank, bank b and slot s map to b*S + s; since the slot is below S, each
        // place has its own key, and a repeated key means a duplicate.
        if (! places.insert (record.bankNumber * SnapshotList::slotsPerBank + record.slot).second)
            return juce::Result::fail ("The file holds two snapshots for the same place.");

        read.add (record);
    }

    records.swapWith (read);
    return juce::Result::ok();
}
