#pragma once

#include "device/Midi.h"
#include "presets/ControlList.h"
#include "presets/PresetDocumentWriter.h"
#include "presets/PresetLoader.h"

#include <functional>
#include <memory>
#include <optional>

// The preset tab's file and upload commands, with no dialog and no component:
// a preset file loaded into the controller, the edited preset sent back to it,
// the current preset written to a file. Each returns why it could not do its
// work as a sentence the user can read; PresetTransferFlow is the user's side.
// Message thread only. An upload goes on behind its progress window
// (PresetLoader) after the call has returned; onUploadEnded says how it ended.
class PresetTransfers
{
public:
    // Larger preset files are refused before anything is sent.
    static constexpr juce::int64 maximumPresetBytes = 1024 * 1024;

    PresetTransfers (Midi& midi, std::function<bool()> isConnected);
    // Cancels an upload still running.
    ~PresetTransfers();

    // Whether an upload may start now (the controller is connected).
    bool canSend() const { return isConnected(); }

    // The file's text uploaded unchanged. Fails, sending nothing, without the
    // controller, for a file over the limit or one that cannot be read.
    juce::Result uploadFile (const juce::File& file);

    // The document with the list's edits written in, uploaded; nothing is sent
    // (and the result is ok) when the list has no edits.
    juce::Result sendEdits (const ControlList& list, const juce::String& presetName);

    // The list's document with its edits written in, uploaded even without
    // edits: a preset file's, sent to the controller whole.
    juce::Result sendPreset (const ControlList& list, const juce::String& presetName);

    // The document to save: the list's document with its edits written in.
    static PresetDocumentWriter::Outcome documentToSave (const ControlList& list);

    // `file` with ".qpr" added unless it already ends so.
    static juce::File withPresetExtension (const juce::File& file);

    // Replaces the file with the text, UTF-8 without a byte-order mark, through
    // the checked write: on failure the file is left as it was.
    static juce::Result saveDocument (const juce::String& text, const juce::File& file);

    // The whole file as text; nothing when it cannot be opened or read.
    static std::optional<juce::String> readPresetFile (const juce::File& file);

    enum class Source { file, edits };

    struct UploadEnd
    {
        Source source;
        juce::String presetName;
        PresetUpload::Outcome outcome;
        bool connectionRestarted = false;   // a cancelled send left the output stuck, so the ports were opened afresh
    };

    // Called from inside the loader when an upload ends, on the message thread.
    std::function<void (const UploadEnd&)> onUploadEnded;

    // Called when the controller took an upload (a file or the sent edits).
    std::function<void()> onUploadAcknowledged;

    // Uploads show their progress window; tests without a display turn it off.
    bool showUploadWindow = true;

    bool isUploading() const noexcept { return loader != nullptr && loader->isRunning(); }
    // The running upload's loader, or nothing.
    PresetLoader* getLoader() const noexcept { return isUploading() ? loader.get() : nullptr; }

private:
    juce::Result upload (const juce::String& text, const juce::String& presetName, Source source);
    void uploadEnded (PresetLoader::Result result, const juce::String& presetName, Source source);

    Midi& midi;
    std::function<bool()> isConnected;
    std::unique_ptr<PresetLoader> loader;   // kept after its end until the next upload: it ends from inside itself

    JUCE_DECLARE_NON_COPYABLE (PresetTransfers)
};
