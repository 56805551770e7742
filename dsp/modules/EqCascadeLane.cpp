/*
 * Filters a block in place through a cascade of biquads, on both channels or on just the mid or
 * side of them. processCascadeLane trims the range and turns the section count into a template
 * argument, processWith picks the loop that suits lane and channel layout, and that loop loads the
 * cascade into locals, runs the samples and writes the memories back. The memories therefore
 * continue from call to call, which lets a caller split a block into pieces and change
 * coefficients between them.
 */
#include "EqCascadeLane.h"

#include <algorithm>

#if defined(__SSE2__)
#include "dsp/base/SimdLanes.h"
#endif

namespace kolvaray
{

namespace
{
    // Every section's coefficients and memories in locals for the whole run, all sections per sample: the
    // samples could alias the cascade, which would otherwise keep them in memory. Each value goes through
    // tickBiquad's operations in the same order, so the output is the same as section by section.
    template <int count> struct MonoCascade
    {
        float b0[count], b1[count], b2[count], a1[count], a2[count];
        float s1[count], s2[count];

        // Takes the coefficients of all count sections but just one channel's memories, so the
        // cascade must hold at least count valid sections.
        MonoCascade (const BiquadCascade& cascade, int channel) noexcept
        {
            for (int k = 0; k < count; ++k)
            {
                const auto& sec = cascade.sections[k];
                b0[k] = sec.b0;
                b1[k] = sec.b1;
                b2[k] = sec.b2;
                a1[k] = sec.a1;
                a2[k] = sec.a2;
                s1[k] = sec.s1[channel];
                s2[k] = sec.s2[channel];
            }
        }

        // Transposed direct form II. The order matters: y needs the old s1, and the new s1 needs
        // the old s2, so s2 is written last. Each section's output is the next one's input.
        float tick (float x) noexcept
        {
            for (int k = 0; k < count; ++k)
            {
                const float y = b0[k] * x + s1[k];
                s1[k] = b1[k] * x - a1[k] * y + s2[k];
                s2[k] = b2[k] * x - a2[k] * y;
                x = y;
            }
            return x;
        }

        // Without this the next call would start from stale memories and click. Coefficients are
        // not written back because the run does not change them.
        void storeTo (BiquadCascade& cascade, int channel) const noexcept
        {
            for (int k = 0; k < count; ++k)
            {
                cascade.sections[k].s1[channel] = s1[k];
                cascade.sections[k].s2[channel] = s2[k];
            }
        }
    };

    template <int count> void runChannel (BiquadCascade& cascade, int channel, float* x, int length) noexcept
    {
        MonoCascade<count> c (cascade, channel);
        for (int i = 0; i < length; ++i)
            x[i] = c.tick (x[i]);
        c.storeTo (cascade, channel);
    }

    // Mid or side of left and right through the cascade's first (mid) or second (side) memories.
    template <int count>
    void runMidSide (BiquadCascade& cascade, bool midLane, float* left, float* right, int length) noexcept
    {
        const int channel = midLane ? 0 : 1;
        MonoCascade<count> c (cascade, channel);
        for (int i = 0; i < length; ++i)
        {
            const float m = (left[i] + right[i]) * 0.5f;
            const float s = (left[i] - right[i]) * 0.5f;
            if (midLane)
            {
                const float mf = c.tick (m);
                // Since left is m + s and right is m - s, adding the filtered mid to the untouched
                // side restores both channels. Left 1 and right 0.5 give m 0.75 and s 0.25; if the
                // filter returned 0.375, left would become 0.625 and right 0.125.
                left[i] = s + mf;
                right[i] = mf - s;
            }
            else
            {
                const float sf = c.tick (s);
                left[i] = m + sf;
                right[i] = m - sf;
            }
        }
        c.storeTo (cascade, channel);
    }

    template <int count> void runStereo (BiquadCascade& cascade, float* left, float* right, int length) noexcept
    {
#if defined(__SSE2__)
        // Both channels in the two low lanes of one register: per lane the same operations as one channel.
        __m128 b0[count], b1[count], b2[count], a1[count], a2[count];
        __m128 s1[count], s2[count];
        for (int k = 0; k < count; ++k)
        {
            const auto& sec = cascade.sections[k];
            b0[k] = _mm_set1_ps (sec.b0);
            b1[k] = _mm_set1_ps (sec.b1);
            b2[k] = _mm_set1_ps (sec.b2);
            a1[k] = _mm_set1_ps (sec.a1);
            a2[k] = _mm_set1_ps (sec.a2);
            s1[k] = loadScalars (sec.s1);
            s2[k] = loadScalars (sec.s2);
        }

        for (int i = 0; i < length; ++i)
        {
            // Puts left in lane 0 and right in lane 1; the two upper lanes are zero on input and
            // are never stored to the block.
            __m128 x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
            for (int k = 0; k < count; ++k)
            {
                const __m128 y = _mm_add_ps (_mm_mul_ps (b0[k], x), s1[k]);
                s1[k] = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1[k], x), _mm_mul_ps (a1[k], y)), s2[k]);
                s2[k] = _mm_sub_ps (_mm_mul_ps (b2[k], x), _mm_mul_ps (a2[k], y));
                x = y;
            }
            _mm_store_ss (left + i, x);
            // Right sits in lane 1, but the store writes lane 0, so lane 1 is copied down first.
            _mm_store_ss (right + i, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        for (int k = 0; k < count; ++k)
        {
            storePair (cascade.sections[k].s1, s1[k]);
            storePair (cascade.sections[k].s2, s2[k]);
        }
#else
        runChannel<count> (cascade, 0, left, length);
        runChannel<count> (cascade, 1, right, length);
#endif
    }

    template <int count>
    void processWith (juce::AudioBuffer<float>& block, BiquadCascade& cascade, int lane, bool ms, int channels,
                      int start, int length) noexcept
    {
        // Anything that is neither mid nor side falls into the stereo branch, so an unexpected
        // lane value still filters both channels.
        const bool midLane = lane == EqLane::mid;
        const bool sideLane = lane == EqLane::side;

        if (!midLane && !sideLane)
        {
            if (channels == 1)
            {
                runChannel<count> (cascade, 0, block.getWritePointer (0, start), length);
                return;
            }
            float* left = block.getWritePointer (0, start);
            float* right = block.getWritePointer (1, start);
            // When both channels share one memory, the register loop would read the same input
            // twice and let the right result overwrite the left. Two passes keep the
            // channel-by-channel result, in which the samples go through both memory pairs in
            // turn.
            if (left == right)
            {
                runChannel<count> (cascade, 0, left, length);
                runChannel<count> (cascade, 1, right, length);
                return;
            }
            runStereo<count> (cascade, left, right, length);
            return;
        }

        if (channels == 1)
        {
            // A single channel has no side content, so there is nothing to filter and the memories
            // stay as they are.
            if (sideLane)
                return;
            runChannel<count> (cascade, 0, block.getWritePointer (0, start), length);
            return;
        }

        if (ms)
        {
            // The block already holds mid in channel 0 and side in channel 1, so the lane is a
            // plain channel and needs no conversion.
            const int c = midLane ? 0 : 1;
            runChannel<count> (cascade, c, block.getWritePointer (c, start), length);
            return;
        }

        runMidSide<count> (cascade, midLane, block.getWritePointer (0, start), block.getWritePointer (1, start),
                           length);
    }
} // namespace

void processCascadeLane (juce::AudioBuffer<float>& block, BiquadCascade& cascade, int lane, bool ms, int channels,
                         int start, int length) noexcept
{
    channels = std::min ({channels, 2, block.getNumChannels()});
    // With 512 samples and start 500, a length of 32 becomes 12. A start beyond the end gives a
    // negative length, which the check below turns away along with a negative start.
    length = std::min (length, block.getNumSamples() - start);
    if (channels <= 0 || length <= 0 || start < 0 || cascade.count <= 0)
        return;

    // A fixed count per case lets the section loops have constant bounds and the local arrays a
    // constant size.
    switch (std::min ((int) cascade.count, BiquadCascade::maxSections))
    {
        case 1:
            processWith<1> (block, cascade, lane, ms, channels, start, length);
            break;
        case 2:
            processWith<2> (block, cascade, lane, ms, channels, start, length);
            break;
        case 3:
            processWith<3> (block, cascade, lane, ms, channels, start, length);
            break;
        default:
            processWith<4> (block, cascade, lane, ms, channels, start, length);
            break;
    }
}

} // namespace kolvaray
