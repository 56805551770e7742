/*
 * Cuts one or two channels into frequency regions with a cascade of crossovers, each taking its
 * low part off as a region and handing the high part to the next. Regions already cut then run
 * through the allpasses of the later crossovers, so that they sum to a flat magnitude.
 * planCrossovers comes first in a block: it brings the filters in line with the scene and returns
 * the count splitBands expects. Stereo filters both channels in one SSE2 register where available,
 * mono takes a scalar path, and both keep their state in the same slots of BandSplitter.
 */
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
    // A transposed direct form II biquad with its coefficients already divided by a0. The output
    // needs z1 from the previous sample, so y is formed before z1 is replaced, and z1 takes the
    // old z2 before that is replaced in turn.
    inline double tick (double x, double b0, double b1, double b2, double a1, double a2, double& z1,
                        double& z2) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // The same coefficients run twice with separate state per pass: two second-order Butterworth
    // sections in series are 6 dB down at the crossover frequency, where the low and high outputs
    // are in phase and add to unity.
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
        // w[0] is the dry copy, w[1] to w[k] the low parts in rising order and w[k + 1] what is
        // left above the last crossover.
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
                // With k = 3, w[1] passes allpasses 1 and 2, w[2] passes allpass 2, and w[3] and
                // w[4] pass none, as both have been through each crossover already.
                const auto& ap = splitter.allpass[j];

                for (int v = p.dryOut[ch] != nullptr ? 0 : 1; v <= j; ++v)
                {
                    auto& state = splitter.allpassState[j][v];
                    w[v] = tick (w[v], ap.b0[lowLane], ap.b1[lowLane], ap.b2[lowLane], ap.a1[lowLane], ap.a2[lowLane],
                                 state[0][ch], state[1][ch]);
                }
            }

            // The dry copy has been through allpasses 1 to k - 1 in the loop above and still lacks
            // the one of crossover 0, which no region needs because each comes out of that
            // crossover itself.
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
    inline void storePair (__m128d v, float* left, float* right, int i) noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (left + i, f);
        _mm_store_ss (right + i, _mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // One biquad's coefficients and state on both channels, held in registers across a run of samples.
    struct Section2
    {
        __m128d b0, b1, b2, a1, a2, z1, z2;

        Section2 (const double* b0s, const double* b1s, const double* b2s, const double* a1s, const double* a2s,
                  const double* z1s, const double* z2s) noexcept
            : b0 (_mm_loadu_pd (b0s)), b1 (_mm_loadu_pd (b1s)), b2 (_mm_loadu_pd (b2s)), a1 (_mm_loadu_pd (a1s)),
              a2 (_mm_loadu_pd (a2s)), z1 (_mm_loadu_pd (z1s)), z2 (_mm_loadu_pd (z2s))
        {
        }

        // tick's operations in tick's order, per lane.
        __m128d tick (__m128d x) noexcept
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
            z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
            z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return y;
        }

        void save (double* z1s, double* z2s) const noexcept
        {
            _mm_storeu_pd (z1s, z1);
            _mm_storeu_pd (z2s, z2);
        }
    };

    // Loads lane and lane + 1, so lane 0 gives the low pass of both channels and lane 2 the high
    // pass.
    inline Section2 crossoverSection (const CrossoverFilter& f, int section, int lane) noexcept
    {
        return {f.b0 + lane, f.b1 + lane, f.b2 + lane, f.a1 + lane, f.a2 + lane, f.z1[section] + lane,
                f.z2[section] + lane};
    }

    inline Section2 allpassSection (const CrossoverAllpass& ap, double (&state)[2][2]) noexcept
    {
        return {ap.b0, ap.b1, ap.b2, ap.a1, ap.a2, state[0], state[1]};
    }

    // Bounds the stack space of splitStereo's w, whatever the block length; a longer block is
    // taken in several runs, with the state carried over by save.
    constexpr int kChunk = 32;

    // One crossover over a run: rest comes in, its low part goes to low and its high part stays in rest.
    void crossoverRun (CrossoverFilter& f, __m128d* rest, __m128d* low, int n) noexcept
    {
        auto low0 = crossoverSection (f, 0, 0), low1 = crossoverSection (f, 1, 0);
        auto high0 = crossoverSection (f, 0, 2), high1 = crossoverSection (f, 1, 2);

        for (int i = 0; i < n; ++i)
        {
            const __m128d x = rest[i];
            low[i] = low1.tick (low0.tick (x));
            rest[i] = high1.tick (high0.tick (x));
        }

        low0.save (f.z1[0], f.z2[0]);
        low1.save (f.z1[1], f.z2[1]);
        high0.save (f.z1[0] + 2, f.z2[0] + 2);
        high1.save (f.z1[1] + 2, f.z2[1] + 2);
    }

    // One crossover's allpass over a run of two regions at once, for two independent chains.
    void allpassRun2 (const CrossoverAllpass& ap, double (&stateA)[2][2], double (&stateB)[2][2], __m128d* a,
                      __m128d* b, int n) noexcept
    {
        auto first = allpassSection (ap, stateA), second = allpassSection (ap, stateB);

        for (int i = 0; i < n; ++i)
        {
            a[i] = first.tick (a[i]);
            b[i] = second.tick (b[i]);
        }

        first.save (stateA[0], stateA[1]);
        second.save (stateB[0], stateB[1]);
    }

    // Four regions at once: with four chains in flight the adders, not the chains' latency, set the pace.
    void allpassRun4 (const CrossoverAllpass& ap, double (*state)[2][2], __m128d (*w)[kChunk], int n) noexcept
    {
        auto s0 = allpassSection (ap, state[0]), s1 = allpassSection (ap, state[1]);
        auto s2 = allpassSection (ap, state[2]), s3 = allpassSection (ap, state[3]);

        for (int i = 0; i < n; ++i)
        {
            w[0][i] = s0.tick (w[0][i]);
            w[1][i] = s1.tick (w[1][i]);
            w[2][i] = s2.tick (w[2][i]);
            w[3][i] = s3.tick (w[3][i]);
        }

        s0.save (state[0][0], state[0][1]);
        s1.save (state[1][0], state[1][1]);
        s2.save (state[2][0], state[2][1]);
        s3.save (state[3][0], state[3][1]);
    }

    void allpassRun (const CrossoverAllpass& ap, double (&state)[2][2], __m128d* a, int n) noexcept
    {
        auto section = allpassSection (ap, state);

        for (int i = 0; i < n; ++i)
            a[i] = section.tick (a[i]);

        section.save (state[0], state[1]);
    }

    // splitChannel on both channels together. Every filter sees the same input sequence as there,
    // only a run of samples at a time instead of one, with its state in registers meanwhile.
    void splitStereo (BandSplitter& splitter, const SplitPointers& p, int numSamples, int k) noexcept
    {
        const bool dry = p.dryOut[0] != nullptr && p.dryOut[1] != nullptr;
        const int firstLane = dry ? 0 : 1;
        __m128d w[kAllpassLanes][kChunk];

        for (int start = 0; start < numSamples; start += kChunk)
        {
            const int n = std::min (kChunk, numSamples - start);
            // The running remainder lives in the top region's own lane, so it needs no copy at the
            // end. Crossover j writes w[j + 1] with j + 1 at most k, which leaves this lane alone.
            __m128d* rest = w[k + 1];

            for (int i = 0; i < n; ++i)
                rest[i] = _mm_set_pd ((double) p.in[1][start + i], (double) p.in[0][start + i]);

            if (dry)
                std::copy (rest, rest + n, w[0]);

            for (int j = 0; j < k; ++j)
                crossoverRun (splitter.crossovers[j], rest, w[j + 1], n);

            for (int j = 1; j < k; ++j)
            {
                const auto& ap = splitter.allpass[j];
                int v = firstLane;

                // Lanes firstLane to j go in groups of four, then two, then one. With a dry copy
                // and j = 6 that is lanes 0 to 3, 4 and 5, then 6; without one and j = 4, lanes 1
                // to 4 fill one group.
                for (; v + 3 <= j; v += 4)
                    allpassRun4 (ap, splitter.allpassState[j] + v, w + v, n);

                for (; v + 1 <= j; v += 2)
                    allpassRun2 (ap, splitter.allpassState[j][v], splitter.allpassState[j][v + 1], w[v], w[v + 1], n);

                if (v == j)
                    allpassRun (ap, splitter.allpassState[j][v], w[v], n);
            }

            if (dry)
            {
                if (k > 0)
                    allpassRun (splitter.allpass[0], splitter.allpassState[0][0], w[0], n);

                for (int i = 0; i < n; ++i)
                    storePair (w[0][i], p.dryOut[0], p.dryOut[1], start + i);
            }

            for (int r = 0; r <= k; ++r)
                for (int i = 0; i < n; ++i)
                    storePair (w[r + 1][i], p.out[r][0], p.out[r][1], start + i);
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
    // Keeps the edge below half the rate, where the sine and with it the filter's damping would
    // shrink to nothing; at 48000 Hz the top is 21600.
    const double f = std::clamp ((double) frequency, 10.0, 0.45 * rate);
    const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    // The low pass has gain 1 at 0 Hz. At a quarter of the rate cw is 0 and a0 1.7071, which gives
    // lowB0 0.2929, a1 0 and a2 0.1716: four times 0.2929 over 1 + 0.1716 is 1.
    const double lowB0 = (1.0 - cw) / 2.0 / a0;
    const double highB0 = (1.0 + cw) / 2.0 / a0;
    const double a1 = -2.0 * cw / a0;
    const double a2 = (1.0 - alpha) / a0;
    auto& filter = splitter.crossovers[index];
    auto& allpass = splitter.allpass[index];

    // Coefficients alone are written, so a redesign while an edge glides carries on from the
    // present filter state and does not interrupt the signal.
    for (int lane = 0; lane < 4; ++lane)
    {
        const bool low = lane < 2;
        filter.b0[lane] = low ? lowB0 : highB0;
        filter.b1[lane] = low ? 2.0 * lowB0 : -2.0 * highB0;
        filter.b2[lane] = filter.b0[lane];
        filter.a1[lane] = a1;
        filter.a2[lane] = a2;

        // The numerator is the denominator read backwards, which gives unit gain at each frequency
        // and leaves a phase shift alone.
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

    // After a change of count, a given index can stand for a different edge, and its old state
    // would belong to another signal; clearing comes before the new designs are run.
    if (change.restarted)
        clearCrossoverStates (splitter);

    const int count = std::clamp (splitter.plan.count, 0, kMaxCrossovers);

    for (int i = 0; i < count; ++i)
        if (change.restarted || change.needsDesign (i))
            designCrossover (splitter, i, splitter.plan.designed[(size_t) i], splitter.sampleRate);

    return count;
}

// The caller provides k + 1 region buffers, and dry if wanted, already sized for the channels and
// samples; nothing is resized here.
void splitBands (BandSplitter& splitter, int channels, int numSamples, int crossoverCount,
                 const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>* regions,
                 juce::AudioBuffer<float>* dry) noexcept
{
    const int c = std::clamp (channels, 0, 2);
    // A count of 0 is valid: region 0, and dry if given, receive the input unfiltered.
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
