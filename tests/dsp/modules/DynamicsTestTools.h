#pragma once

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
constexpr double pi = 3.14159265358979323846;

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

inline juce::AudioBuffer<float> noise (int channels, int samples, std::uint32_t seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            block.setSample (ch, i, amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f));
        }
    return block;
}

inline juce::AudioBuffer<float> sine (int channels, int samples, double frequency, double rate, float amplitude,
                                      double phase = 0.0)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            block.setSample (ch, i, amplitude * (float) std::sin (2.0 * pi * frequency * i / rate + phase));
    return block;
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

inline float peak (const juce::AudioBuffer<float>& b, int channel, int start = 0, int end = -1)
{
    if (end < 0)
        end = b.getNumSamples();
    float p = 0.0f;
    for (int i = start; i < end; ++i)
        p = std::max (p, std::abs (b.getSample (channel, i)));
    return p;
}

inline double rms (const juce::AudioBuffer<float>& b, int channel, int start = 0, int end = -1)
{
    if (end < 0)
        end = b.getNumSamples();
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / std::max (1, end - start));
}

inline double toDb (double x)
{
    return 20.0 * std::log10 (std::max (x, 1.0e-30));
}

// Largest sample-to-sample step of a channel.
inline float largestJump (const juce::AudioBuffer<float>& b, int channel)
{
    float j = 0.0f;
    for (int i = 1; i < b.getNumSamples(); ++i)
        j = std::max (j, std::abs (b.getSample (channel, i) - b.getSample (channel, i - 1)));
    return j;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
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
