/*
 * Checks SnapshotDifference, which is built from a backup list and a controller list, against
 * compact text fixtures. listOf turns strings into SnapshotList objects. A parameterised table
 * compares every differing place's describe() text, joined in order, and separate tests cover
 * find, countInBank, sameAs and records lying outside the store. A place held only in the backup
 * reads as "added", and one held only on the controller reads as "removed".
 */
#include "snapshots/SnapshotDifference.h"

#include <gtest/gtest.h>

namespace
{
    // "bank-slot name colour" entries (1-based places, as the app shows them), separated by ";".
    SnapshotList listOf (const char* text)
    {
        juce::Array<SnapshotRecord> records;
        for (auto entry : juce::StringArray::fromTokens (text, ";", {}))
        {
            const auto parts = juce::StringArray::fromTokens (entry.trim(), " ", {});
            // Entries that do not split into exactly three words are skipped, so "" gives an empty
            // list and a name can never hold a space.
            if (parts.size() != 3)
                continue;
            // The 1-based text becomes 0-based indices. For "3-36" the digits after the dash give
            // 35 and go first, and those before it give 2 and go second. The colour word is passed
            // before the name.
            records.add ({ parts[0].fromFirstOccurrenceOf ("-", false, false).getIntValue() - 1,
                           parts[0].upToFirstOccurrenceOf ("-", false, false).getIntValue() - 1,
                           parts[2], parts[1] });
        }
        SnapshotList list;
        list.replace (records);
        return list;
    }

    juce::String describeAll (const SnapshotDifference& difference)
    {
        juce::StringArray lines;
        // The joined text follows getPlaces' order, which the expected strings show to be by bank
        // and then by slot: 1-01 comes before 1-04, and 12-36 after 1-01.
        for (const auto& place : difference.getPlaces())
            lines.add (SnapshotDifference::describe (place));
        return lines.joinIntoString ("; ");
    }

    struct DifferenceCase
    {
        const char* id;
        const char* backup;
        const char* controller;
        const char* expected;
    };

    // Each row holds a test name, the backup text, the controller text and the expected joined
    // description; an empty expectation also requires isEmpty(). Colours compare without case
    // (f45c51 matches F45C51) but names do not. A place that both gives and receives a snapshot is
    // listed once, as receiving.
    const DifferenceCase differenceCases[] = {
        { "SameContentInAnyOrder", "1-01 Pad 529DEC; 2-05 Lead F45C51", "2-05 Lead f45c51; 1-01 Pad 529DEC", "" },
        { "BothEmpty", "", "", "" },
        { "Added", "1-02 Pad 529DEC", "", "1-02 added \"Pad\"" },
        { "Removed", "", "3-36 Pad 529DEC", "3-36 removed \"Pad\"" },
        { "Renamed", "1-01 Pads 529DEC", "1-01 Pad 529DEC", "1-01 renamed \"Pad\" to \"Pads\"" },
        { "NamesCompareWithCase", "1-01 pad 529DEC", "1-01 Pad 529DEC", "1-01 renamed \"Pad\" to \"pad\"" },
        { "Recoloured", "1-01 Pad F45C51", "1-01 Pad 529DEC", "1-01 recoloured \"Pad\" from 529DEC to F45C51" },
        { "Replaced", "1-01 Lead F45C51", "1-01 Pad 529DEC", "1-01 replaced \"Pad\" with \"Lead\"" },
        { "MovedWithinABank", "1-04 Pad 529DEC", "1-01 Pad 529DEC",
          "1-01 moved \"Pad\" away to 1-04; 1-04 moved \"Pad\" here from 1-01" },
        { "MovedAcrossBanks", "12-36 Pad 529DEC", "1-01 Pad 529DEC",
          "1-01 moved \"Pad\" away to 12-36; 12-36 moved \"Pad\" here from 1-01" },
        { "MovedOntoAnotherSnapshot", "1-01 Lead F45C51; 1-02 Pad 529DEC", "1-02 Lead F45C51; 1-03 Pad 529DEC",
          "1-01 moved \"Lead\" here from 1-02; 1-02 moved \"Pad\" here from 1-03; 1-03 moved \"Pad\" away to 1-02" },
        { "SwappedPair", "1-01 B 00FF00; 1-02 A FF0000", "1-01 A FF0000; 1-02 B 00FF00",
          "1-01 moved \"B\" here from 1-02; 1-02 moved \"A\" here from 1-01" },
        // A copy that stays where it is was not moved: the other place gets a new one.
        { "ACopyKeptInPlaceIsNoMove", "1-01 Pad 529DEC; 1-02 Pad 529DEC", "1-01 Pad 529DEC", "1-02 added \"Pad\"" },
        { "ADifferentColourIsNoMove", "1-02 Pad F45C51", "1-01 Pad 529DEC",
          "1-01 removed \"Pad\"; 1-02 added \"Pad\"" },
        // One snapshot on the controller is the source of one move only, the earliest place taking it.
        { "OneSourceForTwoCopies", "1-02 Pad 529DEC; 1-03 Pad 529DEC", "1-01 Pad 529DEC",
          "1-01 moved \"Pad\" away to 1-02; 1-02 moved \"Pad\" here from 1-01; 1-03 added \"Pad\"" },
        { "TwoSourcesForTwoCopies", "2-01 Pad 529DEC; 2-02 Pad 529DEC", "1-01 Pad 529DEC; 1-05 Pad 529DEC",
          "1-01 moved \"Pad\" away to 2-01; 1-05 moved \"Pad\" away to 2-02; "
          "2-01 moved \"Pad\" here from 1-01; 2-02 moved \"Pad\" here from 1-05" },
        { "ThreePlacesInTwoBanks", "1-01 Pad 529DEC; 1-02 Keys 00FF00; 4-10 Bass FF0000",
          "1-01 Pad 529DEC; 1-02 Key 00FF00; 1-03 Old FFFFFF; 4-10 Bass 0000FF",
          "1-02 renamed \"Key\" to \"Keys\"; 1-03 removed \"Old\"; 4-10 recoloured \"Bass\" from 0000FF to FF0000" },
    };

    class SnapshotDifferenceCases : public ::testing::TestWithParam<DifferenceCase> {};

    TEST_P (SnapshotDifferenceCases, ListsEachPlaceThatDiffers)
    {
        const auto& c = GetParam();
        // The backup list comes first and the controller list second, which is why a place only in
        // the backup reads as added.
        const SnapshotDifference difference (listOf (c.backup), listOf (c.controller));
        EXPECT_EQ (describeAll (difference), juce::String (c.expected));
        // isEmpty must agree with the text: it is true exactly when no place differs.
        EXPECT_EQ (difference.isEmpty(), juce::String (c.expected).isEmpty());
    }

    // The fourth argument names each instance after its row's id, so a failure is reported as, for
    // example, Renamed rather than by index.
    INSTANTIATE_TEST_SUITE_P (Cases, SnapshotDifferenceCases, ::testing::ValuesIn (differenceCases),
                              [] (const ::testing::TestParamInfo<DifferenceCase>& param) { return std::string (param.param.id); });

    TEST (SnapshotDifference, FindsAndCountsByPlace)
    {
        // The backup holds A at 1-01, B at 1-02 and C at 3-07; the controller holds X at 1-02 and
        // D at 5-01. As 0-based places, (0,0) and (2,6) are added, (0,1) is renamed, (4,0) is
        // removed and (0,2) is unchanged.
        const SnapshotDifference difference (listOf ("1-01 A FF0000; 1-02 B FF0000; 3-07 C FF0000"),
                                             listOf ("1-02 X FF0000; 5-01 D FF0000"));

        struct Expected { int bank, slot; bool differs; SnapshotDifference::Kind kind; };
        const Expected places[] = {
            { 0, 0, true, SnapshotDifference::Kind::added },
            { 0, 1, true, SnapshotDifference::Kind::renamed },
            { 0, 2, false, {} },
            { 2, 6, true, SnapshotDifference::Kind::added },
            { 4, 0, true, SnapshotDifference::Kind::removed },
        };
        for (const auto& e : places)
        {
            const auto* found = difference.find (e.bank, e.slot);
            // ASSERT_EQ ends the test on the first wrong presence. The kind is checked only where
            // a difference exists, so the empty kind of the (0,2) row is never compared.
            ASSERT_EQ (found != nullptr, e.differs) << e.bank << "-" << e.slot;
            if (found != nullptr)
            {
                EXPECT_EQ (SnapshotDifference::nameOf (found->kind), SnapshotDifference::nameOf (e.kind));
            }
        }

        // Per-bank totals from the rows above: bank 0 has the added and renamed places (2), bank 2
        // has the added one and bank 4 has the removed one. The other nine banks have none.
        const int counts[SnapshotList::numBanks] = { 2, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
        for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
            EXPECT_EQ (difference.countInBank (bank), counts[bank]) << bank;
    }

    TEST (SnapshotDifference, SameAsComparesPlacesAndChanges)
    {
        const auto controller = listOf ("1-01 Pad 529DEC; 1-02 Lead F45C51");
        // The reference difference holds one place, 1-01 renamed from Pad to Pads; each case
        // builds another difference against the same controller list.
        const SnapshotDifference renamed (listOf ("1-01 Pads 529DEC; 1-02 Lead F45C51"), controller);
        struct Case { const char* backup; bool same; };
        const Case cases[] = {
            { "1-01 Pads 529DEC; 1-02 Lead F45C51", true },
            { "1-01 Pad2 529DEC; 1-02 Lead F45C51", false },   // the same place and kind, another name
            { "1-01 Pads F45C51; 1-02 Lead F45C51", false },   // another kind
            { "1-01 Pads 529DEC", false },                     // one more place
            { "1-01 Pad 529DEC; 1-02 Lead F45C51", false },    // none
        };
        for (const auto& c : cases)
        {
            const SnapshotDifference other (listOf (c.backup), controller);
            // Both directions are checked, so sameAs must give the same result whichever
            // difference it is called on.
            EXPECT_EQ (renamed.sameAs (other), c.same) << c.backup;
            EXPECT_EQ (other.sameAs (renamed), c.same) << c.backup;
        }
    }

    TEST (SnapshotDifference, IgnoresRecordsOutsideTheStore)
    {
        // In listOf's field order these sit at slot 40 of bank 0 and at slot 0 of bank 12, past
        // the 36 slots and 12 banks the store has.
        const juce::Array<SnapshotRecord> outside { SnapshotRecord { 40, 0, "FF0000", "Far" }, SnapshotRecord { 0, 12, "FF0000", "Beyond" } };
        SnapshotList controller;
        controller.replace (outside);
        // The backup's 1-01 Far matches the outside record exactly, yet it comes out as added: a
        // record outside the store is never the source of a move.
        const SnapshotDifference difference (listOf ("1-01 Far FF0000"), controller);
        EXPECT_EQ (describeAll (difference), "1-01 added \"Far\"") << "no move from a place the store does not have";
    }
}
