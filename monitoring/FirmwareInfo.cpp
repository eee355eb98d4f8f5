#include "monitoring/FirmwareInfo.h"

#include "BinaryData.h"

FirmwareInfo::FirmwareInfo()
{
    icon.setImage (juce::ImageCache::getFromMemory (BinaryData::firmware_png, BinaryData::firmware_pngSize),
                   juce::RectanglePlacement::centred);
    addAndMakeVisible (icon);
    addAndMakeVisible (version);
    addAndMakeVisible (updateButton);
    updateButton.setComponentID ("update");
    addChildComponent (leaveButton);
    leaveButton.setComponentID ("leaveUpdateMode");
}

void FirmwareInfo::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void FirmwareInfo::resized()
{
    const auto w = getWidth();
    icon.setBounds (6, 5, 36, 36);
    // Full width on purpose: the panel clips the line.
    version.setBounds (50, 0, w, 20);
    updateButton.setBounds (55, 26, 80, 20);
    leaveButton.setBounds (50, 0, juce::jmin (juce::jmax (0, w - 50), 130), 20);
}

void FirmwareInfo::showDevice (const DeviceStatus& status)
{
    version.setText ("Firmware " + (status.infoReceived ? status.versionText : juce::String ("N/A")), juce::dontSendNotification);

    const auto inUpdateMode = status.state == DeviceStatus::updateMode;
    leaveButton.setVisible (inUpdateMode);
    version.setVisible (! inUpdateMode);
}
