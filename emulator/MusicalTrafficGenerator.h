#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Someone playing the controller along with a running song, one MIDI clock
// pulse at a time: clock with Start and Stop on the first musical port, a
// melody there too with pitch bend and channel aftertouch while the song runs,
// chords, knob sweeps, program changes and now and then a SysEx on the second.
class MusicalTrafficGenerator
{
public:
    struct Event
    {
        int port;
        juce::MidiMessage message;
    };

    static constexpr double tempoBpm = 120.0;
    static constexpr int pulsesPerBeat = 24;
    static constexpr int runningBeats = 64; // 16 bars with the transport running
    static constexpr int stoppedBeats = 8;  // then two bars of silence from the clock
    static constexpr int pulsesPerCycle = (runningBeats + stoppedBeats) * pulsesPerBeat;
    static constexpr int melodyChannel = 1;
    static constexpr int chordChannel = 2;

    explicit MusicalTrafficGenerator (juce::int64 seed = 0x5117);

    static double getPulseIntervalMs();

    // The messages of the next clock pulse, possibly none.
    std::vector<Event> nextPulse();

    // Ends every sounding note and a running transport; the next pulse starts
    // the song from the top.
    std::vector<Event> silence();

private:
    struct SoundingNote
    {
        int port;
        int channel;
        int note;
        juce::int64 offAtPulse;
    };

    void play (std::vector<Event>& events, int port, int channel, int note, int velocity, int lengthInPulses);
    void releaseDueNotes (std::vector<Event>& events);
    void sweepKnob (std::vector<Event>& events, int bar);
    void bendAndPress (std::vector<Event>& events);
    bool melodySounds() const;

    juce::Random random;
    juce::int64 totalPulses = 0;
    int pulseInCycle = 0;
    int program = 0;
    int chordIndex = 0;
    int sweepValue = 0;
    int sweepStep = 4;
    int bend = 0;     // -8192 to 8191
    int bendStep = 256;
    int pressure = 0;
    std::vector<SoundingNote> sounding;
};
