/*
 * Runs the core stage at a half or a quarter of the block's rate, or straight on the block when no
 * reduction is set. The signal goes down through one or two half-band filters, outer stage first,
 * through the core with a thinned-out depth curve, and back up in reverse order into the same
 * block. intermediate[s] holds the low-rate side of stages[s] in both directions. Filter histories
 * carry over between blocks, and prepareCoreResampler must have sized everything before the first
 * block.
 */
#include "engine/runtime/CoreResampler.h"

#include "engine/runtime/CoreStage.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace kolvaray
{

namespace
{
    constexpr float narrowWidth = 0.25f;
    constexpr float wideWidth = 0.375f;
    // Delay of the core alone, counted in samples at the core's rate.
    constexpr int coreStageLatency = 12;

    int tableLength (int stage)
    {
        return (int) halfbandCoefficients (stage == 0 ? narrowWidth : wideWidth).size();
    }

    // Halves c channels of numIn samples from in into out.
    void decimate (ResamplerStage& stage, const float* const* in, float* const* out, int channels, int numIn) noexcept
    {
        const int n = (int) stage.coefficients.size();
        const float* c = stage.coefficients.data();
        const int centre = (n - 1) / 2;

        for (int ch = 0; ch < channels; ++ch)
        {
            float* h = stage.decimationHistory[ch].data();
            int p = stage.decimationPosition[ch];

            for (int i = 0; i < numIn / 2; ++i)
            {
                for (int k = 0; k < 2; ++k)
                {
                    const float x = in[ch][2 * i + k];
                    // Each sample is written twice, n apart, so the last n samples can be read in
                    // one run without wrapping.
                    h[p] = x;
                    h[p + n] = x;
                    p = p + 1 < n ? p + 1 : 0;
                }

                // The window h[p .. p + n - 1] runs oldest to newest.
                const float* newest = h + p + n - 1;
                float sum = 0.0f;

                // Apart from the centre, only even taps of a half-band filter count: for n = 7
                // these are 0, 2, 4 and 6, with 0.5 at centre 3.
                for (int k = 0; k < n; k += 2)
                    sum += c[k] * newest[-k];

                out[ch][i] = sum + 0.5f * newest[-centre];
            }

            stage.decimationPosition[ch] = p;
        }
    }

    // Doubles c channels of numIn samples from in into out.
    void interpolate (ResamplerStage& stage, const float* const* in, float* const* out, int channels,
                      int numIn) noexcept
    {
        const int n = (int) stage.coefficients.size();
        const int length = (n + 1) / 2;
        // How many inputs back the centre tap reaches: for n = 7, length is 4 and oddTap is 1.
        const int oddTap = (n - 3) / 4;
        const float* c = stage.coefficients.data();

        for (int ch = 0; ch < channels; ++ch)
        {
            float* h = stage.interpolationHistory[ch].data();
            int p = stage.interpolationPosition[ch];

            for (int i = 0; i < numIn; ++i)
            {
                const float x = in[ch][i];
                h[p] = x;
                h[p + length] = x;
                p = p + 1 < length ? p + 1 : 0;

                const float* newest = h + p + length - 1;
                float sum = 0.0f;

                for (int j = 0; j < length; ++j)
                    sum += c[2 * j] * newest[-j];

                // Doubling makes up for the zeros that up-sampling puts between inputs. The odd
                // output meets only the centre tap, and 2 x 0.5 leaves a plain delayed input.
                out[ch][2 * i] = 2.0f * sum;
                out[ch][2 * i + 1] = newest[-oddTap];
            }

            stage.interpolationPosition[ch] = p;
        }
    }
} // namespace

std::vector<float> designHalfbandTable (float transitionWidth)
{
    auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, -90.0f);
    const float* raw = design->getRawCoefficients();
    return std::vector<float> (raw, raw + design->getFilterOrder() + 1);
}

const std::vector<float>& halfbandCoefficients (float transitionWidth)
{
    // Both tables are designed and allocated on the first call, whichever width is asked for; the
    // 0.3 below merely separates the two widths.
    static const std::vector<float> narrow = designHalfbandTable (narrowWidth);
    static const std::vector<float> wide = designHalfbandTable (wideWidth);
    return transitionWidth < 0.3f ? narrow : wide;
}

std::int32_t coreResamplerLatency (int factor)
{
    if (factor < 2)
        return coreStageLatency;

    int latency = coreStageLatency;

    // Works outward from the core: each stage doubles the delay so far and adds that of its two
    // filters, less one sample because decimate ends on the second sample of a pair. With 7 taps,
    // 12 becomes 2 x 12 + 6 - 1 = 29.
    for (int s = 0; s < 2 && 2 * (1 << s) <= factor; ++s)
        latency = (latency + ((tableLength (s) - 1) / 4) * 2) * 2 + 1;

    return latency;
}

void clearResamplerStage (ResamplerStage& stage) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (stage.decimationHistory[ch].begin(), stage.decimationHistory[ch].end(), 0.0f);
        std::fill (stage.interpolationHistory[ch].begin(), stage.interpolationHistory[ch].end(), 0.0f);
        stage.decimationPosition[ch] = 0;
        stage.interpolationPosition[ch] = 0;
    }
}

void clearSceneFilters (CoreResampler& resampler) noexcept
{
    for (auto& stage : resampler.stages)
        clearResamplerStage (stage);
}

void prepareCoreResampler (CoreResampler& resampler, int decimation, int engineBlockSize)
{
    if (decimation == 4)
    {
        resampler.factor = 4;
        resampler.stageCount = 2;
    }
    else if (decimation == 2)
    {
        resampler.factor = 2;
        resampler.stageCount = 1;
    }
    else
    {
        // Any other decimation value runs the core at the full rate.
        resampler.factor = 1;
        resampler.stageCount = 0;
    }

    for (int s = 0; s < 2; ++s)
    {
        auto& stage = resampler.stages[s];
        stage.coefficients = halfbandCoefficients (s == 0 ? narrowWidth : wideWidth);
        const size_t n = stage.coefficients.size();

        for (int ch = 0; ch < 2; ++ch)
        {
            stage.decimationHistory[ch].assign (2 * n, 0.0f);
            stage.interpolationHistory[ch].assign (2 * ((n + 1) / 2), 0.0f);
        }

        clearResamplerStage (stage);
    }

    // Half the engine block is what the outermost stage produces; at factor 4 the inner stage
    // needs only half of that.
    const int half = std::max (1, engineBlockSize / 2);

    for (auto& buffer : resampler.intermediate)
    {
        buffer.setSize (2, half, false, true, false);
        buffer.clear();
    }

    resampler.control.assign ((size_t) half, 0.0f);
}

void processCoreResampled (CoreResampler& resampler, CoreStage& stage, juce::AudioBuffer<float>& block,
                           const float* depth) noexcept
{
    const int channels = std::min (block.getNumChannels(), 2);
    const int samples = block.getNumSamples();

    if (resampler.stageCount <= 0)
    {
        processCoreStage (stage, block, depth);
        return;
    }

    const int coreSamples = samples / resampler.factor;

    // A block too short for one core sample, or with more core samples than the control buffer
    // holds, is left untouched.
    if (channels == 0 || coreSamples <= 0 || coreSamples > (int) resampler.control.size())
        return;

    float* const* blockChannels = block.getArrayOfWritePointers();
    int length = samples;

    // At factor 4, 512 samples become 256 in intermediate[1] and then 128 in intermediate[0].
    for (int s = resampler.stageCount - 1; s >= 0; --s)
    {
        const float* const* in =
            s == resampler.stageCount - 1 ? blockChannels : resampler.intermediate[s + 1].getArrayOfReadPointers();
        decimate (resampler.stages[s], in, resampler.intermediate[s].getArrayOfWritePointers(), channels, length);
        length /= 2;
    }

    // Takes the last depth of each group, indices 3, 7, 11 and so on at factor 4, just as
    // decimate's window ends on the last sample of its pair.
    for (int j = 0; j < coreSamples; ++j)
        resampler.control[(size_t) j] = depth[(j + 1) * resampler.factor - 1];

    juce::AudioBuffer<float> core (resampler.intermediate[0].getArrayOfWritePointers(), channels, coreSamples);
    processCoreStage (stage, core, resampler.control.data());

    // length starts at the core's sample count and doubles with each stage, back to the full
    // block.
    for (int s = 0; s < resampler.stageCount; ++s)
    {
        float* const* out =
            s == resampler.stageCount - 1 ? blockChannels : resampler.intermediate[s + 1].getArrayOfWritePointers();
        interpolate (resampler.stages[s], resampler.intermediate[s].getArrayOfReadPointers(), out, channels, length);
        length *= 2;
    }
}

} // namespace kolvaray
