#include "widgets/TextInput.h"

TextInput::TextInput (const juce::String& captionText, bool editable)
    : juce::Label ({}, {}),
      caption (captionText)
{
    // Focus loss keeps the edit: clicking "Save" right after typing must save the typed name.
    setEditable (editable, false, false);
    setBorderSize (juce::BorderSize<int> (8, 0, 0, 0));
}

void TextInput::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setFont (juce::Font (14.0f));
    g.setColour (juce::Colour (captionColour));
    g.drawText (caption, 0, 4, getWidth(), 16, juce::Justification::topLeft, true);

    getLookAndFeel().drawLabel (g, *this);

    if (isEditableOnSingleClick() || isEditableOnDoubleClick())
    {
        g.setColour (juce::Colour (ruleColour));
        g.fillRect (0, ruleY, getWidth(), 1);   // one crisp pixel row
    }
}

void TextInput::resized()
{
    if (auto* openEditor = getCurrentTextEditor())
        openEditor->setBounds (getLocalBounds());
}

void TextInput::editorShown (juce::TextEditor* newEditor)
{
    // The strip between the caption and the rule.
    newEditor->setBounds (0, 18, getWidth(), 26);
    newEditor->setMultiLine (false);
    newEditor->setJustification (juce::Justification::centredLeft);
    newEditor->setColour (juce::TextEditor::focusedOutlineColourId,
                       getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void TextInput::editorAboutToBeHidden (juce::TextEditor*)
{
    // The text editor goes with the keyboard focus when Escape or Return closes
    // it; on X nothing has the focus then and Tab goes nowhere. Keep it here.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<TextInput> (this)]
    {
        if (self != nullptr && self->isShowing() && juce::Component::getCurrentlyFocusedComponent() == nullptr)
            self->grabKeyboardFocus();
    });
}
