/*
 * Checks that FirmwareImage::load accepts a file only when it is a non-empty whole number of
 * 1088-byte records, and that it refuses missing, non-regular, unreadable and oversized files with
 * a message while leaving the image empty. A fixture makes a fresh directory for each test inside
 * a temporary path and writes files of chosen sizes into it, so each case loads a real file from
 * disk.
 */
#include "firmware/FirmwareImage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Each test gets its own directory: TemporaryFile only names an unused path, SetUp creates the
    // directory there, and TearDown removes it with everything the test wrote.
    struct FirmwareImageFiles : public ::testing::Test
    {
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // Writes the bytes i * 7 truncated to char, so neighbouring records hold different bytes
        // and a record taken from the wrong offset would not compare equal.
        juce::File fileOfSize (const juce::String& name, juce::int64 size)
        {
            auto file = folder.getChildFile (name);
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk());
            for (juce::int64 i = 0; i < size; ++i)
                out.writeByte ((char) (i * 7));
            return file;
        }
    };

    TEST_F (FirmwareImageFiles, OnlyWholeRecordsAreFirmware)
    {
        struct Case
        {
            juce::int64 size;
            const char* problem; // nullptr: accepted
        };

        // Sizes one byte either side of a record boundary catch an off-by-one in the division, and
        // size 0 must give its own message rather than the partial-record one.
        const Case cases[] = {
            { 0, "The file is empty." },
            { 1087, "The file is 1087 bytes long, which is not a whole number of 1088-byte records." },
            { 1088, nullptr },
            { 1089, "The file is 1089 bytes long, which is not a whole number of 1088-byte records." },
            { 3 * 1088, nullptr },
            { 3 * 1088 - 1, "The file is 3263 bytes long, which is not a whole number of 1088-byte records." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.size);
            const auto file = fileOfSize ("image-" + juce::String (c.size) + ".img", c.size);
            FirmwareImage image;
            const auto result = FirmwareImage::load (file, image);

            if (c.problem == nullptr)
            {
                ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
                // For a 3264-byte file the image holds 3 records, and the last one must equal file
                // bytes 2176 to 3263.
                EXPECT_EQ (image.getNumRecords(), (int) (c.size / 1088));
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                EXPECT_EQ (std::memcmp (image.getRecord (image.getNumRecords() - 1),
                                        static_cast<const char*> (bytes.getData()) + c.size - 1088, 1088), 0);
            }
            else
            {
                EXPECT_EQ (result.getErrorMessage(), c.problem);
                // A refused load must not leave a partly filled image behind.
                EXPECT_TRUE (image.isEmpty());
            }
        }
    }

    TEST_F (FirmwareImageFiles, MissingUnreadableAndOversizedFilesAreRefused)
    {
        FirmwareImage image;
        EXPECT_EQ (FirmwareImage::load (folder.getChildFile ("none.img"), image).getErrorMessage(), "The file does not exist.");
        // A directory exists on disk, but it is reported in the same way as a missing file.
        EXPECT_EQ (FirmwareImage::load (folder, image).getErrorMessage(), "The file does not exist.");

        // A named pipe would block the reader until someone writes: refused unopened.
        const auto pipe = folder.getChildFile ("pipe.img");
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (FirmwareImage::load (pipe, image).getErrorMessage(), "The file cannot be read: it is not a regular file.");

        // Without the right to read it (root reads everything, so only as another user).
        if (::geteuid() != 0)
        {
            const auto locked = fileOfSize ("locked.img", 1088);
            ASSERT_TRUE (locked.setReadOnly (true));
            // All permission bits are cleared, and only the start of the message is checked, so
            // the reason that follows it may vary.
            ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
            const auto unreadable = FirmwareImage::load (locked, image);
            EXPECT_TRUE (unreadable.getErrorMessage().startsWith ("The file cannot be read")) << unreadable.getErrorMessage();
            EXPECT_TRUE (image.isEmpty());
        }

        // Sparse, so it costs no disk.
        const auto huge = folder.getChildFile ("huge.img");
        ASSERT_TRUE (huge.create().wasOk());
        // This is 15421 whole records, so the length passes the record check and only a size limit
        // can refuse it.
        ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 1088 * 15421), 0);
        const auto tooLarge = FirmwareImage::load (huge, image);
        EXPECT_TRUE (tooLarge.getErrorMessage().contains ("far more than the controller's memory holds")) << tooLarge.getErrorMessage();
    }
}
