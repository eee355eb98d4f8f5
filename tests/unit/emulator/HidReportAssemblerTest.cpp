#include "emulator/HidReportAssembler.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
    // A report of 10 bytes numbered from `first`.
    std::vector<std::uint8_t> numbered (std::uint8_t first, size_t size = 10)
    {
        std::vector<std::uint8_t> bytes (size);
        std::iota (bytes.begin(), bytes.end(), first);
        return bytes;
    }

    // `silence`: how long the reader waited without a byte before this piece,
    // in the reader's waits (a pause of the reader itself hears nothing).
    struct Piece { size_t start, length; std::vector<std::uint32_t> silence = {}; };

    struct Piecing
    {
        const char* name;
        std::vector<Piece> pieces;   // what is read of 30 bytes (three reports), in order
        size_t reports;              // complete reports handed over
        std::uint64_t dropped;
    };

    TEST (HidReportAssembler, PiecesBecomeWholeReportsAndASilenceDropsAReportBegun)
    {
        const Piecing cases[] = {
            { "packet-sized pieces", { { 0, 4 }, { 4, 4 }, { 8, 2 }, { 10, 4 }, { 14, 4 }, { 18, 2 },
                                       { 20, 4 }, { 24, 4 }, { 28, 2 } }, 3, 0 },
            { "pieces across reports", { { 0, 7 }, { 7, 7 }, { 14, 7 }, { 21, 9 } }, 3, 0 },
            { "all at once", { { 0, 30 } }, 3, 0 },
            // The first report's last packet never came (an unplug): its 8 bytes go,
            // and what follows the silence lines up again.
            { "a silence inside a report", { { 0, 4 }, { 4, 4 }, { 10, 4, { 100, 100, 100, 100, 100 } }, { 14, 4 }, { 18, 2 },
                                             { 20, 10 } }, 2, 8 },
            { "a silence between reports", { { 0, 10 }, { 10, 10, { 5000 } }, { 20, 10, { 4000 } } }, 3, 0 },
            // Silences that each stay short, with pieces between them, add up to nothing.
            { "short silences inside a report", { { 0, 4, { 0 } }, { 4, 4, { 400 } }, { 8, 2, { 100, 300 } }, { 10, 20, { 499 } } }, 3, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            HidReportAssembler assembler (10, 500);
            std::vector<std::uint8_t> stream;
            for (std::uint8_t first : { 0, 100, 200 })
                for (auto b : numbered (first))
                    stream.push_back (b);

            std::vector<std::vector<std::uint8_t>> got;
            for (const auto& piece : c.pieces)
            {
                for (auto wait : piece.silence)
                    assembler.heardNothingFor (wait);
                for (auto& report : assembler.add (stream.data() + piece.start, piece.length))
                    got.push_back (report);
            }

            ASSERT_EQ (got.size(), c.reports);
            EXPECT_EQ (assembler.getDroppedBytes(), c.dropped);
            EXPECT_EQ (assembler.getPendingBytes(), 0u);
            // Whatever was handed over is whole and in order: the last reports of the stream.
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ (got[i], numbered ((std::uint8_t) (100 * (3 - c.reports + i))));
        }
    }
}
