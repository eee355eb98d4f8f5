#include "device/JuceMidiPortSystem.h"
#include "emulator/GadgetBootloaderBridge.h"
#include "emulator/GadgetBridge.h"

#include "emulator/CompactJson.h"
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
        controller.setPresetDocument (CompactJson::toString (juce::var (preset)));

        for (int bank = 0; bank < VirtualSnapshotStore::numBanks; ++bank)
            for (int slot = 0; slot < VirtualSnapshotStore::slotsPerBank; ++slot)
                controller.setSnapshot (bank, slot, { "Snapshot " + juce::String (bank + 1) + "-" + juce::String (slot + 1),
                                                      palette[(bank + slot) % palette.size()] });
    }
}

// The virtual controller behind a USB MIDI gadget, for the USB test stage:
//
//   QuorveliumGadgetBridge [--card ID] [--keep-frames FOLDER] [--write-preset FILE] [--full]
//                          [--gadget DIR --switch-script FILE]
//
// ID is the gadget card's ALSA id (QGadget by default). With a folder, every
// control frame of 1000 bytes or more that the app sends is written there.
// FILE receives the controller's preset document as it starts. --full starts
// the controller with 432 controls and 432 snapshots instead. With the gadget's
// configfs folder and the script that switches it ("FILE become bootloader" or
// "... controller"), the controller's restart into update mode makes the gadget
// its HID bootloader, served from /dev/hidg0. Prints the
// protocol trace, and at the end the bytes each port received; runs until
// SIGINT or SIGTERM.
int main (int argc, char** argv)
{
    juce::String card ("QGadget");
    juce::File keep, presetFile, gadgetDir, switchScript;

    bool full = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--full")
        {
            full = true;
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

    if (presetFile != juce::File() && ! presetFile.replaceWithText (controller.getPresetDocument(), false, false, "\n"))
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
    int signal = 0;
    sigwait (&signals, &signal);

    bootloader.detach();
    const auto counts = bridge.getReceivedBytes();
    std::cout << "bridge: received bytes per port: " << counts[0] << " " << counts[1] << " " << counts[2] << "\n" << std::flush;
    return 0;
}
