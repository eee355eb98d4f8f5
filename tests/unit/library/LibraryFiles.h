#pragma once

#include <juce_core/juce_core.h>

// A temporary library folder for the library's tests, removed at the end, with
// files written into it by name. Test thread only.
struct LibraryFiles
{
    juce::File folder = juce::File::createTempFile ("library");

    LibraryFiles() { folder.createDirectory(); }
    ~LibraryFiles() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    // A preset with that many controls.
    static juce::String preset (int controls)
    {
        juce::StringArray items;
        for (int i = 1; i <= controls; ++i)
            items.add ("{\"id\":" + juce::String (i) + ",\"pageId\":1,\"name\":\"C" + juce::String (i) + "\",\"color\":\"FF0000\"}");
        return "{\"name\":\"Set\",\"controls\":[" + items.joinIntoString (",") + "]}";
    }

    // A backup with that many snapshots, in bank 0 and on.
    static juce::String backup (int snapshots)
    {
        juce::StringArray items;
        for (int i = 0; i < snapshots; ++i)
            items.add ("{\"slot\":" + juce::String (i % 36) + ",\"bankNumber\":" + juce::String (i / 36)
                       + ",\"name\":\"S" + juce::String (i) + "\",\"color\":\"00FF00\"}");
        return "[" + items.joinIntoString (",") + "]";
    }

    juce::StringArray names() const
    {
        juce::StringArray found;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            found.add (file.getFileName());
        found.sort (false);
        return found;
    }
};
