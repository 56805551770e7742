#pragma once

#include "TestSignals.h"
#include "dsp/drive/DistDsp.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace kolvaray::disttest
{
using testsig::correlationDelay;
using testsig::largestJump;
using testsig::lcgNoiseRms;
using testsig::pi;
using testsig::rms;
using testsig::sine;
using testsig::transferDb;

enum Param
{
    algo = 0,
    drive,
    tone,
    bias,
    character,
    mix,
    out,
    hiss,
    motion
};

// A DISTORT slot as a new chain writes it: every current mark set, default parameters.
inline SlotRecord currentSlot (int algorithm)
{
    SlotRecord slot;
    slot.typeId = 5;
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor (newestSlotMarks);
    const float defaults[9] = {(float) algorithm, 12.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, -90.0f, 0.0f};
    std::copy (std::begin (defaults), std::end (defaults), slot.params);
    return slot;
}

inline SlotRecord legacySlot (int algorithm)
{
    auto slot = currentSlot (algorithm);
    slot.behaviour = {};
    return slot;
}

// Drives a module the way a chain does: the record copied in, the silent structural step,
// then the block.
struct Rig
{
    DistDsp module;
    ProcessContext ctx;
    int blockSize = 256;

    Rig (double rate, int block = 256, bool midSide = true) : blockSize (block)
    {
        module.prepare (rate, block);
        ctx.midSide = midSide;
    }

    void block (juce::AudioBuffer<float>& buffer, const SlotRecord& slot)
    {
        module.record = slot;
        module.applyStructuralIfSilent (slot);
        module.process (buffer, slot, ctx);
    }

    // Renders channels through the module in blocks of blockSize; one channel vector per
    // buffer channel.
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, const SlotRecord& slot,
                                            bool bypassed = false)
    {
        const int channels = (int) input.size();
        const int length = (int) input[0].size();
        std::vector<std::vector<float>> output = input;

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> buffer (channels, n);

            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);

            if (bypassed)
            {
                module.record = slot;
                module.processBypassed (buffer, ctx);
            }
            else
            {
                block (buffer, slot);
            }

            for (int c = 0; c < channels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                           output[(size_t) c].begin() + start);
        }

        return output;
    }

    std::vector<float> renderMono (const std::vector<float>& input, const SlotRecord& slot, bool bypassed = false)
    {
        return render ({input}, slot, bypassed)[0];
    }
};

// Phase delay in samples from x to y at one frequency, over a window holding whole periods; of the
// values a period apart, the one nearest `near`.
inline double phaseDelay (const std::vector<float>& x, const std::vector<float>& y, double frequency, double rate,
                          int start, int length, double near)
{
    std::complex<double> cx, cy;

    for (int n = start; n < start + length; ++n)
    {
        const auto e = std::polar (1.0, -2.0 * pi * frequency * n / rate);
        cx += (double) x[(size_t) n] * e;
        cy += (double) y[(size_t) n] * e;
    }

    const double period = rate / frequency;
    const double delay = std::arg (cx / cy) * period / (2.0 * pi);
    return delay + std::round ((near - delay) / period) * period;
}
} // namespace kolvaray::disttest
