/*
 * Checks the building blocks of the dynamics modules one sample at a time: the soft-knee clip and
 * its integral, the Butterworth design, the crossover, the lookahead gain and the gain follower.
 * Expected values come from closed formulas, from the measured gain of sines, from impulse
 * response spectra, or from a second way of computing the same result. The stateful parts are
 * designed or prepared first and then advance with each sample. Two instances can therefore be
 * compared only when both have been fed the same sequence from the same start.
 */
#include "dsp/modules/DynamicsBlocks.h"

#include "../../engine/runtime/CoreSignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{

struct ClipCase
{
    float x, ceiling, knee, expected;
};

TEST (SoftKneeClip, FollowsItsCurveAndClampsTheKnee)
{
    // The curve is the identity up to t = ceiling * (1 - knee); above it the output is t + w *
    // tanh ((|x| - t) / w) with w = ceiling - t, and the sign of x is put back. For 0.9 with
    // ceiling 1 and knee 0.35, t is 0.65 and w is 0.35, so the result is 0.65 + 0.35 * tanh
    // (0.714), about 0.865.
    const ClipCase cases[] = {
        {1.5f, 1.0f, 0.0f, 1.0f}, // knee 0: hard clip
        {-2.0f, 0.5f, 0.0f, -0.5f},
        {0.3f, 1.0f, 0.0f, 0.3f},
        {0.7f, 1.0f, 1.0f, std::tanh (0.7f)}, // knee 1: ceiling x tanh(|x| / ceiling)
        {-2.0f, 0.8f, 1.0f, -0.8f * std::tanh (2.0f / 0.8f)},
        {1.5f, 1.0f, -0.5f, 1.0f},            // below 0 acts as 0
        {0.7f, 1.0f, 2.0f, std::tanh (0.7f)}, // above 1 acts as 1
        {0.6f, 1.0f, 0.35f, 0.6f},            // under the knee start 0.65
        {0.9f, 1.0f, 0.35f, 0.65f + 0.35f * std::tanh (0.25f / 0.35f)},
        {-0.9f, 1.0f, 0.35f, -(0.65f + 0.35f * std::tanh (0.25f / 0.35f))},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (softKneeClip (c.x, c.ceiling, c.knee), c.expected, 1e-6f)
            << c.x << " " << c.ceiling << " " << c.knee;
}

TEST (SoftKneeClip, IsContinuousMonotonicAndBoundedAcrossTheKnee)
{
    for (float knee : {0.0f, 0.1f, 0.35f, 1.0f})
    {
        float previous = softKneeClip (-3.0f, 0.7f, knee);
        for (int i = 1; i <= 6000; ++i)
        {
            // The sweep runs from -3 to 3 in 6000 steps of 0.001, so a slope of at most 1 means a
            // rise of at most 0.001 per step. The small extra margins allow for float rounding.
            const float x = -3.0f + 6.0f * (float) i / 6000.0f;
            const float y = softKneeClip (x, 0.7f, knee);
            EXPECT_LE (std::abs (y), 0.7f + 1e-6f);
            EXPECT_GE (y, previous - 1e-7f);
            EXPECT_LE (y - previous, 0.001f + 1e-6f) << "slope above 1 at " << x;
            previous = y;
        }
    }
}

TEST (SoftKneeClipIntegral, ItsSlopeIsTheClipAndItsBranchesMeetAtTheKneeStart)
{
    for (const auto& [ceiling, knee] : {std::pair{1.0f, 0.35f}, std::pair{0.5f, 1.0f}, std::pair{2.0f, 0.1f}})
    {
        // t is the knee start and w the width of the knee, the form in which the integral takes
        // its shape. Ceiling 1 with knee 0.35 gives 0.65 and 0.35; knee 1 gives t = 0, so the
        // whole curve is knee.
        const double t = ceiling * (1.0 - knee);
        const double w = ceiling - t;
        // Below the knee start the clip returns x itself, whose integral is x * x / 2; at t = 0.65
        // that is 0.21125.
        EXPECT_NEAR (softKneeClipIntegral ((float) t, t, w), t * t / 2.0, 1e-7);
        // Just past the knee start the clip is still about t, so a step of 1e-4 must add about t *
        // 1e-4. A constant offset between the two branches would show here as a jump.
        EXPECT_NEAR (softKneeClipIntegral ((float) t + 1e-4f, t, w) - softKneeClipIntegral ((float) t, t, w), t * 1e-4,
                     1e-7);

        for (float x : {-2.5f, -0.8f, 0.2f, 0.66f, 0.9f, 1.7f, 3.0f})
        {
            const float h = 1e-3f;
            // A central difference approximates the derivative, which must equal the clip. The
            // negative inputs check that the integral falls towards zero from the left, since the
            // clip is negative there.
            const double slope = (softKneeClipIntegral (x + h, t, w) - softKneeClipIntegral (x - h, t, w)) / (2.0 * h);
            EXPECT_NEAR (slope, softKneeClip (x, ceiling, knee), 2e-4) << x;
        }
    }
}

// Steady-state gain in dB of a sine through a filter.
template <typename Filter> double sectionGainDb (Filter&& filter, double f, double fs)
{
    const int length = (int) (0.4 * fs);
    const auto x = sine (length, f, fs, 0.5);
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = filter (x[i]);
    // Only the last 0.2 of the 0.4 seconds is measured, so the filter's starting transient has
    // time to fade. At 48000 Hz that is samples 9600 to 19199. Dividing by the input amplitude of
    // 0.5 makes an unchanged sine read 0 dB.
    const int window = (int) (0.2 * fs);
    return toDb (amplitudeAt (y, f, fs, length - window, window) / 0.5);
}

double sectionGainDb (Biquad section, double f, double fs)
{
    // The section was taken by value, so the measurement runs on a copy. The caller's section
    // keeps its states, and a second measurement of it starts from the same point.
    return sectionGainDb ([&section] (float x) { return section.process (x); }, f, fs);
}

TEST (DesignButterworth2, IsThreeDecibelsDownAtItsCorner)
{
    struct Case
    {
        float f;
        double fs;
        bool highPass;
    };
    for (const auto& c : {Case{120.0f, 48000.0, false}, Case{120.0f, 48000.0, true}, Case{2500.0f, 44100.0, false},
                          Case{2500.0f, 96000.0, true}, Case{9000.0f, 48000.0, false}})
    {
        Biquad section;
        designButterworth2 (section, c.f, c.fs, c.highPass);
        // Half the power at the corner is 10 * log10 (0.5) = -3.01 dB, for low-pass and high-pass
        // alike.
        EXPECT_NEAR (sectionGainDb (section, c.f, c.fs), -3.01, 0.03) << c.f << " Hz at " << c.fs;
        // The probe lies three octaves into the pass band: 15 Hz for the 120 Hz low-pass, 960 Hz
        // for the high-pass. A second-order Butterworth loses only about 0.001 dB there, well
        // inside the tolerance.
        const double passBand = c.highPass ? c.f * 8.0 : c.f / 8.0;
        EXPECT_NEAR (sectionGainDb (section, passBand, c.fs), 0.0, 0.02);
    }
}

TEST (DesignButterworth2, LimitsItsFrequencyAndRateAndKeepsTheStates)
{
    // Compares coefficients only; the running states s1 and s2 are left out on purpose, as they
    // say nothing about the design.
    const auto same = [] (const Biquad& a, const Biquad& b)
    { return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2; };

    // Each pair must come out identical: 5 Hz is raised to 10 Hz, 30000 Hz is lowered to 21600 Hz,
    // which is 0.45 of the 48000 Hz rate, and a rate of 0 is treated as 48000.
    Biquad low, ten, high, limited, noRate, at48;
    designButterworth2 (low, 5.0f, 48000.0, true);
    designButterworth2 (ten, 10.0f, 48000.0, true);
    designButterworth2 (high, 30000.0f, 48000.0, false);
    designButterworth2 (limited, 21600.0f, 48000.0, false);
    designButterworth2 (noRate, 1000.0f, 0.0, false);
    designButterworth2 (at48, 1000.0f, 48000.0, false);
    EXPECT_TRUE (same (low, ten));
    EXPECT_TRUE (same (high, limited));
    EXPECT_TRUE (same (noRate, at48));

    // Ten samples of a constant give the filter states of its own before it is redesigned. A
    // design that cleared them would break the signal whenever the frequency changed during
    // playback.
    Biquad running = at48;
    for (int i = 0; i < 10; ++i)
        running.process (0.3f);
    const float s1 = running.s1, s2 = running.s2;
    designButterworth2 (running, 2000.0f, 48000.0, false);
    EXPECT_EQ (running.s1, s1);
    EXPECT_EQ (running.s2, s2);
}

// Magnitude of an impulse response's spectrum in dB, bins 1..n/2.
std::vector<double> magnitudeDb (const std::vector<float>& impulseResponse)
{
    const auto p = powerSpectrum (impulseResponse, 0, (int) impulseResponse.size());
    std::vector<double> db;
    // Bin 0 is left out, so the results start at the first bin above DC.
    for (size_t k = 1; k < p.size(); ++k)
        db.push_back (10.0 * std::log10 (p[k]));
    return db;
}

TEST (Lr4Crossover, ItsBandsSumFlatAndEqualTheAllpass)
{
    for (const auto& [f, fs] : {std::pair{120.0f, 48000.0}, std::pair{2500.0f, 44100.0}, std::pair{600.0f, 96000.0}})
    {
        // Two instances are needed because split and sumAllpass both run the filters on; calling
        // them in turn on one object would feed it each sample twice.
        Lr4Crossover split, allpass;
        split.design (f, fs);
        allpass.design (f, fs);

        std::vector<float> sum (8192);
        for (int n = 0; n < 8192; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            const auto bands = split.split (x);
            sum[(size_t) n] = bands.low + bands.high;
            EXPECT_NEAR (sum[(size_t) n], allpass.sumAllpass (x), 1e-6f);
        }

        // An impulse contains all frequencies at equal strength, so 0 dB in each bin means that
        // the summed bands change only the phase.
        for (double db : magnitudeDb (sum))
            EXPECT_NEAR (db, 0.0, 0.01) << f;

        // Each band is 6 dB down at the split and falls 24 dB per octave (bilinear-warped) beyond it.
        const auto expectedDb = [f = (double) f, fs = fs] (double probe, bool highPass)
        {
            // The ratio is taken between tangents because the bilinear transform warps frequency.
            // At the split r is 1 and both bands give -20 * log10 (2) = -6.02 dB. An octave above,
            // r is about 2, so the low band is near -20 * log10 (17) = -24.6 dB, while the high
            // band uses 1 / r and loses about 0.5 dB.
            double r = std::tan (pi * probe / fs) / std::tan (pi * f / fs);
            if (highPass)
                r = 1.0 / r;
            return -20.0 * std::log10 (1.0 + std::pow (r, 4.0));
        };
        for (double probe : {(double) f, f * 0.25, f * 2.0})
        {
            // Fresh crossovers for each probe keep the ringing of the previous sine out of the
            // measurement.
            Lr4Crossover low, high;
            low.design (f, fs);
            high.design (f, fs);
            EXPECT_NEAR (sectionGainDb ([&low] (float x) { return low.split (x).low; }, probe, fs),
                         expectedDb (probe, false), 0.05)
                << f << " " << probe;
            EXPECT_NEAR (sectionGainDb ([&high] (float x) { return high.split (x).high; }, probe, fs),
                         expectedDb (probe, true), 0.05)
                << f << " " << probe;
        }
    }
}

TEST (Lr4Crossover, AThreeBandSplitWithTheLowBandThroughTheUpperAllpassSumsFlat)
{
    Lr4Crossover lowSplit, highSplit, lowAllpass;
    lowSplit.design (120.0f, 48000.0);
    highSplit.design (2500.0f, 48000.0);
    lowAllpass.design (2500.0f, 48000.0);

    std::vector<float> sum (16384);
    for (int n = 0; n < 16384; ++n)
    {
        const auto lowAndUpper = lowSplit.split (n == 0 ? 1.0f : 0.0f);
        const auto midAndHigh = highSplit.split (lowAndUpper.high);
        // The mid and high bands have gone through the 2500 Hz split, which turns their phase. The
        // low band has not, so it takes the matching allpass first; added as it is, it would be
        // out of step with the others and the sum would not be flat.
        sum[(size_t) n] = lowAllpass.sumAllpass (lowAndUpper.low) + midAndHigh.low + midAndHigh.high;
    }
    for (double db : magnitudeDb (sum))
        EXPECT_NEAR (db, 0.0, 0.01);
}

TEST (LookaheadGain, PassesQuietMaterialDelayedAndUntouched)
{
    // The delay is one sample shorter than the lookahead window, hence 95 for a window of 96 at
    // 48000 Hz. The last pair checks that a rate of 0 behaves as 48000.
    for (const auto& [fs, delay] : {std::pair{48000.0, 95}, std::pair{44100.0, 87}, std::pair{0.0, 95}})
    {
        LookaheadGain stage;
        stage.prepare (fs);
        const auto x = lcgNoiseRms (2000, 0.2, 3u);
        for (int n = 0; n < 2000; ++n)
        {
            // Clamping to 0.9 keeps each sample under the ceiling of 1, so the gain has to stay at
            // exactly 1 and the output can be compared without a tolerance. The first samples out
            // are the zeros that fill the delay line.
            float left = std::clamp (x[(size_t) n], -0.9f, 0.9f);
            float right = -left;
            EXPECT_EQ (stage.process (left, &right, 1.0f, 0.999f), 0.0f);
            const float expected = n >= delay ? std::clamp (x[(size_t) (n - delay)], -0.9f, 0.9f) : 0.0f;
            ASSERT_EQ (left, expected) << fs << " " << n;
            ASSERT_EQ (right, -expected);
        }
    }
}

TEST (LookaheadGain, RampsLinearlyToExactlyTheCeilingAtTheDelayedPeak)
{
    LookaheadGain stage;
    stage.prepare (48000.0);
    constexpr int peakAt = 300;
    constexpr int delay = 95;
    constexpr int lookahead = 96;

    std::vector<float> out (800), gains (800);
    for (int n = 0; n < 800; ++n)
    {
        float x = n == peakAt ? 2.0f : 0.1f;
        stage.process (x, nullptr, 1.0f, 0.9995f);
        out[(size_t) n] = x;
    }

    EXPECT_NEAR (out[peakAt + delay], 1.0f, 1e-6f);
    for (int j = 0; j < lookahead - 1; ++j)
    {
        // The peak of 2 against a ceiling of 1 calls for a gain of 0.5. That value enters a
        // 96-sample average one place per sample, so the gain is 1 - 0.5 / 96 on the first sample
        // and about 0.505 on the 95th. The peak itself leaves the delay on the 96th, when the
        // average holds nothing but 0.5.
        const float expectedGain = 1.0f - 0.5f * (float) (j + 1) / lookahead;
        EXPECT_NEAR (out[(size_t) (peakAt + j)], 0.1f * expectedGain, 1e-6f) << j;
    }
    for (float v : out)
        EXPECT_LE (v, 1.0f + 1e-6f);
}

TEST (LookaheadGain, ReachesItsTargetWithoutOvershootOnLoudMaterial)
{
    LookaheadGain stage;
    stage.prepare (48000.0);
    // A one-pole coefficient for a release of 50 ms: exp (-1 / 2400), about 0.99958 per sample.
    const float release = (float) std::exp (-1.0 / (0.05 * 48000.0));

    // A step to twice the ceiling, then loud noise: no output sample may pass the ceiling.
    float largest = 0.0f;
    float last = 0.0f;
    for (int n = 0; n < 4000; ++n)
    {
        float left = n < 1000 ? 0.2f : 1.0f;
        float reduction = stage.process (left, nullptr, 0.5f, release);
        largest = std::max (largest, std::abs (left));
        last = left;
        // An input of 1 held against a ceiling of 0.5 settles at half gain, which is 6.0206 dB of
        // reduction.
        if (n == 3999)
            EXPECT_NEAR (reduction, 6.0206f, 1e-3f);
    }
    EXPECT_NEAR (last, 0.5f, 1e-6f);
    EXPECT_LE (largest, 0.5f + 1e-6f);

    const auto noise = lcgNoiseRms (48000, 0.8, 11u);
    // The noise is read as interleaved stereo, so 48000 values make 24000 frames.
    for (size_t n = 0; n + 1 < noise.size(); n += 2)
    {
        float left = noise[n], right = noise[n + 1];
        stage.process (left, &right, 0.5f, release);
        ASSERT_LE (std::max (std::abs (left), std::abs (right)), 0.5f + 1e-6f) << n;
    }

    stage.reset();
    EXPECT_EQ (stage.getEnvelope(), 1.0f);
    // Loud noise was still in the delay line; a zero coming out shows that reset emptied it as
    // well as restoring the envelope.
    float zero = 0.0f;
    stage.process (zero, nullptr, 0.5f, release);
    EXPECT_EQ (zero, 0.0f);
}

TEST (LookaheadGain, ReturnsToExactlyUnityOnceItsReleaseHasRunOut)
{
    for (double releaseSeconds : {0.05, 0.1, 0.25})
    {
        LookaheadGain stage;
        stage.prepare (48000.0);
        const float release = (float) std::exp (-1.0 / (releaseSeconds * 48000.0));
        float peak = 4.0f;
        stage.process (peak, nullptr, 1.0f, release);

        // Eight seconds is 32 time constants of the slowest release. Rounding can leave a
        // recursion stalled just short of its goal, so the checks below ask for exactly 1 and for
        // an output equal to the delayed input.
        const auto quiet = sine (48000 * 8, 300.0, 48000.0, 0.25);
        float reduction = 1.0f;
        std::vector<float> out (quiet.size());
        for (size_t n = 0; n < quiet.size(); ++n)
        {
            out[n] = quiet[n];
            reduction = stage.process (out[n], nullptr, 1.0f, release);
        }
        EXPECT_EQ (reduction, 0.0f) << releaseSeconds;
        EXPECT_EQ (stage.getEnvelope(), 1.0f) << releaseSeconds;
        const size_t last = quiet.size() - 1;
        EXPECT_EQ (out[last], quiet[last - 95]) << releaseSeconds;
    }
}

namespace
{
    // The lookahead stage written out plainly: the whole window scanned for its minimum, the average and the
    // delay kept as queues.
    struct PlainLookahead
    {
        int lookahead;
        std::deque<float> targets;
        std::deque<float> held;
        std::deque<float> delayed[2];
        double sum;
        double envelope = 1.0;

        // The held gains start as ones with a sum equal to their count, so the first average is
        // exactly 1. Each delay line starts with length - 1 zeros, which sets the delay: 95
        // samples for a length of 96.
        explicit PlainLookahead (int length) : lookahead (length), held ((size_t) length, 1.0f), sum (length)
        {
            for (auto& line : delayed)
                line.assign ((size_t) length - 1, 0.0f);
        }

        float process (float& left, float* right, float ceiling, float release)
        {
            // Both channels share one peak and so one gain, which keeps the balance between them
            // while the level is reduced.
            const float peak = right != nullptr ? std::max (std::abs (left), std::abs (*right)) : std::abs (left);
            targets.push_back (peak > ceiling ? ceiling / std::max (peak, 1e-9f) : 1.0f);
            // The window starts empty and fills up. No target exceeds 1, so the entries not yet
            // there would not have changed the minimum.
            if ((int) targets.size() > lookahead)
                targets.pop_front();

            const double minimum = *std::min_element (targets.begin(), targets.end());
            // The envelope drops to the window minimum at once but climbs back only by the release
            // step: from 0.5 with a release of 0.9995 the next value is 0.50025. Because the
            // minimum covers the whole window, the gain stays down until the peak has left the
            // delay.
            envelope = std::min ((double) release * envelope + (1.0 - (double) release), minimum);

            const float h = (float) envelope;
            // A running sum replaces adding up the window each time. The float stored is the same
            // value that is later subtracted, and the front has to be read before it is popped.
            sum += (double) h - (double) held.front();
            held.pop_front();
            held.push_back (h);
            const float gain = std::clamp ((float) (sum / lookahead), 0.0f, 1.0f);

            const auto delay = [] (std::deque<float>& line, float x)
            {
                // Pushing before popping makes the delay equal to the stored length. It also lets
                // a lookahead of 1 work, where the line is empty and the sample passes straight
                // through.
                line.push_back (x);
                const float out = line.front();
                line.pop_front();
                return out;
            };
            left = gain * delay (delayed[0], left);
            if (right != nullptr)
                *right = gain * delay (delayed[1], *right);
            // Gains of 0.9999 and above are reported as exactly 0 dB, and the floor of 1e-7 limits
            // the reading to 140 dB.
            return gain < 0.9999f ? -20.0f * std::log10 (std::max (gain, 1e-7f)) : 0.0f;
        }
    };
} // namespace

// Across rates down to the shortest window, mono and stereo, quick and slow releases, on bursts far over the
// ceiling, the stage gives bit for bit what the plain form gives.
TEST (LookaheadGain, MatchesThePlainWindowAverageAndDelay)
{
    struct Case
    {
        double rate;
        bool stereo;
        double releaseSeconds;
    };
    const Case cases[] = {
        {48000.0, true, 0.1}, {44100.0, false, 0.05}, {96000.0, true, 0.005},
        {8000.0, true, 0.3},  {1000.0, false, 0.02},  {0.0, true, 0.1},
    };

    for (const auto& c : cases)
    {
        LookaheadGain stage, gainOnly;
        stage.prepare (c.rate);
        gainOnly.prepare (c.rate);
        PlainLookahead plain (stage.getLookahead());
        // Mirrors the fallback for a rate of 0, so that the release is worked out for the rate the
        // stage really uses.
        const double fs = c.rate > 0.0 ? c.rate : 48000.0;
        const float release = (float) std::exp (-1.0 / (c.releaseSeconds * fs));
        const auto left = lcgNoiseRms (6000, 0.5, 11u);
        const auto right = lcgNoiseRms (6000, 0.5, 12u);

        for (int n = 0; n < 6000; ++n)
        {
            // Stretches of 700 frames alternate between three times and a fifth of the noise
            // level, so both the fall and the recovery of the gain are exercised.
            const float level = (n / 700) % 2 == 0 ? 3.0f : 0.2f; // bursts and quiet stretches
            float l = level * left[(size_t) n], r = level * right[(size_t) n];
            // Both forms write their output over the input, so each needs its own copy of the
            // frame.
            float pl = l, pr = r;
            const float got = stage.process (l, c.stereo ? &r : nullptr, 0.8f, release);
            const float expected = plain.process (pl, c.stereo ? &pr : nullptr, 0.8f, release);
            ASSERT_EQ (got, expected) << c.rate << " at " << n;
            // The gain alone, from the same frame's peak, is the one the full stage applied.
            const float peak = c.stereo ? std::max (std::abs (left[(size_t) n]), std::abs (right[(size_t) n]))
                                        : std::abs (left[(size_t) n]);
            // The frame has been overwritten by now, so its peak is rebuilt from the noise. The
            // level is positive, so scaling after taking the maximum gives the same float as
            // before it.
            ASSERT_EQ (LookaheadGain::reductionDecibels (gainOnly.nextGain (level * peak, 0.8f, release)), expected)
                << c.rate << " at " << n;
            ASSERT_EQ (l, pl) << c.rate << " at " << n;
            if (c.stereo)
                ASSERT_EQ (r, pr) << c.rate << " at " << n;
        }
    }
}

TEST (GainFollower, StaysExactlyNeutralWhileNothingIsReduced)
{
    GainFollower follower;
    follower.prepare (48000.0);
    const auto x = sine (48000, 60.0, 48000.0, 0.9);
    for (float v : x)
    {
        // The follower advances once per frame, and both channels use the value it returned.
        const float s = follower.advance (1.0f);
        ASSERT_EQ (s, 1.0f);
        ASSERT_EQ (follower.correction (0, v, v, s), 0.0f);
        ASSERT_EQ (follower.correction (1, -v, -v, s), 0.0f);
    }
    EXPECT_EQ (follower.publishedGain, 1.0f);
}

TEST (GainFollower, GlidesToAReductionWithoutOvershootAndSnapsBackToOne)
{
    GainFollower follower;
    follower.prepare (48000.0);
    float previous = 1.0f;
    for (int n = 0; n < 48000; ++n)
    {
        const float s = follower.advance (0.5f);
        ASSERT_LE (s, previous + 1e-7f);
        ASSERT_GE (s, 0.5f - 1e-6f);
        previous = s;
    }
    EXPECT_NEAR (previous, 0.5f, 1e-4f);

    // A steady gain change leaves almost no low-frequency error once the filters settle.
    const auto d = sine (48000, 40.0, 48000.0, 0.8);
    float error = 0.0f;
    for (size_t n = 0; n < d.size(); ++n)
    {
        const float s = follower.advance (0.5f);
        const float e = follower.correction (0, d[n] * s, d[n], s);
        // The first 24000 samples are ignored to let the glide and the filters settle.
        if (n > 24000)
            error = std::max (error, std::abs (e));
    }
    EXPECT_LT (error, 1e-4f);

    float s = 0.0f;
    // Two seconds at a target of 1 must end on exactly 1, whereas the glide down was only required
    // to come close to its target.
    for (int n = 0; n < 96000; ++n)
        s = follower.advance (1.0f);
    EXPECT_EQ (s, 1.0f);
    EXPECT_EQ (follower.publishedGain, 1.0f);
}

// The two-channel step gives each channel bit for bit what the one-channel step gives it: across quiet and
// reduced stretches (where the neutral snap applies), identical channels, zero, denormal, huge and non-finite
// samples, and a reset part way.
TEST (GainFollower, BothChannelsAtOnceMatchOneChannelAtATime)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f, -0.0f, 1e-40f, -3e-39f, 1e30f, -1e30f, nan, inf, -inf};

    struct Case
    {
        double rate;
        bool sameChannels;
        int specialEvery; // 0: none
    };
    const Case cases[] = {{48000.0, false, 0}, {96000.0, true, 0}, {44100.0, false, 997}, {8000.0, false, 0}};

    for (const auto& c : cases)
    {
        GainFollower paired, single;
        paired.prepare (c.rate);
        single.prepare (c.rate);
        const auto left = lcgNoiseRms (30000, 0.6, 21u);
        const auto right = lcgNoiseRms (30000, 0.6, 22u);

        for (int n = 0; n < 30000; ++n)
        {
            if (n == 20000)
            {
                paired.reset();
                single.reset();
            }

            // Odd stretches of 3000 frames move the target between about 0.1 and 0.7; even ones
            // hold it at 1.
            const bool reducing = (n / 3000) % 2 == 1;
            const float target = reducing ? 0.4f + 0.3f * (float) std::sin (0.002 * n) : 1.0f;
            float d0 = left[(size_t) n];
            float d1 = c.sameChannels ? d0 : right[(size_t) n];
            // Special values go to the second channel alone, so a leak into the first would show
            // up as a mismatch there. With a spacing of 997 frames the nine values take turns.
            if (c.specialEvery > 0 && n % c.specialEvery == 0)
                d1 = specials[(size_t) (n / c.specialEvery) % std::size (specials)];
            // These frames lie in a stretch with a target of 1, after the reset, and override any
            // special value that falls among them.
            if (n >= 25000 && n < 26000)
                d0 = d1 = 0.0f;

            const float s = paired.advance (target);
            // Advancing once per frame, not once per channel, keeps the single follower in step
            // with the paired one.
            ASSERT_EQ (single.advance (target), s);

            float got[2];
            paired.correctionPair (d0 * target, d1 * target, d0, d1, s, got);
            const float expected0 = single.correction (0, d0 * target, d0, s);
            const float expected1 = single.correction (1, d1 * target, d1, s);

            // Compared as bits, so that a NaN matches a NaN.
            ASSERT_EQ (std::bit_cast<std::uint32_t> (got[0]), std::bit_cast<std::uint32_t> (expected0))
                << c.rate << " at " << n;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (got[1]), std::bit_cast<std::uint32_t> (expected1))
                << c.rate << " at " << n;
        }
    }
}

} // namespace
