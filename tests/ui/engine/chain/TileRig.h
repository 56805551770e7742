#pragma once

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/SlotRecords.h"
#include "engine/runtime/ChainProcessor.h"
#include "ui/engine/chain/ChainOps.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <initializer_list>

// Chains for the tile views: channel trees with components, and a live chain that plays them.
namespace kolvaray::testing
{

// An empty channel of its own (no undo session holds it) with the kinds appended in order.
inline juce::ValueTree channelWith (std::initializer_list<int> kinds, const juce::Identifier& type = EngineIds::master)
{
    juce::ValueTree channel (type);
    initEmptyChannel (channel);

    for (const int kind : kinds)
        eng::addComponent (channel, type == EngineIds::band, kind);

    return channel;
}

// A band tree of the edited scene's kind: range, engine slot and chain.
inline juce::ValueTree bandWith (double lo, double hi, int slot, std::initializer_list<int> kinds)
{
    auto band = channelWith (kinds, EngineIds::band);
    band.setProperty (EngineIds::lo, lo, nullptr);
    band.setProperty (EngineIds::hi, hi, nullptr);
    band.setProperty (EngineIds::slot, slot, nullptr);
    return band;
}

// A chain processor with the real modules of a channel, fed a sine so that its peak and its modules' meters
// hold the values of real blocks.
struct LiveChain
{
    explicit LiveChain (int chainIndex = 20) : chain (chainIndex) { chain.prepare (48000.0, 256); }

    void play (const juce::ValueTree& channel, bool isBand, float amplitude, int blocks = 40)
    {
        record = readChannelRecord (channel, isBand);
        syncChain (chain, record);
        juce::AudioBuffer<float> block (2, 256);
        ProcessContext ctx;
        ctx.channelKey = chain.getChainIndex();

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                             (b * block.getNumSamples() + i) / 48000.0);
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }

            chain.run (block, record, ctx);
        }
    }

    ChainProcessor chain;
    ChannelRecord record;
};

} // namespace kolvaray::testing
