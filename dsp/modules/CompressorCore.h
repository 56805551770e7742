#pragma once

#include "DynamicsBlocks.h"
#include "MultibandUpDown.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

// The compressor's modes; any other value voices as VOCAL.
namespace CompMode
{
    enum : std::int32_t
    {
        drum = 0,
        glue = 1,
        vocal = 2,
        multiband = 3
    };
}

// Everything a CompressorCore needs for one block.
struct CompCoreSettings
{
    std::int32_t mode = CompMode::glue;
    std::int32_t softClipOutput = 0; // 1: soft clip at the ceiling, 0: lookahead brickwall
    float threshold = 0.0f;          // dB
    float ratio = 4.0f;
    std::int32_t ratioClass = 1; // GLUE's ratio: 0 gives 2:1, 1 gives 4:1, 2 gives 10:1
    float attack = 30.0f;        // ms
    float release = 300.0f;      // ms
    float knee = 2.0f;           // dB, DRUM's knee width
    float depth = 0.0f;          // amount of the multiband mode
    float makeup = 0.0f;         // dB
    float mix = 1.0f;
    float outputGain = 0.0f;         // dB
    float ceiling = -0.3f;           // dB
    float clipKnee = 0.35f;          // share of the ceiling
    float lookaheadRelease = 100.0f; // ms
    float lowSplit = 120.0f;         // Hz, multiband mode
    float highSplit = 2500.0f;       // Hz, multiband mode
    float upAmounts[MultibandUpDown::numBands] = {1.0f, 1.0f, 1.0f};
    float downAmounts[MultibandUpDown::numBands] = {1.0f, 1.0f, 1.0f};
    float bandGains[MultibandUpDown::numBands] = {}; // dB
    std::uint8_t automaticMakeup = 0;
    std::uint8_t dualRelease = 1; // GLUE's program-dependent release
};

void initCompCoreSettings (CompCoreSettings& settings) noexcept;

// What a mode makes of the settings at the start of a block.
struct CompVoicing
{
    float windowMs;
    float kneeDb;
    float ratio;
    float attackMs; // -1: the settings' attack
    bool dualRelease;
    float fastReleaseMs;
    float slowReleaseMs;
};

CompVoicing compVoicingFor (const CompCoreSettings& settings) noexcept;

// Static gain reduction in dB (positive) of a level x against a threshold, with a quadratic knee of
// the given width in dB centred on the threshold.
float kneeGainReduction (float x, float threshold, float knee, float ratio) noexcept;

// The compressor engine of COMP and OTT: a feed-forward RMS compressor in three voicings or the
// three-band upward/downward compressor, then makeup and output gain, a soft clip or a lookahead
// brickwall at a ceiling, and a dry/wet mix against a dry signal delayed to match.
class CompressorCore
{
public:
    CompressorCore();

    // Message thread: allocates the lookahead stage and the dry delay lines.
    void prepare (double sampleRate);

    // Clears detectors, delay lines and block results; the gain ramps keep their values.
    void reset() noexcept;

    // Up to two channels in place; a block without samples or channels changes nothing.
    void process (juce::AudioBuffer<float>& buffer, const CompCoreSettings& settings) noexcept;

    // Samples the dry path is delayed by with the lookahead output.
    int getLookaheadDelay() const noexcept { return lookahead.getLookahead() - 1; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Results of the last block.
    float largestReduction = 0.0f;       // dB, gain stage and output stage together
    float largestOutputReduction = 0.0f; // dB, output stage alone
    float outputPeak = 0.0f;
    bool outputStageActive = false;
    float bandGains[MultibandUpDown::numBands] = {}; // dB, multiband mode
    float strongestBandGain = 0.0f;                  // dB, signed

    MultibandUpDown multiband;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void configure (const CompCoreSettings& settings) noexcept;
    forcedinline float detect (float x0, float x1) noexcept;

    // The sample loop, one copy per channel count, output stage and whether any ramp moves in the block, so
    // none of them is asked per sample.
    template <bool stereo, bool softClip, bool steady>
    void run (float* ch0, float* ch1, int n, float ceiling, float clipKnee, bool multibandMode) noexcept;

    double sampleRate = 48000.0;

    float envelope = 0.0f;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float meanSquare = 0.0f;

    std::int32_t lastSoftClipOutput = -1;
    std::int32_t lastMode = CompMode::glue;

    LookaheadGain lookahead;

    // Length 1 until prepared: a ring of one passes every sample straight on.
    std::vector<float> dryLines[2] = {std::vector<float> (1, 0.0f), std::vector<float> (1, 0.0f)};
    std::int32_t dryIndex[2] = {};

    Ramp makeupRamp, outputRamp, mixRamp, depthRamp;

    float smoothedLowSplit = 120.0f;
    float smoothedHighSplit = 2500.0f;

    // This block's voicing and coefficients, set by process before the samples run.
    CompVoicing voicing{};
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float fastReleaseCoefficient = 0.0f;
    float slowReleaseCoefficient = 0.0f;
    float windowCoefficient = 0.0f;
    float lookaheadReleaseCoefficient = 0.0f;
    float threshold = 0.0f;
    bool stereo = false;

    JUCE_DECLARE_NON_COPYABLE (CompressorCore)
};

} // namespace kolvaray
