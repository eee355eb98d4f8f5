/*
 * Runs a window test in a child process of this same test binary, on a private X server of its
 * own. The parent starts the server and reruns only the current test with DISPLAY and the marker
 * variable set to that server. It then judges the child by its exit status and output. The child
 * sees the marker and runs the test body itself.
 */
#include "tests/window/OwnDisplay.h"
#include "tests/window/TestProcess.h"
#include "tests/window/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    const char* const displayGiven = "QUORVELIUM_TEST_DISPLAY";
}

juce::String OwnDisplay::given()
{
    const auto* display = std::getenv (displayGiven);
    return display != nullptr ? juce::String (display) : juce::String();
}

bool OwnDisplay::runCurrentTestInChild()
{
    if (given().isNotEmpty())
        return false;

    XvfbSession xvfb;
    EXPECT_TRUE (xvfb.isRunning());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    juce::StringPairArray environment;
    environment.set ("DISPLAY", xvfb.getDisplayName());
    environment.set (displayGiven, xvfb.getDisplayName());
    TestProcess child (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), environment,
                       { "--gtest_filter=" + juce::String (info->test_suite_name()) + "." + info->name() });
    const auto status = child.waitForExit (170000);
    EXPECT_EQ (status.value_or (-1), 0) << child.readStandardOutput() << child.readStandardError();
    // A filter that matches no test also exits with 0, so the passed line is what shows the test
    // really ran.
    EXPECT_TRUE (child.readStandardOutput().contains ("[  PASSED  ] 1 test.")) << "the test ran in the child";
    return true;
}
