#include "dsp/modules/ClipDsp.h"
#include "DynamicsTestTools.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include "dsp/modules/DynamicsBlocks.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace kolvaray;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

SlotRecord clipSlot (float inputDb, float ceilingDb, float knee, bool v12 = false)
{
    return dyntest::slotOf (
        ModuleType::clip,
        {{ClipDsp::inputParam, inputDb}, {ClipDsp::ceilingParam, ceilingDb}, {ClipDsp::kneeParam, knee}}, v12);
}

// A slow ramp from -2 to 2 through the clipper: the transfer curve sample by sample.
struct Transfer
{
    std::vector<float> x, y;
};

Transfer transferCurve (const SlotRecord& slot)
{
    const int n = 8001;
    juce::AudioBuffer<float> b (1, n);
    Transfer t;
    for (int i = 0; i < n; ++i)
    {
        t.x.push_back (-2.0f + 4.0f * (float) i / (float) (n - 1));
        b.setSample (0, i, t.x.back());
    }
    ClipDsp clip;
    clip.prepare (rate, n);
    dyntest::render (clip, b, slot, n);
    for (int i = 0; i < n; ++i)
        t.y.push_back (b.getSample (0, i));
    return t;
}

struct KneeCase
{
    float ceilingDb, knee;
};

class ClipKnee : public testing::TestWithParam<KneeCase>
{
};

// The curve is the identity up to the knee start, then bends smoothly and monotonically toward the
// ceiling without reaching past it; it is odd, and at one knee width past the knee start it stands at
// tanh(1) of the way from the knee start to the ceiling.
TEST_P (ClipKnee, TransferCurveOfTheKnee)
{
    const auto c = GetParam();
    const float ceiling = std::pow (10.0f, c.ceilingDb / 20.0f);
    const float kneeStart = (1.0f - c.knee) * ceiling;
    const float width = ceiling - kneeStart;
    const auto t = transferCurve (clipSlot (0.0f, c.ceilingDb, c.knee));
    const int n = (int) t.x.size();

    for (int i = 0; i < n; ++i)
    {
        const float x = t.x[(size_t) i], y = t.y[(size_t) i];
        if (std::abs (x) <= kneeStart)
            ASSERT_EQ (y, x) << x;
        else
            ASSERT_LE (std::abs (y), std::abs (x)) << x;
        ASSERT_LE (std::abs (y), ceiling * (1.0f + 1.0e-6f)) << x;
        ASSERT_NEAR (t.y[(size_t) (n - 1 - i)], -y, 1.0e-6f) << x;
        if (i > 0)
        {
            ASSERT_GE (y, t.y[(size_t) i - 1]) << x;
            // No corner: the slope never jumps between neighbouring steps.
            if (i > 1 && c.knee > 0.0f)
            {
                const float slope = (y - t.y[(size_t) i - 1]) / (x - t.x[(size_t) i - 1]);
                const float before =
                    (t.y[(size_t) i - 1] - t.y[(size_t) i - 2]) / (t.x[(size_t) i - 1] - t.x[(size_t) i - 2]);
                ASSERT_NEAR (slope, before, 0.01f + 0.002f / std::max (width, 1.0e-3f)) << x;
            }
        }
    }

    if (c.knee > 0.0f && kneeStart + width < 2.0f)
    {
        const float probe = kneeStart + width;
        const int i = (int) std::lround ((probe + 2.0f) / 4.0f * (float) (n - 1));
        const float expected = kneeStart + width * std::tanh ((t.x[(size_t) i] - kneeStart) / width);
        EXPECT_NEAR (t.y[(size_t) i], expected, 1.0e-4f);
        EXPECT_NEAR ((t.y[(size_t) i] - kneeStart) / width, 0.7616f, 0.01f);
    }
    if (c.knee == 0.0f)
        EXPECT_NEAR (t.y.back(), ceiling, 1.0e-6f); // a hard clip
    else
        EXPECT_GT (t.y.back(), kneeStart + 0.95f * width);
}

INSTANTIATE_TEST_SUITE_P (Clip, ClipKnee,
                          testing::Values (KneeCase{0.0f, 0.0f}, KneeCase{-0.3f, 0.35f}, KneeCase{-6.0f, 1.0f},
                                           KneeCase{-12.0f, 0.1f}, KneeCase{-24.0f, 0.6f}));

// The meter reads the block's clip reduction: 1.5 into a hard clip at 1.0 reads 20 log10 1.5; material
// below the knee start reads 0 and passes unchanged.
TEST (ClipMeter, ReadsTheBlocksClipReduction)
{
    struct Case
    {
        float ceilingDb, knee, amplitude, expectedOut, expectedMeter;
    };
    const float defaultCeiling = std::pow (10.0f, -0.3f / 20.0f);
    const Case cases[] = {
        {0.0f, 0.0f, 1.5f, 1.0f, 20.0f * std::log10 (1.5f)},
        {-0.3f, 0.35f, 0.649f * defaultCeiling, 0.649f * defaultCeiling, 0.0f},
        {-6.0f, 0.0f, 1.0f, std::pow (10.0f, -0.3f), 6.0f},
    };

    for (const auto& c : cases)
    {
        ClipDsp clip;
        clip.prepare (rate, blockSize);
        juce::AudioBuffer<float> b (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, (i % 3 == 0 ? 1.0f : -0.5f) * c.amplitude);
        dyntest::render (clip, b, clipSlot (0.0f, c.ceilingDb, c.knee), blockSize);
        EXPECT_NEAR (b.getSample (0, 0), c.expectedOut, 1.0e-6f);
        EXPECT_NEAR (b.getSample (1, 3), c.expectedOut, 1.0e-6f);
        EXPECT_NEAR (clip.getMeter(), c.expectedMeter, 1.0e-4f);
    }
}

// Power of every DFT bin of a channel over 4096 samples from start.
std::vector<double> spectrum (const juce::AudioBuffer<float>& b, int start)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = b.getSample (0, start + i);
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> power (size / 2 + 1);
    for (int k = 0; k <= size / 2; ++k)
        power[(size_t) k] = (double) data[(size_t) k] * data[(size_t) k];
    return power;
}

// A hard-driven 7 kHz tone: every odd harmonic above the first two folds back below Nyquist. The
// anti-aliased form of "V12" slots lowers what folds back, relative to the tone, by at least 10 dB.
TEST (ClipAntiAliasing, TheBlendReducesAliasingOfAHighSine)
{
    constexpr int size = 4096;
    constexpr int toneBin = 601; // whole periods in the window: no leakage
    const double frequency = toneBin * rate / size;

    double aliasToTone[2] = {};
    for (int v12 = 0; v12 < 2; ++v12)
    {
        auto b = dyntest::sineBuffer (1, 3 * size, frequency, rate, 1.0f);
        ClipDsp clip;
        clip.prepare (rate, blockSize);
        dyntest::render (clip, b, clipSlot (12.0f, -0.3f, 0.35f, v12 == 1), blockSize);

        const auto power = spectrum (b, 2 * size);
        double alias = 0.0;
        for (int k = 1; k < (int) power.size(); ++k)
            if (k != toneBin && k != 3 * toneBin)
                alias += power[(size_t) k];
        aliasToTone[v12] = 10.0 * std::log10 (alias / power[toneBin]);
    }

    EXPECT_LT (aliasToTone[1], aliasToTone[0] - 10.0) << "plain " << aliasToTone[0] << " dB, V12 " << aliasToTone[1];
}

// With "V12", material that never reaches the knee start passes bit for bit; just after a clipped passage
// the blend makes the first samples below the knee the mean of neighbouring samples, and is gone 5 ms later.
TEST (ClipAntiAliasing, BlendsOnlyAroundClipping)
{
    const auto quiet = dyntest::lcgNoiseFloatBuffer (2, 4800, 21u, 0.6f);
    {
        auto b = quiet;
        ClipDsp clip;
        clip.prepare (rate, blockSize);
        dyntest::render (clip, b, clipSlot (0.0f, -0.3f, 0.35f, true), blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                ASSERT_EQ (b.getSample (ch, i), quiet.getSample (ch, i));
    }

    // 100 loud samples, then quiet noise.
    auto b = quiet;
    for (int i = 0; i < 100; ++i)
        b.setSample (0, i, i % 2 == 0 ? 1.5f : -1.5f);
    const juce::AudioBuffer<float> input (b);
    ClipDsp clip;
    clip.prepare (rate, blockSize);
    dyntest::render (clip, b, clipSlot (0.0f, -0.3f, 0.35f, true), blockSize);

    // The sample after the first quiet one: blend still 1 (it falls by 1/240 a sample), both neighbours below the knee.
    const int i = 101;
    EXPECT_NEAR (b.getSample (0, i), 0.5f * (input.getSample (0, i) + input.getSample (0, i - 1)), 0.01f);

    const int releaseSamples = (int) (0.005 * rate);
    for (int k = 101 + releaseSamples + 1; k < b.getNumSamples(); ++k)
        ASSERT_EQ (b.getSample (0, k), input.getSample (0, k)) << k;
    // The other channel never clipped.
    for (int k = 0; k < b.getNumSamples(); ++k)
        ASSERT_EQ (b.getSample (1, k), input.getSample (1, k)) << k;
}

// An INPUT jump ramps the drive linearly across the next block, from 1 to the new gain.
TEST (ClipDrive, AnInputJumpRampsAcrossOneBlock)
{
    ClipDsp clip;
    clip.prepare (rate, blockSize);
    ProcessContext ctx;

    juce::AudioBuffer<float> b (2, blockSize);
    auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, 0.01f);
    };
    fill();
    clip.process (b, clipSlot (0.0f, 0.0f, 0.35f), ctx);
    fill();
    clip.process (b, clipSlot (12.0f, 0.0f, 0.35f), ctx);

    const float target = std::pow (10.0f, 12.0f / 20.0f);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (b.getSample (0, i) / 0.01f, 1.0f + (float) (i + 1) * (target - 1.0f) / blockSize, 1.0e-4f) << i;

    fill();
    clip.process (b, clipSlot (12.0f, 0.0f, 0.35f), ctx);
    EXPECT_NEAR (b.getSample (1, 0) / 0.01f, target, 1.0e-4f);
    EXPECT_NEAR (b.getSample (1, blockSize - 1) / 0.01f, target, 1.0e-4f);
}

// A mono buffer runs on channel 0's state alone: its output is channel 0 of a stereo run.
TEST (ClipChannels, AMonoBufferUsesChannelZerosState)
{
    auto stereo = dyntest::lcgNoiseFloatBuffer (2, 4096, 8u, 1.2f);
    juce::AudioBuffer<float> mono (1, 4096);
    mono.copyFrom (0, 0, stereo, 0, 0, 4096);

    ClipDsp a, b;
    a.prepare (rate, blockSize);
    b.prepare (rate, blockSize);
    dyntest::render (a, stereo, clipSlot (6.0f, -3.0f, 0.5f, true), blockSize);
    dyntest::render (b, mono, clipSlot (6.0f, -3.0f, 0.5f, true), blockSize);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

// The card sees the driven input on lane 0 and the clip's reduction measured from input and output.
TEST (ClipTap, ShowsTheDrivenInputAndTheReduction)
{
    ClipDsp clip;
    clip.prepare (rate, 192);
    clip.tap.attachReader();

    juce::AudioBuffer<float> b (2, 192);
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 192; ++i)
                b.setSample (ch, i, i % 2 == 0 ? 0.5f : -0.5f);
        dyntest::render (clip, b, clipSlot (12.0f, 0.0f, 0.0f), 192);
    }

    ASSERT_EQ (clip.tap.framesWritten(), 3u);
    const float driven = 0.5f * std::pow (10.0f, 12.0f / 20.0f);
    EXPECT_NEAR (clip.tap.lanes[DynTap::inputPeakLane][2], driven, 1.0e-4f);
    EXPECT_NEAR (clip.tap.lanes[DynTap::outputPeakLeftLane][2], 1.0f, 1.0e-6f);
    EXPECT_NEAR (clip.tap.lanes[DynTap::gainReductionLane][2], 20.0f * std::log10 (driven), 1.0e-3f);
    EXPECT_NEAR (clip.getMeter(), 20.0f * std::log10 (driven), 1.0e-3f);
}

// A hard knee on a plain slot runs four samples at a time: every sample, the peaks and the meter match the
// one-sample-at-a-time softKneeClip with the drive ramp, across block cuts, drive jumps and awkward values.
TEST (ClipHardKnee, LaneLoopMatchesSoftKneeClipBitForBit)
{
    const auto sameBits = [] (float a, float b)
    {
        if (std::isnan (a) || std::isnan (b))
            return std::isnan (a) && std::isnan (b);
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    };

    struct Case
    {
        float ceilingDb, knee;
    };
    // Knee 0, a knee too small to bend, and a knee past 1 (clamped to it) at a ceiling of -100 dB (zero).
    for (const auto& c : {Case{-6.0f, 0.0f}, Case{0.0f, 1.0e-8f}, Case{-24.0f, -1.0f}, Case{-100.0f, 2.0f}})
        for (const int cut : {1, 3, 5, 64, 257, 1024})
        {
            constexpr int length = 2100;
            auto signal = dyntest::lcgNoiseFloatBuffer (2, length, 12u, 1.5f);
            for (int ch = 0; ch < 2; ++ch)
            {
                signal.setSample (ch, 10 + ch, std::numeric_limits<float>::quiet_NaN());
                signal.setSample (ch, 20, std::numeric_limits<float>::infinity());
                signal.setSample (ch, 21, -std::numeric_limits<float>::infinity());
                signal.setSample (ch, 30, -0.0f);
                signal.setSample (ch, 31, 1.0e-39f);
                signal.setSample (ch, 32, -3.0e38f);
            }
            const auto input = signal;

            ClipDsp clip;
            clip.prepare (rate, 1024);
            ProcessContext ctx;
            float lastDrive = -1.0f;
            for (int start = 0, k = 0; start < length; start += cut, ++k)
            {
                const int n = std::min (cut, length - start);
                // The drive moves every third block, so some blocks ramp and some hold.
                const float inputDb = (k / 3) % 2 == 0 ? 12.0f : 3.0f;
                const auto slot = clipSlot (inputDb, c.ceilingDb, c.knee);
                juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, n);
                clip.process (block, slot, ctx);

                const float ceiling = c.ceilingDb <= -100.0f ? 0.0f : std::pow (10.0f, c.ceilingDb * 0.05f);
                const float drive = std::pow (10.0f, inputDb * 0.05f);
                const float from = lastDrive < 0.0f ? drive : lastDrive;
                const float step = (drive - from) / (float) (n < 2 ? 1 : n);
                float inPeak = 0.0f, outPeak = 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int j = 1; j <= n; ++j)
                    {
                        const float g = step == 0.0f ? drive : from + (float) j * step;
                        float x = input.getSample (ch, start + j - 1);
                        if (g != 1.0f)
                            x *= g;
                        const float y = softKneeClip (x, ceiling, c.knee);
                        inPeak = std::max (inPeak, std::abs (x));
                        outPeak = std::max (outPeak, std::abs (y));
                        ASSERT_TRUE (sameBits (signal.getSample (ch, start + j - 1), y))
                            << c.ceilingDb << " " << c.knee << " cut " << cut << " sample " << start + j - 1 << ": "
                            << signal.getSample (ch, start + j - 1) << " vs " << y;
                    }
                lastDrive = drive;
                ASSERT_EQ (clip.inputPeak, inPeak) << start;
                ASSERT_EQ (clip.outputPeak, outPeak) << start;
            }
        }
}
} // namespace
