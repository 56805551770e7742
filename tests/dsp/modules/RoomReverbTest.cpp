#include "dsp/modules/RoomReverb.h"
#include "dsp/modules/ReverbTestTools.h"
#include "dsp/modules/RoomNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace kolvaray
{
namespace
{
    void renderTail (ReverbTail& tail, juce::AudioBuffer<float>& signal, const RoomParams& p, int blockSize = 512)
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
            tail.process (view, p);
        }
    }

    // The late reverberation alone, with flat tone shelves.
    RoomParams lateOnly (float rt60)
    {
        RoomParams p;
        p.rt60 = rt60;
        p.directDb = -24.0f;
        p.earlyDb = -24.0f;
        p.lfRatio = 1.0f;
        p.hfRatio = 1.0f;
        p.shelfDb = 0.0f;
        p.lowCutHz = 20.0f;
        return p;
    }

    TEST (RoomNetworkDesign, SizeScaleAndFlatShelf)
    {
        EXPECT_FLOAT_EQ (roomSizeScale (632.0f), 0.85f);
        EXPECT_EQ (roomSizeScale (632.0f * 6.0f), 1.5f);
        EXPECT_EQ (roomSizeScale (632.0f * 0.14f), 0.45f);

        for (bool high : {false, true})
        {
            const auto c = designRbjShelf (high, 48000.0, 3000.0, 1.0);
            EXPECT_NEAR (c[0], 1.0, 1e-12);
            EXPECT_NEAR (c[1], c[3], 1e-12);
            EXPECT_NEAR (c[2], c[4], 1e-12);
        }

        // A shelf reaches its gain at the far end and stays near 1 at the other.
        auto magnitude = [] (const std::array<double, 5>& c, double f)
        {
            const double w = 2.0 * 3.14159265358979 * f / 48000.0;
            const std::complex<double> z1 = std::polar (1.0, -w);
            return std::abs ((c[0] + c[1] * z1 + c[2] * z1 * z1) / (1.0 + c[3] * z1 + c[4] * z1 * z1));
        };
        const auto high = designRbjShelf (true, 48000.0, 2000.0, 0.25);
        EXPECT_NEAR (magnitude (high, 20000.0), 0.25, 0.02);
        EXPECT_NEAR (magnitude (high, 30.0), 1.0, 0.01);
        const auto low = designRbjShelf (false, 48000.0, 300.0, 0.5);
        EXPECT_NEAR (magnitude (low, 10.0), 0.5, 0.02);
        EXPECT_NEAR (magnitude (low, 15000.0), 1.0, 0.01);
    }

    TEST (RoomNetworkDesign, NoLineGainsAtAnyTestFrequencyAndRedesignsOnlyOnChange)
    {
        for (double rate : {44100.0, 96000.0})
        {
            RoomCore core;
            core.prepare (rate);
            computeRoomDecay (core, 1.5f, 12.0f, 250.0f, 2.0f, 6000.0f, 2.0f, 0.85f);
            for (int k = 0; k < RoomCore::numLines; ++k)
            {
                for (int i = 0; i <= 40; ++i)
                {
                    const double f = 10.0 * std::pow (2400.0, i / 40.0);
                    if (f >= rate / 2)
                        break;
                    const double w = -2.0 * 3.14159265358979 * f / rate;
                    EXPECT_LE (std::abs (RoomModel::responseAt (core, k, {std::cos (w), std::sin (w)})), 0.9995 + 1e-9)
                        << rate << " line " << k << " at " << f;
                }
            }

            // The same inputs again change nothing; after a reset they design again.
            core.gain[0] = 0.5f;
            computeRoomDecay (core, 1.5f, 12.0f, 250.0f, 2.0f, 6000.0f, 2.0f, 0.85f);
            EXPECT_EQ (core.gain[0], 0.5f);
            core.reset();
            computeRoomDecay (core, 1.5f, 12.0f, 250.0f, 2.0f, 6000.0f, 2.0f, 0.85f);
            EXPECT_NE (core.gain[0], 0.5f);
        }
    }

    // RT60 of the late reverberation measured on an impulse's energy decay follows the room's.
    class RoomTailDecay : public ::testing::TestWithParam<std::tuple<double, float>>
    {
    };

    TEST_P (RoomTailDecay, MeasuredRt60FollowsTheRoom)
    {
        const auto [rate, rt60] = GetParam();
        const auto p = lateOnly (rt60);
        ReverbTail tail;
        tail.prepare (rate);

        juce::AudioBuffer<float> response (2, (int) ((2.0 * rt60 + 0.5) * rate));
        response.clear();
        response.setSample (0, 0, 1.0f);
        response.setSample (1, 0, 1.0f);
        renderTail (tail, response, p);

        const double measured = reverbtest::rt60Of (response, rate);
        EXPECT_NEAR (measured, rt60, 0.2 * rt60) << "rate " << rate << " rt60 " << rt60;
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndTimes, RoomTailDecay,
                              ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                                  ::testing::Values (0.4f, 1.1f, 3.0f)));

    // HF RATIO below 1 makes the treble die sooner than the middle.
    TEST (RoomTailTone, HighRatioDarkensTheTail)
    {
        const double rate = 48000.0;
        double brightness[2] = {};
        const float ratios[2] = {1.0f, 0.2f};
        for (int j = 0; j < 2; ++j)
        {
            auto p = lateOnly (1.5f);
            p.hfRatio = ratios[j];
            p.hfHz = 2000.0f;
            ReverbTail tail;
            tail.prepare (rate);
            juce::AudioBuffer<float> response (2, (int) rate);
            response.clear();
            response.setSample (0, 0, 1.0f);
            renderTail (tail, response, p);
            brightness[j] = reverbtest::brightnessOf (response, (int) (0.3 * rate), (int) rate);
        }
        EXPECT_LT (brightness[1], 0.5 * brightness[0]);
    }

    TEST (RoomTailTiming, FirstBlockStartsAtTheDesignAndReflectionsArriveOnTime)
    {
        const double rate = 48000.0;
        RoomParams p;
        p.directDb = -24.0f;
        p.revDb = -24.0f;
        p.absorbDb = 0.0f;
        ReverbTail tail;
        tail.prepare (rate);

        juce::AudioBuffer<float> response (2, (int) (0.4 * rate));
        response.clear();
        response.setSample (0, 0, 1.0f);
        response.setSample (1, 0, 1.0f);
        renderTail (tail, response, p);

        // No glide from zero: the earliest reflection arrives on its designed sample at full gain.
        const auto& t = tail.getTuning();
        float earliest = 1e9f;
        for (int j = 0; j < RoomTankState::numReflections; ++j)
            if (t[RoomTankState::gains + j] > 0.0f)
                earliest = std::min (earliest, t[RoomTankState::times + j]);
        const int expected = (int) std::round (0.001 * rate * earliest);
        EXPECT_EQ (reverbtest::onsetOf (response, 1e-7f), expected);
    }

    TEST (RoomTailStereo, WidthZeroGivesIdenticalWetChannelsAndDirectKeepsItsImage)
    {
        const double rate = 48000.0;
        RoomParams p;
        p.width = 0.0f;
        ReverbTail tail;
        tail.prepare (rate);

        juce::AudioBuffer<float> signal (2, 24000);
        juce::Random random (3);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            signal.setSample (0, i, random.nextFloat() - 0.5f);
            signal.setSample (1, i, 0.0f);
        }
        const auto input = signal;
        renderTail (tail, signal, p);

        // With DIRECT at 0 dB the direct gain is the design's; the wet part is the same on both sides.
        const float direct = tail.getTuning()[RoomTankState::directGain];
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const float wetLeft = signal.getSample (0, i) - direct * input.getSample (0, i);
            const float wetRight = signal.getSample (1, i);
            ASSERT_NEAR (wetLeft, wetRight, 1e-5f) << i;
        }
    }

    TEST (RoomTailBounds, ExtremeRoomsStayFiniteAndBounded)
    {
        for (double rate : {44100.0, 96000.0})
        {
            for (int model : {1, 2})
            {
                RoomParams p;
                p.model = model;
                p.volume = 30000.0f;
                p.rt60 = 12.0f;
                p.lfRatio = 2.0f;
                p.hfRatio = 2.0f;
                p.dist = 0.5f;
                p.directDb = 12.0f;
                p.earlyDb = 12.0f;
                p.revDb = 12.0f;
                p.balanceDb = 12.0f;
                p.width = 1.5f;
                p.dim = 3.99f;
                ReverbTail tail;
                tail.prepare (rate);
                juce::AudioBuffer<float> signal (2, (int) (3 * rate));
                juce::Random random (9);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < signal.getNumSamples(); ++i)
                        signal.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
                renderTail (tail, signal, p, 300);
                EXPECT_TRUE (reverbtest::allFinite (signal)) << rate << " " << model;
                EXPECT_LT (reverbtest::peakOf (signal), 100.0f) << rate << " " << model;
            }
        }
    }

} // namespace
} // namespace kolvaray
