/*
 * Protects unsent edits from documents that arrive from the controller. A document that would
 * leave the edits intact goes at once to the replace callback. One that would lose them is kept in
 * pending, and on an async update the user is asked through dialogs whether to discard them. Text
 * equal to the list's document, or text already declined, is ignored. asking blocks nested
 * questions, and declined keeps a refused text so the same document is not asked about again.
 */
#include "presets/PresetEditKeeper.h"

#include <utility>

PresetEditKeeper::PresetEditKeeper (const ControlList& l, UserDialogs& d, std::function<void (const juce::String&)> r)
    : list (l), dialogs (d), replace (std::move (r))
{
}

PresetEditKeeper::~PresetEditKeeper()
{
    // Cancelled so that no pending update reaches a destroyed keeper.
    cancelPendingUpdate();
}

bool PresetEditKeeper::editsAreOn (const juce::String& documentText) const
{
    return documentText == list.getDocumentText() || documentText == declined;
}

// True when the list has no edits, when the text is not a preset, or when the text would give back
// exactly the present records in order. Records match on slot, page, name, colour and type.
bool PresetEditKeeper::replacesWithoutLoss (const juce::String& documentText) const
{
    if (! list.hasEdits())
        return true;

    // A text that is not a preset replaces nothing, so it loses nothing either.
    ControlList incoming;
    if (! incoming.parse (documentText))
        return true;

    // The edited controls, in order, as the document would give them back.
    juce::Array<ControlRecord> edited;
    for (const auto& record : list.getRecords())
        if (record.present)
            edited.add (record);

    if (edited.size() != incoming.size())
        return false;

    for (int i = 0; i < edited.size(); ++i)
    {
        const auto& a = edited.getReference (i);
        const auto& b = incoming[i];
        if (a.slotIndex != b.slotIndex || a.page != b.page || a.name != b.name || a.colour != b.colour || a.type != b.type)
            return false;
    }

    return true;
}

void PresetEditKeeper::documentArrived (const juce::String& documentText)
{
    // While a question is open, every document goes straight to pending.
    if (! asking)
    {
        if (replacesWithoutLoss (documentText))
        {
            pending.clear();
            declined.clear();
            replace (documentText);
            return;
        }

        if (editsAreOn (documentText))
        {
            pending.clear();
            return;
        }
    }

    // While the question is open only the newest document counts.
    pending = documentText;
    // One async update is queued at a time; documents arriving during the question only overwrite
    // pending.
    if (! asking)
        triggerAsyncUpdate();
}

void PresetEditKeeper::handleAsyncUpdate()
{
    if (pending.isEmpty() || asking)
        return;

    // The list may have changed since the document came.
    if (replacesWithoutLoss (pending))
    {
        replace (std::exchange (pending, {}));
        declined.clear();
        return;
    }

    if (editsAreOn (pending))
    {
        pending.clear();
        return;
    }

    // asking is set around the call, so documentArrived, if called during it, only updates
    // pending.
    asking = true;
    const auto discard = dialogs.ask (questionTitle, questionText, discardText, keepText);
    asking = false;

    // pending may have been replaced while the question was open; the newest text is the one acted
    // on.
    const auto newest = std::exchange (pending, {});
    if (discard)
    {
        declined.clear();
        replace (newest);
    }
    else if (replacesWithoutLoss (newest))
    {
        replace (newest);
    }
    else if (! editsAreOn (newest))
    {
        declined = newest;
    }
}
