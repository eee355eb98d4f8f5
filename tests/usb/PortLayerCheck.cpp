// The USB stage's check of the Linux port layer itself, in the guest: finds the
// controller's control port by name through JuceMidiPortSystem, as the app
// does, and sends one SysEx frame of the given size through it:
//   PortLayerCheck <bytes> <file>
// The frame is also written to <file>, for comparison with what the gadget's
// side received. Exits 0 once the port reports every byte written, 1 when it
// could not be opened or a write failed, 2 when it had not finished in 60 s.
#include "device/JuceMidiPortSystem.h"
#include "device/Midi.h"
#include "device/PacedOutputPort.h"

#include <chrono>
#include <iostream>
#include <thread>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: PortLayerCheck <bytes> <file>\n";
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const int size = juce::jlimit (2, 1 << 20, juce::String (argv[1]).getIntValue());

    std::vector<juce::uint8> bytes ((size_t) size);
    bytes.front() = 0xf0;
    for (size_t i = 1; i + 1 < bytes.size(); ++i)
        bytes[i] = (juce::uint8) ((i * 7) % 128);
    bytes.back() = 0xf7;

    if (! juce::File (argv[2]).replaceWithData (bytes.data(), bytes.size()))
        return 1;

    JuceMidiPortSystem ports;
    juce::String identifier;
    for (const auto& info : ports.getOutputs())
        if (Midi::matchPortName (info.name, false) == (int) Midi::controlPortIndex)
            identifier = info.identifier;

    auto output = ports.openOutput (identifier);
    auto* paced = dynamic_cast<PacedOutputPort*> (output.get());
    if (paced == nullptr)
    {
        std::cout << "no paced control output for \"" << identifier << "\"\n";
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    paced->sendMessageNow (juce::MidiMessage (bytes.data(), size));

    while (std::chrono::steady_clock::now() - start < std::chrono::seconds (60))
    {
        const auto progress = paced->getProgress();
        if (paced->hasFailed())
        {
            std::cout << "a write failed after " << progress.sent << " bytes\n";
            return 1;
        }
        if (progress.sent == progress.queued)
        {
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            std::cout << size << " bytes written to " << identifier << " in " << seconds << " s\n";
            std::this_thread::sleep_for (std::chrono::seconds (1)); // the last bytes leave the driver's buffer
            return 0;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    std::cout << "not finished after 60 s: " << paced->getProgress().sent << " of " << size << " bytes\n";
    return 2;
}
