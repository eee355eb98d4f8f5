/*
 * Status panel with the chip image, the firmware version line and two buttons. showDevice sets the
 * version text and, in update mode, swaps that line for the Leave button placed over it.
 */
#include "monitoring/FirmwareInfo.h"

#include "BinaryData.h"

FirmwareInfo::FirmwareInfo()
    : StatusPanel (juce::ImageCache::getFromMemory (BinaryData::firmware_png, BinaryData::firmware_pngSize), { 6, 5, 36, 36 }, 50)
{
    addLine (version, 20, Style::main, LongText::clipped);
    addAndMakeVisible (updateButton);
    updateButton.setComponentID ("update");
    // Added hidden; showDevice shows it only in update mode.
    addChildComponent (leaveButton);
    leaveButton.setComponentID ("leaveUpdateMode");
}

void FirmwareInfo::resized()
{
    StatusPanel::resized();
    // The Update button sits at a fixed place. The Leave button below starts at the text column: a
    // width of 150 with text at 50 gives it 100 pixels, capped at 130 and never negative.
    updateButton.setBounds (55, 26, 80, 20);
    // Over the version line, which it replaces.
    leaveButton.setBounds (getTextLeft(), 0, juce::jmin (juce::jmax (0, getWidth() - getTextLeft()), 130), 20);
}

void FirmwareInfo::showDevice (const DeviceStatus& status)
{
    // Shows N/A until the device has reported, whatever versionText holds.
    version.setText ("Firmware " + (status.infoReceived ? status.versionText : juce::String ("N/A")), juce::dontSendNotification);

    const auto inUpdateMode = status.state == DeviceStatus::updateMode;
    leaveButton.setVisible (inUpdateMode);
    version.setVisible (! inUpdateMode);
}
