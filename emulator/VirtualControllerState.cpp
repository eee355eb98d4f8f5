/*
 * Holds the emulated controller's identity, preset document, selected bank, snapshot store and
 * free-memory percentage behind one mutex, taken by every public method. The preset is kept as a
 * parsed var and written as compact JSON both to answer requests and to measure how much memory it
 * uses. Each change to the preset recomputes the free percentage. Taking an uploaded preset also
 * yields the log lines the firmware would write for it, naming controls that kept their place but
 * were renamed.
 */
#include "emulator/VirtualControllerState.h"

#include "device/ClampedInt.h"
#include "device/SafeJson.h"
#include "emulator/CompactJson.h"
#include "emulator/FactoryContent.h"

namespace
{
    // Changed names the firmware logs for one preset, at the most.
    constexpr int maximumLoggedNames = 8;

    // As ints, clamped: var's own == would convert a huge double to int.
    bool samePlace (const juce::var& a, const juce::var& b)
    {
        // Two controls are at the same place when both their id and their pageId match.
        return ClampedInt::fromVar (a.getProperty ("id", {})) == ClampedInt::fromVar (b.getProperty ("id", {}))
            && ClampedInt::fromVar (a.getProperty ("pageId", {})) == ClampedInt::fromVar (b.getProperty ("pageId", {}));
    }

    // As the firmware logs a preset it has taken: its name, and each control
    // that kept its place but got another name.
    juce::StringArray describeLoad (const juce::var& before, const juce::var& after)
    {
        // The first line always names the new preset, even when neither document has controls.
        juce::StringArray lines { "I preset: loaded \"" + after.getProperty ("name", {}).toString() + "\"" };

        const auto* oldControls = before.getProperty ("controls", {}).getArray();
        const auto* newControls = after.getProperty ("controls", {}).getArray();

        // Without a controls array on either side only the name line is returned.
        if (oldControls == nullptr || newControls == nullptr)
            return lines;

        int logged = 0;

        for (const auto& control : *newControls)
        {
            // For each new control, only the first old control at the same place is compared; a
            // control with no such old one gives no line.
            for (const auto& old : *oldControls)
            {
                if (! samePlace (old, control))
                    continue;

                const auto name = control.getProperty ("name", {}).toString();

                if (name != old.getProperty ("name", {}).toString() && logged++ < maximumLoggedNames)
                    lines.add (juce::String::formatted ("I preset: control %d-%02d named \"",
                                                        ClampedInt::fromVar (control.getProperty ("pageId", 0)),
                                                        ClampedInt::fromVar (control.getProperty ("id", 0)))
                               + name + "\"");
                break;
            }
        }

        return lines;
    }
} // namespace

VirtualControllerState::VirtualControllerState()
    : serial (FactoryContent::serial),
      versionText (FactoryContent::versionText),
      hwRevision (FactoryContent::hwRevision),
      preset (FactoryContent::createPresetDocument())
{
    // The constructor runs before any other thread can see the object, so it fills snapshots and
    // memory without the lock.
    FactoryContent::fillSnapshots (snapshots);
    recomputeFreePercentage();
}

//==============================================================================
juce::String VirtualControllerState::getSerial() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return serial;
}

juce::String VirtualControllerState::getVersionText() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return versionText;
}

juce::String VirtualControllerState::getHwRevision() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return hwRevision;
}

void VirtualControllerState::setIdentity (const juce::String& newSerial, const juce::String& newVersionText,
                                          const juce::String& newHwRevision)
{
    const std::lock_guard<std::mutex> guard (lock);
    serial = newSerial;
    versionText = newVersionText;
    hwRevision = newHwRevision;
}

void VirtualControllerState::setVersionText (const juce::String& newVersionText)
{
    const std::lock_guard<std::mutex> guard (lock);
    versionText = newVersionText;
}

int VirtualControllerState::getFreePercentage() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return freePercentage;
}

void VirtualControllerState::setFreePercentage (int percentage)
{
    const std::lock_guard<std::mutex> guard (lock);
    freePercentage = percentage;
}

//==============================================================================
juce::String VirtualControllerState::getPresetName() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return preset.getProperty ("name", {}).toString();
}

juce::String VirtualControllerState::getPresetDocument() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return CompactJson::toString (preset);
}

bool VirtualControllerState::setPresetDocument (const juce::String& document)
{
    const std::lock_guard<std::mutex> guard (lock);
    return replacePreset (document);
}

std::optional<juce::StringArray> VirtualControllerState::takeUploadedPreset (const juce::String& document)
{
    const std::lock_guard<std::mutex> guard (lock);
    // replacePreset assigns a freshly parsed var, so `before` keeps the old document to compare
    // against.
    const auto before = preset;

    // A document that is refused leaves the preset and free percentage as they were.
    if (! replacePreset (document))
        return std::nullopt;

    return describeLoad (before, preset);
}

bool VirtualControllerState::replacePreset (const juce::String& document)
{
    juce::var parsed;

    // The JSON parser takes an empty text for an empty document, and var calls
    // arrays objects too; the device wants a real object.
    if (! SafeJson::parse (document, parsed).wasOk() || parsed.getDynamicObject() == nullptr)
        return false;

    // Replaced only after the checks above pass.
    preset = parsed;
    recomputeFreePercentage();
    return true;
}

void VirtualControllerState::recomputeFreePercentage()
{
    // Measured on the compact text, the same form the controller sends.
    const auto used = (juce::int64) CompactJson::toString (preset).getNumBytesAsUTF8();
    // Computed in 64 bits so the multiplication by 100 cannot overflow; division truncates, so
    // using a quarter of presetMemoryBytes gives 75, and a document larger than the memory gives a
    // negative value clamped to 0.
    freePercentage = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 100,
                                         (presetMemoryBytes - used) * 100 / presetMemoryBytes);
}

int VirtualControllerState::getNumControls() const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto* controls = preset.getProperty ("controls", {}).getArray();
    return controls == nullptr ? 0 : controls->size();
}

bool VirtualControllerState::setControlProperty (int index, const juce::Identifier& property, const juce::var& value)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto* controls = preset.getProperty ("controls", {}).getArray();

    // A missing controls array or an index outside 0 to size-1 changes nothing.
    if (controls == nullptr || ! juce::isPositiveAndBelow (index, controls->size()))
        return false;

    // The property is set on the control's object inside the preset itself, so the preset changes
    // without being reassigned.
    auto* control = controls->getReference (index).getDynamicObject();

    if (control != nullptr)
        control->setProperty (property, value);

    // Recomputed even when the entry is not an object and the call returns false.
    recomputeFreePercentage();
    return control != nullptr;
}

//==============================================================================
int VirtualControllerState::getSelectedBank() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return selectedBank;
}

bool VirtualControllerState::setSelectedBank (int bank)
{
    const std::lock_guard<std::mutex> guard (lock);

    // Valid banks run from 0 to numBanks - 1; anything else leaves the selection unchanged.
    if (bank < 0 || bank >= VirtualSnapshotStore::numBanks)
        return false;

    selectedBank = bank;
    return true;
}

std::optional<StoredSnapshot> VirtualControllerState::getSnapshot (int bank, int slot) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.get (bank, slot);
}

bool VirtualControllerState::setSnapshot (int bank, int slot, const StoredSnapshot& snapshot)
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.store (bank, slot, snapshot);
}

void VirtualControllerState::clearSnapshots()
{
    const std::lock_guard<std::mutex> guard (lock);
    snapshots.clear();
}

int VirtualControllerState::getSnapshotCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.count();
}

bool VirtualControllerState::changeSnapshots (const std::function<bool (VirtualSnapshotStore&)>& change)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The change runs with the state lock held, so several edits of the store happen as one; it
    // must not call back into this object, since std::mutex is not recursive.
    return change (snapshots);
}

//==============================================================================
juce::String VirtualControllerState::deviceInfoJson() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // The var built from it takes ownership of the object by reference count.
    auto* info = new juce::DynamicObject();
    info->setProperty ("serial", serial);
    info->setProperty ("versionText", versionText);
    info->setProperty ("hwRevision", hwRevision);
    return CompactJson::toString (juce::var (info));
}

juce::String VirtualControllerState::memoryJson() const
{
    const std::lock_guard<std::mutex> guard (lock);
    auto* report = new juce::DynamicObject();
    report->setProperty ("freePercentage", freePercentage);
    return CompactJson::toString (juce::var (report));
}

juce::String VirtualControllerState::snapshotListJson() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // The store's own var form, written compactly; VirtualController sends this text as its
    // "store" trace line.
    return CompactJson::toString (snapshots.toVar());
}
