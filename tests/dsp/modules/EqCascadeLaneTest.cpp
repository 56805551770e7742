/*
 * Holds processCascadeLane to a reference that sends one sample at a time through tickCascade, and
 * demands equal bits. A parameterised test designs a cascade, copies it, and runs both forms over
 * copies of the same awkward noise, cut into runs of several lengths. The filter memories carry
 * from run to run and through a redesign, so they are compared at the end as well as the output. A
 * second test makes calls that have nothing to filter and expects the block to stay as it was.
 */
#include "dsp/modules/EqCascadeLane.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using namespace kolvaray;

namespace
{
// The lane's plain form: one sample at a time through tickCascade, as the header describes it.
void plainLane (juce::AudioBuffer<float>& block, BiquadCascade& cascade, int lane, bool ms, int channels, int start,
                int length)
{
    for (int i = start; i < start + length; ++i)
    {
        float* l = block.getWritePointer (0);
        float* r = channels > 1 ? block.getWritePointer (1) : nullptr;
        // A lane value that is neither mid nor side counts as stereo, which is where the 7 from
        // laneCases ends up. Left runs on memory index 0 and right on index 1.
        if (lane != EqLane::mid && lane != EqLane::side)
        {
            l[i] = tickCascade (cascade, 0, l[i]);
            if (r != nullptr)
                r[i] = tickCascade (cascade, 1, r[i]);
        }
        else if (r == nullptr)
        {
            // A single channel counts as the mid. For the side lane neither the sample nor the
            // cascade's memory may move.
            if (lane == EqLane::mid)
                l[i] = tickCascade (cascade, 0, l[i]);
        }
        else if (ms)
        {
            // Channel 0 already holds the mid and channel 1 the side, so the other channel is
            // neither read nor rewritten.
            float* x = lane == EqLane::mid ? l : r;
            x[i] = tickCascade (cascade, lane == EqLane::mid ? 0 : 1, x[i]);
        }
        else
        {
            // Halving here lets plain sums restore the channels: left 0.6 and right 0.2 give m 0.4
            // and s 0.2, and m + s is 0.6 again. The rounding of these steps is part of what is
            // compared.
            const float m = (l[i] + r[i]) * 0.5f;
            const float s = (l[i] - r[i]) * 0.5f;
            if (lane == EqLane::mid)
            {
                const float mf = tickCascade (cascade, 0, m);
                l[i] = s + mf;
                r[i] = mf - s;
            }
            else
            {
                const float sf = tickCascade (cascade, 1, s);
                l[i] = m + sf;
                r[i] = m - sf;
            }
        }
    }
}

// Bit for bit, signed zeros included; a NaN's payload is the compiler's choice of operand order, in either form.
bool sameBits (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    // Comparing with == would accept 0.0 against -0.0, so the bytes are compared instead.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Noise with stretches of the values a filter must carry as the plain form does.
juce::AudioBuffer<float> awkwardInput (int channels, int length, bool withNonFinite)
{
    // The fixed patches below reach index 410, so length must be at least 411.
    auto block = dyntest::lcgNoiseFloatBuffer (channels, length, 41u, 0.5f);
    for (int c = 0; c < channels; ++c)
    {
        float* x = block.getWritePointer (c);
        for (int i = 100; i < 160; ++i)
            x[i] = 0.0f;
        // 1e-39 lies below the smallest normal float (about 1.18e-38), so this stretch feeds
        // subnormal values of alternating sign.
        for (int i = 160; i < 200; ++i)
            x[i] = (i % 2 == 0 ? 1.0f : -1.0f) * 1.0e-39f;
        // Huge but finite values. Channel 1 gets twice those of channel 0, so the side does not
        // cancel to zero.
        for (int i = 200; i < 230; ++i)
            x[i] = (i % 3 == 0 ? -3.0e30f : 2.0e30f) * (float) (c + 1);
        for (int i = 230; i < 260; ++i)
            x[i] = -0.0f;
        if (withNonFinite)
        {
            x[400 + c] = std::numeric_limits<float>::quiet_NaN();
            // Infinities of opposite sign make the left/right sum NaN while the difference stays
            // infinite, so the two lanes meet different values.
            x[410] = c == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        }
    }
    return block;
}

struct LaneCase
{
    int band;
    int slope;
    int lane;
    bool ms;
    int channels;
};

class EqCascadeLaneForm : public ::testing::TestWithParam<LaneCase>
{
};

// Both forms start from the same design and memories and receive the same runs, so the first
// differing bit points at the lane function itself.
TEST_P (EqCascadeLaneForm, MatchesThePlainFormBitForBit)
{
    const auto& c = GetParam();
    CascadeRequest request;
    request.frequency = c.band == BandType::highCut ? 9000.0f : 180.0f;
    request.gainDb = 7.5f;
    request.q = 2.2f;
    request.slope = c.slope;

    constexpr int length = 1500;
    // The cuts give single-sample runs, odd lengths, a short last run (1500 in runs of 64 leaves
    // 28) and one run over the whole block.
    for (const bool nonFinite : {false, true})
        for (const int cut : {1, 3, 64, 257, length})
        {
            BiquadCascade fast, plain;
            designCascade (fast, c.band, request, 96000.0);
            plain = fast;
            auto a = awkwardInput (c.channels, length, nonFinite);
            auto b = a;

            for (int start = 0; start < length; start += cut)
            {
                // A redesign between runs, as the smoothed bands make them: the memories carry on.
                if (start == 4 * cut && start < length)
                {
                    // Falls on the fifth run, at sample 1028 for a cut of 257. A cut of 1500 has
                    // only one run and so no redesign. One design is copied into both cascades, so
                    // their coefficients stay equal.
                    CascadeRequest moved = request;
                    moved.frequency *= 1.5f;
                    BiquadCascade design;
                    designCascade (design, c.band, moved, 96000.0);
                    copyCascadeKeepingState (fast, design);
                    copyCascadeKeepingState (plain, design);
                }
                const int n = std::min (cut, length - start);
                processCascadeLane (a, fast, c.lane, c.ms, c.channels, start, n);
                plainLane (b, plain, c.lane, c.ms, c.channels, start, n);
            }

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                        << "cut " << cut << " channel " << ch << " sample " << i << ": " << a.getSample (ch, i)
                        << " vs " << b.getSample (ch, i);
            // A wrong memory might not have reached the output yet. Both channel indices are
            // checked, so a lane that disturbs the other channel's memory fails too.
            for (int k = 0; k < fast.count; ++k)
                for (int ch = 0; ch < 2; ++ch)
                {
                    ASSERT_TRUE (sameBits (fast.sections[k].s1[ch], plain.sections[k].s1[ch])) << k << " " << ch;
                    ASSERT_TRUE (sameBits (fast.sections[k].s2[ch], plain.sections[k].s2[ch])) << k << " " << ch;
                }
        }
}

// Six designs, four lanes, two block forms and two channel counts make 96 cases.
std::vector<LaneCase> laneCases()
{
    std::vector<LaneCase> cases;
    // A bell and a shelf (one section) and the cuts of every section count.
    const std::pair<int, int> designs[] = {{BandType::bell2, 0},   {BandType::highShelf, 0}, {BandType::lowCut, 0},
                                           {BandType::highCut, 2}, {BandType::lowCut, 4},    {BandType::highCut, 5}};
    for (const auto& [band, slope] : designs)
        for (const int lane : {(int) EqLane::stereo, (int) EqLane::mid, (int) EqLane::side, 7})
            for (const bool ms : {false, true})
                for (const int channels : {1, 2})
                    cases.push_back ({band, slope, lane, ms, channels});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (DesignsLanesChannels, EqCascadeLaneForm, ::testing::ValuesIn (laneCases()),
                          [] (const auto& info)
                          {
                              // Test names must be unique and may hold only letters, digits and
                              // underscores, so all five fields are spelled out.
                              const auto& c = info.param;
                              return "band" + std::to_string (c.band) + "_slope" + std::to_string (c.slope) + "_lane" +
                                     std::to_string (c.lane) + (c.ms ? "_ms" : "_lr") + "_ch" +
                                     std::to_string (c.channels);
                          });

TEST (EqCascadeLane, OutOfRangeRunsLeaveTheBlockAlone)
{
    BiquadCascade cascade;
    CascadeRequest request;
    // A bell with gain would alter the noise if one of the runs below got through.
    request.gainDb = 6.0f;
    designCascade (cascade, BandType::bell1, request, 48000.0);
    auto block = dyntest::lcgNoiseFloatBuffer (2, 64, 3u, 0.5f);
    const auto before = block;
    // In turn: a negative start, a start just past the last sample, no channels, and the side lane
    // of a single channel.
    processCascadeLane (block, cascade, EqLane::stereo, false, 2, -1, 10);
    processCascadeLane (block, cascade, EqLane::stereo, false, 2, 64, 10);
    processCascadeLane (block, cascade, EqLane::stereo, false, 0, 0, 64);
    processCascadeLane (block, cascade, EqLane::side, false, 1, 0, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (ch, i), before.getSample (ch, i));
    // A refused run must not advance the filter memory either.
    EXPECT_EQ (cascade.sections[0].s1[0], 0.0f);
}

} // namespace
