#include "device/JuceMidiPortSystem.h"
#include "emulator/GadgetBootloaderBridge.h"
#include "emulator/GadgetBridge.h"

#include "emulator/CompactJson.h"
#include "emulator/CountingTraffic.h"
#include "emulator/FactoryContent.h"
#include "emulator/VirtualSnapshotStore.h"
#include "protocol/Palette.h"

#include <csignal>
#include <iostream>

namespace
{
    // As much as the controller holds: 12 pages of 36 controls, and a snapshot in every place.
    void fillEverything (VirtualController& controller)
    {
        const auto& palette = Palette::hexes();
        juce::Array<juce::var> controls;

        for (int page = 1; page <= 12; ++page)
        {
            for (int id = 1; id <= 36; ++id)
            {
                auto* control = new juce::DynamicObject();
                control->setProperty ("id", id);
                control->setProperty ("pageId", page);
                control->setProperty ("name", "Control " + juce::String (page) + "-" + juce::String (id));
                control->setProperty ("type", "Knob");
                control->setProperty ("color", palette[(page + id) % palette.size()]);
                controls.add (juce::var (control));
            }
        }

        auto* preset = new juce::DynamicObject();
        preset->setProperty ("name", "Full House");
        preset->setProperty ("controls", controls);
        controller.getState().setPresetDocument (CompactJson::toString (juce::var (preset)));

        for (int bank = 0; bank < VirtualSnapshotStore::numBanks; ++bank)
            for (int slot = 0; slot < VirtualSnapshotStore::slotsPerBank; ++slot)
                controller.getState().setSnapshot (bank, slot, { "Snapshot " + juce::String (bank + 1) + "-" + juce::String (slot + 1),
                                                      palette[(bank + slot) % palette.size()] });
    }
}

// The virtual controller behind a USB MIDI gadget, for the USB test stage:
//
//   QuorveliumGadgetBridge [--card ID] [--keep-frames FOLDER] [--write-preset FILE] [--full]
//                          [--gadget DIR --switch-script FILE]
//                          [--counting-traffic RATE COUNT]
//
// ID is the gadget card's ALSA id (QGadget by default). With a folder, every
// control frame of 1000 bytes or more that the app sends is written there.
// FILE receives the controller's preset document as it starts. --full starts
// the controller with 432 controls and 432 snapshots instead. With the gadget's
// configfs folder and the script that switches it ("FILE become bootloader" or
// "... controller"), the controller's restart into update mode makes the gadget
// its HID bootloader, served from /dev/hidg0. With --counting-traffic, each
// SIGUSR1 makes the controller send COUNT messages of CountingTraffic's pattern
// on each musical port, RATE a second on each, and the bridge prints what it
// sent and in what time. Prints the protocol trace, and at the end the bytes
// each port received; runs until SIGINT or SIGTERM.
int main (int argc, char** argv)
{
    juce::String card ("QGadget");
    juce::File keep, presetFile, gadgetDir, switchScript;

    bool full = false;
    int countingRate = 0, countingCount = 0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--full")
        {
            full = true;
            continue;
        }

        if (option == "--counting-traffic" && i + 2 < argc)
        {
            countingRate = juce::String (argv[++i]).getIntValue();
            countingCount = juce::String (argv[++i]).getIntValue();
            continue;
        }

        const bool takesValue = option == "--card" || option == "--keep-frames" || option == "--write-preset"
                             || option == "--gadget" || option == "--switch-script";
        if (! takesValue || i + 1 >= argc)
        {
            std::cerr << "unknown option or missing value: " << argv[i] << "\n";
            return 2;
        }

        const juce::String value (argv[++i]);
        if (option == "--card")
            card = value;
        else if (option == "--keep-frames")
            keep = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--gadget")
            gadgetDir = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--switch-script")
            switchScript = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            presetFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    }

    // Until the gadget is bound, every attempt to open its card would print an ALSA error.
    JuceMidiPortSystem::silenceSystemErrorOutput();

    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    sigaddset (&signals, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr); // before any thread starts, so all inherit it

    std::mutex printing;
    VirtualController controller;
    controller.onTrace = [&printing] (const juce::String& line)
    {
        const std::lock_guard<std::mutex> guard (printing);
        std::cout << (line + "\n") << std::flush;
    };

    if (full)
        fillEverything (controller);

    if (presetFile != juce::File() && ! presetFile.replaceWithText (controller.getState().getPresetDocument(), false, false, "\n"))
    {
        std::cerr << "cannot write " << presetFile.getFullPathName() << "\n";
        return 1;
    }

    GadgetBridge bridge (controller, card, keep, 1000);

    // The USB bus paces the reports; the gadget's switch takes the place of the entry delay.
    VirtualBootloader bootloader;
    bootloader.setEntryDelay (0);
    bootloader.setReportInterval (0);
    bootloader.setReturnDelay (200);
    std::unique_ptr<GadgetBootloaderBridge> hidSide;

    if (gadgetDir != juce::File() && switchScript != juce::File())
    {
        GadgetBootloaderBridge::Options options;
        options.udcFile = gadgetDir.getChildFile ("UDC");
        options.switchCommand = { "bash", switchScript.getFullPathName(), "become" };
        options.trace = controller.onTrace;
        hidSide = std::make_unique<GadgetBootloaderBridge> (bootloader, options);
        bootloader.attach (controller, *hidSide);
    }
    std::unique_ptr<CountingTraffic> counting;
    int signal = 0;

    while (sigwait (&signals, &signal) == 0 && signal == SIGUSR1)
    {
        if (countingRate <= 0 || (counting != nullptr && ! counting->isFinished()))
            continue;

        counting.reset();
        // A frame's messages go as one block, written to the gadget in one go: a
        // message each would cost a USB transfer each, as no device sends them.
        counting = std::make_unique<CountingTraffic> ([&controller] (int port, const std::vector<juce::uint8>& messages)
                                                      {
                                                          controller.sendMusical (port, juce::MidiMessage (messages.data(), (int) messages.size()));
                                                      },
                                                      countingRate, countingCount,
                                                      [&printing, countingCount] (double seconds)
                                                      {
                                                          const std::lock_guard<std::mutex> guard (printing);
                                                          std::cout << "bridge: counting traffic sent, " << countingCount << " messages on each musical port in "
                                                                    << seconds << " s\n" << std::flush;
                                                      });
    }
    counting.reset();

    bootloader.detach();
    const auto counts = bridge.getReceivedBytes();
    std::cout << "bridge: received bytes per port: " << counts[0] << " " << counts[1] << " " << counts[2] << "\n" << std::flush;
    return 0;
}
