/*
 * Drives FirmwareReturnWatch through each way a restart can end. start() records what was sent and
 * when, and each later check() takes the current time, whether the controller has reported, its
 * version and whether the bootloader is listed, and returns at most one message. A message ends
 * the watch, so later checks, and checks after stop(), return nothing. Every case runs twice: once
 * from an ordinary start time and once just before the 32-bit millisecond counter wraps.
 */
#include "firmware/FirmwareReturnWatch.h"

#include <gtest/gtest.h>

namespace
{
    using Kind = FirmwareUpdateOutcome::Kind;

    TEST (FirmwareReturnWatch, TellsOnceHowTheRestartEnded)
    {
        struct Case
        {
            const char* name;
            Kind kind;
            juce::uint32 after;
            bool reported;
            bool bootloaderPresent;
            const char* message; // nullptr: nothing yet
        };

        // The written kind gives 10000 ms: 9999 is still silent and 10000 gives its timeout
        // message, while a report before then gives the version at once.
        const Case cases[] = {
            { "update, back with its version", Kind::written, 3000, true, false, "Firmware updated to 1.5.0." },
            { "update, not back yet", Kind::written, 9999, false, false, nullptr },
            { "update, not back in 10 s", Kind::written, 10000, false, false, "Firmware written; waiting for the controller to restart." },
            { "update, still in the bootloader", Kind::written, 10000, false, true,
              "The firmware was written, but the controller stayed in update mode: it did not accept the image. "
              "Press \"Update\" to try again with another image." },
            { "leave, back", Kind::leftUpdateMode, 2000, true, false, "The controller left update mode and runs firmware 1.5.0." },
            { "leave, not back", Kind::leftUpdateMode, 12000, false, false, "Restart command sent; waiting for the controller to restart." },
            { "leave, still in the bootloader", Kind::leftUpdateMode, 12000, false, true, "The controller stayed in update mode after the restart command." },
        };

        // Near the wrap of the counter, so that the 10 s are measured across it.
        for (const juce::uint32 start : { 5000u, 0xFFFFFFFFu - 4000u })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                FirmwareReturnWatch watch;
                watch.start (c.kind, start);
                // Starting from 0xFFFFFFFF - 4000, adding 10000 wraps to 5999, and the watch must
                // still count 10000 ms as elapsed.
                const auto message = watch.check (start + c.after, c.reported, "1.5.0", c.bootloaderPresent);

                if (c.message == nullptr)
                {
                    EXPECT_FALSE (message.has_value());
                    EXPECT_TRUE (watch.isWatching());
                }
                else
                {
                    ASSERT_TRUE (message.has_value());
                    EXPECT_EQ (*message, c.message);
                    EXPECT_FALSE (watch.isWatching());
                    // A report that arrives after the message must not produce a second message.
                    EXPECT_FALSE (watch.check (start + c.after + 1000, true, "1.5.0", false).has_value()) << "told once";
                }
            }
        }
    }

    TEST (FirmwareReturnWatch, SaysNothingWhenNotWatching)
    {
        FirmwareReturnWatch watch;
        EXPECT_FALSE (watch.check (50000, true, "1.5.0", false).has_value());
        watch.start (Kind::written, 0);
        watch.stop();
        EXPECT_FALSE (watch.check (50000, false, "1.5.0", false).has_value());
    }
}
