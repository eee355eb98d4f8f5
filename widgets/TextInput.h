#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The captioned one-line field of the editor panels: a small grey caption on
// top, the value below it and, when editable, a grey rule under the value. A
// single click opens the in-place editor; Return or focus loss commits, Escape
// discards. The read-only variant never takes keyboard focus.
// Message thread only, like any component.
class TextInput : public juce::Label
{
public:
    // The drawing is made for a height of at most 55 pixels.
    TextInput (const juce::String& caption, bool editable);

    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 captionColour = 0xFF778899;
    static constexpr juce::uint32 ruleColour = 0xFF808080;
    static constexpr int ruleY = 45;

protected:
    void editorShown (juce::TextEditor* newEditor) override;
    void editorAboutToBeHidden (juce::TextEditor* oldEditor) override;

private:
    const juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInput)
};
