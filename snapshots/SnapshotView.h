#pragma once

#include "snapshots/SnapshotList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "Snapshots" tab: one bank of the device's snapshots at a time. For now it
// keeps the shown bank and reports nothing; the bank selector and tiles come next.
class SnapshotView : public juce::Component
{
public:
    explicit SnapshotView (SnapshotList& snapshots);

    void refresh();
    void setBank (int bank);
    int getCurrentBank() const noexcept { return currentBank; }
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onBankChange;
    std::function<void (int, int, int, int)> onSnapshotMove;

private:
    SnapshotList* snapshots;
    int currentBank = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotView)
};
