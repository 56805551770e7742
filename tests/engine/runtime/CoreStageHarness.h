#pragma once

#include "TestSignals.h"
#include "dsp/drive/RateFactor.h"
#include "engine/runtime/CoreStage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kolvaray::corestagetest
{
using testsig::allFinite;
using testsig::largestJump;
using testsig::lcgNoise;
using testsig::peak;
using testsig::pi;
using testsig::rms;
using testsig::sine;
using testsig::toDb;

using Signal = std::vector<float>;

inline Signal add (Signal a, const Signal& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

// Amplitude of one frequency over [start, start + length) by projection onto a Hann-windowed sine and cosine.
inline double amplitudeAt (const Signal& x, double frequency, double rate, int start, int length)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (n + 0.5) / length);
        const double phase = 2.0 * pi * frequency * (start + n) / rate;
        re += w * x[(size_t) (start + n)] * std::cos (phase);
        im += w * x[(size_t) (start + n)] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// Energy of harmonics first..last of a fundamental relative to the fundamental's (as an amplitude ratio).
inline double harmonicRatio (const Signal& x, double fundamental, double rate, int start, int length, int first,
                             int last)
{
    const double f1 = amplitudeAt (x, fundamental, rate, start, length);
    double sum = 0.0;
    for (int h = first; h <= last && h * fundamental < 0.45 * rate; ++h)
    {
        const double a = amplitudeAt (x, h * fundamental, rate, start, length);
        sum += a * a;
    }
    return std::sqrt (sum) / std::max (f1, 1e-12);
}

// The stage's scene inputs, as the scene runtime hands them over.
struct StageInputs
{
    float core = 1.0f;
    float amounts[kNumCores] = {};
    float el = 0.0f;
    float fizz = 0.0f;
    bool currentVoicing = false;
};

inline StageInputs onlyCore (int core, float amount, bool currentVoicing = false)
{
    StageInputs inputs;
    inputs.amounts[core] = amount;
    inputs.currentVoicing = currentVoicing;
    return inputs;
}

// A prepared stage at the core rate of one oversampling factor, fed in host-sized blocks.
class StageRig
{
public:
    // factor: the engine's oversampling factor (1, 2, 4, 8); the stage runs at min(factor, 2) x hostRate with the
    // rate factor the scene sets while preparing it.
    explicit StageRig (int factor = 2, double hostRate = 48000.0)
        : stage (std::make_unique<CoreStage>()), rate (hostRate * std::min (factor, 2))
    {
        const int decimation = std::max (factor / 2, 1);
        ScopedRateFactor scope (2.0 / factor * decimation);
        prepareCoreStage (*stage, rate);
    }

    void set (const StageInputs& inputs)
    {
        setCoreStageInputs (*stage, inputs.core, inputs.amounts, inputs.el, inputs.fizz, inputs.currentVoicing);
    }

    void voice (const DominantShaperRecord& record, const DominantParameters& live = {})
    {
        updateCoreStageVoice (*stage, record, live);
    }

    // Processes channels in place in blocks, the control constant or taken from a per-sample vector.
    void run (std::vector<Signal>& channels, float control, int blockSize = 256)
    {
        std::vector<float> controls (channels[0].size(), control);
        run (channels, controls, blockSize);
    }

    void run (std::vector<Signal>& channels, const std::vector<float>& control, int blockSize = 256)
    {
        const int length = (int) channels[0].size();
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            float* pointers[3] = {};
            for (size_t c = 0; c < channels.size() && c < 3; ++c)
                pointers[c] = channels[c].data() + start;
            if (beforeBlock)
                beforeBlock (*this, start);
            processCoreStage (*stage, pointers, (int) channels.size(), n, control.data() + start);
        }
    }

    Signal runMono (Signal x, float control, int blockSize = 256)
    {
        std::vector<Signal> channels{std::move (x)};
        run (channels, control, blockSize);
        return channels[0];
    }

    std::unique_ptr<CoreStage> stage;
    double rate;

    // Called before each block with the block's first sample index (the scene runtime's per-block updates).
    std::function<void (StageRig&, int)> beforeBlock;
};

} // namespace kolvaray::corestagetest
