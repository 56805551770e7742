#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

// The DESTROY drive settings handed to AdaaClipper::configure, in the order the controls build them.
struct DestroyRecord
{
    double k = 1.0;             // drive gain
    double b = 0.0;             // bias
    double m = 0.0;             // hard-clip blend
    double scale = 1.0;         // A
    double positiveLimit = 1.0; // upper bound of the positive clip level
    double negativeLimit = 1.0; // upper bound of the negative clip level
    double foldMix = 0.0;
    double deadZone = 0.0;
    double foldFrequency = 0.0; // w
    double k2 = 1.0;            // lows branch gain
    double b2 = 0.0;            // lows branch bias
    double lowsLevel = 0.0;
    double lowsFactor = 1.0;
};

// Three-branch clipper with first-order antiderivative anti-aliasing: a biased tanh blended with its
// hard-clipped scaled form (main), a sine fold (fold) and a second biased tanh for the split-off lows.
struct AdaaClipper
{
    enum class Branch
    {
        main,
        fold,
        lows
    };

    struct Memory
    {
        double previousInput[2] = {};
        double previousAntiderivative[2] = {};
        std::uint8_t noPrevious[2] = {1, 1};
    };

    void configure (const DestroyRecord& record) noexcept;
    void resetMemory() noexcept;

    // One sample of one channel: e feeds the main branch, q the fold branch, l the lows branch.
    float process (int channel, double e, double q, double l) noexcept;

    // As process, with the main branch's result crossfaded toward an outside value y by t (0..1).
    float processBlend (int channel, double y, double t, double e, double q, double l) noexcept;

#if defined(__SSE2__)
    // Both channels at once, channel 0 in lane 0 and channel 1 in lane 1 of each input; the two results come
    // back in float lanes 0 and 1 (the upper lanes zero). Each lane is what process or processBlend gives for
    // its channel, bit for bit.
    __m128 processStereo (__m128d e, __m128d q, __m128d l) noexcept;
    __m128 processBlendStereo (__m128d y, double t, __m128d e, __m128d q, __m128d l) noexcept;
#endif

    double step (Memory& memory, int channel, double x, Branch branch) noexcept;
    double antiderivative (double x, Branch branch) const noexcept;
    double curve (double x, Branch branch) const noexcept;

    // Antiderivative of tanh(k x + b) - tanh(b) that neither overflows nor loses the small-x terms.
    double logCoshTerm (double x) const noexcept
    {
        return logCoshTerm (x, k, b, tanhB);
    }
    static double logCoshTerm (double x, double gain, double bias, double tanhBias) noexcept;

    double k = 1.0, b = 0.0, tanhB = 0.0, w = 0.0, m = 0.0, foldMix = 0.0, deadZone = 0.0, scale = 1.0;
    double positiveClip = 0.98, negativeClip = 0.98;
    double xNeg = -1.0, xPos = 1.0;
    double fNeg = 0.0, fPos = 0.0;
    double k2 = 1.0, b2 = 0.0, tanhB2 = 0.0, lowsMix = 0.0;

    Memory mainMemory, foldMemory, lowsMemory;

private:
    // logCosh is logCoshTerm (u), which the caller has at hand.
    double hardAntiderivative (double u, double logCosh) const noexcept;
    double shapedInput (double x) const noexcept;
    static void storeOnly (Memory& memory, int channel, double x) noexcept;
    static void holdSmallStep (Memory& memory, int channel, double x, double previous) noexcept;

    // step, antiderivative and curve with the branch fixed at compile time.
    template <Branch branch> double stepOn (Memory& memory, int channel, double x) noexcept;
    template <Branch branch> double antiderivativeOf (double x) const noexcept;
    template <Branch branch> double curveOf (double x) const noexcept;

#if defined(__SSE2__)
    // The lane forms of stepOn and antiderivativeOf; antiderivativePair evaluates only the lanes set in lanes.
    template <Branch branch> __m128d stepPair (Memory& memory, __m128d x) noexcept;
    template <Branch branch> __m128d antiderivativePair (__m128d x, int lanes) const noexcept;
    __m128d shapedPair (__m128d x) const noexcept;
    static void storeOnlyPair (Memory& memory, __m128d x) noexcept;
    // The fold and lows branches added to the main branch's weighted output, narrowed to float.
    __m128 addFoldAndLowsPair (__m128d out, __m128d q, __m128d l) noexcept;
#endif
};

// 23-tap windowed-sinc halfband FIR used as a 2x interpolator and decimator. An interpolator
// followed by a decimator delays the low-rate signal by 11 samples.
class HalfbandFir23
{
public:
    static constexpr int evenTaps = 12;
    static constexpr int oddHistory = 7;

    struct Pair
    {
        float y0 = 0.0f;
        float y1 = 0.0f;
    };

    HalfbandFir23() noexcept;

    void reset() noexcept;

    // Two output samples per input, y0 first; their average DC gain is 1.
    Pair upsample (int channel, float x) noexcept;

    // One output from two inputs, a the earlier.
    float downsample (int channel, float a, float b) noexcept;

    // Both channels at once, each exactly as the single-channel call would give it. After single-channel calls
    // the second channel's history is first moved into step with the first's.
    void upsampleStereo (const float (&x)[2], Pair (&out)[2]) noexcept;
    void downsampleStereo (const float (&a)[2], const float (&b)[2], float (&out)[2]) noexcept;

#if defined(__SSE2__)
    // The same with the channels in lanes 0 and 1 (lanes 2 and 3 of the inputs are ignored), for callers whose
    // signal is already in a register.
    void upsampleStereo (__m128 x, __m128& y0, __m128& y1) noexcept;
    __m128 downsampleStereo (__m128 a, __m128 b) noexcept;
#endif

    // The 12 even taps, then the centre tap.
    float getCoefficient (int index) const noexcept
    {
        return coefficients[index];
    }

private:
    // Each history is held twice over, newest first from its position, so the taps always read one
    // contiguous window and nothing shifts; the two channels sit side by side for the stereo calls.
    struct History
    {
        float interpolator[2 * evenTaps][2]{};
        float even[2 * evenTaps][2]{};
        float odd[2 * oddHistory][2]{};
        std::int32_t interpolatorPosition[2] = {};
        std::int32_t evenPosition[2] = {};
        std::int32_t oddPosition[2] = {};
    };

    float coefficients[evenTaps + 1]{};
#if defined(__SSE2__)
    // The same taps, each already in all four lanes (the centre tap doubled for the interpolator's odd output
    // after it), so that the stereo calls multiply straight from memory.
    alignas (16) float coefficientLanes[evenTaps + 2][4]{};
#endif
    History history;
};

// Second-order Butterworth sections designed in double and kept in single precision.
void butterworthLowpass (double sampleRate, double frequency, float (&b)[3], float (&a)[2]) noexcept;
void butterworthHighpass (double sampleRate, double frequency, float (&b)[3], float (&a)[2]) noexcept;

// A single-precision transposed direct form II section with two channel states.
struct FloatSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1[2] = {};
    float s2[2] = {};

    void setCoefficients (const float (&b)[3], const float (&a)[2]) noexcept;
    void designButterworth (double sampleRate, double frequency, bool highPass) noexcept;
    void clear() noexcept;

    float process (int channel, float x) noexcept
    {
        const float y = b0 * x + s1[channel];
        s1[channel] = b1 * x - a1 * y + s2[channel];
        s2[channel] = b2 * x - a2 * y;
        return y;
    }
};

// One or two passes through the same double-precision section; two Butterworth passes give a
// fourth-order Linkwitz-Riley response.
struct RepeatedBiquad
{
    static constexpr int maxSections = 2;

    void design (double sampleRate, double frequency, bool highPass, int count) noexcept;
    void clear() noexcept;
    float processSample (int channel, float x) noexcept;

#if defined(__SSE2__)
    // Both channels at once, in float lanes 0 and 1: each lane is processSample's result for its channel.
    __m128 processPair (__m128 x) noexcept;
#endif

    std::int32_t count = 1;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double state[2][maxSections][2]{};
};

} // namespace kolvaray
