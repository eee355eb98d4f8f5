/*
 * Changes files in the library folder in three ways: duplicating, renaming and moving to the
 * trash. Each returns a juce::Result with a sentence the user can read. Duplicating first writes
 * the bytes whole to a hidden staging file through CheckedFileWrite. It then moves that file to a
 * name from copyNameFor through moveToFreeName, and tries again when another program takes the
 * name first. Renaming checks the typed name with checkNewName and then moves the file the same
 * no-replace way, while trashing makes the desktop trash folders if needed before handing the file
 * to JUCE.
 */
#include "library/LibraryWriter.h"
#include "device/CheckedFileWrite.h"
#include "library/LibraryEntryReader.h"

#if JUCE_LINUX
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
    // Result of one placement: done means the file moved, taken means the name was occupied so the
    // caller may pick another, and failed means any other error.
    enum class Placed { done, taken, failed };

    // Moves a file to a name that must be free, without ever replacing what
    // another program may have put there meanwhile.
    Placed moveToFreeName (const juce::File& from, const juce::File& to)
    {
       #if JUCE_LINUX
        // The kernel refuses at once when the name is taken.
        if (::renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
            return Placed::done;
        // EEXIST: the name was taken and the source stays where it was.
        if (errno == EEXIST)
            return Placed::taken;
        // EINVAL or ENOSYS mean the kernel or file system does not offer the no-replace flag, so
        // the portable path below runs; any other error is final.
        if (errno != EINVAL && errno != ENOSYS)
            return Placed::failed;
        // A file system that cannot refuse that way: the check just before is the best there is.
       #endif

        // Outside Linux, or after the fallback above, the name is checked and then the file is
        // moved with moveFileTo.
        if (to.exists())
            return Placed::taken;
        return from.moveFileTo (to) ? Placed::done : Placed::failed;
    }

    // Names the file's kind for messages: "preset", "snapshot backup" for any other kind kindOf
    // recognises, and "file" when kindOf recognises none.
    juce::String kindName (const juce::File& file)
    {
        LibraryEntry::Kind kind;
        if (! LibraryEntry::kindOf (file, kind))
            return "file";
        return kind == LibraryEntry::Kind::preset ? "preset" : "snapshot backup";
    }

    // The trash JUCE moves files into on Linux is not there until something
    // has been thrown away; the desktop's rules say to make it then.
    void makeTrashIfMissing()
    {
       #if JUCE_LINUX
        // When ~/.Trash already is a directory, nothing is created.
        if (juce::File ("~/.Trash").isDirectory())
            return;
        const juce::File trash ("~/.local/share/Trash");
        // The files and info folders are made only when files is missing.
        if (! trash.getChildFile ("files").isDirectory())
        {
            trash.getChildFile ("files").createDirectory();
            trash.getChildFile ("info").createDirectory();
        }
       #endif
    }
}

// Tries "<base> copy<ext>", then "<base> copy 2<ext>", and so on up to "copy 9999". For example,
// with Lead.qpr and Lead copy.qpr present, the result is Lead copy 2.qpr. If every name through
// 9999 exists, the last one is returned even though taken, and moveToFreeName then reports it as
// taken.
juce::File LibraryWriter::copyNameFor (const juce::File& source)
{
    const auto folder = source.getParentDirectory();
    const auto base = source.getFileNameWithoutExtension() + " copy";
    const auto extension = source.getFileExtension();

    auto candidate = folder.getChildFile (base + extension);
    for (int n = 2; candidate.exists() && n < 10000; ++n)
        candidate = folder.getChildFile (base + " " + juce::String (n) + extension);
    return candidate;
}

LibraryWriter::Outcome LibraryWriter::duplicate (const juce::File& source)
{
    const auto name = source.getFileName();
    if (! source.existsAsFile())
        return { juce::Result::fail (name + " is no longer in the folder."), {} };

    LibraryEntry::Kind kind;
    // The size limit applies only when kindOf recognises the file; an unrecognised file is copied
    // at any size.
    if (LibraryEntry::kindOf (source, kind) && source.getSize() > LibraryEntryReader::limitFor (kind))
        return { juce::Result::fail (name + " is too large to be a " + kindName (source) + "; it was not copied."), {} };

    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes))
        return { juce::Result::fail (name + " could not be read; it was not copied."), {} };

    // The copy is written whole under a hidden name first, then given its own
    // name only if that is still free.
    const auto folder = source.getParentDirectory();
    // The staging name starts with a dot, so it is hidden, and getNonexistentChildFile picks one
    // not yet in the folder.
    const auto staging = folder.getNonexistentChildFile ("." + source.getFileNameWithoutExtension() + " copy", ".part", false);
    const auto written = CheckedFileWrite::replace (staging, bytes.getData(), bytes.getSize());
    // A failed write may leave part of the staging file behind, so it is deleted before reporting.
    if (written.failed())
    {
        staging.deleteFile();
        return { juce::Result::fail ("The copy of " + name + " could not be saved. " + written.getErrorMessage()), {} };
    }

    // Each attempt computes the copy name again, so if another program took the chosen name
    // between the check and the move, the next free name is tried. After 100 taken names, or at
    // the first other failure, the staging file is removed and the copy fails.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto target = copyNameFor (source);
        switch (moveToFreeName (staging, target))
        {
            case Placed::done:   return { juce::Result::ok(), target };
            case Placed::taken:  continue;
            case Placed::failed: break;
        }
        // Reached only from failed: the break inside the switch leaves just the switch, so this
        // one ends the loop.
        break;
    }

    staging.deleteFile();
    return { juce::Result::fail ("The copy of " + name + " could not be given its name in " + folder.getFullPathName() + "."), {} };
}

juce::Result LibraryWriter::checkNewName (const juce::File& source, const juce::String& newName, juce::File& target)
{
    // Example: source Lead.qpr and typed " Bass.QPR " become Bass, since the extension is dropped
    // ignoring case, and the target is Bass.qpr.
    auto wanted = newName.trim();
    const auto extension = source.getFileExtension();
    if (wanted.endsWithIgnoreCase (extension))
        wanted = wanted.dropLastCharacters (extension.length()).trimEnd();

    if (wanted.isEmpty())
        return juce::Result::fail ("Type a name for the file.");
    if (wanted.startsWithChar ('.'))
        return juce::Result::fail ("A name cannot start with a dot: the file would be hidden.");
    // createLegalFileName strips characters a file name cannot hold, so any difference means the
    // typed name had one; slashes are refused as well.
    if (wanted != juce::File::createLegalFileName (wanted) || wanted.containsAnyOf ("/\\"))
        return juce::Result::fail ("\"" + wanted + "\" cannot be a file name: leave out / \\ : * ? \" < > |.");

    target = source.getParentDirectory().getChildFile (wanted + extension);
    return juce::Result::ok();
}

LibraryWriter::Outcome LibraryWriter::rename (const juce::File& source, const juce::String& newName)
{
    const auto name = source.getFileName();
    juce::File target;
    if (const auto checked = checkNewName (source, newName, target); checked.failed())
        return { checked, {} };

    // An unchanged name returns success with the source, without touching the disk or checking
    // that the file still exists.
    if (target.getFileName() == name)
        return { juce::Result::ok(), source };

    if (! source.existsAsFile())
        return { juce::Result::fail (name + " is no longer in the folder."), {} };

    // Only the case changes, where names ignore it: the same file, so nothing to refuse.
    const bool sameFileOtherCase = ! juce::File::areFileNamesCaseSensitive()
                                   && target.getFileName().equalsIgnoreCase (name);
    // This check gives a clear message in the common case; moveToFreeName still refuses a name
    // taken after it.
    if (! sameFileOtherCase && target.exists())
        return { juce::Result::fail ("There is already a file named " + target.getFileName() + "; " + name + " keeps its name."), {} };

    // A rename that only changes case uses a plain move, because the no-replace rename or the
    // exists check would see the file itself as taken.
    switch (sameFileOtherCase ? (source.moveFileTo (target) ? Placed::done : Placed::failed) : moveToFreeName (source, target))
    {
        case Placed::done:  return { juce::Result::ok(), target };
        case Placed::taken: return { juce::Result::fail ("There is already a file named " + target.getFileName() + "; " + name + " keeps its name."), {} };
        case Placed::failed: break;
    }

    return { juce::Result::fail (name + " could not be renamed (the folder may be read-only)."), {} };
}

juce::Result LibraryWriter::moveToTrash (const juce::File& file)
{
    const auto name = file.getFileName();
    if (! file.existsAsFile())
        return juce::Result::fail (name + " is no longer in the folder.");

    makeTrashIfMissing();

    // A move reported as done while the file is still there counts as a failure.
    if (! file.moveToTrash() || file.exists())
        return juce::Result::fail (name + " could not be moved to the trash; it is still in the folder.");

    return juce::Result::ok();
}
