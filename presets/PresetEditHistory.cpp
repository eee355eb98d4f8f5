/*
 * Turns the view's save and remove requests into undoable steps. Each request builds the record as
 * it should be after the step and passes it, with the current record, into a ReversibleChange
 * whose do and undo both go through apply. apply writes a record back by index and announces
 * controlsEdited. Loading a document replaces the list; documentLoaded forgets the history and
 * says so only when the text differs, while startFrom forgets it silently.
 */
#include "presets/PresetEditHistory.h"
#include "device/ListenerCalls.h"
#include "widgets/ReversibleChange.h"

void PresetEditHistory::save (int page, int slot, const juce::String& name, const juce::String& colour)
{
    const auto index = list.indexAt (page, slot);
    // No control at that page and place: nothing is recorded.
    if (index < 0)
        return;

    auto after = list[index];
    const auto renamed = after.name != name;
    const auto recoloured = after.colour != colour;
    // When both name and colour change, or neither does, the step is labelled "change of". When
    // only the name changes, it reads e.g. "rename of Cutoff".
    const auto what = renamed == recoloured ? "change of " : (renamed ? "rename of " : "recolour of ");
    // An unnamed control is labelled by its type.
    const auto shownName = after.name.isNotEmpty() ? after.name : after.type;
    after.name = name;
    after.colour = colour;
    perform (index, after, what + shownName);
}

void PresetEditHistory::remove (int page, int slot)
{
    const auto index = list.indexAt (page, slot);
    if (index < 0)
        return;

    auto after = list[index];
    const auto shownName = after.name.isNotEmpty() ? after.name : after.type;
    after.name = {};
    after.colour = {};
    // The record keeps its index, so undoing restores the old name and colour at the same place.
    after.present = false;
    perform (index, after, "removal of " + shownName);
}

void PresetEditHistory::perform (int index, const ControlRecord& after, const juce::String& name)
{
    // The "before" Edit copies list[index] as an argument, so it holds the record as it is before
    // this call.
    history.perform (std::make_unique<ReversibleChange<Edit>> ([this] (const Edit& edit) { apply (edit); },
                                                               Edit { index, after }, Edit { index, list[index] }),
                     name);
}

void PresetEditHistory::undo()
{
    history.undo();
}

void PresetEditHistory::redo()
{
    history.redo();
}

void PresetEditHistory::apply (const Edit& edit)
{
    // Steps are only kept for the list they were made on.
    if (juce::isPositiveAndBelow (edit.index, list.size()))
        list.setRecord (edit.index, edit.record);

    announce (&Listener::controlsEdited);
}

void PresetEditHistory::uploadAcknowledged()
{
    // The controller holds the edits now: they are no longer undone here.
    forgetHistory (false);
}

void PresetEditHistory::documentLoaded (const juce::var& document, const juce::String& text)
{
    // The same document read again (a tab switch, a reconnection) changes nothing.
    if (text != list.getDocumentText())
        forgetHistory (true);

    list.loadDocument (document, text);
    announce (&Listener::controlsReplaced);
}

void PresetEditHistory::startFrom (const juce::var& document, const juce::String& text)
{
    // The history is forgotten before loading, with sayWhy false, so historyLost is never sent
    // from here.
    forgetHistory (false);
    list.loadDocument (document, text);
    announce (&Listener::controlsReplaced);
}

void PresetEditHistory::forgetHistory (bool sayWhy)
{
    // historyLost is sent only when forget() returns true and the caller asked for it.
    if (history.forget() && sayWhy)
        announce (&Listener::historyLost);
}

void PresetEditHistory::announce (void (Listener::*event)())
{
    // event is a member-function pointer, so one helper serves all three notifications.
    callListeners (listeners, [event] (Listener& l) { (l.*event)(); });
}
