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

    struct Piece { size_t start, length; std::uint64_t time; };

    struct Piecing
    {
        const char* name;
        std::vector<Piece> pieces;   // what is read of 30 bytes (three reports), in order
        size_t reports;              // complete reports handed over
        std::uint64_t dropped;
    };

    TEST (HidReportAssembler, PiecesBecomeWholeReportsAndAGapDropsAReportBegun)
    {
        const Piecing cases[] = {
            { "packet-sized pieces", { { 0, 4, 0 }, { 4, 4, 1 }, { 8, 2, 1 }, { 10, 4, 2 }, { 14, 4, 2 }, { 18, 2, 3 },
                                       { 20, 4, 3 }, { 24, 4, 4 }, { 28, 2, 4 } }, 3, 0 },
            { "pieces across reports", { { 0, 7, 0 }, { 7, 7, 1 }, { 14, 7, 2 }, { 21, 9, 3 } }, 3, 0 },
            { "all at once", { { 0, 30, 0 } }, 3, 0 },
            // The first report's last packet never came (an unplug): its 8 bytes go,
            // and what follows the gap lines up again.
            { "a gap inside a report", { { 0, 4, 0 }, { 4, 4, 1 }, { 10, 4, 600 }, { 14, 4, 600 }, { 18, 2, 601 },
                                         { 20, 10, 602 } }, 2, 8 },
            { "a gap between reports", { { 0, 10, 0 }, { 10, 10, 5000 }, { 20, 10, 9000 } }, 3, 0 },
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
                for (auto& report : assembler.add (stream.data() + piece.start, piece.length, piece.time))
                    got.push_back (report);

            ASSERT_EQ (got.size(), c.reports);
            EXPECT_EQ (assembler.getDroppedBytes(), c.dropped);
            EXPECT_EQ (assembler.getPendingBytes(), 0u);
            // Whatever was handed over is whole and in order: the last reports of the stream.
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ (got[i], numbered ((std::uint8_t) (100 * (3 - c.reports + i))));
        }
    }
}
