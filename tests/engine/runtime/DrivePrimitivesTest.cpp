/*
 * Tests the primitives under the drive stage: the anti-aliased clipper, the 23-tap half-band
 * resampler and the biquad sections. Test signals go sample by sample through an object set up by
 * configure or design, and the result is held against a closed formula, a spectrum measurement or
 * a plainly written reference filter. The clipper and the filters keep memory per channel, so most
 * tests depend on what ran before a check and on when a reset falls. The stereo and SSE2 calls are
 * compared with single-channel references fed with the same samples.
 */
#include "engine/runtime/DrivePrimitives.h"

#include "CoreSignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{
// The low rate in the half-band tests; their 2x streams run at 2.0 * rate.
constexpr double rate = 48000.0;

// The two flags say which side branches receive the test tone. A branch that is not fed gets zero.
struct ClipperCase
{
    const char* name;
    DestroyRecord record;
    bool feedFold;
    bool feedLows;
};

// Leaves the fold mix at the record's default and the lows at level zero, so a case has to switch
// on the side branches it wants.
DestroyRecord makeRecord (double k, double b, double m, double scale)
{
    DestroyRecord r;
    r.k = k;
    r.b = b;
    r.m = m;
    r.scale = scale;
    r.positiveLimit = 1.0;
    r.negativeLimit = 1.0;
    // The fold frequency follows k up to a cap: k = 4 gives 1.4 and k = 30 gives 10.5, while
    // anything above 31.43 stays at 11.
    r.foldFrequency = std::min (k, 31.428571) * 0.35;
    r.k2 = 1.0;
    r.b2 = 0.25;
    r.lowsLevel = 0.0;
    r.lowsFactor = 1.0;
    return r;
}

std::vector<ClipperCase> clipperCases()
{
    std::vector<ClipperCase> cases;
    cases.push_back ({"softTanh", makeRecord (4.0, 0.0, 0.0, 1.15), false, false});
    cases.push_back ({"hardBlend", makeRecord (8.0, 0.22, 1.0, 1.5), false, false});

    // Half of the main branch gives way to the fold, and the frequency of 2.5 replaces the 1.05
    // derived from k = 3.
    auto fold = makeRecord (3.0, 0.1, 0.5, 1.15);
    fold.foldMix = 0.5;
    fold.foldFrequency = 2.5;
    cases.push_back ({"fold", fold, true, false});

    // The lows branch has its own gain, k2, and is added on top of the main branch rather than
    // replacing part of it.
    auto lows = makeRecord (2.0, 0.06, 0.3, 1.15);
    lows.k2 = 7.0;
    lows.lowsLevel = 1.0;
    cases.push_back ({"lows", lows, false, true});
    return cases;
}

// The clipper's sum of branches evaluated plainly, sample by sample, for comparison.
double plainCurve (const AdaaClipper& c, double e, double q, double l)
{
    // The fold takes its share from the main branch while the lows are added in full. With foldMix
    // 0.5 and lowsMix 1 the weights are 0.5, 0.5 and 1.
    double out = c.curve (e, AdaaClipper::Branch::main) * (1.0 - c.foldMix);
    if (c.foldMix > 0.0)
        out += c.curve (q, AdaaClipper::Branch::fold) * c.foldMix;
    if (c.lowsMix > 0.0)
        out += c.curve (l, AdaaClipper::Branch::lows) * c.lowsMix;
    return out;
}

// Power of the harmonics that folded back below Nyquist, relative to the fundamental, for a sine
// exactly on bin k0 of an n-point analysis.
double aliasedToFundamental (const std::vector<float>& y, int start, int n, int k0)
{
    const auto p = powerSpectrum (y, start, n);
    double aliased = 0.0;
    for (int h = 2; h < 400; ++h)
    {
        const long long raw = (long long) h * k0;
        // Harmonics up to Nyquist belong to the distortion itself and are not counted as aliases.
        if (raw <= n / 2)
            continue;
        // With n = 8192 and k0 = 1601, harmonic 3 falls on 4803 and folds to 8192 - 4803 = 3389;
        // harmonic 6 falls on 9606, which wraps to 1414. As k0 is odd, none of the harmonics
        // counted here lands back on the fundamental's bin.
        long long bin = raw % n;
        if (bin > n / 2)
            bin = n - bin;
        aliased += p[(size_t) bin];
    }
    return aliased / p[(size_t) k0];
}

class AdaaClipperAliasing : public ::testing::TestWithParam<ClipperCase>
{
};

TEST_P (AdaaClipperAliasing, FoldsBackLessThanThePlainCurveAtAHighFrequency)
{
    const auto& c = GetParam();
    AdaaClipper clipper;
    clipper.configure (c.record);
    clipper.resetMemory();

    constexpr int n = 8192;
    constexpr int k0 = 1601; // about 9.4 kHz, prime so no two folded harmonics share a bin
    // Keeps the start from an empty memory out of the analysis. The tone itself sits exactly on a
    // bin, so it needs no other care.
    constexpr int warmup = 512;
    const auto x = sine (warmup + n, k0 * rate / n, rate, 1.0);

    std::vector<float> antiAliased (x.size()), plain (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double e = x[i];
        const double q = c.feedFold ? e : 0.0;
        const double l = c.feedLows ? e : 0.0;
        antiAliased[i] = clipper.process (0, e, q, l);
        // The plain value uses the same configured clipper, so both outputs share gains, clip
        // levels and mixes and differ only in the anti-aliasing.
        plain[i] = (float) plainCurve (clipper, e, q, l);
    }

    ASSERT_TRUE (allFinite (antiAliased));
    const double adaaDb = 10.0 * std::log10 (aliasedToFundamental (antiAliased, warmup, n, k0));
    const double plainDb = 10.0 * std::log10 (aliasedToFundamental (plain, warmup, n, k0));
    // 6 dB is a factor of four in alias power.
    EXPECT_LT (adaaDb, plainDb - 6.0) << "anti-aliased " << adaaDb << " dB, plain " << plainDb << " dB";
}

INSTANTIATE_TEST_SUITE_P (Records, AdaaClipperAliasing, ::testing::ValuesIn (clipperCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (AdaaClipper, AConstantInputGivesTheCurveAtThatInputOnEveryBranch)
{
    auto record = makeRecord (6.0, 0.3, 0.6, 1.4);
    record.foldMix = 0.4;
    record.k2 = 5.0;
    record.lowsLevel = 1.0;
    AdaaClipper clipper;
    clipper.configure (record);

    // Each branch is stepped with its own memory, since a memory holds the previous input of one
    // branch only.
    const struct
    {
        AdaaClipper::Branch branch;
        AdaaClipper::Memory* memory;
    } branches[] = {{AdaaClipper::Branch::main, &clipper.mainMemory},
                    {AdaaClipper::Branch::fold, &clipper.foldMemory},
                    {AdaaClipper::Branch::lows, &clipper.lowsMemory}};

    for (const auto& b : branches)
        for (double x : {-2.0, -0.31, 0.0, 0.05, 0.7, 3.0})
        {
            clipper.step (*b.memory, 1, x, b.branch);
            // The first step only moves the memory to x. On the second the input difference is
            // zero, where dividing the antiderivative's difference would be 0 / 0, so the step has
            // to return the curve itself.
            const double y = clipper.step (*b.memory, 1, x, b.branch);
            EXPECT_TRUE (std::isfinite (y));
            EXPECT_NEAR (y, clipper.curve (x, b.branch), 1e-12) << "x " << x;
        }
}

TEST (AdaaClipper, TheFirstStepAfterResetStartsFromAPreviousInputOfZero)
{
    auto record = makeRecord (5.0, 0.2, 0.5, 1.3);
    AdaaClipper clipper;
    clipper.configure (record);
    // Two unlike inputs leave -0.4 as the previous input. If the reset missed it, the step below
    // would average from -0.4 instead of from zero.
    clipper.process (0, 0.9, 0.0, 0.0);
    clipper.process (0, -0.4, 0.0, 0.0);
    clipper.resetMemory();

    const double x = 0.37;
    const auto main = AdaaClipper::Branch::main;
    // The mean of the curve from 0 to 0.37, written as the antiderivative's difference over the
    // distance.
    const double expected = (clipper.antiderivative (x, main) - clipper.antiderivative (0.0, main)) / x;
    EXPECT_NEAR (clipper.process (0, x, 0.0, 0.0), expected, 1e-6);
}

TEST (AdaaClipper, AnAntiderivativeStepMatchesTheMeanOfTheCurveBetweenTwoInputs)
{
    auto record = makeRecord (9.0, 0.15, 0.8, 1.6);
    // A lower positive limit puts the two clip edges at different distances, so a mistake on one
    // side is not hidden by symmetry.
    record.positiveLimit = 0.7;
    AdaaClipper clipper;
    clipper.configure (record);

    // Crossing both clip edges: the piecewise antiderivative must be continuous.
    for (const auto& [x0, x1] : {std::pair{-1.0, 1.0}, std::pair{-0.05, 0.3}, std::pair{0.2, -0.9}})
    {
        double integral = 0.0;
        constexpr int steps = 20000;
        for (int i = 0; i < steps; ++i)
            integral += clipper.curve (x0 + (x1 - x0) * (i + 0.5) / steps, AdaaClipper::Branch::main);
        // The midpoint sum over 20000 slices is divided by their number and not scaled by the
        // distance, so it is a mean, which is what a step returns.
        integral /= steps;

        clipper.resetMemory();
        // This step only loads x0 as the previous input; its own result is not used.
        clipper.step (clipper.mainMemory, 0, x0, AdaaClipper::Branch::main);
        EXPECT_NEAR (clipper.step (clipper.mainMemory, 0, x1, AdaaClipper::Branch::main), integral, 1e-6);
    }
}

TEST (AdaaClipper, AResetAndConfigureLeaveNoTraceOfEarlierInput)
{
    auto record = makeRecord (8.0, 0.2, 0.5, 1.3);
    record.foldMix = 0.3;
    record.lowsLevel = 1.0;
    record.k2 = 4.0;
    AdaaClipper used, fresh;
    used.configure (record);
    fresh.configure (record);
    // The three branches get different signals, so each memory holds something of its own for the
    // reset to remove.
    for (float v : lcgNoiseRms (2000, 0.6, 2u))
        used.process (1, v, -v, 0.5 * v);
    used.resetMemory();

    // Compared exactly: a trace of the earlier noise in any memory would show in the first
    // samples.
    for (float v : sine (2000, 330.0, rate, 0.4))
        ASSERT_EQ (used.process (1, v, v, v), fresh.process (1, v, v, v));
}

TEST (AdaaClipper, WithoutBiasTheMainBranchIsOddAndWithBiasItStaysZeroAtZero)
{
    AdaaClipper odd;
    odd.configure (makeRecord (7.0, 0.0, 1.0, 1.2));
    // Copied after configure and before any input, so both start with the same settings and an
    // empty memory, and each then keeps its own history.
    AdaaClipper mirrored = odd;

    const auto x = sine (600, 3100.0, rate, 0.8);
    for (float v : x)
        EXPECT_NEAR (odd.process (0, v, 0.0, 0.0), -mirrored.process (0, -v, 0.0, 0.0), 1e-6);

    const double b = 0.4, scale = 1.5;
    AdaaClipper biased;
    biased.configure (makeRecord (7.0, b, 1.0, scale));
    // With b = 0.4, tanh is 0.380 and the formula gives 0.620 * 1.5 * 0.98 = 0.911, below the
    // limit of 1, so the bias is what sets the clip level here.
    EXPECT_NEAR (biased.positiveClip, std::min (1.0, (1.0 - std::tanh (b)) * scale * 0.98), 1e-12);
    // The bias moves the working point along the tanh, but the resulting offset is taken out
    // again, so silence stays exactly silent.
    EXPECT_EQ (biased.curve (0.0, AdaaClipper::Branch::main), 0.0);
    // m = 1: far above the clip edge only the clip level is left.
    EXPECT_NEAR (biased.curve (50.0, AdaaClipper::Branch::main), biased.positiveClip, 1e-9);
}

TEST (AdaaClipper, AnIdleFoldBranchFollowsItsInputSoSwitchingItOnDoesNotJump)
{
    auto record = makeRecord (3.0, 0.1, 0.0, 1.15);
    record.foldFrequency = 2.0;
    AdaaClipper clipper;
    clipper.configure (record);

    const auto q = sine (400, 200.0, rate, 0.9);
    // Stops at sample 398, so the next input, sample 399, is the first one heard with the fold
    // switched on.
    for (int i = 0; i < 399; ++i)
        clipper.process (0, 0.0, q[(size_t) i], 0.0);

    // There is no memory reset here on purpose of the check: the fold's previous input has to
    // survive a new configuration.
    record.foldMix = 1.0;
    clipper.configure (record);
    const double out = clipper.process (0, 0.0, q[399], 0.0);
    // The mean of a sine between two close inputs is nearly the sine at their midpoint, hence the
    // looser tolerance. A previous input left at zero would give the mean over the whole way from
    // zero to q[399].
    EXPECT_NEAR (out, std::sin (2.0 * 0.5 * (q[398] + q[399])), 1e-4);
}

TEST (AdaaClipper, AFullBlendReturnsTheOutsideValueAndKeepsTheMainMemoryFresh)
{
    AdaaClipper clipper;
    clipper.configure (makeRecord (4.0, 0.1, 0.5, 1.2));
    EXPECT_FLOAT_EQ (clipper.processBlend (0, 0.123, 1.0, 0.8, 0.0, 0.0), 0.123f);
    // A full blend needs no clipper output, yet the input is still stored, with noPrevious marking
    // that no antiderivative goes with it. A later partial blend then starts from the true last
    // input.
    EXPECT_EQ (clipper.mainMemory.previousInput[0], 0.8);
    EXPECT_EQ (clipper.mainMemory.noPrevious[0], 1);

    // The input 0.8 repeats the stored one, so the clipper part is the plain curve. It is mixed
    // half and half with the outside value: 0.5 * 0.5 = 0.25.
    const double half = clipper.processBlend (0, 0.5, 0.5, 0.8, 0.0, 0.0);
    EXPECT_NEAR (half, 0.5 * clipper.curve (0.8, AdaaClipper::Branch::main) + 0.25, 1e-6);
}

// Low-rate signal through an interpolator and a decimator: the round trip of the core stage's 2x paths.
std::vector<float> roundTrip (HalfbandFir23& up, HalfbandFir23& down, const std::vector<float>& x)
{
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto pair = up.upsample (0, x[i]);
        y[i] = down.downsample (0, pair.y0, pair.y1);
    }
    return y;
}

// Each filter delays by its centre tap, 11 samples at the doubled rate. Up and down together make
// 22 of those, or 11 at the low rate.
TEST (HalfbandFir23, ARoundTripDelaysByElevenSamplesAndKeepsThePassBand)
{
    for (double f : {100.0, 1000.0, 5000.0, 8000.0})
    {
        HalfbandFir23 up, down;
        const auto x = sine (4096, f, rate, 0.5);
        const auto y = roundTrip (up, down, x);

        double worst = 0.0;
        // Starting at 200 skips the filters' fill-up and keeps n - 11 inside the signal.
        for (int n = 200; n < 4096; ++n)
            worst = std::max (worst, (double) std::abs (y[(size_t) n] - x[(size_t) (n - 11)]));
        // The wider limit above 1 kHz allows for the filters' droop and ripple nearer the band
        // edge.
        EXPECT_LT (worst, f <= 1000.0 ? 1e-3 : 0.03) << f << " Hz";
    }
}

TEST (HalfbandFir23, TheInterpolatorSuppressesImagesAndTheDecimatorAliases)
{
    // A low-rate tone at f has its image at rate - f in the 2x stream.
    for (double f : {1000.0, 3000.0})
    {
        HalfbandFir23 up;
        const auto x = sine (6000, f, rate, 1.0);
        std::vector<float> y;
        for (float v : x)
        {
            const auto pair = up.upsample (0, v);
            // y0 comes before y1 in time, so pushing them in this order makes the 2x stream.
            y.push_back (pair.y0);
            y.push_back (pair.y1);
        }
        const double tone = amplitudeAt (y, f, 2.0 * rate, 2000, 8192);
        // For the 1 kHz tone the image lies at 47 kHz, which only exists in the 2x stream.
        const double image = amplitudeAt (y, rate - f, 2.0 * rate, 2000, 8192);
        EXPECT_NEAR (tone, 1.0, 0.01) << f;
        EXPECT_LT (toDb (image / tone), -50.0) << f;
    }

    // A 2x-rate tone above the low rate's Nyquist would alias to rate - f.
    for (double f : {40000.0, 44000.0})
    {
        HalfbandFir23 down;
        const auto x = sine (12000, f, 2.0 * rate, 1.0);
        std::vector<float> y;
        // Takes two input samples for each output; 40 kHz would come back at 8 kHz and 44 kHz at 4
        // kHz.
        for (size_t i = 0; i + 1 < x.size(); i += 2)
            y.push_back (down.downsample (0, x[i], x[i + 1]));
        EXPECT_LT (toDb (amplitudeAt (y, rate - f, rate, 1000, 4096)), -50.0) << f;
    }
}

TEST (HalfbandFir23, DirectCurrentAndTheImpulseSumKeepTheirGains)
{
    HalfbandFir23 up, down;
    HalfbandFir23::Pair pair;
    float decimated = 0.0f;
    for (int i = 0; i < 64; ++i)
    {
        pair = up.upsample (1, 1.0f);
        decimated = down.downsample (1, 1.0f, 1.0f);
    }
    // The two outputs of a pair come from different taps and may settle at slightly different
    // levels, so their average is checked.
    EXPECT_NEAR (0.5f * (pair.y0 + pair.y1), 1.0f, 1e-5f);
    EXPECT_NEAR (decimated, 1.0f, 1e-5f);

    HalfbandFir23 impulse;
    double sum = 0.0;
    // Sixteen pairs are 32 output samples, more than the 23 taps, so the whole impulse response is
    // summed.
    for (int i = 0; i < 16; ++i)
    {
        const auto p = impulse.upsample (0, i == 0 ? 1.0f : 0.0f);
        sum += p.y0 + p.y1;
    }
    // The taps add up to 1 and the interpolator doubles them, which makes up for producing two
    // samples from each input.
    EXPECT_NEAR (sum, 2.0, 1e-5);
    // The index just past the even taps reads the centre tap, the only one at work in the other
    // phase.
    EXPECT_NEAR (impulse.getCoefficient (HalfbandFir23::evenTaps), 0.5f, 0.01f);

    // The history on channel 1 is full of ones, so a zero input gives exactly zero only if the
    // reset emptied it.
    up.reset();
    EXPECT_EQ (up.upsample (1, 0.0f).y0, 0.0f);
}

// Steady-state gain in dB of a sine through a fresh copy of a filter.
template <typename Filter> double gainDb (Filter filter, double f, double fs)
{
    // Half a second of signal, of which only the last 0.2 s is measured, so the filter has 0.3 s
    // to settle. At 48 kHz that is 24000 samples with a window of 9600.
    const int length = (int) (fs * 0.5);
    const auto x = sine (length, f, fs, 0.5);
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = filter (x[i]);
    const int window = (int) (fs * 0.2);
    return toDb (amplitudeAt (y, f, fs, length - window, window) / 0.5);
}

struct SectionCase
{
    double fs;
    double corner;
    bool highPass;
    int count;
    double cornerDb; // -3 for one Butterworth section, -6 for two (Linkwitz-Riley)
};

class RepeatedBiquadResponse : public ::testing::TestWithParam<SectionCase>
{
};

TEST_P (RepeatedBiquadResponse, MeetsItsCornerAndItsSlope)
{
    const auto c = GetParam();
    // Designs a new filter on each call, so no frequency starts from the ringing of the one
    // before.
    const auto run = [&c] (double f, double fs)
    {
        RepeatedBiquad filter;
        filter.design (c.fs, c.corner, c.highPass, c.count);
        return gainDb ([&filter] (float x) { return filter.processSample (1, x); }, f, fs);
    };

    // The bilinear Butterworth response, warped exactly onto the corner.
    const auto expectedDb = [&c] (double f)
    {
        // The ratio is 1 at the corner, where each section loses 10 * log10 (2) = 3.01 dB. The
        // loss is multiplied by the count, as the sections run in series.
        double ratio = std::tan (pi * f / c.fs) / std::tan (pi * c.corner / c.fs);
        // A high-pass is the mirror image of the low-pass about the corner, so the inverted ratio
        // serves the same formula.
        if (c.highPass)
            ratio = 1.0 / ratio;
        return -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0)) * c.count;
    };

    EXPECT_NEAR (run (c.corner, c.fs), c.cornerDb, 0.05);
    for (double factor : {0.25, 0.5, 2.0, 4.0, 8.0})
    {
        const double f = c.corner * factor;
        // Leaves out points close to Nyquist. With fs = 44100 and a corner of 2500 Hz, the factor
        // 8 gives 20000 Hz, above the limit of 19845.
        if (f < 0.45 * c.fs)
            EXPECT_NEAR (run (f, c.fs), expectedDb (f), 0.05 * c.count) << f << " Hz";
    }

    // One FloatSection is a single second-order stage, so it loses 3 dB at the corner whatever
    // count the case has.
    FloatSection section;
    section.designButterworth (c.fs, c.corner, c.highPass);
    EXPECT_NEAR (gainDb ([&section] (float x) { return section.process (0, x); }, c.corner, c.fs), -3.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P (Designs, RepeatedBiquadResponse,
                          ::testing::Values (SectionCase{48000.0, 1000.0, false, 1, -3.01},
                                             SectionCase{48000.0, 1000.0, true, 2, -6.02},
                                             SectionCase{96000.0, 200.0, true, 1, -3.01},
                                             SectionCase{44100.0, 2500.0, false, 2, -6.02}));

TEST (DriveSections, ACornerAboveNyquistStaysStable)
{
    FloatSection section;
    // Nyquist is 11025 Hz here. Past it the bilinear tangent turns negative, so using the 12 kHz
    // corner as it stands would not give a stable low-pass.
    section.designButterworth (22050.0, 12000.0, false);
    RepeatedBiquad repeated;
    repeated.design (22050.0, 12000.0, false, 2);

    const auto x = lcgNoiseRms (20000, 0.5, 7u);
    double largest = 0.0;
    for (float v : x)
        largest = std::max (largest, (double) std::abs (section.process (0, repeated.processSample (0, v))));
    EXPECT_TRUE (std::isfinite (largest));
    EXPECT_LT (largest, 4.0);
}

} // namespace

namespace
{
// The plain shift-register form of both filters, read through the coefficients the filter reports.
struct PlainHalfband
{
    // All three histories keep the newest sample at index 0.
    float interpolator[HalfbandFir23::evenTaps] = {};
    float even[HalfbandFir23::evenTaps] = {};
    float odd[HalfbandFir23::oddHistory] = {};

    HalfbandFir23::Pair upsample (const HalfbandFir23& f, float x)
    {
        // The shift moves samples up within one array, so it has to copy from the back; a forward
        // copy would overwrite samples before they were moved.
        std::copy_backward (interpolator, interpolator + HalfbandFir23::evenTaps - 1,
                            interpolator + HalfbandFir23::evenTaps);
        interpolator[0] = x;
        float sum = 0.0f;
        for (int j = 0; j < HalfbandFir23::evenTaps; ++j)
            sum += f.getCoefficient (j) * interpolator[j];
        // The first output sums all the even taps and the second is the centre tap alone on the
        // input five samples back. Both are doubled to make up for the two outputs per input.
        return {2.0f * sum, 2.0f * f.getCoefficient (HalfbandFir23::evenTaps) * interpolator[5]};
    }

    float downsample (const HalfbandFir23& f, float a, float b)
    {
        std::copy_backward (even, even + HalfbandFir23::evenTaps - 1, even + HalfbandFir23::evenTaps);
        even[0] = a;
        std::copy_backward (odd, odd + HalfbandFir23::oddHistory - 1, odd + HalfbandFir23::oddHistory);
        odd[0] = b;
        float sum = 0.0f;
        for (int j = 0; j < HalfbandFir23::evenTaps; ++j)
            sum += f.getCoefficient (j) * even[j];
        // The centre tap reads the oldest entry after the shift, which is the b of oddHistory - 1
        // calls ago.
        return sum + f.getCoefficient (HalfbandFir23::evenTaps) * odd[HalfbandFir23::oddHistory - 1];
    }
};
} // namespace

TEST (HalfbandFir23, SingleAndStereoCallsMatchThePlainFilterBitForBit)
{
    // Mono calls on one channel first put the two channels' histories out of step; the stereo calls
    // must still give each channel its own filter.
    for (int monoLead : {0, 5, 17})
    {
        // The filters supply their own coefficients to the plain form, so a mismatch points to the
        // histories or the order of the sums and not to the design.
        HalfbandFir23 up, down;
        PlainHalfband plain[2];
        std::mt19937 random (7u + (unsigned) monoLead);
        std::uniform_real_distribution<float> noise (-2.0f, 2.0f);

        for (int n = 0; n < 400; ++n)
        {
            const float x[2] = {noise (random), noise (random)};
            const float b[2] = {noise (random), noise (random)};
            if (n < monoLead)
            {
                // Only channel 0 moves during the lead, in both the filter and its reference. With
                // a lead of 5, channel 1 is five samples behind when the stereo calls begin.
                const auto got = up.upsample (0, x[0]);
                const auto want = plain[0].upsample (up, x[0]);
                ASSERT_EQ (got.y0, want.y0);
                ASSERT_EQ (got.y1, want.y1);
                ASSERT_EQ (down.downsample (0, x[0], b[0]), plain[0].downsample (down, x[0], b[0]));
                continue;
            }

            HalfbandFir23::Pair got[2];
            up.upsampleStereo (x, got);
            float decimated[2];
            down.downsampleStereo (x, b, decimated);
            for (int c = 0; c < 2; ++c)
            {
                const auto want = plain[c].upsample (up, x[c]);
                ASSERT_EQ (got[c].y0, want.y0) << monoLead << " " << n << " " << c;
                ASSERT_EQ (got[c].y1, want.y1) << monoLead << " " << n << " " << c;
                ASSERT_EQ (decimated[c], plain[c].downsample (down, x[c], b[c])) << monoLead << " " << n << " " << c;
            }
        }
    }
}

TEST (HalfbandFir23, StereoCallsAfterAMonoStretchKeepTheSecondChannelsHistory)
{
    // Both channels one at a time, then stereo, then the first channel alone for a stretch whose length sets how
    // far the rings fall out of step, then stereo again: the second channel's history, by then full of signal,
    // must come through being moved into step unchanged. The stereo steps alternate the array and register forms.
    for (int stretch : {1, 5, 7, 12, 13, 30})
    {
        HalfbandFir23 up, down;
        PlainHalfband plain[2];
        std::mt19937 random (31u + (unsigned) stretch);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int n = 0; n < 300; ++n)
        {
            const float x[2] = {noise (random), noise (random)};
            const float b[2] = {noise (random), noise (random)};
            // The stretch starts at sample 150, long after both histories have filled with noise.
            const bool monoStretch = n >= 150 && n < 150 + stretch;
            HalfbandFir23::Pair got[2];
            float decimated[2];
            if (n < 40 || monoStretch)
            {
                // In the mono stretch channel 1 gets no input and its outputs stay unset, which is
                // why the comparison below uses the same channel limit.
                for (int c = 0; c < (monoStretch ? 1 : 2); ++c)
                {
                    got[c] = up.upsample (c, x[c]);
                    decimated[c] = down.downsample (c, x[c], b[c]);
                }
            }
#if defined(__SSE2__)
            else if (n % 2 == 1)
            {
                // The register form, with junk in the lanes it must ignore.
                __m128 y0, y1;
                // The values near 1e30 would swamp a result at once if an upper lane leaked into
                // the lower two.
                up.upsampleStereo (_mm_setr_ps (x[0], x[1], 1e30f, -7.0f), y0, y1);
                float first[4], second[4], third[4];
                _mm_storeu_ps (first, y0);
                _mm_storeu_ps (second, y1);
                _mm_storeu_ps (third, down.downsampleStereo (_mm_setr_ps (x[0], x[1], 3.0f, 1e30f),
                                                             _mm_setr_ps (b[0], b[1], -1e30f, 5.0f)));
                for (int c = 0; c < 2; ++c)
                {
                    got[c] = {first[c], second[c]};
                    decimated[c] = third[c];
                }
            }
#endif
            else
            {
                up.upsampleStereo (x, got);
                down.downsampleStereo (x, b, decimated);
            }

            for (int c = 0; c < (monoStretch ? 1 : 2); ++c)
            {
                const auto want = plain[c].upsample (up, x[c]);
                ASSERT_EQ (got[c].y0, want.y0) << stretch << " " << n << " " << c;
                ASSERT_EQ (got[c].y1, want.y1) << stretch << " " << n << " " << c;
                ASSERT_EQ (decimated[c], plain[c].downsample (down, x[c], b[c])) << stretch << " " << n << " " << c;
            }
        }
    }
}

TEST (AdaaClipper, TheLogCoshTermMatchesTheDirectFormula)
{
    constexpr double ln2 = 0.69314718055994530942;
    // The antiderivative of tanh (gain * x + bias), less the slope that takes out the bias offset.
    // Writing log (cosh (v)) as v + log1p (exp (-2v)) - ln2 avoids the overflow of cosh at large
    // v.
    const auto direct = [] (double x, double gain, double bias, double tanhBias)
    {
        const double v = std::abs (gain * x + bias);
        return (std::log1p (std::exp (-2.0 * v)) + v - ln2) / gain - x * tanhBias;
    };

    // The gain of 1e-9 tests the division by a gain that is nearly zero.
    const double gains[] = {1e-9, 0.5, 1.0, 7.9, 133.0};
    const double biases[] = {0.0, 0.06, 0.25, -0.4};
    // Infinite and NaN inputs included: they must stay NaN as before.
    const double inputs[] = {0.0,          1e-300, -1e-12, 1e-3, 0.02,  -0.3,  1.0,
                             2.25,         8.4,    8.6,    -9.3, 12.5,  17.99, 18.0,
                             18.01,        -18.0,  40.0,   1e6,  -3e38, 1e300, std::numeric_limits<double>::infinity(),
                             std::nan ("")};
    for (double gain : gains)
        for (double bias : biases)
            for (double x : inputs)
            {
                const double tanhBias = std::tanh (bias);
                const double want = direct (x, gain, bias, tanhBias);
                const double got = AdaaClipper::logCoshTerm (x, gain, bias, tanhBias);
                // Where the tail goes by its series the sum may round one ulp of v apart.
                const double v = std::abs (gain * x + bias);
                // NaN never equals itself, so it is checked apart. Otherwise only v between 8.5
                // and 18 gets a tolerance: with gain 1 and no bias, x = 8.6 may differ by about
                // 3.4e-15, while x = 18 must match exactly.
                if (std::isnan (want))
                    EXPECT_TRUE (std::isnan (got)) << gain << " " << bias << " " << x;
                else if (v > 8.5 && v < 18.0)
                    EXPECT_NEAR (got, want, 4e-16 * v / gain) << gain << " " << bias << " " << x;
                else
                    EXPECT_EQ (got, want) << gain << " " << bias << " " << x;
            }
}

TEST (AdaaClipper, AStepAfterAHeldInputUsesTheAntiderivativesOfItsTwoEnds)
{
    // Held inputs take the curve and skip the antiderivatives; the jump after them must not read a stale one.
    auto record = makeRecord (6.0, 0.2, 0.7, 1.4);
    record.foldMix = 0.3;
    record.lowsLevel = 1.0;
    record.k2 = 3.0;
    for (double held : {0.0, 0.45, -0.8})
    {
        AdaaClipper clipper;
        clipper.configure (record);
        clipper.process (0, 0.9, 0.9, 0.9);
        for (int n = 0; n < 5; ++n)
            clipper.process (0, held, held, held);
        // A tiny step after the held stretch still has to be stored as the previous input, since
        // the jump below starts from held + 5e-8 and not from held.
        clipper.process (0, held + 5e-8, held + 5e-8, held + 5e-8);

        const double x = held + 0.31;
        const double h = held + 5e-8;
        // The same sum in the same order as process, so it must agree to the bit.
        double want = 0.0;
        // The weights stand in the order main, fold, lows, matching the branches below. Adding
        // floating-point terms in another order could change the last bit.
        const double weights[] = {1.0 - clipper.foldMix, clipper.foldMix, clipper.lowsMix};
        const AdaaClipper::Branch branches[] = {AdaaClipper::Branch::main, AdaaClipper::Branch::fold,
                                                AdaaClipper::Branch::lows};
        for (int b = 0; b < 3; ++b)
            want += (clipper.antiderivative (x, branches[b]) - clipper.antiderivative (h, branches[b])) / (x - h) *
                    weights[b];
        EXPECT_EQ (clipper.process (0, x, x, x), (float) want) << held;
    }
}

#if defined(__SSE2__)
namespace
{
struct StereoClipperCase
{
    const char* name;
    DestroyRecord record;
};

std::vector<StereoClipperCase> stereoClipperCases()
{
    std::vector<StereoClipperCase> cases;
    cases.push_back ({"softOnly", makeRecord (4.0, 0.0, 0.0, 1.15)});
    cases.push_back ({"hardBlend", makeRecord (8.0, 0.22, 1.0, 1.5)});

    // Turns on all three branches under a strong gain; the fold frequency of 3 replaces the 10.5
    // that k = 30 would give.
    auto all = makeRecord (30.0, 0.3, 0.6, 1.6);
    all.foldMix = 0.4;
    all.foldFrequency = 3.0;
    all.k2 = 5.0;
    all.lowsLevel = 1.0;
    cases.push_back ({"allBranches", all});

    auto dead = all;
    dead.deadZone = 0.05;
    cases.push_back ({"deadZone", dead});

    // With k and the fold frequency at zero, this case puts the terms that divide by a gain under
    // the most strain.
    auto tinyGain = makeRecord (0.0, -0.1, 0.5, 1.2);
    tinyGain.foldFrequency = 0.0;
    tinyGain.foldMix = 0.2;
    cases.push_back ({"tinyGain", tinyGain});
    return cases;
}

// Per channel: noise, silence, denormals, huge and non-finite values, held stretches and steps below the
// difference threshold; the second channel sometimes copies the first.
std::vector<double> clipperInput (int channel, int length)
{
    // Each channel has its own seed, so the two lanes carry different noise and would show a swap.
    std::mt19937 random (11u + (unsigned) channel);
    std::uniform_real_distribution<double> noise (-1.5, 1.5);
    const double specials[] = {0.0,
                               -0.0,
                               1e-310,
                               -4e-320,
                               1e-8,
                               3e5,
                               -2e300,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::nan ("")};
    std::vector<double> x ((size_t) length);
    for (int n = 0; n < length; ++n)
    {
        // Six phases of 37 samples repeat every 222. Phases 0 and 5 are plain noise, and in phase
        // 3 only every fifth sample is replaced by a special value.
        const int phase = (n / 37) % 6;
        double v = noise (random);
        if (phase == 1)
            v = 0.25; // held
        else if (phase == 2)
            v = 0.25 + (n % 3) * 4e-8; // below the threshold
        else if (phase == 3 && n % 5 == 0)
            v = specials[(size_t) (n / 5) % std::size (specials)];
        else if (phase == 4)
            v = 0.0;
        x[(size_t) n] = v;
    }
    return x;
}
} // namespace

TEST (AdaaClipper, StereoCallsMatchTheSingleChannelCallsBitForBit)
{
    constexpr int length = 2000;
    const std::vector<double> inputs[2] = {clipperInput (0, length), clipperInput (1, length)};
    for (const auto& c : stereoClipperCases())
        for (int blend = 0; blend < 2; ++blend)
        {
            AdaaClipper lanes, plain;
            lanes.configure (c.record);
            plain.configure (c.record);
            for (int n = 0; n < length; ++n)
            {
                // Clears both memories in the middle of the run. The later configure comes without
                // a reset, so the stereo and single calls must also carry their memories across it
                // in the same way.
                if (n == 700)
                {
                    lanes.resetMemory();
                    plain.resetMemory();
                }
                if (n == 1300)
                {
                    lanes.configure (c.record);
                    plain.configure (c.record);
                }

                // Mono stretches: the right channel copies the left.
                const bool mono = (n / 101) % 4 == 3;
                double e[2], q[2], l[2];
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto& x = inputs[mono ? 0 : ch];
                    e[ch] = x[(size_t) n];
                    // The side branches read the same signal 3 and 11 samples ahead, wrapping at
                    // the end. One branch can then be held while another jumps, so the lanes and
                    // branches do not all take the same path at once.
                    q[ch] = -0.7 * x[(size_t) ((n + 3) % length)];
                    l[ch] = 0.5 * x[(size_t) ((n + 11) % length)];
                }
                // The blend changes every 50 samples through 1.0, 0.35 and 0.7, so full blends
                // alternate with partial ones that have to pick up the memory a full blend left.
                const double t = (n / 50) % 3 == 0 ? 1.0 : ((n / 50) % 3) * 0.35;
                const double y[2] = {0.3 * e[1], -0.2 * e[0]};

                // _mm_store_ps needs a 16-byte aligned target.
                alignas (16) float got[4];
                if (blend != 0)
                    _mm_store_ps (got, lanes.processBlendStereo (_mm_loadu_pd (y), t, _mm_loadu_pd (e),
                                                                 _mm_loadu_pd (q), _mm_loadu_pd (l)));
                else
                    _mm_store_ps (got, lanes.processStereo (_mm_loadu_pd (e), _mm_loadu_pd (q), _mm_loadu_pd (l)));

                for (int ch = 0; ch < 2; ++ch)
                {
                    const float want = blend != 0 ? plain.processBlend (ch, y[ch], t, e[ch], q[ch], l[ch])
                                                  : plain.process (ch, e[ch], q[ch], l[ch]);
                    // Infinite and NaN inputs can give NaN on both sides, which an ordinary
                    // equality check would reject.
                    ASSERT_TRUE (sameSample (got[ch], want)) << c.name << " blend " << blend << " sample " << n
                                                             << " channel " << ch << ": " << got[ch] << " vs " << want;
                }
                // The result holds two channels, and the upper two lanes must be zero.
                ASSERT_EQ (got[2], 0.0f);
                ASSERT_EQ (got[3], 0.0f);
            }
        }
}
#endif

#if defined(__SSE2__)
namespace
{
void storePairForTest (float (&out)[2], __m128 v)
{
    // The register is stored whole into an aligned array first, because out has room for only two
    // floats.
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    out[0] = lanes[0];
    out[1] = lanes[1];
}
} // namespace

TEST (RepeatedBiquad, ThePairCallMatchesTheSingleChannelCallBitForBit)
{
    // Holds both zeros, two values below the smallest normal float of about 1.2e-38, and large
    // values.
    const float specials[] = {0.0f, -0.0f, 1e-40f, -3e-39f, 5e3f, -2e6f, 1e-7f};
    for (int count : {1, 2})
        for (bool highPass : {false, true})
        {
            RepeatedBiquad pair, plain;
            pair.design (96000.0, highPass ? 150.0 : 4500.0, highPass, count);
            plain.design (96000.0, highPass ? 150.0 : 4500.0, highPass, count);
            std::mt19937 random (3u + (unsigned) count);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (int n = 0; n < 3000; ++n)
            {
                if (n == 1500)
                {
                    pair.clear();
                    plain.clear();
                }
                float x[2] = {noise (random), noise (random)};
                // Puts the special value into one channel per sample, alternating, so a lane with
                // a denormal or a huge value runs beside one with ordinary noise.
                if ((n / 200) % 3 == 1)
                    x[n % 2] = specials[(size_t) (n / 7) % std::size (specials)];
                // Samples 750 to 999 of every 1000 go to channel 0 alone, so the next pair call
                // joins a state that has moved on with one that has waited.
                if ((n / 250) % 4 == 3)
                {
                    // A stretch of the first channel alone: the second's state must wait untouched.
                    ASSERT_EQ (pair.processSample (0, x[0]), plain.processSample (0, x[0]));
                    continue;
                }
                float got[2];
                // _mm_set_ps takes the highest lane first, so x[0] goes last to land in lane 0.
                storePairForTest (got, pair.processPair (_mm_set_ps (0.0f, 0.0f, x[1], x[0])));
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE (sameSample (got[c], plain.processSample (c, x[c]))) << count << " " << n << " " << c;
            }
        }
}
#endif
