#include "presets/PresetUpload.h"

PresetUpload::PresetUpload (Midi& link, const juce::String& textToSend)
    : midi (link),
      text (textToSend),
      payloadBytes ((juce::int64) textToSend.getNumBytesAsUTF8())
{
}

PresetUpload::~PresetUpload()
{
    stopWaiting();
}

void PresetUpload::stopWaiting()
{
    if (waitingFor)
        midi.getAnswers().forget (*waitingFor);
    waitingFor.reset();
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
    {
        end (Outcome::notConnected);
        return;
    }

    // No time limit of its own: a big preset takes long to send, and Cancel ends the wait.
    waitingFor = midi.getAnswers().expect (0, [this] (AnswerQueue::Answer answer)
                                           {
                                               waitingFor.reset();
                                               receiveAnswer (answer);
                                           });
}

bool PresetUpload::isSendUnfinished() const
{
    return send != nullptr && ! send->isFinished();
}

void PresetUpload::receiveAnswer (AnswerQueue::Answer answer)
{
    if (! started || isOver() || answered)
        return;

    switch (answer)
    {
        case AnswerQueue::Answer::ack:      answered = true; break;
        case AnswerQueue::Answer::nack:     answered = true; end (Outcome::refused); break;
        case AnswerQueue::Answer::lost:     end (Outcome::notConnected); break;
        case AnswerQueue::Answer::timedOut: break; // it sets no time limit
        case AnswerQueue::Answer::unclear:
            // Show what the controller holds, whatever it did with the upload.
            while (followUpsSent < 2)
                sendFollowUp();
            end (Outcome::answerLost);
            break;
    }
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

        stopWaiting();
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
