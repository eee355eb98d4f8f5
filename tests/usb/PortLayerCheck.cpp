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
// the sequencer's list of clients with their pools. The kernel's own counts
// before and after tell where anything went missing: the host card's rawmidi
// inputs and the input pools of the app's sequencer clients. Exits 0 when the
// <count> messages of each port arrived in order with none lost anywhere; 1
// when the app is at fault (it did not hand the monitor every event its own
// clients were offered, lost order where the card took in every byte, showed
// another status than Connected, or reopened its inputs); 3 when messages were
// lost or damaged before the app's clients (the emulated USB path), naming
// where; 2 when the app did not connect in time.
//
//   PortLayerCheck other-port
// is another program: a sequencer client "Other Program" with a port that
// others can read and write. Prints "port <client>:<port>" and stays until stopped.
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
#include "firmware/FirmwareTask.h"
#include "monitoring/MidiRowFormat.h"
#include "monitoring/Monitor.h"
#include "presets/ControlList.h"
#include "snapshots/SnapshotList.h"

#include <alsa/asoundlib.h>

#include <array>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
        juce::File chooseFolder (const juce::String&, const juce::File&) override { return {}; }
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

    // The newest monitor row as the table shows it, its cells apart.
    juce::String lastRowText (const MidiView& view)
    {
        if (view.getRows().empty())
            return {};

        juce::StringArray cells;
        for (int column = 1; column <= MidiRowFormat::numColumns; ++column)
            cells.add (MidiRowFormat::cellText (view.getRows().back(), (MidiRowFormat::Column) column));
        return cells.joinIntoString (" | ");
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
            const auto now = Monitor::stateText (status.state) + " " + (status.infoReceived ? status.versionText : juce::String ("-"));
            if (now != shown)
            {
                shown = now;
                std::cout << "status " << now << " at " << uptime() << "\n" << std::flush;
            }

            if (auto* task = session.getFirmwareUpdate().getTask())
            {
                const auto tenths = (int) (task->getProgress() * 10.0);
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
                    session.getFirmwareUpdate().selectImage();
                }
                else if (command == "leave")
                    session.getFirmwareUpdate().leaveUpdateMode();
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
    struct ListCounter : public SnapshotLibrarian::Listener
    {
        int loaded = 0;
        void snapshotsChanged() override { ++loaded; }
    };

    int checkSnapshots()
    {
        HardwarePlatform platform;
        MainComponent main (platform);
        auto& session = main.getSession();
        auto& librarian = main.getSession().getSnapshotLibrarian();
        ListCounter lists;
        librarian.addListener (&lists);
        const auto finish = [&] (int status) { librarian.removeListener (&lists); return status; };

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

        const auto acknowledged = [&] { return ! librarian.isWaitingForAnswers() && librarian.getHistory().canUndo()
                                               && main.getSnapshotView().getNoticeText().isEmpty(); };
        const auto confirmedHolds = [&] (int bank, int slot, const juce::String& name)
        {
            const auto* record = librarian.getLastConfirmed().findInList (bank, slot);
            return record != nullptr && record->name == name;
        };
        const auto answered = [&] { return ! librarian.isWaitingForAnswers(); };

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
            std::cout << " (waiting " << main.getSession().getMidi().getAnswers().countWaiting() << ", notice \"" << main.getSnapshotView().getNoticeText() << "\")";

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
    // port by port. It sees the batches right after the monitor's own table. A
    // number that was never sent (or a message outside the pattern) is damaged:
    // bytes of two messages run together after a byte was lost on the way. It
    // says nothing of the order of the others.
    struct CountingListener : public DeviceSession::Listener
    {
        struct Port
        {
            std::vector<juce::uint8> seen; // how often each number below perPort came, at most 2
            juce::int64 distinct = 0, repeated = 0, late = 0, damaged = 0;
            int highest = -1;
            juce::StringArray lates, damages; // the first few

            juce::int64 received() const { return distinct + repeated + damaged; }
            juce::int64 missing() const  { return (juce::int64) seen.size() - distinct; }
            bool clean() const           { return missing() == 0 && repeated == 0 && late == 0 && damaged == 0; }

            juce::String gaps() const // the first few missing ranges, "from-to"
            {
                juce::StringArray found;
                for (size_t n = 0; n < seen.size() && found.size() < 8; ++n)
                {
                    if (seen[n] != 0)
                        continue;
                    auto end = n;
                    while (end + 1 < seen.size() && seen[end + 1] == 0)
                        ++end;
                    found.add (juce::String ((int) n) + (end > n ? "-" + juce::String ((int) end) : juce::String()));
                    n = end;
                }
                return found.joinIntoString (", ");
            }
        };

        explicit CountingListener (int perPort)
        {
            for (auto& port : ports)
                port.seen.assign ((size_t) perPort, 0);
        }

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
                take (ports[(size_t) juce::jlimit (0, 1, message.port)], CountingTraffic::indexOf (message.data, message.storedSize));
            });
        }

        static void take (Port& port, std::optional<int> n)
        {
            if (! n || *n >= (int) port.seen.size())
            {
                ++port.damaged;
                if (port.damages.size() < 8)
                    port.damages.add (n ? juce::String (*n) : juce::String ("not a counted message"));
                return;
            }

            auto& seen = port.seen[(size_t) *n];
            if (seen != 0)
                ++port.repeated;
            else
                ++port.distinct;
            seen = (juce::uint8) juce::jmin (2, seen + 1);

            if (*n < port.highest)
            {
                ++port.late;
                if (port.lates.size() < 8)
                    port.lates.add (juce::String (*n) + " after " + juce::String (port.highest));
            }
            port.highest = juce::jmax (port.highest, *n);
        }

        bool allArrived() const
        {
            return ports[0].missing() == 0 && ports[1].missing() == 0;
        }

        bool lastArrived() const
        {
            return ports[0].highest + 1 == (int) ports[0].seen.size() && ports[1].highest + 1 == (int) ports[1].seen.size();
        }
    };

    // The kernel's own counts along the way of the two musical ports: the host
    // card's rawmidi inputs (bytes taken in from USB, bytes its buffer had no
    // room for) and the input pools of the app's sequencer clients (named
    // Quorvelium) that read the card's sequencer ports (events put there, and
    // events refused for a full pool: the app read too slowly).
    struct KernelCounts
    {
        std::array<juce::int64, 2> cardIn {}, cardOverruns {}, offered {}, refused {};
        std::array<juce::StringArray, 2> appClients;
        juce::StringArray problems; // what could not be found

        static juce::int64 lastNumber (const juce::String& line)
        {
            return line.fromLastOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        static KernelCounts read()
        {
            KernelCounts counts;
            juce::String card;
            for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/asound/cards").loadFileAsString()))
                if (line.contains ("Quorvel Controller") && card.isEmpty())
                    card = line.trim().upToFirstOccurrenceOf (" ", false, false);

            if (card.isEmpty())
                counts.problems.add ("the host's card is not listed");
            else
                counts.readCard (juce::File ("/proc/asound/card" + card + "/midi0").loadFileAsString());

            counts.readSequencer (juce::File ("/proc/asound/seq/clients").loadFileAsString());
            return counts;
        }

        void readCard (const juce::String& text)
        {
            int input = -1;
            bool any = false;
            for (const auto& line : juce::StringArray::fromLines (text))
            {
                if (line.startsWith ("Input ") || line.startsWith ("Output "))
                    input = line.startsWith ("Input ") ? line.fromFirstOccurrenceOf (" ", false, false).getIntValue() : -1;
                else if (input == 0 || input == 1)
                {
                    if (line.contains ("Rx bytes"))
                    {
                        any = true;
                        cardIn[(size_t) input] = lastNumber (line);
                    }
                    else if (line.contains ("Overruns"))
                        cardOverruns[(size_t) input] = lastNumber (line);
                }
            }
            if (! any)
                problems.add ("the host's card lists no input counts");
        }

        void readSequencer (const juce::String& text)
        {
            // First the card's client and its two musical ports, then the app's clients connected from them.
            const auto lines = juce::StringArray::fromLines (text);
            const auto quoted = [] (const juce::String& line) { return line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false); };
            const auto number = [] (const juce::String& line) { return line.fromFirstOccurrenceOf (line.trimStart().startsWith ("Port") ? "Port" : "Client", false, false).trim().getIntValue(); };

            int cardClient = -1;
            std::array<int, 2> cardPorts { -1, -1 };
            int client = -1;
            for (const auto& line : lines)
            {
                if (line.startsWith ("Client "))
                    client = quoted (line) == "Quorvel Controller" ? number (line) : -1;
                else if (client >= 0 && line.trimStart().startsWith ("Port "))
                    for (int p = 0; p < 2; ++p)
                        if (quoted (line).endsWith ("MIDI " + juce::String (p + 1)))
                        {
                            cardClient = client;
                            cardPorts[(size_t) p] = number (line);
                        }
            }
            if (cardClient < 0 || cardPorts[0] < 0 || cardPorts[1] < 0)
            {
                problems.add ("the card's sequencer client or its musical ports are not listed");
                return;
            }

            int musical = -1;
            bool inInputPool = false;
            for (const auto& line : lines)
            {
                if (line.startsWith ("Client "))
                {
                    client = quoted (line) == "Quorvelium" ? number (line) : -1;
                    musical = -1;
                    inInputPool = false;
                }
                else if (client < 0)
                    continue;
                else if (line.contains ("Connected From:"))
                {
                    for (auto source : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), ",", ""))
                    {
                        source = source.trim().upToFirstOccurrenceOf ("[", false, false).trim();
                        for (int p = 0; p < 2; ++p)
                            if (source == juce::String (cardClient) + ":" + juce::String (cardPorts[(size_t) p]))
                            {
                                musical = p;
                                appClients[(size_t) p].add (juce::String (client));
                            }
                    }
                }
                else if (line.contains ("Input pool"))
                    inInputPool = true;
                else if (inInputPool && musical >= 0 && line.contains ("Alloc success"))
                    offered[(size_t) musical] += lastNumber (line);
                else if (inInputPool && musical >= 0 && line.contains ("Alloc failures"))
                    refused[(size_t) musical] += lastNumber (line);
            }
            for (int p = 0; p < 2; ++p)
                if (appClients[(size_t) p].isEmpty())
                    problems.add ("no client of the app reads the card's MIDI " + juce::String (p + 1));
        }
    };

    int checkMonitor (int perPort, const juce::File& sequencerClients)
    {
        HardwarePlatform platform;
        MainComponent main (platform);
        CountingListener counts (perPort);
        main.getSession().addListener (&counts);
        const auto finish = [&] (int status) { main.getSession().removeListener (&counts); return status; };

        if (! connects (main))
            return finish ((std::cout << "the app did not connect in 120 s\n", 2));

        // The kernel's counts from here on are this burst's, once the app's clients are listed.
        KernelCounts before;
        runUntil ([&] { before = KernelCounts::read(); return before.problems.isEmpty(); }, 10);
        std::cout << "ready\n" << std::flush;

        // Until every message is in, or nothing more has come for 2 s after the
        // last of both ports, or for 15 s (none at all for 120 s).
        const auto start = std::chrono::steady_clock::now();
        juce::StringArray statuses; // any status but Connected while the traffic runs
        runUntil ([&]
        {
            const auto now = std::chrono::steady_clock::now();
            if (const auto status = main.getMonitor().getStatusText(); status != "Connected" && statuses.size() < 5)
                statuses.addIfNotAlreadyThere (status + " after " + juce::String (secondsSince (start), 2) + " s");
            if (counts.allArrived())
                return true;
            if (! counts.firstMs)
                return now - start > std::chrono::seconds (120);
            return now - counts.lastArrival > std::chrono::seconds (counts.lastArrived() ? 2 : 15);
        }, 300);

        // What the kernel's sequencer says of its clients, the app's inputs among them, while they are open.
        sequencerClients.replaceWithText (juce::File ("/proc/asound/seq/clients").loadFileAsString());
        const auto after = KernelCounts::read();

        const auto& view = main.getMidiView();
        const auto link = main.getSession().getMidi().getMusicalCounts();

        juce::StringArray appFaults, lostBeforeApp;
        for (size_t p = 0; p < 2; ++p)
        {
            const auto& port = counts.ports[p];
            const auto name = "port " + juce::String ((int) p + 1);
            const auto cardIn = after.cardIn[p] - before.cardIn[p];
            const auto overruns = after.cardOverruns[p] - before.cardOverruns[p];
            const auto offered = after.offered[p] - before.offered[p];
            const auto refused = after.refused[p] - before.refused[p];
            const auto lostBeforeCard = 3 * (juce::int64) perPort - cardIn;
            // Each event the kernel put in the app's client, or refused it, was the app's to hand on.
            const auto appLost = offered + refused - port.received();

            std::cout << name << ": " << port.distinct << " of " << perPort << " arrived, " << port.missing() << " missing"
                      << (port.missing() > 0 ? " (" + port.gaps() + ")" : juce::String()) << ", " << port.repeated << " repeated, "
                      << port.late << " late" << (port.lates.isEmpty() ? juce::String() : " (" + port.lates.joinIntoString (", ") + ")")
                      << ", " << port.damaged << " damaged" << (port.damages.isEmpty() ? juce::String() : " (" + port.damages.joinIntoString (", ") + ")")
                      << "; the host's card took in " << cardIn << " bytes of " << 3 * perPort << " (" << overruns << " overrun), the app's client "
                      << after.appClients[p].joinIntoString ("+") << " " << offered << " events (" << refused << " refused, pool full); ";

            if (after.appClients[p] != before.appClients[p])
                appFaults.add (name + ": the app's clients reading it changed during the traffic (" + before.appClients[p].joinIntoString ("+")
                               + " before, " + after.appClients[p].joinIntoString ("+") + " after)");
            else if (appLost != 0)
                appFaults.add (name + ": the kernel offered the app's own client " + juce::String (offered + refused) + " events ("
                               + juce::String (refused) + " refused for a full pool) and the monitor was handed " + juce::String (port.received()));
            else if (port.clean())
                continue;
            else if (lostBeforeCard > 0 || overruns > 0 || offered * 3 < cardIn)
                lostBeforeApp.add (name + ": " + juce::String (port.missing()) + " missing and " + juce::String (port.damaged) + " damaged on the way: "
                                + juce::String (lostBeforeCard) + " bytes lost before the host's card, " + juce::String (overruns)
                                + " in its buffer, " + juce::String (cardIn / 3 - offered) + " messages' worth between the card and the app's client");
            else
                appFaults.add (name + ": the card took in every byte and the app's client every message it was offered, yet "
                               + juce::String (port.late) + " came late, " + juce::String (port.repeated) + " repeated and "
                               + juce::String (port.damaged) + " damaged");
        }

        const auto total = counts.ports[0].received() + counts.ports[1].received();
        const auto spanSeconds = counts.firstMs && counts.lastMs ? (double) (*counts.lastMs - *counts.firstMs) / 1000.0 : 0.0;
        const auto rate = spanSeconds > 0.0 ? (double) (total - 1) / spanSeconds : 0.0;
        std::cout << "the monitor was handed " << view.getTotalReceived() << " (" << view.getTotalDropped() << " lost before it) and keeps "
                  << view.getRows().size() << " rows, the last \"" << lastRowText (view) << "\"; the link counted "
                  << link.arrived[0] << " + " << link.arrived[1] << " arrived, " << link.dropped << " dropped; "
                  << juce::roundToInt (rate) << " messages/s from the first arrival to the last (" << spanSeconds << " s)\n";

        if (! (before.problems.isEmpty() && after.problems.isEmpty()))
            appFaults.add ("the kernel's counts could not be read: " + before.problems.joinIntoString (", ") + " " + after.problems.joinIntoString (", "));
        if (! statuses.isEmpty())
            appFaults.add ("the app showed " + statuses.joinIntoString (", ") + " during the traffic");
        if (view.getTotalDropped() != 0 || counts.dropped != 0 || link.dropped != 0 || view.getTotalReceived() != total)
            appFaults.add ("the monitor counts " + juce::String (view.getTotalReceived()) + " handed and " + juce::String (view.getTotalDropped())
                           + " lost before it, the link dropped " + juce::String ((juce::int64) link.dropped));

        if (! appFaults.isEmpty())
            return finish ((std::cout << "verdict: the app at fault: " << appFaults.joinIntoString ("; ") << "\n" << std::flush, 1));
        if (! lostBeforeApp.isEmpty())
            return finish ((std::cout << "verdict: inconclusive, lost before the app: " << lostBeforeApp.joinIntoString ("; ") << "\n" << std::flush, 3));
        return finish ((std::cout << "verdict: every message arrived, in order\n" << std::flush, 0));
    }

    // Another program's sequencer client with one port that others can read and
    // write, as a synthesizer's; it stays until the process is stopped.
    int holdOtherPort()
    {
        snd_seq_t* sequencer = nullptr;
        if (snd_seq_open (&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
            return (std::cout << "the sequencer cannot be opened\n", 1);

        snd_seq_set_client_name (sequencer, "Other Program");
        const auto port = snd_seq_create_simple_port (sequencer, "Other Program MIDI 1",
                                                      SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return (snd_seq_close (sequencer), std::cout << "no port could be made\n", 1);

        std::cout << "port " << snd_seq_client_id (sequencer) << ":" << port << " at " << uptime() << "\n" << std::flush;
        std::this_thread::sleep_for (std::chrono::minutes (10));
        snd_seq_close (sequencer);
        return 0;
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

    if (argc == 2 && juce::String (argv[1]) == "other-port")
        return holdOtherPort();

    if (argc == 4 && juce::String (argv[1]) == "lists")
        return checkLists (juce::String (argv[2]).getIntValue(), juce::String (argv[3]).getIntValue());

    if (argc != 3)
    {
        std::cerr << "usage: PortLayerCheck <bytes> <file> | gone | status | lists <controls> <snapshots> | snapshots | monitor <count> <file> | firmware | other-port\n";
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
