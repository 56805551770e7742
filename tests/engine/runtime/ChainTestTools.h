#pragma once

#include "TestSignals.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "engine/runtime/ChainProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kolvaray::chaintest
{
using testsig::largestJump;
using testsig::lcgNoiseFloat;
using testsig::peakIndex;
using testsig::sineFloatScaled;

// A slot as a new chain writes it: the kind's default parameters, every current mark set.
inline SlotRecord slotOf (int typeId, int instance = 1, bool bypassed = false)
{
    SlotRecord slot;
    slot.typeId = (std::uint8_t) typeId;
    slot.instance = (std::uint8_t) instance;
    slot.bypassed = bypassed;
    slot.behaviour = slotBehaviourFor (newestSlotMarks);

    const auto& info = getModuleTypeInfo (typeId);
    for (int i = 0; i < info.paramCount && i < kMaxParamsPerModule; ++i)
        slot.params[i] = info.params[i].defaultValue;

    return slot;
}

inline ChannelRecord channelOf (std::initializer_list<SlotRecord> slots)
{
    ChannelRecord record;
    for (const auto& slot : slots)
        record.slots[record.slotCount++] = slot;
    return record;
}

// Two channels of audio kept as plain vectors, rendered through a chain in host-sized blocks.
struct Stereo
{
    std::vector<float> left, right;

    int size() const noexcept { return (int) left.size(); }
};

// Renders the signal through the chain in blocks of blockSize; recordAt gives the record for the
// block starting at a sample.
template <typename RecordAt>
Stereo renderChainWith (ChainProcessor& chain, const Stereo& input, int blockSize, const ProcessContext& ctx,
                        RecordAt&& recordAt)
{
    Stereo out = input;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < input.size(); start += blockSize)
    {
        const int n = std::min (blockSize, input.size() - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, input.left.data() + start, n);
        block.copyFrom (1, 0, input.right.data() + start, n);

        const ChannelRecord& record = recordAt (start);
        chain.run (block, record, ctx);

        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.right.begin() + start);
    }

    return out;
}

inline Stereo renderChain (ChainProcessor& chain, const Stereo& input, int blockSize, const ProcessContext& ctx,
                           const ChannelRecord& record)
{
    return renderChainWith (chain, input, blockSize, ctx, [&record] (int) -> const ChannelRecord& { return record; });
}
} // namespace kolvaray::chaintest
