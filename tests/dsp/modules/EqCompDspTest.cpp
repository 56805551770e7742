/*
 * Drives EqCompDsp through slot records and measures what comes out with sines and seeded noise.
 * Most tests build a slot, let makeEq prepare the module and apply the slot's structure, render in
 * blocks, and then read a tone level or compare samples with the input. Covered are the gain of
 * single bands by lane, silent bands, smoothed and faded changes, structural changes, the tone
 * styles with their inverse, the taps, and stability at several sample rates. Slots made with the
 * v12 flag are used where parameter changes have to be smoothed inside process.
 */
#include "dsp/modules/EqCompDsp.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kolvaray;
using namespace dyntest;

namespace
{
// The sample counts in the tests below are written for this rate: 9600 samples are 200 ms, and 48
// samples are one cycle of 1 kHz.
constexpr double rate = 48000.0;

// Each band owns five consecutive parameters, so band 3, field 4 is index 19. The tests use field
// 0 as frequency, 1 as gain, 3 as slope and 4 as lane.
int bandParam (int band, int field)
{
    return 5 * band + field;
}

// Changes are written over the defaults in order, so a repeated index keeps its last value.
SlotRecord eqSlot (const std::vector<std::pair<int, float>>& changes, bool v12 = false)
{
    auto slot = slotOf (ModuleType::eq, {}, v12);
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

// Preparing comes first, then the slot's lanes and style are applied, so the first block starts
// with no structural change pending. blockSize matters to the section-count test, which sends a
// block longer than the prepared one.
std::unique_ptr<EqCompDsp> makeEq (const SlotRecord& slot, double fs = rate, int blockSize = 512)
{
    auto eq = std::make_unique<EqCompDsp>();
    eq->prepare (fs, blockSize);
    eq->applyStructural (slot);
    return eq;
}

// A stereo block whose mid and side are sines of the same frequency with different levels, written
// as left/right or as mid/side.
juce::AudioBuffer<float> midSideSine (int samples, double frequency, bool ms)
{
    juce::AudioBuffer<float> block (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float m = 0.3f * (float) std::sin (2.0 * pi * frequency * i / rate);
        // The offset of one radian keeps the side from being a scaled copy of the mid, and the
        // different level tells the lanes apart.
        const float s = 0.1f * (float) std::sin (2.0 * pi * frequency * i / rate + 1.0);
        block.setSample (0, i, ms ? m : m + s);
        block.setSample (1, i, ms ? s : m - s);
    }
    return block;
}

// Pulls one lane out into a mono buffer before measuring. For left/right blocks the half sum and
// half difference undo the m + s and m - s of midSideSine, so both forms give the same levels.
double laneLevel (const juce::AudioBuffer<float>& block, bool ms, bool side, int start, int length, double frequency)
{
    juce::AudioBuffer<float> lane (1, length);
    for (int i = 0; i < length; ++i)
    {
        const float a = block.getSample (0, start + i);
        const float b = block.getSample (1, start + i);
        lane.setSample (0, i, ms ? (side ? b : a) : (side ? (a - b) * 0.5f : (a + b) * 0.5f));
    }
    return toneLevel (lane, 0, 0, length, frequency, rate);
}

// A band's gain at a probe frequency, by lane and block form: Stereo changes mid and side, Mid only
// the mid, Side only the side.
struct BandCase
{
    const char* name;
    int band;
    float frequency;
    float gain;
    // A choice index stored as a float, like other parameters: in the cases below 3 goes with 24
    // dB/oct and 1 with 12 dB/oct.
    float slope;
    double probe;
    double expectedDb;
    double toleranceDb;
};

// The lane goes into the band's field 4, while ms tells both the signal generator and render how
// the two channels are to be read.
struct LaneForm
{
    int lane;
    bool ms;
};

class EqBandLanes : public ::testing::TestWithParam<std::tuple<BandCase, LaneForm>>
{
};

TEST_P (EqBandLanes, BandActsOnItsLaneOnly)
{
    const auto& [c, form] = GetParam();
    const auto slot = slotOf (ModuleType::eq, {{bandParam (c.band, 0), c.frequency},
                                               {bandParam (c.band, 1), c.gain},
                                               {bandParam (c.band, 3), c.slope},
                                               {bandParam (c.band, 4), (float) form.lane}});
    auto eq = makeEq (slot);
    const int length = 48000;
    auto block = midSideSine (length, c.probe, form.ms);
    const auto input = block;
    render (*eq, block, slot, 512, form.ms);

    // Only the second half is measured, which leaves the filters half a second to settle. Dividing
    // by the input's level in the same window cancels the unequal levels of mid and side.
    const double midDb = toDb (laneLevel (block, form.ms, false, length / 2, length / 2, c.probe) /
                               laneLevel (input, form.ms, false, length / 2, length / 2, c.probe));
    const double sideDb = toDb (laneLevel (block, form.ms, true, length / 2, length / 2, c.probe) /
                                laneLevel (input, form.ms, true, length / 2, length / 2, c.probe));
    // Stereo counts as both lanes. The lane left alone gets a tolerance of 0.001 dB instead of
    // equality, because in left/right form it passes through sums that round.
    const bool onMid = form.lane != EqLane::side;
    const bool onSide = form.lane != EqLane::mid;
    EXPECT_NEAR (midDb, onMid ? c.expectedDb : 0.0, onMid ? c.toleranceDb : 1.0e-3) << c.name << " mid";
    EXPECT_NEAR (sideDb, onSide ? c.expectedDb : 0.0, onSide ? c.toleranceDb : 1.0e-3) << c.name << " side";
}

// The cut figures agree with Butterworth responses: an octave below a fourth-order low cut the
// loss is 10 log10(1 + 2^8), about 24.1 dB, and for second order 10 log10(1 + 2^4), about 12.3 dB.
// The high cut reads 24.7 dB because the bilinear transform's frequency warping makes the octave
// from 2 to 4 kHz slightly wider at 48 kHz.
INSTANTIATE_TEST_SUITE_P (
    Bands, EqBandLanes,
    ::testing::Combine (
        ::testing::Values (BandCase{"bell +9 at its centre", 3, 1000.0f, 9.0f, 3.0f, 1000.0, 9.0, 0.05},
                           BandCase{"low shelf -9 below it", 1, 200.0f, -9.0f, 3.0f, 25.0, -9.0, 0.2},
                           BandCase{"high shelf +6 above it", 6, 2000.0f, 6.0f, 3.0f, 18000.0, 6.0, 0.2},
                           BandCase{"low cut 24 dB/oct an octave below", 0, 200.0f, 0.0f, 3.0f, 100.0, -24.1, 0.3},
                           BandCase{"low cut 12 dB/oct an octave below", 0, 400.0f, 0.0f, 1.0f, 200.0, -12.3, 0.3},
                           BandCase{"high cut 24 dB/oct an octave above", 7, 2000.0f, 0.0f, 3.0f, 4000.0, -24.7, 0.1}),
        ::testing::Values (LaneForm{EqLane::stereo, false}, LaneForm{EqLane::stereo, true},
                           LaneForm{EqLane::mid, false}, LaneForm{EqLane::mid, true}, LaneForm{EqLane::side, false},
                           LaneForm{EqLane::side, true})));

// Bands that are silent by their settings leave the block bit for bit; the first that sounds does not.
TEST (EqCompDsp, SilentBandsPassTheBlockUnchanged)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> changes;
        bool passes;
    };
    // Pairs of cases sit on either side of a threshold, such as 20.5 and 20.6 Hz or 0.04 and 0.05
    // dB, so moving a limit in the module shows up here. The dynamic bell uses a second group of
    // five parameters per band starting at 47: for band 2 these are 57, the switch, and 59, the
    // range.
    const std::vector<Case> cases = {
        {"defaults", {}, true},
        {"low cut at 20.5 Hz", {{bandParam (0, 0), 20.5f}}, true},
        {"low cut at 20.6 Hz", {{bandParam (0, 0), 20.6f}}, false},
        {"high cut at 19999.5 Hz", {{bandParam (7, 0), 19999.5f}}, true},
        {"high cut at 19000 Hz", {{bandParam (7, 0), 19000.0f}}, false},
        {"bell at 0.04 dB", {{bandParam (2, 1), 0.04f}}, true},
        {"bell at 0.05 dB", {{bandParam (2, 1), 0.05f}}, false},
        {"dynamic bell with a 0.04 dB range", {{47 + 5 * 2, 1.0f}, {47 + 5 * 2 + 2, 0.04f}}, true},
    };

    for (const auto& c : cases)
        for (bool v12 : {false, true})
        {
            const auto slot = eqSlot (c.changes, v12);
            auto eq = makeEq (slot);
            auto block = lcgNoiseFloatBuffer (2, 2048, 21u, 0.5f);
            const auto input = block;
            render (*eq, block, slot, 512);
            // Exact equality is meant: a band running at almost zero gain would still change low
            // bits. The flag gathers the whole block so that each case reports once.
            bool same = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 2048; ++i)
                    same &= block.getSample (ch, i) == input.getSample (ch, i);
            EXPECT_EQ (same, c.passes) << c.name << (v12 ? " V12" : "");
        }
}

// One channel has no side signal, so even 12 dB of gain on that lane must leave the samples
// exactly equal.
TEST (EqCompDsp, SideBandOnOneChannelChangesNothing)
{
    const auto slot = slotOf (ModuleType::eq, {{bandParam (3, 1), 12.0f}, {bandParam (3, 4), 2.0f}});
    auto eq = makeEq (slot);
    auto block = lcgNoiseFloatBuffer (1, 1024, 6u, 0.5f);
    const auto input = block;
    render (*eq, block, slot, 512);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
}

// A V12 bell switched on from silence moves from its neutral form to the target over 43 ms, with no
// step larger than the final sine's own slope.
TEST (EqCompDsp, SmoothedBandGlidesInWithoutAClick)
{
    const double f = 1000.0;
    auto off = slotOf (ModuleType::eq, {}, true);
    auto on = slotOf (ModuleType::eq, {{bandParam (3, 1), 12.0f}}, true);
    auto eq = makeEq (off);

    auto signal = sineBuffer (2, 48000, f, rate, 0.2f);
    // The buffer refers to the memory of signal instead of copying it. Both renders therefore
    // write in place, and the seam at sample 9600 stays visible to largestJump.
    juce::AudioBuffer<float> first (signal.getArrayOfWritePointers(), 2, 0, 9600);
    render (*eq, first, off, 480);
    juce::AudioBuffer<float> second (signal.getArrayOfWritePointers(), 2, 9600, 48000 - 9600);
    render (*eq, second, on, 480);

    // The windows start 10, 50 and 300 ms after the switch, so the first falls inside the 43 ms
    // glide and the others after it. Each spans whole cycles of 1 kHz (240 samples are 5), which
    // keeps the level reading steady.
    const double early = toDb (toneLevel (signal, 0, 9600 + 480, 240, f, rate) / 0.2);
    const double late = toDb (toneLevel (signal, 0, 9600 + 2400, 480, f, rate) / 0.2);
    const double settled = toDb (toneLevel (signal, 0, 24000, 9600, f, rate) / 0.2);
    EXPECT_GT (early, 0.5);
    EXPECT_LT (early, 6.0);
    EXPECT_GT (late, early);
    EXPECT_NEAR (settled, 12.0, 0.05);

    // The steepest step of a sine is its amplitude times 2 pi f / rate. Here 0.2 raised by 12 dB
    // is about 0.796, and times 0.131 that gives about 0.104 per sample; a click would exceed it.
    const float finalSlope = (float) (0.2 * std::pow (10.0, 12.0 / 20.0) * 2.0 * pi * f / rate);
    EXPECT_LT (largestJump (signal, 0), finalSlope * 1.05f);
}

// A gain change of a sounding band ramps its coefficients inside the block: no step beyond the
// louder setting's own slope.
TEST (EqCompDsp, GainStepOfASoundingBandDoesNotClick)
{
    const double f = 1000.0;
    auto cut = slotOf (ModuleType::eq, {{bandParam (3, 1), -12.0f}}, true);
    auto boost = slotOf (ModuleType::eq, {{bandParam (3, 1), 12.0f}}, true);
    // The band already sounds at -12 dB when the boost arrives, so this exercises the ramp between
    // two audible settings, not the start from silence.
    auto eq = makeEq (cut);
    auto signal = sineBuffer (2, 19200, f, rate, 0.2f);
    juce::AudioBuffer<float> a (signal.getArrayOfWritePointers(), 2, 0, 9600);
    render (*eq, a, cut, 480);
    juce::AudioBuffer<float> b (signal.getArrayOfWritePointers(), 2, 9600, 9600);
    render (*eq, b, boost, 480);

    const float boostSlope = (float) (0.2 * std::pow (10.0, 12.0 / 20.0) * 2.0 * pi * f / rate);
    EXPECT_LT (largestJump (signal, 0), boostSlope * 1.1f);
    // Measured from 100 ms after the step, to show that the ramp really arrives at the new gain.
    EXPECT_NEAR (toDb (toneLevel (signal, 0, 14400, 4800, f, rate) / 0.2), 12.0, 0.05);
}

// A slope change of a sounding V12 low cut changes its section count: the band fades in from the
// dry signal over 5 ms, unless the block is longer than the prepared one.
TEST (EqCompDsp, SectionCountChangeFadesFromDry)
{
    struct Case
    {
        int blockSize;
        bool fades;
    };
    for (const auto& c : {Case{512, true}, Case{2048, false}})
    {
        // Only the slope differs between the two records, so the change of section count is the
        // one thing that can start the fade.
        auto steep = slotOf (ModuleType::eq, {{bandParam (0, 0), 300.0f}, {bandParam (0, 3), 3.0f}}, true);
        auto gentle = steep;
        gentle.params[bandParam (0, 3)] = 1.0f;
        auto eq = makeEq (steep, rate, 512);

        // The steep filter must be sounding, with its memories filled, before the slope changes.
        auto warm = lcgNoiseFloatBuffer (2, 4096, 9u, 0.5f);
        render (*eq, warm, steep, 512);

        auto block = lcgNoiseFloatBuffer (2, c.blockSize, 10u, 0.5f);
        const auto input = block;
        // The record is set and process called directly, with no applyStructural in between, so
        // the module has to notice the new slope by itself.
        eq->record = gentle;
        eq->process (block, gentle, ProcessContext{});

        // The new design from fresh states, which is what sounds once the fade is over.
        BiquadCascade fresh;
        designCascade (fresh, BandType::lowCut, EqCompDsp::bandSettings (gentle, 0), rate);
        auto reference = input;
        processCascadeLane (reference, fresh, EqLane::stereo, false, 2, 0, c.blockSize);

        // 5 ms at 48 kHz are 240 samples. From there on the output must equal the fresh filter;
        // without a fade it must do so from sample 0.
        const int fadeLength = (int) (0.005 * rate);
        const int wetFrom = c.fades ? fadeLength : 0;
        // The fade's first sample is fully dry and so equals the input exactly, whereas the
        // unfaded block is filtered at once.
        EXPECT_EQ (block.getSample (0, 0) == input.getSample (0, 0), c.fades) << c.blockSize;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = wetFrom; i < c.blockSize; ++i)
                ASSERT_NEAR (block.getSample (ch, i), reference.getSample (ch, i), 1.0e-6) << c.blockSize << " " << i;
        if (c.fades)
        {
            // Halfway through, the output lies halfway between dry and wet.
            const int half = fadeLength / 2;
            // Sample 120 of 240 has a weight of one half, which pins the fade to a straight line
            // at its middle.
            const float expected = 0.5f * (input.getSample (0, half) + reference.getSample (0, half));
            EXPECT_NEAR (block.getSample (0, half), expected, 1.0e-5);
        }
    }
}

// Checks the order a caller follows: ask needsGlide, let applyStructuralIfSilent take over what
// cannot be heard, and use applyStructural for the rest.
TEST (EqCompDsp, StructuralChangesGlideOnlyWhenHeard)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> changes;
        bool glides;
    };
    // The base slot holds only defaults, so a band counts as sounding here because of the gain or
    // frequency in the new record. The dynamic case sets index 62, the dynamic switch of band 3,
    // without making the lane change audible.
    const std::vector<Case> cases = {
        {"nothing", {}, false},
        {"lane of a sounding bell", {{bandParam (3, 1), 6.0f}, {bandParam (3, 4), 1.0f}}, true},
        {"lane of a silent bell", {{bandParam (3, 4), 2.0f}}, false},
        {"lane of a silent dynamic bell", {{bandParam (3, 4), 2.0f}, {47 + 15, 1.0f}}, false},
        {"lane of a sounding low cut", {{bandParam (0, 0), 80.0f}, {bandParam (0, 4), 1.0f}}, true},
        {"style", {{EqCompDsp::styleParam, 1.0f}}, true},
    };

    for (const auto& c : cases)
    {
        const auto base = slotOf (ModuleType::eq);
        auto eq = makeEq (base);
        auto block = lcgNoiseFloatBuffer (2, 512, 2u, 0.5f);
        render (*eq, block, base, 512);

        const auto changed = eqSlot (c.changes);
        EXPECT_EQ (eq->needsGlide (changed), c.glides) << c.name;

        eq->applyStructuralIfSilent (changed);
        // A case that needs no glide must have nothing pending after the silent route. For the
        // gliding cases this line demands nothing; applyStructural settles them next.
        EXPECT_FALSE (eq->needsGlide (changed) && !c.glides) << c.name;
        eq->applyStructural (changed);
        EXPECT_FALSE (eq->needsGlide (changed)) << c.name;
        // needsGlide returning false is not enough: the stored lanes and style must equal what the
        // record asks for.
        for (int b = 0; b < EqCompDsp::numBands; ++b)
            EXPECT_EQ (eq->lanes[b], EqCompDsp::bandLane (changed, b)) << c.name;
        EXPECT_EQ (eq->style, (int) changed.params[EqCompDsp::styleParam]) << c.name;
    }
}

// The styles through the module, at their pivot's far ends.
TEST (EqCompDsp, TiltAndBaxandallStylesShapeTheSpectrum)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> changes;
        double probe;
        double expectedDb;
        double toleranceDb;
    };
    // Positive tilt lowers the lows and raises the highs by the same amount, leaving the pivot at
    // 0 dB. Opposite Baxandall shelves likewise cancel there. The last case sets a tilt but leaves
    // the style at its default, so the parameter must have no effect.
    const std::vector<Case> cases = {
        {"tilt +6 lows", {{EqCompDsp::styleParam, 1.0f}, {EqCompDsp::tiltParam, 6.0f}}, 30.0, -6.0, 0.05},
        {"tilt +6 highs", {{EqCompDsp::styleParam, 1.0f}, {EqCompDsp::tiltParam, 6.0f}}, 18000.0, 6.0, 0.2},
        {"tilt -6 at the pivot", {{EqCompDsp::styleParam, 1.0f}, {EqCompDsp::tiltParam, -6.0f}}, 800.0, 0.0, 0.05},
        {"baxandall bass +12", {{EqCompDsp::styleParam, 2.0f}, {EqCompDsp::bassParam, 12.0f}}, 20.0, 12.0, 0.3},
        {"baxandall treble -12",
         {{EqCompDsp::styleParam, 2.0f}, {EqCompDsp::trebleParam, -12.0f}, {EqCompDsp::pivotParam, 1500.0f}},
         20000.0,
         -12.0,
         1.0},
        {"baxandall opposite shelves cancel at the pivot",
         {{EqCompDsp::styleParam, 2.0f}, {EqCompDsp::bassParam, 12.0f}, {EqCompDsp::trebleParam, -12.0f}},
         800.0,
         0.0,
         0.1},
        {"points ignore tilt", {{EqCompDsp::tiltParam, 6.0f}}, 30.0, 0.0, 1.0e-4},
    };

    for (const auto& c : cases)
    {
        const auto slot = eqSlot (c.changes);
        auto eq = makeEq (slot);
        auto block = sineBuffer (2, 48000, c.probe, rate, 0.25f);
        render (*eq, block, slot, 512, true);
        // Channel 1 is measured in a mid/side render, which shows that the tone stage shapes the
        // side as well as the mid.
        EXPECT_NEAR (toDb (toneLevel (block, 1, 24000, 24000, c.probe, rate) / 0.25), c.expectedDb, c.toleranceDb)
            << c.name;
    }
}

// With "Link" on, the style path arms the tone stage for the chain, whose inverse call after the
// DISTORT restores the block, once per block.
TEST (EqCompDsp, LinkedToneStageIsUndoneByItsInverse)
{
    auto slot = slotOf (ModuleType::eq, {{EqCompDsp::styleParam, 2.0f},
                                         {EqCompDsp::linkParam, 1.0f},
                                         {EqCompDsp::bassParam, 9.0f},
                                         {EqCompDsp::trebleParam, -9.0f}});
    auto eq = makeEq (slot);
    ProcessContext ctx;
    ctx.midSide = true;

    for (int k = 0; k < 40; ++k)
    {
        // The pivot climbs from 300 Hz to about 6 kHz over the 40 blocks, so the inverse has to
        // follow coefficients that keep moving.
        slot.params[EqCompDsp::pivotParam] = 300.0f * std::pow (1.08f, (float) k); // a sweep
        auto block = lcgNoiseFloatBuffer (2, 300, 100u + (std::uint32_t) k, 0.5f);
        const auto input = block;
        eq->record = slot;
        eq->process (block, slot, ctx);
        ASSERT_TRUE (eq->toneLinked);
        ASSERT_TRUE (eq->toneArmed);
        // Without this check a stage that did nothing would pass the comparison after the inverse.
        ASSERT_GT (std::abs (block.getSample (0, 299) - input.getSample (0, 299)), 0.0f);

        eq->toneArmed = false; // what the chain does before the inverse call
        eq->processToneInverse (block);
        // The inverse call uses up the armed state, so the next process call has to arm the stage
        // again.
        EXPECT_FALSE (eq->toneStage.armed);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_NEAR (block.getSample (ch, i), input.getSample (ch, i), 2.0e-5) << k;
    }

    // Turning the link off must clear toneLinked on the very next block, even on a module that has
    // been linked for many.
    slot.params[EqCompDsp::linkParam] = 0.0f;
    auto block = lcgNoiseFloatBuffer (2, 300, 1u, 0.5f);
    eq->process (block, slot, ctx);
    EXPECT_FALSE (eq->toneLinked);

    // POINTS never arms.
    auto points = slotOf (ModuleType::eq, {{EqCompDsp::linkParam, 1.0f}, {bandParam (3, 1), 6.0f}});
    auto pointsEq = makeEq (points);
    pointsEq->process (block, points, ctx);
    EXPECT_FALSE (pointsEq->toneArmed);
}

TEST (EqCompDsp, TapsRecordTheBlockBeforeAndAfter)
{
    const auto slot = slotOf (ModuleType::eq, {{bandParam (3, 1), -12.0f}});
    auto eq = makeEq (slot);
    // Readers are attached before rendering, so the recording is expected to start with the first
    // sample.
    eq->preTap.attachReader();
    eq->postTap.attachReader();
    auto block = sineBuffer (2, 4800, 1000.0, rate, 0.5f);
    const auto input = block;
    render (*eq, block, slot, 480, true);

    ASSERT_EQ (eq->preTap.written(), 4800u);
    ASSERT_EQ (eq->postTap.written(), 4800u);
    // The stride of 97 shares no factor with the block size of 480, so the 50 samples checked fall
    // at different offsets within their blocks.
    for (int i = 0; i < 4800; i += 97)
    {
        // The render is in mid/side form, so channel 0 is the mid, and position i of the tap must
        // hold sample i of the run.
        EXPECT_EQ (eq->preTap.mid[i], input.getSample (0, i));
        EXPECT_EQ (eq->postTap.mid[i], block.getSample (0, i));
    }
    EXPECT_FLOAT_EQ (eq->viewSampleRate.load(), 48000.0f);
}

// Every style and a busy POINTS setting at common rates: silence stays silence, noise stays finite
// and bounded, and a reset leaves no trace.
struct SweepCase
{
    const char* name;
    std::vector<std::pair<int, float>> changes;
    bool v12;
};

// The integer is an index into the case table inside the test; the double is the sample rate.
class EqSweep : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (EqSweep, SilenceAndNoiseStayBounded)
{
    const auto [fs, which] = GetParam();
    // The dynamic entry switches on bands 1, 2, 3, 5 and 6 (index 47 + 5 * band) and gives bands 2
    // and 5 ranges of 12 and 18 dB at two places further on.
    const std::vector<SweepCase> cases = {
        {"every band",
         {{bandParam (0, 0), 40.0f},
          {bandParam (1, 1), 6.0f},
          {bandParam (2, 1), -9.0f},
          {bandParam (3, 1), 9.0f},
          {bandParam (3, 2), 12.0f},
          {bandParam (4, 1), 3.0f},
          {bandParam (4, 4), 1.0f},
          {bandParam (5, 1), -6.0f},
          {bandParam (5, 4), 2.0f},
          {bandParam (6, 1), 6.0f},
          {bandParam (7, 0), 15000.0f},
          {bandParam (7, 3), 5.0f}},
         true},
        {"dynamic bands",
         {{47 + 5, 1.0f},
          {47 + 10, 1.0f},
          {47 + 12, 12.0f},
          {47 + 15, 1.0f},
          {47 + 25, 1.0f},
          {47 + 27, 18.0f},
          {47 + 30, 1.0f}},
         false},
        {"tilt",
         {{EqCompDsp::styleParam, 1.0f}, {EqCompDsp::tiltParam, 6.0f}, {EqCompDsp::pivotParam, 6000.0f}},
         false},
        {"baxandall",
         {{EqCompDsp::styleParam, 2.0f},
          {EqCompDsp::bassParam, 12.0f},
          {EqCompDsp::trebleParam, 12.0f},
          {EqCompDsp::pivotParam, 150.0f}},
         false},
    };
    const auto& c = cases[(size_t) which];
    const auto slot = eqSlot (c.changes, c.v12);
    auto eq = makeEq (slot, fs, 256);

    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    render (*eq, silence, slot, 256, true);
    // Zero input must give exact zeros, so an added offset or noise, however small, fails here.
    EXPECT_EQ (peak (silence, 0), 0.0f) << c.name;
    EXPECT_EQ (peak (silence, 1), 0.0f) << c.name;

    auto loud = lcgNoiseFloatBuffer (2, (int) fs, 77u, 1.0f);
    render (*eq, loud, slot, 256, true);
    EXPECT_TRUE (allFinite (loud)) << c.name;
    // The bound of 40 is about 32 dB above full scale. It leaves room for stacked boosts and is
    // there to catch a filter that runs away, not to check gain.
    EXPECT_LT (std::max (peak (loud, 0), peak (loud, 1)), 40.0f) << c.name;

    // This follows a second of full-scale noise, so memory left behind by reset would ring into
    // the silent block. The structure is applied again before rendering, as makeEq does after
    // preparing.
    eq->reset();
    eq->applyStructural (slot);
    juce::AudioBuffer<float> after (2, 256);
    after.clear();
    render (*eq, after, slot, 256, true);
    EXPECT_EQ (peak (after, 0), 0.0f) << c.name;
}

// Three rates and four indices make 12 runs. The range must match the size of the case table: a
// larger one would read past its end, and a smaller one would leave entries untested.
INSTANTIATE_TEST_SUITE_P (Rates, EqSweep,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0), ::testing::Range (0, 4)));
} // namespace
