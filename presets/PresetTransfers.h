#pragma once

#include "widgets/UserDialogs.h"
#include "presets/ControlList.h"
#include "presets/PresetLoader.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the preset tab's buttons start: a preset file loaded into the
// controller, the edited preset sent back to it, the current preset saved as
// a file. Each tells the user when it cannot do its work.
// Message thread only. Each call returns when its dialogs are over; an upload
// goes on behind its progress window (PresetLoader) after the call has
// returned, and what became of it is told once it is over.
class PresetTransfers : private juce::AsyncUpdater
{
public:
    // Larger preset files are refused before anything is sent.
    static constexpr juce::int64 maximumPresetBytes = 1024 * 1024;

    PresetTransfers (Midi& midi, UserDialogs& dialogs, std::function<bool()> isConnected);
    // Cancels an upload still running.
    ~PresetTransfers() override;

    // "Load preset": the file chooser, then the file's text uploaded unchanged.
    void loadPresetFile();

    // "Send to controller": the document with the list's edits written in.
    void sendEdits (const ControlList& list, const juce::String& presetName);

    // "Save preset as...": the document with the list's edits as a UTF-8 file.
    void savePresetAs (const ControlList& list, const juce::String& presetName);

    // Called when the controller took an upload (a file or the sent edits), from the message loop.
    std::function<void()> onUploadAcknowledged;

    // Uploads show their progress window; tests without a display turn it off.
    bool showUploadWindow = true;

    bool isUploading() const noexcept { return loader != nullptr && loader->isRunning(); }
    // The running upload's loader, or nothing.
    PresetLoader* getLoader() const noexcept { return isUploading() ? loader.get() : nullptr; }

    // The whole file as text; nothing when it cannot be opened or read.
    static std::optional<juce::String> readPresetFile (const juce::File& file);

    static const juce::String loadTitle, sendTitle, saveTitle, notConnectedText, lostConnectionText, restartedText;

private:
    // The document text to send or save, or nothing after telling the user why.
    std::optional<juce::String> documentWithEdits (const ControlList& list, const juce::String& title);
    void upload (const juce::String& text, const juce::String& presetName, const juce::String& title);
    void uploadEnded (PresetLoader::Result result, const juce::String& presetName, const juce::String& title);
    void tellLater (const juce::String& title, const juce::String& text);
    void handleAsyncUpdate() override;

    Midi& midi;
    UserDialogs& dialogs;
    std::function<bool()> isConnected;

    std::unique_ptr<PresetLoader> loader;   // kept after its end until the next upload: it ends from inside itself
    std::vector<std::pair<juce::String, juce::String>> pendingMessages; // title and text, told from the message loop

    JUCE_DECLARE_NON_COPYABLE (PresetTransfers)
};
