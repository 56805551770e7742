#pragma once

#include "engine/model/AlgorithmVoicing.h"
#include "engine/model/SceneRecord.h"
#include "engine/runtime/DrivePrimitives.h"

#include <cstdint>
#include <memory>

namespace kolvaray
{

class Shaper;

// (3 - 2c) c^2 with c = clamp(x, 0, 1): the curve every eye-depth control of the DESTROY side follows.
inline float smoothStepClamped (float x) noexcept
{
    const float c = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    return (3.0f - 2.0f * c) * c * c;
}

// The live controls of the scene's dominant DISTORT slot, after links. found is clear when the slot was not
// found in the chain this block; the engine model's values are used then.
struct DominantParameters
{
    bool found = false;
    float drive = 0.0f;
    float character = 0.5f;
    float bias = 0.0f;
    float tone = 0.0f;
};

// One crossfade side of the dominant voice: the dominant algorithm run as a residue or direct voice in front
// of, or blended with, its own three-branch clipper. An algorithm of -1 is the empty set, which leaves the
// drive to the stage's main clipper.
struct ShaperSet
{
    // The seven per-sample inputs the DESTROY path builds: the main signal at the core rate, its 2x pair,
    // the 4500 Hz branch's 2x pair and the lows' 2x pair.
    enum Input
    {
        mainCore = 0,
        main0,
        main1,
        branch0,
        branch1,
        lows0,
        lows1,
        numInputs
    };

    AdaaClipper clipper;
    double sampleRate = 96000.0;
    std::int32_t algorithm = -1;
    const AlgorithmVoicing* row = nullptr;

    // The three Shaper pairs (channel 0 and 1 each) at twice, once and half the core rate; made by prepare.
    struct ShaperPairs;
    std::unique_ptr<ShaperPairs> shapers;

    HalfbandFir23 mainUp, branchUp;
    RepeatedBiquad lowpass, highpass, lowpass4500;

    float heldDirect[2] = {};
    float heldResidue[2] = {};
    std::int32_t halfRateToggle[2] = {};

    float driveGain = 1.0f;
    float compensationGain = 1.0f;
    float driveDb = 0.0f;
    float lastAppliedDriveDb = 0.0f;
    float postTrim = 0.0f;
    float secondHalfWeight = 0.0f;

    float character = 0.5f;
    float bias = 0.0f;
    float tone = 0.0f;
    float smoothing = 0.0f;

    std::uint8_t fresh = 1;

    ShaperSet();
    ~ShaperSet();
    ShaperSet (const ShaperSet&) = delete;
    ShaperSet& operator= (const ShaperSet&) = delete;

    // Message thread: makes and prepares the three Shaper pairs.
    void prepare (double coreRate);

    bool isEmpty() const noexcept { return algorithm < 0; }
    const AlgorithmVoicing& voicing() const noexcept;

    void configure (int newAlgorithm, const DominantParameters& parameters) noexcept;
    void reset() noexcept;

    // Per control update: the set's drive, compensation and trim from the eye depth d; configures its clipper
    // from the stage's record.
    void setDestroyControls (float d, const float (&amounts)[kNumCores], DestroyRecord record) noexcept;

    // Every 32 samples: glides character, bias and tone and reconfigures the running Shaper pair.
    void update (float d, const float (&amounts)[kNumCores], const DominantParameters& parameters) noexcept;

    // One core-rate sample of one channel into two 2x outputs. The empty set drives mainClipper instead.
    void processSample (AdaaClipper& mainClipper, int channel, const float (&inputs)[numInputs], float& out0,
                        float& out1) noexcept;

    void processCategory2 (int channel, const float (&inputs)[numInputs], float& out0, float& out1) noexcept;

#if defined(__SSE2__)
    // Both channels of one core-rate sample, each exactly as processSample gives it; the two 2x outputs come
    // back in float lanes 0 and 1.
    void processStereo (AdaaClipper& mainClipper, const float (&inputs)[2][numInputs], __m128& out0,
                        __m128& out1) noexcept;
#endif

private:
    // The pair the row runs on; null before prepare.
    Shaper* activePair() noexcept;
};

// A glided high-pass (the low cut) or low-pass (the high cut) that confines the drive to the dominant
// DISTORT's band in a multiband scene.
struct BandLimit
{
    std::uint8_t type = 0; // 1: high-pass, 0: low-pass
    std::uint8_t enabled = 0;
    std::uint8_t active = 0;
    float frequency = 0.0f;
    float target = 0.0f;
    float glidePosition = 0.0f;
    float mix = 0.0f;
    RepeatedBiquad filter;
};

struct BandLimitBlock
{
    static constexpr int ringSize = 16;

    double sampleRate = 96000.0;
    float glideStep = 0.0f;
    BandLimit lowCut, highCut;
    float splitRing[2][ringSize] = {};
    std::int32_t splitPosition = 0;
};

void resetBandLimits (BandLimitBlock& block) noexcept;

// Voices a scene's DESTROY cores with its dominant DISTORT algorithm. Two sets crossfade over 10 ms whenever
// the algorithm or the dominant slot changes; drive and tone changes glide inside the running set.
struct DominantVoice
{
    static constexpr std::int32_t neverConfigured = -2;
    static constexpr std::int32_t noVoice = -1;

    AdaaClipper* mainClipper = nullptr;
    ShaperSet sets[2];
    BandLimitBlock bands;
    std::int32_t current = 0;
    std::int32_t previous = 1;
    std::int32_t key = neverConfigured;
    std::uint8_t crossfading = 0;
    std::uint8_t changed = 0;
    float t = 1.0f;
    float gain = 1.0f;
    float crossfadeStep = 0.0f;
    DominantShaperRecord record;
    DominantParameters parameters;

    // Message thread, at the core rate.
    void prepare (double coreRate, AdaaClipper& stageClipper);
    void reset() noexcept;

    // Once per block with the scene's dominant record and the live slot's controls. True when the stage has to
    // re-derive its per-sample controls.
    bool update (const DominantShaperRecord& newRecord, const DominantParameters& liveParameters) noexcept;

    // The DESTROY tone low-pass's end corner for the voice in force.
    float postCorner() const noexcept;

    ShaperSet& currentSet() noexcept { return sets[current]; }
    ShaperSet& previousSet() noexcept { return sets[previous]; }
    const ShaperSet& currentSet() const noexcept { return sets[current]; }
    const ShaperSet& previousSet() const noexcept { return sets[previous]; }

    // A set crossfade runs or the current set holds an algorithm.
    bool isVoicing() const noexcept { return crossfading != 0 || !currentSet().isEmpty(); }

    // The record asks for the band split: a multiband scene of the current voicing.
    bool recordSplitsBands() const noexcept { return record.currentVoicing && record.multiband; }

    // Per sample, before the cores: every 32 samples (or right after a change) the band limits glide toward
    // their targets and the running sets take the latest controls.
    void refresh (int sampleIndex, float d, const float (&amounts)[kNumCores]) noexcept;

    // Per sample and channel in band-split mode: the band part for the cores; the remainder is delayed by the
    // split ring and returned 12 samples later through delayedRemainder.
    float splitBand (int channel, float x, float& delayedRemainder) noexcept;

#if defined(__SSE2__)
    // splitBand for both channels at once, each exactly as the single-channel call gives it.
    void splitBandStereo (const float (&x)[2], float (&band)[2], float (&delayedRemainder)[2]) noexcept;
#endif

    // Per sample, after the cores: split ring, band-limit fades and the set crossfade move on. Nothing moves
    // while no set voices the cores and the bands are not split.
    void advance (bool splitting) noexcept;

    // How much of the DESTROY sound comes from a set that holds no algorithm.
    float emptySetWeight() const noexcept;

private:
    void want (BandLimit& limit, float frequency) noexcept;
    void designLimit (BandLimit& limit) const noexcept;
};

} // namespace kolvaray
