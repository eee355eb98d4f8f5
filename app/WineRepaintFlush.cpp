/*
 * Detects Wine through an export of ntdll and, once constructed, flushes every open window's
 * pending repaints at 60 Hz.
 */
#include "app/WineRepaintFlush.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

WineRepaintFlush::WineRepaintFlush()
{
    startTimerHz (60);
}

WineRepaintFlush::~WineRepaintFlush()
{
    stopTimer();
}

bool WineRepaintFlush::isRunningUnderWine()
{
   #if JUCE_WINDOWS
    if (auto* ntdll = GetModuleHandleW (L"ntdll.dll"))
        return GetProcAddress (ntdll, "wine_get_version") != nullptr;
   #endif
    return false;
}

void WineRepaintFlush::timerCallback()
{
    // Counts down over the peers and skips any index for which getPeer returns null.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
}
