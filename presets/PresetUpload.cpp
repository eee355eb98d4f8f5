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

double PresetUpload::nextEstimate (double estimate, juce::int64 quotient)
{
    if (estimate >= 1.0)
        return 1.0;

    // A payload under one second's worth shows a busy bar first, then a full one.
    if (quotient == 0)
        return 2.0;

    return estimate + 1.0 / (double) quotient / 10.0;
}

void PresetUpload::start()
{
    if (started)
        return;

    started = true;
    progress = -1.0;
    queuedBefore = midi.getControlOutputProgress().queued;
    send = midi.uploadPresetTextInBackground (text);

    if (send == nullptr)
        end (Outcome::notConnected);
}

bool PresetUpload::isSendUnfinished() const
{
    return send != nullptr && ! send->isFinished();
}

void PresetUpload::receiveAnswer (const juce::String& message)
{
    if (! started || isOver() || answered)
        return;

    answered = true;

    if (message != "Ack")
        end (Outcome::refused);
}

void PresetUpload::poll()
{
    if (! started || isOver())
        return;

    if (answered)
    {
        sendFollowUp();
        if (followUpsSent == 2)
            end (Outcome::acknowledged);
        return;
    }

    // Unplugged meanwhile: no answer can come any more.
    if (! midi.isControlOutputOpen())
    {
        end (Outcome::notConnected);
        return;
    }

    if (outputReportsBytes())
    {
        progress = sentFraction (midi.getControlOutputProgress(), queuedBefore, queuedAfter);
        return;
    }

    estimate = nextEstimate (estimate, payloadBytes / assumedBytesPerSecond);
    progress = estimate;
}

bool PresetUpload::outputReportsBytes()
{
    if (queuedAfter < 0 && send != nullptr && send->isFinished())
    {
        const auto queued = midi.getControlOutputProgress().queued;
        queuedAfter = queued > queuedBefore ? queued : 0;
    }

    return queuedAfter > queuedBefore;
}

double PresetUpload::sentFraction (MidiOutputPort::Progress sentSoFar, juce::int64 before, juce::int64 after)
{
    // A replaced output counts from zero again: it will never send this upload.
    if (sentSoFar.queued < after)
        return 1.0;

    return juce::jlimit (0.0, 1.0, (double) (sentSoFar.sent - before) / (double) (after - before));
}

void PresetUpload::sendFollowUp()
{
    if (followUpsSent == 0)
        midi.requestPreset();
    else if (followUpsSent == 1)
        midi.requestMemoryInfo();
    else
        return;

    ++followUpsSent;
}

void PresetUpload::cancel()
{
    if (isOver())
        return;

    if (! answered)
    {
        // An output that sends later still holds what has not left: it never reaches the controller.
        if (outputReportsBytes())
            midi.stopControlSysEx (queuedBefore, queuedAfter);

        outcome = Outcome::cancelled;
        return;
    }

    while (followUpsSent < 2)
        sendFollowUp();

    outcome = Outcome::acknowledged;
}

void PresetUpload::end (Outcome result)
{
    outcome = result;

    if (onEnd)
        onEnd();
}
