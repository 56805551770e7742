#pragma once

#include "DriveTables.h"
#include "HalfbandFilters.h"

#include <cstdint>
#include <vector>

namespace kolvaray
{

// First-order antiderivative anti-aliasing memory. A cleared valid flag makes
// the next sample re-derive the previous antiderivative from the stored input.
struct AntiAliasMemory
{
    double previousInput = 0.0;
    double previousAntiderivative = 0.0;
    std::uint8_t valid = 0;

    void clear() noexcept { *this = {}; }
};

struct FormantFilter
{
    double g = 0.01;
    double k = 0.25;
    double h = 1.0;
    double s1 = 0.0;
    double s2 = 0.0;
};

// The state-heavy algorithms of a Shaper: the anti-aliased folds (14..16) and
// TEAR (37), PHASE WARP (38), VOWEL GROWL (39) and DISPERSE FOLD (40). These
// four take the drive level into account: it sets feedback, depth or resonance.
class ShaperAuxStage
{
public:
    static constexpr int disperseSections = 12;
    static constexpr int disperseTaps = disperseSections + 1;

    ShaperAuxStage();

    // Message thread: sizes the feedback buffer and designs the rate-dependent
    // parts; rateFactorValue is the preparing thread's rate factor.
    void prepare (double sampleRate, double rateFactorValue);

    void setAlgorithm (int newAlgorithm, float newCharacter, float newBias);
    void setDriveDb (float dB);
    void configure();
    void reset();
    // Puts algorithm, character, bias and drive back to their construction
    // values, so the next configuration recomputes everything.
    void restoreConstructionControls() noexcept;

    float fold (float u) noexcept;
    float process (float u) noexcept;

    int getAlgorithm() const noexcept { return algorithm; }
    float getDriveDb() const noexcept { return driveDb; }
    float getCharacter() const noexcept { return character; }
    int getBufferLength() const noexcept { return (int) tearBuffer.size(); }
    double getTearTargetDelay() const noexcept { return targetDelay; }
    double getTearDelay() const noexcept { return delay; }
    float getTearTargetFeedback() const noexcept { return targetFeedback; }
    float getPhaseWarpDepth() const noexcept { return depth; }
    float getMaxPhaseStep() const noexcept { return maxStep; }
    double getFoldGain() const noexcept { return foldGain; }
    int getDisperseTap() const noexcept { return tap; }
    double getFormantFrequency (int index) const noexcept;

private:
    float processTear (float u) noexcept;
    float processPhaseWarp (float u) noexcept;
    float processVowel (float u) noexcept;
    float processDisperse (float u) noexcept;
    void updateTearInterpolation() noexcept;

    double rate = 96000.0;
    int algorithm = 37;
    int configuredAlgorithm = -1;
    float character = 0.5f;
    float bias = 0.0f;
    float driveDb = 0.0f;
    float configuredCharacter = -1.0f;
    float configuredDrive = -1.0f;
    float configuredBias = 99.0f;
    float inverseDrive = 1.0f;

    double foldGain = 1.0;
    AntiAliasMemory foldMemory;

    std::vector<float> tearBuffer;
    int mask = 15;
    int writeIndex = 0;
    int integerDelay = 4;
    double delay = 100.0;
    double targetDelay = 100.0;
    float feedback = 0.2f;
    float targetFeedback = 0.2f;
    float loopLowpass = 0.5f;
    float dcPole = 0.999f;
    float glide = 0.001f;
    float lowpassState = 0.0f;
    float previousLowpass = 0.0f;
    float highpassState = 0.0f;
    float interpolation[4]{};
    std::uint8_t firstConfigure = 1;
    // Set by reset so the next sample recomputes the read taps even when the
    // delay already sits on its target.
    std::uint8_t interpolationStale = 1;
    AntiAliasMemory tearOutputMemory;
    double tearTanhBias = 0.0;
    float halfDriveGain = 1.0f;

    PolyphaseHalfband splitter;
    float phase = 0.0f;
    float followState = 0.0f;
    float clipState = 0.0f;
    float followStep = 0.1f;
    float clipStep = 0.1f;
    float depth = 0.0f;
    float maxStep = 3.0f;

    FormantFilter formants[2];
    AntiAliasMemory vowelInputMemory;
    double vowelTanhBias = 0.0;

    double a1 = 0.0;
    double a2 = 0.0;
    double disperseS1[disperseSections]{};
    double disperseS2[disperseSections]{};
    float weights[disperseTaps]{};
    int tap = 7;
    float progress = 1.0f;
    float crossfadeLength = 480.0f;
    std::uint8_t disperseFirstConfigure = 1;
};

} // namespace kolvaray
