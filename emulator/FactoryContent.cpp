/*
 * Builds the factory state a virtual controller starts with: a three-page preset document made of
 * nested juce::var objects, and a fixed set of named, coloured snapshots placed into a
 * VirtualSnapshotStore. Colours are taken at compile time as hex strings from the Palette table
 * and are shared by pages and snapshots. addPage appends one page object, plus one control object
 * per entry, to two parallel arrays. createPresetDocument then places those arrays under "pages"
 * and "controls" in a single document.
 */
#include "emulator/FactoryContent.h"
#include "protocol/Palette.h"

const char* const FactoryContent::serial = "QV1-2412-0173";
const char* const FactoryContent::versionText = "1.4.2";
const char* const FactoryContent::hwRevision = "HW version 2.4";

namespace
{
// Each colour is the hex text of a palette entry, kept as a pointer into the Palette table.
constexpr const char* white = Palette::entries[Palette::white].hex;
constexpr const char* red = Palette::entries[Palette::red].hex;
constexpr const char* orange = Palette::entries[Palette::orange].hex;
constexpr const char* blue = Palette::entries[Palette::blue].hex;
constexpr const char* green = Palette::entries[Palette::green].hex;
constexpr const char* purple = Palette::entries[Palette::purple].hex;

// One control cell of a page: its id on that page, display name, control type text and colour hex.
struct ControlSpec
{
    int id;
    const char* name;
    const char* type;
    const char* color;
};

// Both arrays are only appended to, never cleared, so successive calls collect pages in call
// order. Each control carries its page's id so the flat controls list can be grouped by page
// again.
void addPage (juce::Array<juce::var>& pages, juce::Array<juce::var>& controls, int pageId, const char* pageName,
              std::initializer_list<ControlSpec> entries)
{
    // The juce::var that wraps the DynamicObject reference-counts it, so this object is owned once
    // it has been added to the array.
    auto* page = new juce::DynamicObject();
    page->setProperty ("pageId", pageId);
    page->setProperty ("name", pageName);
    pages.add (juce::var (page));

    for (const auto& entry : entries)
    {
        auto* control = new juce::DynamicObject();
        control->setProperty ("id", entry.id);
        control->setProperty ("pageId", pageId);
        control->setProperty ("name", entry.name);
        control->setProperty ("type", entry.type);
        control->setProperty ("color", entry.color);
        // Each page sends on its own channel, one controller number per cell.
        control->setProperty ("channel", pageId);
        // The controller number is 19 plus the id, so id 1 sends CC 20 and id 36 sends CC 55.
        // Every page uses the same numbers, and the channel tells them apart.
        control->setProperty ("cc", 19 + entry.id);
        controls.add (juce::var (control));
    }
}
} // namespace

juce::var FactoryContent::createPresetDocument()
{
    juce::Array<juce::var> pages;
    juce::Array<juce::var> controls;

    // Ids on a page need not be contiguous: the Mixer page uses 1 to 18, then 31, 32 and 36.
    addPage (pages, controls, 1, "Mixer",
             { { 1, "Drums", "Fader", red },      { 2, "Bass", "Fader", orange },     { 3, "Keys", "Fader", blue },
               { 4, "Pad", "Fader", green },      { 5, "Lead", "Fader", purple },     { 6, "Vocals", "Fader", white },
               { 7, "Pan Drums", "Knob", red },   { 8, "Pan Bass", "Knob", orange },  { 9, "Pan Keys", "Knob", blue },
               { 10, "Pan Pad", "Knob", green },  { 11, "Pan Lead", "Knob", purple }, { 12, "Pan Vocals", "Knob", white },
               { 13, "Mute Drums", "Button", red },  { 14, "Mute Bass", "Button", orange },
               { 15, "Mute Keys", "Button", blue },  { 16, "Mute Pad", "Button", green },
               { 17, "Mute Lead", "Button", purple }, { 18, "Mute Vocals", "Button", white },
               { 31, "Reverb", "Knob", blue },    { 32, "Delay", "Knob", blue },      { 36, "Master", "Fader", white } });

    addPage (pages, controls, 2, "Synth",
             { { 1, "Cutoff", "Knob", orange },     { 2, "Resonance", "Knob", orange }, { 3, "Env Amount", "Knob", orange },
               { 4, "Drive", "Knob", red },         { 5, "Detune", "Knob", purple },    { 6, "Glide", "Knob", purple },
               { 7, "Attack", "Knob", green },      { 8, "Decay", "Knob", green },      { 9, "Sustain", "Knob", green },
               { 10, "Release", "Knob", green },    { 11, "LFO Rate", "Knob", blue },   { 12, "LFO Depth", "Knob", blue },
               { 31, "Osc Sync", "Button", white }, { 32, "Mono", "Button", white },    { 33, "Arp On", "Button", red },
               { 34, "Hold", "Button", red } });

    addPage (pages, controls, 3, "Performance",
             { { 1, "Scene 1", "Button", green },  { 2, "Scene 2", "Button", green },  { 3, "Scene 3", "Button", green },
               { 4, "Scene 4", "Button", green },  { 5, "Scene 5", "Button", blue },   { 6, "Scene 6", "Button", blue },
               { 7, "Scene 7", "Button", blue },   { 8, "Scene 8", "Button", blue },
               { 19, "Crossfade", "Fader", white }, { 20, "Filter Sweep", "Knob", orange },
               { 21, "Reverb Send", "Knob", purple }, { 22, "Delay Send", "Knob", purple },
               { 31, "Tap Tempo", "Button", orange }, { 32, "Play", "Button", green },
               { 33, "Stop", "Button", red },      { 34, "Record", "Button", red } });

    // The document holds the two arrays built by the three addPage calls, in Mixer, Synth,
    // Performance order.
    auto* document = new juce::DynamicObject();
    document->setProperty ("name", "Live Set");
    document->setProperty ("version", 3);
    document->setProperty ("pages", juce::var (pages));
    document->setProperty ("controls", juce::var (controls));
    return juce::var (document);
}

void FactoryContent::fillSnapshots (VirtualSnapshotStore& store)
{
    // Where a snapshot goes and how it shows: bank and slot indices starting at zero, then its
    // name and colour.
    struct SnapshotSpec
    {
        int bank;
        int slot;
        const char* name;
        const char* color;
    };

    // A set-list in the first banks, some sound design further on, and the
    // "panic" snapshot kept in the last bank.
    static const SnapshotSpec entries[] = {
        { 0, 0, "Intro", white },        { 0, 1, "Verse A", blue },       { 0, 2, "Pre-Chorus", green },
        { 0, 3, "Chorus", red },         { 0, 4, "Verse B", blue },       { 0, 5, "Bridge", purple },
        { 0, 6, "Chorus 2", red },       { 0, 7, "Breakdown", orange },   { 0, 8, "Build", orange },
        { 0, 9, "Drop", red },           { 0, 10, "Outro", white },       { 0, 11, "Encore", green },
        { 1, 0, "Ambient Start", blue }, { 1, 1, "Pad Wash", green },     { 1, 2, "Dark Groove", purple },
        { 1, 3, "Lead Solo", red },      { 1, 6, "Half Time", orange },   { 1, 7, "Double Time", orange },
        { 1, 12, "Bass Heavy", red },    { 1, 13, "Vocal Focus", white }, { 1, 35, "Soundcheck", white },
        { 2, 0, "Warm Keys", orange },   { 2, 1, "Glass Bells", blue },   { 2, 2, "Wobble", purple },
        { 2, 7, "Acid Line", green },    { 2, 8, "Sub Drop", red },       { 2, 14, "Tape Stop", white },
        { 4, 0, "Rehearsal 1", white },  { 4, 1, "Rehearsal 2", white },  { 4, 20, "Try This", purple },
        { 7, 5, "Festival Set", green }, { 7, 6, "Club Set", purple },
        { 11, 35, "Panic Reset", red },
    };

    // Each entry is passed to the store in table order, with its name and colour as the snapshot
    // contents.
    for (const auto& entry : entries)
        store.store (entry.bank, entry.slot, { entry.name, entry.color });
}
