// The USB stage's checks of the Linux port layer itself, in the guest. They find
// the controller's ports by name through JuceMidiPortSystem, as the app does.
//
//   PortLayerCheck <bytes> <file>
// sends one SysEx frame of the given size on the control output. The frame is
// also written to <file>, for comparison with what the gadget's side received.
// Exits 0 once the port reports every byte written, 1 when it could not be
// opened or a write failed, 2 when it had not finished in 60 s.
//
//   PortLayerCheck gone
// opens all six ports through the app's MIDI link, prints "open" and waits for
// the link's device-gone event (the controller unplugged), then prints the
// guest's uptime at that moment. Exits 0 on the event, 2 when none came in 60 s.
//
//   PortLayerCheck status
// runs the app's main component, off screen, on the real MIDI and HID layers
// and prints each status it shows ("Connected at <uptime>"), checked every
// 10 ms, until it has shown Disconnected after Connected. Exits 0 then, 2 when
// that has not happened in 180 s.
//
//   PortLayerCheck lists <controls> <snapshots>
// opens all six ports through the app's MIDI link, asks for the preset and the
// snapshot list and reads the answers into the app's own lists. Exits 0 when
// both parsed with the given numbers of controls and snapshots, 1 when they
// did not, 2 when an answer had not come in 60 s.
//
//   PortLayerCheck firmware
// runs the app's device session on the real MIDI and HID layers and takes
// commands a line each on its standard input: "update <image>" (the user
// presses "Update" and picks the image), "leave" ("Leave update mode"), "quit". It
// prints what the user would see: "status <state> <firmware> at <uptime>" at
// each change, "message <text>" for each message box, "progress <n>%" in steps
// of ten. Exits 0 on "quit", 2 when none came in 600 s.
#include "app/DeviceSession.h"
#include "app/HardwarePlatform.h"
#include "app/MainComponent.h"
#include "device/DeviceMessageHandler.h"
#include "device/JuceMidiPortSystem.h"
#include "device/Midi.h"
#include "device/PacedOutputPort.h"
#include "presets/ControlList.h"
#include "snapshots/SnapshotList.h"

#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
    struct ListsReader : public DeviceMessageHandler
    {
        std::optional<bool> presetParsed, listParsed;
        ControlList controls;
        SnapshotList snapshots;
        size_t presetBytes = 0, listBytes = 0;

        void applyPresetDocument (const juce::String& payload) override
        {
            presetBytes = payload.getNumBytesAsUTF8();
            presetParsed = controls.load (payload);
        }

        void applySnapshotList (const juce::String& payload) override
        {
            listBytes = payload.getNumBytesAsUTF8();
            listParsed = snapshots.load (payload);
        }

        void applyMemoryReport (const juce::String&) override {}
        void applyDeviceInfo (const juce::String&) override {}
        void applyBankChange (int) override {}
        void addMidiRow (const juce::String&) override {}
        void addMidiBatch (const MusicalMessageBatch&) override {}
        void addLogLines (juce::uint64, const juce::StringArray&) override {}
    };

    juce::String uptime();

    // The user of the firmware check: picks the image, reads every message.
    class ScriptedDialogs : public UserDialogs
    {
    public:
        void pick (const juce::File& imageToPick) { image = imageToPick; }

        juce::File chooseFileToOpen (const juce::String&, const juce::String&) override { return image; }
        juce::File chooseFileToSave (const juce::String&, const juce::String&, const juce::File&) override { return {}; }
        void showMessage (const juce::String&, const juce::String& text) override
        {
            std::cout << "message " << text.replace ("\n", " ") << " at " << uptime() << "\n" << std::flush;
        }
        bool confirm (const juce::String&, const juce::String&) override { return true; }
        bool ask (const juce::String&, const juce::String&, const juce::String&, const juce::String&) override { return true; }

    private:
        juce::File image;
    };

    class FirmwarePlatform : public Platform
    {
    public:
        MidiPortSystem& getMidiPorts() override  { return midiPorts; }
        UserDialogs& getDialogs() override        { return dialogs; }
        hid::HidSystem& getHidDevices() override  { return hidDevices; }

        ScriptedDialogs dialogs;

    private:
        JuceMidiPortSystem midiPorts;
        hid::HidapiSystem hidDevices;
    };

    juce::String uptime()
    {
        return juce::File ("/proc/uptime").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
    }

    int waitForGone()
    {
        ListsReader reader;
        JuceMidiPortSystem ports;
        Midi midi (reader, ports);

        if (! (midi.openInputs() && midi.openOutputs()))
        {
            std::cout << "the controller's six ports did not open\n" << std::flush;
            return 1;
        }

        bool gone = false;
        midi.onDeviceGone = [&]
        {
            std::cout << "gone at " << uptime() << "\n" << std::flush;
            gone = true;
        };
        std::cout << "open\n" << std::flush;

        const auto start = std::chrono::steady_clock::now();
        while (! gone && std::chrono::steady_clock::now() - start < std::chrono::seconds (60))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        midi.closePorts();
        return gone ? 0 : 2;
    }

    int watchStatus()
    {
        HardwarePlatform platform;
        MainComponent main (platform);
        juce::String shown;
        bool connected = false;

        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds (180))
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            const auto status = main.getMonitor().getStatusText();
            if (status == shown)
                continue;

            shown = status;
            std::cout << status << " at " << uptime() << "\n" << std::flush;
            if (status == "Connected")
                connected = true;
            else if (connected && status == "Disconnected")
                return 0;
        }
        return 2;
    }

    int runFirmwareSession()
    {
        FirmwarePlatform platform;
        DeviceSession session (platform);

        std::mutex commandsLock;
        juce::StringArray commands;
        std::thread reader ([&]
        {
            std::string line;
            while (std::getline (std::cin, line))
            {
                const std::lock_guard<std::mutex> guard (commandsLock);
                commands.add (juce::String (line).trim());
            }
        });
        reader.detach(); // blocked in a read of the standard input until the process ends

        juce::String shown;
        int shownTenths = -1;
        const auto start = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() - start < std::chrono::seconds (600))
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

            const auto& status = session.getDeviceStatus();
            const auto now = status.stateName (status.state) + " " + (status.infoReceived ? status.versionText : juce::String ("-"));
            if (now != shown)
            {
                shown = now;
                std::cout << "status " << now << " at " << uptime() << "\n" << std::flush;
            }

            if (auto* updater = session.getFirmwareUpdater())
            {
                const auto tenths = (int) (updater->getProgress() * 10.0);
                if (tenths != shownTenths && tenths >= 0 && tenths <= 10)
                {
                    shownTenths = tenths;
                    std::cout << "progress " << tenths * 10 << "% at " << uptime() << "\n" << std::flush;
                }
            }
            else
            {
                shownTenths = -1;
            }

            juce::StringArray taken;
            {
                const std::lock_guard<std::mutex> guard (commandsLock);
                taken.swapWith (commands);
            }

            for (const auto& command : taken)
            {
                std::cout << "command " << command << " at " << uptime() << "\n" << std::flush;
                if (command.startsWith ("update "))
                {
                    platform.dialogs.pick (juce::File (command.fromFirstOccurrenceOf (" ", false, false)));
                    session.selectFirmware();
                }
                else if (command == "leave")
                    session.leaveUpdateMode();
                else if (command == "quit")
                {
                    session.close();
                    return 0;
                }
            }
        }

        session.close();
        return 2;
    }

    int checkLists (int wantedControls, int wantedSnapshots)
    {
        ListsReader reader;
        JuceMidiPortSystem ports;
        Midi midi (reader, ports);

        if (! (midi.openInputs() && midi.openOutputs()))
        {
            std::cout << "the controller's six ports did not open\n";
            return 1;
        }

        const auto start = std::chrono::steady_clock::now();
        midi.requestPreset();
        midi.requestSnapshotList();

        while (! (reader.presetParsed && reader.listParsed) && std::chrono::steady_clock::now() - start < std::chrono::seconds (60))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const auto describe = [] (const std::optional<bool>& parsed, size_t bytes, int count, const char* what)
        {
            if (! parsed)
                return juce::String ("no ") + what + " arrived";
            return juce::String (what) + " of " + juce::String ((juce::int64) bytes) + " bytes "
                   + (*parsed ? "parsed, " + juce::String (count) + " entries" : juce::String ("did NOT parse"));
        };

        std::cout << describe (reader.presetParsed, reader.presetBytes, reader.controls.size(), "preset") << "; "
                  << describe (reader.listParsed, reader.listBytes, reader.snapshots.getRecords().size(), "snapshot list")
                  << "; " << seconds << " s\n";
        midi.closePorts();

        if (! (reader.presetParsed && reader.listParsed))
            return 2;

        return *reader.presetParsed && *reader.listParsed && reader.controls.size() == wantedControls
                       && reader.snapshots.getRecords().size() == wantedSnapshots
                   ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 2 && juce::String (argv[1]) == "gone")
        return waitForGone();

    if (argc == 2 && juce::String (argv[1]) == "status")
        return watchStatus();

    if (argc == 2 && juce::String (argv[1]) == "firmware")
        return runFirmwareSession();

    if (argc == 4 && juce::String (argv[1]) == "lists")
        return checkLists (juce::String (argv[2]).getIntValue(), juce::String (argv[3]).getIntValue());

    if (argc != 3)
    {
        std::cerr << "usage: PortLayerCheck <bytes> <file> | gone | status | lists <controls> <snapshots> | firmware\n";
        return 1;
    }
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
