#include "presets/PresetTransfers.h"
#include "device/CheckedFileWrite.h"
#include "device/SuggestedFile.h"
#include "presets/PresetDocumentWriter.h"
#include "presets/PresetLoader.h"

const juce::String PresetTransfers::loadTitle { "Load preset" };
const juce::String PresetTransfers::sendTitle { "Send to controller" };
const juce::String PresetTransfers::saveTitle { "Save preset as..." };
const juce::String PresetTransfers::notConnectedText { "Connect the controller first." };

PresetTransfers::PresetTransfers (Midi& link, UserDialogs& userDialogs, std::function<bool()> connected)
    : runUpload ([] (Midi& m, const juce::String& text)
                 {
                     PresetLoader loader (m, text);
                     return loader.runUpload();
                 }),
      midi (link),
      dialogs (userDialogs),
      isConnected (std::move (connected))
{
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
    if (runUpload (midi, text) == PresetUpload::Outcome::refused)
        dialogs.showMessage (title, "The controller refused the preset " + presetName + ".");
}
