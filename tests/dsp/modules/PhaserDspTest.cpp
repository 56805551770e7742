/*
 * Renders test signals through the phaser and checks the sound, the meter and the internal state
 * that come out. Slots built by phaserSlot hold the settings, preparedPhaser gives a fresh
 * processor, and two measuring helpers turn a rendering into a dB curve (responseDb) or a series
 * of sweep frequencies (sweepTrack). The later PhaserCore tests go below the module: runCore
 * repeats the setup steps the core needs and then drives one chosen processing form, so that two
 * forms can be compared bit for bit. Rendering overwrites its buffer and the processor keeps state
 * between blocks, so comparisons start from separate processors and separate copies of the input.
 */
#include "dsp/modules/PhaserDsp.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace kolvaray;

namespace
{
// Used both to prepare the phaser and as the block length handed to render. Tests that call
// process directly use shorter blocks, so the prepared size is never exceeded.
constexpr int blockSize = 256;

// Builds a phaser slot from pairs of parameter index and value. The v13 flag selects between two
// behaviours of the module, and tests that loop over it hold both to the same expectation.
SlotRecord phaserSlot (std::initializer_list<std::pair<int, float>> changes, bool v13 = false)
{
    auto slot = dyntest::slotOf (ModuleType::phaser, changes);
    slot.behaviour = slotBehaviourFor ({.slotV13 = v13});
    return slot;
}

// Each call gives a new processor with no history. Tests that compare two renderings rely on this:
// filter memories, sweep phase and envelope all start from the same point.
std::unique_ptr<PhaserDsp> preparedPhaser (double rate)
{
    auto phaser = std::make_unique<PhaserDsp>();
    phaser->prepare (rate, blockSize);
    return phaser;
}

// Magnitude response in dB on a logarithmic grid, from the impulse response of a still phaser. The
// impulse is small so that the feedback saturator stays linear.
std::vector<double> responseDb (const SlotRecord& slot, double from, double to, int points, double rate = 48000.0)
{
    // A transform of 65536 points puts the bins 48000 / 65536 = 0.73 Hz apart at 48 kHz, fine
    // enough for narrow notches at low frequencies.
    constexpr int order = 16;
    constexpr int size = 1 << order;
    constexpr float impulse = 0.01f;

    auto phaser = preparedPhaser (rate);
    // Only 16384 samples are rendered and the rest of the transform stays zero, so the response
    // has to die away within about a third of a second at 48 kHz. A longer tail would be cut off
    // and would ripple the curve.
    juce::AudioBuffer<float> ir (1, 16384);
    ir.clear();
    ir.setSample (0, 0, impulse);
    dyntest::render (*phaser, ir, slot, blockSize);

    // The frequency-only transform works in place and needs room for twice its size, though only
    // the first part is filled with signal.
    std::vector<float> spectrum (2 * size, 0.0f);
    // Dividing by the impulse height undoes the small input, so that unity gain reads as 0 dB.
    for (int n = 0; n < ir.getNumSamples(); ++n)
        spectrum[(size_t) n] = ir.getSample (0, n) / impulse;
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (spectrum.data());

    std::vector<double> dB;
    for (int k = 0; k < points; ++k)
    {
        // The first point is exactly from and the last is to, with equal ratios between
        // neighbours. From 500 to 2000 Hz with 401 points, index 200 is 1000 Hz. At least two
        // points are needed, as one would divide by zero.
        const double f = from * std::pow (to / from, (double) k / (points - 1));
        // Rounds to the nearest bin and holds it between 0 and half the sample rate: 1000 Hz at 48
        // kHz is 1365.33, so bin 1365. Close grid points at low frequencies may share a bin.
        const int bin = juce::jlimit (0, size / 2, (int) std::lround (f * size / rate));
        dB.push_back (dyntest::toDb (spectrum[(size_t) bin]));
    }
    return dB;
}

// Separate stretches of the grid that fall below the level.
int countNotches (const std::vector<double>& dB, double below)
{
    int count = 0;
    // Counts only the step from at or above the level to below it, so a wide notch counts once.
    // With a level of -20, the series -5, -25, -30, -5, -22 gives 2. A curve that already starts
    // below the level does not count that first stretch.
    for (size_t k = 1; k < dB.size(); ++k)
        if (dB[k] < below && dB[k - 1] >= below)
            ++count;
    return count;
}

TEST (PhaserResponse, NotchesCountHalfTheStages)
{
    // Indexed by the stages choice. Every pair of allpass stages turns the phase far enough for
    // one more cancellation against the dry signal, so these counts stand for 2, 4, 6, 8 and 12
    // stages.
    const int expected[] = {1, 2, 3, 4, 6};
    for (const bool v13 : {false, true})
        for (int choice = 0; choice < 5; ++choice)
        {
            // An equal mix of dry and wet is what makes notches: where the chain inverts the phase
            // the two halves cancel. Feedback is off because it would reshape the curve and
            // disturb the count.
            const auto slot = phaserSlot ({{PhaserDsp::stagesParam, (float) choice},
                                           {PhaserDsp::feedbackParam, 0.0f},
                                           {PhaserDsp::mixParam, 0.5f},
                                           {PhaserDsp::centreParam, 1000.0f}},
                                          v13);
            // The range runs almost to half the sample rate, since with 12 stages the outermost
            // notches lie far from the 1000 Hz centre.
            const auto dB = responseDb (slot, 10.0, 23000.0, 3000);
            EXPECT_EQ (countNotches (dB, -20.0), expected[choice]) << choice << " " << v13;
        }
}

TEST (PhaserResponse, TwoStagesNotchAtTheCentre)
{
    for (const float centre : {200.0f, 1500.0f, 6000.0f})
    {
        const auto slot = phaserSlot ({{PhaserDsp::stagesParam, 0.0f},
                                       {PhaserDsp::feedbackParam, 0.0f},
                                       {PhaserDsp::mixParam, 0.5f},
                                       {PhaserDsp::centreParam, centre}});
        // Two octaves over 400 steps make each step 1/200 octave, and the centre falls on index
        // 200. The allowed 3 steps are thus 3/200 octave, whatever the centre frequency.
        const auto dB = responseDb (slot, centre / 2.0, centre * 2.0, 401);
        const auto deepest = std::min_element (dB.begin(), dB.end()) - dB.begin();
        EXPECT_NEAR ((double) deepest, 200.0, 3.0) << centre; // within 1/70 octave of the centre
        EXPECT_LT (dB[(size_t) deepest], -30.0) << centre;
    }
}

TEST (PhaserResponse, FullWetWithoutFeedbackIsAPurePhaseShift)
{
    for (const bool v13 : {false, true})
        for (const float stages : {0.0f, 2.0f, 4.0f})
        {
            // The mix is not set, so this also relies on the default being fully wet. Any dry
            // signal let through would interfere with the chain and show up as dips.
            const auto slot = phaserSlot ({{PhaserDsp::stagesParam, stages}, {PhaserDsp::feedbackParam, 0.0f}}, v13);
            const auto dB = responseDb (slot, 20.0, 20000.0, 300);
            for (size_t k = 0; k < dB.size(); ++k)
                ASSERT_NEAR (dB[k], 0.0, 0.01) << k << " " << stages << " " << v13;
        }
}

TEST (PhaserResponse, FeedbackDeepensTheDipsOfTheWetChain)
{
    // Fully wet the loop gives scale / (1 -+ |Fb|): peaks and dips around a flat allpass, the input scaled
    // down as the feedback grows so the peaks stay in reach.
    for (const float feedback : {0.5f, -0.5f, 0.9f, -0.9f})
    {
        // With feedback 0.5 the scale is 0.5 * 1.8 = 0.9, so dips lie at 0.9 / 1.5 = 0.6 and peaks
        // at 0.9 / 0.5 = 1.8. With 0.9 the scale is 0.18: peaks stay at 1.8 while dips sink to
        // about 0.095. The cap of 1 takes over once the feedback is below about 0.44.
        const double scale = std::min ((1.0 - std::abs (feedback)) * 1.8, 1.0);
        const auto slot = phaserSlot (
            {{PhaserDsp::stagesParam, 3.0f}, {PhaserDsp::feedbackParam, feedback}, {PhaserDsp::centreParam, 1000.0f}});
        // Strong feedback makes the extremes narrow, so the grid is much denser than elsewhere; a
        // coarse one could step over a peak and read it too low.
        const auto dB = responseDb (slot, 100.0, 10000.0, 20000);
        const auto [lowest, highest] = std::minmax_element (dB.begin(), dB.end());
        EXPECT_NEAR (*lowest, dyntest::toDb (scale / (1.0 + std::abs (feedback))), 0.5) << feedback;
        EXPECT_NEAR (*highest, dyntest::toDb (scale / (1.0 - std::abs (feedback))), 0.5) << feedback;
    }
    // The counterpart without feedback: the same fully wet chain must then show no dip at all.
    const auto flat = responseDb (phaserSlot ({{PhaserDsp::feedbackParam, 0.0f}}), 100.0, 10000.0, 2000);
    const auto deepest = *std::min_element (flat.begin(), flat.end());
    EXPECT_GT (deepest, -0.01);
}

// The meter after each short block: the live sweep frequency.
std::vector<float> sweepTrack (const SlotRecord& slot, double seconds, int step = 32, double rate = 48000.0)
{
    auto phaser = preparedPhaser (rate);
    auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) (seconds * rate), 4u, 0.1f);
    std::vector<float> track;
    ProcessContext ctx;
    // Runs whole steps only, so a remainder shorter than step is left out and every reading covers
    // the same time.
    for (int start = 0; start + step <= signal.getNumSamples(); start += step)
    {
        // The block refers to the signal's own memory at an offset and copies nothing.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, step);
        phaser->process (block, slot, ctx);
        track.push_back (phaser->getMeter());
    }
    return track;
}

TEST (PhaserSweep, DefaultSitsStillAtTheCentre)
{
    const auto track = sweepTrack (phaserSlot ({}), 0.5);
    for (const float hz : track)
        ASSERT_NEAR (hz, 1500.0f, 0.5f);
}

TEST (PhaserSweep, TheLfoSweepsAtItsRateOverTheDepth)
{
    struct Case
    {
        float rate;
        int shape;
    };
    const Case cases[] = {{0.5f, 0}, {2.0f, 0}, {5.0f, 0}, {2.0f, 1}};
    for (const auto& c : cases)
    {
        // The depth is set well inside its range, so that 1000 Hz swept by 1.5 octaves runs from
        // about 354 to 2828 Hz and stays clear of the limits on the centre frequency.
        const auto slot = phaserSlot ({{PhaserDsp::rateParam, c.rate},
                                       {PhaserDsp::shapeParam, (float) c.shape},
                                       {PhaserDsp::depthParam, 0.5f},
                                       {PhaserDsp::centreParam, 1000.0f}});
        const auto track = sweepTrack (slot, 4.0);
        int upward = 0;
        float lowest = 1.0e9f, highest = 0.0f;
        for (size_t k = 1; k < track.size(); ++k)
        {
            // One upward pass through the centre happens per cycle, so counting them measures the
            // rate: 4 seconds at 0.5 Hz give about 2, at 5 Hz about 20. The tolerance of 1 covers
            // a cycle cut off at either end.
            if (track[k - 1] < 1000.0f && track[k] >= 1000.0f)
                ++upward;
            lowest = std::min (lowest, track[k]);
            highest = std::max (highest, track[k]);
        }
        EXPECT_NEAR (upward, 4.0 * c.rate, 1.0) << c.rate;
        // Depth 0.5 is 1.5 octaves either side.
        EXPECT_NEAR (std::log2 (highest / 1000.0f), 1.5f, 0.05f) << c.rate;
        EXPECT_NEAR (std::log2 (lowest / 1000.0f), -1.5f, 0.05f) << c.rate;
    }
}

TEST (PhaserSweep, StaticModeHoldsTheCentre)
{
    const auto track = sweepTrack (
        phaserSlot ({{PhaserDsp::modeParam, (float) PhaserMode::still}, {PhaserDsp::rateParam, 3.0f}}), 0.5);
    for (const float hz : track)
        ASSERT_NEAR (hz, 1500.0f, 0.5f);
}

TEST (PhaserSweep, AStillPhaserTakesUpALaterChange)
{
    // Half a second unchanged lets the control stand still; the change must still reach the sound.
    struct Case
    {
        int param;
        float value;
    };
    const Case cases[] = {
        {PhaserDsp::centreParam, 500.0f}, {PhaserDsp::feedbackParam, 0.8f}, {PhaserDsp::rateParam, 2.0f}};
    // A rate of zero keeps the sweep still although the depth is not zero, so that raising only
    // the rate later is enough to start it moving.
    const auto before = phaserSlot ({{PhaserDsp::centreParam, 3000.0f},
                                     {PhaserDsp::depthParam, 0.5f},
                                     {PhaserDsp::rateParam, 0.0f},
                                     {PhaserDsp::feedbackParam, 0.0f}});
    constexpr int half = 24000;
    // Plays the first half with the starting settings and the second half with the given ones, on
    // one phaser without a reset. The noise comes from a fixed seed, so two results can differ
    // only through the later settings.
    const auto render = [&] (const SlotRecord& later)
    {
        auto phaser = preparedPhaser (48000.0);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 2 * half, 19u, 0.5f);
        // Both halves are windows onto signal, so rendering them fills signal itself, which is
        // then returned.
        juce::AudioBuffer<float> first (signal.getArrayOfWritePointers(), 2, 0, half);
        juce::AudioBuffer<float> second (signal.getArrayOfWritePointers(), 2, half, half);
        dyntest::render (*phaser, first, before, blockSize);
        dyntest::render (*phaser, second, later, blockSize);
        return std::pair{signal, phaser->getMeter()};
    };

    // The rendering without a change is the reference for the sound and also shows that the meter
    // rests at the centre.
    const auto [unchanged, stillMeter] = render (before);
    EXPECT_NEAR (stillMeter, 3000.0f, 1.0f);
    for (const auto& c : cases)
    {
        auto later = before;
        later.params[c.param] = c.value;
        const auto [changed, meter] = render (later);
        float difference = 0.0f;
        // Only the last quarter of the signal, samples 36000 to 47999, is compared. The change has
        // had a quarter of a second to take hold, so a brief disturbance at the switch cannot pass
        // for a lasting effect.
        for (int i = half + half / 2; i < 2 * half; ++i)
            difference = std::max (difference, std::abs (changed.getSample (0, i) - unchanged.getSample (0, i)));
        EXPECT_GT (difference, 0.05f) << c.param;
        if (c.param == PhaserDsp::centreParam)
            EXPECT_NEAR (meter, 500.0f, 1.0f);
    }
}

TEST (PhaserSweep, EnvelopeRaisesTheSweepWithTheLevel)
{
    // Plays half a second of a steady sine and returns the final meter, by which time the envelope
    // has had time to settle.
    auto level = [] (float amplitude)
    {
        auto phaser = preparedPhaser (48000.0);
        const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) PhaserMode::envelope},
                                       {PhaserDsp::depthParam, 1.0f},
                                       {PhaserDsp::centreParam, 500.0f}});
        auto signal = dyntest::sineBuffer (2, 24000, 100.0, 48000.0, amplitude);
        dyntest::render (*phaser, signal, slot, blockSize);
        return phaser->getMeter();
    };
    // A faint input must leave the sweep at its centre, while a loud one must lift it by more than
    // two octaves, above 2000 Hz.
    EXPECT_NEAR (level (0.001f), 500.0f, 1.0f);
    EXPECT_GT (level (0.5f), 500.0f * 4.0f);
}

TEST (PhaserBarber, KeepsMovingInItsDirection)
{
    for (const int direction : {0, 1})
    {
        const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) PhaserMode::barber},
                                       {PhaserDsp::directionParam, (float) direction},
                                       {PhaserDsp::rateParam, 1.0f}});
        const auto track = sweepTrack (slot, 3.0);
        int rising = 0, falling = 0;
        for (size_t k = 1; k < track.size(); ++k)
            (track[k] > track[k - 1] ? rising : falling) += 1;
        // Wraps are the only steps against the direction: one per cycle.
        if (direction == 0)
            EXPECT_LE (falling, 4);
        else
            EXPECT_LE (rising, 4);
        // Three seconds give 4500 readings and so 4499 steps, which makes sure the limits above
        // were judged on a full-length track.
        EXPECT_GT (rising + falling, 4000);
    }
}

TEST (PhaserBarber, VoiceWindowsAlwaysSumToOne)
{
    auto phaser = preparedPhaser (48000.0);
    const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) PhaserMode::barber}, {PhaserDsp::rateParam, 3.7f}});
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 48000, 8u, 0.5f);
    ProcessContext ctx;
    // Blocks of 13 samples make the windows get read at many different points of the cycle. The
    // 48000 samples are not a multiple of 13, so the last block holds only 4.
    for (int start = 0; start < signal.getNumSamples(); start += 13)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start,
                                        std::min (13, signal.getNumSamples() - start));
        phaser->process (block, slot, ctx);
        for (int channel = 0; channel < 2; ++channel)
        {
            // Four voices serve each channel: two in each group of lanes, at the channel's index
            // and two places further on. Their windows have to add up to one, or the loudness
            // would pulse as voices fade in and out.
            const auto& l = phaser->core.lanes;
            const float sum =
                l[0].window[channel] + l[0].window[channel + 2] + l[1].window[channel] + l[1].window[channel + 2];
            ASSERT_NEAR (sum, 1.0f, 1.0e-3f) << start;
        }
    }
    EXPECT_TRUE (dyntest::allFinite (signal));
}

TEST (PhaserBarber, StandsStillWithoutRate)
{
    const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) PhaserMode::barber}, {PhaserDsp::rateParam, 0.0f}});
    const auto track = sweepTrack (slot, 0.5);
    for (const float hz : track)
        ASSERT_EQ (hz, track.front());
}

// Normalised correlation of left and right from a given sample on: 1 for channels equal up to a
// positive gain, near 0 for unrelated ones. Both channels must carry sound, since a silent one
// leads to zero divided by zero.
double correlation (const juce::AudioBuffer<float>& b, int from)
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
    {
        const double l = b.getSample (0, i), r = b.getSample (1, i);
        lr += l * r, ll += l * l, rr += r * r;
    }
    return lr / std::sqrt (ll * rr);
}

TEST (PhaserStereo, SpreadAndStereoModeDecorrelateTheChannels)
{
    struct Case
    {
        int mode;
        float spread;
        bool identical;
    };
    const Case cases[] = {{PhaserMode::classic, 0.0f, true},
                          {PhaserMode::classic, 180.0f, false},
                          {PhaserMode::stereo, 90.0f, false},
                          {PhaserMode::stereo, 0.0f, true}};
    for (const auto& c : cases)
    {
        auto phaser = preparedPhaser (48000.0);
        const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) c.mode},
                                       {PhaserDsp::spreadParam, c.spread},
                                       {PhaserDsp::rateParam, 1.0f},
                                       {PhaserDsp::feedbackParam, 0.7f}});
        // Makes one channel of noise and duplicates it, so any difference after rendering comes
        // from the phaser. The resize has to keep its content, or there would be no noise left to
        // copy.
        auto signal = dyntest::lcgNoiseFloatBuffer (1, 96000, 12u, 0.5f);
        signal.setSize (2, 96000, true);
        signal.copyFrom (1, 0, signal, 0, 0, 96000);
        dyntest::render (*phaser, signal, slot, blockSize);
        // Without spread the channels must agree exactly, sample by sample. With spread they are
        // compared from sample 4800, which leaves out the first tenth of a second.
        if (c.identical)
            for (int i = 0; i < 96000; ++i)
                ASSERT_EQ (signal.getSample (0, i), signal.getSample (1, i));
        else
            EXPECT_LT (correlation (signal, 4800), 0.95) << c.mode << " " << c.spread;
    }
}

TEST (PhaserStereo, StereoModeCrossFeedsTheChannels)
{
    // Only the left channel carries sound: with feedback, STEREO leaks it into the right.
    for (const auto& [mode, leaks] : {std::pair{PhaserMode::classic, false}, std::pair{PhaserMode::stereo, true}})
    {
        auto phaser = preparedPhaser (48000.0);
        const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) mode}, {PhaserDsp::feedbackParam, 0.8f}});
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 24000, 13u, 0.5f);
        signal.clear (1, 0, 24000);
        dyntest::render (*phaser, signal, slot, blockSize);
        // The right channel starts out silent, so its peak after rendering is leakage alone.
        // CLASSIC must stay at or below the threshold and STEREO must rise above it.
        EXPECT_EQ (dyntest::peak (signal, 1) > 1.0e-3f, leaks) << mode;
    }
}

TEST (PhaserCore, OneChannelBlocksRunTheLeftLane)
{
    const auto slot = phaserSlot ({{PhaserDsp::rateParam, 1.5f}, {PhaserDsp::feedbackParam, -0.6f}});
    auto stereo = dyntest::lcgNoiseFloatBuffer (2, 20000, 14u, 0.5f);
    juce::AudioBuffer<float> mono (1, 20000);
    // The copy has to be taken before the stereo buffer is rendered, because rendering overwrites
    // it in place.
    mono.copyFrom (0, 0, stereo, 0, 0, 20000);

    auto a = preparedPhaser (48000.0);
    auto b = preparedPhaser (48000.0);
    dyntest::render (*a, stereo, slot, blockSize);
    dyntest::render (*b, mono, slot, blockSize);
    // Equality is exact: the left output must depend neither on the right channel nor on how many
    // channels a block has.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

TEST (PhaserCore, RandomValuesAfterAResetStartFromTheSeed)
{
    PhaserCore core;
    core.prepare (48000.0);
    // The first three values a freshly prepared core produces. They fix both the seed and the
    // generator's arithmetic, so changing either one fails here.
    const float expected[] = {0.7702374f, 0.1023779f, -0.7857980f};
    for (const float value : expected)
    {
        core.stepRandom();
        EXPECT_NEAR (core.currentRandom, value, 1.0e-6f);
    }
}

TEST (PhaserCore, CentreStopsAtTheTableLimits)
{
    struct Case
    {
        double rate;
        float centre, sameAs;
    };
    // 16 kHz at the top, lower at low rates (0.45 fs); at 384 kHz nothing below 40 Hz.
    const Case cases[] = {{48000.0, 20000.0f, 16000.0f}, {32000.0, 20000.0f, 16000.0f}, {384000.0, 20.0f, 30.0f}};
    for (const auto& c : cases)
    {
        auto render = [&] (float centre)
        {
            auto phaser = preparedPhaser (c.rate);
            auto signal = dyntest::lcgNoiseFloatBuffer (2, 8192, 15u, 0.5f);
            dyntest::render (*phaser, signal, phaserSlot ({{PhaserDsp::centreParam, centre}}), blockSize);
            return signal;
        };
        const auto a = render (c.centre);
        const auto b = render (c.sameAs);
        float difference = 0.0f;
        for (int i = 0; i < 8192; ++i)
            difference = std::max (difference, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        EXPECT_LT (difference, 1.0e-4f) << c.rate;
        // Away from the limit the centre still makes a difference.
        const auto inside = render (c.sameAs < 1000.0f ? 80.0f : 7200.0f);
        float moved = 0.0f;
        for (int i = 0; i < 8192; ++i)
            moved = std::max (moved, std::abs (inside.getSample (0, i) - b.getSample (0, i)));
        EXPECT_GT (moved, 1.0e-2f) << c.rate;
    }
}

TEST (PhaserStructure, ModeAndStagesChangeOnlyThroughConfigure)
{
    auto phaser = preparedPhaser (48000.0);
    const auto before = phaserSlot ({});
    auto signal = dyntest::lcgNoiseFloatBuffer (2, blockSize, 16u, 0.5f);
    // The phaser has to run once first, so that it holds a mode and stage count for later slots to
    // be compared with.
    dyntest::render (*phaser, signal, before, blockSize);

    struct Case
    {
        int param;
        float value;
        bool structural;
    };
    const Case cases[] = {{PhaserDsp::modeParam, 3.0f, true},
                          {PhaserDsp::stagesParam, 4.0f, true},
                          {PhaserDsp::rateParam, 4.0f, false},
                          {PhaserDsp::shapeParam, 2.0f, false}};
    for (const auto& c : cases)
    {
        // Starts from the original slot each time, so every case tests one parameter alone.
        auto after = before;
        after.params[c.param] = c.value;
        EXPECT_EQ (phaser->needsGlide (after), c.structural) << c.param;
        // With the mix at zero the wet sound is not heard, so even a structural change calls for
        // no glide.
        after.params[PhaserDsp::mixParam] = 0.0f;
        EXPECT_FALSE (phaser->needsGlide (after)) << c.param;
    }

    auto more = before;
    more.params[PhaserDsp::stagesParam] = 4.0f;
    phaser->applyStructural (more);
    // Choice 4 stands for 12 stages. After the change has been applied the same slot no longer
    // asks for a glide.
    EXPECT_EQ (phaser->core.stageCode, 12);
    EXPECT_FALSE (phaser->needsGlide (more));

    auto barber = more;
    barber.params[PhaserDsp::modeParam] = (float) PhaserMode::barber;
    // The silent route takes effect only because the mix is zero here.
    barber.params[PhaserDsp::mixParam] = 0.0f;
    phaser->applyStructuralIfSilent (barber);
    // BARBER shows as 100 added to the stage count, so 112 is BARBER with 12 stages. Code that
    // needs the count alone has to take the remainder by 100, as sameState does.
    EXPECT_EQ (phaser->core.stageCode, 112);
    // A choice beyond the last entry is held at the highest stage count.
    EXPECT_EQ (phaserStageCount (7.0f), 12);
}

// Selects which of the core's entry points runCore calls, so that a specialised form can be set
// against the plain one under the same conditions.
enum class CoreForm
{
    chosen, // processBlock, as it picks a form
    plain,
    skewed
};

// Drives the core as PhaserDsp does, through one of its forms.
void runCore (PhaserCore& core, juce::AudioBuffer<float>& signal, int from, int to, const PhaserSettings& settings,
              std::int32_t stageCode, int cut, CoreForm form)
{
    // Splits the range into blocks of cut samples, the last one shorter if needed. State carries
    // over between calls, so a signal can be run in several stretches with different settings.
    for (int start = from; start < to; start += cut)
    {
        const int n = std::min (cut, to - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        // A negative smoothed mix means that none has been set yet. The first block then starts
        // directly at the wanted mix, held to 0..1.
        if (core.smoothedMix < 0.0f)
            core.smoothedMix = std::clamp (settings.mix, 0.0f, 1.0f);
        // Done once per core, and in this order: the control update needs the stage code, and the
        // coefficients can be snapped only after the update has worked them out. A different stage
        // code in a later call has no effect.
        if (!core.initialised)
        {
            core.stageCode = stageCode;
            core.updateControl (settings);
            core.snapCoefficients();
            core.initialised = true;
        }
        if (form == CoreForm::plain)
            core.processBlockPlain (block, n, signal.getNumChannels(), settings);
        else if (form == CoreForm::skewed)
            core.processBlockSkewed (block, n, signal.getNumChannels(), settings);
        else
            core.processBlock (block, n, signal.getNumChannels(), settings);
    }
}

// Noise with stretches of signed zeros, denormals and huge values, and optionally a NaN and infinities.
juce::AudioBuffer<float> awkwardInput (int channels, int length, bool withNonFinite)
{
    auto block = dyntest::lcgNoiseFloatBuffer (channels, length, 29u, 0.5f);
    for (int c = 0; c < channels; ++c)
    {
        float* x = block.getWritePointer (c);
        for (int i = 300; i < 340; ++i)
            x[i] = 0.0f;
        for (int i = 340; i < 380; ++i)
            x[i] = -0.0f;
        for (int i = 380; i < 420; ++i)
            x[i] = (i % 2 == 0 ? 1.0f : -1.0f) * 1.0e-39f;
        for (int i = 420; i < 440; ++i)
            x[i] = i % 3 == 0 ? -2.0e30f : 3.0e30f;
        for (int i = 440; i < 700; ++i)
            x[i] = (i % 5 == 0) ? -0.0f : 0.0f;
        if (withNonFinite)
        {
            // The NaN strikes the right channel one sample later than the left, while the
            // infinities arrive together with opposite signs.
            x[1500 + c] = std::numeric_limits<float>::quiet_NaN();
            x[1510] = c == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        }
    }
    return block;
}

// Bit for bit, signed zeros included; a NaN's payload is the compiler's choice of operand order, in either form.
bool sameBits (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// A named pair of settings. The name appears in the failure message, as the case index alone would
// say little.
struct CoreCase
{
    const char* name;
    PhaserSettings first, second; // the settings change halfway
};

// Lists the combinations of mode, feedback and shape, each with the settings for the part after
// the switch. Several cases turn feedback on or off there, because a form chosen by the settings
// must hand its state on intact when the choice changes.
std::vector<CoreCase> coreCases()
{
    PhaserSettings still;
    still.mode = PhaserMode::still;
    still.centre = 3000.0f;
    still.depth = 0.0f;
    still.feedback = 0.0f;

    PhaserSettings classic;
    classic.rate = 3.0f;
    classic.feedback = 0.7f;
    classic.mix = 0.8f;

    PhaserSettings noFeedback = classic;
    noFeedback.feedback = 0.0f;
    noFeedback.shape = 2;

    PhaserSettings envelope;
    envelope.mode = PhaserMode::envelope;
    envelope.feedback = -0.5f;
    envelope.attack = 1.0f;
    envelope.release = 40.0f;

    PhaserSettings stereo;
    stereo.mode = PhaserMode::stereo;
    stereo.rate = 1.0f;
    stereo.spread = 90.0f;
    stereo.feedback = 0.8f;
    stereo.shape = 1;

    // Both helpers take the settings by value, so they return a changed copy and can be nested
    // without touching the originals.
    auto withV13 = [] (PhaserSettings s)
    {
        s.normalisedSections = true;
        return s;
    };
    auto withFeedback = [] (PhaserSettings s, float feedback)
    {
        s.feedback = feedback;
        return s;
    };

    return {{"still", still, still},
            {"still, feedback comes and goes", still, withFeedback (still, 0.5f)},
            {"still, feedback goes", withFeedback (still, -0.6f), still},
            {"envelope without feedback", withFeedback (envelope, 0.0f), withFeedback (envelope, 0.0f)},
            {"classic", classic, withFeedback (classic, 0.0f)},
            {"classic without feedback", noFeedback, noFeedback},
            {"envelope", envelope, envelope},
            {"stereo", stereo, withFeedback (stereo, -0.95f)},
            {"still V13", withV13 (still), withV13 (still)},
            {"classic V13", withV13 (classic), withV13 (withFeedback (classic, 0.0f))},
            {"stereo V13", withV13 (stereo), withV13 (stereo)}};
}

TEST (PhaserCore, AnEnvelopeThatTakesAnInfinityKeepsItsCoefficientsFinite)
{
    // An infinity turns the envelope level into NaN; the sweep must still read inside its table.
    auto phaser = preparedPhaser (48000.0);
    const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) PhaserMode::envelope}});
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 2048, 31u, 0.5f);
    // The infinity comes early, in the first block, so almost the whole signal is processed with
    // the broken envelope. The level is expected to be NaN still at the end.
    signal.setSample (0, 100, std::numeric_limits<float>::infinity());
    dyntest::render (*phaser, signal, slot, blockSize);
    EXPECT_TRUE (std::isnan (phaser->core.envelopeLevel));
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_TRUE (std::isfinite (phaser->core.lanes[0].twoA[l])) << l;
        EXPECT_TRUE (std::isfinite (phaser->core.lanes[0].aSquared[l])) << l;
    }
}

// The state the two forms must share: the control values, the coefficients of all four lanes (they carry into
// BARBER) and the memories of the two lanes that sound, signed zeros included.
testing::AssertionResult sameState (const PhaserCore& fast, const PhaserCore& plain)
{
    const auto& f = fast.lanes[0];
    const auto& p = plain.lanes[0];
    bool same = fast.controlCountdown == plain.controlCountdown && sameBits (fast.feedback, plain.feedback) &&
                sameBits (fast.feedbackScale, plain.feedbackScale) && sameBits (fast.smoothedMix, plain.smoothedMix) &&
                sameBits (fast.envelopeLevel, plain.envelopeLevel);
    for (int l = 0; l < 4; ++l)
        same = same && sameBits (f.twoA[l], p.twoA[l]) && sameBits (f.aSquared[l], p.aSquared[l]) &&
               sameBits (f.b[l], p.b[l]) && sameBits (f.twoAStep[l], p.twoAStep[l]);
    for (int l = 0; l < 2; ++l)
    {
        // Each section covers two stages, so code 12 compares 6 sections and code 112 would as
        // well. The upper bound keeps the index within the arrays.
        for (int k = 0; k < std::min ((fast.stageCode % 100) / 2, PhaserLanes::sections); ++k)
            same = same && sameBits (f.first[k][l], p.first[k][l]) && sameBits (f.second[k][l], p.second[k][l]);
        same = same && sameBits (f.output[l], p.output[l]) && sameBits (f.previousOutput[l], p.previousOutput[l]);
    }
    return same ? testing::AssertionSuccess() : testing::AssertionFailure() << "the states differ";
}

TEST (PhaserCore, FastFormMatchesThePlainFormBitForBit)
{
    constexpr int length = 3000;
    // Signed zeros from the start (memories still exactly zero), then the awkward noise; the settings change
    // at the last boundary.
    constexpr int boundaries[] = {0, 40, length / 2, length};
    // Cuts at odd places put block ends, and so the skewed form's catching up, at every phase of the control
    // updates.
    for (const auto form : {CoreForm::chosen, CoreForm::skewed})
        for (const auto& c : coreCases())
            for (const double rate : {48000.0, 384000.0})
                for (const std::int32_t stageCode : {0, 2, 4, 6, 8, 10, 12})
                    for (const int channels : {1, 2})
                        for (const int cut : {1, 2, 7, 9, 13, 256, length})
                            for (const bool nonFinite : {false, true})
                            {
                                PhaserCore fast, plain;
                                fast.prepare (rate);
                                plain.prepare (rate);
                                auto a = awkwardInput (channels, length, nonFinite);
                                // The signs follow a pattern of three that is shifted by one
                                // between the channels, so left and right start with different
                                // zeros.
                                for (int ch = 0; ch < channels; ++ch)
                                    for (int i = 0; i < boundaries[1]; ++i)
                                        a.setSample (ch, i, (i + ch) % 3 == 0 ? -0.0f : 0.0f);
                                // Copied only after the zeros are in place, so that both forms
                                // receive the same input bit for bit.
                                auto b = a;

                                for (int segment = 0; segment < 3; ++segment)
                                {
                                    const auto& settings = segment < 2 ? c.first : c.second;
                                    const int from = boundaries[segment], to = boundaries[segment + 1];
                                    runCore (fast, a, from, to, settings, stageCode, cut, form);
                                    runCore (plain, b, from, to, settings, stageCode, cut, CoreForm::plain);
                                    // Checking the state after each stretch shows where the forms
                                    // part, and also catches a difference that has not yet reached
                                    // the output.
                                    ASSERT_TRUE (sameState (fast, plain))
                                        << (int) form << ", " << c.name << ", rate " << rate << ", stages " << stageCode
                                        << ", channels " << channels << ", cut " << cut << ", up to " << to;
                                }

                                for (int ch = 0; ch < channels; ++ch)
                                    for (int i = 0; i < length; ++i)
                                        ASSERT_TRUE (sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                                            << (int) form << ", " << c.name << ", rate " << rate << ", stages "
                                            << stageCode << ", channels " << channels << ", cut " << cut << ", sample "
                                            << i << ": " << a.getSample (ch, i) << " vs " << b.getSample (ch, i);
                            }
}

// One combination for the parameterised test. The stages field is the parameter's choice, not the
// number of stages: 0 means 2 and 4 means 12.
struct SweepCase
{
    double rate;
    int mode;
    int stages;
};

class PhaserSweepAll : public testing::TestWithParam<SweepCase>
{
};

TEST_P (PhaserSweepAll, SilenceStaysSilentAndHotNoiseStaysBounded)
{
    const auto& c = GetParam();
    for (const bool v13 : {false, true})
        for (const float feedback : {-0.95f, 0.95f})
        {
            // Sets fast modulation, strong feedback of either sign and a spread together, to put
            // the loop under as much strain as one case can.
            const auto slot = phaserSlot ({{PhaserDsp::modeParam, (float) c.mode},
                                           {PhaserDsp::stagesParam, (float) c.stages},
                                           {PhaserDsp::rateParam, 10.0f},
                                           {PhaserDsp::feedbackParam, feedback},
                                           {PhaserDsp::spreadParam, 90.0f},
                                           {PhaserDsp::shapeParam, 2.0f}},
                                          v13);
            auto phaser = preparedPhaser (c.rate);
            juce::AudioBuffer<float> silence (2, 4096);
            silence.clear();
            dyntest::render (*phaser, silence, slot, blockSize);
            // Exactly zero is asked for, so neither the feedback loop nor the modulation may
            // create sound of its own.
            EXPECT_EQ (std::max (dyntest::peak (silence, 0), dyntest::peak (silence, 1)), 0.0f);

            // The same phaser goes on from the silence into half a second of noise at full level,
            // whatever the sample rate.
            auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) (c.rate / 2), 18u, 1.0f);
            dyntest::render (*phaser, signal, slot, blockSize);
            EXPECT_TRUE (dyntest::allFinite (signal)) << v13 << " " << feedback;
            // The upper bound catches a loop that builds up, and the lower one on the RMS catches
            // an output that is bounded only because it has died away.
            EXPECT_LT (std::max (dyntest::peak (signal, 0), dyntest::peak (signal, 1)), 12.0f)
                << v13 << " " << feedback;
            EXPECT_GT (dyntest::rms (signal, 0), 0.05) << v13 << " " << feedback;
        }
}

// Four rates, five modes and two stage choices make 40 cases, each of which runs both behaviours
// and both feedback signs.
std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    for (const double rate : {44100.0, 48000.0, 96000.0, 384000.0})
        for (int mode = 0; mode < 5; ++mode)
            for (const int stages : {0, 4})
                cases.push_back ({rate, mode, stages});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesModesStages, PhaserSweepAll, testing::ValuesIn (sweepCases()),
                          [] (const auto& info)
                          {
                              // Test names may hold only letters, digits and underscores and must
                              // be unique. The rate is therefore cast to an integer, as a double
                              // would bring a decimal point; the first case is called 44100_m0_s0.
                              return std::to_string ((int) info.param.rate) + "_m" + std::to_string (info.param.mode) +
                                     "_s" + std::to_string (info.param.stages);
                          });

} // namespace
