#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The progress window of a restore: a title, a bar, the current step and
// "Cancel", in a box over a dimmed window. It is modal while shown, so nothing
// else in the window can send to the controller meanwhile. Message thread only.
class SnapshotRestoreProgress : public juce::Component
{
public:
    SnapshotRestoreProgress();

    std::function<void()> onCancel;

    void setProgress (double fraction, const juce::String& status);
    juce::String getStatusText() const      { return status.getText(); }
    double getProgress() const noexcept     { return progress; }
    juce::TextButton& getCancelButton()     { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::Rectangle<int> boxBounds() const;

    double progress = 0.0;
    juce::Label title { {}, "Restoring snapshots" };
    juce::ProgressBar bar { progress };
    juce::Label status;
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotRestoreProgress)
};
