#pragma once

#include "DynamicsBlocks.h"

namespace kolvaray
{

// One band of one channel: its smoothed level and gain in dB and its voicing.
struct MultibandBand
{
    float level = -100.0f;
    float gain = 0.0f;
    float gainCopy = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float levelCoefficient = 0.0f;
    float upperThreshold = 0.0f;
    float lowerThreshold = -20.0f;
    float downwardFactor = 0.667f;
    float upwardFactor = 0.667f;
    float maximumUpwardGain = 18.0f;
    float upwardAmount = 1.0f;
    float downwardAmount = 1.0f;
};

// Three-band upward and downward compressor: in each band quiet material is lifted toward a lower
// threshold and loud material pushed down toward an upper one, 0.75 dB per dB, then the bands are summed.
struct MultibandUpDown
{
    static constexpr int numBands = 3;

    MultibandUpDown() noexcept;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // After the owner changed lowSplit or highSplit; the filter states carry on.
    void designCrossovers() noexcept;

    // Called before every block: the gain smoothing, the level detector and the per-band amounts.
    void setup (float attackCoefficient, float releaseCoefficient, float levelCoefficient,
                const float (&upAmounts)[numBands], const float (&downAmounts)[numBands]) noexcept;

    // One frame in place; x1 is only read and written when stereo.
    void processSample (float& x0, float& x1, bool stereo, float amount) noexcept;

    Lr4Crossover lowSplitFilter[2];
    Lr4Crossover highSplitFilter[2];
    Lr4Crossover lowBandAllpass[2];
    MultibandBand bands[2][numBands]; // channel, then low, mid, high
    float bandMeters[numBands] = {};  // channel 0's band gains in dB after the last frame
    float outputTargets[numBands] = {1.0f, 1.0f, 1.0f};
    float outputGains[numBands] = {1.0f, 1.0f, 1.0f};
    float outputSmoothing = 0.99f;
    float lowSplit = 120.0f;
    float highSplit = 2500.0f;
    double sampleRate = 48000.0;

private:
    void glideOutputGains() noexcept;
    static float bandStep (MultibandBand& band, float y, float amount) noexcept;

    // One channel's three bands through bandStep at once, low, mid and high in lanes 0 to 2: the same
    // operations per lane, so each band's level, gain and returned factor are bandStep's bit for bit.
    void bandSteps (int channel, const float (&y)[numBands], float amount, float (&factors)[numBands]) noexcept;

    // bandStep's settings of each channel by lane (the fourth lane idle), taken from bands whenever they are set.
    struct BandLanes
    {
        alignas (16) float levelTake[4] = {}; // (1 - level coefficient) x 20
        alignas (16) float levelKeep[4] = {};
        alignas (16) float upperThreshold[4] = {};
        alignas (16) float lowerThreshold[4] = {};
        alignas (16) float downwardFactor[4] = {};
        alignas (16) float downwardAmount[4] = {};
        alignas (16) float upwardFactor[4] = {};
        alignas (16) float upwardAmount[4] = {};
        alignas (16) float maximumUpwardGain[4] = {};
        alignas (16) float attack[4] = {};
        alignas (16) float attackTake[4] = {}; // 1 - attack
        alignas (16) float release[4] = {};
        alignas (16) float releaseTake[4] = {};
    };

    BandLanes bandLanes[2];
    float floorLog = 0.0f; // log10 of the level floor, so that silence needs no call

    void packBands() noexcept;

    // The three crossovers as four-lane sections: the low-pass chain of both channels in lanes 0 and 1,
    // the high-pass chain in lanes 2 and 3. The split filters above keep the designs; the running states
    // live here.
    struct LaneSection
    {
        alignas (16) float b0[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        alignas (16) float b1[4] = {};
        alignas (16) float b2[4] = {};
        alignas (16) float a1[4] = {};
        alignas (16) float a2[4] = {};
        alignas (16) float s1[4] = {};
        alignas (16) float s2[4] = {};
    };

    struct LaneSplit
    {
        LaneSection first, second;
    };

    enum LaneSplitIndex
    {
        lowSplitLanes = 0,
        lowBandAllpassLanes,
        highSplitLanes,
        numLaneSplits
    };

    LaneSplit laneSplits[numLaneSplits];

    void packCrossovers() noexcept;
    void clearLaneStates() noexcept;
    void splitBands (const float (&input)[2], bool stereo, float (&bandSamples)[2][numBands]) noexcept;
};

} // namespace kolvaray
