#pragma once

#include "presets/OpenedPresetFile.h"
#include "presets/PresetView.h"
#include "widgets/UserDialogs.h"

// The user's side of a preset file opened without the controller: "Open
// preset file...", the file's "Save", the way back to the controller's preset
// and the question before unsaved edits of the file would be lost. The file's
// commands are OpenedPresetFile's; the view is switched between following
// the file's edits and the controller's. Message thread only; each call
// returns when its dialogs are over.
class PresetFileFlow
{
public:
    static const juce::String openTitle, saveTitle, discardTitle, quitTitle, discardText, keepText;

    // All of them outlive the flow.
    PresetFileFlow (OpenedPresetFile& file, PresetEditHistory& controllerEdits, PresetView& view, UserDialogs& dialogs);

    // Chooses a file, checks it, asks before unsaved edits of the open file go, and shows it.
    void openFile();
    // The same for a file chosen elsewhere (the library).
    void openFile (const juce::File& chosen);

    // Writes the shown file's edits back into it.
    void save();

    // Back to the controller's preset, once the user lets unsaved edits go.
    void showController();

    // On a close request: false when the user keeps editing a file with unsaved edits.
    bool mayQuit();

    // The text of the question before unsaved edits of the open file are lost.
    juce::String unsavedEditsText() const;

private:
    bool mayDiscard (const juce::String& title, const juce::String& text);

    OpenedPresetFile& file;
    PresetEditHistory& controllerEdits;
    PresetView& view;
    UserDialogs& dialogs;
    bool asking = false;

    JUCE_DECLARE_NON_COPYABLE (PresetFileFlow)
};
