#pragma once

#include "emulator/StoredSnapshot.h"
#include "emulator/VirtualSnapshotStore.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <optional>

// What the virtual controller holds: its identity, the free memory it reports,
// the loaded preset, the snapshot store and the selected bank. Changing it
// announces nothing (the controller's front panel does). All operations are
// thread-safe, each one on its own.
class VirtualControllerState
{
public:
    // Memory for the loaded preset; the free percentage is what the preset leaves.
    static constexpr int presetMemoryBytes = 65536;

    // As it leaves the factory (FactoryContent).
    VirtualControllerState();

    juce::String getSerial() const;
    juce::String getVersionText() const;
    juce::String getHwRevision() const;
    void setIdentity (const juce::String& serial, const juce::String& versionText, const juce::String& hwRevision);

    // Only the version, as a firmware update changes it.
    void setVersionText (const juce::String& versionText);

    int getFreePercentage() const;
    // Holds until the next preset is loaded, which recomputes it.
    void setFreePercentage (int percentage);

    juce::String getPresetName() const;
    juce::String getPresetDocument() const;
    // False, changing nothing, unless the text is a JSON object.
    bool setPresetDocument (const juce::String& document);

    // As setPresetDocument, for a preset the app uploaded: the lines the
    // firmware logs for it (its name, and each control that kept its place but
    // got another name, eight at the most); nothing when it was not taken.
    std::optional<juce::StringArray> takeUploadedPreset (const juce::String& document);

    int getSelectedBank() const;
    bool setSelectedBank (int bank);

    std::optional<StoredSnapshot> getSnapshot (int bank, int slot) const;
    bool setSnapshot (int bank, int slot, const StoredSnapshot& snapshot);
    void clearSnapshots();
    int getSnapshotCount() const;

    // Any change of the store as one step: `change` runs under the state's
    // lock and must not call back into the state. Returns what it returns.
    bool changeSnapshots (const std::function<bool (VirtualSnapshotStore&)>& change);

    // The preset's controls, as someone at the device changes them: false when
    // the preset has none or `index` is outside them.
    int getNumControls() const;
    bool setControlProperty (int index, const juce::Identifier& property, const juce::var& value);

    // The documents the controller answers with, in its compact JSON.
    juce::String deviceInfoJson() const;
    juce::String memoryJson() const;
    juce::String snapshotListJson() const;

private:
    bool replacePreset (const juce::String& document); // expects `lock` to be held
    void recomputeFreePercentage();                    // expects `lock` to be held

    mutable std::mutex lock;
    juce::String serial, versionText, hwRevision;
    int freePercentage = 0;
    juce::var preset;
    VirtualSnapshotStore snapshots;
    int selectedBank = 0;

    JUCE_DECLARE_NON_COPYABLE (VirtualControllerState)
};
