/*
 * Answers the app's questions with JUCE's synchronous file choosers and alert windows. Each call
 * blocks the message thread until the user closes the dialog, then turns a cancel into
 * juce::File() or false.
 */
#include "app/NativeUserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::File NativeUserDialogs::chooseFileToOpen (const juce::String& title, const juce::String& patterns)
{
    juce::FileChooser chooser (title, juce::File(), patterns);
    // browseForFileToOpen returns false on cancel, so callers get an empty File rather than
    // whatever the chooser last held.
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::File NativeUserDialogs::chooseFileToSave (const juce::String& title, const juce::String& patterns,
                                                const juce::File& suggestion)
{
    juce::FileChooser chooser (title, suggestion, patterns);
    // The true argument has the chooser ask before it overwrites an existing file.
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

juce::File NativeUserDialogs::chooseFolder (const juce::String& title, const juce::File& initial)
{
    // A folder not made yet starts the chooser where it would be.
    auto start = initial;
    // Walks up from a folder that does not exist yet to its nearest existing ancestor. It stops at
    // an empty File, or at a root, whose parent is itself.
    while (start != juce::File() && ! start.isDirectory() && start.getParentDirectory() != start)
        start = start.getParentDirectory();

    juce::FileChooser chooser (title, start);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

void NativeUserDialogs::showMessage (const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, title, text, "OK");
}

bool NativeUserDialogs::confirm (const juce::String& title, const juce::String& text)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "OK", "Cancel");
}

bool NativeUserDialogs::ask (const juce::String& title, const juce::String& text,
                             const juce::String& acceptText, const juce::String& declineText)
{
    // The same box as confirm with the buttons relabelled; true when the accepting button is
    // pressed.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, acceptText, declineText);
}
