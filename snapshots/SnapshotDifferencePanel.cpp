/*
 * Shows a difference as a scrolling column of tick boxes, above Restore and Close buttons. Each
 * bank that has differences gets one box, followed by an indented box for each of its places. The
 * user's ticks survive each show by bank and slot. A ticked bank ticks and disables its places.
 * getChosenPlaces and describeChoice count only boxes that are both ticked and enabled. The
 * onRestore, onClose and onShowBank callbacks are called only when set.
 */
#include "snapshots/SnapshotDifferencePanel.h"
#include "snapshots/SnapshotList.h"

#include <map>
#include <set>

namespace
{
    constexpr int boxHeight = 24;

    juce::String count (int n, const char* one, const char* many)
    {
        return juce::String (n) + " " + (n == 1 ? one : many);
    }
}

SnapshotDifferencePanel::SnapshotDifferencePanel()
{
    setTitle ("Differences from the controller");
    summary.setName ("Difference summary");
    summary.setJustificationType (juce::Justification::topLeft);
    summary.setMinimumHorizontalScale (0.7f);
    viewport.setViewedComponent (&boxes, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setTitle ("Differences by bank");
    restoreButton.setName ("Restore differences");
    restoreButton.setTooltip ("Makes the controller hold the file's snapshots where ticked, or everywhere while nothing is");
    closeButton.setName ("Close comparison");

    addAndMakeVisible (summary);
    addAndMakeVisible (viewport);
    addAndMakeVisible (restoreButton);
    addAndMakeVisible (closeButton);

    restoreButton.onClick = [this] { if (onRestore) onRestore(); };
    closeButton.onClick = [this] { if (onClose) onClose(); };
}

// Detaches boxes from the viewport without deleting it, because the panel owns boxes as a member.
SnapshotDifferencePanel::~SnapshotDifferencePanel()
{
    viewport.setViewedComponent (nullptr, false);
}

juce::String SnapshotDifferencePanel::bankBoxText (int bank, int differences)
{
    return "Bank " + juce::String (bank + 1) + ": " + count (differences, "difference", "differences");
}

void SnapshotDifferencePanel::show (const SnapshotDifference& difference)
{
    // Ticks are remembered by bank and slot, with slot -1 for a bank box, because every button is
    // rebuilt below; a place that no longer differs loses its tick.
    std::set<std::pair<int, int>> wasTicked;
    for (const auto& entry : entries)
        if (entry.ownTick)
            wasTicked.insert ({ entry.bank, entry.slot });

    // Each button leaves boxes before entries frees it.
    for (auto& entry : entries)
        boxes.removeChildComponent (entry.button.get());
    entries.clear();

    // perBank gives each bank box its count and the summary its number of banks.
    std::map<int, int> perBank;
    for (const auto& place : difference.getPlaces())
        ++perBank[place.bank];

    int lastBank = -1;
    for (const auto& place : difference.getPlaces())
    {
        // Places arrive by bank, then slot, so a bank box starts whenever the bank changes: places
        // 1-02, 1-05 and 3-01 give Bank 1, two places, Bank 3, one place.
        if (place.bank != lastBank)
        {
            lastBank = place.bank;
            entries.push_back ({ place.bank, -1, std::make_unique<juce::ToggleButton> (bankBoxText (place.bank, perBank[place.bank])) });
        }
        entries.push_back ({ place.bank, place.slot, std::make_unique<juce::ToggleButton> (SnapshotDifference::describe (place)) });
    }

    for (auto& entry : entries)
    {
        auto& button = *entry.button;
        entry.ownTick = wasTicked.count ({ entry.bank, entry.slot }) > 0;
        button.setToggleState (entry.ownTick, juce::dontSendNotification);
        button.setTooltip (button.getButtonText());
        button.setClickingTogglesState (true);
        // The handler finds its box again by bank and slot when clicked, instead of holding the
        // Box itself.
        button.onClick = [this, bank = entry.bank, slot = entry.slot]
        {
            for (auto& e : entries)
                if (e.bank == bank && e.slot == slot)
                    ticked (e);
        };
        boxes.addAndMakeVisible (button);
    }

    const auto places = static_cast<int> (difference.getPlaces().size());
    summary.setText (places == 0 ? juce::String ("The file and the controller hold the same snapshots.")
                                 : count (places, "place differs", "places differ") + " in "
                                       + count (static_cast<int> (perBank.size()), "bank", "banks") + ".",
                     juce::dontSendNotification);
    // updateBoxes applies bank coverage over the restored ticks and sets the Restore button's
    // text.
    updateBoxes();
    // Lays out the new buttons at once.
    resized();
}

void SnapshotDifferencePanel::ticked (Box& box)
{
    // ownTick keeps the user's own choice apart from the shown state that a ticked bank forces on
    // its places.
    box.ownTick = box.button->getToggleState();
    updateBoxes();
    // Clicking any box, whether ticking or unticking it, also asks the owner to show that bank.
    if (onShowBank)
        onShowBank (box.bank);
}

void SnapshotDifferencePanel::updateBoxes()
{
    std::set<int> banks;
    for (const auto& entry : entries)
        if (entry.slot < 0 && entry.ownTick)
            banks.insert (entry.bank);

    // A ticked bank's places go with it; unticking it gives them back as they were.
    for (auto& entry : entries)
    {
        if (entry.slot < 0)
            continue;
        const auto covered = banks.count (entry.bank) > 0;
        // Disabling covered places also keeps them out of getChosenPlaces and describeChoice, so
        // they are not counted a second time beside their bank.
        entry.button->setEnabled (! covered);
        entry.button->setToggleState (covered || entry.ownTick, juce::dontSendNotification);
    }

    // The text follows whether any tick counts, and the button is enabled whenever at least one
    // difference is listed.
    restoreButton.setButtonText (getChosenPlaces().empty() ? restoreAllText : restoreChosenText);
    restoreButton.setEnabled (! entries.empty());
}

SnapshotRestore::Places SnapshotDifferencePanel::getChosenPlaces() const
{
    SnapshotRestore::Places places;
    for (const auto& entry : entries)
    {
        // A ticked bank box adds all of its slots, including ones that do not differ: ticking
        // "Bank 2" adds bank 1, slots 0 to slotsPerBank - 1.
        if (! entry.ownTick || ! entry.button->isEnabled())
            continue;
        if (entry.slot >= 0)
            places.insert ({ entry.bank, entry.slot });
        else
            for (int slot = 0; slot < SnapshotList::slotsPerBank; ++slot)
                places.insert ({ entry.bank, slot });
    }
    return places;
}

// For example, Bank 2 and Bank 4 ticked plus three places in other banks give "banks 2, 4 and 3
// places"; with nothing ticked the result is empty.
juce::String SnapshotDifferencePanel::describeChoice() const
{
    juce::StringArray banks;
    int places = 0;
    for (const auto& entry : entries)
    {
        if (! entry.ownTick || ! entry.button->isEnabled())
            continue;
        if (entry.slot < 0)
            banks.add (juce::String (entry.bank + 1));
        else
            ++places;
    }

    juce::StringArray parts;
    if (! banks.isEmpty())
        parts.add ((banks.size() == 1 ? "bank " : "banks ") + banks.joinIntoString (", "));
    if (places > 0)
        parts.add (count (places, "place", "places"));
    return parts.joinIntoString (" and ");
}

// Matches the exact button text; null when no box has it.
juce::ToggleButton* SnapshotDifferencePanel::findBox (const juce::String& text) const
{
    for (const auto& entry : entries)
        if (entry.button->getButtonText() == text)
            return entry.button.get();
    return nullptr;
}

// The summary takes 40 pixels at the top and the buttons 28 at the bottom with a 4-pixel gap; the
// two buttons split the width either side of an 8-pixel gap.
void SnapshotDifferencePanel::resized()
{
    auto area = getLocalBounds();
    summary.setBounds (area.removeFromTop (40));
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (4);
    const auto half = (buttons.getWidth() - 8) / 2;
    restoreButton.setBounds (buttons.removeFromLeft (half).withTrimmedTop (4));
    buttons.removeFromLeft (8);
    closeButton.setBounds (buttons.withTrimmedTop (4));
    viewport.setBounds (area);

    // Rows span the visible width, clamped at 0, at 24 pixels each, with place rows indented 16;
    // boxes grows to hold them all, so the viewport scrolls vertically.
    const auto width = juce::jmax (0, viewport.getMaximumVisibleWidth());
    int y = 0;
    for (auto& entry : entries)
    {
        const auto indent = entry.slot < 0 ? 0 : 16;
        entry.button->setBounds (indent, y, juce::jmax (0, width - indent), boxHeight);
        y += boxHeight;
    }
    boxes.setSize (width, y);
}
