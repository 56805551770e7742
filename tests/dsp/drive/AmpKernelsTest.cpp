/*
 * Drives the amp kernels directly, without the AMP module around them, and checks their sound,
 * their coefficients and their memories. Each test takes a state from preparedState and then
 * either calls setupAmpKernel and reads the resulting fields, or renders signals through runBlock,
 * which resets on a model change, sets up and runs the kernel. The state belongs to the test and
 * keeps its filter and stage memories between blocks and between renders, so comparisons with a
 * clean start need a new state or an explicit reset. Sweeps cover the 15 models, some of them at
 * three sample rates, and single tests pin down particular models and the mono, empty and stereo
 * block cases.
 */
#include "dsp/drive/AmpKernels.h"

#include <juce_dsp/juce_dsp.h>

#include "AmpTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace amptest;

    // Both rates are set before the reset, and the oversampled one must stay twice the module
    // rate: 48000 gives 96000. The state comes back by value, so two calls never share memories.
    AmpKernelState preparedState (double rate)
    {
        AmpKernelState state;
        state.moduleRate = rate;
        state.oversampledRate = 2.0 * rate;
        resetAmpKernel (state);
        return state;
    }

    // The per-block order the AMP runs: reset on a new model, set up, kernel.
    void runBlock (AmpKernelState& state, const AmpControls& controls, juce::AudioBuffer<float>& block, int numChannels,
                   int numSamples)
    {
        // An index outside 0 to 14 is pulled to the nearest end, so set-up and the kernel lookup
        // agree on one valid model; 20 would run model 14.
        const int model = std::clamp ((int) controls.model, 0, 14);
        if (model != state.model)
        {
            // Memories charged by the previous model would otherwise leak into the first samples
            // of the new one. The index is stored after the reset, so the following blocks of the
            // same model keep their memories.
            resetAmpKernel (state);
            state.model = model;
        }
        // Set-up runs for each block and before the kernel, so a control change takes effect at
        // the next block start and stays fixed inside the block.
        setupAmpKernel (state, model, controls);
        getAmpModelKernel (model) (state, block, numChannels, numSamples);
    }

    // Renders a stereo signal (the same on both channels unless `right` is given) in blocks of blockSize.
    juce::AudioBuffer<float> render (AmpKernelState& state, const AmpControls& controls, const std::vector<float>& left,
                                     int blockSize, const std::vector<float>* right = nullptr)
    {
        // The kernel is told to process two channels here; the one-channel case needs its own
        // loop. The state is taken by reference, so a second render with it continues where the
        // first one ended.
        return renderInBlocks (left, blockSize, right,
                               [&] (juce::AudioBuffer<float>& block, int n)
                               { runBlock (state, controls, block, 2, n); });
    }

    // Compares exactly, with no tolerance. A NaN on both channels also counts as a mismatch,
    // because NaN differs from itself.
    bool channelsMatch (const juce::AudioBuffer<float>& out)
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (0, i) != out.getSample (1, i))
                return false;
        return true;
    }

    // The values go in unclamped, which lets tests pass a character of 2 or a gain of -100 dB on
    // purpose. The tone controls default to 0 dB.
    AmpControls controlsFor (int model, float gainDb, float character, float bass = 0.0f, float mid = 0.0f,
                             float treble = 0.0f)
    {
        AmpControls c;
        c.model = model;
        c.gainDb = gainDb;
        c.character = character;
        c.bass = bass;
        c.mid = mid;
        c.treble = treble;
        c.modelPath = 1;
        return c;
    }

    struct SweepCase
    {
        int model;
        double rate;
    };

    // Gives 15 models times 3 rates, 45 cases, with the rates of one model next to each other.
    std::vector<SweepCase> sweepCases()
    {
        std::vector<SweepCase> cases;
        for (int m = 0; m < 15; ++m)
            for (double rate : {44100.0, 48000.0, 96000.0})
                cases.push_back ({m, rate});
        return cases;
    }

    // GoogleTest finds this by argument-dependent lookup, so the name, the signature and the
    // namespace shared with SweepCase must stay as they are for failures to print readably.
    void PrintTo (const SweepCase& c, std::ostream* os)
    {
        *os << "model " << c.model << " at " << c.rate << " Hz";
    }

    // Test names must be unique and may hold only letters, digits and underscores, so the rate is
    // cut to an integer: model 3 at 44100.0 becomes "model3_44100". Two rates differing only in
    // their fraction would collide.
    std::string sweepName (const ::testing::TestParamInfo<SweepCase>& info)
    {
        return "model" + std::to_string (info.param.model) + "_" + std::to_string ((int) info.param.rate);
    }

    // Holds no state of its own; each test body prepares its states, so the cases can run in any
    // order.
    class AmpKernelSweep : public ::testing::TestWithParam<SweepCase>
    {
    };

    TEST_P (AmpKernelSweep, SilenceStaysSilentAtAnyBiasAndCharacter)
    {
        const auto [model, rate] = GetParam();
        const std::vector<float> silence ((size_t) rate / 2, 0.0f);

        // The three tone controls stay at +12 dB, about four times the level, so that any residue
        // left by a biased stage is enlarged before it meets the limit. The limit is -120 dB
        // rather than zero, which leaves room for float rounding.
        for (float character : {0.0f, 0.5f, 1.0f})
            for (float gainDb : {0.0f, 36.0f})
            {
                auto state = preparedState (rate);
                const auto out =
                    render (state, controlsFor (model, gainDb, character, 12.0f, 12.0f, 12.0f), silence, 256);
                EXPECT_LT (peakOf (out), 1e-6f) << "character " << character << ", gain " << gainDb;
            }
    }

    TEST_P (AmpKernelSweep, SineAndNoiseGiveFiniteBoundedSound)
    {
        const auto [model, rate] = GetParam();
        const int length = (int) rate / 2;

        struct Input
        {
            const char* name;
            std::vector<float> signal;
        };
        // The loud noise probes overflow: an amplitude of 10000 with 36 dB of gain, a factor of
        // about 63, drives the curves with values around 630000.
        const Input inputs[] = {{"sine", sine (length, 220.0, rate, 0.5)},
                                {"noise", uniformNoiseDoubleDraws (length, 1.0, 17u)},
                                {"loud noise", uniformNoiseDoubleDraws (length, 10000.0, 23u)}};

        for (const auto& input : inputs)
            for (float gainDb : {0.0f, 36.0f})
                for (float character : {0.0f, 1.0f})
                {
                    SCOPED_TRACE (std::string (input.name) + ", gain " + std::to_string (gainDb) + ", character " +
                                  std::to_string (character));
                    auto state = preparedState (rate);
                    const auto out =
                        render (state, controlsFor (model, gainDb, character, 12.0f, 12.0f, 12.0f), input.signal, 256);
                    // Finiteness is asserted before the peak is judged, because comparisons with
                    // NaN are false and a peak search can pass over one.
                    ASSERT_TRUE (allFinite (out));
                    EXPECT_LT (peakOf (out), 30.0f) << "the cores saturate; only the tone stack lifts beyond that";
                    EXPECT_TRUE (channelsMatch (out)) << "both channels run the same kernel on their own memories";

                    // The RMS covers the second half of the render, so a start-up transient alone
                    // cannot satisfy it. The sum is kept in double to hold its precision over
                    // thousands of squares.
                    double sum = 0.0;
                    for (int i = length / 2; i < length; ++i)
                        sum += (double) out.getSample (0, i) * out.getSample (0, i);
                    EXPECT_GT (std::sqrt (sum / (length / 2)), 1e-3) << "sound where there should be sound";
                }
    }

    TEST_P (AmpKernelSweep, BlockSizeDoesNotChangeTheOutput)
    {
        const auto [model, rate] = GetParam();
        const auto input = uniformNoiseDoubleDraws ((int) rate / 10, 0.5, 5u);
        const auto controls = controlsFor (model, 18.0f, 0.7f, 3.0f, -4.0f, 6.0f);

        auto reference = preparedState (rate);
        // The reference is one single block as long as the input, so set-up runs once for it,
        // against once per sample at block size 1. Exact equality below therefore also requires
        // that repeated set-up with unchanged controls leaves the memories alone.
        const auto whole = render (reference, controls, input, (int) input.size());

        // Sizes that do not divide the input also exercise a short last block: at 48000 Hz the
        // 4800 samples split into 282 blocks of 17 and one of 6.
        for (int blockSize : {1, 17, 64, 500})
        {
            auto state = preparedState (rate);
            const auto split = render (state, controls, input, blockSize);
            for (int i = 0; i < whole.getNumSamples(); ++i)
                ASSERT_EQ (split.getSample (0, i), whole.getSample (0, i)) << "block size " << blockSize << ", " << i;
        }
    }

    TEST_P (AmpKernelSweep, ResetRestoresTheFreshState)
    {
        const auto [model, rate] = GetParam();
        const auto controls = controlsFor (model, 24.0f, 0.8f, 6.0f, 0.0f, -6.0f);
        const auto input = sine ((int) rate / 20, 330.0, rate, 0.7);

        auto fresh = preparedState (rate);
        const auto expected = render (fresh, controls, input, 128);

        auto used = preparedState (rate);
        // This output is thrown away; the loud noise is there to charge the memories, so that a
        // field forgotten by the reset would show up in the next render.
        render (used, controls, uniformNoiseDoubleDraws ((int) rate / 10, 2.0, 9u), 128);
        resetAmpKernel (used);
        const auto afterReset = render (used, controls, input, 128);

        // The match must be exact, since both renders run the same arithmetic from what should be
        // the same state.
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (afterReset.getSample (0, i), expected.getSample (0, i)) << i;
    }

    INSTANTIATE_TEST_SUITE_P (AllModelsAndRates, AmpKernelSweep, ::testing::ValuesIn (sweepCases()), sweepName);

    // The parameter is the model index itself; these tests run at 48000 Hz and, like the sweep,
    // prepare their states in the test body.
    class AmpKernelByModel : public ::testing::TestWithParam<int>
    {
    };

    TEST_P (AmpKernelByModel, MoreGainMeansMoreHarmonics)
    {
        const int model = GetParam();
        const double rate = 48000.0;
        // An order of 13 means 8192 points, so bins are 5.859 Hz apart. With the tone on bin 51,
        // its harmonics land exactly on bins 102, 153 and so on, and no leakage from the
        // fundamental is mistaken for distortion.
        const int order = 13;
        const int bin = 51; // about 299 Hz, exactly on an FFT bin
        const double frequency = bin * rate / (1 << order);
        const auto input = sine ((int) rate, frequency, rate, 0.1);

        auto quiet = preparedState (rate);
        const double low = thdDb (render (quiet, controlsFor (model, 0.0f, 0.5f), input, 512), order, bin);
        auto driven = preparedState (rate);
        const double high = thdDb (render (driven, controlsFor (model, 30.0f, 0.5f), input, 512), order, bin);

        // The 30 dB multiply the 0.1 input by about 31.6. The harmonics must at least double
        // relative to the fundamental, and must also exceed about 3 percent of it, so a model that
        // stays almost clean fails even if it changed by 6 dB.
        EXPECT_GT (high, low + 6.0) << "THD at 0 dB gain " << low << " dB, at 30 dB " << high << " dB";
        EXPECT_GT (high, -30.0) << "30 dB of gain drives every model well into its curve";
    }

    TEST_P (AmpKernelByModel, ToneControlsLiftAndCutWhereTheySay)
    {
        // The tone stack follows the core, so the same input with different tone settings differs only
        // by the stack's response: the level ratio at one frequency is the stack's gain there.
        const int model = GetParam();
        const double rate = 48000.0;
        const auto& voice = getAmpModelVoice (model);
        const int measure = 24000;

        const auto levelWith = [&] (double frequency, float bass, float mid, float treble)
        {
            auto state = preparedState (rate);
            const auto input = sine (48000, frequency, rate, 0.05);
            const auto out = render (state, controlsFor (model, 6.0f, 0.0f, bass, mid, treble), input, 256);
            // Picks a window of whole cycles, to the nearest sample, so that the partial cycle at
            // the end does not bias the level. At 75 Hz, 24000 samples hold 37.5 cycles; 37 are
            // kept, which makes 23680 samples. The frequency must be at least 2 Hz here, or no
            // cycle is left.
            const int cycles = (int) std::floor (measure * frequency / rate);
            return levelDbAt (out, (int) std::lround (cycles * rate / frequency), frequency, rate);
        };

        // Two octaves below the bass frequency, where a low shelf has nearly reached its full
        // gain.
        const double lowFrequency = voice.bass / 4.0;
        // The cap keeps the probe at or below 20160 Hz, clear of Nyquist; it takes over for voices
        // whose treble frequency lies above 8064 Hz.
        const double highFrequency = std::min (voice.treble * 2.5, 0.42 * rate);

        // The limits apply to the change against a flat tone setting, not to the absolute level,
        // so the gain of the core and its filters drops out.
        struct Expectation
        {
            const char* what;
            double frequency;
            float bass, mid, treble;
            double minDb, maxDb;
        };

        // The shelves get a wide lower limit, such as 9 dB for a 12 dB setting, because a shelf
        // only approaches its full gain at the probe frequency. The bell is measured at its centre
        // and must come closer, to at least 10 dB.
        const Expectation expectations[] = {
            {"bass lift at the lows", lowFrequency, 12.0f, 0.0f, 0.0f, 9.0, 12.5},
            {"bass lift leaves the highs", highFrequency, 12.0f, 0.0f, 0.0f, -1.0, 1.0},
            {"bass cut at the lows", lowFrequency, -12.0f, 0.0f, 0.0f, -12.5, -9.0},
            {"treble lift at the highs", highFrequency, 0.0f, 0.0f, 12.0f, 8.0, 12.5},
            {"treble lift leaves the lows", lowFrequency, 0.0f, 0.0f, 12.0f, -1.0, 1.0},
            {"treble cut at the highs", highFrequency, 0.0f, 0.0f, -12.0f, -12.5, -8.0},
            {"mid lift at the mid", voice.mid, 0.0f, 12.0f, 0.0f, 10.0, 12.5},
            {"mid lift leaves the lows", lowFrequency, 0.0f, 12.0f, 0.0f, -1.5, 1.5},
        };

        for (const auto& e : expectations)
        {
            const double flat = levelWith (e.frequency, 0.0f, 0.0f, 0.0f);
            const double shaped = levelWith (e.frequency, e.bass, e.mid, e.treble);
            const double change = shaped - flat;
            EXPECT_GE (change, e.minDb) << e.what << " at " << e.frequency << " Hz";
            EXPECT_LE (change, e.maxDb) << e.what << " at " << e.frequency << " Hz";
        }
    }

    TEST_P (AmpKernelByModel, ControlsMovingEveryBlockGiveNoClick)
    {
        // Gain and character stepping every block (an eye- or macro-driven AMP) reshape the curves of the
        // anti-aliased stages between blocks; a slow, loud input must not turn that into a spike.
        const int model = GetParam();
        const double rate = 48000.0;
        const int blockSize = 64;
        const auto input = sine (48000, 40.0, rate, 0.5);

        for (const float gainDb : {12.0f, 36.0f})
        {
            // Index 0 collects the steady run and index 1 the moving one. The steady run must
            // finish first, as its peak sets the limit for the other.
            float peaks[2] = {};
            for (const bool moving : {false, true})
            {
                auto state = preparedState (rate);
                juce::AudioBuffer<float> block (2, blockSize);
                // The input length must be a multiple of the block size, since each pass copies a
                // full block: 48000 samples make exactly 750 blocks of 64.
                for (int b = 0; b * blockSize < (int) input.size(); ++b)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        block.copyFrom (ch, 0, input.data() + b * blockSize, blockSize);
                    // The gain alternates between the nominal value and 1 dB below it, while
                    // character climbs from 0.50 to 0.56 and falls back, so the pair repeats after
                    // 14 blocks. The moving gain never exceeds the steady one, so extra gain
                    // cannot explain a higher peak.
                    const auto controls = controlsFor (model, moving ? gainDb - 1.0f * (float) (b % 2) : gainDb,
                                                       moving ? 0.5f + 0.01f * (float) (b % 7) : 0.5f);
                    runBlock (state, controls, block, 2, blockSize);
                    for (int i = 0; i < blockSize; ++i)
                        peaks[moving ? 1 : 0] = std::max (peaks[moving ? 1 : 0], std::abs (block.getSample (0, i)));
                }
            }
            EXPECT_LT (peaks[1], 1.5f * peaks[0]) << "gain " << gainDb << ": steady peak " << peaks[0];
        }
    }

    // The upper end of Range is exclusive, so this covers models 0 to 14.
    INSTANTIATE_TEST_SUITE_P (AllModels, AmpKernelByModel, ::testing::Range (0, 15));

    TEST (AmpKernel, SmallSignalsCrossTheOversamplingFlat)
    {
        // In its linear region a first-order ADAA stage is the two-point average at the doubled rate, so
        // a small sine through the halfband pair and a linear core loses cos(pi f / (2 fs)) and nothing else
        // up to 0.4 fs, where the halfband transition begins.
        for (const int model : {0, 11})
            for (const double rate : {44100.0, 48000.0, 96000.0})
                for (const double relative : {0.02, 0.1, 0.2, 0.3, 0.4})
                {
                    const double frequency = relative * rate;
                    auto state = preparedState (rate);
                    const auto out =
                        render (state, controlsFor (model, 0.0f, 0.0f), sine (8192, frequency, rate, 0.01), 512);
                    // At 0.4 of the rate the factor is cos(0.2 pi) = 0.809, which is 1.84 dB of
                    // loss, so the 0.01 sine should come out at -41.84 dB. At 0.02 the loss is
                    // below 0.01 dB.
                    const double expected = 20.0 * std::log10 (0.01 * std::cos (pi * relative / 2.0));
                    EXPECT_NEAR (levelDbAt (out, 4096, frequency, rate), expected, 0.1)
                        << "model " << model << " at " << frequency << " Hz, rate " << rate;
                }
    }

    TEST (AmpKernel, CharacterLiftsTheTrebleOfPresenceAndBite)
    {
        const double rate = 48000.0;
        for (const auto [model, liftDb] : {std::pair{3, 9.0}, std::pair{14, 8.0}, std::pair{0, 0.0}})
        {
            const double frequency = 12000.0;
            const auto input = sine (24000, frequency, rate, 0.05);
            auto dull = preparedState (rate);
            auto bright = preparedState (rate);
            // Subtracts the level at character 0 from the level at character 1 with the same gain
            // and input, which cancels whatever the two settings share.
            const double change =
                levelDbAt (render (bright, controlsFor (model, 6.0f, 1.0f), input, 256), 12000, frequency, rate) -
                levelDbAt (render (dull, controlsFor (model, 6.0f, 0.0f), input, 256), 12000, frequency, rate);
            if (model == 0)
                EXPECT_LT (change, 3.0) << "the triode's character is its bias, not a treble lift";
            else
                EXPECT_NEAR (change, liftDb, 1.5) << model;
        }
    }

    TEST (AmpKernel, SetUpFollowsTheCharacterKnobs)
    {
        // The one-pole coefficient for a corner frequency: 8000 Hz at a rate of 48000 gives 1 -
        // exp(-1.047), about 0.649.
        const auto k = [] (double f, double rate) { return (float) (1.0 - std::exp (-2.0 * pi * f / rate)); };

        // A corner of 0 Hz stands for a filter that is off, and its coefficient is then expected
        // to be 0.
        struct Case
        {
            int model;
            float character;
            double rate;
            float inputHighPassHz, outputLowPassHz, voltage, sagAmount;
        };

        // The row at 22050 Hz checks the ceiling on the low-pass corner: 12000 Hz becomes 9922.5,
        // which is 0.45 of the rate. The last two rows pass characters of 2 and -1 to show that
        // set-up clamps them to the range 0 to 1.
        const Case cases[] = {
            {2, 0.0f, 48000.0, 0.0f, 12000.0f, 1.0f, 0.0f},  {2, 1.0f, 48000.0, 0.0f, 2500.0f, 1.0f, 0.0f},
            {2, 0.0f, 22050.0, 0.0f, 9922.5f, 1.0f, 0.0f},   {4, 0.0f, 48000.0, 60.0f, 0.0f, 1.0f, 0.0f},
            {4, 1.0f, 48000.0, 400.0f, 0.0f, 1.0f, 0.0f},    {7, 1.0f, 48000.0, 0.0f, 8000.0f, 1.0f, 0.0f},
            {7, 0.0f, 48000.0, 0.0f, 8000.0f, 0.2f, 6.0f},   {12, 0.0f, 48000.0, 200.0f, 0.0f, 0.25f, 0.0f},
            {5, 1.0f, 48000.0, 0.0f, 6000.0f, 1.0f, 11.0f},  {6, 0.5f, 48000.0, 0.0f, 0.0f, 1.0f, 3.0f},
            {14, 0.0f, 48000.0, 0.0f, 9000.0f, 1.0f, 2.0f},  {14, 1.0f, 48000.0, 0.0f, 9000.0f, 1.0f, 2.0f},
            {13, 2.0f, 48000.0, 70.0f, 8000.0f, 1.0f, 0.0f}, {0, -1.0f, 48000.0, 0.0f, 0.0f, 1.0f, 0.0f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("model " + std::to_string (c.model) + ", character " + std::to_string (c.character));
            auto state = preparedState (c.rate);
            setupAmpKernel (state, c.model, controlsFor (c.model, 6.0f, c.character));
            EXPECT_NEAR (state.inputHighPass, c.inputHighPassHz > 0 ? k (c.inputHighPassHz, c.rate) : 0.0f, 1e-6f);
            EXPECT_NEAR (state.outputLowPass, c.outputLowPassHz > 0 ? k (c.outputLowPassHz, c.rate) : 0.0f, 1e-6f);
            EXPECT_FLOAT_EQ (state.voltage, c.voltage);
            EXPECT_FLOAT_EQ (state.sagAmount, c.sagAmount);
            EXPECT_GE (state.character, 0.0f);
            EXPECT_LE (state.character, 1.0f);
        }

        auto state = preparedState (48000.0);
        setupAmpKernel (state, 9, controlsFor (9, -100.0f, 0.5f));
        // A gain of -100 dB must count as silence and give exactly 0, not the 0.00001 that the
        // plain conversion would yield.
        EXPECT_EQ (state.inputGain, 0.0f);
        EXPECT_EQ (state.crossoverWidth, 0.0f) << "no drive, no dead zone";

        setupAmpKernel (state, 9, controlsFor (9, 5.0f, 1.0f));
        // The factor 0.1778 is -15 dB, so the width scales with the gain relative to 15 dB: at 5
        // dB it is 0.082 times 0.316, about 0.026. At 30 dB that ratio would exceed 1, and the
        // width stays at its full 0.082.
        EXPECT_NEAR (state.crossoverWidth, 0.082f * 0.17782836f * std::pow (10.0f, 0.25f), 1e-6f)
            << "below 15 dB the dead zone narrows with the gain";
        setupAmpKernel (state, 9, controlsFor (9, 30.0f, 1.0f));
        EXPECT_FLOAT_EQ (state.crossoverWidth, 0.082f);
    }

    TEST (AmpKernel, MergedRowsFoldTheirResonanceIntoTheMidBell)
    {
        for (int model = 0; model < 15; ++model)
        {
            auto state = preparedState (48000.0);
            setupAmpKernel (state, model, controlsFor (model, 0.0f, 0.5f));
            // These three models have no separate resonance stage, and models 0 and 8 have none
            // switched on either, which leaves ten models with the flag set.
            const bool merged = model == 1 || model == 3 || model == 4;
            const bool expectedOn = !merged && model != 0 && model != 8;
            EXPECT_EQ (state.extraPeakOn, expectedOn) << model;
        }

        // With the mid control at 0 the mid bell of a merged row carries the row's extra gain at its centre.
        for (const auto [model, extraDb] : {std::pair{1, -4.0}, std::pair{3, 3.0}, std::pair{4, -7.0}})
        {
            auto state = preparedState (48000.0);
            setupAmpKernel (state, model, controlsFor (model, 0.0f, 0.0f));
            const auto& s = state.mid.sections[0];
            const double w = 2.0 * pi * getAmpModelVoice (model).mid / 48000.0;
            // This holds the inverse of z on the unit circle, so the next line can evaluate the
            // biquad as a polynomial in delays. The denominator starts at 1, as the coefficients
            // are already normalised.
            const std::complex<double> z = std::polar (1.0, -w);
            const auto h = (s.b0d + s.b1d * z + s.b2d * z * z) / (1.0 + s.a1d * z + s.a2d * z * z);
            EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), extraDb, 0.01) << model;
        }
    }

    TEST (AmpKernel, SolidStateIsSilentInsideItsDeadZone)
    {
        const double rate = 48000.0;
        auto state = preparedState (rate);
        const auto controls = controlsFor (9, 0.0f, 1.0f);
        // Set-up is called once by hand just to learn the width, since the test signals are scaled
        // from it. At 0 dB of gain it is about 0.0146, so the inner sine peaks near 0.0117.
        setupAmpKernel (state, 9, controls);
        const float width = state.crossoverWidth;

        const auto inside = render (state, controls, sine (4800, 100.0, rate, 0.8 * width), 256);
        EXPECT_EQ (peakOf (inside), 0.0f);

        // A new state keeps the first render from influencing the second one.
        auto open = preparedState (rate);
        const auto outside = render (open, controls, sine (4800, 100.0, rate, 3.0 * width), 256);
        EXPECT_GT (peakOf (outside, 2400), 0.5f * width);
    }

    TEST (AmpKernel, MonoBlockLeavesTheSecondChannelAlone)
    {
        for (int model = 0; model < 15; ++model)
        {
            SCOPED_TRACE (model);
            auto state = preparedState (48000.0);
            const auto controls = controlsFor (model, 20.0f, 0.6f, 3.0f, 3.0f, 3.0f);
            // A stereo run first gives the second channel non-zero memories; on a fresh state, an
            // unwanted clearing of them would go unnoticed.
            render (state, controls, uniformNoiseDoubleDraws (2000, 0.5, 3u), 500);

            // Taken after the warm-up, so the next block is the sole difference between the two
            // states. Model and controls stay the same, so runBlock does not reset in between.
            const auto before = state;
            juce::AudioBuffer<float> block (2, 300);
            const auto left = uniformNoiseDoubleDraws (300, 0.5, 4u);
            for (int i = 0; i < 300; ++i)
            {
                block.setSample (0, i, left[(size_t) i]);
                // A constant that processing would change, which makes any write to the second
                // channel visible.
                block.setSample (1, i, 0.25f);
            }
            runBlock (state, controls, block, 1, 300);

            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (block.getSample (1, i), 0.25f);
            // Shows that the kernel really ran, as an untouched first channel would make the other
            // checks meaningless.
            EXPECT_NE (block.getSample (0, 299), left[299]);
            EXPECT_EQ (std::memcmp (&state.halfband[1], &before.halfband[1], sizeof (AmpHalfbandState)), 0);
            EXPECT_EQ (std::memcmp (&state.filterStates[1], &before.filterStates[1], sizeof (AmpChannelFilterState)),
                       0);
            EXPECT_EQ (state.stageStates[1].stages[0].cubic.previous, before.stageStates[1].stages[0].cubic.previous);
            EXPECT_EQ (state.stageStates[1].stages[0].adaa.previousInput,
                       before.stageStates[1].stages[0].adaa.previousInput);
            // The tone filters keep both channels' memories in one section, indexed by channel, so
            // a whole-struct comparison would not work here: entry 1 must stay and entry 0 must
            // move.
            EXPECT_EQ (state.treble.sections[0].s1[1], before.treble.sections[0].s1[1]);
            EXPECT_NE (state.treble.sections[0].s1[0], before.treble.sections[0].s1[0]);
        }
    }

    TEST (AmpKernel, EmptyBlockAdvancesNoMemory)
    {
        auto state = preparedState (48000.0);
        const auto controls = controlsFor (13, 20.0f, 0.6f);
        render (state, controls, uniformNoiseDoubleDraws (1000, 0.5, 8u), 250);
        const auto before = state;

        juce::AudioBuffer<float> block (2, 16);
        block.clear();
        // The buffer has 16 samples but the count is 0, and the count must win. Set-up still runs,
        // so the checks compare the memories and not the whole state.
        runBlock (state, controls, block, 2, 0);

        EXPECT_EQ (std::memcmp (state.halfband, before.halfband, sizeof (state.halfband)), 0);
        EXPECT_EQ (std::memcmp (state.filterStates, before.filterStates, sizeof (state.filterStates)), 0);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (state.bass.sections[0].s1[ch], before.bass.sections[0].s1[ch]);
            EXPECT_EQ (state.characterPeak.sections[0].s2[ch], before.characterPeak.sections[0].s2[ch]);
            EXPECT_EQ (state.stageStates[ch].stages[1].cubic.previous, before.stageStates[ch].stages[1].cubic.previous);
        }
    }

    // A stereo block runs both channels side by side; each channel must come out exactly as the
    // one-channel loop renders it from the same fresh state, for every model.
    TEST (AmpKernelStereo, BothChannelsMatchTheOneChannelLoopBitForBit)
    {
        // Uses a buffer with a single channel and a fresh state per call, so nothing from a second
        // channel can take part in the reference.
        const auto monoRender = [] (const AmpControls& controls, const std::vector<float>& x, int blockSize)
        {
            auto state = preparedState (48000.0);
            std::vector<float> out (x.size());
            juce::AudioBuffer<float> block (1, blockSize);
            for (int start = 0; start < (int) x.size(); start += blockSize)
            {
                const int n = std::min (blockSize, (int) x.size() - start);
                std::copy_n (x.begin() + start, n, block.getWritePointer (0));
                runBlock (state, controls, block, 1, n);
                std::copy_n (block.getReadPointer (0), n, out.begin() + start);
            }
            return out;
        };

        // Two NaNs match whatever their payload, while all other values must agree bit for bit,
        // which also tells 0.0 from -0.0.
        const auto same = [] (float a, float b)
        { return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (float)) == 0; };

        auto left = uniformNoiseDoubleDraws (6000, 0.7, 31u);
        auto right = uniformNoiseDoubleDraws (6000, 0.4, 32u);
        // Silence, a denormal stretch, a huge burst and a NaN in the right channel only.
        std::fill (left.begin() + 1000, left.begin() + 1500, 0.0f);
        // 1e-39 lies below the smallest normal float, about 1.18e-38.
        std::fill (right.begin() + 1500, right.begin() + 2000, 1e-39f);
        std::fill (left.begin() + 3000, left.begin() + 3050, 1e6f);
        // Works on a copy, so the cases that use the plain right channel stay free of the NaN.
        const auto withNan = [&]
        {
            auto r = right;
            r[5000] = std::numeric_limits<float>::quiet_NaN();
            return r;
        }();

        struct Case
        {
            float character;
            int blockSize;
            const std::vector<float>* right;
        };
        // Sizes 17 and 333 are odd, so they leave remainders for any loop that handles samples in
        // even groups. In the last case the NaN falls inside a block, at sample 5 of the one
        // starting at 4995, and the left channel must still match its own render.
        const Case cases[] = {{0.0f, 512, &right}, {0.6f, 17, &right}, {1.0f, 333, &withNan}};

        for (int model = 0; model < 15; ++model)
        {
            for (const auto& [character, blockSize, r] : cases)
            {
                const auto controls = controlsFor (model, 18.0f, character, 4.0f, -3.0f, 5.0f);
                auto state = preparedState (48000.0);
                const auto stereo = render (state, controls, left, blockSize, r);
                const auto l = monoRender (controls, left, blockSize);
                const auto rr = monoRender (controls, *r, blockSize);
                for (int i = 0; i < (int) left.size(); ++i)
                {
                    ASSERT_TRUE (same (stereo.getSample (0, i), l[(size_t) i])) << "model " << model << " left " << i;
                    ASSERT_TRUE (same (stereo.getSample (1, i), rr[(size_t) i])) << "model " << model << " right " << i;
                }
            }
        }
    }

} // namespace
} // namespace kolvaray
