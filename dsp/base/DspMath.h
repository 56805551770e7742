#pragma once

#include <cmath>

namespace kolvaray
{

inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;
inline constexpr float piFloat = 3.14159265358979323846f;
inline constexpr float twoPiFloat = 6.28318530717958647692f;

// 10^(dB/20) with the exponent as a product, as juce::Decibels forms it.
inline float dbToGain (float dB) noexcept
{
    return std::pow (10.0f, dB * 0.05f);
}

// The same, 0 at or below floorDb (and for NaN).
inline float dbToGain (float dB, float floorDb) noexcept
{
    return dB > floorDb ? dbToGain (dB) : 0.0f;
}

// 10^(dB/20) with the exponent as a quotient. It rounds differently from the product in the last place; the
// dynamics laws were tuned with this form, so they keep it.
inline float dbToGainByQuotient (float dB) noexcept
{
    return std::pow (10.0f, dB / 20.0f);
}

inline float dbToGainByQuotient (float dB, float floorDb) noexcept
{
    return dB > floorDb ? dbToGainByQuotient (dB) : 0.0f;
}

inline double dbToGain (double dB) noexcept
{
    return std::pow (10.0, dB / 20.0);
}

} // namespace kolvaray
