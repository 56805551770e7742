#pragma once

#include "DynamicsTaps.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

#include <cstdint>

namespace kolvaray
{

// Fast (1 ms / 20 ms) and slow (20 ms / 300 ms) peak followers of one signal.
struct TransientEnvelopes
{
    float fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f;
    float fast = 0.0f, slow = 0.0f;

    void setCoefficients (double sampleRate) noexcept;

    void follow (float p) noexcept
    {
        fast = (fast - p) * (p > fast ? fastAttack : fastRelease) + p;
        slow = (slow - p) * (p > slow ? slowAttack : slowRelease) + p;
    }

    // Fast over slow in dB; 0 where both are below about -100 dBFS.
    float ratioDb() const noexcept;
};

// Transient shaper: the fast-to-slow ratio in dB, scaled by ATTACK where the fast envelope leads and by
// SUSTAIN where it trails, limited to +-15 dB, smoothed over 0.5 ms and applied with the mix inside the gain.
struct TransientCore
{
    double sampleRate = 48000.0;
    TransientEnvelopes envelopes;
    float smoothing = 0.0f;
    float gain = 1.0f;
    float target = 1.0f;
    float lastMix = -1.0f;
    std::int32_t countdown = 0;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, float attack, float sustain, float mix) noexcept;
};

// TRANSIENT: mixes itself. Its scope tap's third lane carries the detector's ratio in dB.
class TransientDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        attackParam = 0,
        sustainParam,
        mixParam
    };
    static_assert (namesEveryRow (moduleParams::transient,
                                  {{attackParam, "Atk"}, {sustainParam, "Sus"}, {mixParam, "Mix"}}),
                   "the positions must name the rows of the TRANSIENT's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;

    ScopeTap tap;

    // Follows the input only while a card listens, so the core's state never depends on a reader.
    struct TapDetector
    {
        TransientEnvelopes envelopes;
        float lastValueDb = 0.0f;
    } tapDetector;

    TransientCore core;
};

} // namespace kolvaray
