#pragma once

#include "presets/PresetTransfers.h"
#include "widgets/UserDialogs.h"

#include <utility>
#include <vector>

// The user's side of the preset tab's "Load preset", "Send to controller" and
// "Save preset as...": the file choosers, the messages, and what the user is
// told when an upload ends. PresetTransfers does the work. Message thread only;
// each call returns when its dialogs are over.
class PresetTransferFlow : private juce::AsyncUpdater
{
public:
    // Both outlive the flow.
    PresetTransferFlow (PresetTransfers& transfers, UserDialogs& dialogs);
    ~PresetTransferFlow() override;

    void loadPresetFile();
    void sendEdits (const ControlList& list, const juce::String& presetName);
    // With the controller's preset (a list holding a document), the user is
    // first shown what sending would change on it, control by control, and
    // asked; declining sends nothing.
    void sendPreset (const ControlList& list, const juce::String& presetName, const ControlList* onController = nullptr);
    // The lines of that question at most, the rest counted.
    static constexpr int maxListedChanges = 12;
    void savePresetAs (const ControlList& list, const juce::String& presetName);

    // Where "Save preset as..." offers to save: the library folder; Documents when unset.
    std::function<juce::File()> libraryFolder;

    static const juce::String loadTitle, sendTitle, saveTitle, notConnectedText, lostConnectionText, restartedText;

private:
    void uploadEnded (const PresetTransfers::UploadEnd& end);
    void tellLater (const juce::String& title, const juce::String& text);
    void handleAsyncUpdate() override;

    PresetTransfers& transfers;
    UserDialogs& dialogs;
    std::vector<std::pair<juce::String, juce::String>> pendingMessages; // title and text, told from the message loop

    JUCE_DECLARE_NON_COPYABLE (PresetTransferFlow)
};
