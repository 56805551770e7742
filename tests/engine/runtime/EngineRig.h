#pragma once

#include "TestSignals.h"
#include "engine/model/EngineConfig.h"
#include "engine/model/EngineTree.h"
#include "engine/runtime/BlockRender.h"
#include "engine/runtime/EngineSet.h"
#include "processor/RenderState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace kolvaray::enginetest
{
using testsig::largestJump;
using testsig::peakIndex;
using testsig::pi;
using testsig::uniformNoise;

// A channel in the current layout, so that reading it upgrades nothing.
inline juce::ValueTree makeChannel (const char* type, const juce::String& order)
{
    juce::ValueTree channel (type);
    channel.setProperty ("order", order, nullptr);

    for (const char* mark : {"v8", "v9", "v10", "v12", "mr2"})
        channel.setProperty (mark, 1, nullptr);

    return channel;
}

inline juce::ValueTree makeBand (double lo, double hi, int slot, const juce::String& order = {})
{
    auto band = makeChannel ("BAND", order);
    band.setProperty ("lo", lo, nullptr);
    band.setProperty ("hi", hi, nullptr);
    band.setProperty ("slot", slot, nullptr);
    return band;
}

// Both scenes with an empty MASTER and no character cores, so a scene at full depth is its chains.
inline juce::ValueTree makeEngineTree()
{
    juce::ValueTree engine ("ENGINE");
    engine.setProperty ("v", 7, nullptr);

    for (const char* type : {"SCENE_D", "SCENE_E"})
    {
        juce::ValueTree scene (type);
        scene.setProperty ("core", 0.0, nullptr);
        auto master = makeChannel ("MASTER", {});
        master.setProperty ("slot", 20, nullptr);
        scene.appendChild (master, nullptr);
        engine.appendChild (scene, nullptr);
    }

    return engine;
}

inline juce::ValueTree sceneOf (juce::ValueTree engine, int index)
{
    return engine.getChildWithName (index == 0 ? "SCENE_D" : "SCENE_E");
}

inline juce::ValueTree masterOf (juce::ValueTree engine, int index)
{
    return sceneOf (engine, index).getChildWithName ("MASTER");
}

// A DISTORT slot in the latency-compensated form whose Mix does not follow the eye.
inline void addDistort (juce::ValueTree channel, int instance, float mix, float drive, int algorithm = 0,
                        bool compensated = true)
{
    const juce::String id = "d" + juce::String (instance);
    auto order = channel.getProperty ("order").toString();
    channel.setProperty ("order", order.isEmpty() ? id : order + "," + id, nullptr);
    channel.setProperty (id + "Algo", algorithm, nullptr);
    channel.setProperty (id + "Mix", mix, nullptr);
    channel.setProperty (id + "Mix_f", 0, nullptr);
    channel.setProperty (id + "Drive", drive, nullptr);
    channel.setProperty (id + "Drive_f", 0, nullptr);

    for (const char* mark : {"V12", "V13", "V143", "V143b", "V143c"})
        channel.setProperty (id + mark, compensated ? 1 : 0, nullptr);
}

// One engine instance with the render state around it, driven the way the processor drives it.
struct EngineRig
{
    EngineSet set;
    RenderState state;
    EngineConfig::Ptr config;
    std::uint32_t generation = 0;
    int blockSize;

    EngineRig (int factorIndex, int hostBlock = 256, double hostRate = 48000.0) : blockSize (hostBlock)
    {
        prepareEngines (set, hostRate, hostBlock, factorIndex);
        state.prepare (hostRate, hostBlock);
        state.setEngineRate (engine().engineRate);
        state.lookaheadLimiter = true;
    }

    EngineRuntime& engine() { return *set.active(); }

    void use (const juce::ValueTree& tree)
    {
        auto next = buildEngineConfig (tree, ++generation, config.get());
        syncEngineRuntime (engine(), *next);
        next->latencySamples = computeConfigLatency (engine(), *next);
        config = next;
        state.config = config.get();
    }

    void setEye (float reactor, bool jump)
    {
        state.eye.setTargetFromReactor (reactor);

        if (jump)
        {
            state.eye.position.setCurrentAndTarget (state.eye.position.getTarget());
            state.eye.placeSideAtTarget();
        }
    }

    int latency() { return engineLatency (engine(), config != nullptr ? config->latencySamples : 0); }

    // Renders channels in place in host blocks; returns the largest number of samples rendered at once.
    void render (std::vector<std::vector<float>>& channels)
    {
        const int total = (int) channels[0].size();
        const int c = (int) channels.size();

        for (int pos = 0; pos < total; pos += blockSize)
        {
            const int n = std::min (blockSize, total - pos);
            float* pointers[2] = {channels[0].data() + pos, c > 1 ? channels[1].data() + pos : nullptr};
            juce::AudioBuffer<float> block (pointers, c, n);
            renderBlock (block);
        }
    }

    void renderBlock (juce::AudioBuffer<float>& block)
    {
        ProcessContext context;
        context.midSide = block.getNumChannels() == 2;
        context.latency = config != nullptr ? config->latencySamples : 0;
        renderEngine (state, engine(), block, context, config == nullptr, false);
        state.engineFade = 1.0f;
    }
};

// White noise repeating with a period of 2^order samples, count periods long.
inline std::vector<float> periodicNoise (int order, int periods, unsigned seed, float amplitude)
{
    const auto period = uniformNoise (1 << order, amplitude, seed);
    std::vector<float> noise;

    for (int p = 0; p < periods; ++p)
        noise.insert (noise.end(), period.begin(), period.end());

    return noise;
}

// In-place radix-2 transform in double precision: the spectra of white noise have deep bins that a
// single-precision transform would bury in its own rounding.
inline void transform (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; j & bit; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * pi / (double) length);

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

// Magnitude response from one period of periodic noise x to the settled output y, taken settlePeriods
// periods plus shift later: with a periodic input the output period is the input period circularly
// convolved with the response, so the quotient of their spectra is exact.
inline std::vector<double> periodicResponse (const std::vector<float>& x, const std::vector<float>& y, int order,
                                             int settlePeriods, int shift)
{
    const int size = 1 << order;
    std::vector<std::complex<double>> in ((size_t) size), out ((size_t) size);

    for (int i = 0; i < size; ++i)
    {
        in[(size_t) i] = x[(size_t) i];
        out[(size_t) i] = y[(size_t) (settlePeriods * size + shift + i)];
    }

    transform (in);
    transform (out);
    std::vector<double> magnitude ((size_t) size / 2 + 1);

    for (int k = 0; k <= size / 2; ++k)
        magnitude[(size_t) k] = std::abs (out[(size_t) k]) / std::max (1.0e-30, std::abs (in[(size_t) k]));

    return magnitude;
}
} // namespace kolvaray::enginetest
