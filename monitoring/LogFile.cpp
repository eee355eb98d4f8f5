#include "monitoring/LogFile.h"
#include "device/CheckedFileWrite.h"

juce::Result LogFile::write (const juce::StringArray& logRows, const juce::File& file)
{
    juce::MemoryOutputStream bytes;

    for (const auto& row : logRows)
    {
        // Raw bytes, not writeString(), which would add a zero terminator.
        bytes.write (row.toRawUTF8(), row.getNumBytesAsUTF8());
        bytes.write ("\r\n", 2);
    }

    return CheckedFileWrite::replace (file, bytes.getData(), bytes.getDataSize());
}
