#include "device/JuceMidiPortSystem.h"
#include "emulator/GadgetBridge.h"

#include <csignal>
#include <iostream>

// The virtual controller behind a USB MIDI gadget, for the USB test stage:
//
//   QuorveliumGadgetBridge [--card ID] [--keep-frames FOLDER] [--write-preset FILE]
//
// ID is the gadget card's ALSA id (QGadget by default). With a folder, every
// control frame of 1000 bytes or more that the app sends is written there.
// FILE receives the controller's preset document as it starts. Prints the
// protocol trace, and at the end the bytes each port received; runs until
// SIGINT or SIGTERM.
int main (int argc, char** argv)
{
    juce::String card ("QGadget");
    juce::File keep, presetFile;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--card")
            card = argv[i + 1];
        else if (option == "--keep-frames")
            keep = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        else if (option == "--write-preset")
            presetFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        else
        {
            std::cerr << "unknown option " << argv[i] << "\n";
            return 2;
        }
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

    if (presetFile != juce::File() && ! presetFile.replaceWithText (controller.getPresetDocument(), false, false, "\n"))
    {
        std::cerr << "cannot write " << presetFile.getFullPathName() << "\n";
        return 1;
    }

    GadgetBridge bridge (controller, card, keep, 1000);
    int signal = 0;
    sigwait (&signals, &signal);

    const auto counts = bridge.getReceivedBytes();
    std::cout << "bridge: received bytes per port: " << counts[0] << " " << counts[1] << " " << counts[2] << "\n" << std::flush;
    return 0;
}
