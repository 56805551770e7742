#include "processor/WaitableAsyncUpdater.h"

namespace kolvaray
{

// Posted again for every update, like JUCE's; the queue's reference keeps it alive past its owner, and the
// owner is reached only under the lock its detachment takes.
struct WaitableAsyncUpdater::Message : public juce::CallbackMessage
{
    explicit Message (WaitableAsyncUpdater& ownerToUse) : owner (&ownerToUse) {}

    void messageCallback() override
    {
        if (!shouldDeliver.exchange (false, std::memory_order_acq_rel))
            return;

        const juce::ScopedLock lock (deliverLock);

        if (owner != nullptr)
            owner->handleAsyncUpdate();
    }

    std::atomic<bool> shouldDeliver{false};
    juce::CriticalSection deliverLock;
    WaitableAsyncUpdater* owner;
};

WaitableAsyncUpdater::WaitableAsyncUpdater() : message (new Message (*this)) {}

WaitableAsyncUpdater::~WaitableAsyncUpdater()
{
    cancelAndWait();
}

void WaitableAsyncUpdater::triggerAsyncUpdate()
{
    if (!message->shouldDeliver.exchange (true, std::memory_order_acq_rel))
        if (!message->post())
            cancelPendingUpdate(); // no message loop: do not stay pending for ever
}

void WaitableAsyncUpdater::cancelPendingUpdate() noexcept
{
    message->shouldDeliver.store (false, std::memory_order_release);
}

bool WaitableAsyncUpdater::isUpdatePending() const noexcept
{
    return message->shouldDeliver.load (std::memory_order_acquire);
}

void WaitableAsyncUpdater::cancelAndWait()
{
    cancelPendingUpdate();

    const juce::ScopedLock lock (message->deliverLock);
    message->owner = nullptr;
}

} // namespace kolvaray
