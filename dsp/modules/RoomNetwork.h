#pragma once

#include "dsp/modules/DynamicsBlocks.h"
#include "dsp/modules/ReverbEngines.h"

#include <array>
#include <complex>
#include <cstdint>

namespace kolvaray
{

// Size scale of the room network for a room volume in m3: 0.85 at 632 m3, within 0.45 .. 1.5.
float roomSizeScale (float volume) noexcept;

// RBJ shelf with slope 1: b0, b1, b2, a1, a2 with a0 = 1. gain is the linear amplitude at the
// shelf's far end.
std::array<double, 5> designRbjShelf (bool highShelf, double sampleRate, double frequency, double gain) noexcept;

// The room's eight-line feedback network: each line decays with the room's RT60 per band through a
// low and a high shelf and a broadband gain; its output taps run just behind the write head, so
// the late sound starts almost at once.
class RoomCore : public ReverbPrimitives
{
public:
    static constexpr int numLines = 8;

    struct Output
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    RoomCore() noexcept;

    // Message thread: sizes every line for the rate.
    void prepare (double newSampleRate);

    // Clears the signal and forces the next decay design.
    void reset() noexcept;

    Output process (float inL, float inR) noexcept;

    float getRatio() const noexcept { return ratio; }

    double sampleRate = 48000.0;
    float ratio = 1.0f;
    float normaliser = 1.0f;
    float designInputs[7] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    float loopLength[numLines] = {};
    DelayLine lines[numLines];
    Allpass allpassA[numLines];
    Allpass allpassB[numLines];
    Biquad shelves[2 * numLines]; // low shelves of lines 0..7, then the high shelves
    std::array<double, 5> coefficients[2 * numLines];
    std::int32_t baseA[numLines] = {};
    std::int32_t baseB[numLines] = {};
    float current[numLines] = {};
    float target[numLines] = {};
    float modulated[numLines] = {};
    float lfoIncrement[numLines] = {};
    float lfoPhase[numLines] = {};
    float gain[numLines] = {};

private:
    float cubicRead (int k, float d) const noexcept;
};

// Designs the decay of every line; nothing happens when all seven inputs equal the last design's.
void computeRoomDecay (RoomCore& core, float sizeScale, float rt60, float lfHz, float lfRatio, float hfHz,
                       float hfRatio, float density) noexcept;

namespace RoomModel
{
    // One line's loop response (broadband gain and both shelves) at z on the unit circle.
    std::complex<double> responseAt (const RoomCore& core, int line, std::complex<double> z) noexcept;
} // namespace RoomModel

} // namespace kolvaray
