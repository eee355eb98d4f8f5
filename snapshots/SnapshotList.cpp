/*
 * Keeps snapshot records with at most one record for each bank and slot place. load parses the
 * controller's JSON and replace rebuilds the records from an array; in both, a later record for a
 * place overwrites the earlier one at its position. store, remove and move each edit a single
 * place, and the toJson functions write records back in a fixed ASCII layout. Every lookup goes
 * through the linear indexOf.
 */
#include "snapshots/SnapshotList.h"
#include "device/ClampedInt.h"
#include "device/SafeJson.h"
#include "protocol/escapeNonAscii.h"
#include "protocol/quoteJson.h"

#include <map>
#include <utility>

namespace
{
    // One record as JUCE's JSON writer lays it out (CR LF lines, two spaces a
    // level), the texts quoted with only JSON escapes and non-ASCII written as
    // \u escapes, so the text is plain ASCII on any platform.
    juce::String recordJson (const SnapshotRecord& record, int indent)
    {
        // With indent 2, as toJsonArray uses, the fields sit four spaces in and the closing brace
        // two; with indent 0 they sit two spaces in and zero.
        const auto inner = juce::String::repeatedString (" ", indent + 2);
        const juce::String newLine ("\r\n");
        return "{" + newLine
             + inner + "\"slot\": " + juce::String (record.slot) + "," + newLine
             + inner + "\"name\": " + escapeNonAscii (quoteJson (record.name)) + "," + newLine
             + inner + "\"bankNumber\": " + juce::String (record.bankNumber) + "," + newLine
             + inner + "\"color\": " + escapeNonAscii (quoteJson (record.color)) + newLine
             + juce::String::repeatedString (" ", indent) + "}";
    }
}

void SnapshotList::clear()
{
    records.clear();
}

int SnapshotList::indexOf (int bankNumber, int slot) const
{
    for (int i = 0; i < records.size(); ++i)
        if (records.getReference (i).slot == slot && records.getReference (i).bankNumber == bankNumber)
            return i;

    // A negative result tells callers that the place is empty.
    return -1;
}

bool SnapshotList::load (const juce::String& jsonText)
{
    juce::var document;
    // Text that fails to parse, or that is not a JSON array, returns false and leaves the records
    // untouched, because fresh replaces them only at the end.
    if (SafeJson::parse (jsonText, document).failed())
        return false;

    const auto* elements = document.getArray();
    if (elements == nullptr)
        return false;

    juce::Array<SnapshotRecord> fresh;
    fresh.ensureStorageAllocated (elements->size());

    // Indexed by place: a long list from outside must not take quadratic time.
    std::map<std::pair<int, int>, int> indexByPlace;

    for (const auto& element : *elements)
    {
        SnapshotRecord record;
        // A missing slot or bankNumber reads as 0, and a missing name or color reads as empty
        // text.
        record.slot = ClampedInt::fromVar (element.getProperty ("slot", 0));
        record.name = element.getProperty ("name", {}).toString();
        record.bankNumber = ClampedInt::fromVar (element.getProperty ("bankNumber", 0));
        record.color = element.getProperty ("color", {}).toString();

        // insert keeps the first index when a place repeats, so two elements for bank 1 slot 3
        // leave one record at the first element's position, holding the second element's fields.
        const auto [entry, isNew] = indexByPlace.insert ({ { record.bankNumber, record.slot }, fresh.size() });
        if (isNew)
            fresh.add (std::move (record));
        else
            fresh.set (entry->second, std::move (record));
    }

    records.swapWith (fresh);
    return true;
}

void SnapshotList::replace (const juce::Array<SnapshotRecord>& newRecords)
{
    // store collapses duplicates in newRecords in the same way: the last record for a place wins.
    records.clearQuick();
    for (const auto& record : newRecords)
        store (record);
}

bool SnapshotList::holdsSameAs (const SnapshotList& other) const
{
    // Order is ignored. With both lists holding one record per place, equal sizes plus a match for
    // every record with the same name and color mean the lists hold the same places.
    if (records.size() != other.records.size())
        return false;

    for (const auto& record : records)
    {
        const auto* theirs = other.findInList (record.bankNumber, record.slot);
        if (theirs == nullptr || theirs->name != record.name || theirs->color != record.color)
            return false;
    }

    return true;
}

void SnapshotList::store (const SnapshotRecord& record)
{
    const auto index = indexOf (record.bankNumber, record.slot);
    if (index < 0)
        records.add (record);
    else
        records.set (index, record);
}

bool SnapshotList::remove (int bankNumber, int slot)
{
    const auto index = indexOf (bankNumber, slot);
    if (index < 0)
        return false;

    records.remove (index);
    return true;
}

bool SnapshotList::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    const auto from = indexOf (fromBank, fromSlot);
    // Nothing changes when the source place is empty or when either place fails isValidPosition.
    if (from < 0 || ! isValidPosition (fromBank, fromSlot) || ! isValidPosition (toBank, toSlot))
        return false;

    // Both are located before either changes.
    const auto to = indexOf (toBank, toSlot);

    auto& moved = records.getReference (from);
    moved.bankNumber = toBank;
    moved.slot = toSlot;

    // Moving bank 1 slot 2 onto a filled bank 1 slot 5 swaps the two records. Moving it onto an
    // empty place leaves slot 2 empty, and moving a record onto its own place changes nothing.
    if (to >= 0 && to != from)
    {
        auto& occupant = records.getReference (to);
        occupant.bankNumber = fromBank;
        occupant.slot = fromSlot;
    }

    return true;
}

SnapshotRecord SnapshotList::find (int bankNumber, int slot) const
{
    if (const auto* record = findInList (bankNumber, slot))
        return *record;

    // A missing record reads as an empty snapshot at the place asked for.
    return { slot, bankNumber, {}, {} };
}

const SnapshotRecord* SnapshotList::findInList (int bankNumber, int slot) const
{
    const auto index = indexOf (bankNumber, slot);
    return index >= 0 ? &records.getReference (index) : nullptr;
}

juce::String SnapshotList::toJson (int bankNumber, int slot) const
{
    return toJson (find (bankNumber, slot));
}

juce::String SnapshotList::toJsonArray() const
{
    // An empty list writes "[]" rather than the multi-line bracketed form.
    if (records.isEmpty())
        return "[]";

    juce::StringArray elements;
    for (const auto& record : records)
        elements.add ("  " + recordJson (record, 2));

    return "[\r\n" + elements.joinIntoString (",\r\n") + "\r\n]";
}

juce::String SnapshotList::toJson (const SnapshotRecord& record)
{
    // A single record at indent 0, which is what the librarian sends for each update.
    return recordJson (record, 0);
}
