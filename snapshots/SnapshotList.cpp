#include "snapshots/SnapshotList.h"
#include "device/ClampedInt.h"
#include "device/SafeJson.h"

#include <map>
#include <utility>

namespace
{
    // JUCE's writer escapes BEL as \a, which is not JSON: a strict reader, the
    // device's or ours, would refuse the whole snapshot.
    juce::String withJsonEscapesOnly (const juce::String& json)
    {
        if (! json.contains ("\\a"))
            return json;

        juce::String out;
        out.preallocateBytes (json.getNumBytesAsUTF8() + 16);

        for (auto p = json.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c != '\\' || p.isEmpty())
            {
                out += juce::String::charToString (c);
                continue;
            }

            // Every backslash in the writer's output starts a two-character escape.
            const auto escaped = p.getAndAdvance();
            out += escaped == 'a' ? juce::String ("\\u0007") : "\\" + juce::String::charToString (escaped);
        }

        return out;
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

    return -1;
}

bool SnapshotList::load (const juce::String& jsonText)
{
    juce::var document;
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
        record.slot = ClampedInt::fromVar (element.getProperty ("slot", 0));
        record.name = element.getProperty ("name", {}).toString();
        record.bankNumber = ClampedInt::fromVar (element.getProperty ("bankNumber", 0));
        record.color = element.getProperty ("color", {}).toString();

        const auto [entry, isNew] = indexByPlace.insert ({ { record.bankNumber, record.slot }, fresh.size() });
        if (isNew)
            fresh.add (std::move (record));
        else
            fresh.set (entry->second, std::move (record));
    }

    records.swapWith (fresh);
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
    if (from < 0 || ! isValidPosition (fromBank, fromSlot) || ! isValidPosition (toBank, toSlot))
        return false;

    // Both are located before either changes.
    const auto to = indexOf (toBank, toSlot);

    auto& moved = records.getReference (from);
    moved.bankNumber = toBank;
    moved.slot = toSlot;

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

namespace
{
    juce::var toVar (const SnapshotRecord& record)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("slot", record.slot);
        object->setProperty ("name", record.name);
        object->setProperty ("bankNumber", record.bankNumber);
        object->setProperty ("color", record.color);
        return juce::var (object.release());
    }
}

juce::String SnapshotList::toJsonArray() const
{
    juce::Array<juce::var> elements;
    for (const auto& record : records)
        elements.add (toVar (record));

    return withJsonEscapesOnly (juce::JSON::toString (juce::var (elements)));
}

juce::String SnapshotList::toJson (const SnapshotRecord& record)
{
    return withJsonEscapesOnly (juce::JSON::toString (toVar (record)));
}
