#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>

namespace kolvaray
{

// "Mode" of the PHASER, truncated.
namespace PhaserMode
{
    enum : int
    {
        classic = 0,
        still = 1, // "STATIC"
        envelope = 2,
        barber = 3,
        stereo = 4
    };
}

// Allpass stages by "Stages" choice.
constexpr std::int32_t phaserStageTable[5] = {2, 4, 6, 8, 12};

// Stage count for a "Stages" value, truncated and limited to the table.
std::int32_t phaserStageCount (float stagesChoice) noexcept;

// What the PHASER core reads for a block.
struct PhaserSettings
{
    std::int32_t mode = PhaserMode::classic;
    std::int32_t stages = 6;
    std::int32_t shape = 0;     // 0 SINE, 1 TRI, 2 RANDOM
    std::int32_t direction = 0; // 0 UP, 1 DOWN (BARBER)
    float rate = 0.0f;          // Hz
    float centre = 1500.0f;     // Hz
    float depth = 1.0f;
    float feedback = 0.3f;
    float spread = 0.0f; // degrees of lead of the right channel's LFO
    float mix = 1.0f;
    float attack = 5.0f;             // ms
    float release = 150.0f;          // ms
    bool normalisedSections = false; // the allpass sections in the normalised form, with their b coefficient
};

// Four lanes: (voice 0, left), (voice 0, right), (voice 1, left), (voice 1, right), or voices 2 and 3.
struct alignas (16) PhaserLanes
{
    static constexpr int sections = 6;

    float first[sections][4] = {};
    float second[sections][4] = {};
    float output[4] = {};
    float previousOutput[4] = {};

    float twoA[4] = {};
    float twoAStep[4] = {};
    float aSquared[4] = {};
    float aSquaredStep[4] = {};
    float window[4] = {};
    float windowStep[4] = {};
    float b[4] = {};
    float bStep[4] = {};
};

// A chain of 2 to 12 first-order allpasses in second-order sections, with a saturating feedback loop,
// swept by an LFO, an envelope, or in BARBER by four crossfading sawtooth voices. The control maths
// runs every 8 samples and the coefficients move linearly between updates.
struct PhaserCore
{
    static constexpr int tableSize = 513;
    static constexpr float lowestLog2 = 4.321928f;   // 20 Hz
    static constexpr float highestLog2 = 13.965784f; // 16000 Hz
    static constexpr std::uint32_t randomSeed = 625341585u;

    PhaserLanes lanes[2];

    // Per (voice, channel), in lane order.
    float twoATarget[8] = {};
    float aSquaredTarget[8] = {};
    float windowTarget[8] = {};
    float bTarget[8] = {};

    float allpassTable[tableSize] = {};
    float normalisedTable[tableSize] = {};

    double sampleRate = 96000.0;
    double lfoPhase = 0.0; // cycles

    float envelopeLevel = 0.0f;
    float attackFactor = 0.99f;
    float releaseFactor = 0.999f;

    float controlSmoothing = 0.9f;
    float mixStep = 0.001f;
    float smoothedMix = -1.0f;

    float smoothedCentre = 9.64f; // log2 Hz
    float smoothedDepth = 1.8f;   // octaves
    float lfoFactor = 1.0f;
    float centreTarget = 9.64f;
    float lastCentreSeen = -1.0f;
    float liveLog2Frequency = 9.64f;

    float centreGlide[3] = {};
    float depthGlide[3] = {};
    float feedbackGlide[3] = {};
    float rateGlide[3] = {};
    float smoothedRate = 0.4f;
    float glideFactor = 0.9f;

    float feedbackTarget = 0.0f;
    float feedback = 0.0f;
    float feedbackStep = 0.0f;
    float feedbackScaleTarget = 1.0f;
    float feedbackScale = 1.0f;
    float feedbackScaleStep = 0.0f;

    float previousRandom = 0.0f;
    float currentRandom = 0.0f;
    std::uint32_t randomState = randomSeed;

    std::int32_t controlCountdown = 0;
    std::int32_t stageCode = 4; // stage count, plus 100 in BARBER
    float coefficientMargin = 2.0e-7f;

    bool initialised = false;
    bool above200k = false;

    // The settings of the last control update, and whether that update left the control state unchanged.
    PhaserSettings lastControlSettings;
    bool controlSeen = false;
    bool controlStill = false;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void clearSections() noexcept;

    void updateControl (const PhaserSettings& settings) noexcept;

    // True when an update on these settings would leave every control value and target as it is.
    bool controlStandsStill (const PhaserSettings& settings) const noexcept;
    void glideControls (const PhaserSettings& settings) noexcept;
    void setIncrements() noexcept;
    void snapCoefficients() noexcept;
    void stepRandom() noexcept;

    int processBlock (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                      const PhaserSettings& settings) noexcept;

    // processBlock's plain form, with the section count read at run time and every lane value in memory:
    // the reference the fast form is tested against, and the path for section counts it has no form for.
    int processBlockPlain (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                           const PhaserSettings& settings) noexcept;
    // processBlock's form for two to six sections with the back half of the chain one sample behind the front
    // half (plain form otherwise); processBlock picks it where it is the faster.
    int processBlockSkewed (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                            const PhaserSettings& settings) noexcept;
    int processBlockBarber (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                            const PhaserSettings& settings) noexcept;

    // The sine of a whole cycle's fraction, by the seventh-order polynomial of the folded quarter wave.
    static float lfoSine (double cycleFraction) noexcept;

private:
    static constexpr int controlStateSize = 21;

    struct BlockControl;

    bool controlCanRepeat (const PhaserSettings& settings) const noexcept;

    template <int sections, bool normalised>
    int processBlockSkewedWith (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                const PhaserSettings& settings) noexcept;

    template <int sections, bool normalised>
    int processBlockWith (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                          const PhaserSettings& settings) noexcept;

    void computeControl (const PhaserSettings& settings) noexcept;
    static float movedTowards (float value, float target, float step) noexcept
    {
        if (value < target)
            return std::min (value + step, target);
        if (value > target)
            return std::max (value - step, target);
        return value;
    }

    void moveMix (float target) noexcept { smoothedMix = movedTowards (smoothedMix, target, mixStep); }
};

} // namespace kolvaray
