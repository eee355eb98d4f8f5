/*
 * Plays a repeating 1728-pulse song as MIDI events. Each nextPulse call first ends the notes that
 * are due, then adds clock and transport, one chord per bar, random melody eighths, knob sweeps,
 * vibrato and pressure, and one scene-recall SysEx halfway through the running part. Sounding
 * notes keep an absolute off pulse measured against totalPulses, which never resets, while
 * pulseInCycle places the pulse within the song. The seeded Random makes every run with the same
 * seed repeat. silence ends what sounds and rewinds the song; the caller paces its calls by
 * getPulseIntervalMs.
 */
#include "emulator/MusicalTrafficGenerator.h"

#include "protocol/ProtocolTable.h"
#include "protocol/ProtocolFrame.h"

#include <algorithm>

namespace
{
constexpr int melodyPort = 0;
constexpr int chordPort = 1;
// This is 1536 pulses. Start and clock cover pulses 0 to 1535, Stop goes out at 1536, and pulses
// 1536 to 1727 carry no clock.
constexpr int runningPulses = MusicalTrafficGenerator::runningBeats * MusicalTrafficGenerator::pulsesPerBeat;

// A minor pentatonic, around middle C.
constexpr int melodyNotes[] = { 57, 60, 62, 64, 67, 69, 72, 74, 76 };

// Am, F, C, G voicings.
constexpr int chords[][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 60, 64 }, { 55, 59, 62 } };

// Cutoff, resonance and the mod wheel take turns being swept.
constexpr int sweptControllers[] = { 74, 71, 1 };
} // namespace

MusicalTrafficGenerator::MusicalTrafficGenerator (juce::int64 seed) : random (seed) {}

double MusicalTrafficGenerator::getPulseIntervalMs()
{
    // At 120 BPM and 24 pulses a beat this is 60000 / 2880, about 20.83 ms.
    return 60000.0 / (tempoBpm * pulsesPerBeat);
}

std::vector<MusicalTrafficGenerator::Event> MusicalTrafficGenerator::nextPulse()
{
    std::vector<Event> events;
    const int beat = pulseInCycle / pulsesPerBeat;
    const int bar = beat / 4;
    const bool onBeat = pulseInCycle % pulsesPerBeat == 0;

    // Releasing first means a note that ends on this pulse sends its off before any on of the same
    // pulse.
    releaseDueNotes (events);

    if (pulseInCycle == 0)
    {
        // The program change goes out before Start and steps through programs 0 to 7, one per
        // song.
        events.push_back ({ chordPort, juce::MidiMessage::programChange (chordChannel, program) });
        program = (program + 1) % 8;
        events.push_back ({ melodyPort, juce::MidiMessage::midiStart() });
    }

    if (pulseInCycle < runningPulses)
        events.push_back ({ melodyPort, juce::MidiMessage::midiClock() });
    else if (pulseInCycle == runningPulses)
        events.push_back ({ melodyPort, juce::MidiMessage::midiStop() });

    // One chord per bar, held for just under the bar.
    if (onBeat && beat % 4 == 0)
    {
        const auto& chord = chords[chordIndex];
        chordIndex = (chordIndex + 1) % (int) std::size (chords);

        for (auto note : chord)
            play (events, chordPort, chordChannel, note, 60 + random.nextInt (20), 4 * pulsesPerBeat - 6);
    }

    // Eighth notes of the melody, with rests.
    if (pulseInCycle % (pulsesPerBeat / 2) == 0 && random.nextInt (4) != 0)
    {
        // On every twelfth pulse a note plays three times in four, since nextInt(4) is nonzero in
        // three of its four results. Velocity is 64 to 110 and the length 6 to 10 pulses.
        const int note = melodyNotes[random.nextInt ((int) std::size (melodyNotes))];
        play (events, melodyPort, melodyChannel, note, 64 + random.nextInt (47), 6 + random.nextInt (5));
    }

    // Two bars of sweeping, then two bars with the knob left alone.
    if (bar % 4 < 2 && pulseInCycle % 2 == 0)
        sweepKnob (events, bar);

    // Only while the transport runs. After Stop, bend and pressure stay where they were until
    // silence puts them back at rest.
    if (pulseInCycle < runningPulses)
        bendAndPress (events);

    // Pulse 768 is the start of bar 8. It sends a scene number from 0 to 7 as a one-byte recall
    // payload on the second port.
    if (pulseInCycle == runningPulses / 2)
    {
        const std::uint8_t scene = (std::uint8_t) random.nextInt (8);
        events.push_back ({ chordPort, ProtocolFrame::build (makerIdentifier, Command::scene, SceneCommand::recall, &scene, 1) });
    }

    // totalPulses keeps counting across cycles and silence calls, so the off pulses stored in
    // sounding stay comparable.
    ++totalPulses;
    pulseInCycle = (pulseInCycle + 1) % pulsesPerCycle;
    return events;
}

std::vector<MusicalTrafficGenerator::Event> MusicalTrafficGenerator::silence()
{
    std::vector<Event> events;

    for (const auto& note : sounding)
        events.push_back ({ note.port, juce::MidiMessage::noteOff (note.channel, note.note) });

    sounding.clear();

    if (bend != 0)
        events.push_back ({ melodyPort, juce::MidiMessage::pitchWheel (melodyChannel, 8192) });
    if (pressure != 0)
        events.push_back ({ melodyPort, juce::MidiMessage::channelPressureChange (melodyChannel, 0) });

    bend = 0;
    bendStep = 256;
    pressure = 0;

    // Start went out at pulse 0 and Stop is sent at 1536, so a position from 1 to 1536 means the
    // transport is still running.
    if (pulseInCycle > 0 && pulseInCycle <= runningPulses)
        events.push_back ({ melodyPort, juce::MidiMessage::midiStop() });

    // Only the position rewinds. Program, chord, sweep and the random sequence carry on from where
    // they were.
    pulseInCycle = 0;
    return events;
}

void MusicalTrafficGenerator::play (std::vector<Event>& events, int port, int channel, int note, int velocity,
                                    int lengthInPulses)
{
    // Retriggering a note that still sounds ends it first, so every on has its off.
    for (auto it = sounding.begin(); it != sounding.end(); ++it)
    {
        if (it->port == port && it->channel == channel && it->note == note)
        {
            events.push_back ({ port, juce::MidiMessage::noteOff (channel, note) });
            sounding.erase (it);
            break;
        }
    }

    events.push_back ({ port, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) });
    // The off is due lengthInPulses after the current total. For example, at total 100 a 90-pulse
    // chord note is released on the pulse where the total reaches 190.
    sounding.push_back ({ port, channel, note, totalPulses + lengthInPulses });
}

void MusicalTrafficGenerator::releaseDueNotes (std::vector<Event>& events)
{
    for (auto it = sounding.begin(); it != sounding.end();)
    {
        if (it->offAtPulse <= totalPulses)
        {
            events.push_back ({ it->port, juce::MidiMessage::noteOff (it->channel, it->note) });
            it = sounding.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void MusicalTrafficGenerator::sweepKnob (std::vector<Event>& events, int bar)
{
    sweepValue += sweepStep;

    // The value bounces between 0 and 127 in steps of 4. From 124 it reaches 128, is held at 127,
    // and the step turns to -4.
    if (sweepValue >= 127 || sweepValue <= 0)
    {
        sweepValue = juce::jlimit (0, 127, sweepValue);
        sweepStep = -sweepStep;
    }

    // The controller changes every four bars: 74 for bars 0 to 3 and 12 to 15, 71 for bars 4 to 7
    // and 16 to 17, and 1 for bars 8 to 11.
    const int controller = sweptControllers[(bar / 4) % (int) std::size (sweptControllers)];
    events.push_back ({ chordPort, juce::MidiMessage::controllerEvent (chordChannel, controller, sweepValue) });
}

bool MusicalTrafficGenerator::melodySounds() const
{
    return std::any_of (sounding.begin(), sounding.end(), [] (const SoundingNote& note) { return note.port == melodyPort; });
}

void MusicalTrafficGenerator::bendAndPress (std::vector<Event>& events)
{
    // A slow vibrato on the melody, a step every fourth pulse.
    if (pulseInCycle % 4 == 0)
    {
        bend += bendStep;

        // Steps of 256 turn at ±2048, so eight steps from 0 reach the top and the wheel swings
        // between 6144 and 10240.
        if (bend >= 2048 || bend <= -2048)
            bendStep = -bendStep;

        events.push_back ({ melodyPort, juce::MidiMessage::pitchWheel (melodyChannel, 8192 + bend) });
    }

    // Pressure pulses between 30 and 127 while a melody note is held and lets go between them.
    if (pulseInCycle % 3 == 1)
    {
        // While a melody note is held, the new value is 30 plus (old + 12 to 19) mod 98, so it
        // stays within 30 to 127 and wraps back down. Without a held note it falls to 0.
        const int wanted = melodySounds() ? 30 + (pressure + 12 + random.nextInt (8)) % 98 : 0;

        // Sending only on a change keeps repeated zeros between notes off the port.
        if (wanted != pressure)
        {
            pressure = wanted;
            events.push_back ({ melodyPort, juce::MidiMessage::channelPressureChange (melodyChannel, pressure) });
        }
    }
}
