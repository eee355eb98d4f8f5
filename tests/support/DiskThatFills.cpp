/*
 * While an instance lives, CheckedFileWrite wraps each file stream in a FillingStream that passes
 * writes through to the real file until `room` bytes in all have gone, then reports failure. The
 * destructor clears the wrapper by installing an empty function.
 */
#include "tests/support/DiskThatFills.h"
#include "device/CheckedFileWrite.h"

namespace
{
    class FillingStream : public juce::OutputStream
    {
    public:
        FillingStream (juce::OutputStream& fileToUse, size_t roomToUse) : file (fileToUse), room (roomToUse) {}

        bool write (const void* data, size_t size) override
        {
            // The bytes still allowed, clamped so the subtraction never goes below zero; e.g. room
            // 10, written 8, size 5 takes 2, writes them and returns false because 2 is not 5.
            const auto taken = juce::jmin (room - juce::jmin (room, written), size);
            if (taken > 0 && ! file.write (data, taken))
                return false;
            written += taken;
            return taken == size;
        }

        void flush() override                   { file.flush(); }
        juce::int64 getPosition() override      { return (juce::int64) written; }
        bool setPosition (juce::int64) override { return false; }

    private:
        juce::OutputStream& file;
        size_t room, written = 0;
    };
}

DiskThatFills::DiskThatFills (size_t room)
{
    CheckedFileWrite::setStreamWrapperForTests ([room] (juce::OutputStream& file)
                                                { return std::make_unique<FillingStream> (file, room); });
}

DiskThatFills::~DiskThatFills()
{
    CheckedFileWrite::setStreamWrapperForTests ({});
}
