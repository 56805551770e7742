#include "dsp/modules/TransientDsp.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>

using namespace kolvaray;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int hitLength = 12000; // 250 ms between hits
constexpr int silenceBefore = 2400;

// Drum-like hits: 50 ms of silence, then a noise burst that starts at once and decays with 60 ms.
juce::AudioBuffer<float> drumHits (int hits, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, hits * hitLength);
    std::uint32_t seed = 12345u;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float carrier = (float) (seed >> 8) / 8388608.0f - 1.0f;
        const int t = i % hitLength - silenceBefore;
        const float v = t < 0 ? 0.0f : 0.5f * (float) std::exp (-t / (0.06 * rate)) * carrier;
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, ch == 0 ? v : -0.8f * v);
    }
    return b;
}

SlotRecord transientSlot (float attack, float sustain, float mix = 1.0f)
{
    return dyntest::slotOf (
        ModuleType::transient,
        {{TransientDsp::attackParam, attack}, {TransientDsp::sustainParam, sustain}, {TransientDsp::mixParam, mix}});
}

// The applied gain in dB where the input is loud enough to read it, over [from, to) of each hit.
struct GainRange
{
    double lowest = 1.0e9, highest = -1.0e9;
};

GainRange gainOverHits (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int from, int to,
                        int firstHit = 0)
{
    GainRange r;
    for (int start = firstHit * hitLength; start < input.getNumSamples(); start += hitLength)
        for (int i = start + silenceBefore + from; i < start + silenceBefore + to; ++i)
        {
            const float x = input.getSample (0, i);
            if (std::abs (x) < 1.0e-3f)
                continue;
            const double g = dyntest::toDb (output.getSample (0, i) / x);
            r.lowest = std::min (r.lowest, g);
            r.highest = std::max (r.highest, g);
        }
    return r;
}

struct ShapeCase
{
    float attack, sustain;
    double onsetPeakDb; // the strongest gain over the first 10 ms of a hit, signed
    double tailPeakDb;  // and from 175 ms on, where the decay has left the slow envelope 20 dB behind
};

// A stretch of the hit shaped by peakDb: the gain reaches it, never goes the other way, and for a full
// shaping stays within 1.5 dB of it throughout.
void expectShaped (const GainRange& r, double peakDb, bool throughout, const char* where)
{
    if (peakDb > 0.0)
    {
        EXPECT_NEAR (r.highest, peakDb, 0.05) << where;
        EXPECT_GE (r.lowest, throughout ? peakDb - 1.5 : -0.01) << where;
    }
    else if (peakDb < 0.0)
    {
        EXPECT_NEAR (r.lowest, peakDb, 0.05) << where;
        EXPECT_LE (r.highest, throughout ? peakDb + 1.5 : 0.01) << where;
    }
    else
    {
        EXPECT_NEAR (r.lowest, 0.0, 0.01) << where;
        EXPECT_NEAR (r.highest, 0.0, 0.01) << where;
    }
}

class TransientShape : public testing::TestWithParam<ShapeCase>
{
};

// From rest, a hit's onset is sharpened (or softened) and its decay lifted (or cut) by the stated maximum
// of 15 dB, never more; the other half of the envelope is left alone.
TEST_P (TransientShape, ShapesADrumHitByAtMostFifteenDecibels)
{
    const auto c = GetParam();
    auto signal = drumHits (1);
    const juce::AudioBuffer<float> input (signal);

    TransientDsp shaper;
    shaper.prepare (rate, blockSize);
    dyntest::render (shaper, signal, transientSlot (c.attack, c.sustain), blockSize);

    ASSERT_TRUE (dyntest::allFinite (signal));
    expectShaped (gainOverHits (input, signal, 0, 480), c.onsetPeakDb, false, "onset");
    expectShaped (gainOverHits (input, signal, 8400, hitLength - silenceBefore), c.tailPeakDb, true, "tail");

    const auto whole = gainOverHits (input, signal, 0, hitLength - silenceBefore);
    EXPECT_GE (whole.lowest, -15.0 - 1.0e-3);
    EXPECT_LE (whole.highest, 15.0 + 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Transient, TransientShape,
                          testing::Values (ShapeCase{1.0f, 0.0f, 15.0, 0.0},      // sharpened onset
                                           ShapeCase{-1.0f, 0.0f, -15.0, 0.0},    // softened onset
                                           ShapeCase{0.0f, -1.0f, 0.0, -15.0},    // tail cut
                                           ShapeCase{0.0f, 1.0f, 0.0, 15.0},      // tail lifted
                                           ShapeCase{1.0f, -1.0f, 15.0, -15.0})); // both

// Mix scales the shaping gain itself: at 0.5 every sample moves half as far from the input.
TEST (TransientMix, HalfMixMovesEverySampleHalfAsFar)
{
    auto full = drumHits (2);
    auto half = drumHits (2);
    const juce::AudioBuffer<float> input (full);

    TransientDsp a, b;
    a.prepare (rate, blockSize);
    b.prepare (rate, blockSize);
    dyntest::render (a, full, transientSlot (0.8f, -0.6f, 1.0f), blockSize);
    dyntest::render (b, half, transientSlot (0.8f, -0.6f, 0.5f), blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float x = input.getSample (ch, i);
            ASSERT_NEAR (half.getSample (ch, i) - x, 0.5f * (full.getSample (ch, i) - x), 2.0e-6f) << i;
        }
}

// Where the module has nothing to do it leaves the signal bit for bit: no shaping asked, the mix at 0, or
// material below about -100 dBFS.
TEST (TransientIdle, LeavesTheSignalBitExact)
{
    struct Case
    {
        float attack, sustain, mix, scale;
    };
    const Case cases[] = {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0e-5f}};

    for (const auto& c : cases)
    {
        auto signal = drumHits (2);
        signal.applyGain (c.scale);
        const juce::AudioBuffer<float> input (signal);

        TransientDsp shaper;
        shaper.prepare (rate, blockSize);
        dyntest::render (shaper, signal, transientSlot (c.attack, c.sustain, c.mix), blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i))
                    << c.attack << " " << c.mix << " at " << i;
    }
}

// Raising the mix from 0 fades the shaping in linearly across the next block, from rested envelopes.
TEST (TransientMix, RaisingTheMixFromZeroFadesInAcrossOneBlock)
{
    const auto hits = drumHits (1);
    const int n = 4096;
    juce::AudioBuffer<float> first (2, n), second (2, n);
    for (int ch = 0; ch < 2; ++ch)
    {
        first.copyFrom (ch, 0, hits, ch, 0, n);
        second.copyFrom (ch, 0, hits, ch, n, n);
    }

    TransientDsp shaper;
    shaper.prepare (rate, n);
    ProcessContext ctx;
    shaper.process (first, transientSlot (1.0f, -1.0f, 0.0f), ctx);
    const juce::AudioBuffer<float> input (second);
    shaper.process (second, transientSlot (1.0f, -1.0f, 1.0f), ctx);

    TransientDsp fresh;
    fresh.prepare (rate, n);
    juce::AudioBuffer<float> reference (input);
    fresh.process (reference, transientSlot (1.0f, -1.0f, 1.0f), ctx);

    for (int i = 0; i < n; ++i)
    {
        const float x = input.getSample (0, i);
        if (std::abs (x) < 1.0e-3f)
            continue;
        const float fullGain = reference.getSample (0, i) / x;
        const float share = (float) (i + 1) / (float) n;
        ASSERT_NEAR (second.getSample (0, i) / x, 1.0f + share * (fullGain - 1.0f), 1.0e-4f) << i;
    }
}

// The card's third lane shows the detector: fast above slow at the onsets, below it in the decays.
TEST (TransientTap, ThirdLaneCarriesTheDetectorRatio)
{
    TransientDsp shaper;
    shaper.prepare (rate, blockSize);
    shaper.tap.attachReader();

    auto signal = drumHits (3);
    dyntest::render (shaper, signal, transientSlot (0.0f, 0.0f), blockSize);

    const auto frames = shaper.tap.framesWritten();
    ASSERT_EQ (frames, (std::uint32_t) (3 * hitLength / 192));

    // Frames of the second hit: its onset and its late decay.
    const int onsetFrame = (hitLength + silenceBefore) / 192 + 1;
    const int tailFrame = (2 * hitLength) / 192 - 2;
    EXPECT_GT (shaper.tap.lanes[ScopeTap::auxiliaryLane][onsetFrame], 6.0f);
    EXPECT_LT (shaper.tap.lanes[ScopeTap::auxiliaryLane][tailFrame], -6.0f);
    EXPECT_GT (shaper.tap.lanes[ScopeTap::inputPeakLane][onsetFrame], 0.3f);
}
} // namespace
