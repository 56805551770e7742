#include "ClipDsp.h"

#include "DynamicsBlocks.h"
#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

namespace
{
    constexpr float maxDriveDb = 36.0f;

    // Whether softKneeClip at this ceiling and knee is the hard clip: for every x it is then x within
    // +-ceiling, the nearer bound outside, and the ceiling for a NaN.
    bool isHardClip (float ceiling, float knee) noexcept
    {
        const float kneeStart = (1.0f - std::clamp (knee, 0.0f, 1.0f)) * ceiling;
        return ceiling > 0.0f && ceiling - kneeStart <= 1e-6f;
    }

#if defined(__SSE2__)
    // The plain slot's loop for a hard clip, four samples at a time and with no branch on the signal: min and
    // max against the ceiling give softKneeClip's result in every lane (min_ps returns its second operand for
    // a NaN, so a NaN reads the ceiling), the drive ramp is the same sum per sample (x 1 changes nothing), and
    // max_ps with the running peak second skips a NaN as std::max does. Returns the samples it did.
    int hardClipLanes (float* data, int n, float startDrive, float drive, float step, float ceiling, float& inputPeak,
                       float& outputPeak) noexcept
    {
        const __m128 high = _mm_set1_ps (ceiling);
        const __m128 low = _mm_set1_ps (-ceiling);
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 start = _mm_set1_ps (startDrive);
        const __m128 stepLanes = _mm_set1_ps (step);
        __m128 inPeak = _mm_setzero_ps(), outPeak = _mm_setzero_ps();

        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const float j = (float) (i + 1);
            const __m128 gain =
                step == 0.0f
                    ? _mm_set1_ps (drive)
                    : _mm_add_ps (start, _mm_mul_ps (_mm_setr_ps (j, j + 1.0f, j + 2.0f, j + 3.0f), stepLanes));
            const __m128 x = _mm_mul_ps (_mm_loadu_ps (data + i), gain);
            const __m128 y = _mm_max_ps (_mm_min_ps (x, high), low);
            _mm_storeu_ps (data + i, y);
            inPeak = _mm_max_ps (_mm_and_ps (x, magnitude), inPeak);
            outPeak = _mm_max_ps (_mm_and_ps (y, magnitude), outPeak);
        }

        const auto largest = [] (__m128 v)
        {
            v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)));
            v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
            return _mm_cvtss_f32 (v);
        };
        inputPeak = std::max (inputPeak, largest (inPeak));
        outputPeak = std::max (outputPeak, largest (outPeak));
        return i;
    }
#endif
} // namespace

void ClipDsp::prepare (double newSampleRate, int maxBlockSize)
{
    blendAttackStep = 0.0625f;
    blendReleaseStep = (float) (1.0 / (0.005 * newSampleRate));
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void ClipDsp::reset()
{
    lastDrive = -1.0f;
    previous[0] = previous[1] = 0.0f;
    blend[0] = blend[1] = 0.0f;
    ComponentDsp::reset();
}

float ClipDsp::clipAntiAliased (float x, int channel, float ceiling, float knee) noexcept
{
    const float p = previous[channel];
    previous[channel] = x;

    const float kneeStart = (1.0f - std::clamp (knee, 0.0f, 1.0f)) * ceiling;
    const float width = ceiling - kneeStart;

    float& b = blend[channel];
    if (std::abs (x) > kneeStart || std::abs (p) > kneeStart)
        b = std::min (b + blendAttackStep, 1.0f);
    else
        b = std::max (b - blendReleaseStep, 0.0f);

    const float y0 = softKneeClip (x, ceiling, knee);
    if (!(b > 0.0f && width > 1.0e-6f))
        return y0;

    const double dx = (double) x - (double) p;
    float ya;
    if (std::abs (dx) > 1.0e-6)
        ya = (float) ((softKneeClipIntegral (x, kneeStart, width) - softKneeClipIntegral (p, kneeStart, width)) / dx);
    else
        ya = softKneeClip ((p + x) * 0.5f, ceiling, knee);

    return y0 + (ya - y0) * b;
}

void ClipDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    const bool capturing = tap.beginBlock (block, n, ctx.midSide);

    const float ceilingDb = slot.params[ceilingParam];
    const float ceiling = ceilingDb <= -100.0f ? 0.0f : std::pow (10.0f, ceilingDb * 0.05f);
    const float inputDb = slot.params[inputParam];
    const float drive = inputDb >= 0.0f ? std::pow (10.0f, std::min (inputDb, maxDriveDb) * 0.05f) : 1.0f;
    const float knee = slot.params[kneeParam];

    if (lastDrive < 0.0f)
        lastDrive = drive;
    const float startDrive = lastDrive;
    const float step = (drive - startDrive) / (float) (n < 2 ? 1 : n);

    float blockInputPeak = 0.0f;
    float blockOutputPeak = 0.0f;

    const int channels = std::min (block.getNumChannels(), 2);
    const bool antiAliased = slot.behaviour.clipAntiAliased;
    [[maybe_unused]] const bool laneLoop = !antiAliased && isHardClip (ceiling, knee);
    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getWritePointer (ch);
        int done = 0;
#if defined(__SSE2__)
        if (laneLoop)
            done = hardClipLanes (data, n, startDrive, drive, step, ceiling, blockInputPeak, blockOutputPeak);
#endif
        for (int j = done + 1; j <= n; ++j)
        {
            const float gj = step == 0.0f ? drive : startDrive + (float) j * step;
            float x = data[j - 1];
            if (gj != 1.0f)
                x *= gj;

            const float y = antiAliased ? clipAntiAliased (x, ch, ceiling, knee) : softKneeClip (x, ceiling, knee);

            data[j - 1] = y;
            blockInputPeak = std::max (blockInputPeak, std::abs (x));
            blockOutputPeak = std::max (blockOutputPeak, std::abs (y));
        }
    }

    lastDrive = drive;
    inputPeak.store (blockInputPeak, std::memory_order_relaxed);
    outputPeak.store (blockOutputPeak, std::memory_order_relaxed);
    clipReduction.store ((blockInputPeak > blockOutputPeak && blockOutputPeak > 0.0f)
                             ? 20.0f * std::log10 (blockInputPeak / blockOutputPeak)
                             : 0.0f,
                         std::memory_order_relaxed);

    if (capturing)
        tap.endBlock (block, n, ctx.midSide, startDrive, drive, 0.0f, true);
}

float ClipDsp::getMeter()
{
    return clipReduction.load (std::memory_order_relaxed);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<ClipDsp>();

} // namespace kolvaray
