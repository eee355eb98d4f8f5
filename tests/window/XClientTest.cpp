#include "tests/window/XClient.h"
#include "tests/window/XvfbSession.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
    // The window look-ups the other window tests build their checks on, against a
    // bare window of another connection: a window shown is found with any
    // time-out (0 looks once), and one that has gone is told as gone.
    TEST (XClientLookups, FindWithAnyTimeoutAndTellAWindowThatHasGone)
    {
        XvfbSession xvfb;
        ASSERT_TRUE (xvfb.isRunning());
        XClient x (xvfb.getDisplayName());
        ASSERT_TRUE (x.isConnected());

        auto* program = XOpenDisplay (xvfb.getDisplayName().toRawUTF8());
        ASSERT_NE (program, nullptr);
        const auto window = XCreateSimpleWindow (program, DefaultRootWindow (program), 10, 10, 120, 80, 0, 0, 0);
        XStoreName (program, window, "Probe");
        XSync (program, False);
        EXPECT_FALSE (x.waitForWindow ("Probe", 0).has_value()) << "not shown yet";

        XMapWindow (program, window);
        XSync (program, False);
        for (const auto timeoutMs : { 0, 100, 1000 })
        {
            SCOPED_TRACE (timeoutMs);
            const auto found = x.waitForWindow ("Probe", timeoutMs);
            ASSERT_TRUE (found.has_value());
            EXPECT_EQ (*found, window);
        }
        EXPECT_FALSE (x.waitForWindow ("Other", 0).has_value());
        EXPECT_FALSE (x.waitForWindowGone ("Probe", 200)) << "still shown";

        XUnmapWindow (program, window);
        XSync (program, False);
        EXPECT_TRUE (x.waitForWindowGone ("Probe", 5000));
        EXPECT_FALSE (x.waitForWindow ("Probe", 0).has_value());

        XDestroyWindow (program, window);
        XCloseDisplay (program);
    }
}
