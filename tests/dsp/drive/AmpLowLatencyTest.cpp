/*
 * Checks the amp voicing's low-latency path against properties that must hold for its models, and
 * against closed-form curves for a few of them. The parameterised tests run over model and sample
 * rate pairs; the plain ones pin a single model or loop over the models at one rate. Voicings come
 * from one helper that sets the rate and clears the memories, then take a control set and input in
 * blocks, and the output is judged by exact equality or by a measured level. A voicing keeps its
 * memories between calls, so comparisons start from separate fresh voicings, and continuing a
 * signal means reusing the same one.
 */
#include "dsp/drive/AmpLowLatencyKernels.h"

#include <juce_dsp/juce_dsp.h>

#include "AmpTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace amptest;
    // Bounds both the sweep and the plain loops over models, so indices 0 to 12 are covered. A
    // model added beyond that gets no coverage from them until this grows.
    constexpr int numLowLatencyModels = 13;

    // Rate first, then reset, so that a test starts from cleared memories at its own rate. Tests
    // that compare two renders take one voicing for each, since a used one would carry the first
    // signal into the second.
    AmpVoicing preparedVoicing (double rate)
    {
        AmpVoicing voicing;
        voicing.setRate (rate);
        voicing.reset();
        return voicing;
    }

    // The tone arguments default to 0 dB, which leaves the tone stack flat; tests that compare the
    // output with a bare curve rely on that. The path is fixed at 0 here, and the empty-block test
    // sets it to 1 by hand.
    AmpControls lowLatencyControls (int model, float gainDb, float character, float bass = 0.0f, float mid = 0.0f,
                                    float treble = 0.0f)
    {
        AmpControls c;
        c.model = model;
        c.gainDb = gainDb;
        c.character = character;
        c.bass = bass;
        c.mid = mid;
        c.treble = treble;
        c.modelPath = 0;
        return c;
    }

    // Renders through the voicing's per-block path in blocks of blockSize. Channel 1 gets `right`
    // when given, else the same as channel 0.
    juce::AudioBuffer<float> render (AmpVoicing& voicing, const AmpControls& controls, const std::vector<float>& left,
                                     int blockSize, const std::vector<float>* right = nullptr)
    {
        // The voicing is captured by reference, so its memories run on from block to block and
        // into a later call with the same voicing. The channel count passed on is 2 even when no
        // right signal is given; mono tests therefore call process themselves.
        return renderInBlocks (left, blockSize, right,
                               [&] (juce::AudioBuffer<float>& block, int n)
                               { voicing.process (block, 2, n, controls); });
    }

    // Member order matters: the sweep tests unpack this with structured bindings, which go by
    // position and not by name.
    struct SweepCase
    {
        int model;
        double rate;
    };

    // Crosses the models with three rates, 13 x 3 = 39 cases, with the rate changing fastest.
    std::vector<SweepCase> sweepCases()
    {
        std::vector<SweepCase> cases;
        for (int m = 0; m < numLowLatencyModels; ++m)
            for (double rate : {44100.0, 48000.0, 96000.0})
                cases.push_back ({m, rate});
        return cases;
    }

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // SweepCase. Without it a failing case would be shown as raw bytes.
    void PrintTo (const SweepCase& c, std::ostream* os)
    {
        *os << "model " << c.model << " at " << c.rate << " Hz";
    }

    // GoogleTest accepts only letters, digits and underscores here and needs unique names. The
    // cast to int drops the decimal point that to_string would write for a double: model 3 at
    // 44100.0 becomes "model3_44100". Two rates with the same whole part would clash.
    std::string sweepName (const ::testing::TestParamInfo<SweepCase>& info)
    {
        return "model" + std::to_string (info.param.model) + "_" + std::to_string ((int) info.param.rate);
    }

    class AmpLowLatencySweep : public ::testing::TestWithParam<SweepCase>
    {
    };

    TEST_P (AmpLowLatencySweep, SilenceStaysExactlySilent)
    {
        // Every core subtracts its own response at rest, so cleared memories and no input give exact zeros.
        const auto [model, rate] = GetParam();
        const std::vector<float> silence ((size_t) rate / 4, 0.0f);

        for (float character : {0.0f, 0.5f, 1.0f})
            for (float gainDb : {0.0f, 36.0f})
                for (float tone : {0.0f, 12.0f})
                {
                    // A fresh voicing per setting, so that a non-zero sample can be blamed on this
                    // setting and not on memories left by the one before. The mid band moves
                    // against the other two, which puts lifts and cuts in the stack at once.
                    auto voicing = preparedVoicing (rate);
                    const auto out = render (voicing, lowLatencyControls (model, gainDb, character, tone, -tone, tone),
                                             silence, 256);
                    EXPECT_EQ (peakOf (out), 0.0f) << "character " << character << ", gain " << gainDb;
                }
    }

    TEST_P (AmpLowLatencySweep, NoGainMeansSilenceWhateverComesIn)
    {
        const auto [model, rate] = GetParam();
        auto voicing = preparedVoicing (rate);
        // Converted plainly, -100 dB would still be a factor of 0.00001 and leave a faint signal.
        // The exact zero expected below requires this setting to count as no gain at all, even
        // with the three tone bands lifted.
        const auto out = render (voicing, lowLatencyControls (model, -100.0f, 0.7f, 6.0f, 6.0f, 6.0f),
                                 uniformNoiseDoubleDraws ((int) rate / 10, 1.0, 31u), 256);
        EXPECT_EQ (peakOf (out), 0.0f);
    }

    TEST_P (AmpLowLatencySweep, SineAndNoiseGiveFiniteBoundedSound)
    {
        const auto [model, rate] = GetParam();
        const int length = (int) rate / 4;

        struct Input
        {
            const char* name;
            std::vector<float> signal;
        };
        // The third input is 10000 times full scale, or 80 dB above it, to show that the output
        // stays finite and bounded however hard the cores are driven.
        const Input inputs[] = {{"sine", sine (length, 110.0, rate, 0.5)},
                                {"noise", uniformNoiseDoubleDraws (length, 1.0, 17u)},
                                {"loud noise", uniformNoiseDoubleDraws (length, 10000.0, 23u)}};

        for (const auto& input : inputs)
            for (float gainDb : {0.0f, 36.0f})
                for (float character : {0.0f, 1.0f})
                    for (float tone : {-12.0f, 12.0f})
                    {
                        // Names the setting in the failure messages of the checks below until the
                        // end of this loop turn; the finite check has no message of its own.
                        SCOPED_TRACE (std::string (input.name) + ", gain " + std::to_string (gainDb) + ", character " +
                                      std::to_string (character) + ", tone " + std::to_string (tone));
                        auto voicing = preparedVoicing (rate);
                        const auto out =
                            render (voicing, lowLatencyControls (model, gainDb, character, tone, tone, tone),
                                    input.signal, 256);
                        // Asserted before the level checks, because a peak or an RMS taken over
                        // NaN or infinity tells nothing. A failure here ends the test for this
                        // model and rate.
                        ASSERT_TRUE (allFinite (out));
                        EXPECT_LT (peakOf (out), 40.0f) << "the cores saturate; only the tone stack lifts beyond";
                        EXPECT_GT (testsig::rms (out, 0, length / 2), 1e-3) << "sound where there should be sound";
                    }
    }

    TEST_P (AmpLowLatencySweep, BlockSizeDoesNotChangeTheOutput)
    {
        // The voicing is designed again every block; only the memories carry, so any split of the host
        // block gives the same samples.
        const auto [model, rate] = GetParam();
        const auto input = uniformNoiseDoubleDraws ((int) rate / 10, 0.5, 5u);
        const auto controls = lowLatencyControls (model, 18.0f, 0.7f, 3.0f, -4.0f, 6.0f);

        auto reference = preparedVoicing (rate);
        // The reference is the whole input as a single block.
        const auto whole = render (reference, controls, input, (int) input.size());

        // The sizes cover one sample at a time, an odd size, powers of two and one just past 256.
        // Most leave a short last block: 4410 samples in blocks of 1024 make four full ones and
        // one of 314. Equality is exact, so even a rounding difference between splits fails.
        for (int blockSize : {1, 17, 64, 256, 257, 1024})
        {
            auto voicing = preparedVoicing (rate);
            const auto split = render (voicing, controls, input, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < whole.getNumSamples(); ++i)
                    ASSERT_EQ (split.getSample (ch, i), whole.getSample (ch, i))
                        << "block size " << blockSize << ", channel " << ch << ", sample " << i;
        }
    }

    TEST_P (AmpLowLatencySweep, ImpulseComesOutOnTheSameSample)
    {
        // The low-latency path has no delay: nothing comes out before the impulse, and its response
        // starts on the impulse's own sample, wherever that falls in a block.
        const auto [model, rate] = GetParam();
        const auto controls = lowLatencyControls (model, 0.0f, 0.5f);

        // With blocks of 64 these are the first sample of the render, the last of block 0, the
        // first of block 1, and sample 40 of block 15 (15 x 64 = 960). At position 0 there is
        // nothing earlier to check.
        for (int position : {0, 63, 64, 1000})
        {
            std::vector<float> impulse (2048, 0.0f);
            // Large enough to leave the dead zone of model 9, which at 0 dB and half character is
            // (0.08 x 0.5 + 0.002) x 0.17782836, about 0.0075.
            impulse[(size_t) position] = 0.1f;
            auto voicing = preparedVoicing (rate);
            const auto out = render (voicing, controls, impulse, 64);
            for (int i = 0; i < position; ++i)
                ASSERT_EQ (out.getSample (0, i), 0.0f) << "sample " << i << " before the impulse at " << position;
            EXPECT_GT (std::abs (out.getSample (0, position)), 1e-3f) << "impulse at " << position;
        }
    }

    TEST_P (AmpLowLatencySweep, MoreGainMeansMoreHarmonics)
    {
        const auto [model, rate] = GetParam();
        const int order = 14;
        // Moves the tone to the nearest FFT bin so that a window of 16384 samples holds whole
        // cycles and the fundamental does not leak into other bins and pass for distortion. At
        // 48000 Hz, 220 Hz falls at bin 75.09, so bin 75 is used and the tone becomes 219.73 Hz.
        const int bin = (int) std::lround (220.0 * (1 << order) / rate);
        const double frequency = bin * rate / (1 << order);
        const auto input = sine (3 << order, frequency, rate, 0.1);

        double thd[3] = {};
        const float gains[3] = {0.0f, 18.0f, 36.0f};
        for (int g = 0; g < 3; ++g)
        {
            auto voicing = preparedVoicing (rate);
            thd[g] = thdDb (render (voicing, lowLatencyControls (model, gains[g], 0.5f), input, 512), order, bin);
        }

        // Only the highest gain is compared with the other two; the step from 0 to 18 dB is free
        // to go either way.
        EXPECT_GT (thd[2], thd[0] + 6.0) << "THD at 0, 18, 36 dB: " << thd[0] << ", " << thd[1] << ", " << thd[2];
        EXPECT_GT (thd[2], thd[1]) << "THD at 18 and 36 dB: " << thd[1] << ", " << thd[2];
        EXPECT_GT (thd[2], -30.0) << "36 dB of gain drives every model well into its curve";
    }

    TEST_P (AmpLowLatencySweep, ToneStackLiftsAtItsOwnFrequencies)
    {
        // The tone stack comes last and is linear, so the same input with and without a lift differs by the
        // stack's response alone: a shelf gives half its gain at its corner, a bell its whole gain.
        const auto [model, rate] = GetParam();
        const auto& voice = getAmpModelVoice (model);

        struct Band
        {
            const char* name;
            double frequency;
            float bass, mid, treble;
            double expectedDb;
        };
        // One band moves at a time, so the expected level is that band's alone. The frequencies
        // come from the model's own voice, which keeps the table valid when a model's corners are
        // retuned.
        const Band bands[] = {{"bass", voice.bass, 12.0f, 0.0f, 0.0f, 6.0},
                              {"mid", voice.mid, 0.0f, 12.0f, 0.0f, 12.0},
                              {"treble", voice.treble, 0.0f, 0.0f, 12.0f, 6.0},
                              {"bass cut", voice.bass, -12.0f, 0.0f, 0.0f, -6.0}};

        for (const auto& band : bands)
        {
            // Fits whole cycles into about a quarter of a second, then bends the frequency to
            // match the rounded window. For a 110 Hz band at 48000 Hz: 27 cycles, 11781.8 samples
            // rounded to 11782, and 109.998 Hz. A band below 4 Hz would give zero cycles and no
            // window.
            const int cycles = (int) std::floor (0.25 * band.frequency);
            const int window = (int) std::lround (cycles * rate / band.frequency);
            const double frequency = cycles * rate / window;
            // A quarter of a second longer than the window, which leaves room for the filters to
            // settle.
            const auto input = sine (window + (int) rate / 4, frequency, rate, 0.05);

            auto flatVoicing = preparedVoicing (rate);
            auto shapedVoicing = preparedVoicing (rate);
            const double flat = levelDbAt (render (flatVoicing, lowLatencyControls (model, 6.0f, 0.3f), input, 256),
                                           window, frequency, rate);
            const double shaped = levelDbAt (
                render (shapedVoicing, lowLatencyControls (model, 6.0f, 0.3f, band.bass, band.mid, band.treble), input,
                        256),
                window, frequency, rate);
            EXPECT_NEAR (shaped - flat, band.expectedDb, 0.05) << band.name << " at " << frequency << " Hz";
        }
    }

    INSTANTIATE_TEST_SUITE_P (AllModelsAndRates, AmpLowLatencySweep, ::testing::ValuesIn (sweepCases()), sweepName);

    TEST (AmpLowLatency, MonoBlocksLeaveTheSecondChannelAlone)
    {
        // A mono block touches neither channel 1's samples nor its memories: channel 1 after stereo, mono,
        // stereo blocks is what it is after the two stereo blocks alone.
        const double rate = 48000.0;
        const int n = 512;
        // Three different seeds, so that a sample or memory taken from the wrong block or channel
        // shows up as a mismatch.
        const auto a = uniformNoiseDoubleDraws (n, 0.5, 1u), b = uniformNoiseDoubleDraws (n, 0.5, 2u),
                   c = uniformNoiseDoubleDraws (n, 0.5, 3u);

        for (int model = 0; model < numLowLatencyModels; ++model)
        {
            const auto controls = lowLatencyControls (model, 24.0f, 0.6f, 4.0f, -3.0f, 5.0f);

            // The block has two channels whatever the count passed to process, so a mono call
            // still has a second channel it could wrongly write to. The inputs are copied in,
            // which leaves them intact for reuse.
            const auto run =
                [&] (AmpVoicing& voicing, const std::vector<float>& left, const std::vector<float>& right, int channels)
            {
                juce::AudioBuffer<float> block (2, n);
                block.copyFrom (0, 0, left.data(), n);
                block.copyFrom (1, 0, right.data(), n);
                voicing.process (block, channels, n, controls);
                return block;
            };

            auto withMono = preparedVoicing (rate);
            auto stereoOnly = preparedVoicing (rate);
            run (withMono, a, b, 2);
            run (stereoOnly, a, b, 2);

            const auto monoBlock = run (withMono, c, c, 1);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (monoBlock.getSample (1, i), c[(size_t) i]) << "model " << model << ", sample " << i;

            // Only channel 1 can be compared here: channel 0 of the first voicing has also been
            // through the mono block, so its memories rightly differ.
            const auto after = run (withMono, b, a, 2);
            const auto expected = run (stereoOnly, b, a, 2);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (after.getSample (1, i), expected.getSample (1, i)) << "model " << model << ", " << i;
        }
    }

    TEST (AmpLowLatency, EachChannelRunsOnItsOwnMemories)
    {
        // Channel 1 of a stereo render is exactly what a mono render of its input gives on channel 0.
        const double rate = 44100.0;
        const auto left = uniformNoiseDoubleDraws (4096, 0.4, 8u);
        const auto right = sine (4096, 300.0, rate, 0.8);

        for (int model = 0; model < numLowLatencyModels; ++model)
        {
            const auto controls = lowLatencyControls (model, 20.0f, 0.4f, -2.0f, 3.0f, 1.0f);
            auto stereo = preparedVoicing (rate);
            const auto both = render (stereo, controls, left, 300, &right);

            auto mono = preparedVoicing (rate);
            juce::AudioBuffer<float> block (1, 300);
            // Follows the same split as the stereo render. As 4096 = 13 x 300 + 196, the last turn
            // copies, processes and compares 196 samples and ignores the older ones behind them.
            for (int start = 0; start < 4096; start += 300)
            {
                const int n = std::min (300, 4096 - start);
                block.copyFrom (0, 0, right.data() + start, n);
                mono.process (block, 1, n, controls);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (block.getSample (0, i), both.getSample (1, start + i)) << "model " << model;
            }
        }
    }

    TEST (AmpLowLatency, SolidStateIsSilentInsideItsDeadZoneAndClipsAtUnity)
    {
        const double rate = 48000.0;

        // At 0 dB the dead zone is (0.08 c + 0.002) x 0.17782836: 0.01458 at full CROSSOVER.
        {
            // The peak of 0.0145 lies just under the 0.01458 edge. The tone lifts come after the
            // core, so they have only zeros to raise.
            auto voicing = preparedVoicing (rate);
            const auto out = render (voicing, lowLatencyControls (9, 0.0f, 1.0f, 6.0f, 6.0f, 6.0f),
                                     sine (9600, 200.0, rate, 0.0145), 256);
            EXPECT_EQ (peakOf (out), 0.0f);
        }
        {
            auto voicing = preparedVoicing (rate);
            const auto out = render (voicing, lowLatencyControls (9, 0.0f, 1.0f), sine (9600, 200.0, rate, 0.02), 256);
            EXPECT_GT (peakOf (out), 1e-3f) << "just outside the dead zone the signal passes";
        }

        // A constant drive far into the curve settles on exactly +-1: the filters pass DC unchanged.
        for (const float level : {5.0f, -5.0f})
        {
            auto voicing = preparedVoicing (rate);
            const auto out =
                render (voicing, lowLatencyControls (9, 12.0f, 0.5f), std::vector<float> (9600, level), 256);
            // Reads the last sample, 0.2 seconds in, when the start-up of the filters has died
            // away.
            EXPECT_NEAR (out.getSample (0, 9599), level > 0.0f ? 1.0f : -1.0f, 1e-4f);
        }
    }

    TEST (AmpLowLatency, PracticeAmpBatteryScalesItsLevel)
    {
        // Driven hard the practice amp is a square of height 1.15 v: the empty battery (v = 0.25) sits
        // 12 dB below the full one (v = 1).
        const double rate = 48000.0;
        const double frequency = 300.0;
        const auto input = sine (24000, frequency, rate, 0.5);

        auto full = preparedVoicing (rate);
        auto empty = preparedVoicing (rate);
        // 16000 samples hold exactly 100 cycles of 300 Hz at this rate. The level is taken at the
        // fundamental alone, which is enough because two squares of the same shape differ there by
        // the ratio of their heights: 20 log10 (0.25) = -12.04 dB.
        const double fullDb =
            levelDbAt (render (full, lowLatencyControls (12, 36.0f, 1.0f), input, 256), 16000, frequency, rate);
        const double emptyDb =
            levelDbAt (render (empty, lowLatencyControls (12, 36.0f, 0.0f), input, 256), 16000, frequency, rate);
        EXPECT_NEAR (emptyDb - fullDb, 20.0 * std::log10 (0.25), 0.5);
    }

    TEST (AmpLowLatency, TweedFlattensOnlyItsPositiveHalfWaves)
    {
        // Far into the curve the negative half settles near S(-inf) - S(0.12) = -1.18 and the positive
        // one near 0.82 (1 - 0.4 x 0.82) = 0.55: the mean of the positive half is less than half that of
        // the negative one, where a symmetric curve would give 1.
        const double rate = 48000.0;
        auto voicing = preparedVoicing (rate);
        const auto out = render (voicing, lowLatencyControls (5, 36.0f, 0.0f), sine (48000, 50.0, rate, 0.5), 256);

        double positive = 0.0, negative = 0.0;
        int positives = 0, negatives = 0;
        // Skips the first half second, then averages 25 whole cycles of 960 samples.
        for (int i = 24000; i < 48000; ++i)
        {
            const float y = out.getSample (0, i);
            if (y > 0.0f)
            {
                positive += y;
                ++positives;
            }
            else
            {
                // Sums magnitudes, so both means are positive and so is their ratio. A sample of
                // exactly zero lands here too, adding to the count but not to the sum.
                negative -= y;
                ++negatives;
            }
        }
        const double ratio = (positive / positives) / (negative / negatives);
        EXPECT_NEAR (ratio, 0.55 / 1.18, 0.05);
    }

    // The lambda f divides by the same factor it multiplies by, so both halves have the same slope
    // at zero and differ in where they bend. The bias stays between 0.35 and 0.425 here and the
    // input is positive, so the positive half is the one in use.
    TEST (AmpLowLatency, GermaniumWarmsByAFixedShareEverySample)
    {
        // A constant input of 0.5 heats the thermal level as e(n) = 0.5 (1 - 0.999^(n + 1)) at any rate.
        // At DC the filters are transparent, so the output follows f(0.45 + B) - f(B) with
        // B = 0.15 e + 0.35 at full TEMPERATURE.
        const auto f = [] (float z)
        { return z >= 0.0f ? cubicSoftClip (1.3f * z) / 1.3f : cubicSoftClip (0.6f * z) / 0.6f; };

        // Two rates with one formula: the warming goes by sample count, so a version that went by
        // seconds would fail at one of them.
        for (const double rate : {44100.0, 96000.0})
        {
            auto voicing = preparedVoicing (rate);
            const auto out =
                render (voicing, lowLatencyControls (10, 0.0f, 1.0f), std::vector<float> (4000, 0.5f), 128);

            for (int n : {500, 1000, 2000, 3999})
            {
                // The exponent is n + 1 because a sample's own input already counts towards the
                // level at that sample. At n = 500 e is about 0.197 and the bias 0.380; by n =
                // 3999 they reach 0.491 and 0.424.
                const double e = 0.5 * (1.0 - std::pow (0.999, n + 1));
                const float bias = (float) (0.15 * e + 0.35);
                EXPECT_NEAR (out.getSample (0, n), f (0.45f + bias) - f (bias), 1e-3)
                    << "rate " << rate << ", sample " << n;
            }
        }
    }

    TEST (AmpLowLatency, ClassicTriodeShapesWithTanhAroundItsBias)
    {
        // Through a flat tone stack the triode is exactly tanh(g x + b) - tanh(b) with b = 0.3 BIAS.
        const double rate = 48000.0;
        const auto input = uniformNoiseDoubleDraws (2048, 0.8, 12u);

        for (const float character : {0.0f, 0.5f, 1.0f})
        {
            auto voicing = preparedVoicing (rate);
            const auto out = render (voicing, lowLatencyControls (0, 12.0f, character), input, 128);
            const float g = (float) std::pow (10.0, 12.0 / 20.0);
            const float b = 0.3f * character;

            // Keeps the largest error so that a failure reports one figure per bias setting and
            // not thousands of samples. The check starts at sample 0, with no allowance for
            // settling.
            double worst = 0.0;
            for (int i = 0; i < 2048; ++i)
                worst = std::max (worst, (double) std::abs (out.getSample (0, i) -
                                                            (std::tanh (g * input[(size_t) i] + b) - std::tanh (b))));
            EXPECT_LT (worst, 1e-5) << "character " << character;
        }
    }

    TEST (AmpLowLatency, EmptyBlockChangesNothing)
    {
        const double rate = 48000.0;
        const auto first = uniformNoiseDoubleDraws (1024, 0.5, 40u), second = uniformNoiseDoubleDraws (1024, 0.5, 41u);
        const auto controls = lowLatencyControls (4, 24.0f, 0.5f, 2.0f, 2.0f, 2.0f);

        auto plain = preparedVoicing (rate);
        auto interrupted = preparedVoicing (rate);
        // The outputs are dropped: these calls serve to bring both voicings to the same non-zero
        // memories.
        render (plain, controls, first, 256);
        render (interrupted, controls, first, 256);

        juce::AudioBuffer<float> empty (2, 16);
        // The empty calls ask for another model, then for another path as well. Were either to
        // switch or clear anything despite the count of 0, the next render would part from the
        // uninterrupted one.
        auto other = controls;
        other.model = 7;
        interrupted.process (empty, 2, 0, other);
        other.modelPath = 1;
        interrupted.process (empty, 2, 0, other);

        const auto expected = render (plain, controls, second, 256);
        const auto actual = render (interrupted, controls, second, 256);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i)) << i;
    }

} // namespace
} // namespace kolvaray
