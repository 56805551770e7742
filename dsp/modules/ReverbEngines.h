#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kolvaray
{

// Smallest start x 2^k (k >= 0) that holds n samples: every reverb buffer is a power of two, so
// indexing is a mask.
std::uint32_t pow2Size (std::uint32_t n, std::uint32_t start = 8) noexcept;

// The delay line and the allpass every reverb network of REVERB is built from. The room network
// derives from this, so the two read as RoomCore::DelayLine and RoomCore::Allpass there.
struct ReverbPrimitives
{
    // A power-of-two ring; the write index counts up without bound and is always used masked.
    struct DelayLine
    {
        std::vector<float> buffer;
        std::uint32_t mask = 0;
        std::uint32_t writeIndex = 0;

        // Message thread: size must be a power of two (see pow2Size).
        void prepare (std::uint32_t size);
        void clear() noexcept;

        void write (float x) noexcept
        {
            if (buffer.empty())
                return;
            buffer[writeIndex & mask] = x;
            ++writeIndex;
        }

        // The sample written `samplesBack` writes before the newest one, 0 for an empty line.
        float at (std::uint32_t samplesBack) const noexcept
        {
            return buffer.empty() ? 0.0f : buffer[(writeIndex - 1u - samplesBack) & mask];
        }

        // Linear read d samples behind the newest sample (d = 0 is the newest), d limited to
        // 0 .. mask - 2.
        float readFrac (float d) const noexcept
        {
            if (mask < 3u)
                return 0.0f;
            d = juce::jlimit (0.0f, (float) (mask - 2u), d);
            const auto i = (std::uint32_t) d;
            const std::uint32_t idx = (writeIndex - 1u - i) & mask;
            const float a = buffer[idx];
            const float b = buffer[(idx - 1u) & mask];
            return a + (b - a) * (d - (float) i);
        }
    };

    // Schroeder allpass with a delay of exactly `delay` samples.
    struct Allpass
    {
        DelayLine line;
        std::int32_t delay = 2;
        float g = 0.5f;

        float step (float x) noexcept
        {
            const float d = line.readFrac ((float) (delay - 1));
            const float v = x + g * d;
            line.write (v);
            return d - g * v;
        }
    };
};

// The late network's line lengths and allpass pairs, in samples at 48 kHz; the room network uses
// the same tables.
inline constexpr int reverbLineLength[8] = {1237, 1381, 1607, 1811, 2003, 2213, 2411, 2647};
inline constexpr int reverbAllpassLengthA[8] = {67, 83, 103, 127, 149, 173, 197, 211};
inline constexpr int reverbAllpassLengthB[8] = {191, 227, 251, 281, 313, 347, 379, 409};

// Eight-point Hadamard mix in place, scaled by 1 / sqrt 8 so that it keeps energy.
void hadamard8 (float* values) noexcept;

// One early reflection of the algorithmic reverb.
struct ReverbEarlyTap
{
    float timeMs;
    float gain;
    float pan; // -1 left .. +1 right
};

// Constants of an algorithmic reverb engine.
struct ReverbEngineInfo
{
    float basePreDelayMs;
    float rtMin;
    float rtMax;
    float sizeMin;
    float sizeMax;
    float dampHzOpen;
    float dampHzClosed;
    float lowRtMultiplier; // RT60 multiplier of the band below 400 Hz
    float modDepth;        // samples
    float diffuserScale;
    float diffuserCoef;
    float earlyMix;
    float lateMix;
    const ReverbEarlyTap* earlyTaps;
    std::int32_t earlyTapCount;
};

// The engine constants; there is one engine (1), which every engine number gives.
ReverbEngineInfo getReverbEngineInfo (std::int32_t engine) noexcept;

// What the algorithmic reverb reads once per block.
struct ReverbCoreParams
{
    float size = 0.5f;
    float decay = 0.5f;
    float preDelayMs = 0.0f;
    float damp = 0.5f;
    float lowCutHz = 100.0f;
    float highCutHz = 20000.0f;
    float width = 1.0f;
    float coreMix = 1.0f;
    std::int32_t engine = 1;
    float modulationScale = 1.0f;
    float diffusionScale = 1.0f;
    float allpassScale = 1.0f;
    float earlyGain = 1.0f;
};

// Eight modulated lines with two-band damping, a Hadamard mix and two allpasses per line.
class ReverbLateNet
{
public:
    static constexpr int numLines = 8;

    struct Output
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    // Message thread: sizes the lines for lengths up to maxScale times the base lengths.
    void prepare (double sampleRate, float maxScale);

    // Clears the signal; lengths, phases and gains stay.
    void reset() noexcept;

    void configure (float sizeScale, float rt60, float dampHz, float lowMul, float depth, float apScale) noexcept;

    Output process (float inL, float inR) noexcept;

    // Feedback gain of the upper band of line k, for inspection.
    float highGain (int k) const noexcept { return gH[k]; }
    float lowGain (int k) const noexcept { return gL[k]; }

private:
    // The eight lines, and each allpass bank, share one ring with the lines interleaved (sample
    // position * 8 + line), so one sample of all eight is written as two vector stores. Each line
    // keeps the read limit of a ring of its own length, so it reads what a line of its own would.
    std::vector<float> lineRing;
    std::vector<float> allpassRingA;
    std::vector<float> allpassRingB;
    std::uint32_t lineMask = 0;
    std::uint32_t allpassMaskA = 0;
    std::uint32_t allpassMaskB = 0;
    std::uint32_t lineWrite = 0;
    std::uint32_t allpassWrite = 0;
    std::uint32_t allpassOffsetA[numLines] = {};
    std::uint32_t allpassOffsetB[numLines] = {};
    std::int32_t baseA[numLines] = {};
    std::int32_t baseB[numLines] = {};
    float allpassGain = 0.7f;

    alignas (16) float lineLimit[numLines] = {};
    alignas (16) float allpassLimitA[numLines] = {};
    alignas (16) float allpassLimitB[numLines] = {};
    alignas (16) float allpassFracA[numLines] = {};
    alignas (16) float allpassFracB[numLines] = {};
    alignas (16) float s[numLines] = {};
    alignas (16) float aD[numLines] = {};
    alignas (16) float lo[numLines] = {};
    alignas (16) float aX[numLines] = {};
    alignas (16) float gH[numLines] = {};
    alignas (16) float gL[numLines] = {};
    alignas (16) float cur[numLines] = {};
    alignas (16) float tgt[numLines] = {};
    alignas (16) float ph[numLines] = {};
    alignas (16) float inc[numLines] = {};

    float modDepth = 0.0f;
    float ratio = 1.0f;
    double sampleRate = 48000.0;
};

// The algorithmic reverb: pre-delay, early taps, input diffusion, the late network, two wet
// band-limit stages and stereo width.
class ReverbCore
{
public:
    static constexpr int maxEarlyTaps = 18;

    ReverbCore() = default;

    // Message thread: sizes and clears every buffer.
    void prepare (double newSampleRate);

    // Clears the signal; smoothers and tap settings keep their values.
    void reset() noexcept;

    // Up to two channels in place: channel 0 left, channel 1 right; a mono block reads its left
    // channel as both inputs and writes only the left output.
    void process (juce::AudioBuffer<float>& block, const ReverbCoreParams& p) noexcept;

    void updateParams (const ReverbEngineInfo& e, const ReverbCoreParams& p) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    float getPreDelayTarget() const noexcept { return preDelay.getTargetValue(); }

private:
    double rateOrDefault() const noexcept { return sampleRate > 0.0 ? sampleRate : 48000.0; }

    double sampleRate = 48000.0;
    float ratio = 1.0f;

    // Both channels of each line in one ring of (left, right) pairs, so that a read of both at
    // the same delay is one load per tap point. Each keeps the read limit of its own length.
    struct PairRing
    {
        std::vector<float> buffer;
        std::uint32_t mask = 0;
        float limitLeft = 0.0f; // the largest delay a ring of each channel's own length reads
        float limitRight = 0.0f;

        void prepare (std::uint32_t sizeLeft, std::uint32_t sizeRight);
        void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }
    };

    static constexpr int numDiffusers = 4;

    PairRing preDelayRing, earlyRing;
    PairRing diffuserRing[numDiffusers]; // left chain's stage k beside the right chain's stage k
    std::uint32_t preDelayWrite = 0;
    std::uint32_t earlyWrite = 0;
    std::uint32_t diffuserWrite = 0;
    std::uint32_t diffuserOffset[numDiffusers][2] = {};
    float diffuserFrac[numDiffusers][2] = {};
    float diffuserGain = 0.5f;

    float tapDelay[maxEarlyTaps] = {};
    float tapGain[maxEarlyTaps][2] = {}; // left, right
    std::uint32_t tapOffset[maxEarlyTaps] = {};
    float tapFrac[maxEarlyTaps] = {};
    std::int32_t tapCount = 0;

    ReverbLateNet late;

    // Per channel: first high-pass state, first low-pass, second high-pass, second low-pass.
    float filterState[2][4] = {};
    float aLo = 1.0f;
    float aHi = 1.0f;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> preDelay, coreMix, width, early;

public:
    // Set by the module when it cleared this engine while resting, cleared by process.
    bool idle = false;
};

} // namespace kolvaray
