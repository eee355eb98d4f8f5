#include "monitoring/QuorvelInfo.h"

#include "BinaryData.h"

namespace
{
    const juce::Colour secondaryTextColour { 0xFF778899 };
}

QuorvelInfo::QuorvelInfo()
{
    icon.setImage (juce::ImageCache::getFromMemory (BinaryData::qvl_png, BinaryData::qvl_pngSize),
                   juce::RectanglePlacement::centred);
    addAndMakeVisible (icon);

    name.setText ("Quorvelium", juce::dontSendNotification);
    addAndMakeVisible (name);

    serial.setFont (juce::Font (11.0f));
    serial.setColour (juce::Label::textColourId, secondaryTextColour);
    addAndMakeVisible (serial);

    hardware.setText ("HW version 2.3", juce::dontSendNotification);
    hardware.setFont (juce::Font (11.0f));
    hardware.setColour (juce::Label::textColourId, secondaryTextColour);
    addAndMakeVisible (hardware);
}

void QuorvelInfo::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void QuorvelInfo::resized()
{
    const auto w = getWidth();
    icon.setBounds (8, 5, 33, 33);
    name.setBounds (45, 0, w - 45, 20);
    serial.setBounds (45, 20, w - 45, 15);
    hardware.setBounds (45, 35, w - 45, 15);
}

void QuorvelInfo::showDevice (const DeviceStatus& status)
{
    serial.setText (status.infoReceived ? status.serial : juce::String ("serial# N/A"), juce::dontSendNotification);
    hardware.setText (status.hwRevision, juce::dontSendNotification);
}
