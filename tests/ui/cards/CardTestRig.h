#pragma once

#include "engine/model/EngineTree.h"
#include "engine/model/SlotRecords.h"
#include "engine/runtime/ChainProcessor.h"
#include "ui/engine/chain/ChainOps.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <thread>

// Live audio for the card tests: a channel's real chain, run block by block on the test's thread or by a thread
// of its own the way the audio callback runs it, alongside the message thread's cards.
namespace kolvaray::testing
{

class AudioRunner
{
public:
    static constexpr int blockSize = 256;

    explicit AudioRunner (std::initializer_list<int> kinds, float amplitudeToUse = 0.5f, int chainIndex = 20)
        : channel (EngineIds::master), chain (chainIndex), amplitude (amplitudeToUse)
    {
        initEmptyChannel (channel);

        for (const int kind : kinds)
            eng::addComponent (channel, false, kind);

        chain.prepare (48000.0, blockSize);
        record = readChannelRecord (channel, false);
        syncChain (chain, record);
    }

    ~AudioRunner() { stop(); }

    // Blocks on the calling thread.
    void runBlocks (int count)
    {
        for (int b = 0; b < count; ++b)
            renderBlock();
    }

    // Blocks on a thread of its own until stop.
    void start()
    {
        running = true;
        thread = std::thread (
            [this]
            {
                while (running.load())
                    renderBlock();
            });
    }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    ComponentDsp* module (int stageId) const noexcept { return chain.getModule (stageId); }

    juce::ValueTree channel;
    ChainProcessor chain;
    ChannelRecord record;
    std::atomic<int> blocks{0};

private:
    void renderBlock()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                         (double) sample++ / 48000.0);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        ProcessContext ctx;
        ctx.channelKey = chain.getChainIndex();
        chain.run (buffer, record, ctx);
        blocks.fetch_add (1);
    }

    const float amplitude;
    juce::AudioBuffer<float> buffer{2, blockSize};
    long sample = 0;
    std::atomic<bool> running{false};
    std::thread thread;
};

// Waits for another thread to make the condition true; false when it has not after a generous bound (a
// failure, never a measurement).
template <class Condition> bool eventually (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::yield();
    }

    return true;
}

} // namespace kolvaray::testing
