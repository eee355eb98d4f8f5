#pragma once

#include "presets/ControlRecord.h"

// The controls of the current preset, in document order: record i stands for
// element i of the document's "controls". Edits replace records in place; the
// list also keeps them as the document gave them, and the document's text, so
// edits can be told apart and written back. The app's list belongs to
// PresetEditHistory, its one writer; everyone else reads it through a const
// reference. Message thread only.
class ControlList
{
public:
    void clear();

    // Appends the controls of a preset document; false, with the list unchanged,
    // when the text is not JSON.
    bool parse (const juce::String& text);

    // Replaces the list with the controls of a preset document, only if it parses:
    // a broken document leaves the controls as they were, edits included.
    bool load (const juce::String& text);

    // The same for a document that has been parsed already, with its text.
    void loadDocument (const juce::var& document, const juce::String& text = {});

    int size() const noexcept { return records.size(); }
    const ControlRecord& operator[] (int index) const { return records.getReference (index); }
    const juce::Array<ControlRecord>& getRecords() const noexcept { return records; }

    // Record `index` as edited: a new name, a new colour or a removal (present false).
    void setRecord (int index, const ControlRecord& record) { records.getReference (index) = record; }

    // The index of the control shown at that place: of two there, the later,
    // as its tile lies on top; -1 when no control is shown there.
    int indexAt (int page, int slot) const;

    // The records as the document gave them, before any edit.
    const juce::Array<ControlRecord>& getLoadedRecords() const noexcept { return loaded; }

    // The text of the document the list was last replaced from.
    const juce::String& getDocumentText() const noexcept { return documentText; }

    // True while a record differs from what the document gave it: a new name,
    // a new colour or a removal that the controller does not know of yet.
    bool hasEdits() const;

private:
    void append (const juce::var& document);

    juce::Array<ControlRecord> records;
    juce::Array<ControlRecord> loaded;
    juce::String documentText;
};
