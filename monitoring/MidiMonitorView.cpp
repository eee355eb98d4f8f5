/*
 * Builds the MIDI tab's toolbar and wires each control to the MidiView below it, which holds the
 * rows and their filters. Buttons call MidiView's setters, and MidiView's onRowsChange callback
 * refreshes the pause text. The channel filter goes through a call-out picker whose callback
 * reaches back through a SafePointer. A timer feeds traffic counts from readCounts into the rate
 * meter every rateIntervalMs. Exporting copies the shown rows, asks for a file through
 * UserDialogs, writes the rows with MidiMonitorExport and reports the outcome.
 */
#include "monitoring/MidiMonitorView.h"
#include "device/MusicalMessageBatch.h"
#include "device/SuggestedFile.h"
#include "monitoring/MidiMonitorExport.h"
#include "monitoring/MidiChannelPicker.h"
#include "widgets/UserDialogs.h"

namespace
{
    // Indexed by MidiMessageKind value, in the order the kind buttons are made; each entry
    // completes a button's component ID, and kindWidths gives that button's width in pixels in
    // resized.
    const char* const kindIds[] = { "notes", "controllers", "program-changes", "real-time", "sysex", "other" };
    constexpr int kindWidths[] = { 70, 100, 135, 200, 70, 70 };
}

MidiMonitorView::MidiMonitorView (UserDialogs* dialogsToUse) : dialogs (dialogsToUse)
{
    pauseButton.setComponentID ("midi-pause");
    pauseButton.onClick = [this] { midiView.setPaused (! midiView.isPaused()); };
    addAndMakeVisible (pauseButton);

    pausedLabel.setComponentID ("midi-paused");
    addAndMakeVisible (pausedLabel);

    addAndMakeVisible (portsLabel);

    for (int port = 0; port < 2; ++port)
    {
        auto& button = portButtons[(size_t) port];
        button.setButtonText (juce::String (port + 1));
        button.setComponentID ("midi-port-" + juce::String (port + 1));
        button.setTitle ("Port " + juce::String (port + 1));
        // Ports start ticked without notifying, and onClick is only set after this.
        button.setToggleState (true, juce::dontSendNotification);
        // The button is captured by reference; it is an element of the member array portButtons,
        // so it lives as long as the lambda stored on it. Its toggle state is read after the
        // click, so it is the new one.
        button.onClick = [this, port, &button] { midiView.setPortShown (port, button.getToggleState()); };
        addAndMakeVisible (button);
    }

    channelsButton.setComponentID ("midi-channels");
    channelsButton.setTooltip ("Show or hide the messages of each MIDI channel");
    channelsButton.onClick = [this] { openChannelPicker(); };
    addAndMakeVisible (channelsButton);
    // Gives the channels button its text from MidiView's channel filters before the first layout.
    showChannelState();

    hexButton.setComponentID ("midi-hex");
    hexButton.setTitle ("Data in hexadecimal");
    hexButton.setTooltip ("Show the data column's numbers in hexadecimal");
    hexButton.onClick = [this]
    {
        midiView.setNumbers (hexButton.getToggleState() ? MidiRowFormat::Numbers::hexadecimal : MidiRowFormat::Numbers::decimal);
    };
    addAndMakeVisible (hexButton);

    rateLabel.setComponentID ("midi-rate");
    rateLabel.setJustificationType (juce::Justification::centredRight);
    // This view listens to the label so that mouseEnter and mouseExit can switch the rate text to
    // its per-port form while the mouse is over it.
    rateLabel.addMouseListener (this, false);
    addAndMakeVisible (rateLabel);

    exportButton.setComponentID ("midi-export");
    exportButton.onClick = [this] { exportShown(); };
    addAndMakeVisible (exportButton);

    addAndMakeVisible (showLabel);

    for (int i = 0; i < numMidiMessageKinds; ++i)
    {
        const auto kind = static_cast<MidiMessageKind> (i);
        auto& button = kindButtons[(size_t) i];
        button.setButtonText (midiMessageKindName (kind));
        button.setTooltip (midiMessageKindDescription (kind));
        button.setComponentID ("midi-show-" + juce::String (kindIds[i]));
        button.setToggleState (true, juce::dontSendNotification);
        button.onClick = [this, kind, &button] { midiView.setKindShown (kind, button.getToggleState()); };
        addAndMakeVisible (button);
    }

    // The pause button text and the count of messages that arrived while paused are redrawn
    // whenever MidiView reports that its rows changed.
    midiView.onRowsChange = [this] { showPauseState(); };
    addAndMakeVisible (midiView);

    // Shows a rate at once rather than after the first tick.
    updateRate();
    startTimer (rateIntervalMs);
}

MidiMonitorView::~MidiMonitorView()
{
    stopTimer();
}

void MidiMonitorView::showPauseState()
{
    const auto paused = midiView.isPaused();
    pauseButton.setButtonText (paused ? "Resume" : "Pause");
    // While paused, tells how many messages arrived since the pause began; otherwise the label is
    // emptied.
    pausedLabel.setText (paused ? MessageRateMeter::withThousands ((juce::uint64) midiView.getArrivedWhilePaused()) + " new"
                                : juce::String(),
                         juce::dontSendNotification);
}

void MidiMonitorView::showChannelState()
{
    juce::StringArray shown;

    for (int channel = 1; channel <= MidiChannelPicker::numChannels; ++channel)
        if (midiView.isChannelShown (channel))
            shown.add (juce::String (channel));

    juce::String text ("Channels: ");

    // Summarises the filter. All 16 shown reads "All", none reads "None", up to three are listed
    // as in "1, 10, 16", and more give a count such as "5 of 16".
    if (shown.size() == MidiChannelPicker::numChannels) text << "All";
    else if (shown.isEmpty())                           text << "None";
    else if (shown.size() <= 3)                         text << shown.joinIntoString (", ");
    else                                                text << shown.size() << " of 16";

    channelsButton.setButtonText (text);
}

void MidiMonitorView::openChannelPicker()
{
    // A snapshot of the filter handed to the picker; index 0 is channel 1.
    std::array<bool, MidiChannelPicker::numChannels> shown {};

    for (int channel = 1; channel <= MidiChannelPicker::numChannels; ++channel)
        shown[(size_t) channel - 1] = midiView.isChannelShown (channel);

    auto picker = std::make_unique<MidiChannelPicker> (shown);
    // Kept because the unique_ptr is moved into launchAsynchronously below, and focusFirst still
    // has to reach the picker afterwards.
    auto* pickerPointer = picker.get();
    // The picker may outlive this view while its call-out closes.
    picker->onChannelChange = [safeThis = juce::Component::SafePointer<MidiMonitorView> (this)] (int channel, bool shouldShow)
    {
        // Null once this view has been deleted, and changes made after that are dropped.
        if (safeThis != nullptr)
        {
            safeThis->midiView.setChannelShown (channel, shouldShow);
            safeThis->showChannelState();
        }
    };

    // Inside the window rather than a window of its own, so keys reach it as they reach the rest.
    auto* top = getTopLevelComponent();
    // The box points at the channels button. The button's bounds are converted into the top-level
    // component's coordinates because the box is placed inside that component.
    juce::CallOutBox::launchAsynchronously (std::move (picker), top->getLocalArea (&channelsButton, channelsButton.getLocalBounds()), top);
    pickerPointer->focusFirst();
}

void MidiMonitorView::updateRate()
{
    // Without readCounts the meter keeps its last figures. The time is passed in seconds, keeping
    // fractions of a millisecond.
    if (readCounts)
        rateMeter.update (readCounts(), juce::Time::getMillisecondCounterHiRes() / 1000.0);

    // While the mouse is over the label, every port's rate is shown on one line, with its line
    // breaks turned into commas.
    rateLabel.setText (rateHovered ? rateMeter.getPerPortText().replace ("\n", ", ") : rateMeter.getText(),
                       juce::dontSendNotification);
}

void MidiMonitorView::mouseEnter (const juce::MouseEvent& event)
{
    // Only the rate label's events count here; this view also receives its own mouse events.
    if (event.eventComponent == &rateLabel)
    {
        rateHovered = true;
        updateRate();
    }
}

void MidiMonitorView::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent == &rateLabel)
    {
        rateHovered = false;
        updateRate();
    }
}

void MidiMonitorView::timerCallback()
{
    updateRate();
}

void MidiMonitorView::resized()
{
    auto area = getLocalBounds();
    // The toolbar takes at most toolbarHeight and is split into two rows of controls, and the
    // table gets the rest. A short view shrinks the toolbar rather than giving it a negative
    // height.
    auto toolbar = area.removeFromTop (juce::jmin (toolbarHeight, area.getHeight()));
    midiView.setBounds (area);

    auto first = toolbar.removeFromTop (toolbar.getHeight() / 2).reduced (4, 2);
    pauseButton.setBounds (first.removeFromLeft (90));
    first.removeFromLeft (12);
    portsLabel.setBounds (first.removeFromLeft (50));
    for (auto& button : portButtons)
        button.setBounds (first.removeFromLeft (48));
    first.removeFromLeft (12);
    channelsButton.setBounds (first.removeFromLeft (130));
    first.removeFromLeft (8);
    hexButton.setBounds (first.removeFromLeft (64));
    first.removeFromLeft (12);
    // Export is pinned to the right before the paused label takes its part, so the rate label gets
    // whatever width is left in the middle.
    exportButton.setBounds (first.removeFromRight (90));
    first.removeFromRight (12);
    pausedLabel.setBounds (first.removeFromLeft (110));
    rateLabel.setBounds (first);

    auto second = toolbar.reduced (4, 2);
    showLabel.setBounds (second.removeFromLeft (50));
    for (size_t i = 0; i < kindButtons.size(); ++i)
        kindButtons[i].setBounds (second.removeFromLeft (kindWidths[i]));
}

namespace
{
    // Joins the count, with thousands marked by withThousands, to the singular word when the count
    // is 1 and to the plural otherwise.
    juce::String counted (int count, const juce::String& one, const juce::String& many)
    {
        return MessageRateMeter::withThousands ((juce::uint64) count) + " " + (count == 1 ? one : many);
    }

    // What the .mid and .syx files could not hold, or nothing.
    juce::String leftOutText (const MidiMonitorExport::Outcome& outcome)
    {
        juce::String text;

        // SysEx rows whose bytes were only partly stored could not be written whole, so the text
        // gives how many there were and the stored byte limit.
        if (outcome.partialSysEx > 0)
            text << " " << counted (outcome.partialSysEx, "SysEx message was", "SysEx messages were")
                 << " left out: the monitor kept only the first " << MusicalMessageBatch::maxStoredBytes
                 << " bytes of " << (outcome.partialSysEx == 1 ? "it." : "each.");

        if (outcome.notWhole > 0)
            text << " " << counted (outcome.notWhole, "row was", "rows were") << " left out: not a whole MIDI message.";

        return text;
    }

    juce::String writtenText (const MidiMonitorExport::Outcome& outcome)
    {
        switch (outcome.format)
        {
            case MidiMonitorExport::Format::text:     return counted (outcome.written, "row", "rows");
            case MidiMonitorExport::Format::sysEx:    return counted (outcome.written, "SysEx message", "SysEx messages");
            case MidiMonitorExport::Format::midiFile: return counted (outcome.written, "message", "messages");
        }

        return {};
    }
}

juce::StringArray MidiMonitorView::columnTitles()
{
    // Column IDs run from 1 to numColumns, so the exported titles match the header on screen in
    // order and wording.
    auto& header = midiView.getTable().getHeader();
    juce::StringArray titles;

    for (int column = 1; column <= MidiRowFormat::numColumns; ++column)
        titles.add (header.getColumnName (column));

    return titles;
}

void MidiMonitorView::exportShown()
{
    // Without dialogs no file can be asked for, so the button does nothing.
    if (dialogs == nullptr)
        return;

    const juce::String title ("Export MIDI messages");
    // A copy: rows keep arriving while the dialogs are open, and the file holds what was shown at the click.
    const auto rows = midiView.getShownRows();

    if (rows.empty())
    {
        dialogs->showMessage (title, "The table shows no messages, so there is nothing to export.");
        return;
    }

    auto file = dialogs->chooseFileToSave ("Export MIDI messages as...", "*.mid;*.syx;*.txt",
                                           SuggestedFile::inDocuments ("MIDI messages", "MIDI messages", ".mid"));

    // A default-constructed File is taken to mean that no file was chosen.
    if (file == juce::File())
        return;

    // A name whose extension names no format gets the MIDI file extension appended. The chooser
    // only checked the typed name for overwriting, so replacing the new name is confirmed here.
    if (! MidiMonitorExport::formatOf (file).has_value())
    {
        // The chooser asked about the name as typed, not the one written.
        file = file.getSiblingFile (file.getFileName() + MidiMonitorExport::extensionOf (MidiMonitorExport::Format::midiFile));

        if (file.exists() && ! dialogs->confirm (title, file.getFullPathName() + " already exists. Replace it?"))
            return;
    }

    // The current decimal or hexadecimal choice is passed so that exported numbers match the
    // table.
    const auto outcome = MidiMonitorExport::write (rows, columnTitles(), file, midiView.getNumbers());

    // Both messages end with what was left out, whether the write succeeded or not.
    if (outcome.result.wasOk())
        dialogs->showMessage (title, writtenText (outcome) + " exported to " + file.getFullPathName() + "." + leftOutText (outcome));
    else
        dialogs->showMessage (title, "The messages could not be exported to " + file.getFullPathName() + ". "
                                         + outcome.result.getErrorMessage() + " The file was left as it was." + leftOutText (outcome));
}
