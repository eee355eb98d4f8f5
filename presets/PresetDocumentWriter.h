#pragma once

#include "presets/ControlList.h"

// Writes the control edits of a ControlList back into the text of the preset
// document the list was loaded from. Only the edited values change: an edited
// control's element of "controls" gets its new "name" and/or "color" (added at
// the end of the element when it had none), a removed control's element is
// taken out of the array, and every other byte of the document (other keys,
// their order, number formats, white space, escapes) stays as it was.
//
// A plain class with no state; any thread.
class PresetDocumentWriter
{
public:
    struct Outcome
    {
        bool ok = false;
        juce::String text;         // the rewritten document when ok
        int editedControls = 0;    // elements changed or removed
        juce::String error;        // why nothing could be written, when not ok
    };

    // The list's edits written into the document text it was loaded from.
    static Outcome writeEdits (const ControlList& list);

    // The same with the parts given separately: `loaded` are the records as the
    // document gave them (one per element of "controls", in order) and `current`
    // the same records after editing.
    static Outcome writeEdits (const juce::String& documentText,
                               const juce::Array<ControlRecord>& loaded,
                               const juce::Array<ControlRecord>& current);
};
