/*
 * Runs one- or two-channel audio up to 1, 2, 4 or 8 times its sample rate and back through a chain
 * of half-band FIR stages, each of which doubles the rate going up and halves it coming down. Call
 * configure, then initProcessing, then for each block processSamplesUp and processSamplesDown. The
 * up call returns a view of an internal buffer, which the caller edits in place and the down call
 * then reads, so both calls of a pair must cover the same number of base-rate samples. Filter
 * histories carry over from block to block until a reset.
 */
#include "engine/runtime/EngineOversampler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

namespace
{
    // The even taps of a half-band filter of 4n + 3 taps: n + 1 outer pairs and the middle tap; every
    // other odd tap is zero.
    void takeHalfband (float transitionWidth, float stopbandDb, std::vector<float>& pairs, float& middle, int& order)
    {
        // Designing the filter and filling the vector allocate memory, so this belongs to setup,
        // not to the audio callback.
        const auto design =
            juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
        const auto taps = (int) design->getFilterOrder() + 1;
        jassert (taps % 4 == 3);
        const float* fir = design->getRawCoefficients();
        const int half = taps / 2;
        order = taps - 1;
        pairs.clear();

        // With 11 taps half is 5, so k takes 0, 2 and 4: three outer taps, each standing for
        // itself and its mirror image, with the middle tap at index 5.
        for (int k = 0; k < half; k += 2)
            pairs.push_back (fir[k]);

        middle = fir[half];
    }

    // The sum of a history's outer tap pairs for output i, in the plain filter's order: from the
    // outermost pair in, starting from zero.
    inline float pairSum (const float* line, int i, int span, const float* pairs, int terms) noexcept
    {
        float out = 0.0f;

        // For those 11 taps span is 5 and terms is 3, so output 0 adds line[0] to line[5], line[1]
        // to line[4] and line[2] to line[3]. Larger indices are newer samples.
        for (int m = 0; m < terms; ++m)
            out += (line[i + m] + line[i + span - m]) * pairs[m];

        return out;
    }

#if defined(__SSE2__)
    // Outputs i to i + 3 in four lanes, each lane the sum pairSum makes.
    inline __m128 pairSum4 (const float* line, int i, int span, const float* pairs, int terms) noexcept
    {
        __m128 out = _mm_setzero_ps();

        for (int m = 0; m < terms; ++m)
        {
            // Both loads ascend: moving to the next output shifts the whole window by one, so the
            // mirrored sample moves forward too, and lane j belongs to output i + j.
            const __m128 pair = _mm_add_ps (_mm_loadu_ps (line + i + m), _mm_loadu_ps (line + i + span - m));
            out = _mm_add_ps (out, _mm_mul_ps (pair, _mm_set1_ps (pairs[m])));
        }

        return out;
    }

    // Outputs i to i + 7 in two registers: two independent sums keep the adder busy.
    inline void pairSum8 (const float* line, int i, int span, const float* pairs, int terms, __m128& a,
                          __m128& b) noexcept
    {
        a = _mm_setzero_ps();
        b = _mm_setzero_ps();

        for (int m = 0; m < terms; ++m)
        {
            const __m128 c = _mm_set1_ps (pairs[m]);
            const float* lo = line + i + m;
            const float* hi = line + i + span - m;
            a = _mm_add_ps (a, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (lo), _mm_loadu_ps (hi)), c));
            b = _mm_add_ps (b, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (lo + 4), _mm_loadu_ps (hi + 4)), c));
        }
    }
#endif
} // namespace

// Filter lengths are fixed here, but the history lines stay unsized until prepare, which must run
// before any processing.
HalfbandStage::HalfbandStage (int channels, const HalfbandStageDesign& design)
    : numChannels (std::clamp (channels, 1, 2))
{
    takeHalfband (design.transitionUp, design.stopbandUpDb, upPairs, upMiddle, upOrder);
    takeHalfband (design.transitionDown, design.stopbandDownDb, downPairs, downMiddle, downOrder);
    upTerms = (int) upPairs.size();
    downTerms = (int) downPairs.size();
}

void HalfbandStage::prepare (int maxInputSamples)
{
    capacity = std::max (maxInputSamples, 1);
    // The buffer holds the high-rate side, two samples per input. Its old contents are not kept
    // and new space is not cleared, which leaves the zeroing to reset.
    buffer.setSize (numChannels, 2 * capacity, false, false, true);

    // The up filter's history holds its 2n + 1 older inputs; the down filter's even phase as many,
    // its odd phase (which only meets the middle tap) n + 1.
    for (int ch = 0; ch < 2; ++ch)
    {
        upLine[ch].assign ((size_t) (upOrder / 2 + capacity), 0.0f);
        downEven[ch].assign ((size_t) (downOrder / 2 + capacity), 0.0f);
        downOdd[ch].assign ((size_t) (downTerms + capacity), 0.0f);
    }

    reset();
}

void HalfbandStage::reset() noexcept
{
    buffer.clear();

    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (upLine[ch].begin(), upLine[ch].end(), 0.0f);
        std::fill (downEven[ch].begin(), downEven[ch].end(), 0.0f);
        std::fill (downOdd[ch].begin(), downOdd[ch].end(), 0.0f);
    }
}

// Splits the interpolator into its two phases: even outputs use the paired taps, odd outputs only
// the middle tap. The result stays in buffer, where processDown later finds it.
void HalfbandStage::processUp (const float* const* input, int c, int numSamples) noexcept
{
    jassert (numSamples <= capacity);
    // Where the assertion is compiled out, the clamp keeps writes inside the lines, and samples
    // beyond capacity are dropped.
    const int n = std::clamp (numSamples, 0, capacity);
    const int span = upOrder / 2;
    const int terms = upTerms;
    const float* pairs = upPairs.data();
    const float middle = upMiddle;

    for (int ch = 0; ch < std::min (c, numChannels); ++ch)
    {
        float* line = upLine[ch].data();
        const float* x = input[ch];
        float* out = buffer.getWritePointer (ch);

        // The filter's gain of 2 goes onto the input, where the plain filter puts it.
        for (int i = 0; i < n; ++i)
            line[span + i] = 2 * x[i];

        int i = 0;

#if defined(__SSE2__)
        const __m128 mid = _mm_set1_ps (middle);

        // The last load of a pass ends at line[span + i + 7], so i + 8 <= n keeps it within the
        // samples just written.
        for (; i + 8 <= n; i += 8)
        {
            __m128 a, b;
            pairSum8 (line, i, span, pairs, terms, a, b);
            // The middle tap needs the input terms places into the window. With span 5 and terms 3
            // that is two samples older than the newest.
            const __m128 oddA = _mm_mul_ps (_mm_loadu_ps (line + i + terms), mid);
            const __m128 oddB = _mm_mul_ps (_mm_loadu_ps (line + i + 4 + terms), mid);
            // Unpacking interleaves the phases in time order: a0, odd0, a1, odd1, then the upper
            // halves.
            _mm_storeu_ps (out + 2 * i, _mm_unpacklo_ps (a, oddA));
            _mm_storeu_ps (out + 2 * i + 4, _mm_unpackhi_ps (a, oddA));
            _mm_storeu_ps (out + 2 * i + 8, _mm_unpacklo_ps (b, oddB));
            _mm_storeu_ps (out + 2 * i + 12, _mm_unpackhi_ps (b, oddB));
        }

        for (; i + 4 <= n; i += 4)
        {
            const __m128 even = pairSum4 (line, i, span, pairs, terms);
            const __m128 odd = _mm_mul_ps (_mm_loadu_ps (line + i + terms), mid);
            _mm_storeu_ps (out + 2 * i, _mm_unpacklo_ps (even, odd));
            _mm_storeu_ps (out + 2 * i + 4, _mm_unpackhi_ps (even, odd));
        }
#endif

        // Finishes the zero to three samples left by the vector loops, or the whole block without
        // SSE2.
        for (; i < n; ++i)
        {
            out[2 * i] = pairSum (line, i, span, pairs, terms);
            out[2 * i + 1] = line[i + terms] * middle;
        }

        // The newest span samples become the next block's history. A block shorter than span makes
        // source and destination overlap, hence memmove.
        std::memmove (line, line + n, (size_t) span * sizeof (float));
    }
}

// Filters and keeps one output per two buffer samples, computing no discarded ones. It consumes
// what buffer holds at the time, including edits made since processUp.
void HalfbandStage::processDown (float* const* output, int c, int numSamples) noexcept
{
    jassert (numSamples <= capacity);
    const int n = std::clamp (numSamples, 0, capacity);
    const int span = downOrder / 2;
    const int terms = downTerms;
    const float* pairs = downPairs.data();
    const float middle = downMiddle;

    for (int ch = 0; ch < std::min (c, numChannels); ++ch)
    {
        float* even = downEven[ch].data();
        float* odd = downOdd[ch].data();
        const float* x = buffer.getReadPointer (ch);
        float* out = output[ch];

        for (int i = 0; i < n; ++i)
        {
            even[span + i] = x[2 * i];
            odd[terms + i] = x[2 * i + 1];
        }

        int i = 0;

#if defined(__SSE2__)
        const __m128 mid = _mm_set1_ps (middle);

        for (; i + 8 <= n; i += 8)
        {
            __m128 a, b;
            pairSum8 (even, i, span, pairs, terms, a, b);
            // odd[i] lies terms samples behind the newest odd one, which is where the middle tap
            // falls when the window ends on an even sample.
            _mm_storeu_ps (out + i, _mm_add_ps (a, _mm_mul_ps (_mm_loadu_ps (odd + i), mid)));
            _mm_storeu_ps (out + i + 4, _mm_add_ps (b, _mm_mul_ps (_mm_loadu_ps (odd + i + 4), mid)));
        }

        for (; i + 4 <= n; i += 4)
        {
            const __m128 sum = pairSum4 (even, i, span, pairs, terms);
            _mm_storeu_ps (out + i, _mm_add_ps (sum, _mm_mul_ps (_mm_loadu_ps (odd + i), mid)));
        }
#endif

        for (; i < n; ++i)
            out[i] = pairSum (even, i, span, pairs, terms) + odd[i] * middle;

        std::memmove (even, even + n, (size_t) span * sizeof (float));
        std::memmove (odd, odd + n, (size_t) terms * sizeof (float));
    }
}

float HalfbandStage::getLatencyInSamples() const noexcept
{
    // Each symmetric filter delays by half its order, counted at this stage's doubled rate.
    return static_cast<float> (upOrder + downOrder) * 0.5f;
}

EngineOversampler::EngineOversampler (int channels) : numChannels (std::clamp (channels, 1, 2)) {}

void EngineOversampler::configure (int stageCount)
{
    stages.clear();
    // Fresh stages have no buffers yet, so both processing calls do nothing until initProcessing
    // sets this again.
    ready = false;

    for (int s = 0; s < std::clamp (stageCount, 0, 3); ++s)
        stages.emplace_back (numChannels, s == 0 ? kFirstHalfbandStage : kLaterHalfbandStage);
}

void EngineOversampler::initProcessing (size_t maximumSamplesBeforeOversampling)
{
    const int block = (int) std::max<size_t> (maximumSamplesBeforeOversampling, 1);
    plain.setSize (numChannels, block, false, false, true);

    // Each stage receives twice the samples of the one before: a block of 512 prepares stages for
    // 512, 1024 and 2048 inputs.
    for (size_t s = 0; s < stages.size(); ++s)
        stages[s].prepare (block << s);

    ready = true;
    reset();
}

void EngineOversampler::reset() noexcept
{
    plain.clear();

    for (auto& stage : stages)
        stage.reset();
}

// The returned block points into internal storage and is valid only until the next call that
// rewrites or resizes it. It is empty before initProcessing. Input must not exceed the prepared
// block size.
juce::dsp::AudioBlock<float>
EngineOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (!ready)
        return {};

    const int c = std::min ((int) input.getNumChannels(), numChannels);
    const int n = (int) input.getNumSamples();
    const float* channels[2] = {};

    // A block of no samples has nothing to point at (JUCE asserts on it) and nothing to run.
    if (n == 0)
        return juce::dsp::AudioBlock<float> (stages.empty() ? plain : stages.back().buffer).getSubBlock (0, 0);

    for (int ch = 0; ch < c; ++ch)
        channels[ch] = input.getChannelPointer ((size_t) ch);

    if (stages.empty())
    {
        jassert (n <= plain.getNumSamples());

        for (int ch = 0; ch < c; ++ch)
            plain.copyFrom (ch, 0, channels[ch], std::min (n, plain.getNumSamples()));

        return juce::dsp::AudioBlock<float> (plain).getSubBlock (0, (size_t) n);
    }

    stages[0].processUp (channels, c, n);

    // Later stages run every channel, as the plain cascade does with its whole buffers.
    for (size_t s = 1; s < stages.size(); ++s)
        stages[s].processUp (stages[s - 1].buffer.getArrayOfReadPointers(), numChannels, n << s);

    return juce::dsp::AudioBlock<float> (stages.back().buffer).getSubBlock (0, (size_t) n << stages.size());
}

// The length of output sets the base-rate sample count, and the stages run in reverse order.
void EngineOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (!ready)
        return;

    const int c = std::min ((int) output.getNumChannels(), numChannels);
    const int n = (int) output.getNumSamples();
    float* channels[2] = {};

    if (n == 0)
        return;

    for (int ch = 0; ch < c; ++ch)
        channels[ch] = output.getChannelPointer ((size_t) ch);

    if (stages.empty())
    {
        for (int ch = 0; ch < c; ++ch)
            std::memcpy (channels[ch], plain.getReadPointer (ch),
                         (size_t) std::min (n, plain.getNumSamples()) * sizeof (float));

        return;
    }

    // Stage s writes n << s samples over the buffer of stage s - 1, whose upsampled contents have
    // already been used. Stopping above zero leaves stage 0 to write straight to the caller.
    for (size_t s = stages.size() - 1; s > 0; --s)
        stages[s].processDown (stages[s - 1].buffer.getArrayOfWritePointers(), numChannels, n << s);

    stages[0].processDown (channels, c, n);
}

float EngineOversampler::getLatencyInSamples() const noexcept
{
    float latency = 0.0f;
    int order = 1;

    for (const auto& stage : stages)
    {
        // Converts each stage's delay to base-rate samples by dividing by 2, 4, then 8. Delays of
        // 10 and 8 in two stages give 5 + 2 = 7; the total may be fractional, and is zero without
        // stages.
        order *= 2;
        latency += stage.getLatencyInSamples() / static_cast<float> (order);
    }

    return latency;
}

} // namespace kolvaray
