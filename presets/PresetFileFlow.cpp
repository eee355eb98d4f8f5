/*
 * Runs the dialogs around a preset file opened without the controller, and switches the view
 * between the file's edits and the controller's. Opening another file, going back to the
 * controller and quitting all pass through mayDiscard, which asks only when the file has unsaved
 * edits.
 */
#include "presets/PresetFileFlow.h"

const juce::String PresetFileFlow::openTitle { "Open preset file" };
const juce::String PresetFileFlow::saveTitle { "Save file" };
const juce::String PresetFileFlow::discardTitle { "Unsaved edits" };
const juce::String PresetFileFlow::quitTitle { "Quit" };
const juce::String PresetFileFlow::discardText { "Discard" };
const juce::String PresetFileFlow::keepText { "Keep editing" };

PresetFileFlow::PresetFileFlow (OpenedPresetFile& f, PresetEditHistory& controller, PresetView& v, UserDialogs& d)
    : file (f), controllerEdits (controller), view (v), dialogs (d)
{
}

juce::String PresetFileFlow::unsavedEditsText() const
{
    return "The preset file " + file.getFile().getFileName() + " has edits that are not saved. Discard them?";
}

bool PresetFileFlow::mayDiscard (const juce::String& title, const juce::String& text)
{
    if (! file.hasUnsavedEdits())
        return true;

    // A second request while the question is open (a close request during a modal box) changes nothing.
    if (asking)
        return false;

    // Cleared again when the modal question returns, so only a request that arrives during it is
    // turned away.
    const juce::ScopedValueSetter<bool> askingNow (asking, true);
    return dialogs.ask (title, text, discardText, keepText);
}

void PresetFileFlow::openFile()
{
    const auto chosen = dialogs.chooseFileToOpen ("Open preset file...", "*.qpr");
    // An empty file name means the chooser was dismissed.
    if (chosen.getFileName().isEmpty())
        return;

    openFile (chosen);
}

void PresetFileFlow::openFile (const juce::File& chosen)
{
    // Checked before anything is asked or changed: a refused file leaves everything as it was.
    const auto reading = OpenedPresetFile::read (chosen);
    if (reading.result.failed())
    {
        dialogs.showMessage (openTitle, reading.result.getErrorMessage());
        return;
    }

    if (! mayDiscard (discardTitle, unsavedEditsText()))
        return;

    file.open (chosen, reading);
    // The view follows the file's edits once open has taken them, and the file's name becomes the
    // shown source.
    view.follow (file.getEdits());
    view.showSource (chosen.getFileName());
}

void PresetFileFlow::save()
{
    // Without an open file the command does nothing and shows nothing.
    if (! file.isOpen())
        return;

    const auto saved = file.save();
    if (saved.failed())
        dialogs.showMessage (saveTitle, saved.getErrorMessage());
}

void PresetFileFlow::showController()
{
    if (! mayDiscard (discardTitle, unsavedEditsText()))
        return;

    file.close();
    view.follow (controllerEdits);
    view.showSource ({});
}

bool PresetFileFlow::mayQuit()
{
    // Asks under the quit title, with a text that also names quitting; with no unsaved edits it
    // allows quitting at once.
    return mayDiscard (quitTitle, "The preset file " + file.getFile().getFileName()
                                      + " has edits that are not saved. Discard them and quit?");
}
