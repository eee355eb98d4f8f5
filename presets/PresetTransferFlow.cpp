/*
 * Turns the preset tab's load, send and save commands into choosers, questions and messages, while
 * PresetTransfers does the work and each failure it returns is shown as it is. Upload ends arrive
 * from inside the loader, so their messages are queued and shown later from the message loop,
 * several in one batch.
 */
#include "presets/PresetTransferFlow.h"
#include "device/SuggestedFile.h"
#include "presets/PresetDifference.h"

const juce::String PresetTransferFlow::loadTitle { "Load preset" };
const juce::String PresetTransferFlow::sendTitle { "Send to controller" };
const juce::String PresetTransferFlow::saveTitle { "Save preset as..." };
const juce::String PresetTransferFlow::notConnectedText { "Connect the controller first." };
const juce::String PresetTransferFlow::lostConnectionText { "The controller was disconnected; the preset was not loaded." };
const juce::String PresetTransferFlow::restartedText { "The controller stopped taking the preset. "
                                                       "Its connection has been restarted; the preset was not loaded." };

PresetTransferFlow::PresetTransferFlow (PresetTransfers& presetTransfers, UserDialogs& userDialogs)
    : transfers (presetTransfers),
      dialogs (userDialogs)
{
    // This replaces any earlier onUploadEnded; the destructor clears it, so the transfers never
    // call into a destroyed flow.
    transfers.onUploadEnded = [this] (const PresetTransfers::UploadEnd& end) { uploadEnded (end); };
}

PresetTransferFlow::~PresetTransferFlow()
{
    transfers.onUploadEnded = nullptr;
    cancelPendingUpdate();
}

void PresetTransferFlow::loadPresetFile()
{
    // Asked before the chooser: a file picked for nothing would only annoy.
    if (! transfers.canSend())
    {
        dialogs.showMessage (loadTitle, notConnectedText);
        return;
    }

    const auto file = dialogs.chooseFileToOpen ("Select preset to load...", "*.qpr");
    if (file.getFileName().isEmpty())
        return;

    const auto started = transfers.uploadFile (file);
    if (started.failed())
        dialogs.showMessage (loadTitle, started.getErrorMessage());
}

void PresetTransferFlow::sendEdits (const ControlList& list, const juce::String& presetName)
{
    const auto started = transfers.sendEdits (list, presetName);
    if (started.failed())
        dialogs.showMessage (sendTitle, started.getErrorMessage());
}

void PresetTransferFlow::sendPreset (const ControlList& list, const juce::String& presetName, const ControlList* onController)
{
    // The user is asked only when there is a controller document to compare with and a connection;
    // otherwise the send goes ahead, and a failure such as no connection comes back from its
    // result.
    if (onController != nullptr && onController->getDocumentText().isNotEmpty() && transfers.canSend())
    {
        const PresetDifference difference (list, *onController);
        // Even an empty difference is asked about, and a long one lists at most maxListedChanges
        // lines.
        const auto question = difference.isEmpty()
                                  ? "Sending " + presetName + " changes no control of the controller's preset. Send it anyway?"
                                  : "Sending " + presetName + " changes these controls of the controller's preset:\n\n"
                                        + difference.describeAll (maxListedChanges) + "\n\nSend it?";
        if (! dialogs.confirm (sendTitle, question))
            return;
    }

    const auto started = transfers.sendPreset (list, presetName);
    if (started.failed())
        dialogs.showMessage (sendTitle, started.getErrorMessage());
}

void PresetTransferFlow::savePresetAs (const ControlList& list, const juce::String& presetName)
{
    if (list.getDocumentText().isEmpty())
        return;

    const auto document = PresetTransfers::documentToSave (list);
    if (! document.ok)
    {
        dialogs.showMessage (saveTitle, document.error);
        return;
    }

    // When libraryFolder is unset, an empty folder is passed to the suggestion.
    const auto chosen = dialogs.chooseFileToSave (saveTitle, "*.qpr", SuggestedFile::inLibrary (libraryFolder != nullptr ? libraryFolder() : juce::File(), presetName, "preset", ".qpr"));
    if (chosen.getFileName().isEmpty())
        return;

    // The extension is appended unless it is already there: mix becomes mix.qpr, and mix.txt
    // becomes mix.txt.qpr.
    const auto saved = PresetTransfers::saveDocument (document.text, PresetTransfers::withPresetExtension (chosen));
    if (saved.failed())
        dialogs.showMessage (saveTitle, saved.getErrorMessage());
}

void PresetTransferFlow::uploadEnded (const PresetTransfers::UploadEnd& end)
{
    // Called from inside the loader: tell the user from the message loop, not from here.
    const auto& title = end.source == PresetTransfers::Source::file ? loadTitle : sendTitle;

    switch (end.outcome)
    {
        case PresetUpload::Outcome::refused:
            tellLater (title, "The controller refused the preset " + end.presetName + ".");
            break;

        case PresetUpload::Outcome::notConnected:
            tellLater (title, lostConnectionText);
            break;

        // The upload has already sent its follow-up requests before ending this way, which is why
        // the text says the preset is read again.
        case PresetUpload::Outcome::answerLost:
            tellLater (title, "The controller's answer to the preset " + end.presetName
                                  + " was lost, so it is not known whether it took it; its preset is read again.");
            break;

        // A plain cancel was the user's choice and needs no message; only a restarted connection
        // is told.
        case PresetUpload::Outcome::cancelled:
            if (end.connectionRestarted)
                tellLater (title, restartedText);
            break;

        // An upload the controller took gets no message, and running gets none either.
        case PresetUpload::Outcome::acknowledged:
        case PresetUpload::Outcome::running:
            break;
    }
}

void PresetTransferFlow::tellLater (const juce::String& title, const juce::String& text)
{
    pendingMessages.emplace_back (title, text);
    triggerAsyncUpdate();
}

void PresetTransferFlow::handleAsyncUpdate()
{
    // Taken out first, so a message queued while a dialog is open starts a new batch instead of
    // growing the vector being walked.
    auto messages = std::exchange (pendingMessages, {});

    for (const auto& [title, text] : messages)
        dialogs.showMessage (title, text);
}
