#include "engine/runtime/BandSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    struct SplitPointers
    {
        const float* in[2] = {};
        float* out[kMaxRegions][2] = {};
        float* dryOut[2] = {};
    };

    void splitChannel (BandSplitter& splitter, const SplitPointers& p, int ch, int numSamples, int k) noexcept
    {
        const int lowLane = ch;
        const int highLane = 2 + ch;
        double w[kAllpassLanes];

        for (int i = 0; i < numSamples; ++i)
        {
            double x = p.in[ch][i];
            w[0] = x;

            for (int j = 0; j < k; ++j)
            {
                auto& filter = splitter.crossovers[j];
                w[j + 1] = crossoverLane (filter, lowLane, x);
                x = crossoverLane (filter, highLane, x);
            }

            w[k + 1] = x;

            // What a later split does to the regions above it, the regions below it and the dry
            // copy receive through that crossover's allpass.
            for (int j = 1; j < k; ++j)
            {
                const auto& ap = splitter.allpass[j];

                for (int v = p.dryOut[ch] != nullptr ? 0 : 1; v <= j; ++v)
                {
                    auto& state = splitter.allpassState[j][v];
                    w[v] = tick (w[v], ap.b0[lowLane], ap.b1[lowLane], ap.b2[lowLane], ap.a1[lowLane], ap.a2[lowLane],
                                 state[0][ch], state[1][ch]);
                }
            }

            if (k > 0 && p.dryOut[ch] != nullptr)
            {
                const auto& ap = splitter.allpass[0];
                auto& state = splitter.allpassState[0][0];
                p.dryOut[ch][i] = (float) tick (w[0], ap.b0[lowLane], ap.b1[lowLane], ap.b2[lowLane], ap.a1[lowLane],
                                                ap.a2[lowLane], state[0][ch], state[1][ch]);
            }
            else if (p.dryOut[ch] != nullptr)
            {
                p.dryOut[ch][i] = (float) w[0];
            }

            for (int r = 0; r <= k; ++r)
                p.out[r][ch][i] = (float) w[r + 1];
        }
    }

#if defined(__SSE2__)
    // tick on both channels at once: the same operations in each lane, so the same results.
    inline __m128d tick2 (__m128d x, __m128d b0, __m128d b1, __m128d b2, __m128d a1, __m128d a2, double* z1,
                          double* z2) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), _mm_loadu_pd (z1));
        _mm_storeu_pd (z1, _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), _mm_loadu_pd (z2)));
        _mm_storeu_pd (z2, _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y)));
        return y;
    }

    // crossoverLane on both channels of one pass (first lane 0: low, 2: high).
    inline __m128d crossoverPair (CrossoverFilter& f, int lane, __m128d x) noexcept
    {
        const __m128d b0 = _mm_loadu_pd (f.b0 + lane), b1 = _mm_loadu_pd (f.b1 + lane);
        const __m128d b2 = _mm_loadu_pd (f.b2 + lane), a1 = _mm_loadu_pd (f.a1 + lane);
        const __m128d a2 = _mm_loadu_pd (f.a2 + lane);
        const __m128d y = tick2 (x, b0, b1, b2, a1, a2, f.z1[0] + lane, f.z2[0] + lane);
        return tick2 (y, b0, b1, b2, a1, a2, f.z1[1] + lane, f.z2[1] + lane);
    }

    inline void storePair (__m128d v, float* left, float* right, int i) noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (left + i, f);
        _mm_store_ss (right + i, _mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // splitChannel on both channels together, sample by sample in the same order.
    void splitStereo (BandSplitter& splitter, const SplitPointers& p, int numSamples, int k) noexcept
    {
        const bool dry = p.dryOut[0] != nullptr && p.dryOut[1] != nullptr;
        const int firstLane = dry ? 0 : 1;
        __m128d w[kAllpassLanes];

        for (int i = 0; i < numSamples; ++i)
        {
            __m128d x = _mm_set_pd ((double) p.in[1][i], (double) p.in[0][i]);
            w[0] = x;

            for (int j = 0; j < k; ++j)
            {
                auto& filter = splitter.crossovers[j];
                w[j + 1] = crossoverPair (filter, 0, x);
                x = crossoverPair (filter, 2, x);
            }

            w[k + 1] = x;

            for (int j = 1; j < k; ++j)
            {
                const auto& ap = splitter.allpass[j];
                const __m128d b0 = _mm_loadu_pd (ap.b0), b1 = _mm_loadu_pd (ap.b1), b2 = _mm_loadu_pd (ap.b2);
                const __m128d a1 = _mm_loadu_pd (ap.a1), a2 = _mm_loadu_pd (ap.a2);

                for (int v = firstLane; v <= j; ++v)
                {
                    auto& state = splitter.allpassState[j][v];
                    w[v] = tick2 (w[v], b0, b1, b2, a1, a2, state[0], state[1]);
                }
            }

            if (k > 0 && dry)
            {
                const auto& ap = splitter.allpass[0];
                auto& state = splitter.allpassState[0][0];
                storePair (tick2 (w[0], _mm_loadu_pd (ap.b0), _mm_loadu_pd (ap.b1), _mm_loadu_pd (ap.b2),
                                  _mm_loadu_pd (ap.a1), _mm_loadu_pd (ap.a2), state[0], state[1]),
                           p.dryOut[0], p.dryOut[1], i);
            }
            else if (dry)
            {
                storePair (w[0], p.dryOut[0], p.dryOut[1], i);
            }

            for (int r = 0; r <= k; ++r)
                storePair (w[r + 1], p.out[r][0], p.out[r][1], i);
        }
    }
#endif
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
        const bool low = lane < 2;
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

    SplitPointers p;
    p.in[0] = input.getReadPointer (0);
    p.in[1] = c > 1 ? input.getReadPointer (1) : nullptr;

    for (int ch = 0; ch < c; ++ch)
    {
        for (int r = 0; r <= k; ++r)
            p.out[r][ch] = regions[r].getWritePointer (ch);

        if (dry != nullptr)
            p.dryOut[ch] = dry->getWritePointer (ch);
    }

#if defined(__SSE2__)
    if (c == 2)
    {
        splitStereo (splitter, p, numSamples, k);
        return;
    }
#endif

    for (int ch = 0; ch < c; ++ch)
        splitChannel (splitter, p, ch, numSamples, k);
}

} // namespace kolvaray
