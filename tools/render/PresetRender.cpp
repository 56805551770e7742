/*
 * Builds repeatable stereo test signals and plays them through a real processor block by block.
 * The player's constructor loads the preset, overrides two parameters, syncs the engine and
 * prepares it; render then cuts an input into blocks, passes each through process and gathers the
 * results. Nothing resets the processor between calls, so a second render on one player starts
 * from the state the first left. The signals come from formulas and fixed seeds, so the same rate
 * gives the same samples.
 */
#include "PresetRender.h"

#include "presets/PresetLoader.h"
#include "processor/KolvaRayProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace kolvaray::render
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double tailSeconds = 0.25;

    // Takes the value in the parameter's own units and converts it, since JUCE passes 0 to 1 to
    // the host. An id the processor doesn't have is skipped silently.
    void setParameter (KolvaRayProcessor& processor, const char* id, float plainValue)
    {
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Uniform in [-1, 1) from the standard's fixed Mersenne Twister, without the library's distributions,
    // whose output is not pinned down by the standard.
    float uniform (std::mt19937& rng)
    {
        // The division runs in double, so all 32 bits count until the final cast: a draw of 0
        // gives -1, 2147483648 gives 0.
        return (float) ((double) rng() / 2147483648.0 - 1.0);
    }

    // Roughly Gaussian, unit variance.
    float gaussian (std::mt19937& rng)
    {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += uniform (rng);
        // One uniform draw has variance 1/3 and four have 4/3, so the square root of 3/4 brings
        // the sum to 1. The result stays within about 3.46 either way.
        return sum * 0.8660254f;
    }

    int samplesFor (double seconds, double rate)
    {
        // Halves round away from zero: 0.25 s at 22050 Hz is 5512.5 and gives 5513.
        return (int) std::lround (seconds * rate);
    }

    juce::AudioBuffer<float> withTail (int soundSamples, double rate)
    {
        juce::AudioBuffer<float> buffer (2, soundSamples + samplesFor (tailSeconds, rate));
        // JUCE leaves a new buffer's samples unset, so this is what makes the tail silent.
        buffer.clear();
        return buffer;
    }

    // 20 Hz to 20 kHz in a second, the right channel a quarter turn ahead, with 5 ms fades.
    juce::AudioBuffer<float> makeSweep (double rate)
    {
        const int n = samplesFor (1.0, rate);
        auto buffer = withTail (n, rate);
        const double lo = 20.0, hi = 20000.0, seconds = (double) n / rate;
        const double k = std::log (hi / lo);
        const int fade = samplesFor (0.005, rate);

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) i / rate;
            // The integral of a frequency that grows as lo * exp (k * t / seconds): 20 Hz at the
            // start, about 632 Hz halfway. Multiplying the current frequency by t instead would
            // sweep too fast.
            const double phase = 2.0 * pi * lo * seconds / k * (std::exp (t / seconds * k) - 1.0);
            // At 48 kHz the fade is 240 samples, so sample 120 is at half level. Without it the
            // cosine channel would start with a jump to 0.5.
            const double edge = std::min ({1.0, (double) i / fade, (double) (n - 1 - i) / fade});
            buffer.setSample (0, i, (float) (0.5 * edge * std::sin (phase)));
            buffer.setSample (1, i, (float) (0.5 * edge * std::cos (phase)));
        }
        return buffer;
    }

    // Half a second of noise, the channels partly correlated.
    juce::AudioBuffer<float> makeNoise (double rate)
    {
        const int n = samplesFor (0.5, rate);
        auto buffer = withTail (n, rate);
        std::mt19937 rng (11u);

        for (int i = 0; i < n; ++i)
        {
            // Separate declarators fix the order of the draws; as arguments of one call their
            // order would be unspecified.
            const float a = gaussian (rng), b = gaussian (rng);
            buffer.setSample (0, i, 0.15f * a);
            // 0.6 squared plus 0.8 squared is 1, so the right channel is as loud as the left, with
            // a correlation of 0.6.
            buffer.setSample (1, i, 0.15f * (0.6f * a + 0.8f * b));
        }
        return buffer;
    }

    // Four hits a quarter second apart, loud and soft in turn: a falling low thump and a short noise
    // crack, so that gates, detectors and compressors open and close.
    juce::AudioBuffer<float> makeBurst (double rate)
    {
        const int hit = samplesFor (0.25, rate);
        auto buffer = withTail (4 * hit, rate);
        std::mt19937 rng (23u);

        for (int h = 0; h < 4; ++h)
        {
            const float level = (h % 2 == 0) ? 0.8f : 0.25f;
            double phase = 0.0;

            for (int i = 0; i < hit; ++i)
            {
                const double t = (double) i / rate;
                // The phase is summed step by step because the frequency moves: 135 Hz at the hit,
                // about 78 Hz after 30 ms, then towards 45 Hz.
                phase += 2.0 * pi * (45.0 + 90.0 * std::exp (-t / 0.03)) / rate;
                const float thump = (float) (std::exp (-t / 0.06) * std::sin (phase));
                const float crackEnvelope = (float) std::exp (-t / 0.012);
                // Both channels share the thump but draw their own noise, left first; another
                // order would change the signal. The weights keep a loud hit within 0.8 * 1.2 =
                // 0.96.
                const float left = level * (0.7f * thump + 0.5f * crackEnvelope * uniform (rng));
                const float right = level * (0.7f * thump + 0.5f * crackEnvelope * uniform (rng));
                buffer.setSample (0, h * hit + i, left);
                buffer.setSample (1, h * hit + i, right);
            }
        }
        return buffer;
    }
} // namespace

// The preset is loaded before the two parameters are set, so the set-up's values win over the
// preset's.
PresetPlayer::PresetPlayer (const PlayerSetup& s) : setup (s), processor (std::make_unique<KolvaRayProcessor>())
{
    if (setup.place >= 0)
    {
        kolvaray::presets::PresetLoadTarget target{processor.get(), false};
        kolvaray::presets::loadFactoryPreset (target, setup.place);
    }

    setParameter (*processor, "oversample", setup.oversampling);
    setParameter (*processor, "reactor", setup.eye);
    processor->syncEngine (true);
    // JUCE's prepareToPlay doesn't store the rate and block size itself; this call does, for code
    // that asks the processor for them.
    processor->setRateAndBufferSizeDetails (setup.rate, setup.blockSize);
    processor->prepareToPlay (setup.rate, setup.blockSize);

    if (setup.settleMilliseconds > 0)
        juce::Thread::sleep (setup.settleMilliseconds);
}

PresetPlayer::~PresetPlayer()
{
    processor->releaseResources();
}

void PresetPlayer::process (juce::AudioBuffer<float>& block)
{
    processor->processBlock (block, midi);
}

// The result has two channels and the input's length. Tails are caught as far as the input's own
// silence reaches, and any delay in the processor stays in the result.
juce::AudioBuffer<float> PresetPlayer::render (const juce::AudioBuffer<float>& input)
{
    const int length = input.getNumSamples();
    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> block (2, setup.blockSize);

    for (int start = 0; start < length; start += setup.blockSize)
    {
        // The last block may be short: 60000 samples in blocks of 512 make 117 full ones and one
        // of 96. The block size must be above zero for the loop to advance.
        const int n = std::min (setup.blockSize, length - start);
        // The last argument keeps the memory already allocated when the block shrinks.
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), start, n);

        process (block);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, n);
    }
    return output;
}

const char* inputName (FidelityInput input) noexcept
{
    switch (input)
    {
        case FidelityInput::sweep:
            return "sweep";
        case FidelityInput::noise:
            return "noise";
        case FidelityInput::burst:
            return "burst";
    }
    return "unknown";
}

std::string renderFileName (int place, int eye, double rate, float oversampling, FidelityInput input)
{
    char name[96];
    // The eye always carries its sign, so 0 is written "+0", and the rate loses any fraction.
    // Oversampling other than exactly off is named "auto".
    std::snprintf (name, sizeof (name), "p%03d_eye%+d_%d_%s_%s.f32", place, eye, (int) rate,
                   oversampling == oversamplingOff ? "off" : "auto", inputName (input));
    return name;
}

juce::AudioBuffer<float> makeFidelityInput (FidelityInput input, double rate)
{
    switch (input)
    {
        case FidelityInput::sweep:
            return makeSweep (rate);
        case FidelityInput::noise:
            return makeNoise (rate);
        case FidelityInput::burst:
            return makeBurst (rate);
    }
    return {};
}

} // namespace kolvaray::render
