/*
 * Keeps two parallel arrays of ControlRecord: records, which edits overwrite in place, and loaded,
 * the untouched copy. append fills both together, so index i means the same element in each. load
 * and loadDocument build a fresh list and swap it in, so a failed parse leaves the current list
 * whole. hasEdits compares the pairs, and indexAt searches from the end.
 */
#include "presets/ControlList.h"
#include "device/ClampedInt.h"
#include "device/SafeJson.h"

void ControlList::clear()
{
    records.clear();
    loaded.clear();
    documentText.clear();
}

bool ControlList::parse (const juce::String& text)
{
    juce::var document;
    if (SafeJson::parse (text, document).failed())
        return false;

    append (document);
    return true;
}

void ControlList::append (const juce::var& document)
{
    // A document with no "controls" array adds nothing, and parse still reports success.
    const auto* controls = document.getProperty ("controls", {}).getArray();
    if (controls == nullptr)
        return;

    records.ensureStorageAllocated (records.size() + controls->size());
    loaded.ensureStorageAllocated (loaded.size() + controls->size());

    for (const auto& element : *controls)
    {
        ControlRecord record;
        // In 64 bits, so the int minimum has a predecessor; the remainder keeps
        // the sign of id - 1: id 0 gives -1.
        const auto id = ClampedInt::fromVar (element.getProperty ("id", 0));
        // For example, id 37 gives slot 0 and id 36 gives slot 35.
        record.slotIndex = static_cast<int> ((juce::int64 (id) - 1) % 36);
        record.page = ClampedInt::minusOne (ClampedInt::fromVar (element.getProperty ("pageId", 0)));
        record.colour = element.getProperty ("color", {}).toString();
        record.name = element.getProperty ("name", {}).toString();
        record.type = element.getProperty ("type", {}).toString();
        // Every record starts present; only setRecord can mark a removal.
        record.present = true;
        loaded.add (record);
        records.add (std::move (record));
    }
}

bool ControlList::load (const juce::String& text)
{
    ControlList fresh;
    if (! fresh.parse (text))
        return false;

    // Swapping hands the old arrays to fresh, which drops them at the end of the call.
    records.swapWith (fresh.records);
    loaded.swapWith (fresh.loaded);
    documentText = text;
    return true;
}

void ControlList::loadDocument (const juce::var& document, const juce::String& text)
{
    ControlList fresh;
    fresh.append (document);
    records.swapWith (fresh.records);
    loaded.swapWith (fresh.loaded);
    documentText = text;
}

bool ControlList::hasEdits() const
{
    // Relies on both arrays having the same length, which holds because only append adds and
    // setRecord replaces in place. Type, page and slot are not compared.
    for (int i = 0; i < records.size(); ++i)
    {
        const auto& now = records.getReference (i);
        const auto& before = loaded.getReference (i);

        if (! now.present || now.name != before.name || now.colour != before.colour)
            return true;
    }

    return false;
}

int ControlList::indexAt (int page, int slot) const
{
    // Runs backwards, so of two present controls at one place the later wins; removed records are
    // skipped.
    for (int i = records.size(); --i >= 0;)
    {
        const auto& record = records.getReference (i);
        if (record.present && record.page == page && record.slotIndex == slot)
            return i;
    }

    return -1;
}
