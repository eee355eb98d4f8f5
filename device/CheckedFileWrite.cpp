#include "device/CheckedFileWrite.h"

#include <filesystem>

namespace
{
    CheckedFileWrite::StreamWrapper& streamWrapper()
    {
        static CheckedFileWrite::StreamWrapper wrapper;
        return wrapper;
    }

    std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

    // The file a chain of symbolic links ends at (itself when it is none), so
    // that the save replaces that file and the links keep pointing at it.
    std::filesystem::path followLinks (std::filesystem::path path)
    {
        for (int hops = 0; hops < 40; ++hops)
        {
            std::error_code error;
            if (! std::filesystem::is_symlink (std::filesystem::symlink_status (path, error)))
                break;

            const auto next = std::filesystem::read_symlink (path, error);
            if (error)
                break;

            path = next.is_absolute() ? next : path.parent_path() / next;
        }

        return path;
    }
}

void CheckedFileWrite::setStreamWrapperForTests (StreamWrapper wrapper)
{
    streamWrapper() = std::move (wrapper);
}

juce::Result CheckedFileWrite::replace (const juce::File& given, const void* data, size_t size)
{
    if (given == juce::File())
        return juce::Result::fail ("No file was given.");

    const auto followed = followLinks (pathOf (given)).lexically_normal().u8string();
    const juce::File target (juce::String::fromUTF8 (followed.c_str(), (int) followed.size()));

    if (target.isDirectory())
        return juce::Result::fail ("It is a folder, not a file.");

    // Removed again by its destructor unless it was moved into place.
    juce::TemporaryFile temporary (target);

    {
        // Unbuffered, so that the result of every write is the system's own.
        juce::FileOutputStream file (temporary.getFile(), 0);

        if (! file.openedOk())
            return juce::Result::fail ("The folder cannot be written to (" + file.getStatus().getErrorMessage() + ").");

        auto wrapped = streamWrapper() ? streamWrapper() (file) : nullptr;
        auto& out = wrapped != nullptr ? *wrapped : static_cast<juce::OutputStream&> (file);

        // In pieces: a short write of any piece is a failure.
        constexpr size_t piece = 64 * 1024;
        auto ok = data != nullptr || size == 0;
        for (size_t done = 0; ok && done < size; done += piece)
            ok = out.write (static_cast<const char*> (data) + done, juce::jmin (piece, size - done));

        out.flush();
        wrapped.reset();

        // flush() also asks the system to put the data on the disk, and reports it when that fails.
        file.flush();
        ok = ok && file.getStatus().wasOk();

        if (! ok)
            return juce::Result::fail ("The data could not be written; the disk may be full.");
    }

    // The new file gets the old one's permissions (a private file stays private).
    std::error_code error;
    if (const auto old = std::filesystem::status (pathOf (target), error); ! error && std::filesystem::exists (old))
    {
        std::filesystem::permissions (pathOf (temporary.getFile()), old.permissions(), error);
        if (error)
            return juce::Result::fail ("The file's permissions could not be kept (" + juce::String (error.message()) + ").");
    }
    error.clear();

    // rename() replaces the target in one step; a failure leaves it untouched.
    std::filesystem::rename (pathOf (temporary.getFile()), pathOf (target), error);

    if (error)
        return juce::Result::fail ("The new file could not be put in place (" + juce::String (error.message()) + ").");

    return juce::Result::ok();
}

juce::Result CheckedFileWrite::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replace (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
