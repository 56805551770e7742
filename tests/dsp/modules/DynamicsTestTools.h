#pragma once

#include "TestSignals.h"
#include "dsp/base/ComponentDsp.h"
#include "dsp/base/ProcessContext.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace dyntest
{
using kolvaray::testsig::allFinite;
using kolvaray::testsig::largestJump;
using kolvaray::testsig::lcgNoiseFloatBuffer;
using kolvaray::testsig::peak;
using kolvaray::testsig::pi;
using kolvaray::testsig::rms;
using kolvaray::testsig::sineBuffer;
using kolvaray::testsig::toDb;

// A slot of the kind at its table defaults, with the given parameters changed.
inline kolvaray::SlotRecord slotOf (int typeId, std::initializer_list<std::pair<int, float>> changes = {},
                                    bool v12 = false)
{
    kolvaray::SlotRecord slot;
    slot.typeId = (std::uint8_t) typeId;
    slot.instance = 1;
    slot.behaviour = kolvaray::slotBehaviourFor ({.slotV12 = v12});
    const auto& info = kolvaray::getModuleTypeInfo (typeId);
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

// Runs a whole signal through the module (its own process, no chain mixing) in blocks of blockSize.
inline void render (kolvaray::ComponentDsp& module, juce::AudioBuffer<float>& signal, const kolvaray::SlotRecord& slot,
                    int blockSize, bool midSide = false)
{
    kolvaray::ProcessContext ctx;
    ctx.midSide = midSide;
    const int channels = signal.getNumChannels();
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), channels, start, n);
        module.record = slot;
        module.process (block, slot, ctx);
    }
}

// Magnitude of one DFT bin of a channel over [start, start + length).
inline double binMagnitude (const juce::AudioBuffer<float>& b, int channel, int start, int length, int bin)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double phase = 2.0 * pi * (double) bin * i / length;
        re += b.getSample (channel, start + i) * std::cos (phase);
        im -= b.getSample (channel, start + i) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / length;
}

// Level of a sine of known frequency in a channel, by projection over whole periods.
inline double toneLevel (const juce::AudioBuffer<float>& b, int channel, int start, int length, double frequency,
                         double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double phase = 2.0 * pi * frequency * (start + i) / rate;
        re += b.getSample (channel, start + i) * std::cos (phase);
        im += b.getSample (channel, start + i) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / length;
}
} // namespace dyntest
