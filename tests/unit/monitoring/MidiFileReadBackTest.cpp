#include "monitoring/MidiMonitorExport.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The exported .mid read back by mido (Debian's python3-mido), which shares no
// code with the app: every message comes back on its port, in order, within
// a millisecond of its arrival.
namespace
{
    // The first Python that has mido, or an empty string.
    juce::String pythonWithMido()
    {
        for (const auto* python : { "/usr/bin/python3", "python3" })
        {
            juce::ChildProcess probe;
            if (probe.start (juce::StringArray { python, "-c", "import mido" }, 0)
                && probe.waitForProcessToFinish (20000) && probe.getExitCode() == 0)
                return python;
            probe.kill();
        }
        return {};
    }

    struct Sent
    {
        juce::uint32 elapsedMs;
        int port;
        std::vector<juce::uint8> bytes;
        bool inFile; // a whole message; a SysEx kept in part or a stray data byte is left out
        int size = 0; // as received, when more than the bytes kept
    };

    TEST (MidiFileReadBack, MidoReadsEveryMessageBackAtItsTime)
    {
        const auto python = pythonWithMido();
        if (python.isEmpty())
        {
            // The tests' setup installs it; only a machine set up by hand lacks it.
            if (juce::String (std::getenv ("CI")) == "true")
                FAIL() << "python3-mido is missing (scripts/setup.sh installs it)";
            GTEST_SKIP() << "python3-mido is not installed: apt-get install python3-mido";
        }

        std::vector<juce::uint8> longSysEx (256, 0x21);
        longSysEx[0] = 0xF0;

        const std::vector<Sent> sent {
            { 0, 0, { 0x90, 0x3C, 0x64 }, true },                              // note on
            { 0, 1, { 0xF8 }, true },                                          // clock, the same moment on the other port
            { 1, 0, { 0x80, 0x3C, 0x40 }, true },                              // note off
            { 2, 0, { 0xA0, 0x3C, 0x20 }, true },                              // poly aftertouch
            { 3, 1, { 0xB0, 0x07, 0x7F }, true },                              // controller
            { 4, 0, { 0xC0, 0x05 }, true },                                    // program change
            { 5, 1, { 0xD3, 0x40 }, true },                                    // channel aftertouch
            { 6, 0, { 0xE0, 0x00, 0x40 }, true },                              // pitch bend
            { 7, 1, { 0xF0, 0x00, 0x22, 0x51, 0x10, 0x01, 0x05, 0xF7 }, true }, // SysEx on port 2
            { 8, 0, { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, true },            // SysEx on port 1
            { 9, 0, { 0xF1, 0x23 }, true },                                    // time code quarter frame
            { 10, 1, { 0xF2, 0x10, 0x02 }, true },                             // song position
            { 11, 1, { 0xF3, 0x04 }, true },                                   // song select
            { 12, 0, { 0xF6 }, true },                                         // tune request
            { 13, 1, { 0xFA }, true },                                         // start
            { 14, 1, { 0xFB }, true },                                         // continue
            { 15, 1, { 0xFC }, true },                                         // stop
            { 16, 0, { 0xFE }, true },                                         // active sensing
            { 17, 0, { 0xFF }, true },                                         // reset
            { 18, 0, longSysEx, false, 5000 },                                 // kept in part
            { 19, 1, { 0x40, 0x01 }, false },                                  // no status byte
            { 12345678, 0, { 0x90, 0x40, 0x7F }, true },                       // hours later
            { 12345678, 1, { 0xF8 }, true },
            { 360000000, 1, { 0xB0, 0x40, 0x00 }, true },                      // a pause longer than a delta time
            { 360000001, 0, { 0x9F, 0x7F, 0x01 }, true },
            { 4294967295u, 0, { 0xF8 }, true },                                // the latest arrival there is
        };

        std::vector<MidiMonitorRow> rows;
        juce::StringArray expected[2];
        std::vector<double> expectedMs[2];
        for (const auto& s : sent)
        {
            rows.emplace_back (s.elapsedMs, s.port, s.bytes.data(), (int) s.bytes.size(),
                               juce::jmax (s.size, (int) s.bytes.size()));
            if (s.inFile)
            {
                expected[s.port].add (juce::String::toHexString (s.bytes.data(), (int) s.bytes.size(), 1));
                expectedMs[s.port].push_back ((double) s.elapsedMs);
            }
        }

        const auto folder = juce::File::createTempFile ("midi-read-back");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto midiFile = folder.getChildFile ("monitor.mid");
        const auto readBack = folder.getChildFile ("read-back.txt");

        const auto outcome = MidiMonitorExport::write (rows, {}, midiFile);
        ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
        EXPECT_EQ (outcome.written, expected[0].size() + expected[1].size());

        const auto script = juce::File (QUORVELIUM_TEST_SOURCE_DIR).getChildFile ("unit/monitoring/read_midi_file.py");
        juce::ChildProcess reader;
        ASSERT_TRUE (reader.start (juce::StringArray { python, script.getFullPathName(), midiFile.getFullPathName(),
                                                       readBack.getFullPathName() }));
        const auto finished = reader.waitForProcessToFinish (60000);
        if (! finished)
            reader.kill();
        ASSERT_TRUE (finished) << "mido took longer than a minute";
        ASSERT_EQ (reader.getExitCode(), 0u) << reader.readAllProcessOutput();

        juce::StringArray read[2];
        std::vector<double> readMs[2];
        juce::StringArray lines;
        lines.addLines (readBack.loadFileAsString().trimEnd());
        for (const auto& line : lines)
        {
            const auto port = line.upToFirstOccurrenceOf (" ", false, false).getIntValue();
            const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
            ASSERT_TRUE (port == 0 || port == 1) << line;
            readMs[port].push_back (rest.upToFirstOccurrenceOf (" ", false, false).getDoubleValue());
            read[port].add (rest.fromFirstOccurrenceOf (" ", false, false));
        }

        for (int port = 0; port < 2; ++port)
        {
            SCOPED_TRACE ("port " + juce::String (port + 1));
            EXPECT_EQ (read[port], expected[port]);
            ASSERT_EQ (readMs[port].size(), expectedMs[port].size());
            for (size_t i = 0; i < readMs[port].size(); ++i)
                EXPECT_NEAR (readMs[port][i], expectedMs[port][i], 1.0) << read[port][(int) i];
        }

        folder.deleteRecursively();
    }
}
