/*
 * Polls a command file every 20 ms on its own thread and carries out each newly appended complete
 * line against the virtual controller, its socket or the bootloader. Every non-empty line goes to
 * the trace callback with a prefix telling whether it was acted on. The destructor sets the stop
 * flag under the lock and wakes the worker before joining it, so the worker stops without sleeping
 * out its full 20 ms.
 */
#include "demo/DemoCommandFile.h"

#include "emulator/ControllerSocket.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"

DemoCommandFile::DemoCommandFile (juce::File fileToWatch, VirtualController& controllerToUse, ControllerSocket& socketToUse,
                                  VirtualBootloader& bootloaderToUse, std::function<void (const juce::String&)> traceLine)
    : file (std::move (fileToWatch)), controller (controllerToUse), socket (socketToUse), bootloader (bootloaderToUse),
      trace (std::move (traceLine))
{
    worker = std::thread ([this] { run(); });
}

DemoCommandFile::~DemoCommandFile()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void DemoCommandFile::run()
{
    juce::int64 done = 0; // bytes of the file already acted on

    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            if (wake.wait_for (guard, std::chrono::milliseconds (20), [this] { return stopping; }))
                return;
        }

        juce::MemoryBlock contents;
        // The whole file is reread each time, and nothing happens until it grows past what has
        // been acted on.
        if (! file.loadFileAsData (contents) || (juce::int64) contents.getSize() <= done)
            continue;

        // Only whole lines: the writer may be half way through the last one.
        const auto* bytes = static_cast<const char*> (contents.getData());
        const auto size = (juce::int64) contents.getSize();
        for (auto end = done; end < size; ++end)
        {
            if (bytes[end] != '\n')
                continue;

            // Trimmed, so a line ending in \r\n or padded with spaces still matches the commands.
            const auto line = juce::String::fromUTF8 (bytes + done, (int) (end - done)).trim();
            done = end + 1;

            if (line.isNotEmpty())
                trace ((perform (line) ? "demo " : "demo ignored ") + line);
        }
    }
}

bool DemoCommandFile::perform (const juce::String& line)
{
    const auto words = juce::StringArray::fromTokens (line, " ", {});
    // Accepts one or two plain digits within range, else returns -1: "07" gives 7, while "+3" or
    // "100" give -1.
    const auto number = [&] (int index, int lowest, int highest)
    {
        const auto& word = words[index];
        const auto value = word.getIntValue();
        return word.containsOnly ("0123456789") && word.length() <= 2 && value >= lowest && value <= highest ? value : -1;
    };

    if (line == "plug in")
    {
        socket.plugIn (controller);
        return true;
    }

    if (line == "unplug")
    {
        socket.unplug();
        return true;
    }

    if (line == "bootloader")
    {
        bootloader.enter();
        return true;
    }

    if (words[0] == "bank" && words.size() == 2 && number (1, 1, numSnapshotBanks) > 0)
        return controller.frontPanelSelectBank (number (1, 1, numSnapshotBanks) - 1);

    // For "capture 2 5 ff8000 Big Lead", bank 2, slot 5, colour FF8000 and the name "Big Lead" go
    // to slot index 4 of bank index 1.
    if (words[0] == "capture" && words.size() >= 5)
    {
        const auto bank = number (1, 1, numSnapshotBanks), slot = number (2, 1, snapshotSlotsPerBank);
        const auto colour = words[3].toUpperCase();
        const auto name = words.joinIntoString (" ", 4);

        if (bank < 0 || slot < 0 || colour.length() != 6 || ! colour.containsOnly ("0123456789ABCDEF"))
            return false;

        return controller.frontPanelStoreSnapshot (bank - 1, slot - 1, { name, colour });
    }

    return false;
}
