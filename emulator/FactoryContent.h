#pragma once

#include "emulator/VirtualSnapshotStore.h"

// What a controller holds when it leaves the factory: its identity, a preset
// with several pages of controls, and a few banks of snapshots.
class FactoryContent
{
public:
    static const char* const serial;
    static const char* const versionText;
    static const char* const hwRevision;

    // The "Live Set" preset document.
    static juce::var createPresetDocument();

    static void fillSnapshots (VirtualSnapshotStore& store);
};
