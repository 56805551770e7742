#pragma once

#include <cstdint>

namespace kolvaray
{

// EQ band types, which are also the band indexes of the EQ module.
namespace BandType
{
    enum : int
    {
        lowCut = 0,
        lowShelf = 1,
        bell1 = 2,
        bell2 = 3,
        bell3 = 4,
        bell4 = 5,
        highShelf = 6,
        highCut = 7
    };
}

// Transposed direct form II section with two channel memories.
struct BiquadSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // The same design in double precision, for response curves.
    double b0d = 1.0, b1d = 0.0, b2d = 0.0, a1d = 0.0, a2d = 0.0;

    float s1[2] = {};
    float s2[2] = {};
};

struct BiquadCascade
{
    static constexpr int maxSections = 4;

    BiquadSection sections[maxSections];
    std::int32_t count = 0; // sections in use; 0 passes the input unchanged
};

struct CascadeRequest
{
    float frequency = 1000.0f; // Hz
    float gainDb = 0.0f;
    float q = 0.70710678f;
    std::int32_t slope = 3; // index into 6, 12, 18, 24, 36, 48 dB/oct
    float extraA = -30.0f;  // not read by the designer
    float extraB = 0.0f;    // not read by the designer
};

bool isBellBand (int band) noexcept;

// "LC", "LS", "1".."4", "HS", "HC"; out-of-range indexes read the nearest end.
const char* eqBandShortName (int band) noexcept;

int slopeDbPerOctave (int slopeIndex) noexcept;

BiquadSection makeBiquadSection() noexcept;
BiquadCascade initCascade() noexcept;

// Redesigns from scratch: all sections and memories are reset. A rate of 0 or less designs at 48 kHz.
void designCascade (BiquadCascade& cascade, int bandType, const CascadeRequest& request, double sampleRate) noexcept;

// Loads a fresh design into a running cascade. Same section count: only the float
// coefficients move, so the memories carry on and a redesign never clicks.
void copyCascadeKeepingState (BiquadCascade& destination, const BiquadCascade& source) noexcept;

inline float tickBiquad (BiquadSection& s, int channel, float x) noexcept
{
    const float y = s.b0 * x + s.s1[channel];
    s.s1[channel] = s.b1 * x - s.a1 * y + s.s2[channel];
    s.s2[channel] = s.b2 * x - s.a2 * y;
    return y;
}

inline float tickCascade (BiquadCascade& cascade, int channel, float x) noexcept
{
    for (int i = 0; i < cascade.count; ++i)
        x = tickBiquad (cascade.sections[i], channel, x);
    return x;
}

} // namespace kolvaray
