#include "snapshots/SnapshotBackup.h"
#include "device/CheckedFileWrite.h"
#include "device/SafeJson.h"

#include <set>

juce::Result SnapshotBackup::write (const SnapshotList& list, const juce::File& file)
{
    return CheckedFileWrite::replaceWithText (file, list.toJsonArray());
}

juce::Result SnapshotBackup::read (const juce::File& file, juce::Array<SnapshotRecord>& records)
{
    records.clear();

    if (! file.existsAsFile())
        return juce::Result::fail ("The file does not exist.");
    if (file.getSize() > maxFileBytes)
        return juce::Result::fail ("The file is too large to be a snapshot backup.");

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return juce::Result::fail ("The file could not be read.");

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    if (! juce::CharPointer_UTF8::isValidString (data, static_cast<int> (size)))
        return juce::Result::fail ("The file is not a snapshot backup.");

    return parse (juce::String::fromUTF8 (data, static_cast<int> (size)), records);
}

namespace
{
    bool isWholeNumber (const juce::var& value)
    {
        return value.isInt() || value.isInt64();
    }

    bool isColourText (const juce::String& text)
    {
        return text.isEmpty() || (text.length() == 6 && text.containsOnly ("0123456789ABCDEFabcdef"));
    }
}

juce::Result SnapshotBackup::parse (const juce::String& text, juce::Array<SnapshotRecord>& records)
{
    records.clear();
    const auto notABackup = juce::Result::fail ("The file is not a snapshot backup.");

    juce::var document;
    if (SafeJson::parse (text, document).failed() || ! document.isArray())
        return notABackup;

    juce::Array<SnapshotRecord> read;
    std::set<int> places;

    for (const auto& element : *document.getArray())
    {
        auto* object = element.getDynamicObject();
        if (object == nullptr)
            return notABackup;

        const auto& slot = object->getProperty ("slot");
        const auto& bank = object->getProperty ("bankNumber");
        const auto& name = object->getProperty ("name");
        const auto& color = object->getProperty ("color");

        if (! isWholeNumber (slot) || ! isWholeNumber (bank) || ! name.isString() || ! color.isString()
            || ! isColourText (color.toString()))
            return notABackup;

        const auto slotValue = static_cast<juce::int64> (slot);
        const auto bankValue = static_cast<juce::int64> (bank);
        if (slotValue < 0 || slotValue >= SnapshotList::slotsPerBank || bankValue < 0 || bankValue >= SnapshotList::numBanks)
            return notABackup;

        SnapshotRecord record { static_cast<int> (slotValue), static_cast<int> (bankValue), color.toString(), name.toString() };

        if (! places.insert (record.bankNumber * SnapshotList::slotsPerBank + record.slot).second)
            return juce::Result::fail ("The file holds two snapshots for the same place.");

        read.add (record);
    }

    records.swapWith (read);
    return juce::Result::ok();
}
