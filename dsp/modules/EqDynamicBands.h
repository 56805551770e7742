#pragma once

#include "dsp/base/BiquadCascade.h"
#include "engine/model/SlotRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace kolvaray
{

// Detector band-pass of a dynamic EQ band with its quadrature scale, so that the power of a
// sine at the band frequency is its squared amplitude.
struct EqDetector
{
    double b0 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double scale = 1.0;

    // Filter states of lanes A and B, then the last outputs of A and B, then those before them.
    double s1A = 0.0, s2A = 0.0, s1B = 0.0, s2B = 0.0;
    double y1A = 0.0, y1B = 0.0, y2A = 0.0, y2B = 0.0;
};

// What the detector listens to, by block width, lane and the mid/side flag.
namespace EqDetectMode
{
    enum : int
    {
        leftRightOfMidSide = 0, // both filtered apart, the larger of their sum and difference
        largerChannel = 1,
        channel0 = 2,
        channel1 = 3,
        midOfLeftRight = 4,
        sideOfLeftRight = 5,
        nothing = 6
    };
}

int eqDetectMode (int channels, int lane, bool ms) noexcept;

// Largest detector power over the samples; inputs read from `in0` and `in1` (in1 may be null for modes that do
// not read it).
double detectBandPower (EqDetector& detector, int mode, const float* in0, const float* in1, int length) noexcept;

struct EqDynBand
{
    EqDetector detector;
    float detectorFrequency = -1.0f;
    float detectorQ = -1.0f;
    float gain = 0.0f; // dB
    CascadeRequest designed{1000.0f, 0.0f, 1.0f, 3, -30.0f, 0.0f};
    std::atomic<bool> active{false}; // read by the EQ view
    bool designedValid = false;

    void reset() noexcept;
};

// The dynamic state of the eight EQ bands. Bands 1 to 6 move their gain with the level detected in their own
// range; the view reads the active flags, live gains and live levels without locks.
struct EqDynamics
{
    static constexpr int numBands = 8;
    static constexpr int chunkLength = 32;

    double sampleRate = 48000.0;
    EqDynBand bands[numBands];
    std::atomic<float> liveGain[numBands];  // dB
    std::atomic<float> liveLevel[numBands]; // dB; -120 when nothing is detected

    EqDynamics() noexcept;

    void reset() noexcept;
    void resetBand (int band) noexcept;

    // True when the band's record already runs dynamically.
    bool isActive (int band) const noexcept;

    // Filters the block in place with the band's dynamic gain, chunk by chunk.
    void processBand (int band, const SlotRecord& slot, const CascadeRequest& settings, BiquadCascade& cascade,
                      int lane, bool wasSounding, juce::AudioBuffer<float>& block, int channels, int length,
                      bool ms) noexcept;
};

} // namespace kolvaray
