#pragma once

#include "dsp/base/SimdLanes.h"
#include "dsp/modules/ReverbEngines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// Helpers the reverb networks share: the algorithmic engine and the room engine run their
// eight lines and their two channels side by side with the same per-lane operations.
namespace kolvaray::reverblanes
{
#if defined(__SSE2__)
// hadamard8 on lines 0-3 in a and 4-7 in b: x + (-y) is x - y bit for bit, so the butterflies
// of one register are a shuffle and an add with the lower partners' signs flipped.
inline void hadamardLanes (Lanes& a, Lanes& b) noexcept
{
    const __m128 oddSign = _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
    const __m128 upperSign = _mm_setr_ps (0.0f, 0.0f, -0.0f, -0.0f);

    const auto spanOne = [oddSign] (__m128 x)
    {
        return _mm_add_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0)),
                           _mm_xor_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1)), oddSign));
    };
    const auto spanTwo = [upperSign] (__m128 x)
    {
        return _mm_add_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 1, 0)),
                           _mm_xor_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 2, 3, 2)), upperSign));
    };

    const __m128 x = spanTwo (spanOne (a.v));
    const __m128 y = spanTwo (spanOne (b.v));
    const __m128 scale = _mm_set1_ps (0.35355338f);
    a.v = _mm_mul_ps (_mm_add_ps (x, y), scale);
    b.v = _mm_mul_ps (_mm_sub_ps (x, y), scale);
}
#else
inline void hadamardLanes (Lanes& a, Lanes& b) noexcept
{
    float v[8];
    a.store (v);
    b.store (v + 4);
    hadamard8 (v);
    a = Lanes::load (v);
    b = Lanes::load (v + 4);
}
#endif

// One bank of eight allpasses on an interleaved ring: the read of the plain allpass (a linear
// read at a whole-sample delay, so its fraction is 0) and its step, lane by lane.
inline void allpassBank (float* ring, std::uint32_t mask, std::uint32_t writeIndex, const std::uint32_t* offset,
                         const float* frac, float gain, Lanes& low, Lanes& high) noexcept
{
    alignas (16) float a[8];
    alignas (16) float b[8];
    const std::uint32_t newest = writeIndex - 1u;
    for (int k = 0; k < 8; ++k)
    {
        const std::uint32_t idx = (newest - offset[k]) & mask;
        a[k] = ring[idx * 8u + (std::uint32_t) k];
        b[k] = ring[((idx - 1u) & mask) * 8u + (std::uint32_t) k];
    }

    float* slot = ring + (writeIndex & mask) * 8u;
    const Lanes g = Lanes::fill (gain);
    Lanes* x[2] = {&low, &high};
    for (int h = 0; h < 2; ++h)
    {
        const Lanes av = Lanes::load (a + 4 * h);
        const Lanes d = av + (Lanes::load (b + 4 * h) - av) * Lanes::load (frac + 4 * h);
        const Lanes v = *x[h] + g * d;
        v.store (slot + 4 * h);
        *x[h] = d - g * v;
    }
}

// The read position and fraction of DelayLine::readFrac at a delay that holds for a block.
inline void fixedRead (float delay, float limit, std::uint32_t& offset, float& frac) noexcept
{
    const float d = juce::jlimit (0.0f, limit, delay);
    offset = (std::uint32_t) d;
    frac = d - (float) offset;
}

// The largest delay DelayLine::readFrac reads from a ring of this size.
inline float readLimit (std::uint32_t size) noexcept
{
    return (float) (size - 1u - 2u);
}

} // namespace kolvaray::reverblanes
