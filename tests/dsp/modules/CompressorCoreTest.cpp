/*
 * Drives the compressor core directly with sines, steps and noise, and compares the gain it
 * applies with closed-form laws for level, timing, bands and output limiting. Helpers cut the
 * vectors into blocks and let the core overwrite them in place, so tests copy the input first and
 * measure output against it. The core carries its state from one block and one call to the next,
 * which the timing, glide and reset tests depend on. Its public readings, such as the largest
 * reduction, are looked at after the last block.
 */
#include "dsp/modules/CompressorCore.h"

#include "../../engine/runtime/CoreSignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Runs both channels through the core in blocks, with the settings a block start gives.
template <typename SettingsAt>
void runCoreWith (CompressorCore& core, std::vector<float>& left, std::vector<float>& right, SettingsAt&& settingsAt)
{
    // The left channel sets the length, so the right one must be at least as long.
    const int total = (int) left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // The buffer only points into the vectors, so processing changes the caller's samples. The
        // last block may be shorter than the others.
        float* pointers[2] = {left.data() + start, right.data() + start};
        juce::AudioBuffer<float> block (pointers, 2, n);
        core.process (block, settingsAt (start));
    }
}

void runCore (CompressorCore& core, std::vector<float>& left, std::vector<float>& right, const CompCoreSettings& s)
{
    // The explicit reference return type hands the same settings to each block without copying
    // them; s outlives the call.
    runCoreWith (core, left, right, [&s] (int) -> const CompCoreSettings& { return s; });
}

CompCoreSettings singleBand (int mode, float threshold, float ratio, float knee)
{
    CompCoreSettings s;
    // The defaults come first, so that fields not set below, such as mix and makeup, have defined
    // values.
    initCompCoreSettings (s);
    s.mode = mode;
    s.softClipOutput = 1;
    // A soft clip at +24 dB (15.85) sits far above the test signals, so the output stage stays out
    // of the measurement. Tests of that stage lower the ceiling themselves.
    s.ceiling = 24.0f;
    s.threshold = threshold;
    s.ratio = ratio;
    // The core takes the class as a separate field, and glue follows it in place of the ratio: 2
    // gives class 0, 4 class 1 and 12 class 2. It has to be kept in step with the ratio by hand.
    s.ratioClass = ratio < 3.0f ? 0 : ratio < 7.0f ? 1 : 2;
    s.knee = knee;
    s.attack = 5.0f;
    s.release = 50.0f;
    s.dualRelease = 0;
    return s;
}

struct CurveCase
{
    int mode;
    // Drum takes ratio and knee as given. Glue and vocal bring their own, so their cases leave the
    // knee at 0, and vocal gets ratios of 1 and 20 that must make no difference to its 3:1.
    float threshold, ratio, knee;
    double levelDb;     // RMS level of the steady sine, as the detector reads it
    double reductionDb; // the voicing's law at that level
};

class CompressorCoreCurve : public ::testing::TestWithParam<CurveCase>
{
};

// A steady sine, identical in both channels, settles at the static reduction its RMS level calls for.
TEST_P (CompressorCoreCurve, SteadySineSettlesOnTheVoicingsLaw)
{
    const auto c = GetParam();
    CompressorCore core;
    core.prepare (rate);

    const int total = (int) (2.0 * rate);
    // For -10 dB this is 1.414 x 0.316, a peak of 0.447. At -20 dB threshold and 4:1 the law then
    // asks for 10 x 0.75 = 7.5 dB.
    const double amplitude = std::sqrt (2.0) * std::pow (10.0, c.levelDb / 20.0);
    auto left = sine (total, 2000.0, rate, amplitude);
    auto right = left;
    const auto input = left;
    runCore (core, left, right, singleBand (c.mode, c.threshold, c.ratio, c.knee));

    const int window = (int) (0.25 * rate);
    const double measured = toDb (rms (input, total - window, total) / rms (left, total - window, total));
    EXPECT_NEAR (measured, c.reductionDb, 0.1 + 0.01 * c.reductionDb);
    // Both channels had the same input, so any difference here would mean that they received
    // different gains.
    EXPECT_NEAR (toDb (rms (right, total - window, total) / rms (left, total - window, total)), 0.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (
    Voicings, CompressorCoreCurve,
    ::testing::Values (CurveCase{CompMode::drum, -20.0f, 4.0f, 0.0f, -10.0, 7.5},
                       CurveCase{CompMode::drum, -20.0f, 2.0f, 0.0f, -10.0, 5.0},
                       CurveCase{CompMode::drum, -20.0f, 4.0f, 0.0f, -25.0, 0.0},
                       CurveCase{CompMode::drum, -30.0f, 20.0f, 0.0f, -6.0, 22.8},
                       CurveCase{CompMode::drum, -20.0f, 8.0f, 6.0f, -20.0, 0.65625},  // (3)^2 x 7/8 / 12
                       CurveCase{CompMode::drum, -20.0f, 8.0f, 6.0f, -18.0, 1.822917}, // (5)^2 x 7/8 / 12
                       CurveCase{CompMode::drum, -20.0f, 8.0f, 6.0f, -24.0, 0.0},
                       CurveCase{CompMode::glue, -18.0f, 2.0f, 0.0f, -8.0, 5.0}, // class 0: 2:1, knee 10
                       CurveCase{CompMode::glue, -18.0f, 4.0f, 0.0f, -8.0, 7.5}, // class 1: 4:1
                       CurveCase{CompMode::glue, -18.0f, 4.0f, 0.0f, -18.0, 0.9375},
                       CurveCase{CompMode::glue, -30.0f, 12.0f, 0.0f, -10.0, 18.0},     // class 2: 10:1
                       CurveCase{CompMode::vocal, -30.0f, 20.0f, 0.0f, -10.0, 13.3333}, // 3:1, knee 16
                       CurveCase{CompMode::vocal, -30.0f, 1.0f, 0.0f, -30.0, 1.3333},
                       CurveCase{CompMode::vocal, -30.0f, 1.0f, 0.0f, -36.0, 0.083333}));

TEST (CompressorCoreLaw, KneeGainReductionIsContinuousAtBothKneeEdges)
{
    for (float knee : {2.0f, 10.0f, 16.0f})
        for (float ratio : {1.5f, 4.0f, 20.0f})
        {
            // The knee is centred on the threshold: 10 dB wide at -20 dB, it runs from -25 to -15.
            const float half = knee / 2.0f;
            // Just inside the lower edge the quadratic has barely left zero, so a jump at the edge
            // would show.
            EXPECT_NEAR (kneeGainReduction (-20.0f - half + 1e-3f, -20.0f, knee, ratio), 0.0f, 1e-4f);
            // The curve rises by less than 1 dB per dB, so a step of 0.001 dB may change it by
            // less than 0.001; a gap between knee and straight line would exceed the tolerance.
            EXPECT_NEAR (kneeGainReduction (-20.0f + half - 1e-3f, -20.0f, knee, ratio),
                         kneeGainReduction (-20.0f + half, -20.0f, knee, ratio), 2e-3f);
        }
    // The knee of 0 is part of the check: the result must be exactly 0 and not the outcome of a
    // division by zero.
    EXPECT_EQ (kneeGainReduction (0.0f, -20.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ (kneeGainReduction (0.0f, -20.0f, 0.0f, 0.5f), 0.0f); // ratios below 1 act as 1
}

// Timing through the core: from the first dual-release stage's collapse onward half the reduction lets go at
// the fast rate and half at the slow one.
TEST (CompressorCoreRelease, VocalReleasesHalfFastAndHalfSlow)
{
    CompressorCore core;
    core.prepare (rate);
    const auto s = singleBand (CompMode::vocal, -30.0f, 1.0f, 0.0f);

    // Three seconds of loud signal let the slow stage charge fully; otherwise the halves would not
    // be equal when the release starts.
    const int loud = (int) (3.0 * rate), quiet = (int) (3.0 * rate);
    std::vector<float> left ((size_t) (loud + quiet));
    // The levels are -6 and -60 dB. The quiet one is below the knee's lower edge at -38 dB, so the
    // target falls to zero and only the release stages hold the gain down.
    for (int i = 0; i < loud + quiet; ++i)
        left[(size_t) i] = i < loud ? 0.5f : 0.001f;
    auto right = left;
    const auto input = left;
    runCore (core, left, right, s);

    const auto reductionAt = [&] (double seconds)
    {
        const int i = loud + (int) (seconds * rate);
        return -toDb (left[(size_t) i] / input[(size_t) i]);
    };

    const double held = -toDb (left[(size_t) loud - 1] / input[(size_t) loud - 1]);
    // The level is 23.98 dB over the threshold, and 3:1 removes two thirds of that, about 16 dB.
    EXPECT_NEAR (held, (-6.0206 + 30.0) * (2.0 / 3.0), 0.05);

    // 60 ms fast stage: gone after 0.4 s; the 2.5 s stage still holds most of its half.
    EXPECT_NEAR (reductionAt (0.4) / held, 0.5 * std::exp (-0.4 / 2.5), 0.03);
    // Dividing two readings cancels the held value and leaves the slow stage alone: 2.5 s at a
    // time constant of 2.5 s is a factor of 0.368.
    EXPECT_NEAR (reductionAt (2.9) / reductionAt (0.4), std::exp (-2.5 / 2.5), 0.03);
}

TEST (CompressorCoreRelease, GlueDualReleaseUsesItsOwnStages)
{
    for (std::uint8_t dual : {0, 1})
    {
        CompressorCore core;
        core.prepare (rate);
        auto s = singleBand (CompMode::glue, -30.0f, 4.0f, 0.0f);
        s.release = 400.0f;
        s.dualRelease = dual;

        const int loud = (int) (3.0 * rate), quiet = (int) (2.0 * rate);
        std::vector<float> left ((size_t) (loud + quiet));
        for (int i = 0; i < loud + quiet; ++i)
            left[(size_t) i] = i < loud ? 0.5f : 0.001f;
        auto right = left;
        const auto input = left;
        runCore (core, left, right, s);

        const auto reductionAt = [&] (int i) { return -toDb (left[(size_t) i] / input[(size_t) i]); };
        // Reads the share of the held reduction that is left one second after the drop.
        const double ratio = reductionAt (loud + (int) (1.0 * rate)) / reductionAt (loud - 1);

        // Single: one 400 ms stage. Dual: 100 ms and 1200 ms halves.
        const double expected = dual ? 0.5 * std::exp (-1.0 / 1.2) : std::exp (-1.0 / 0.4);
        EXPECT_NEAR (ratio, expected, 0.03) << "dual " << (int) dual;
    }
}

struct BandCase
{
    // The amplitude is a linear peak, not dB.
    double frequency, amplitude;
    float depth, up, down, bandGainDb;
    // Counts from 0 for the lowest band to 2 for the highest, and indexes both the settings and
    // the core's readings.
    int band;
    double upperThreshold; // of the band the tone sits in
};

class CompressorCoreMultiband : public ::testing::TestWithParam<BandCase>
{
};

// Expected gain of a steady sine alone in a band: its detected level averages 20 log10(a) - 6.02 dB.
double bandLaw (const BandCase& c)
{
    // 6.02 dB is how far the average of a sine's level in dB lies below its peak. The RMS level
    // would be only 3.01 dB below, so the two must not be swapped.
    const double level = 20.0 * std::log10 (c.amplitude) - 6.02;
    // Between the two thresholds, 12 dB apart, a band is left alone.
    const double lower = c.upperThreshold - 12.0;
    double gain = 0.0;
    // Example: amplitude 0.6 reads -10.46 dB, 11.54 over -22, so the gain is -8.65 dB. Amplitude
    // 0.004 reads -53.98 dB, 17.98 under the lower threshold of -36, which gives +13.48 dB.
    // Doubling the upward amount would make 26.97, held at 18. Amplitude 0.0005 reads -72 dB,
    // below the floor of -62, and is not lifted.
    if (level > c.upperThreshold)
        gain = -(level - c.upperThreshold) * 0.75 * std::max (c.down, 0.0f);
    else if (level < lower && level >= -62.0)
        gain = std::min ((lower - level) * 0.75 * std::max (c.up, 0.0f), 18.0);
    // Depth scales the compression after the 18 dB cap but not the band's output gain, which is
    // limited by itself: a setting of 30 counts as 24.
    return gain * c.depth + std::clamp (c.bandGainDb, -24.0f, 24.0f);
}

// The multiband mode: each band follows its law scaled by the depth, its amounts and its output gain.
TEST_P (CompressorCoreMultiband, ToneInABandFollowsItsLaw)
{
    const auto c = GetParam();
    CompressorCore core;
    core.prepare (rate);

    CompCoreSettings s;
    initCompCoreSettings (s);
    s.mode = CompMode::multiband;
    s.softClipOutput = 1;
    s.ceiling = 24.0f;
    s.depth = c.depth;
    // The amounts go to all three bands but the output gain only to the one under test, so a tone
    // routed to the wrong band misses its gain.
    for (int b = 0; b < 3; ++b)
    {
        s.upAmounts[b] = c.up;
        s.downAmounts[b] = c.down;
    }
    s.bandGains[c.band] = c.bandGainDb;

    const int total = (int) (3.0 * rate);
    auto left = sine (total, c.frequency, rate, c.amplitude);
    auto right = left;
    const auto input = left;
    runCore (core, left, right, s);

    const int window = (int) (0.5 * rate);
    // Measuring at the tone's own frequency leaves out the harmonics that a moving gain adds.
    const double gain = toDb (amplitudeAt (left, c.frequency, rate, total - window, window) /
                              amplitudeAt (input, c.frequency, rate, total - window, window));
    const double expected = bandLaw (c);
    // What remains without the output gain is the compression itself, which is what the core's own
    // band reading shows.
    const double law = expected - std::clamp (c.bandGainDb, -24.0f, 24.0f);

    // The detector averages the band's level in dB, which a sampled sine meets only to within about a decibel;
    // without compression the band gain is exact.
    EXPECT_NEAR (gain, expected, c.depth == 0.0f ? 0.1 : 1.2) << c.frequency << " Hz";
    // The tolerance above is over a decibel, so the sign is checked separately, and only where the
    // law is large enough to make it certain.
    if (std::abs (law) > 3.0)
        EXPECT_GT ((gain - (expected - law)) * law, 0.0) << "the law's direction";
    EXPECT_NEAR (core.bandGains[c.band], law, c.depth == 0.0f ? 0.01 : 1.5);
    // The reading is a positive amount of reduction, so a band that is being lifted counts as 0.
    EXPECT_NEAR (core.largestReduction, std::max (0.0, -law), 2.5);
}

INSTANTIATE_TEST_SUITE_P (
    Bands, CompressorCoreMultiband,
    ::testing::Values (BandCase{61.3, 0.6, 1.0f, 1.0f, 1.0f, 0.0f, 0, -22.0},
                       BandCase{61.3, 0.6, 0.5f, 1.0f, 1.0f, 0.0f, 0, -22.0},
                       BandCase{61.3, 0.6, 1.0f, 1.0f, 0.0f, 0.0f, 0, -22.0}, // no downward amount
                       BandCase{1009.0, 0.5, 1.0f, 1.0f, 1.0f, 0.0f, 1, -24.0},
                       BandCase{1009.0, 0.004, 1.0f, 1.0f, 1.0f, 0.0f, 1, -24.0},
                       BandCase{1009.0, 0.004, 1.0f, 2.0f, 1.0f, 0.0f, 1, -24.0},
                       BandCase{1009.0, 0.004, 1.0f, 0.0f, 1.0f, 0.0f, 1, -24.0},  // no upward amount
                       BandCase{1009.0, 0.0005, 1.0f, 1.0f, 1.0f, 0.0f, 1, -24.0}, // below -62 dB
                       BandCase{7919.0, 0.5, 1.0f, 1.0f, 1.0f, 0.0f, 2, -27.0},
                       BandCase{7919.0, 0.003, 0.5f, 1.0f, 1.0f, 0.0f, 2, -27.0},
                       BandCase{700.0, 0.05, 0.0f, 1.0f, 1.0f, 6.0f, 1, -24.0}, // band gain alone, away from the splits
                       BandCase{25.0, 0.05, 0.0f, 1.0f, 1.0f, -9.0f, 0, -22.0},
                       BandCase{9000.0, 0.05, 0.0f, 1.0f, 1.0f, 30.0f, 2, -27.0})); // limited to +24 dB

TEST (CompressorCoreMultibandSplits, SplitsGlideToTheirLimitsAndTheHighSplitStaysAnOctaveAbove)
{
    CompressorCore core;
    core.prepare (rate);

    CompCoreSettings s;
    initCompCoreSettings (s);
    s.mode = CompMode::multiband;
    s.softClipOutput = 1;
    s.lowSplit = 900.0f;   // limited to 600
    s.highSplit = 1000.0f; // below twice the low split: 1200

    // 256 samples are exactly one block, so each call to runCore advances the glide by one step.
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    runCore (core, left, right, s);
    EXPECT_NEAR (core.multiband.lowSplit, 120.0f + 0.25f * 480.0f, 0.01f); // a quarter of the way per block

    // Each step leaves three quarters of the distance, so after 81 blocks next to nothing of the
    // 480 Hz is left.
    for (int block = 0; block < 80; ++block)
        runCore (core, left, right, s);
    EXPECT_NEAR (core.multiband.lowSplit, 600.0f, 0.05f);
    EXPECT_NEAR (core.multiband.highSplit, 1200.0f, 0.1f);
}

// The lookahead output never lets a sample past the ceiling, and its dry side is delayed to match.
TEST (CompressorCoreOutput, LookaheadBrickwallHoldsTheCeilingAndAlignsTheDry)
{
    for (double fs : {44100.0, 48000.0, 96000.0})
    {
        CompressorCore core;
        core.prepare (fs);
        // At a ratio of 1 nothing is compressed, so any gain change comes from the output stage.
        auto s = singleBand (CompMode::drum, 0.0f, 1.0f, 0.0f);
        s.softClipOutput = 0;
        s.ceiling = -6.0f;
        s.mix = 1.0f;

        const int total = (int) fs;
        // The channels differ in frequency and level, so their peaks fall at different times and
        // the ceiling must hold for each of them.
        auto left = sine (total, 997.0, fs, 1.0);
        auto right = sine (total, 331.0, fs, 0.9);
        runCore (core, left, right, s);

        const double ceiling = std::pow (10.0, -6.0 / 20.0);
        EXPECT_LE (peak (left, 0, total), ceiling + 1e-6) << fs;
        EXPECT_LE (peak (right, 0, total), ceiling + 1e-6) << fs;
        EXPECT_GT (peak (left, total / 2, total), 0.98 * ceiling) << fs;
        EXPECT_TRUE (core.outputStageActive);
        // The louder channel peaks at 1.0, so reaching -6 dB takes 6 dB.
        EXPECT_NEAR (core.largestOutputReduction, 6.0, 0.1);

        // Below the ceiling, half dry and half wet is the input delayed by the lookahead, with no comb.
        CompressorCore quiet;
        quiet.prepare (fs);
        s.mix = 0.5f;
        // An RMS of 0.05 keeps the noise well under the ceiling, so the limiter acts as a pure
        // delay and both halves of the mix must add up to the input.
        const auto x = lcgNoiseRms (total, 0.05, 3u);
        auto l = x, r = x;
        runCore (quiet, l, r, s);
        const int delay = quiet.getLookaheadDelay();
        // At 48 kHz 2 ms is 96 samples, giving a delay of 95; 44.1 kHz rounds 88.2 down and gives
        // 87.
        EXPECT_EQ (delay, (int) std::lround (0.002 * fs) - 1);
        // Starting past the delay keeps the index into x from going negative, and the first 50 ms
        // are left out.
        for (int i = delay + (int) (0.05 * fs); i < total; ++i)
            ASSERT_NEAR (l[(size_t) i], x[(size_t) (i - delay)], 1e-6f) << fs << " at " << i;
    }
}

TEST (CompressorCoreOutput, SoftClipBendsTowardTheCeilingAndCountsItsReduction)
{
    CompressorCore core;
    core.prepare (rate);
    // The sine's RMS is +9 dB, 19 over the threshold, so compression takes about 14.3 dB. The peak
    // is then still near -2 dB, above the ceiling, which leaves work for the clip.
    auto s = singleBand (CompMode::drum, -10.0f, 4.0f, 0.0f);
    s.ceiling = -6.0f;
    s.clipKnee = 0.35f;

    const int total = (int) rate;
    auto left = sine (total, 500.0, rate, 4.0);
    auto right = left;
    runCore (core, left, right, s);

    const double ceiling = std::pow (10.0, -6.0 / 20.0);
    EXPECT_LT (peak (left, 0, total), ceiling);
    EXPECT_GT (peak (left, total / 2, total), 0.95 * ceiling);
    EXPECT_TRUE (core.outputStageActive);
    EXPECT_GT (core.largestOutputReduction, 1.0f);
    // The overall reading includes the output stage's share, so it must exceed that share by the
    // compression.
    EXPECT_GT (core.largestReduction, core.largestOutputReduction + 1.0f); // compression comes on top
}

// The ramps survive a reset: a makeup reached before the reset applies at once afterwards.
TEST (CompressorCoreState, ResetClearsTheDetectorButKeepsTheRamps)
{
    CompressorCore core;
    core.prepare (rate);
    auto s = singleBand (CompMode::drum, -20.0f, 4.0f, 0.0f);
    s.makeup = 12.0f;

    // One second at -6 dB builds up about 10.5 dB of reduction and lets the makeup ramp arrive
    // before the reset.
    std::vector<float> loud ((size_t) rate, 0.5f), loudRight = loud;
    runCore (core, loud, loudRight, s);
    core.reset();

    std::vector<float> quiet (256, 0.01f), quietRight = quiet;
    runCore (core, quiet, quietRight, s);
    // The first sample tests both halves at once: leftover reduction would bring it under 12 dB,
    // and so would a makeup ramp that started again.
    EXPECT_NEAR (toDb (quiet[0] / 0.01), 12.0, 1e-3);
    EXPECT_NEAR (toDb (quiet[255] / 0.01), 12.0, 1e-3);
}

TEST (CompressorCoreState, AnEmptyBlockChangesNothing)
{
    CompressorCore used, fresh;
    used.prepare (rate);
    fresh.prepare (rate);
    const auto s = singleBand (CompMode::glue, -30.0f, 4.0f, 0.0f);
    // These settings differ in makeup, mode and output stage, so an empty block that moved a ramp
    // or switched the mode would show in the later output.
    auto other = s;
    other.makeup = 18.0f;
    other.mode = CompMode::multiband;
    other.softClipOutput = 0;

    // Covers both kinds of empty: channels without samples, and a length without channels.
    juce::AudioBuffer<float> empty (2, 0), noChannels (0, 64);
    used.process (empty, other);
    used.process (noChannels, other);

    const auto x = lcgNoiseRms (4096, 0.3, 9u);
    auto l1 = x, r1 = x, l2 = x, r2 = x;
    runCore (used, l1, r1, s);
    runCore (fresh, l2, r2, s);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (l1[i], l2[i]) << i;
}

// Mono: the one channel is compressed on its own level.
TEST (CompressorCoreState, MonoBlockUsesItsOneChannel)
{
    CompressorCore core;
    core.prepare (rate);
    const auto s = singleBand (CompMode::drum, -20.0f, 4.0f, 0.0f);
    const int total = (int) (2.0 * rate);
    auto x = sine (total, 2000.0, rate, std::sqrt (2.0) * std::pow (10.0, -10.0 / 20.0));
    const auto input = x;
    // The loop is written out here because runCoreWith always builds a block of two channels.
    for (int start = 0; start < total; start += blockSize)
    {
        float* pointers[1] = {x.data() + start};
        juce::AudioBuffer<float> block (pointers, 1, std::min (blockSize, total - start));
        core.process (block, s);
    }
    const int window = (int) (0.25 * rate);
    // The same level, threshold and ratio give 7.5 dB in the stereo curve case, so one channel
    // must not read as quieter than two.
    EXPECT_NEAR (toDb (rms (input, total - window, total) / rms (x, total - window, total)), 7.5, 0.15);
}
} // namespace
