#include "tests/support/MainComponentRig.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ReceivedRequests.h"

#include <gtest/gtest.h>

namespace
{
    // The main component with the controller plugged in, on the Library tab,
    // and a preset file and a backup in the library folder.
    struct LibraryWiring : public ::testing::Test,
                           protected MainComponentRig
    {
        juce::File preset, backup;

        void SetUp() override
        {
            ASSERT_TRUE (platform.libraryFolder.createDirectory().wasOk());
            preset = platform.libraryFolder.getChildFile ("Live.qpr");
            ASSERT_TRUE (preset.replaceWithText (R"({"name":"Live","controls":[{"id":1,"pageId":1,"name":"Alpha","color":"F45C51"}]})"));
            backup = platform.libraryFolder.getChildFile ("Saved.qsn");
            ASSERT_TRUE (backup.replaceWithText (R"([{"slot":4,"bankNumber":2,"name":"Bridge","color":"529DEC"}])"));

            controller.getState().clearSnapshots();
            start();
            plugIn();
            // The snapshot list is read once its tab has been shown.
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            settle();
            ASSERT_TRUE (main->getSession().getSnapshotLibrarian().hasReadList());
            main->getTabs().setCurrentTabIndex (MainComponent::libraryTab);
            ReceivedRequests::take (controller);
        }

        void TearDown() override { stop(); }
        void settle() { ASSERT_TRUE (MainComponentRig::settle()); }
    };

    // Opening from the library shows the file on its own tab and sends nothing.
    TEST_F (LibraryWiring, OpenShowsTheFileOnItsTabWithoutTheController)
    {
        main->getLibraryFlow().onOpenPreset (preset);
        settle();
        EXPECT_EQ (main->getTabs().getCurrentTabIndex(), (int) MainComponent::presetTab);
        EXPECT_TRUE (main->getPresetFile().isOpen());
        EXPECT_TRUE (main->getPresetView().getSourceText().contains ("Live.qpr")) << main->getPresetView().getSourceText();

        main->getLibraryFlow().onOpenBackup (backup);
        settle();
        EXPECT_EQ (main->getTabs().getCurrentTabIndex(), (int) MainComponent::snapshotsTab);
        EXPECT_EQ (main->getSnapshotView().getWriter(), &main->getSnapshotBackup());
        EXPECT_EQ (main->getSnapshotBackup().getList().find (2, 4).name, "Bridge");

        // Showing a tab reads the controller again (02 k); nothing else is sent.
        for (const auto& request : ReceivedRequests::take (controller))
            EXPECT_TRUE (request.startsWith ("02 ")) << request;
        EXPECT_FALSE (controller.getState().getSnapshot (2, 4).has_value());
    }

    // Restoring from the library asks as the Snapshots tab's Restore does, then writes the controller.
    TEST_F (LibraryWiring, RestoreAsksThenWritesTheController)
    {
        platform.dialogs.confirmations.push_back (false);
        main->getLibraryFlow().onRestoreBackup (backup);
        settle();
        ASSERT_EQ (platform.dialogs.asked.size(), 1u);
        EXPECT_EQ (platform.dialogs.asked[0].kind, "confirm");
        EXPECT_TRUE (platform.dialogs.asked[0].text.startsWith ("Restoring Saved.qsn writes 1 snapshot")) << platform.dialogs.asked[0].text;
        EXPECT_FALSE (controller.getState().getSnapshot (2, 4).has_value()) << "declined: nothing written";

        platform.dialogs.confirmations.push_back (true);
        main->getLibraryFlow().onRestoreBackup (backup);
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! main->getSession().getSnapshotLibrarian().isRestoring(); }, 10000));
        settle();
        EXPECT_EQ (main->getTabs().getCurrentTabIndex(), (int) MainComponent::snapshotsTab);
        const auto written = controller.getState().getSnapshot (2, 4);
        ASSERT_TRUE (written.has_value());
        EXPECT_EQ (written->name, "Bridge");
    }
}
