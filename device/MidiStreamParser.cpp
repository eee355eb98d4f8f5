/*
 * Splits a raw MIDI byte stream into whole messages for the handler. Real-time bytes go out at
 * once. F0 opens a SysEx that collects in sysEx until F7. Any other status byte starts a message
 * in the three-byte message buffer, which data bytes then fill, reusing runningStatus when no
 * status came. The SysEx state (sysEx, inSysEx, bytesOverLimit) and the short-message state (have,
 * needed, runningStatus) persist between push calls, so a message may span any number of pieces;
 * finish reports a SysEx left open.
 */
#include "device/MidiStreamParser.h"

MidiStreamParser::MidiStreamParser (Handler h) : handler (std::move (h))
{
}

void MidiStreamParser::reset()
{
    sysEx.clear();
    inSysEx = false;
    bytesOverLimit = 0;
    have = needed = 0;
    runningStatus = 0;
}

// Total length including the status byte: program change and channel pressure take one data byte
// and other channel messages two; among system messages F1 and F3 take one, F2 takes two and the
// rest none. So 0x93 gives 3 and 0xC5 gives 2.
int MidiStreamParser::lengthOf (juce::uint8 status)
{
    switch (status & 0xf0)
    {
        case 0xc0: case 0xd0: return 2;
        case 0xf0: break;
        default:   return 3;
    }

    switch (status)
    {
        case 0xf1: case 0xf3: return 2;
        case 0xf2:            return 3;
        default:              return 1; // F6 and the undefined ones
    }
}

void MidiStreamParser::emit (const juce::uint8* data, size_t size)
{
    handler (juce::MidiMessage (data, (int) size));
}

// Ends a SysEx without emitting it: an oversized one is reported through onOversizedSysEx with its
// counted total, any other open one through onCutSysEx; with none open it only clears.
void MidiStreamParser::dropSysEx()
{
    if (inSysEx && bytesOverLimit > 0)
        endOversizedSysEx (0);
    else if (inSysEx && onCutSysEx)
        onCutSysEx (sysEx.size());
    sysEx.clear();
    inSysEx = false;
}

void MidiStreamParser::endOversizedSysEx (size_t endBytes)
{
    const auto total = sysEx.size() + bytesOverLimit + endBytes;
    sysEx.clear();
    sysEx.shrink_to_fit(); // its memory goes back at once
    bytesOverLimit = 0;

    if (onOversizedSysEx)
        onOversizedSysEx (total);
}

void MidiStreamParser::finish()
{
    dropSysEx();
}

void MidiStreamParser::push (const juce::uint8* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = data[i];

        if (byte >= 0xf8)
        {
            emit (&byte, 1); // real time: never interrupts anything
            continue;
        }

        // A new F0 cuts any SysEx still open and also clears the short-message state, so data
        // bytes after the frame are not read with an old running status.
        if (byte == 0xf0)
        {
            dropSysEx();
            bytesOverLimit = 0;
            sysEx.assign (1, byte);
            inSysEx = true;
            have = needed = 0;
            runningStatus = 0;
            continue;
        }

        // An F7 with no SysEx open is discarded; an oversized frame is only reported, with its F7
        // counted; any other is emitted with its F7.
        if (byte == 0xf7)
        {
            if (inSysEx && bytesOverLimit > 0)
                endOversizedSysEx (1);
            else if (inSysEx)
            {
                sysEx.push_back (byte);
                emit (sysEx.data(), sysEx.size());
            }
            sysEx.clear();
            inSysEx = false;
            continue;
        }

        if (byte >= 0x80)
        {
            dropSysEx();
            message[0] = byte;
            have = 1;
            needed = lengthOf (byte);
            // System status bytes cancel running status, so bare data bytes after them are ignored
            // until a new channel status comes.
            runningStatus = byte < 0xf0 ? byte : 0;

            if (needed == 1)
            {
                emit (message, 1);
                have = needed = 0;
            }
            continue;
        }

        // Once sysEx holds maxSysExBytes - 1 bytes, the next byte is only counted, and from then
        // on every byte is, so the frame stays oversized until it ends.
        if (inSysEx)
        {
            // Room is left for the F7 that ends a frame of exactly the limit.
            if (bytesOverLimit > 0 || sysEx.size() + 1 >= maxSysExBytes)
                ++bytesOverLimit;
            else
                sysEx.push_back (byte);
            continue;
        }

        // No message under way: a data byte restarts the running-status message, so after 90 3C 40
        // the bytes 3E 40 give 90 3E 40.
        if (needed == 0)
        {
            if (runningStatus == 0)
                continue; // a data byte with no status before it

            message[0] = runningStatus;
            have = 1;
            needed = lengthOf (runningStatus);
        }

        message[have++] = byte;

        if (have == needed)
        {
            emit (message, (size_t) have);
            have = needed = 0;
        }
    }
}
