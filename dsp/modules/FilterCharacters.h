#pragma once

#include <algorithm>
#include <cmath>

namespace kolvaray
{

// "Char" of the FILTER, truncated.
namespace FilterCharacter
{
    enum : int
    {
        svf = 0,
        ladder = 1,
        ms20 = 2,
        formant = 3
    };
}

// "Mode" of the FILTER, truncated.
namespace FilterMode
{
    enum : int
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3
    };
}

// First and second formants of the vowels A, E, I, O, U, in Hz, at positions 0 to 4.
struct VowelFormants
{
    float f1;
    float f2;
};

constexpr VowelFormants vowelFormantTable[5] = {
    {730.0f, 1090.0f}, {530.0f, 1840.0f}, {270.0f, 2290.0f}, {570.0f, 840.0f}, {300.0f, 870.0f},
};

// 0 at 20 Hz (A) to 4 at 20 kHz (U), logarithmic in the cutoff; the FILTER card shows it as the vowel.
inline float cutoffToVowelPosition (float cutoffHz) noexcept
{
    const float x = std::log (std::max (cutoffHz, 20.0f) / 20.0f) / std::log (1000.0f);
    return 4.0f * std::clamp (x, 0.0f, 1.0f);
}

// The formant pair at a vowel position, moving geometrically between neighbouring vowels.
inline VowelFormants vowelFormantsAt (float position) noexcept
{
    const float v = std::clamp (position, 0.0f, 4.0f);
    const int i = std::min ((int) v, 3);
    const float f = v - (float) i;
    const auto& lo = vowelFormantTable[i];
    const auto& hi = vowelFormantTable[i + 1];
    return {lo.f1 * std::pow (hi.f1 / lo.f1, f), lo.f2 * std::pow (hi.f2 / lo.f2, f)};
}

// The rational saturator of the filters: odd, monotonic on -3..3, and 1 at 3.
inline float filterSaturator (float y) noexcept
{
    const float c = std::clamp (y, -3.0f, 3.0f);
    const float c2 = c * c;
    return c * (27.0f + c2) / (27.0f + 9.0f * c2);
}

} // namespace kolvaray
