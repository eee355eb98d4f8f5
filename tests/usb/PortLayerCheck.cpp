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
//   PortLayerCheck snapshots
// runs the app's main component, off screen, on the real MIDI and HID layers;
// once it has read the controller's snapshots, its snapshot librarian moves the
// first snapshot to the first empty place and renames another, each as the
// snapshot view asks it to, and waits for the controller's answers; then it
// reads the list back. Exits 0 when both changes
// were acknowledged (nothing waits, the history keeps them, no failure notice)
// and the list read back holds them, 1 when not, 2 when the app did not
// connect or read the list in time.
//
//   PortLayerCheck monitor <count> <file>
// runs the main component the same way, prints "ready" once it is connected,
// and counts what its MIDI monitor is handed from the two musical ports, which
// the bridge fills with CountingTraffic's pattern; at the end <file> receives
// the sequencer's list of clients with their pools. Exits 0 when the <count>
// messages of each port arrived in order with none lost anywhere, 1 when not,
// 2 when the app did not connect in time.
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
#include "emulator/CountingTraffic.h"
#include "presets/ControlList.h"
#include "snapshots/SnapshotList.h"

#include <chrono>
#include <functional>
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

namespace
{
    // Runs the message loop until `done` or the time is up; true for `done`.
    bool runUntil (const std::function<bool()>& done, double seconds)
    {
        const auto start = std::chrono::steady_clock::now();
        while (! done())
        {
            if (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() > seconds)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return true;
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    bool connects (MainComponent& main)
    {
        return runUntil ([&main] { return main.getMonitor().getStatusText() == "Connected"; }, 120);
    }

    juce::String placeText (int bank, int slot)
    {
        return juce::String::formatted ("%d-%02d", bank + 1, slot + 1);
    }

    // The snapshot lists the session has read, counted after the librarian took each.
    struct ListCounter : public DeviceSession::Listener
    {
        int loaded = 0;
        void snapshotListLoaded (const SnapshotList&) override { ++loaded; }
    };

    int checkSnapshots()
    {
        HardwarePlatform platform;
        MainComponent main (platform);
        auto& session = main.getSession();
        auto& librarian = main.getSnapshotLibrarian();
        ListCounter lists;
        session.addListener (&lists);
        const auto finish = [&] (int status) { session.removeListener (&lists); return status; };

        if (! connects (main))
            return finish ((std::cout << "the app did not connect in 120 s\n", 2));

        session.snapshotsShown();
        if (! runUntil ([&] { return librarian.hasReadList(); }, 60))
            return finish ((std::cout << "no snapshot list was read in 60 s\n", 2));

        const auto before = session.getSnapshotList();
        const auto& records = before.getRecords();
        if (records.isEmpty())
            return finish ((std::cout << "the controller holds no snapshots\n", 1));

        std::optional<std::pair<int, int>> empty;
        for (int bank = 0; bank < 12 && ! empty; ++bank)
            for (int slot = 0; slot < 36 && ! empty; ++slot)
                if (before.findInList (bank, slot) == nullptr)
                    empty = std::make_pair (bank, slot);
        if (! empty)
            return finish ((std::cout << "the controller has no empty place\n", 1));

        const auto moved = records.getReference (0);
        const auto [toBank, toSlot] = *empty;
        auto renamed = records.size() > 1 ? records.getReference (1) : moved;
        if (records.size() == 1)
        {
            renamed.bankNumber = toBank;
            renamed.slot = toSlot;
        }
        const auto oldName = renamed.name;
        // ASCII only: the controller sends its list's names as raw UTF-8, which
        // USB MIDI cannot carry inside a SysEx (each byte of 0x80 or more ends it).
        renamed.name = "Renamed " + juce::String (juce::Random::getSystemRandom().nextInt (1000));

        const auto acknowledged = [&] { return ! librarian.getTracker().isWaiting() && librarian.getHistory().canUndo()
                                               && main.getSnapshotView().getNoticeText().isEmpty(); };
        const auto confirmedHolds = [&] (int bank, int slot, const juce::String& name)
        {
            const auto* record = librarian.getLastConfirmed().findInList (bank, slot);
            return record != nullptr && record->name == name;
        };
        const auto answered = [&] { return ! librarian.getTracker().isWaiting(); };

        // The move, as the view asks for it after a drag.
        auto start = std::chrono::steady_clock::now();
        librarian.move (moved.bankNumber, moved.slot, toBank, toSlot);
        runUntil ([&] { return answered() && confirmedHolds (toBank, toSlot, moved.name); }, 30);
        const auto moveSeconds = secondsSince (start);
        const bool moveAcknowledged = acknowledged() && confirmedHolds (toBank, toSlot, moved.name)
                                      && librarian.getLastConfirmed().findInList (moved.bankNumber, moved.slot) == nullptr;
        std::cout << "moved \"" << moved.name << "\" from " << placeText (moved.bankNumber, moved.slot) << " to "
                  << placeText (toBank, toSlot) << ": " << (moveAcknowledged ? "acknowledged" : "NOT acknowledged")
                  << " after " << moveSeconds << " s";
        if (! moveAcknowledged)
            std::cout << " (waiting " << librarian.getTracker().countWaiting() << ", notice \"" << main.getSnapshotView().getNoticeText() << "\")";

        // The rename, as the editor's Save asks for it.
        start = std::chrono::steady_clock::now();
        librarian.save (renamed);
        runUntil ([&] { return answered() && confirmedHolds (renamed.bankNumber, renamed.slot, renamed.name); }, 30);
        const auto renameSeconds = secondsSince (start);
        const bool renameAcknowledged = acknowledged() && confirmedHolds (renamed.bankNumber, renamed.slot, renamed.name);
        std::cout << "; renamed \"" << oldName << "\" at " << placeText (renamed.bankNumber, renamed.slot) << " to \""
                  << renamed.name << "\": " << (renameAcknowledged ? "acknowledged" : "NOT acknowledged") << " after " << renameSeconds << " s";

        // The list read back from the controller.
        const auto listsBefore = lists.loaded;
        start = std::chrono::steady_clock::now();
        session.snapshotsShown();
        if (! runUntil ([&] { return lists.loaded > listsBefore; }, 60))
            return finish ((std::cout << "; no list read back in 60 s\n", 2));

        const auto& after = session.getSnapshotList();
        const auto* atTarget = after.findInList (toBank, toSlot);
        const auto* atRename = after.findInList (renamed.bankNumber, renamed.slot);
        const bool readBack = atTarget != nullptr && atTarget->name == (renamed.bankNumber == toBank && renamed.slot == toSlot ? renamed.name : moved.name)
                              && atTarget->color == moved.color
                              && after.findInList (moved.bankNumber, moved.slot) == nullptr
                              && atRename != nullptr && atRename->name == renamed.name
                              && after.getRecords().size() == records.size()
                              && main.getSnapshotView().getNoticeText().isEmpty();
        std::cout << "; the list read back (" << after.getRecords().size() << " snapshots, " << secondsSince (start) << " s) "
                  << (readBack ? "holds both changes" : "does NOT hold both changes") << "\n" << std::flush;

        return finish (moveAcknowledged && renameAcknowledged && readBack ? 0 : 1);
    }

    // What the MIDI monitor is handed, checked against CountingTraffic's pattern
    // port by port. It sees the batches right after the monitor's own table.
    struct CountingListener : public DeviceSession::Listener
    {
        struct Port
        {
            int next = 0;
            juce::int64 inOrder = 0, missing = 0, repeated = 0, foreign = 0;
            juce::StringArray gaps;  // the first few, "from-to"
            juce::StringArray lates; // the first few, "n after m"
        };

        std::array<Port, 2> ports;
        juce::int64 dropped = 0;
        std::optional<juce::uint32> firstMs, lastMs;
        std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();

        void midiBatchArrived (const MusicalMessageBatch& batch) override
        {
            dropped += (juce::int64) batch.getDropped();
            lastArrival = std::chrono::steady_clock::now();

            batch.visitNewest (batch.size(), [this] (const MusicalMessageBatch::Message& message)
            {
                if (! firstMs)
                    firstMs = message.elapsedMs;
                lastMs = message.elapsedMs;

                auto& port = ports[(size_t) juce::jlimit (0, 1, message.port)];
                const auto n = CountingTraffic::indexOf (message.data, message.storedSize);
                if (! n)
                {
                    ++port.foreign;
                }
                else if (*n >= port.next)
                {
                    // The message after a gap has come in order all the same.
                    ++port.inOrder;
                    port.missing += *n - port.next;
                    if (*n > port.next && port.gaps.size() < 8)
                        port.gaps.add (juce::String (port.next) + "-" + juce::String (*n - 1));
                }
                else
                {
                    ++port.repeated;
                    if (port.lates.size() < 8)
                        port.lates.add (juce::String (*n) + " after " + juce::String (port.next - 1));
                }

                if (n && *n >= port.next)
                    port.next = *n + 1;
            });
        }

        juce::int64 received (size_t p) const { return ports[p].inOrder + ports[p].repeated + ports[p].foreign; }
    };

    int checkMonitor (int perPort, const juce::File& sequencerClients)
    {
        HardwarePlatform platform;
        MainComponent main (platform);
        CountingListener counts;
        main.getSession().addListener (&counts);
        const auto finish = [&] (int status) { main.getSession().removeListener (&counts); return status; };

        if (! connects (main))
            return finish ((std::cout << "the app did not connect in 120 s\n", 2));

        std::cout << "ready\n" << std::flush;

        // Until every message is in, or nothing more has come for 15 s (none at all for 120 s).
        const auto start = std::chrono::steady_clock::now();
        juce::StringArray statuses; // any status but Connected while the traffic runs
        runUntil ([&]
        {
            const auto now = std::chrono::steady_clock::now();
            if (const auto status = main.getMonitor().getStatusText(); status != "Connected" && statuses.size() < 5)
                statuses.addIfNotAlreadyThere (status + " after " + juce::String (secondsSince (start), 2) + " s");
            if (counts.ports[0].next >= perPort && counts.ports[1].next >= perPort)
                return true;
            return counts.firstMs ? now - counts.lastArrival > std::chrono::seconds (15) : now - start > std::chrono::seconds (120);
        }, 300);

        // What the kernel's sequencer says of its clients, the app's inputs among them, while they are open.
        sequencerClients.replaceWithText (juce::File ("/proc/asound/seq/clients").loadFileAsString());

        const auto& view = main.getMidiView();
        const auto link = main.getSession().getMidi().getMusicalCounts();
        bool allInOrder = true;

        for (size_t p = 0; p < 2; ++p)
        {
            const auto& port = counts.ports[p];
            allInOrder = allInOrder && port.inOrder == perPort && port.missing == 0 && port.repeated == 0 && port.foreign == 0;
            std::cout << "port " << p + 1 << ": " << port.inOrder << " of " << perPort << " in order, " << port.missing << " missing"
                      << (port.gaps.isEmpty() ? juce::String() : " (" + port.gaps.joinIntoString (", ") + ")") << ", "
                      << port.repeated << " repeated or late"
                      << (port.lates.isEmpty() ? juce::String() : " (" + port.lates.joinIntoString (", ") + ")") << ", "
                      << port.foreign << " foreign; ";
        }

        const auto total = counts.received (0) + counts.received (1);
        const auto spanSeconds = counts.firstMs && counts.lastMs ? (double) (*counts.lastMs - *counts.firstMs) / 1000.0 : 0.0;
        const auto rate = spanSeconds > 0.0 ? (double) (total - 1) / spanSeconds : 0.0;
        const bool nothingLost = view.getTotalReceived() == 2 * (juce::int64) perPort && view.getTotalDropped() == 0 && counts.dropped == 0
                                 && link.dropped == 0 && (juce::int64) link.arrived[0] == perPort && (juce::int64) link.arrived[1] == perPort;

        std::cout << "the monitor was handed " << view.getTotalReceived() << " (" << view.getTotalDropped() << " lost before it) and keeps "
                  << view.getRows().size() << " rows, the last \"" << view.getRows()[view.getRows().size() - 1] << "\"; the link counted "
                  << link.arrived[0] << " + " << link.arrived[1] << " arrived, " << link.dropped << " dropped; "
                  << juce::roundToInt (rate) << " messages/s from the first arrival to the last (" << spanSeconds << " s)"
                  << (statuses.isEmpty() ? juce::String() : "; the app showed " + statuses.joinIntoString (", ")) << "\n" << std::flush;

        return finish (allInOrder && nothingLost ? 0 : 1);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 2 && juce::String (argv[1]) == "gone")
        return waitForGone();

    if (argc == 2 && juce::String (argv[1]) == "status")
        return watchStatus();

    if (argc == 2 && juce::String (argv[1]) == "snapshots")
        return checkSnapshots();

    if (argc == 4 && juce::String (argv[1]) == "monitor")
        return checkMonitor (juce::String (argv[2]).getIntValue(), juce::File (argv[3]));

    if (argc == 2 && juce::String (argv[1]) == "firmware")
        return runFirmwareSession();

    if (argc == 4 && juce::String (argv[1]) == "lists")
        return checkLists (juce::String (argv[2]).getIntValue(), juce::String (argv[3]).getIntValue());

    if (argc != 3)
    {
        std::cerr << "usage: PortLayerCheck <bytes> <file> | gone | status | lists <controls> <snapshots> | snapshots | monitor <count> <file> | firmware\n";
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
