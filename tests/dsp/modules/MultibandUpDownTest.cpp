/*
 * Runs tones, constants, an impulse and noise through a three-band up/down compressor and checks
 * the result in two ways. The first tests measure settled gains against a threshold law worked out
 * in dB, and check resets, output gains and channel independence. The last two run a plain
 * reference beside the object, built from the same crossover filters, and demand equal floats at
 * each sample. These two depend on the reference advancing its filters, levels and gains on
 * exactly the samples where the object does, and doing its float arithmetic in the same order.
 */
#include "dsp/modules/MultibandUpDown.h"

#include "../../engine/runtime/CoreSignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{
constexpr double rate = 48000.0;

// Prepared and voiced as the scene cores use it: 6 ms attack, 140 ms release, 5 ms level detector.
struct Compressor
{
    // One up and one down amount serve all three bands. Each time becomes a one-pole coefficient
    // exp(-1 / samples): 6 ms is 288 samples, giving about 0.9965, and a value closer to 1 moves
    // more slowly.
    explicit Compressor (float up = 1.0f, float down = 1.0f)
    {
        mb.prepare (rate);
        const float ups[3] = {up, up, up};
        const float downs[3] = {down, down, down};
        mb.setup ((float) std::exp (-1.0 / (0.006 * rate)), (float) std::exp (-1.0 / (0.14 * rate)),
                  (float) std::exp (-1.0 / (0.005 * rate)), ups, downs);
    }

    // Mono run: the right input is a dummy zero and only the left output is kept. Filter and gain
    // state stays in mb, so a second call would continue from the first.
    std::vector<float> run (const std::vector<float>& left, float amount)
    {
        std::vector<float> out (left.size());
        for (size_t n = 0; n < left.size(); ++n)
        {
            float l = left[n], r = 0.0f;
            mb.processSample (l, r, false, amount);
            out[n] = l;
        }
        return out;
    }

    MultibandUpDown mb;
};

struct LowBandCase
{
    double levelDb;
    float up, down, amount;
    double expectedGainDb;
};

class MultibandLowBand : public ::testing::TestWithParam<LowBandCase>
{
};

// A constant reaches only the low band, and its level in dB is exact, so the law can be read off.
TEST_P (MultibandLowBand, SettlesAtItsThresholdLaw)
{
    const auto c = GetParam();
    Compressor comp (c.up, c.down);
    const float level = (float) std::pow (10.0, c.levelDb / 20.0);
    // Three seconds is over 21 release time constants, so the last sample shows the settled gain.
    const auto out = comp.run (std::vector<float> ((size_t) (3 * rate), level), c.amount);

    EXPECT_NEAR (toDb (out.back() / level), c.expectedGainDb, 0.02);
    // The meter holds the band's gain in dB, not its level, so it must agree with the gain
    // measured from the output.
    EXPECT_NEAR (comp.mb.bandMeters[0], c.expectedGainDb, 0.02);
    // The middle band gets practically no signal. Its level lies under the -62 dB floor, where the
    // law asks for 0 dB instead of a lift.
    EXPECT_NEAR (comp.mb.bandMeters[1], 0.0, 1e-3);
}

// The low band's lower threshold is -22 - 12 = -34 dB. At -50 dB the lift is 16 * 0.75 = 12 dB; an
// up amount of 2 would make it 24, cut to 18. The overall amount scales the result, so 0.5 gives
// 6.
INSTANTIATE_TEST_SUITE_P (Law, MultibandLowBand,
                          ::testing::Values (LowBandCase{-50.0, 1.0f, 1.0f, 1.0f, 12.0}, // 16 dB under -34
                                             LowBandCase{-50.0, 2.0f, 1.0f, 1.0f, 18.0}, // limited to +18
                                             LowBandCase{-50.0, 1.0f, 1.0f, 0.5f, 6.0},
                                             LowBandCase{-40.0, 1.0f, 1.0f, 1.0f, 4.5},
                                             LowBandCase{-28.0, 1.0f, 1.0f, 1.0f, 0.0},  // between the thresholds
                                             LowBandCase{-80.0, 1.0f, 1.0f, 1.0f, 0.0},  // silence is not lifted
                                             LowBandCase{-10.0, 1.0f, 1.0f, 1.0f, -9.0}, // 12 dB over -22
                                             LowBandCase{-10.0, 1.0f, 2.0f, 1.0f, -18.0},
                                             LowBandCase{-10.0, 1.0f, 1.0f, 0.5f, -4.5},
                                             LowBandCase{-10.0, -1.0f, -1.0f, 1.0f, 0.0})); // amounts clamp at 0

// Expected gain for a steady sine of amplitude a alone in a band: its level in dB averages 20 log10(a) - 6.02.
double expectedSineGainDb (double amplitude, double upper)
{
    const double level = 20.0 * std::log10 (amplitude) - 6.02;
    const double lower = upper - 12.0;
    if (level > upper)
        return -(level - upper) * 0.75;
    // Must come before the lower threshold test: a level under -62 dB is also under lower and
    // would otherwise get a large lift.
    if (level < -62.0)
        return 0.0;
    // The limit is reached 24 dB under lower. With upper at -24 that is -60 dB, just above the
    // floor.
    if (level < lower)
        return std::min ((lower - level) * 0.75, 18.0);
    return 0.0;
}

TEST (MultibandUpDown, CompressesLoudBandsDownAndLiftsQuietBandsUp)
{
    struct Case
    {
        double frequency, amplitude, upperThreshold;
    };
    // The law gives about -9.0, +13.5, -11.2, +13.1 and -8.7 dB for these five tones, so both
    // directions are covered in the upper two bands.
    for (const auto& c : {Case{1000.0, 0.5, -24.0}, Case{1000.0, 0.004, -24.0}, Case{9000.0, 0.5, -27.0},
                          Case{9000.0, 0.003, -27.0}, Case{50.0, 0.6, -22.0}})
    {
        Compressor comp;
        const int length = (int) (3 * rate);
        const auto x = sine (length, c.frequency, rate, c.amplitude);
        const auto y = comp.run (x, 1.0f);
        ASSERT_TRUE (allFinite (y));

        // Only the last half second is measured, after 2.5 s of settling.
        const int window = (int) (0.5 * rate);
        const double gain = toDb (amplitudeAt (y, c.frequency, rate, length - window, window) /
                                  amplitudeAt (x, c.frequency, rate, length - window, window));
        const double expected = expectedSineGainDb (c.amplitude, c.upperThreshold);
        EXPECT_NEAR (gain, expected, 1.5) << c.frequency << " Hz at " << c.amplitude;
        // If the helper returned 0 for a tone, a compressor that did nothing would pass the check
        // above; this one would still fail.
        EXPECT_GT (std::abs (gain), 5.0) << c.frequency << " Hz at " << c.amplitude;
    }
}

TEST (MultibandUpDown, AtZeroAmountTheBandsSumToAFlatAllpass)
{
    for (const auto& [low, high] : {std::pair{120.0f, 2500.0f}, std::pair{300.0f, 6000.0f}})
    {
        Compressor comp;
        comp.mb.lowSplit = low;
        comp.mb.highSplit = high;
        comp.mb.designCrossovers();

        std::vector<float> impulse (16384, 0.0f);
        // A lone sample of 0.5 has a power of 0.25 in every bin, hence the division below. A flat
        // response then reads 0 dB.
        impulse[0] = 0.5f;
        const auto response = comp.run (impulse, 0.0f);
        const auto p = powerSpectrum (response, 0, 16384);
        for (size_t k = 1; k < p.size(); ++k)
            ASSERT_NEAR (10.0 * std::log10 (p[k] / 0.25), 0.0, 0.01) << low << " bin " << k;
    }
}

TEST (MultibandUpDown, OutputTargetsScaleTheirBandAndResetJumpsToThem)
{
    Compressor comp;
    // Halving the middle band is -6.02 dB. The tolerance of 0.4 dB leaves room for the part of the
    // 800 Hz tone that passes through the neighbouring bands at unit gain.
    comp.mb.outputTargets[1] = 0.5f;
    const int length = (int) rate;
    const auto x = sine (length, 800.0, rate, 0.1);
    const auto y = comp.run (x, 0.0f);
    const int window = (int) (0.25 * rate);
    EXPECT_NEAR (toDb (amplitudeAt (y, 800.0, rate, length - window, window) / 0.1), -6.02, 0.4);
    // Exact equality holds only because the smoothing finally snaps onto its target instead of
    // approaching it forever.
    EXPECT_EQ (comp.mb.outputGains[1], 0.5f);

    comp.mb.outputTargets[2] = 2.0f;
    // No sample is processed between setting the target and this check, so reset itself has to
    // move the gain.
    comp.mb.reset();
    EXPECT_EQ (comp.mb.outputGains[2], 2.0f);
    EXPECT_EQ (comp.mb.bands[0][0].level, -100.0f);
    EXPECT_EQ (comp.mb.bands[1][2].gain, 0.0f);
}

TEST (MultibandUpDown, AResetReturnsToTheFreshState)
{
    Compressor used, fresh;
    const auto noise = lcgNoiseRms (9600, 0.5, 8u);
    for (float v : noise)
    {
        // Both channels get signal, so the filters, levels and gains of each have moved before the
        // reset.
        float l = v, r = -0.5f * v;
        used.mb.processSample (l, r, true, 0.8f);
    }
    used.mb.reset();

    const auto x = sine (4096, 700.0, rate, 0.3);
    for (float v : x)
    {
        float l1 = v, r1 = 0.2f * v, l2 = v, r2 = 0.2f * v;
        used.mb.processSample (l1, r1, true, 0.8f);
        fresh.mb.processSample (l2, r2, true, 0.8f);
        // Exact comparison, so any filter memory or gain left over from the noise would show up
        // here.
        ASSERT_EQ (l1, l2);
        ASSERT_EQ (r1, r2);
    }
}

TEST (MultibandUpDown, StereoChannelsFollowTheirOwnLevelsAndMonoLeavesTheRightAlone)
{
    Compressor stereo;
    const auto loud = sine ((int) (2 * rate), 1000.0, rate, 0.5);
    const auto quiet = sine ((int) (2 * rate), 1000.0, rate, 0.004);
    std::vector<float> left (loud.size()), right (loud.size());
    for (size_t n = 0; n < loud.size(); ++n)
    {
        // The same tone at two levels: the law alone asks for about -9 dB on the left and +13.5 dB
        // on the right. A shared detector would move both the same way.
        float l = loud[n], r = quiet[n];
        stereo.mb.processSample (l, r, true, 1.0f);
        left[n] = l;
        right[n] = r;
    }
    const int window = (int) (0.5 * rate), start = (int) loud.size() - window;
    EXPECT_LT (toDb (amplitudeAt (left, 1000.0, rate, start, window) / 0.5), -5.0);
    EXPECT_GT (toDb (amplitudeAt (right, 1000.0, rate, start, window) / 0.004), 5.0);

    Compressor mono;
    float l = 0.3f, r = 0.7f;
    for (int n = 0; n < 1000; ++n)
    {
        r = 0.7f;
        mono.mb.processSample (l, r, false, 1.0f);
        EXPECT_EQ (r, 0.7f);
    }
    // The right channel's detector still holds its starting level, so mono skips its state as well
    // as its output.
    EXPECT_EQ (mono.mb.bands[1][0].level, -100.0f);
    EXPECT_NE (mono.mb.bands[0][0].level, -100.0f);
}

// At zero amount every band gain stays at exactly 0 dB, so the output must be the plain crossovers' three
// bands summed, bit for bit: in stereo, in mono (where the right channel's filters must not move), and
// across a redesign that keeps the filter states.
TEST (MultibandUpDown, AtZeroAmountTheOutputIsThePlainCrossoverBandsSummed)
{
    Compressor mb;
    // One set per channel. The low band skips the high split, so it passes through an allpass at
    // that frequency to keep its phase in line with the other two bands.
    Lr4Crossover lowSplit[2], highSplit[2], allpass[2];
    auto design = [&]
    {
        for (int c = 0; c < 2; ++c)
        {
            lowSplit[c].design (mb.mb.lowSplit, rate);
            highSplit[c].design (mb.mb.highSplit, rate);
            allpass[c].design (mb.mb.highSplit, rate);
        }
    };
    design();

    std::mt19937 random (11u);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 6000; ++n)
    {
        if (n == 3000)
        {
            mb.mb.lowSplit = 300.0f;
            mb.mb.highSplit = 4000.0f;
            mb.mb.designCrossovers();
            design();
        }
        // Switches every 700 samples. When stereo returns at 1400, the right filters must carry on
        // from their state after sample 699.
        const bool stereo = (n / 700) % 2 == 0;
        const float input[2] = {noise (random), noise (random)};
        float l = input[0], r = input[1];
        mb.mb.processSample (l, r, stereo, 0.0f);

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            const auto lowAndUpper = lowSplit[c].split (input[c]);
            const auto midAndHigh = highSplit[c].split (lowAndUpper.high);
            const float bands[3] = {allpass[c].sumAllpass (lowAndUpper.low), midAndHigh.low, midAndHigh.high};
            // Float addition depends on order, so the bands are added from zero as low, mid, high
            // to match the object's bits.
            float want = 0.0f;
            for (float band : bands)
                want += band;
            ASSERT_EQ (c == 0 ? l : r, want) << n << " " << c;
        }
        if (!stereo)
            ASSERT_EQ (r, input[1]);
    }
}

// The band law followed plainly, one band of one channel at a time, against the object's run over the same
// crossover bands: loud, quiet, near-silent and silent stretches, huge values, amounts and output gains that
// move, mono stretches. Every sample must agree to the bit.
TEST (MultibandUpDown, AtWorkEachBandFollowsItsLawBitForBit)
{
    MultibandUpDown mb;
    mb.prepare (rate);
    // The amounts differ per band so that a mixed-up index would show. The negative one must act
    // as 0, leaving the high band without any lift.
    const float ups[3] = {1.0f, 0.5f, -1.0f};
    const float downs[3] = {1.5f, 1.0f, 0.25f};
    const float attack = (float) std::exp (-1.0 / (0.006 * rate));
    const float release = (float) std::exp (-1.0 / (0.14 * rate));
    const float window = (float) std::exp (-1.0 / (0.005 * rate));
    mb.setup (attack, release, window, ups, downs);
    mb.outputTargets[1] = 0.5f;

    Lr4Crossover lowSplit[2], highSplit[2], allpass[2];
    for (int c = 0; c < 2; ++c)
    {
        lowSplit[c].design (mb.lowSplit, rate);
        highSplit[c].design (mb.highSplit, rate);
        allpass[c].design (mb.highSplit, rate);
    }

    struct Band
    {
        float level = -100.0f, gain = 0.0f;
    } plain[2][3];
    const float upper[3] = {-22.0f, -24.0f, -27.0f};
    // Starts at 1 while the middle target is already 0.5, so the glide to the target is compared
    // too.
    float outputGains[3] = {1.0f, 1.0f, 1.0f};

    std::mt19937 random (5u);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // Seven stretches of 2000 samples fill the 14000. Both 0 and 1e-9 end up under the detector's
    // 1e-7 floor.
    const float scales[] = {1.0f, 0.02f, 3e-4f, 0.0f, 1e-9f, 2e4f, 0.3f};
    for (int n = 0; n < 14000; ++n)
    {
        const float scale = scales[(size_t) (n / 2000)];
        const bool stereo = (n / 900) % 3 != 2;
        const float amount = (n / 1500) % 3 == 1 ? 0.6f : 1.0f;
        const float input[2] = {scale * noise (random), scale * noise (random)};
        float l = input[0], r = input[1];
        mb.processSample (l, r, stereo, amount);

        // Output gains are shared by the channels: they move once per sample, mono or stereo, and
        // before the bands use them.
        for (int b = 0; b < 3; ++b)
            if (outputGains[b] != mb.outputTargets[b])
            {
                const float moved = mb.outputTargets[b] + (outputGains[b] - mb.outputTargets[b]) * mb.outputSmoothing;
                // Snaps when within 1e-7 or when rounding stops all progress; without the second
                // test a gain could stall just short of its target.
                outputGains[b] = std::abs (moved - mb.outputTargets[b]) < 1e-7f || moved == outputGains[b]
                                     ? mb.outputTargets[b]
                                     : moved;
            }

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            const auto lowAndUpper = lowSplit[c].split (input[c]);
            const auto midAndHigh = highSplit[c].split (lowAndUpper.high);
            const float bands[3] = {allpass[c].sumAllpass (lowAndUpper.low), midAndHigh.low, midAndHigh.high};
            float want = 0.0f;
            for (int b = 0; b < 3; ++b)
            {
                auto& p = plain[c][b];
                const float y = bands[b];
                // The floor of 1e-7 keeps silence at -140 dB instead of minus infinity. The
                // average runs over dB values, not over power.
                p.level = (1.0f - window) * 20.0f * std::log10 (std::max (std::abs (y), 1e-7f)) + window * p.level;
                float target = 0.0f;
                if (p.level > upper[b])
                    target = -(p.level - upper[b]) * 0.75f * std::max (downs[b], 0.0f);
                else if (p.level < upper[b] - 12.0f)
                    target = std::min ((upper[b] - 12.0f - p.level) * 0.75f * std::max (ups[b], 0.0f), 18.0f);
                // Comes last so that it overrides the lift chosen above for near-silent levels.
                if (p.level < -62.0f)
                    target = 0.0f;
                // Applied after the 18 dB limit, so at 0.6 the largest lift is 10.8 dB.
                target *= amount;
                // A falling gain uses attack and a rising one release, whatever its sign: a lift
                // is withdrawn quickly and built up slowly.
                const float k = p.gain > target ? attack : release;
                p.gain = (1.0f - k) * target + k * p.gain;
                want += std::pow (10.0f, p.gain / 20.0f) * y * outputGains[b];

                // Level and gain are checked before the summed output, so a mismatch is reported
                // with its sample, channel and band.
                ASSERT_EQ (mb.bands[c][b].level, p.level) << n << " " << c << " " << b;
                ASSERT_EQ (mb.bands[c][b].gain, p.gain) << n << " " << c << " " << b;
            }
            ASSERT_EQ (c == 0 ? l : r, want) << n << " " << c;
        }
        if (!stereo)
            ASSERT_EQ (r, input[1]);
        // The meters follow the left channel's gains, in stereo too.
        for (int b = 0; b < 3; ++b)
            ASSERT_EQ (mb.bandMeters[b], plain[0][b].gain);
    }
}

} // namespace
