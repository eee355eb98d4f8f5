#include "presets/PresetTransfers.h"
#include "device/CheckedFileWrite.h"

namespace
{
    const juce::String notConnected { "Connect the controller first." };
}

PresetTransfers::PresetTransfers (Midi& link, std::function<bool()> connected)
    : midi (link),
      isConnected (std::move (connected))
{
}

PresetTransfers::~PresetTransfers()
{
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

juce::Result PresetTransfers::uploadFile (const juce::File& file)
{
    // Without the controller nothing would ever answer and the window would
    // wait with a full bar until cancelled.
    if (! isConnected())
        return juce::Result::fail (notConnected);

    const auto fileName = file.getFileName();

    // Checked before reading: the file may be far too large to read at all.
    if (file.getSize() > maximumPresetBytes)
        return juce::Result::fail ("The preset file " + fileName + " is larger than 1 MiB. Nothing was sent.");

    const auto text = readPresetFile (file);

    if (! text.has_value())
        return juce::Result::fail ("The preset file " + fileName + " could not be read.");

    return upload (*text, fileName, Source::file);
}

juce::Result PresetTransfers::sendEdits (const ControlList& list, const juce::String& presetName)
{
    if (! isConnected())
        return juce::Result::fail (notConnected);

    if (! list.hasEdits())
        return juce::Result::ok();

    const auto document = documentToSave (list);
    if (! document.ok)
        return juce::Result::fail (document.error);

    return upload (document.text, presetName, Source::edits);
}

juce::Result PresetTransfers::sendPreset (const ControlList& list, const juce::String& presetName)
{
    if (! isConnected())
        return juce::Result::fail (notConnected);

    const auto document = documentToSave (list);
    if (! document.ok)
        return juce::Result::fail (document.error);

    return upload (document.text, presetName, Source::edits);
}

PresetDocumentWriter::Outcome PresetTransfers::documentToSave (const ControlList& list)
{
    if (! list.hasEdits())
        return { true, list.getDocumentText(), 0, {} };

    auto outcome = PresetDocumentWriter::writeEdits (list);
    if (! outcome.ok)
        outcome.error = "The edits cannot be written into the preset: " + outcome.error;

    return outcome;
}

juce::File PresetTransfers::withPresetExtension (const juce::File& file)
{
    return file.hasFileExtension ("qpr") ? file : file.getSiblingFile (file.getFileName() + ".qpr");
}

juce::Result PresetTransfers::saveDocument (const juce::String& text, const juce::File& file)
{
    // Line ends as the controller wrote them.
    const auto written = CheckedFileWrite::replaceWithText (file, text);
    if (written.failed())
        return juce::Result::fail ("The preset could not be saved as " + file.getFullPathName()
                                   + ". The file was left as it was. " + written.getErrorMessage());
    return written;
}

juce::Result PresetTransfers::upload (const juce::String& text, const juce::String& presetName, Source source)
{
    // The window is modal, so a second upload cannot be asked for meanwhile; a
    // call from elsewhere is refused rather than mixing two uploads' answers.
    if (isUploading())
        return juce::Result::fail ("Another preset is being sent. Nothing was sent.");

    // The limit holds for what is sent: on Linux each non-ASCII character goes as an escape of up to 6 bytes.
    if ((juce::int64) text.getNumBytesAsUTF8() > maximumPresetBytes)
        return juce::Result::fail ("The preset " + presetName + " is larger than 1 MiB. Nothing was sent.");

    if ((juce::int64) midi.bytesOnTheWire (text) > maximumPresetBytes)
        return juce::Result::fail ("The preset " + presetName + " is larger than 1 MiB once its non-ASCII characters are "
                                   "written as escapes for sending. Nothing was sent.");

    loader.reset();
    loader = std::make_unique<PresetLoader> (midi, text, showUploadWindow,
                                             [this, presetName, source] (PresetLoader::Result result)
                                             { uploadEnded (result, presetName, source); });
    return juce::Result::ok();
}

void PresetTransfers::uploadEnded (PresetLoader::Result result, const juce::String& presetName, Source source)
{
    UploadEnd end { source, presetName, result.outcome, false };

    // The output is stuck behind the unfinished send, and everything sent
    // later would queue behind it: start the connection afresh.
    if (result.outcome == PresetUpload::Outcome::cancelled && result.sendUnfinished)
    {
        midi.reopenPorts();
        end.connectionRestarted = true;
    }

    if (result.outcome == PresetUpload::Outcome::acknowledged && onUploadAcknowledged)
        onUploadAcknowledged();

    if (onUploadEnded)
        onUploadEnded (end);
}
