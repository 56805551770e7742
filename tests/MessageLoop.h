#pragma once

#include <juce_events/juce_events.h>

// JUCE's own step of its dispatch loop (Linux and Windows), declared by JUCE's sources but not its headers.
// Modal loops are compiled out, so tests drive the message thread one batch at a time.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kolvaray::testing
{

// Runs one batch of whatever is pending on the message queue; false when nothing was.
inline bool dispatchNextMessage()
{
    return juce::dispatchNextMessageOnSystemQueue (true);
}

// Runs everything pending now, including what the dispatched messages post in turn: async updaters, async
// callbacks, the result callbacks of dismissed menus. Timers only fire once their time has come.
inline void dispatchPendingMessages()
{
    while (dispatchNextMessage())
    {
    }
}

} // namespace kolvaray::testing
