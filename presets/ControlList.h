#pragma once

#include "presets/ControlRecord.h"

// The controls of the current preset, in document order.
class ControlList
{
public:
    juce::Array<ControlRecord> records;

    void clear();

    // Appends the controls of a preset document; false, with the list unchanged,
    // when the text is not JSON.
    bool parse (const juce::String& documentText);

    // Replaces the list with the controls of a preset document, only if it parses:
    // editors may point into the list, so a bad document must not clear it.
    bool load (const juce::String& documentText);

    // The same for a document that has been parsed already.
    void loadDocument (const juce::var& document);

    int size() const noexcept { return records.size(); }
    ControlRecord& operator[] (int index) { return records.getReference (index); }

private:
    void append (const juce::var& document);
};
