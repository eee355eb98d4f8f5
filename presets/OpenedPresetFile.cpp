/*
 * Opens a preset file in two steps. read checks the size, readability, JSON, a "controls" array,
 * and that the writer can write edits into the text; on the first problem it returns a failed
 * Result naming the file. open then records the file and starts the edit history from the checked
 * document. save writes the current controls back and restarts the history from what was written;
 * close forgets the file and empties the history.
 */
#include "presets/OpenedPresetFile.h"
#include "device/SafeJson.h"
#include "presets/PresetDocumentWriter.h"
#include "presets/PresetTransfers.h"

namespace
{
    juce::Result refused (const juce::File& file, const juce::String& why)
    {
        // For example: "The file a.json was not opened: it could not be read."
        return juce::Result::fail ("The file " + file.getFileName() + " was not opened: " + why);
    }
}

OpenedPresetFile::Reading OpenedPresetFile::read (const juce::File& file)
{
    Reading reading;

    // Checked before reading: the file may be far too large to read at all.
    if (file.existsAsFile() && file.getSize() > PresetTransfers::maximumPresetBytes)
    {
        reading.result = refused (file, "it is larger than 1 MiB, more than the controller takes.");
        return reading;
    }

    const auto text = PresetTransfers::readPresetFile (file);
    if (! text.has_value())
    {
        reading.result = refused (file, "it could not be read.");
        return reading;
    }

    // It may have grown since its size was asked.
    if ((juce::int64) text->getNumBytesAsUTF8() > PresetTransfers::maximumPresetBytes)
    {
        reading.result = refused (file, "it is larger than 1 MiB, more than the controller takes.");
        return reading;
    }

    juce::var document;
    if (SafeJson::parse (*text, document).failed())
    {
        reading.result = refused (file, "it is not a preset (its text is not JSON).");
        return reading;
    }

    // The top level must be an object; an array or a number parses as JSON but is refused here.
    if (document.getDynamicObject() == nullptr || ! document.getProperty ("controls", {}).isArray())
    {
        reading.result = refused (file, "it is not a preset (it has no list of controls).");
        return reading;
    }

    // Saving writes the edits into this text: a text the writer cannot follow
    // (more after the document, say) would open and then never save.
    ControlList controls;
    controls.loadDocument (document, *text);
    // Here records equal loaded, so this writes no edits; it only tests that the writer can follow
    // this text.
    if (! PresetDocumentWriter::writeEdits (controls.getDocumentText(), controls.getLoadedRecords(), controls.getRecords()).ok)
    {
        reading.result = refused (file, "its text is not one JSON document the app can write edits into.");
        return reading;
    }

    reading.text = *text;
    reading.document = document;
    return reading;
}

void OpenedPresetFile::open (const juce::File& chosen, const Reading& reading)
{
    // Only a Reading whose result is ok may be opened; its text and document are the ones read
    // checked.
    jassert (reading.result.wasOk());
    file = chosen;
    edits.startFrom (reading.document, reading.text);
}

juce::Result OpenedPresetFile::open (const juce::File& chosen)
{
    const auto reading = read (chosen);
    if (reading.result.wasOk())
        open (chosen, reading);
    return reading.result;
}

juce::Result OpenedPresetFile::save()
{
    if (! isOpen())
        return juce::Result::fail ("No preset file is open.");

    const auto document = PresetTransfers::documentToSave (edits.getControls());
    if (! document.ok)
        return juce::Result::fail (document.error + " " + file.getFileName() + " was left as it was.");

    const auto saved = PresetTransfers::saveDocument (document.text, file);
    if (saved.failed())
        return saved;

    // What the file now holds is what the edits start from.
    juce::var written;
    // If the written text does not parse again, the history keeps its previous start, while the
    // file holds the new text.
    if (SafeJson::parse (document.text, written).wasOk())
        edits.startFrom (written, document.text);

    return saved;
}

void OpenedPresetFile::close()
{
    file = juce::File();
    // An empty document and text leave the history with no controls.
    edits.startFrom ({}, {});
}
