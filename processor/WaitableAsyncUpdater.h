#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace kolvaray
{

// JUCE's AsyncUpdater, save that its owner may be destroyed on any thread. On Linux JUCE can run the
// message thread as a thread of its own while a host destroys the plug-in on another: JUCE's updater
// neither waits for a callback under way nor keeps one from starting once the owner is going.
// cancelAndWait() does both; the owner calls it before its members go.
class WaitableAsyncUpdater
{
public:
    WaitableAsyncUpdater();
    virtual ~WaitableAsyncUpdater();

    virtual void handleAsyncUpdate() = 0;

    // Any thread. Repeated triggers before the callback merge into one.
    void triggerAsyncUpdate();
    void cancelPendingUpdate() noexcept;
    bool isUpdatePending() const noexcept;

    // Any thread but the callback's own: no callback runs once this returns, and none will.
    void cancelAndWait();

private:
    struct Message;
    juce::ReferenceCountedObjectPtr<Message> message;

    JUCE_DECLARE_NON_COPYABLE (WaitableAsyncUpdater)
};

} // namespace kolvaray
