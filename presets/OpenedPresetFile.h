#pragma once

#include "presets/PresetEditHistory.h"

// A preset file opened without the controller: its controls, edited with their
// own undo history (a PresetEditHistory of their own, the list's one writer),
// and the file they are saved back to. Opening and saving are commands with
// no dialog; PresetFileFlow is the user's side. Opening never touches the
// controller, and a file that is refused changes nothing here.
// Message thread only, except read(), which any thread may call.
class OpenedPresetFile
{
public:
    // What opening a file found: the document and its text, or why it is refused.
    struct Reading
    {
        juce::Result result = juce::Result::ok();
        juce::String text;
        juce::var document;
    };

    // Reads and checks a file without opening it: refused when it cannot be
    // read, is larger than PresetTransfers::maximumPresetBytes, is not JSON, or
    // is not an object with a list of controls the edits can be written into.
    static Reading read (const juce::File& file);

    // Opens what read() took from the file, which must have been accepted.
    void open (const juce::File& file, const Reading& reading);

    // read() and open() in one: on a refusal nothing changes.
    juce::Result open (const juce::File& file);

    // Writes the edits back into the file through the checked write; on
    // success the history starts again from what was written, on failure
    // the file and the edits stay as they were.
    juce::Result save();

    // Forgets the file and its edits.
    void close();

    bool isOpen() const noexcept { return file != juce::File(); }
    const juce::File& getFile() const noexcept { return file; }

    // Whether the file holds less than the list shows.
    bool hasUnsavedEdits() const { return isOpen() && edits.getControls().hasEdits(); }

    // The writer the preset view follows while it shows the file.
    PresetEditHistory& getEdits() noexcept { return edits; }
    const ControlList& getControls() const noexcept { return edits.getControls(); }

private:
    PresetEditHistory edits;
    juce::File file;
};
