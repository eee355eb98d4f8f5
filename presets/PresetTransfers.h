#pragma once

#include "app/UserDialogs.h"
#include "presets/ControlList.h"
#include "presets/PresetUpload.h"

#include <functional>
#include <optional>

// What the preset tab's buttons start: a preset file loaded into the
// controller, the edited preset sent back to it, the current preset saved as
// a file. Each tells the user when it cannot do its work.
// Message thread only; each call returns when its dialogs and upload are over.
class PresetTransfers
{
public:
    using UploadRunner = std::function<PresetUpload::Outcome (Midi& midi, const juce::String& text)>;

    PresetTransfers (Midi& midi, UserDialogs& dialogs, std::function<bool()> isConnected);

    // "Load preset": the file chooser, then the file's text uploaded unchanged.
    void loadPresetFile();

    // "Send to controller": the document with the list's edits written in.
    void sendEdits (const ControlList& list, const juce::String& presetName);

    // "Save preset as...": the document with the list's edits as a UTF-8 file.
    void savePresetAs (const ControlList& list, const juce::String& presetName);

    // Runs one upload; by default in the modal progress window (PresetLoader).
    UploadRunner runUpload;

    // The whole file as text; nothing when it cannot be opened or read.
    static std::optional<juce::String> readPresetFile (const juce::File& file);

    static const juce::String loadTitle, sendTitle, saveTitle, notConnectedText;

private:
    // The document text to send or save, or nothing after telling the user why.
    std::optional<juce::String> documentWithEdits (const ControlList& list, const juce::String& title);
    void upload (const juce::String& text, const juce::String& presetName, const juce::String& title);

    Midi& midi;
    UserDialogs& dialogs;
    std::function<bool()> isConnected;

    JUCE_DECLARE_NON_COPYABLE (PresetTransfers)
};
