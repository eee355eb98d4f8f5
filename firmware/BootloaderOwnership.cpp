/*
 * Keeps a map from device path to owner, moved between controller, other and unknown by
 * restartRequested, update and answer. A restart request marks what is already listed as not the
 * controller's and sets awaitingRestart; the next new path update sees then counts as the
 * controller's and clears it. Each update first forgets paths no longer listed.
 */
#include "firmware/BootloaderOwnership.h"

#include <iterator>

void BootloaderOwnership::restartRequested (const juce::StringArray& listedNow)
{
    for (const auto& path : listedNow)
        if (listed[path] != Owner::controller)
            listed[path] = Owner::other;

    awaitingRestart = true;
}

void BootloaderOwnership::forgetUnlisted (const juce::StringArray& paths)
{
    // Continuing from erase's returned iterator keeps the walk valid while removing; a path stays
    // only if it is in the given list.
    for (auto it = listed.begin(); it != listed.end();)
        it = paths.contains (it->first) ? std::next (it) : listed.erase (it);
}

void BootloaderOwnership::update (const juce::StringArray& paths, bool controllerConnectedOverMidi)
{
    forgetUnlisted (paths);

    for (const auto& path : paths)
    {
        const auto known = listed.find (path);

        if (known == listed.end())
        {
            // A controller on MIDI is not in its bootloader at the same time,
            // unless the app has just restarted it (its MIDI ports may linger in
            // the lists for a moment).
            listed[path] = awaitingRestart ? Owner::controller
                         : controllerConnectedOverMidi ? Owner::other
                                                       : Owner::unknown;

            // The restarted controller is one device.
            if (awaitingRestart)
                awaitingRestart = false;
        }
        else if (known->second == Owner::unknown && controllerConnectedOverMidi)
        {
            // Once the controller shows on MIDI, an unjudged device is someone else's and no
            // longer needs an answer.
            known->second = Owner::other;
        }
    }
}

void BootloaderOwnership::answer (const juce::String& path, bool isTheController)
{
    // Only an unknown device takes the user's answer; a judged or forgotten path is left as it is.
    if (const auto known = listed.find (path); known != listed.end() && known->second == Owner::unknown)
        known->second = isTheController ? Owner::controller : Owner::other;
}

bool BootloaderOwnership::isControllerBootloaderPresent() const
{
    // True as soon as any listed path is the controller's.
    for (const auto& [path, owner] : listed)
        if (owner == Owner::controller)
            return true;
    return false;
}

juce::StringArray BootloaderOwnership::needingAnswer() const
{
    juce::StringArray paths;
    for (const auto& [path, owner] : listed)
        if (owner == Owner::unknown)
            paths.add (path);
    return paths;
}

juce::StringArray BootloaderOwnership::others() const
{
    juce::StringArray paths;
    for (const auto& [path, owner] : listed)
        if (owner != Owner::controller)
            paths.add (path);
    return paths;
}
