/*
 * Each dialog call appends a Question describing what was asked, then answers from the matching
 * queue, front first. An empty queue gives the default: an empty File or false. showMessage only
 * records. confirm and ask draw from the same queue.
 */
#include "tests/support/ScriptedUserDialogs.h"

namespace
{
    // Returns the front value and pops it; an empty queue is left as it is and whenEmpty is
    // returned.
    template <typename T>
    T takeFront (std::deque<T>& queue, T whenEmpty)
    {
        if (queue.empty())
            return whenEmpty;
        auto value = queue.front();
        queue.pop_front();
        return value;
    }
}

juce::File ScriptedUserDialogs::chooseFileToOpen (const juce::String& title, const juce::String& patterns)
{
    // For the file choosers, the text field holds the patterns.
    asked.push_back ({ "open", title, patterns, {}, {} });
    return takeFront (filesToOpen, juce::File());
}

juce::File ScriptedUserDialogs::chooseFileToSave (const juce::String& title, const juce::String& patterns,
                                                  const juce::File& suggestion)
{
    asked.push_back ({ "save", title, patterns, {}, suggestion });
    return takeFront (filesToSave, juce::File());
}

juce::File ScriptedUserDialogs::chooseFolder (const juce::String& title, const juce::File& initial)
{
    // A folder chooser records its starting folder as the suggestion and has no patterns.
    asked.push_back ({ "folder", title, {}, {}, initial });
    return takeFront (foldersToChoose, juce::File());
}

void ScriptedUserDialogs::showMessage (const juce::String& title, const juce::String& text)
{
    asked.push_back ({ "message", title, text, {}, {} });
}

bool ScriptedUserDialogs::confirm (const juce::String& title, const juce::String& text)
{
    asked.push_back ({ "confirm", title, text, {}, {} });
    // confirm and ask share confirmations, so a test lists its answers in the order the app asks
    // either kind.
    return takeFront (confirmations, false);
}

bool ScriptedUserDialogs::ask (const juce::String& title, const juce::String& text,
                               const juce::String& acceptText, const juce::String& declineText)
{
    asked.push_back ({ "ask", title, text, { acceptText, declineText }, {} });
    return takeFront (confirmations, false);
}

// Keeps only the "message" entries, in the order they were asked; texts of confirmations and asks
// are left out.
juce::StringArray ScriptedUserDialogs::messages() const
{
    juce::StringArray texts;
    for (const auto& question : asked)
        if (question.kind == "message")
            texts.add (question.text);
    return texts;
}
