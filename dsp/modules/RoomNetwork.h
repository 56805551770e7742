#pragma once

#include "dsp/modules/DynamicsBlocks.h"
#include "dsp/modules/ReverbEngines.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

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

    // One biquad per line, the eight lines side by side: the transposed direct form II of Biquad,
    // lane by lane.
    struct ShelfLanes
    {
        alignas (16) float b0[numLines] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        alignas (16) float b1[numLines] = {};
        alignas (16) float b2[numLines] = {};
        alignas (16) float a1[numLines] = {};
        alignas (16) float a2[numLines] = {};
        alignas (16) float s1[numLines] = {};
        alignas (16) float s2[numLines] = {};

        void set (int line, const std::array<double, 5>& c) noexcept;
        void clear() noexcept;
    };

    double sampleRate = 48000.0;
    float ratio = 1.0f;
    float normaliser = 1.0f;
    float designInputs[7] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    float loopLength[numLines] = {};
    ShelfLanes lowShelves, highShelves;
    std::array<double, 5> coefficients[2 * numLines]; // low shelves of lines 0..7, then the high shelves
    std::int32_t baseA[numLines] = {};
    std::int32_t baseB[numLines] = {};
    float allpassGain = 0.6f;
    alignas (16) float current[numLines] = {};
    alignas (16) float target[numLines] = {};
    alignas (16) float modulated[numLines] = {};
    alignas (16) float lfoIncrement[numLines] = {};
    alignas (16) float lfoPhase[numLines] = {};
    alignas (16) float gain[numLines] = {};

    // The points on the unit circle where a design measures each line's loop peak, as the 1 / z the
    // response takes, for the rate they were made for: they depend on the rate alone.
    static constexpr int maxProbes = 41;
    std::complex<double> probeInverse[maxProbes];
    std::int32_t probeCount = 0;
    double probeRate = 0.0;
    void makeProbes() noexcept;

private:
    // Each line in its own power-of-two ring within one buffer, followed by a copy of its first
    // three samples, so that the four points of a cubic read are one load even across the wrap.
    std::vector<float> lineData;
    std::uint32_t lineBase[numLines] = {};
    std::uint32_t lineSize[numLines] = {};
    std::uint32_t lineWrite = 0;
    alignas (16) float lineTop[numLines] = {}; // the largest delay a line's cubic read takes

    // Each allpass bank in one ring with the lines interleaved (sample position * 8 + line); each
    // line reads at the position and limit of a ring of its own length.
    std::vector<float> allpassRingA;
    std::vector<float> allpassRingB;
    std::uint32_t allpassMaskA = 0;
    std::uint32_t allpassMaskB = 0;
    std::uint32_t allpassWrite = 0;
    std::uint32_t allpassOffsetA[numLines] = {};
    std::uint32_t allpassOffsetB[numLines] = {};
    alignas (16) float allpassFracA[numLines] = {};
    alignas (16) float allpassFracB[numLines] = {};
};

// Designs the decay of every line; nothing happens when all seven inputs equal the last design's.
void computeRoomDecay (RoomCore& core, float sizeScale, float rt60, float lfHz, float lfRatio, float hfHz,
                       float hfRatio, float density) noexcept;

namespace RoomModel
{
    // One line's loop response (broadband gain and both shelves) at z on the unit circle.
    std::complex<double> responseAt (const RoomCore& core, int line, std::complex<double> z) noexcept;

    // The same response from 1 / z.
    std::complex<double> responseAtInverse (const RoomCore& core, int line, std::complex<double> zInverse) noexcept;
} // namespace RoomModel

} // namespace kolvaray
