#include "engine/runtime/BandSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray
{

namespace
{
    inline double tick (double x, double b0, double b1, double b2, double a1, double a2, double& z1,
                        double& z2) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    inline double crossoverLane (CrossoverFilter& f, int lane, double x) noexcept
    {
        const double y =
            tick (x, f.b0[lane], f.b1[lane], f.b2[lane], f.a1[lane], f.a2[lane], f.z1[0][lane], f.z2[0][lane]);
        return tick (y, f.b0[lane], f.b1[lane], f.b2[lane], f.a1[lane], f.a2[lane], f.z1[1][lane], f.z2[1][lane]);
    }
} // namespace

void designCrossover (BandSplitter& splitter, int index, float frequency, double sampleRate) noexcept
{
    if (index < 0 || index >= kMaxCrossovers)
        return;

    // The second-order Butterworth pair (Q = 1/sqrt 2) and the allpass their squares sum to.
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const double f = std::clamp ((double) frequency, 10.0, 0.45 * rate);
    const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double lowB0 = (1.0 - cw) / 2.0 / a0;
    const double highB0 = (1.0 + cw) / 2.0 / a0;
    const double a1 = -2.0 * cw / a0;
    const double a2 = (1.0 - alpha) / a0;
    auto& filter = splitter.crossovers[index];
    auto& allpass = splitter.allpass[index];

    for (int lane = 0; lane < 4; ++lane)
    {
        const bool low = (lane & 1) == 0;
        filter.b0[lane] = low ? lowB0 : highB0;
        filter.b1[lane] = low ? 2.0 * lowB0 : -2.0 * highB0;
        filter.b2[lane] = filter.b0[lane];
        filter.a1[lane] = a1;
        filter.a2[lane] = a2;

        allpass.b0[lane] = a2;
        allpass.b1[lane] = a1;
        allpass.b2[lane] = 1.0;
        allpass.a1[lane] = a1;
        allpass.a2[lane] = a2;
    }
}

void clearCrossoverStates (BandSplitter& splitter) noexcept
{
    for (auto& filter : splitter.crossovers)
    {
        std::memset (filter.z1, 0, sizeof (filter.z1));
        std::memset (filter.z2, 0, sizeof (filter.z2));
    }

    std::memset (splitter.allpassState, 0, sizeof (splitter.allpassState));
}

int planCrossovers (BandSplitter& splitter, const SceneRecord& scene) noexcept
{
    const auto change = buildCrossoverPlan (splitter.plan, scene);

    if (change.restarted)
        clearCrossoverStates (splitter);

    const int count = std::clamp (splitter.plan.count, 0, kMaxCrossovers);

    for (int i = 0; i < count; ++i)
        if (change.restarted || change.needsDesign (i))
            designCrossover (splitter, i, splitter.plan.designed[(size_t) i], splitter.sampleRate);

    return count;
}

void splitBands (BandSplitter& splitter, int channels, int numSamples, int crossoverCount,
                 const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>* regions,
                 juce::AudioBuffer<float>* dry) noexcept
{
    const int c = std::clamp (channels, 0, 2);
    const int k = std::clamp (crossoverCount, 0, kMaxCrossovers);

    if (c == 0 || numSamples <= 0)
        return;

    const float* in[2] = {input.getReadPointer (0), c > 1 ? input.getReadPointer (1) : nullptr};
    float* out[kMaxRegions][2] = {};
    float* dryOut[2] = {};

    for (int ch = 0; ch < c; ++ch)
    {
        for (int r = 0; r <= k; ++r)
            out[r][ch] = regions[r].getWritePointer (ch);

        if (dry != nullptr)
            dryOut[ch] = dry->getWritePointer (ch);
    }

    double w[kAllpassLanes];

    for (int ch = 0; ch < c; ++ch)
    {
        const int lowLane = ch * 2;

        for (int i = 0; i < numSamples; ++i)
        {
            double x = in[ch][i];
            w[0] = x;

            for (int j = 0; j < k; ++j)
            {
                auto& filter = splitter.crossovers[j];
                w[j + 1] = crossoverLane (filter, lowLane, x);
                x = crossoverLane (filter, lowLane + 1, x);
            }

            w[k + 1] = x;

            // What a later split does to the regions above it, the regions below it and the dry
            // copy receive through that crossover's allpass.
            for (int j = 1; j < k; ++j)
            {
                const auto& ap = splitter.allpass[j];

                for (int v = dryOut[ch] != nullptr ? 0 : 1; v <= j; ++v)
                {
                    double* state = splitter.allpassState[ch][j][v];
                    w[v] = tick (w[v], ap.b0[lowLane], ap.b1[lowLane], ap.b2[lowLane], ap.a1[lowLane], ap.a2[lowLane],
                                 state[0], state[1]);
                }
            }

            if (k > 0 && dryOut[ch] != nullptr)
            {
                const auto& ap = splitter.allpass[0];
                double* state = splitter.allpassState[ch][0][0];
                dryOut[ch][i] = (float) tick (w[0], ap.b0[lowLane], ap.b1[lowLane], ap.b2[lowLane], ap.a1[lowLane],
                                              ap.a2[lowLane], state[0], state[1]);
            }
            else if (dryOut[ch] != nullptr)
            {
                dryOut[ch][i] = (float) w[0];
            }

            for (int r = 0; r <= k; ++r)
                out[r][ch][i] = (float) w[r + 1];
        }
    }
}

} // namespace kolvaray
