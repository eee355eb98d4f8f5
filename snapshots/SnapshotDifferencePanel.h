#pragma once

#include "snapshots/SnapshotDifference.h"
#include "snapshots/SnapshotRestore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The list of a comparison beside the grid: a summary, then per bank that
// differs a tick box for the whole bank followed by one per differing place,
// each named as SnapshotDifference describes it (what screen readers say),
// and "Restore..." for what is ticked (everything while nothing is) and
// "Close". A ticked bank covers its places, whose boxes then show ticked and
// cannot be changed. Message thread only.
class SnapshotDifferencePanel : public juce::Component
{
public:
    inline static const juce::String restoreAllText { juce::String::fromUTF8 ("Restore all\xe2\x80\xa6") };
    inline static const juce::String restoreChosenText { juce::String::fromUTF8 ("Restore chosen\xe2\x80\xa6") };

    SnapshotDifferencePanel();
    ~SnapshotDifferencePanel() override;

    // Lists the difference; ticks on banks and places still listed stay.
    void show (const SnapshotDifference& difference);

    // The ticked places: every place of a ticked bank, and each ticked place.
    // Empty while nothing is ticked.
    SnapshotRestore::Places getChosenPlaces() const;
    // What is ticked in words: "bank 2 and 1 place"; empty while nothing is.
    juce::String describeChoice() const;

    // The "Bank 2: 3 differences" box's text for a bank (not the bank
    // selector's text, so the two read apart).
    static juce::String bankBoxText (int bank, int differences);

    std::function<void()> onRestore;
    std::function<void()> onClose;
    // A box was ticked or unticked: its bank is worth showing.
    std::function<void (int)> onShowBank;

    // For tests: a box by its text, or nullptr.
    juce::ToggleButton* findBox (const juce::String& text) const;
    juce::TextButton& getRestoreButton() noexcept { return restoreButton; }
    juce::TextButton& getCloseButton() noexcept   { return closeButton; }
    juce::String getSummary() const               { return summary.getText(); }

    void resized() override;

private:
    struct Box
    {
        int bank = 0;
        int slot = -1;   // -1: the whole bank
        std::unique_ptr<juce::ToggleButton> button;
        bool ownTick = false;   // the user's own tick, kept while a ticked bank covers the box
    };

    void ticked (Box& box);
    void updateBoxes();

    juce::Label summary;
    juce::Viewport viewport;
    juce::Component boxes;
    std::vector<Box> entries;
    juce::TextButton restoreButton { restoreAllText };
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotDifferencePanel)
};
