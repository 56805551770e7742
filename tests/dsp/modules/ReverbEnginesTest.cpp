#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/DynamicsTestTools.h"
#include "dsp/modules/ReverbTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace kolvaray
{
namespace
{
    using reverbtest::rt60Of;

    // Runs the whole buffer through the core in blocks of blockSize.
    void renderCore (ReverbCore& core, juce::AudioBuffer<float>& signal, const ReverbCoreParams& p, int blockSize = 512)
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
            core.process (view, p);
        }
    }

    // A prepared core whose smoothers have settled on p, with its signal cleared again.
    void settle (ReverbCore& core, double rate, const ReverbCoreParams& p)
    {
        core.prepare (rate);
        juce::AudioBuffer<float> quiet (2, (int) (0.2 * rate));
        quiet.clear();
        renderCore (core, quiet, p);
        core.reset();
    }

    juce::AudioBuffer<float> impulseResponse (ReverbCore& core, double rate, const ReverbCoreParams& p, double seconds,
                                              int channels = 2)
    {
        juce::AudioBuffer<float> response (channels, (int) (seconds * rate));
        response.clear();
        for (int ch = 0; ch < channels; ++ch)
            response.setSample (ch, 0, 1.0f);
        renderCore (core, response, p);
        return response;
    }

    TEST (ReverbPrimitives, DelayLineReadsBackWhatWasWritten)
    {
        ReverbPrimitives::DelayLine line;
        line.prepare (pow2Size (20));
        ASSERT_EQ (line.buffer.size(), 32u);

        for (int i = 1; i <= 40; ++i)
            line.write ((float) i);

        struct Case
        {
            float delay;
            float expected;
        };
        // Newest is 40; delays past mask - 2 = 29 read at 29.
        const Case cases[] = {{0.0f, 40.0f},  {1.0f, 39.0f},   {2.5f, 37.5f},
                              {29.0f, 11.0f}, {100.0f, 11.0f}, {-3.0f, 40.0f}};
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (line.readFrac (c.delay), c.expected) << c.delay;

        line.clear();
        EXPECT_EQ (line.readFrac (0.0f), 0.0f);
        EXPECT_EQ (line.writeIndex, 0u);
    }

    TEST (ReverbPrimitives, UnpreparedLineIsSilentAndSafe)
    {
        ReverbPrimitives::Allpass allpass;
        EXPECT_EQ (allpass.step (1.0f), -0.5f); // the feed-forward part only; nothing is stored
        EXPECT_EQ (allpass.line.readFrac (3.0f), 0.0f);
    }

    TEST (ReverbPrimitives, Pow2SizeStartsAtStartAndDoubles)
    {
        EXPECT_EQ (pow2Size (0), 8u);
        EXPECT_EQ (pow2Size (8), 8u);
        EXPECT_EQ (pow2Size (9), 16u);
        EXPECT_EQ (pow2Size (28816), 32768u);
        EXPECT_EQ (pow2Size (17, 16), 32u);
        EXPECT_EQ (pow2Size (3, 16), 16u);
    }

    TEST (ReverbPrimitives, AllpassDelaysByItsLengthAndKeepsEnergy)
    {
        ReverbPrimitives::Allpass allpass;
        allpass.line.prepare (pow2Size (2 + 14));
        allpass.delay = 2;
        allpass.g = 0.5f;

        EXPECT_FLOAT_EQ (allpass.step (1.0f), -0.5f);
        EXPECT_FLOAT_EQ (allpass.step (0.0f), 0.0f);
        EXPECT_FLOAT_EQ (allpass.step (0.0f), 1.0f - 0.25f);

        // An allpass passes all of a noise burst's energy, only spread in time.
        for (int delay : {2, 37, 211})
        {
            ReverbPrimitives::Allpass ap;
            ap.line.prepare (pow2Size ((std::uint32_t) delay + 14));
            ap.delay = delay;
            ap.g = 0.7f;
            const auto burst = dyntest::noise (1, 2000, 7);
            double in = 0.0, out = 0.0;
            for (int i = 0; i < 200000; ++i)
            {
                const float x = i < 2000 ? burst.getSample (0, i) : 0.0f;
                const float y = ap.step (x);
                in += (double) x * x;
                out += (double) y * y;
            }
            EXPECT_NEAR (out / in, 1.0, 1e-3) << delay;
        }
    }

    TEST (ReverbPrimitives, HadamardSpreadsAndIsItsOwnInverse)
    {
        float v[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        hadamard8 (v);
        for (float x : v)
            EXPECT_FLOAT_EQ (x, 0.35355338f);

        float w[8] = {0.3f, -1.0f, 2.0f, 0.5f, 0.0f, -0.25f, 1.5f, -2.0f};
        float original[8];
        std::copy (std::begin (w), std::end (w), original);
        hadamard8 (w);
        const double energyIn = std::inner_product (original, original + 8, original, 0.0);
        const double energyOut = std::inner_product (w, w + 8, w, 0.0);
        EXPECT_NEAR (energyOut, energyIn, 1e-5);
        hadamard8 (w);
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR (w[j], original[j], 1e-5) << j;
    }

    TEST (ReverbEngineTable, EngineOneRow)
    {
        const auto e = getReverbEngineInfo (1);
        EXPECT_EQ (e.basePreDelayMs, 10.0f);
        EXPECT_EQ (e.rtMin, 0.25f);
        EXPECT_EQ (e.rtMax, 1.2f);
        ASSERT_EQ (e.earlyTapCount, 8);
        ASSERT_NE (e.earlyTaps, nullptr);
        EXPECT_EQ (e.earlyTaps[0].timeMs, 4.3f);
        EXPECT_EQ (e.earlyTaps[7].pan, -0.45f);
    }

    TEST (ReverbLateNetwork, FeedbackGainsNeverReachOne)
    {
        ReverbLateNet net;
        net.prepare (48000.0, 1.5f);
        for (float rt : {0.05f, 1.2f, 30.0f, 1000.0f})
        {
            net.configure (0.22f, rt, 9000.0f, 3.0f, 16.0f, 1.0f);
            for (int k = 0; k < ReverbLateNet::numLines; ++k)
            {
                EXPECT_LE (net.highGain (k), 0.9995f) << rt;
                EXPECT_LE (net.lowGain (k), 0.9995f) << rt;
                EXPECT_GT (net.highGain (k), 0.0f) << rt;
            }
        }
    }

    // RT60 measured on the impulse's energy decay follows DECAY: 0.25 s + 0.95 s x DECAY.
    class ReverbCoreDecay : public ::testing::TestWithParam<std::tuple<double, float>>
    {
    };

    TEST_P (ReverbCoreDecay, MeasuredRt60FollowsDecay)
    {
        const auto [rate, decay] = GetParam();
        ReverbCoreParams p;
        p.decay = decay;
        p.damp = 0.0f;
        p.lowCutHz = 20.0f;
        ReverbCore core;
        settle (core, rate, p);

        const double expected = 0.25 + 0.95 * decay;
        const auto response = impulseResponse (core, rate, p, 3.0 * expected + 0.3);
        const double measured = rt60Of (response, rate);
        EXPECT_NEAR (measured, expected, 0.2 * expected) << "rate " << rate << " decay " << decay;
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndDecays, ReverbCoreDecay,
                              ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                                  ::testing::Values (0.0f, 0.5f, 1.0f)));

    TEST (ReverbCoreTiming, PreDelayShiftsTheOnsetByItsLength)
    {
        for (double rate : {44100.0, 96000.0})
        {
            int onsets[3] = {};
            const float preDelays[3] = {0.0f, 50.0f, 200.0f};
            for (int j = 0; j < 3; ++j)
            {
                ReverbCoreParams p;
                p.preDelayMs = preDelays[j];
                ReverbCore core;
                settle (core, rate, p);
                const auto response = impulseResponse (core, rate, p, 0.5);
                onsets[j] = reverbtest::onsetOf (response, 1e-6f);
                ASSERT_GE (onsets[j], 0);
            }
            // The built-in 10 ms comes before everything.
            EXPECT_GE (onsets[0], (int) (0.010 * rate) - 1) << rate;
            EXPECT_NEAR (onsets[1] - onsets[0], 0.050 * rate, 1.5) << rate;
            EXPECT_NEAR (onsets[2] - onsets[0], 0.200 * rate, 1.5) << rate;
        }
    }

    TEST (ReverbCoreTone, DampingDarkensTheTail)
    {
        const double rate = 48000.0;
        double brightness[2] = {};
        const float damps[2] = {0.0f, 1.0f};
        for (int j = 0; j < 2; ++j)
        {
            ReverbCoreParams p;
            p.damp = damps[j];
            p.decay = 0.8f;
            ReverbCore core;
            settle (core, rate, p);
            const auto response = impulseResponse (core, rate, p, 1.0);
            brightness[j] = reverbtest::brightnessOf (response, (int) (0.15 * rate), (int) (0.6 * rate));
        }
        EXPECT_LT (brightness[1], 0.5 * brightness[0]);
    }

    TEST (ReverbCoreStereo, WidthZeroGivesMonoWetAndWidthOneDoesNot)
    {
        const double rate = 48000.0;
        for (float width : {0.0f, 1.0f})
        {
            ReverbCoreParams p;
            p.width = width;
            ReverbCore core;
            settle (core, rate, p);
            auto signal = dyntest::noise (2, 24000, 11);
            renderCore (core, signal, p);

            double difference = 0.0, level = 0.0;
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const double l = signal.getSample (0, i), r = signal.getSample (1, i);
                difference += (l - r) * (l - r);
                level += l * l + r * r;
            }
            if (width == 0.0f)
                EXPECT_EQ (difference, 0.0);
            else
                EXPECT_GT (difference, 0.1 * level);
        }
    }

    TEST (ReverbCoreStereo, MonoBlockReadsItsLeftAsBothInputs)
    {
        const double rate = 48000.0;
        ReverbCoreParams p;
        ReverbCore mono, stereo;
        settle (mono, rate, p);
        settle (stereo, rate, p);

        auto monoSignal = dyntest::noise (1, 9000, 5);
        juce::AudioBuffer<float> stereoSignal (2, 9000);
        stereoSignal.copyFrom (0, 0, monoSignal, 0, 0, 9000);
        stereoSignal.copyFrom (1, 0, monoSignal, 0, 0, 9000);

        renderCore (mono, monoSignal, p);
        renderCore (stereo, stereoSignal, p);
        for (int i = 0; i < 9000; ++i)
            ASSERT_EQ (monoSignal.getSample (0, i), stereoSignal.getSample (0, i)) << i;
    }

    TEST (ReverbCoreBounds, NoiseStaysFiniteAndBoundedAtEveryRate)
    {
        for (double rate : {44100.0, 48000.0, 96000.0})
        {
            for (float decay : {0.0f, 1.0f})
            {
                ReverbCoreParams p;
                p.decay = decay;
                p.size = 1.0f;
                p.damp = 0.0f;
                p.earlyGain = 4.0f;
                p.width = 2.0f;
                ReverbCore core;
                core.prepare (rate);
                auto signal = dyntest::noise (2, (int) (2.0 * rate), 3, 1.0f);
                renderCore (core, signal, p, 333);
                EXPECT_TRUE (reverbtest::allFinite (signal)) << rate;
                // The loudest settings: four times the early taps and double width, on full-scale noise.
                EXPECT_LT (reverbtest::peakOf (signal), 16.0f) << rate << " " << decay;
                EXPECT_GT (reverbtest::peakOf (signal), 0.05f) << rate << " " << decay;
            }
        }
    }

    TEST (ReverbCoreBounds, SilenceStaysSilentAndTheTailDiesOut)
    {
        juce::ScopedNoDenormals noDenormals;
        const double rate = 48000.0;
        ReverbCoreParams p;
        p.decay = 1.0f;
        ReverbCore core;
        core.prepare (rate);

        juce::AudioBuffer<float> quiet (2, 48000);
        quiet.clear();
        renderCore (core, quiet, p);
        EXPECT_EQ (reverbtest::peakOf (quiet), 0.0f);

        auto tail = impulseResponse (core, rate, p, 12.0);
        juce::AudioBuffer<float> last (tail.getArrayOfWritePointers(), 2, tail.getNumSamples() - 4800, 4800);
        EXPECT_LT (reverbtest::peakOf (last), 1e-15f);
    }

    TEST (ReverbCoreLifecycle, ResetClearsTheSignal)
    {
        const double rate = 48000.0;
        ReverbCoreParams p;
        ReverbCore core;
        core.prepare (rate);
        auto signal = dyntest::noise (2, 20000, 9);
        renderCore (core, signal, p);
        core.reset();

        juce::AudioBuffer<float> quiet (2, 20000);
        quiet.clear();
        renderCore (core, quiet, p);
        EXPECT_EQ (reverbtest::peakOf (quiet), 0.0f);
    }

} // namespace
} // namespace kolvaray
