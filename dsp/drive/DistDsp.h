#pragma once

#include "AlignDelay.h"
#include "FracDelay.h"
#include "HalfbandFilters.h"
#include "HarmonicTap.h"
#include "Shaper.h"
#include "dsp/base/ComponentDsp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace kolvaray
{

// Brings the dry signal of a circuit algorithm to the timing and averaging of its
// oversampled, anti-aliased wet path, so the mix does not comb.
struct DryMatch
{
    static constexpr int ringSize = 128;

    void prepare (double newRate);
    void reset() noexcept;
    double filterSample (double v) noexcept;
    float process (float x) noexcept;

    /** process over a block for two matchers at once; the same samples as calling it per channel. */
    static void processStereo (DryMatch& left, DryMatch& right, const float* leftIn, const float* rightIn,
                               float* leftOut, float* rightOut, int numSamples) noexcept;

    std::array<double, ringSize> ring{};
    int writeIndex = 0;
    double rate = 96000.0;
    double previous = 0.0;
    double preDelay = 0.0;
    double latency3 = 0.0;
    double latency4 = 0.0;
    double latency27 = 0.0;
    bool belowHalfbandRate = true;
    bool useFir = false;
    HalfbandIir halfband;
    double k3 = 0.0;
    double t1 = 0.0, t2 = 0.0;
    double k4 = 0.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
};

// Band-limited tape hiss, independent on left and right.
struct TapeHiss
{
    struct Generator
    {
        std::uint32_t state = 0x2545F491u;
        double spare = 0.0;
        bool hasSpare = false;

        double gaussian() noexcept;
    };

    struct Filter
    {
        double b0 = 1.0, b1 = 0.0, a1 = 0.0, s = 0.0;

        double process (double g) noexcept
        {
            const double y = b0 * g + s;
            s = b1 * g - a1 * y;
            return y;
        }
    };

    void prepare (double sampleRate);
    void reseed() noexcept;
    void process (float* channel0, float* channel1, int numSamples, bool midSide, double target) noexcept;

    double rate = 96000.0;
    double rampLength = 1.0;
    double level = 0.0;
    std::int32_t key = -1;
    Generator generators[2];
    Filter filters[2];
};

// Slow wow and flutter of a tape transport: amplitude and timing modulation.
struct TapeMotion
{
    void prepare (double sampleRate);
    void reseed() noexcept;
    void process (float* channel0, float* channel1, int numSamples, bool midSide, double target, double mix) noexcept;
    static double sumOfSines (const double* phases) noexcept;

    double rate = 96000.0;
    double rampLength = 1.0;
    double amount = 0.0;
    std::int32_t key = -1;
    int counter = 0;
    double phasesA[3]{}, phasesB[3]{}, phasesC[3]{}, phasesD[3]{};
    double phaseE = 0.0;
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
    double prevA = 0.0, prevB = 0.0;

private:
    void updateModulators() noexcept;
};

std::uint32_t fmix32 (std::uint32_t h) noexcept;

// The DISTORT module: one shaper per channel with its own dry/wet mix, output gain,
// latency compensation, tape stages and harmonic tap.
class DistDsp : public ComponentDsp
{
public:
    DistDsp();

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    bool needsGlide (const SlotRecord& slot) override;
    void applyStructural (const SlotRecord& slot) override;
    void applyStructuralIfSilent (const SlotRecord& slot) override;
    void processBypassed (juce::AudioBuffer<float>& block, const ProcessContext& ctx) override;
    int getLatencySamples() override;

    static bool isCircuitAlgorithm (int algorithm) noexcept { return Shaper::isCircuitAlgorithm (algorithm); }

    int getAlgorithm() const noexcept { return algorithm; }
    bool isInitialised() const noexcept { return initialised; }
    int getMaxLatency() const noexcept { return maxLatency; }
    int getAlgorithmLatency (int a) const noexcept { return latencyByAlgorithm[(size_t) juce::jlimit (0, 43, a)]; }

    HarmonicTap tap;

private:
    using GainSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    // How the dry path of one algorithm is matched when latency-compensated: a circuit algorithm mixes the
    // matched dry and delays the mix; any other one mixes the raw input delayed by the full
    // latency.
    struct DrySetting
    {
        bool matched = false;
        bool useFir = false;
        double preDelay = 0.0;
        int postDelay = 0;
        // Delay of the fractional stage after the mix: what the matched path falls short of the
        // whole samples counted for it, plus the whole samples it takes off the post delay.
        double pad = 0.0;
    };

    DrySetting drySettingFor (int algorithmIndex) const noexcept;
    void rememberInput (const juce::AudioBuffer<float>& block, int nch, int n) noexcept;
    void replayHistory (const DrySetting& setting, int nch, float driveGain, float comp, float gain, float mix,
                        int wetDelay) noexcept;
    void handOverDry (int previous, int nch) noexcept;
    void runOutgoingDry (const juce::AudioBuffer<float>& block, int nch, int n) noexcept;
    void blendOutgoingDry (juce::AudioBuffer<float>& block, int nch, int n) noexcept;
    void processChunk (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx);
    void takeAlgorithm (const SlotRecord& slot);
    void processTapeMotion (juce::AudioBuffer<float>& block, int n, const SlotRecord& slot, const ProcessContext& ctx,
                            bool tapeOn);
    void processTapeHiss (juce::AudioBuffer<float>& block, int n, const SlotRecord& slot, const ProcessContext& ctx,
                          bool tapeOn);
    void rekeyTape (const SlotRecord& slot, const ProcessContext& ctx) noexcept;
    void mixLatencyMatched (juce::AudioBuffer<float>& block, int nch, int n, float mix) noexcept;
    void mixShaped (float* const* channels, const float* const* shaped, const float* const* dry, int nch, int n,
                    bool makeup, bool smoothedOut, bool latencyMatched, float outTarget, float mix) noexcept;
    static void runFracDelays (std::array<FracDelay, 2>& records, float* const* channels, int nch, int n) noexcept;
    static void moveGain (GainSmoother& smoother, float target, bool snap) noexcept;
    bool clearIfNotFinite (juce::AudioBuffer<float>& block, int nch, int n) noexcept;

    std::array<Shaper, 2> shapers;
    std::array<DryMatch, 2> dryMatch;
    std::array<AlignDelay, 2> circuitAlign, dryAlign, wetAlign;
    juce::AudioBuffer<float> dryScratch{2, 0};
    juce::AudioBuffer<float> wetScratch{2, 0};
    juce::AudioBuffer<float> matchScratch{2, 0};
    // The makeup and output gains per sample while either ramps.
    juce::AudioBuffer<float> gainScratch{2, 0};
    std::array<FracDelay, 2> fracDelay;
    std::array<FracDelay, 2> circuitPad;
    double ironPad = 0.0;
    std::array<std::int32_t, 44> latencyByAlgorithm{};
    std::int32_t maxLatency = 0;
    TapeHiss hiss;
    TapeMotion motion;
    GainSmoother outGain{1.0f}, compGain{1.0f};
    // Recent raw input, so that after an algorithm change the shapers and every delay line start
    // from the state they would have had, had the new algorithm been running all along.
    juce::AudioBuffer<float> inputHistory{2, 0};
    int historyWrite = 0;
    int replayLength = 0;
    bool replayPending = false;
    std::int32_t previousAlgorithm = 0;

    // At Mix 0 the old dry path keeps running for a short crossfade, since two algorithms may
    // match their dry to slightly different timing.
    std::array<DryMatch, 2> outgoingMatch;
    std::array<AlignDelay, 2> outgoingAlign;
    std::array<FracDelay, 2> outgoingPad;
    juce::AudioBuffer<float> outgoingScratch{2, 0};
    DrySetting outgoingSetting;
    int handOverLength = 1;
    int handOverPosition = -1;
    std::int32_t algorithm = 0;
    bool initialised = false;
    bool snapOutGain = true;
    bool snapCompGain = true;
    int preparedBlockSize = 0;
};

} // namespace kolvaray
