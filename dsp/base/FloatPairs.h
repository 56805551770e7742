#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace kolvaray
{

// A stereo pair of floats (left, right) in the two low lanes of a register, the upper lanes zero. Code that
// runs both channels this way does the same operations per lane as the one-channel form, so the result is the
// same bit for bit.
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline void storePair (float* p, __m128 v) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
}

// The same from two separately written floats: one 8-byte load of two 4-byte stores would stall.
inline __m128 loadScalars (const float* p) noexcept
{
    return _mm_unpacklo_ps (_mm_load_ss (p), _mm_load_ss (p + 1));
}

} // namespace kolvaray
#endif
