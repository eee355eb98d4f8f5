#include "presets/PresetUpload.h"

PresetUpload::PresetUpload (Midi& link, const juce::String& textToSend)
    : midi (link),
      text (textToSend),
      payloadBytes ((juce::int64) textToSend.getNumBytesAsUTF8())
{
    midi.addActionListener (this);
}

PresetUpload::~PresetUpload()
{
    midi.removeActionListener (this);
}

void PresetUpload::actionListenerCallback (const juce::String& message)
{
    receiveAnswer (message);
}

void PresetUpload::receiveAnswer (const juce::String& message)
{
    // The worker may be reading `answer` once `answered` is set: never write it twice.
    if (answered.load (std::memory_order_acquire))
        return;

    answer = message;
    answered.store (true, std::memory_order_release);
}

double PresetUpload::nextEstimate (double estimate, juce::int64 quotient)
{
    if (estimate >= 1.0)
        return 1.0;

    // A payload under one second's worth shows a busy bar first, then a full one.
    if (quotient == 0)
        return 2.0;

    return estimate + 1.0 / (double) quotient / 10.0;
}

PresetUpload::Outcome PresetUpload::run (Host& host)
{
    host.showProgress (-1.0);
    const auto queuedBefore = midi.getControlOutputProgress().queued;
    midi.uploadPresetText (text);
    const auto queuedAfter = midi.getControlOutputProgress().queued;

    // An output that sends later says how far it has got; otherwise the time is estimated.
    const bool outputReportsBytes = queuedAfter > queuedBefore;
    const auto quotient = payloadBytes / assumedBytesPerSecond;
    double estimate = 0.0;

    while (! answered.load (std::memory_order_acquire) && ! host.stopRequested())
    {
        estimate = outputReportsBytes ? sentFraction (midi.getControlOutputProgress(), queuedBefore, queuedAfter)
                                      : nextEstimate (estimate, quotient);
        host.showProgress (estimate);
        host.pause (pollIntervalMs);
    }

    if (host.stopRequested())
    {
        // What has not left yet never reaches the controller.
        if (outputReportsBytes)
            midi.stopControlSysEx (queuedBefore, queuedAfter);
        return Outcome::cancelled;
    }

    if (answer != "Ack")
        return Outcome::refused;

    host.pause (followUpPauseMs);
    midi.requestPreset();
    host.pause (followUpPauseMs);
    midi.requestMemoryInfo();
    return Outcome::acknowledged;
}

double PresetUpload::sentFraction (MidiOutputPort::Progress progress, juce::int64 queuedBefore, juce::int64 queuedAfter)
{
    // A replaced output counts from zero again: it will never send this upload.
    if (progress.queued < queuedAfter)
        return 1.0;

    return juce::jlimit (0.0, 1.0, (double) (progress.sent - queuedBefore) / (double) (queuedAfter - queuedBefore));
}
