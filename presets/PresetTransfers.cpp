#include "presets/PresetTransfers.h"
#include "device/CheckedFileWrite.h"
#include "device/SuggestedFile.h"
#include "presets/PresetDocumentWriter.h"
#include "presets/PresetLoader.h"

const juce::String PresetTransfers::loadTitle { "Load preset" };
const juce::String PresetTransfers::sendTitle { "Send to controller" };
const juce::String PresetTransfers::saveTitle { "Save preset as..." };
const juce::String PresetTransfers::notConnectedText { "Connect the controller first." };
const juce::String PresetTransfers::lostConnectionText { "The controller was disconnected; the preset was not loaded." };
const juce::String PresetTransfers::restartedText { "The controller stopped taking the preset. "
                                                    "Its connection has been restarted; the preset was not loaded." };

PresetTransfers::PresetTransfers (Midi& link, UserDialogs& userDialogs, std::function<bool()> connected)
    : midi (link),
      dialogs (userDialogs),
      isConnected (std::move (connected))
{
}

PresetTransfers::~PresetTransfers()
{
    cancelPendingUpdate();
    loader.reset();
}

std::optional<juce::String> PresetTransfers::readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return std::nullopt;

    auto text = stream.readEntireStreamAsString();

    // A read error part way shows as a stream that did not reach its end.
    if (! stream.isExhausted() || stream.getStatus().failed())
        return std::nullopt;

    return text;
}

void PresetTransfers::loadPresetFile()
{
    // Without the controller nothing would ever answer and the window would
    // wait with a full bar until cancelled.
    if (! isConnected())
    {
        dialogs.showMessage (loadTitle, notConnectedText);
        return;
    }

    const auto file = dialogs.chooseFileToOpen ("Select preset to load...", "*.qpr");
    const auto fileName = file.getFileName();

    if (fileName.isEmpty())
        return;

    // Checked before reading: the file may be far too large to read at all.
    if (file.getSize() > maximumPresetBytes)
    {
        dialogs.showMessage (loadTitle, "The preset file " + fileName + " is larger than 1 MiB. Nothing was sent.");
        return;
    }

    const auto text = readPresetFile (file);

    if (! text.has_value())
    {
        dialogs.showMessage (loadTitle, "The preset file " + fileName + " could not be read.");
        return;
    }

    upload (*text, fileName, loadTitle);
}

void PresetTransfers::sendEdits (const ControlList& list, const juce::String& presetName)
{
    if (! isConnected())
    {
        dialogs.showMessage (sendTitle, notConnectedText);
        return;
    }

    if (! list.hasEdits())
        return;

    if (const auto text = documentWithEdits (list, sendTitle))
        upload (*text, presetName, sendTitle);
}

void PresetTransfers::savePresetAs (const ControlList& list, const juce::String& presetName)
{
    if (list.getDocumentText().isEmpty())
        return;

    const auto text = documentWithEdits (list, saveTitle);
    if (! text.has_value())
        return;

    auto file = dialogs.chooseFileToSave (saveTitle, "*.qpr", SuggestedFile::inDocuments (presetName, "preset", ".qpr"));
    if (file.getFileName().isEmpty())
        return;

    if (! file.hasFileExtension ("qpr"))
        file = file.getSiblingFile (file.getFileName() + ".qpr");

    // UTF-8 without a byte-order mark, line ends as the controller wrote them.
    const auto written = CheckedFileWrite::replaceWithText (file, *text);
    if (written.failed())
        dialogs.showMessage (saveTitle, "The preset could not be saved as " + file.getFullPathName()
                                            + ". The file was left as it was. " + written.getErrorMessage());
}

std::optional<juce::String> PresetTransfers::documentWithEdits (const ControlList& list, const juce::String& title)
{
    if (! list.hasEdits())
        return list.getDocumentText();

    const auto outcome = PresetDocumentWriter::writeEdits (list);
    if (outcome.ok)
        return outcome.text;

    dialogs.showMessage (title, "The edits cannot be written into the preset: " + outcome.error);
    return std::nullopt;
}

void PresetTransfers::upload (const juce::String& text, const juce::String& presetName, const juce::String& title)
{
    // The window is modal, so a second upload cannot be asked for meanwhile; a
    // call from elsewhere is refused rather than mixing two uploads' answers.
    if (isUploading())
        return;

    // The limit holds for what is sent: on Linux each non-ASCII character goes as an escape of up to 6 bytes.
    if ((juce::int64) text.getNumBytesAsUTF8() > maximumPresetBytes)
    {
        dialogs.showMessage (title, "The preset " + presetName + " is larger than 1 MiB. Nothing was sent.");
        return;
    }

    if ((juce::int64) midi.bytesOnTheWire (text) > maximumPresetBytes)
    {
        dialogs.showMessage (title, "The preset " + presetName + " is larger than 1 MiB once its non-ASCII characters are "
                                    "written as escapes for sending. Nothing was sent.");
        return;
    }

    loader.reset();
    loader = std::make_unique<PresetLoader> (midi, text, showUploadWindow,
                                             [this, presetName, title] (PresetLoader::Result result)
                                             { uploadEnded (result, presetName, title); });
}

void PresetTransfers::uploadEnded (PresetLoader::Result result, const juce::String& presetName, const juce::String& title)
{
    // Called from inside the loader: tell the user from the message loop, not from here.
    switch (result.outcome)
    {
        case PresetUpload::Outcome::refused:
            tellLater (title, "The controller refused the preset " + presetName + ".");
            break;

        case PresetUpload::Outcome::notConnected:
            tellLater (title, lostConnectionText);
            break;

        case PresetUpload::Outcome::answerLost:
            tellLater (title, "The controller's answer to the preset " + presetName
                                  + " was lost, so it is not known whether it took it; its preset is read again.");
            break;

        case PresetUpload::Outcome::cancelled:
            // The output is stuck behind the unfinished send, and everything sent
            // later would queue behind it: start the connection afresh.
            if (result.sendUnfinished)
            {
                midi.reopenPorts();
                tellLater (title, restartedText);
            }
            break;

        case PresetUpload::Outcome::acknowledged:
            if (onUploadAcknowledged)
                onUploadAcknowledged();
            break;

        case PresetUpload::Outcome::running:
            break;
    }
}

void PresetTransfers::tellLater (const juce::String& title, const juce::String& text)
{
    pendingMessages.emplace_back (title, text);
    triggerAsyncUpdate();
}

void PresetTransfers::handleAsyncUpdate()
{
    auto messages = std::exchange (pendingMessages, {});

    for (const auto& [title, text] : messages)
        dialogs.showMessage (title, text);
}
