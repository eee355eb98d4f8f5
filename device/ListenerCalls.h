#pragma once

#include <juce_core/juce_core.h>

#include <utility>

// Calls every listener of a juce::ListenerList, on the thread that owns the list.
// gcc 12 takes the iterator that ListenerList::call links into the list for the
// length of the call, and unlinks again, for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
template <typename ListenerClass, typename Callback>
void callListeners (juce::ListenerList<ListenerClass>& listeners, Callback&& callback)
{
    listeners.call (std::forward<Callback> (callback));
}
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic pop
#endif
