/*
 * Tests the app's settings store against a real temporary folder. It covers the defaults when the
 * file is absent or unreadable, a round trip through save() and a fresh load, and a failed save
 * that leaves the old file untouched. It also covers the fixed set of display scales and how a
 * kept window rectangle is fitted back onto the screens. The SettingsFolder fixture gives each
 * test its own empty directory and a settings path one subfolder below it, so save() must make
 * that subfolder itself. settingsText writes files in the XML layout that JUCE's PropertiesFile
 * reads.
 */
#include "app/AppSettings.h"
#include "tests/support/DiskThatFills.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
    struct SettingsFolder : public ::testing::Test
    {
        // Only the unique path is used: SetUp makes a directory there, and TearDown removes it
        // with everything in it.
        juce::TemporaryFile folderName;
        juce::File folder { folderName.getFile() };
        // The subfolder does not exist when a test starts, so neither does the file.
        juce::File file { folder.getChildFile ("Quorvelium").getChildFile ("Quorvelium.settings") };

        void SetUp() override    { ASSERT_TRUE (folder.createDirectory().wasOk()); }
        void TearDown() override { folder.deleteRecursively(); }

        // Every unreadable-file case must end here, with each getter giving its default and no
        // folder counted as chosen.
        void expectDefaults (const AppSettings& settings)
        {
            EXPECT_EQ (settings.getLibraryFolder(), AppSettings::defaultLibraryFolder());
            EXPECT_FALSE (settings.hasChosenLibraryFolder());
            EXPECT_FALSE (settings.getWindowBounds().has_value());
            EXPECT_EQ (settings.getDisplayScale(), AppSettings::autoScale);
        }

        juce::String settingsText (const juce::String& library, const juce::String& window, const juce::String& scale)
        {
            juce::XmlElement xml ("PROPERTIES");
            const std::pair<const char*, juce::String> values[] = { { "libraryFolder", library }, { "windowBounds", window }, { "displayScale", scale } };
            for (const auto& [name, value] : values)
            {
                auto* element = xml.createNewChildElement ("VALUE");
                element->setAttribute ("name", name);
                element->setAttribute ("val", value);
            }
            return xml.toString();
        }
    };

    TEST_F (SettingsFolder, TheDefaultFileIsTheUsersAndNotInTheHomeFolderItself)
    {
        const auto settingsFile = AppSettings::defaultFile();
        // The file has a fixed name and is not put directly in the home folder. The default
        // library folder is a subfolder of Documents.
        EXPECT_EQ (settingsFile.getFileName(), "Quorvelium.settings");
        EXPECT_NE (settingsFile.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        EXPECT_EQ (AppSettings::defaultLibraryFolder(),
                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quorvelium"));
    }

    // What was set comes back from the file, in a folder made for it, and
    // nothing is written until save().
    TEST_F (SettingsFolder, SavedSettingsComeBack)
    {
        {
            AppSettings settings (file);
            expectDefaults (settings);
            settings.setLibraryFolder (folder.getChildFile ("My Presets"));
            settings.setWindowBounds ({ -40, 25, 1024, 700 });
            ASSERT_TRUE (settings.setDisplayScale (150));
            // Construction and the setters only change memory; the file first appears after the
            // save() below.
            EXPECT_FALSE (file.exists()) << "only save() writes";
            ASSERT_TRUE (settings.save().wasOk());
        }

        // The first object was destroyed at the closing brace, so this second one on the same path
        // can only get its values from the saved file.
        AppSettings again (file);
        EXPECT_TRUE (again.hasChosenLibraryFolder());
        EXPECT_EQ (again.getLibraryFolder(), folder.getChildFile ("My Presets"));
        EXPECT_EQ (again.getWindowBounds(), juce::Rectangle<int> (-40, 25, 1024, 700));
        EXPECT_EQ (again.getDisplayScale(), 150);

        // The form PropertiesFile reads and writes itself.
        juce::PropertiesFile::Options options;
        // Default Options read the file without the settings class, which shows the scale is
        // stored as the plain text "150".
        juce::PropertiesFile plain (file, options);
        EXPECT_EQ (plain.getValue ("displayScale"), "150");
    }

    // Anything in the file that is not the app's own settings reads as the
    // defaults, setting by setting, and nothing fails.
    TEST_F (SettingsFolder, MissingOrCorruptFilesGiveTheDefaults)
    {
        // A valid file that several of the cases below damage in their own way.
        const auto good = settingsText (folder.getFullPathName(), "10 20 800 540", "125");

        struct Case { const char* name; std::function<void()> make; };
        // Each case makes the file unusable in a different way, and none may throw or fail. "Cut
        // short" keeps the first half of the text, and "another root" renames the root element.
        // "Too large" adds a comment of maximumFileBytes characters, so the file is over that
        // limit whatever else it holds. In "values not understood" the folder is relative, the
        // window's width is 0 and 130 is not an offered scale. "Numbers too large" puts a
        // coordinate beyond the int range.
        const Case cases[] = {
            { "missing", [&] { file.deleteFile(); } },
            { "empty", [&] { file.getParentDirectory().createDirectory(); file.replaceWithText ({}); } },
            { "cut short", [&] { file.replaceWithText (good.substring (0, good.length() / 2)); } },
            { "not XML", [&] { file.replaceWithText ("displayScale=150\n"); } },
            { "another root", [&] { file.replaceWithText (good.replace ("PROPERTIES", "SETTINGS")); } },
            { "binary noise", [&] { juce::MemoryBlock noise; for (int i = 0; i < 4096; ++i) noise.append ("\x00\xff\x7f<", 1 + (size_t) (i % 4)); file.replaceWithData (noise.getData(), noise.getSize()); } },
            { "a binary PropertiesFile's magic with a huge count", [&] { juce::MemoryOutputStream out; out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')); out.writeInt (0x7fffffff); file.replaceWithData (out.getData(), out.getDataSize()); } },
            { "nested deep", [&] { file.replaceWithText ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 100000) + "</PROPERTIES>"); } },
            { "too large", [&] { file.replaceWithText (good.replace ("</PROPERTIES>", "<!--" + juce::String::repeatedString ("x", (int) AppSettings::maximumFileBytes) + "--></PROPERTIES>")); } },
            { "a folder", [&] { file.deleteFile(); file.createDirectory(); } },
            { "values not understood", [&] { file.replaceWithText (settingsText ("relative/folder", "10 20 0 540", "130")); } },
            { "numbers too large", [&] { file.replaceWithText (settingsText ("", "99999999999 1 800 540", "1500")); } },
            { "words for numbers", [&] { file.replaceWithText (settingsText ("", "a b c d", "Auto")); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // deleteRecursively also removes the directory left by the "a folder" case. The
            // subfolder is made again because the first case starts without it.
            file.deleteRecursively();
            file.getParentDirectory().createDirectory();
            c.make();
            AppSettings settings (file);
            expectDefaults (settings);
        }
    }

    // A failed save says why and leaves the file as it was.
    TEST_F (SettingsFolder, AFailedSaveSaysWhyAndKeepsTheOldFile)
    {
        {
            // A good file at scale 200, kept as text to compare with after the failed save.
            AppSettings settings (file);
            ASSERT_TRUE (settings.setDisplayScale (200));
            ASSERT_TRUE (settings.save().wasOk());
        }
        const auto before = file.loadFileAsString();

        AppSettings settings (file);
        ASSERT_TRUE (settings.setDisplayScale (100));
        juce::Result saved = juce::Result::ok();
        {
            // save() runs only while this object exists; the checks after the block expect it to
            // have reported failure.
            DiskThatFills full (10);
            saved = settings.save();
        }
        EXPECT_TRUE (saved.failed());
        // The message starts with a fixed phrase and the full target path, so it names the file
        // that could not be written.
        EXPECT_TRUE (saved.getErrorMessage().startsWith ("The settings could not be saved as " + file.getFullPathName()))
            << saved.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), before);

        // A file where its folder should be.
        const auto blocked = folder.getChildFile ("blocked");
        // A plain file stands where the settings folder would have to be made, so save() cannot
        // succeed, and the blocking file must keep its one character.
        ASSERT_TRUE (blocked.replaceWithText ("x"));
        AppSettings nowhere (blocked.getChildFile ("Quorvelium.settings"));
        EXPECT_TRUE (nowhere.save().failed());
        EXPECT_EQ (blocked.loadFileAsString(), "x");
    }

    // Only Auto and 100 to 200 in steps of 25 are offered, and Auto gives the factor 1.0.
    TEST (AppSettingsScale, OnlyTheOfferedScalesAreTaken)
    {
        struct Case { int percent; bool taken; float factor; const char* name; };
        const Case cases[] = {
            { AppSettings::autoScale, true, 1.0f, "Auto" },
            { 100, true, 1.0f, "100 %" },
            { 125, true, 1.25f, "125 %" },
            { 150, true, 1.5f, "150 %" },
            { 175, true, 1.75f, "175 %" },
            { 200, true, 2.0f, "200 %" },
            { 99, false, 0, "" },
            { 110, false, 0, "" },
            { 201, false, 0, "" },
            { -100, false, 0, "" },
        };

        juce::TemporaryFile file;
        AppSettings settings (file.getFile());
        // Cases run in order, so a refused value must leave the last accepted one. For example, 99
        // comes after 200 and must leave 200.
        ASSERT_TRUE (settings.setDisplayScale (175));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.percent);
            const auto before = settings.getDisplayScale();
            EXPECT_EQ (settings.setDisplayScale (c.percent), c.taken);
            EXPECT_EQ (settings.getDisplayScale(), c.taken ? c.percent : before);
            if (c.taken)
            {
                EXPECT_FLOAT_EQ (AppSettings::scaleFactorFor (c.percent), c.factor);
                EXPECT_EQ (AppSettings::scaleName (c.percent), c.name);
            }
        }
    }

    // A kept window goes back where it was only while its title bar is on a screen.
    TEST (AppSettingsWindow, AKeptPlaceIsUsedOnlyOnAScreen)
    {
        // Side by side: the second screen starts at x 1280, where the first ends.
        const juce::Array<juce::Rectangle<int>> twoScreens { juce::Rectangle<int> (0, 0, 1280, 800), juce::Rectangle<int> (1280, 0, 1920, 1050) };
        const juce::Array<juce::Rectangle<int>> oneSmall { juce::Rectangle<int> (0, 0, 1024, 600) };

        struct Case
        {
            const char* name;
            juce::Rectangle<int> kept;
            juce::Array<juce::Rectangle<int>> screens;
            std::optional<juce::Rectangle<int>> placed;
        };
        // "Across both" has its right edge at 700 + 800 = 1500, past the first screen's 1280, so
        // it moves left to x 480 = 1280 - 800. "Larger than the screen left" is cut to the
        // screen's 1024 x 600. A top edge at y -200 lies above every screen, so nothing is placed.
        const Case cases[] = {
            { "on the first screen", { 100, 50, 800, 540 }, twoScreens, juce::Rectangle<int> (100, 50, 800, 540) },
            { "on the second screen", { 2000, 300, 800, 540 }, twoScreens, juce::Rectangle<int> (2000, 300, 800, 540) },
            { "across both, title on the first", { 700, 100, 800, 540 }, twoScreens, juce::Rectangle<int> (480, 100, 800, 540) },
            { "the second screen gone", { 2000, 300, 800, 540 }, oneSmall, std::nullopt },
            { "title bar above every screen", { 100, -200, 800, 540 }, twoScreens, std::nullopt },
            { "larger than the screen left", { 0, 0, 1600, 1000 }, oneSmall, juce::Rectangle<int> (0, 0, 1024, 600) },
            { "no screens", { 100, 50, 800, 540 }, {}, std::nullopt },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (AppSettings::placeOnScreens (c.kept, c.screens), c.placed);
        }
    }
}
