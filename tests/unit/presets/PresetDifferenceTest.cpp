/*
 * Checks PresetDifference, which compares the preset about to be sent with the one on the
 * controller and lists each control that would change. presetOf builds presets from short text.
 * The table cases run as one parameterised test named by each case's id, and the newline-separated
 * lines from describeAll are joined with "; " for comparison. Controls are matched on id and page
 * together, and each line names its control as page-id, with the id padded to two digits.
 */
#include "presets/PresetDifference.h"

#include <gtest/gtest.h>

namespace
{
    // A preset document of controls "id:page name colour", separated by ";".
    ControlList presetOf (const char* controls)
    {
        // Entries without exactly three space-separated parts are skipped, so an empty string
        // gives a preset with no controls.
        juce::StringArray elements;
        for (auto entry : juce::StringArray::fromTokens (controls, ";", {}))
        {
            const auto parts = juce::StringArray::fromTokens (entry.trim(), " ", {});
            if (parts.size() != 3)
                continue;
            // The id:page token splits at the colon, so "3:2" becomes id 3 and pageId 2. Every
            // control gets type Knob.
            elements.add ("{\"id\":" + parts[0].upToFirstOccurrenceOf (":", false, false) + ",\"pageId\":"
                          + parts[0].fromFirstOccurrenceOf (":", false, false) + ",\"name\":\"" + parts[1]
                          + "\",\"color\":\"" + parts[2] + "\",\"type\":\"Knob\"}");
        }
        ControlList list;
        EXPECT_TRUE (list.load ("{\"name\":\"P\",\"controls\":[" + elements.joinIntoString (",") + "]}"));
        return list;
    }

    struct DifferenceCase
    {
        const char* id;
        const char* toSend;
        const char* onController;
        const char* expected;
    };

    // Expected lines read page-id: id 3 on page 2 prints as 2-03, and id 36 on page 12 as 12-36.
    // In Same the colours differ only in letter case and count as equal.
    const DifferenceCase differenceCases[] = {
        { "Same", "1:1 Cutoff F45C51; 2:1 Res 529DEC", "2:1 Res 529dec; 1:1 Cutoff F45C51", "" },
        { "Added", "1:1 Cutoff F45C51; 3:2 Drive FFFFFF", "1:1 Cutoff F45C51", "2-03 added \"Drive\"" },
        { "Removed", "", "36:12 Last FFFFFF", "12-36 removed \"Last\"" },
        { "Renamed", "5:1 Filter F45C51", "5:1 Cutoff F45C51", "1-05 renamed \"Cutoff\" to \"Filter\"" },
        { "Recoloured", "5:1 Cutoff 529DEC", "5:1 Cutoff F45C51", "1-05 recoloured \"Cutoff\" from F45C51 to 529DEC" },
        { "Both", "5:1 Filter 529DEC", "5:1 Cutoff F45C51",
          "1-05 renamed \"Cutoff\" to \"Filter\" and recoloured from F45C51 to 529DEC" },
        // The same name at another id is another control.
        { "SameNameOtherId", "2:1 Cutoff F45C51", "1:1 Cutoff F45C51", "1-01 removed \"Cutoff\"; 1-02 added \"Cutoff\"" },
        { "SameIdOtherPage", "1:2 Cutoff F45C51", "1:1 Cutoff F45C51", "1-01 removed \"Cutoff\"; 2-01 added \"Cutoff\"" },
        { "OrderedByPageThenPlace", "9:2 B FFFFFF; 3:1 A FFFFFF", "", "1-03 added \"A\"; 2-09 added \"B\"" },
    };

    class PresetDifferenceCases : public ::testing::TestWithParam<DifferenceCase> {};

    TEST_P (PresetDifferenceCases, ListsEachControlThatWouldChange)
    {
        const auto& c = GetParam();
        // The first argument is what would be sent and the second is what the controller holds.
        // "added" means present only in the first.
        const PresetDifference difference (presetOf (c.toSend), presetOf (c.onController));
        EXPECT_EQ (difference.describeAll (20).replace ("\n", "; "), juce::String (c.expected));
        // isEmpty must agree with describeAll having nothing to list.
        EXPECT_EQ (difference.isEmpty(), juce::String (c.expected).isEmpty());
    }

    INSTANTIATE_TEST_SUITE_P (Cases, PresetDifferenceCases, ::testing::ValuesIn (differenceCases),
                              [] (const ::testing::TestParamInfo<DifferenceCase>& param) { return std::string (param.param.id); });

    // A control removed in the editor is absent from what is sent.
    TEST (PresetDifference, AControlRemovedInTheEditorIsRemoved)
    {
        auto toSend = presetOf ("1:1 Cutoff F45C51; 2:1 Res 529DEC");
        auto removed = toSend[1];
        // Marking the copy as not present and writing it back removes the control, while the list
        // still holds it at index 1. The line then reports the removed control under its name.
        removed.present = false;
        toSend.setRecord (1, removed);
        const PresetDifference difference (toSend, presetOf ("1:1 Cutoff F45C51; 2:1 Res 529DEC"));
        EXPECT_EQ (difference.describeAll (20), "1-02 removed \"Res\"");
    }

    TEST (PresetDifference, ALongListEndsWithACount)
    {
        const PresetDifference difference (presetOf ("1:1 A FFFFFF; 2:1 B FFFFFF; 3:1 C FFFFFF; 4:1 D FFFFFF"), presetOf (""));
        struct Case { int maxLines; const char* expected; };
        // With four changes, a maxLines below four lists only that many and adds one line counting
        // the rest. 4 - 3 = 1 gives "1 more change", and 4 - 2 = 2 gives the plural.
        const Case cases[] = {
            { 4, "1-01 added \"A\"; 1-02 added \"B\"; 1-03 added \"C\"; 1-04 added \"D\"" },
            { 3, "1-01 added \"A\"; 1-02 added \"B\"; 1-03 added \"C\"; and 1 more change" },
            { 2, "1-01 added \"A\"; 1-02 added \"B\"; and 2 more changes" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (difference.describeAll (c.maxLines).replace ("\n", "; "), c.expected) << c.maxLines;
    }
}
