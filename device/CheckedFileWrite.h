#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Replaces a file's content without ever leaving it half written: the new
// content goes to a temporary file beside the target, every write is checked,
// the data is flushed to the disk, and only then is the temporary file renamed
// over the target in one step. On any failure the target stays exactly as it
// was and the temporary file is removed. A target that is a symbolic link is
// followed: the file it points at is replaced and the link stays. The new file
// keeps the old one's permissions. The preset, log and snapshot saves all
// write through here. Any thread, one call per target at a time.
class CheckedFileWrite
{
public:
    static juce::Result replace (const juce::File& target, const void* data, size_t size);

    // The text's UTF-8 bytes, unchanged: no byte-order mark, no line-end conversion.
    static juce::Result replaceWithText (const juce::File& target, const juce::String& text);

    // Tests put a stream of their own between the writer and the temporary
    // file (one that fails part way, as a full disk does). Set and cleared on
    // the thread that writes; nothing else uses it.
    using StreamWrapper = std::function<std::unique_ptr<juce::OutputStream> (juce::OutputStream& fileStream)>;
    static void setStreamWrapperForTests (StreamWrapper wrapper);
};
