/*
 * Keeps the listener list behind a shared Announcer, so device-gone announcements posted to the
 * message thread reach listeners only while the system still exists.
 */
#include "device/MidiPortSystem.h"

// Posted messages hold it weakly: one that arrives after the system has gone finds nobody.
struct MidiPortSystem::Announcer
{
    juce::ListenerList<Listener> listeners;
};

MidiPortSystem::MidiPortSystem() : announcer (std::make_shared<Announcer>())
{
}

MidiPortSystem::~MidiPortSystem() = default;

void MidiPortSystem::addListener (Listener* listener)
{
    announcer->listeners.add (listener);
}

void MidiPortSystem::removeListener (Listener* listener)
{
    announcer->listeners.remove (listener);
}

void MidiPortSystem::announceDeviceGone()
{
    deviceGoneAnnouncement()();
}

std::function<void()> MidiPortSystem::deviceGoneAnnouncement() const
{
    // Captures only a weak pointer, so the returned function keeps nothing alive and may be called
    // from any thread.
    return [weak = std::weak_ptr<Announcer> (announcer)]
    {
        juce::MessageManager::callAsync ([weak]
        {
            if (auto target = weak.lock())
                target->listeners.call ([] (Listener& listener) { listener.midiDeviceGone(); });
        });
    };
}
