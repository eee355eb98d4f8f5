#include "tests/window/DemoRun.h"
#include "tests/window/ReportedScreen.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace
{
    // Points of our own window at its default size.
    const juce::Point<int> presetTab { 160, 98 }, snapshotsTab { 230, 98 }, midiTab { 99, 98 }, logsTab { 30, 98 };
    const juce::Point<int> loadButton { 732, 512 };   // "Load preset", the editor closed
    const juce::Point<int> updateButton { 460, 51 };  // "Update" on the firmware panel
    const juce::Rectangle<int> snapshotView { 8, 114, 784, 418 };
    const juce::Point<int> restoreButton { snapshotView.getX() + 120 + 52, snapshotView.getBottom() - 32 + 12 };

    juce::Point<int> cellCentre (int index)
    {
        const auto gridTop = snapshotView.getY() + 40;
        const auto cellWidth = (snapshotView.getWidth() - 5 * 8) / 6.0;
        const auto cellHeight = (snapshotView.getHeight() - 80 - 5 * 8) / 6.0;
        return juce::Point<double> (snapshotView.getX() + (index % 6) * (cellWidth + 8) + cellWidth / 2,
                                    gridTop + (index / 6) * (cellHeight + 8) + cellHeight / 2).toInt();
    }

    // Whatever the exit takes beyond this is a hang as far as a user can tell.
    constexpr int exitLimitMs = 2000;
    // A click that takes longer than this to act feels stuck.
    constexpr int clickLimitMs = 100;

    struct DemoSession : public DemoRun
    {
        // Starts the demo in its own folder and waits for the controller's identity.
        void start (const juce::StringArray& arguments)
        {
            ASSERT_TRUE (DemoRun::start (arguments));
            ASSERT_TRUE (waitForTrace ("dev>app 01 7F ", 1, 30000));
        }

        int countTrace (const juce::String& prefix) const
        {
            int count = 0;
            for (const auto& line : juce::StringArray::fromLines (demo->readStandardOutput()))
                count += line.startsWith (prefix) ? 1 : 0;
            return count;
        }

        bool waitForTrace (const juce::String& prefix, int atLeast, int timeoutMs) const
        {
            return WindowTestSupport::waitFor ([&] { return countTrace (prefix) >= atLeast; }, timeoutMs);
        }

        bool click (juce::Point<int> where) { return WindowTestSupport::click (display, *window, where); }

        // A step of the set-up. A click that comes while the freshly started
        // window does not take input yet is lost: once the tab lights up under
        // the pointer, one click must show it.
        ::testing::AssertionResult clickTab (juce::Point<int> tab, const std::function<bool()>& shown)
        {
            // On the header nothing lights up.
            const auto lit = [&]
            {
                return WindowTestSupport::lightsUpUnderPointer (display, *window, tab, { 700, 20 }, juce::Rectangle<int> (60, 16).withCentre (tab),
                                                                [&] { return x.capture (*window); });
            };
            if (! WindowTestSupport::waitFor (lit, 20000))
                return ::testing::AssertionFailure() << "the window did not answer the pointer on the tab";
            if (! click (tab) || ! WindowTestSupport::waitFor (shown, 10000))
                return ::testing::AssertionFailure() << "one click on the tab did not show it";
            return ::testing::AssertionSuccess();
        }

        bool xdotool (const juce::String& arguments)
        {
            return WindowTestSupport::runOnDisplay (display, "xdotool " + arguments).first == 0;
        }

        // Without a window manager keys go to the window under the pointer.
        bool keyOver (unsigned long target, const juce::String& key)
        {
            const auto centre = x.getGeometry (target).withZeroOrigin().getCentre();
            return xdotool ("mousemove --window " + juce::String ((juce::int64) target) + " " + juce::String (centre.x) + " "
                            + juce::String (centre.y))
                && xdotool ("key " + key);
        }

        // Sends the close request; the milliseconds until the process had gone, or nothing.
        std::optional<juce::uint32> closeAndTimeExit (int limitMs = exitLimitMs)
        {
            const auto asked = juce::Time::getMillisecondCounter();
            x.requestClose (*window);
            return timeExit (asked, limitMs);
        }

        // Waits well beyond the limit, so that a slow exit is told apart from a hang.
        std::optional<juce::uint32> timeExit (juce::uint32 since, int limitMs)
        {
            if (! demo->waitForExit (limitMs).has_value())
            {
                WindowTestSupport::saveScreenshot (x.capture (*window), "demo-quit-not-exited");
                // Where it is stuck, while it still is.
                std::cout << "[ INFO     ] the demo's threads at the limit:\n" << demo->describeThreads()
                          << "\n[ INFO     ] its trace ends:\n" << demo->readStandardOutput().getLastCharacters (2000) << std::endl;
                const auto late = demo->waitForExit (20000).has_value();
                std::cout << "[ INFO     ] not exited within " << limitMs << " ms; "
                          << (late ? "exited " + juce::String (juce::Time::getMillisecondCounter() - since) + " ms after the request"
                                   : juce::String ("still running 20 s later"))
                          << std::endl;
                return std::nullopt;
            }
            return juce::Time::getMillisecondCounter() - since;
        }
    };

    juce::String backupWithSnapshots (int count)
    {
        juce::StringArray entries;
        for (int slot = 0; slot < count; ++slot)
            entries.add ("{\"slot\":" + juce::String (slot) + ",\"name\":\"Restored " + juce::String (slot)
                         + "\",\"bankNumber\":0,\"color\":\"529DEC\"}");
        return "[" + entries.joinIntoString (",") + "]";
    }

    struct LongOperation
    {
        const char* name;
        std::function<juce::StringArray (const juce::File& folder)> arguments;
        std::function<void (DemoSession&)> begin; // brings the demo to where the close request comes
    };

    // Whatever is under way when the window is asked to close, the app is gone
    // within two seconds: uploads and restores stop as Cancel stops them, open
    // dialogs are left, nothing waits for the controller.
    TEST (DemoQuitWindow, ClosingDuringLongWorkExitsPromptly)
    {
        const LongOperation operations[] = {
            { "a preset upload the controller stops reading",
              [] (const juce::File& folder)
              {
                  folder.getChildFile ("big.qpr").replaceWithText ("{\"name\":\"Big\",\"pad\":\"" + juce::String::repeatedString ("x", 400000) + "\"}");
                  return juce::StringArray { "--stall-uploads", "--choose-file=big.qpr" };
              },
              [] (DemoSession& s)
              {
                  ASSERT_TRUE (s.clickTab (presetTab, [&] { return s.countTrace ("dev>app 01 01 ") >= 2; }));
                  ASSERT_TRUE (s.click (loadButton));
                  ASSERT_TRUE (s.x.waitForWindow ("Loading a preset", 10000).has_value());
              } },
            { "the preset file chooser",
              [] (const juce::File&) { return juce::StringArray(); },
              [] (DemoSession& s)
              {
                  ASSERT_TRUE (s.clickTab (presetTab, [&] { return s.countTrace ("dev>app 01 01 ") >= 2; }));
                  ASSERT_TRUE (s.click (loadButton));
                  ASSERT_TRUE (s.x.waitForWindow ("Select preset to load...", 10000).has_value());
              } },
            { "a message box",
              [] (const juce::File&) { return juce::StringArray { "--choose-file=missing.qpr" }; },
              [] (DemoSession& s)
              {
                  ASSERT_TRUE (s.clickTab (presetTab, [&] { return s.countTrace ("dev>app 01 01 ") >= 2; }));
                  ASSERT_TRUE (s.click (loadButton));
                  ASSERT_TRUE (s.x.waitForWindow ("Load preset", 10000).has_value());
              } },
            { "a snapshot restore",
              [] (const juce::File& folder)
              {
                  folder.getChildFile ("backup.qsn").replaceWithText (backupWithSnapshots (36));
                  return juce::StringArray { "--answer-delay-ms=300", "--choose-file=backup.qsn" };
              },
              [] (DemoSession& s)
              {
                  ASSERT_TRUE (s.clickTab (snapshotsTab, [&] { return s.countTrace ("dev>app 01 05 ") >= 1; }));
                  ASSERT_TRUE (s.click (restoreButton));
                  const auto question = s.x.waitForWindow ("Restore snapshots", 10000);
                  ASSERT_TRUE (question.has_value());
                  ASSERT_TRUE (s.keyOver (*question, "Return"));
                  ASSERT_TRUE (s.waitForTrace ("app>dev 04 06 ", 2, 10000)) << "the restore is under way";
              } },
            { "a snapshot move waiting for its answer",
              [] (const juce::File&) { return juce::StringArray { "--answer-delay-ms=4000" }; },
              [] (DemoSession& s)
              {
                  ASSERT_TRUE (s.clickTab (snapshotsTab, [&] { return s.countTrace ("dev>app 01 05 ") >= 1; }));
                  const auto windowId = juce::String ((juce::int64) *s.window);
                  const auto from = cellCentre (0), to = cellCentre (20);
                  ASSERT_TRUE (s.xdotool ("mousemove --window " + windowId + " " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1"));
                  for (int step = 1; step <= 12; ++step)
                  {
                      const auto p = from + (to - from) * step / 12;
                      ASSERT_TRUE (s.xdotool ("mousemove --window " + windowId + " " + juce::String (p.x) + " " + juce::String (p.y)));
                  }
                  ASSERT_TRUE (s.xdotool ("mouseup 1"));
                  ASSERT_TRUE (s.waitForTrace ("app>dev 06 06 ", 1, 10000));
                  EXPECT_EQ (s.countTrace ("dev>app 7E 01 "), 0) << "still waiting for the answer";
              } },
        };

        for (const auto& operation : operations)
        {
            SCOPED_TRACE (operation.name);
            DemoSession session;
            session.start (operation.arguments (session.folder));
            ASSERT_FALSE (testing::Test::HasFatalFailure());
            operation.begin (session);
            ASSERT_FALSE (testing::Test::HasFatalFailure()) << session.demo->readStandardOutput();

            const auto exitedAfter = session.closeAndTimeExit();
            ASSERT_TRUE (exitedAfter.has_value()) << "no exit within " << exitLimitMs << " ms";
            std::cout << "[ INFO     ] " << operation.name << ": exited " << *exitedAfter << " ms after the close request" << std::endl;
            EXPECT_EQ (session.demo->readStandardError(), "");
        }
    }

    // A firmware update asks first: "Cancel" keeps it running, "Quit" stops it
    // and the app exits promptly.
    TEST (DemoQuitWindow, ClosingDuringAFirmwareUpdateAsksFirst)
    {
        const juce::File sample (QUORVELIUM_SAMPLE_FIRMWARE_PATH);
        ASSERT_TRUE (sample.existsAsFile()) << "made by the build";

        DemoSession s;
        s.start ({ "--choose-file=" + sample.getFullPathName(), "--firmware-write-delay-ms=20" });
        ASSERT_FALSE (testing::Test::HasFatalFailure());
        ASSERT_TRUE (s.click (updateButton));
        ASSERT_TRUE (s.x.waitForWindow ("Updating firmware", 10000).has_value());

        // Declined: the question goes, the update and the app stay.
        s.x.requestClose (*s.window);
        auto question = s.x.waitForWindow ("Quit", 10000);
        ASSERT_TRUE (question.has_value());
        ASSERT_TRUE (s.keyOver (*question, "Escape"));
        ASSERT_TRUE (s.x.waitForWindowGone ("Quit", 10000)) << "Escape closes the question";
        EXPECT_FALSE (s.demo->hasExited());
        EXPECT_TRUE (s.x.waitForWindow ("Updating firmware", 0).has_value()) << "the update goes on";

        // Asked again (so the update still runs); confirmed, the update stops and the app exits.
        s.x.requestClose (*s.window);
        question = s.x.waitForWindow ("Quit", 10000);
        ASSERT_TRUE (question.has_value());
        const auto answered = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (s.keyOver (*question, "Return"));
        const auto exitedAfter = s.timeExit (answered, exitLimitMs);
        ASSERT_TRUE (exitedAfter.has_value()) << "no exit within " << exitLimitMs << " ms of \"Quit\"";
        std::cout << "[ INFO     ] firmware update: exited " << *exitedAfter << " ms after \"Quit\"" << std::endl;
        EXPECT_EQ (s.demo->readStandardError(), "");
    }

    // At maximum traffic the message thread still gets to the window's events:
    // tab clicks are answered and the close request ends the app promptly. The
    // click figure is printed here; its tight limit is measured in bench/.
    TEST (DemoQuitWindow, AtMaximumTrafficClicksAreAnsweredAndCloseExits)
    {
        DemoSession s;
        s.start ({ "--max-traffic", "--trace-times" });
        ASSERT_FALSE (testing::Test::HasFatalFailure());
        ASSERT_TRUE (s.click (midiTab));

        // When the controller saw the request the click caused, on the machine's
        // millisecond counter, which the demo's trace and this process share.
        // The test's own polling is thus not part of the time measured.
        const auto sentAt = [&] (const juce::String& request, juce::uint32 notBefore) -> std::optional<juce::uint32>
        {
            for (const auto& line : juce::StringArray::fromLines (s.demo->readStandardOutput()))
                if (line.startsWith (request))
                    if (const auto at = line.fromLastOccurrenceOf (" @", false, false); at.isNotEmpty() && at.containsOnly ("0123456789"))
                        if (const auto time = (juce::uint32) at.getLargeIntValue(); (juce::int32) (time - notBefore) >= 0)
                            return time;
            return std::nullopt;
        };

        for (int round = 0; round < 3; ++round)
        {
            for (auto [tab, request] : { std::pair { snapshotsTab, "app>dev 02 05 " }, std::pair { presetTab, "app>dev 02 01 " } })
            {
                const auto clicked = juce::Time::getMillisecondCounter();
                ASSERT_TRUE (s.x.click (*s.window, tab));
                if (! WindowTestSupport::waitFor ([&] { return sentAt (request, clicked).has_value(); }, 10000))
                {
                    WindowTestSupport::saveScreenshot (s.x.capture (*s.window), "demo-quit-click-unanswered");
                    FAIL() << "the click was never answered";
                }
                const auto answeredAfter = (int) (*sentAt (request, clicked) - clicked);
                std::cout << "[ INFO     ] " << request << "sent " << answeredAfter << " ms after the click" << std::endl;
                EXPECT_LE (answeredAfter, clickLimitMs) << "the click on the tab waited for the message thread";
            }
            // Through the same X connection as the next click, so the server cannot
            // take them in the other order: the window reads the shown tab once for
            // switches that come together, and MIDI last would ask for nothing.
            ASSERT_TRUE (s.x.click (*s.window, midiTab));
        }

        const auto exitedAfter = s.closeAndTimeExit();
        ASSERT_TRUE (exitedAfter.has_value()) << "no exit within " << exitLimitMs << " ms";
        std::cout << "[ INFO     ] maximum traffic: exited " << *exitedAfter << " ms after the close request" << std::endl;
        EXPECT_EQ (s.demo->readStandardError(), "");
    }

    // Each click and the close request come alone, with nothing after them that
    // would make the window read its events again: each must be taken by itself,
    // also while the window is still painting the tab the last click showed. (A
    // test that clicks on hands over a click left unread; a loss is rare, hence
    // the many rounds.)
    TEST (DemoQuitWindow, EveryLoneClickAndTheCloseAreTaken)
    {
        DemoSession s;
        s.start ({ "--report-screen" });
        ASSERT_FALSE (testing::Test::HasFatalFailure());
        const auto shows = [&] (const char* tab)
        {
            return [&s, tab]
            {
                return ReportedScreen::lastBlock (s.demo->readStandardOutput()).joinIntoString ("\n")
                    .contains ("\"" + juce::String (tab) + "\" current");
            };
        };
        ASSERT_TRUE (s.clickTab (snapshotsTab, shows ("Snapshots")));

        for (int round = 0; round < 80; ++round)
            for (auto [tab, name] : { std::pair { presetTab, "Preset" }, std::pair { snapshotsTab, "Snapshots" } })
            {
                ASSERT_TRUE (s.click (tab));
                if (! WindowTestSupport::waitFor (shows (name), 10000))
                {
                    WindowTestSupport::saveScreenshot (s.x.capture (*s.window), "demo-lone-click-not-taken");
                    FAIL() << "round " << round << ": the click on \"" << name << "\" was not taken within 10 s";
                }
            }

        const auto exitedAfter = s.closeAndTimeExit();
        ASSERT_TRUE (exitedAfter.has_value()) << "no exit within " << exitLimitMs << " ms";
        EXPECT_EQ (s.demo->readStandardError(), "");
    }
}

namespace
{
    // Cancel in the "Loading a preset" window while the controller has stopped
    // reading the upload: the window goes at once, the app says it restarted the
    // connection, and the controller answers the next request.
    TEST (DemoUploadWindow, CancelOfAStuckUploadRestartsTheConnection)
    {
        DemoSession s;
        s.folder.getChildFile ("big.qpr").replaceWithText ("{\"name\":\"Big\",\"pad\":\"" + juce::String::repeatedString ("x", 400000) + "\"}");
        s.start ({ "--stall-uploads", "--choose-file=big.qpr" });
        ASSERT_FALSE (testing::Test::HasFatalFailure());

        ASSERT_TRUE (s.clickTab (presetTab, [&] { return s.countTrace ("dev>app 01 01 ") >= 2; }));
        ASSERT_TRUE (s.click (loadButton));
        const auto loading = s.x.waitForWindow ("Loading a preset", 10000);
        ASSERT_TRUE (loading.has_value());

        // Escape is the window's Cancel key; keys go to the window under the pointer.
        const auto centre = s.x.getGeometry (*loading).withZeroOrigin().getCentre();
        ASSERT_TRUE (s.xdotool ("mousemove --window " + juce::String ((juce::int64) *loading) + " " + juce::String (centre.x) + " "
                                + juce::String (centre.y)));
        const auto pressed = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (s.xdotool ("key Escape"));
        ASSERT_TRUE (s.x.waitForWindowGone ("Loading a preset", 10000)) << "Cancel closes the window";
        std::cout << "[ INFO     ] the window went " << juce::Time::getMillisecondCounter() - pressed << " ms after Cancel" << std::endl;

        const auto told = s.x.waitForWindow ("Load preset", 10000);
        ASSERT_TRUE (told.has_value()) << "the restart is told";
        ASSERT_TRUE (s.keyOver (*told, "Return"));
        ASSERT_TRUE (s.x.waitForWindowGone ("Load preset", 10000)) << "Return closes the message";

        const auto listsBefore = s.countTrace ("dev>app 01 05 ");
        ASSERT_TRUE (s.click (snapshotsTab));
        EXPECT_TRUE (s.waitForTrace ("dev>app 01 05 ", listsBefore + 1, 10000)) << "the control port answers after the restart";

        const auto exitedAfter = s.closeAndTimeExit();
        EXPECT_TRUE (exitedAfter.has_value());
        EXPECT_EQ (s.demo->readStandardError(), "");
    }
}

namespace
{
    // Quitting while a preset goes out in paced pieces: the controller is left
    // with the cut frame closed by its F7, not inside an unfinished SysEx.
    TEST (DemoUploadWindow, QuittingDuringAnUploadClosesTheFrame)
    {
        DemoSession s;
        // About 5 s at 81,000 bytes a second.
        const auto document = "{\"name\":\"Big\",\"pad\":\"" + juce::String::repeatedString ("x", 400000) + "\"}";
        s.folder.getChildFile ("big.qpr").replaceWithText (document);
        const auto frameBytes = (int) document.getNumBytesAsUTF8() + 7; // F0, the maker, the command, F7
        s.start ({ "--paced-control-port", "--choose-file=big.qpr" });
        ASSERT_FALSE (testing::Test::HasFatalFailure());

        ASSERT_TRUE (s.clickTab (presetTab, [&] { return s.countTrace ("dev>app 01 01 ") >= 2; }));
        ASSERT_TRUE (s.click (loadButton));
        ASSERT_TRUE (s.x.waitForWindow ("Loading a preset", 10000).has_value());

        const auto exitedAfter = s.closeAndTimeExit();
        ASSERT_TRUE (exitedAfter.has_value()) << "no exit within " << exitLimitMs << " ms";
        EXPECT_EQ (s.demo->readStandardError(), "");

        juce::StringArray ends;
        for (const auto& line : juce::StringArray::fromLines (s.demo->readStandardOutput()))
            if (line.startsWith ("app>dev end of input: "))
                ends.add (line);
        ASSERT_EQ (ends.size(), 1) << s.demo->readStandardOutput().getLastCharacters (2000);

        const auto prefix = juce::String ("app>dev end of input: every frame closed, the last after ");
        ASSERT_TRUE (ends[0].startsWith (prefix) && ends[0].endsWith (" bytes")) << ends[0];
        const auto closedAfter = ends[0].substring (prefix.length()).getIntValue();
        std::cout << "[ INFO     ] " << ends[0] << " of " << frameBytes << std::endl;
        // The upload had begun and was cut: a part of its frame, then the end.
        EXPECT_GT (closedAfter, 256);
        EXPECT_LT (closedAfter, frameBytes);
    }
}
