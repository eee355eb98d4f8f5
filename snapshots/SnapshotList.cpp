#include "snapshots/SnapshotList.h"
#include "device/ClampedInt.h"
#include "device/SafeJson.h"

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

bool SnapshotList::parse (const juce::String& jsonText)
{
    juce::var document;
    if (SafeJson::parse (jsonText, document).failed())
        return false;

    const auto* elements = document.getArray();
    if (elements == nullptr)
        return false;

    records.ensureStorageAllocated (records.size() + elements->size());

    for (const auto& element : *elements)
    {
        SnapshotRecord record;
        record.slot = ClampedInt::fromVar (element.getProperty ("slot", 0));
        record.name = element.getProperty ("name", {}).toString();
        record.bankNumber = ClampedInt::fromVar (element.getProperty ("bankNumber", 0));
        record.color = element.getProperty ("color", {}).toString();
        record.inUse = true;
        records.add (std::move (record));
    }

    return true;
}

bool SnapshotList::load (const juce::String& jsonText)
{
    SnapshotList fresh;
    if (! fresh.parse (jsonText))
        return false;

    records.swapWith (fresh.records);
    return true;
}

SnapshotRecord& SnapshotList::find (int bankNumber, int slot)
{
    for (auto& record : records)
        if (record.slot == slot && record.bankNumber == bankNumber)
            return record;

    // A missing record reads as an empty snapshot at the place asked for.
    fallback = { slot, bankNumber, {}, {}, false };
    return fallback;
}

SnapshotRecord* SnapshotList::findInList (int bankNumber, int slot)
{
    for (auto& record : records)
        if (record.slot == slot && record.bankNumber == bankNumber)
            return &record;

    return nullptr;
}

juce::String SnapshotList::toJson (int bankNumber, int slot)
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
        if (record.inUse)
            elements.add (toVar (record));

    return withJsonEscapesOnly (juce::JSON::toString (juce::var (elements)));
}

juce::String SnapshotList::toJson (const SnapshotRecord& record)
{
    return withJsonEscapesOnly (juce::JSON::toString (toVar (record)));
}
