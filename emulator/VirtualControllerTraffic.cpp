/*
 * Sends everything the virtual controller puts out unprompted. run is called on the controller's
 * thread, sends whatever is due by `now` and returns when it should next be called. The rated
 * modes and maximum music go straight to the ports through the outlet's deliverNow. Ordinary
 * music, the periodic log line and front-panel notices are gathered into one batch and handed to
 * queueNow. Front-panel acts and rated changes first alter the shared VirtualControllerState, then
 * build a status frame that announces the change. Each kind keeps a running flag, so it starts its
 * own schedule afresh whenever it is switched back on.
 */
#include "emulator/VirtualControllerTraffic.h"

#include "emulator/VirtualControllerState.h"
#include "protocol/Palette.h"
#include "protocol/ProtocolTable.h"

#include <algorithm>

namespace
{
    // Converts possibly fractional milliseconds to the steady clock's own duration, truncated to
    // its tick, so that a pulse interval that is not a whole number of milliseconds can be added
    // to a time point.
    std::chrono::steady_clock::duration millis (double milliseconds)
    {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double, std::milli> (milliseconds));
    }

    // The front panel acts again after 20 to 40 seconds.
    std::chrono::seconds panelPause (juce::Random& random)
    {
        // nextInt (21) yields 0 to 20, so both 20 and 40 seconds can come up.
        return std::chrono::seconds (20 + random.nextInt (21));
    }
} // namespace

VirtualControllerTraffic::VirtualControllerTraffic (VirtualControllerState& stateToUse, Outlet& outletToUse)
    : state (stateToUse), outlet (outletToUse)
{
}

VirtualControllerTraffic::Clock::time_point VirtualControllerTraffic::run (Clock::time_point now, const Settings& settings)
{
    // One second is the longest run ever sleeps; each active kind below can only pull the wake
    // time earlier.
    auto wakeAt = now + std::chrono::seconds (1);

    // The rated modes wake every millisecond because takeDue works out what is owed from elapsed
    // time: at 5000 a second, each 1 ms wake sends about five.
    if (settings.logRate > 0 || settings.changeNoticeRate > 0)
    {
        sendRatedLogLines (now, settings.logRate);
        sendRatedNotices (now, settings.changeNoticeRate);
        wakeAt = std::min (wakeAt, now + std::chrono::milliseconds (1));
    }

    // Music for the batch queued at the end; the maximum mode sends its own and leaves this empty.
    std::vector<Event> music;

    if (settings.music)
    {
        // After a stall carry on from now rather than catching up in a burst.
        if (! trafficRunning || now - nextPulseAt > std::chrono::milliseconds (100))
            nextPulseAt = now;

        trafficRunning = true;

        if (settings.maximumMusic)
        {
            playMaximumTraffic (now);
        }
        else
        {
            // Plays every pulse that fell due since the last wake: with a 10 ms interval and a
            // wake 25 ms late, three pulses go out. Stalls of more than 100 ms were already reset
            // above.
            while (nextPulseAt <= now)
            {
                for (auto& event : traffic.nextPulse())
                    music.push_back (std::move (event));

                nextPulseAt += millis (MusicalTrafficGenerator::getPulseIntervalMs());
            }
        }

        // In the maximum mode nextPulseAt has already been pushed at least a short pause past the
        // present.
        wakeAt = std::min (wakeAt, nextPulseAt);
    }
    else if (trafficRunning)
    {
        // No hanging notes when the player stops.
        trafficRunning = false;
        // trafficRunning is cleared first, so the silencing events go out only once per stop, in
        // this run's batch.
        music = traffic.silence();
    }

    juce::String logLine;

    if (settings.periodicLogging)
    {
        // A fresh start waits 300 ms before the first line instead of sending one at once.
        if (! loggingRunning)
            nextLogAt = now + std::chrono::milliseconds (300);

        loggingRunning = true;

        if (nextLogAt <= now)
        {
            logLine = logs.nextLine();
            // The next interval is measured from now, not from the due time, so a late wake shifts
            // the schedule rather than bunching lines.
            nextLogAt = now + std::chrono::milliseconds (logs.nextIntervalMs());
        }

        wakeAt = std::min (wakeAt, nextLogAt);
    }
    else
    {
        loggingRunning = false;
    }

    std::vector<Event> dueNow;

    if (settings.frontPanelActivity)
    {
        // Switching the panel on schedules its first act a full pause ahead.
        if (! panelRunning)
            nextPanelAt = now + panelPause (panelRandom);

        panelRunning = true;

        if (nextPanelAt <= now)
        {
            if (auto announced = actAtFrontPanel())
                dueNow.push_back (std::move (*announced));

            // An act that changed nothing still waits a whole pause before the next one.
            nextPanelAt = now + panelPause (panelRandom);
        }

        wakeAt = std::min (wakeAt, nextPanelAt);
    }
    else
    {
        panelRunning = false;
    }

    // The batch keeps this order: the panel notice, then the music, then the log line.
    for (auto& event : music)
        dueNow.push_back (std::move (event));

    if (logLine.isNotEmpty())
        dueNow.push_back (outlet.controlFrame (Command::system, SystemCommand::log, logLine.toRawUTF8(), logLine.getNumBytesAsUTF8()));

    // A run that produced nothing queues nothing.
    if (! dueNow.empty())
        outlet.queueNow (dueNow);

    return wakeAt;
}

void VirtualControllerTraffic::playMaximumTraffic (Clock::time_point now)
{
    // Whole 1 ms frames, delivered as they fall due; the queue of timed sends
    // would cost more than the delivery itself at this rate. At most a few per
    // wake: every delivery takes the port system's lock.
    for (int frames = 0; frames < maximumFramesPerWake && nextPulseAt <= now; ++frames)
    {
        // Pulses are drawn until at least one full frame is held; anything beyond
        // maximumTrafficPerMs stays in trafficCarried for the next frame, so events keep their
        // order.
        while ((int) trafficCarried.size() < maximumTrafficPerMs)
            for (auto& event : traffic.nextPulse())
                trafficCarried.push_back (std::move (event));

        // Exactly maximumTrafficPerMs (275) events go out per frame, so four frames send at most
        // 1100 events per wake.
        for (size_t i = 0; i < (size_t) maximumTrafficPerMs; ++i)
            outlet.deliverNow (trafficCarried[i]);

        trafficCarried.erase (trafficCarried.begin(), trafficCarried.begin() + maximumTrafficPerMs);
        // Each frame advances the schedule by 1 ms, however long its delivery took.
        nextPulseAt += std::chrono::milliseconds (1);
    }

    // Behind, as on a loaded machine: drop the backlog and still sleep, so that
    // closing or unplugging a port gets the lock between two frames.
    nextPulseAt = std::max (nextPulseAt, Clock::now() + minimumPauseBetweenFrames);
}

// The number owed is the whole part of elapsed seconds times the rate, less what was already
// counted; the fraction carries over. With rate 100, sent 2 and 0.025 s elapsed, due is 2 - 2 = 0;
// at 0.031 s, due is 1.
int VirtualControllerTraffic::RatedSends::takeDue (Clock::time_point now, int wantedRate)
{
    if (wantedRate <= 0)
    {
        // Zeroing the rate means a later nonzero rate differs from it, which restarts the count
        // from that moment.
        rate = 0;
        return 0;
    }

    const auto elapsed = [&] { return std::chrono::duration<double> (now - start).count(); };

    // A new rate, or falling more than a tenth of a second's sends behind, restarts from now. The
    // call that restarts owes nothing, since its elapsed time is zero.
    if (wantedRate != rate || elapsed() * rate - (double) sent > rate / 10.0)
    {
        rate = wantedRate;
        start = now;
        sent = 0;
    }

    const auto due = (juce::int64) (elapsed() * rate) - sent;
    sent += due;
    return (int) due;
}

void VirtualControllerTraffic::sendRatedLogLines (Clock::time_point now, int rate)
{
    // Each owed line is delivered at once and counted in the atomic that other threads read.
    for (int i = ratedLogs.takeDue (now, rate); i > 0; --i)
    {
        const auto text = logs.nextLine();
        outlet.deliverNow (outlet.controlFrame (Command::system, SystemCommand::log, text.toRawUTF8(), text.getNumBytesAsUTF8()));
        ++ratedLogLinesSent;
    }
}

void VirtualControllerTraffic::sendRatedNotices (Clock::time_point now, int rate)
{
    for (int i = ratedNotices.takeDue (now, rate); i > 0; --i)
    {
        outlet.deliverNow (makeRatedChange());
        ++ratedNoticesSent;
    }
}

// Odd turns rename a snapshot. Even turns rename a control if the preset has one, and otherwise
// fall back to a snapshot. Turn 4 with three controls renames control (4/2)%3 = 2. Turn 3 writes
// slot 1 of bank 0 with palette colour 3 modulo the palette size.
VirtualControllerTraffic::Event VirtualControllerTraffic::makeRatedChange()
{
    const auto turn = ++turnCount;
    const auto name = "Turn " + juce::String (turn);

    if (turn % 2 == 0)
    {
        if (const auto controls = state.getNumControls(); controls > 0)
        {
            state.setControlProperty ((turn / 2) % controls, "name", name);
            return notice (Status::changed);
        }
    }

    const auto& palette = Palette::hexes();
    state.setSnapshot (0, (turn / 2) % VirtualSnapshotStore::slotsPerBank, { name, palette[turn % palette.size()] });
    return notice (Status::snapshotsChanged);
}

// Picks one of three acts at random and returns the status frame announcing it, or nothing when
// the act had nothing to change.
std::optional<VirtualControllerTraffic::Event> VirtualControllerTraffic::actAtFrontPanel()
{
    const auto& palette = Palette::hexes();

    switch (panelRandom.nextInt (3))
    {
        case 0:
        {
            // Adds an offset of 1 to numBanks-1 modulo numBanks, so the new bank always differs
            // from the selected one. Were there four banks and bank 3 selected, the result would
            // be 0, 1 or 2.
            const auto bank = (state.getSelectedBank() + 1 + panelRandom.nextInt (VirtualSnapshotStore::numBanks - 1))
                              % VirtualSnapshotStore::numBanks;
            state.setSelectedBank (bank);
            const auto byte = (std::uint8_t) bank;
            // The payload is the new bank number as a single byte.
            return notice (Status::bank, &byte, 1);
        }

        case 1:
        {
            // Into the first empty slot of the selected bank, if there is one.
            const auto bank = state.getSelectedBank();
            // Searching for a slot and storing into it happen under the state's lock as one step,
            // so no other writer can fill the slot in between. captureCount advances only when a
            // slot is found.
            const auto captured = state.changeSnapshots ([&] (VirtualSnapshotStore& store)
            {
                for (int slot = 0; slot < VirtualSnapshotStore::slotsPerBank; ++slot)
                    if (! store.get (bank, slot).has_value())
                        return store.store (bank, slot, { "Capture " + juce::String (++captureCount),
                                                          palette[panelRandom.nextInt (palette.size())] });
                return false;
            });

            // A full bank announces nothing.
            if (! captured)
                return std::nullopt;

            return notice (Status::snapshotsChanged);
        }

        default:
        {
            const auto controls = state.getNumControls();

            if (controls == 0)
                return std::nullopt;

            const auto index = panelRandom.nextInt (controls);

            // An index that the state refuses also announces nothing.
            if (! state.setControlProperty (index, "color", palette[panelRandom.nextInt (palette.size())]))
                return std::nullopt;

            return notice (Status::changed);
        }
    }
}

// Every notice is a control frame with the status command and the given status as its sub-command.
VirtualControllerTraffic::Event VirtualControllerTraffic::notice (std::uint8_t status, const void* payload, size_t size)
{
    return outlet.controlFrame (Command::status, status, payload, size);
}
