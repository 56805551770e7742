/*
 * Runs synthetic signals through the enhancement cores and measures the level, harmonics and peaks
 * of what comes out. The parameterised tests run once per voicing, legacy or current: they build
 * an EnhanceRig, set one core or all of them, and mostly compare a run at amount 0 with a run at
 * 1, each on a new rig, so what both runs share cancels out. A rig keeps its filter and envelope
 * state between runs, which the silence and reset tests rely on. The remaining tests call the
 * control update and the gain functions directly, without a rig.
 */
#include "engine/runtime/EnhanceCores.h"

#include "EnhanceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{
constexpr double rate = 48000.0;

const char* voicingName (bool current)
{
    return current ? "current" : "legacy";
}

// Where each voicing's cores do most of their work: the legacy one at half travel, the current one at full.
float workingPosition (bool current)
{
    return current ? 1.0f : 0.5f;
}

// Level in dB of frequency f over the last quarter of the wet output of a fresh rig.
double wetLevelDb (bool current, int core, float amount, const std::vector<float>& x, double f, float p,
                   float el = 13.0f)
{
    EnhanceRig rig (rate, current, el);
    rig.set (core, amount);
    const auto r = rig.run (x, nullptr, p);
    // The last quarter leaves filters and envelopes time to settle. For a one-second signal it is
    // the 12000 samples from 36000 on, which hold whole cycles of the test tones, 75 at 300 Hz and
    // 3500 at 14 kHz, so the other sine in the mix disturbs the reading little.
    const int window = (int) x.size() / 4;
    return toDb (amplitudeAt (r.wet[0], f, rate, (int) x.size() - window, window));
}

class EnhanceVoicings : public ::testing::TestWithParam<bool>
{
};

TEST_P (EnhanceVoicings, AirLiftsTheHighsAndLeavesTheLows)
{
    const bool current = GetParam();
    const int length = (int) rate;
    const auto x = mix (sine (length, 300.0, rate, 0.05), sine (length, 14000.0, rate, 0.05));
    const float p = workingPosition (current);

    const double highLift =
        wetLevelDb (current, airCore, 1.0f, x, 14000.0, p) - wetLevelDb (current, airCore, 0.0f, x, 14000.0, p);
    const double lowLift =
        wetLevelDb (current, airCore, 1.0f, x, 300.0, p) - wetLevelDb (current, airCore, 0.0f, x, 300.0, p);
    EXPECT_GT (highLift, 5.0) << voicingName (current);
    EXPECT_NEAR (lowLift, 0.0, 0.5) << voicingName (current);
}

TEST_P (EnhanceVoicings, PresenceLiftsThePresenceBandAndLeavesTheAir)
{
    const bool current = GetParam();
    const int length = (int) rate;
    // The legacy voicing's presence bell sits at 2.5 kHz, the current one's at 3.5 kHz.
    const double presence = current ? 3500.0 : 2500.0;
    const auto x = mix (sine (length, presence, rate, 0.05), sine (length, 16000.0, rate, 0.05));
    const float p = workingPosition (current);

    // An el of 11 keeps the leveller out. It acts from 12 up and would turn a level change in the
    // presence band into a gain on both sines, the 16 kHz one included.
    const double lift = wetLevelDb (current, presenceCore, 1.0f, x, presence, p, 11.0f) -
                        wetLevelDb (current, presenceCore, 0.0f, x, presence, p, 11.0f);
    const double airLift = wetLevelDb (current, presenceCore, 1.0f, x, 16000.0, p, 11.0f) -
                           wetLevelDb (current, presenceCore, 0.0f, x, 16000.0, p, 11.0f);
    // In the expected figures a is 1 at both positions, while b, the second-half term, is 0 at
    // half travel and 1 at full. Legacy at 0.5 gives 10 * 1 - 1.5 * 0 = 10 dB, current at 1 gives
    // 0.3 + 1.2 = 1.5 dB.
    if (current)
        EXPECT_NEAR (lift, 1.5, 0.3); // (0.3 a + 1.2 b) dB at full travel
    else
        EXPECT_NEAR (lift, 10.0, 1.0); // (10 a - 1.5 b) dB at half travel
    EXPECT_LT (std::abs (airLift), 1.0) << voicingName (current);
}

// Energy of the harmonics of f above its fundamental, relative to the fundamental, in dB.
double harmonicsDb (const std::vector<float>& y, double f, int start, int length, int firstHarmonic = 2)
{
    const double fundamental = amplitudeAt (y, f, rate, start, length);
    double sum = 0.0;
    // The sum stops below 0.48 of the sample rate, 23040 Hz here, to stay under the Nyquist
    // frequency: 200 Hz is followed up to its 115th harmonic at 23000 Hz.
    for (int h = firstHarmonic; h * f < 0.48 * rate; ++h)
    {
        const double a = amplitudeAt (y, h * f, rate, start, length);
        sum += a * a;
    }
    // The sum holds squared amplitudes, hence 10 * log10. The 1e-30 keeps the logarithm finite at
    // -300 dB when there are no harmonics; the fundamental must be present, since it is the
    // divisor.
    return 10.0 * std::log10 (sum / (fundamental * fundamental) + 1e-30);
}

TEST_P (EnhanceVoicings, ExciterAddsUpperHarmonics)
{
    const bool current = GetParam();
    const int length = (int) rate;
    // The current exciter adds even harmonics of 5 to 8 kHz, the legacy one odd harmonics of everything above
    // 3 kHz: either way 12 kHz is where the new harmonic lands.
    const double f = current ? 6000.0 : 4000.0;
    const auto x = sine (length, f, rate, 0.3);
    const float p = workingPosition (current);

    double db[2];
    for (int on = 0; on < 2; ++on)
    {
        EnhanceRig rig (rate, current);
        rig.set (exciterCore, on != 0 ? 1.0f : 0.0f);
        const auto r = rig.run (x, nullptr, p);
        ASSERT_TRUE (allFinite (r.wet[0]));
        db[on] = toDb (amplitudeAt (r.wet[0], 12000.0, rate, length / 2, length / 2) /
                       amplitudeAt (r.wet[0], f, rate, length / 2, length / 2));
    }
    EXPECT_GT (db[1], db[0] + 10.0) << voicingName (current);
    EXPECT_LT (db[1], -15.0) << voicingName (current);
}

TEST_P (EnhanceVoicings, ConsoleSaturatesGently)
{
    const bool current = GetParam();
    const int length = (int) rate;
    const double f = 200.0;
    const auto x = sine (length, f, rate, 0.2);
    const float p = workingPosition (current);

    double db[2], fundamentalDb[2], largest[2];
    for (int on = 0; on < 2; ++on)
    {
        EnhanceRig rig (rate, current);
        rig.set (consoleCore, on != 0 ? 1.0f : 0.0f);
        const auto r = rig.run (x, nullptr, p);
        ASSERT_TRUE (allFinite (r.wet[0]));
        db[on] = harmonicsDb (r.wet[0], f, length / 2, length / 2);
        fundamentalDb[on] = toDb (amplitudeAt (r.wet[0], f, rate, length / 2, length / 2) / 0.2);
        largest[on] = peak (r.wet[0], length / 2, length);
    }
    EXPECT_GT (db[1], db[0] + 6.0) << voicingName (current);
    EXPECT_LT (db[1], -10.0) << voicingName (current);
    EXPECT_NEAR (fundamentalDb[1], fundamentalDb[0], 4.0) << voicingName (current);
    EXPECT_LT (largest[1], 0.4) << voicingName (current);
}

// Onset peak over the sustained peak of each burst, averaged over the bursts, in dB.
double onsetToSustainDb (const std::vector<float>& y, double rate, double onMs, double offMs, int bursts)
{
    // With 40 ms on and 160 ms off at 48 kHz, a burst is 1920 samples in a period of 9600. The
    // onset window is its first 5 ms, 240 samples, and the sustain window its last 10 ms, 480
    // samples.
    const int on = (int) (onMs * 0.001 * rate), period = on + (int) (offMs * 0.001 * rate);
    const int onset = (int) (0.005 * rate), tail = (int) (0.01 * rate);
    double sum = 0.0;
    // The first burst meets cores that have seen no signal yet and is left out, so the mean
    // divides by bursts - 1 and needs at least two bursts.
    for (int b = 1; b < bursts; ++b)
    {
        const int start = b * period + 12;
        sum += toDb (peak (y, start, start + onset) / peak (y, start + on - tail, start + on));
    }
    return sum / (bursts - 1);
}

TEST_P (EnhanceVoicings, PunchLiftsTheOnsetsOfNotes)
{
    const bool current = GetParam();
    const auto x = toneBursts ((int) (2.0 * rate), 1000.0, rate, 0.3, 40.0, 160.0);

    double ratio[2];
    for (int on = 0; on < 2; ++on)
    {
        EnhanceRig rig (rate, current);
        rig.set (punchCore, on != 0 ? 1.0f : 0.0f);
        const auto r = rig.run (x, nullptr, 0.5f);
        ASSERT_TRUE (allFinite (r.wet[0]));
        ratio[on] = onsetToSustainDb (r.wet[0], rate, 40.0, 160.0, 10);
    }
    EXPECT_GT (ratio[1], ratio[0] + 2.0) << voicingName (current);
}

TEST_P (EnhanceVoicings, StaysFiniteAndBoundedOverTheTravelAndReturnsToSilence)
{
    const bool current = GetParam();
    const int length = (int) (0.5 * rate);
    const auto left = lcgNoiseRms (length, 0.3, 5u);
    const auto right = mix (lcgNoiseRms (length, 0.2, 9u), sine (length, 80.0, rate, 0.7));
    const std::vector<float> silence ((size_t) rate, 0.0f);

    for (float p : {0.02f, 0.3f, 0.5f, 0.8f, 1.0f})
        for (float amount : {0.0f, 1.0f, 1.5f})
        {
            EnhanceRig rig (rate, current);
            rig.setAll (amount);
            const auto loud = rig.run (left, &right, p);
            // The same rig goes on without a reset, so the silence meets filters, envelopes and
            // gains still charged by the loud part. Tails get the first half second to die away;
            // after that the output must stay below 1e-4, or -80 dB.
            const auto quiet = rig.run (silence, &silence, p);
            for (int c = 0; c < 2; ++c)
            {
                ASSERT_TRUE (allFinite (loud.wet[c]) && allFinite (loud.out[c])) << p << " " << amount;
                EXPECT_LT (peak (loud.wet[c], 0, length), 16.0) << p << " " << amount;
                EXPECT_LT (peak (loud.out[c], 0, length), 10.0) << p << " " << amount;
                EXPECT_LT (peak (quiet.out[c], (int) rate / 2, (int) rate), 1e-4) << p << " " << amount;
            }
        }
}

TEST_P (EnhanceVoicings, AMonoBlockLeavesTheSecondChannelAlone)
{
    const bool current = GetParam();
    EnhanceRig rig (rate, current);
    rig.setAll (1.0f);
    // The rig's run is bypassed here, so the test updates the controls and designs the filters
    // itself. Left out, the samples below would not be processed with the settings for position
    // 0.7.
    updateEnhanceControls (*rig.cores, 0.7f, rig.amounts, 13.0f, current);
    designEnhanceFilters (*rig.cores, 0.7f, rig.amounts);
    float in[2] = {0.5f, 0.0f}, dry[2] = {0.1f, 0.0f};
    float out[2] = {0.0f, 123.0f};
    for (int i = 0; i < 100; ++i)
    {
        if (current)
            processEnhanceCurrent (*rig.cores, in, dry, out, 1);
        else
            processEnhanceLegacy (*rig.cores, in, out, 1);
        ASSERT_EQ (out[1], 123.0f);
    }
}

TEST_P (EnhanceVoicings, AResetReturnsEveryMemoryToItsFreshState)
{
    const bool current = GetParam();
    EnhanceRig used (rate, current), fresh (rate, current);
    used.setAll (1.2f);
    fresh.setAll (1.2f);

    // Loud noise, then 16 silent samples so that both dry rings hold the same zeros.
    auto noise = lcgNoiseRms ((int) (0.3 * rate), 0.4, 17u);
    noise.insert (noise.end(), 16, 0.0f);
    used.run (noise, &noise, 0.9f);
    resetEnhanceCores (*used.cores);

    // The engine's designs follow its inputs only every 64 samples; start both from the same design.
    for (auto* rig : {&used, &fresh})
    {
        // Passing the controls and calling update at once gives both engines the design for 0.9.
        // lastControl takes the same position that the runs below use, so the two rigs enter run
        // alike.
        updateEnhanceControls (*rig->cores, 0.9f, rig->amounts, rig->revision, current);
        rig->cores->engine.update();
        rig->lastControl = 0.9f;
    }

    const auto left = sine (4096, 330.0, rate, 0.4), right = sine (4096, 440.0, rate, 0.3);
    const auto a = used.run (left, &right, 0.9f);
    const auto b = fresh.run (left, &right, 0.9f);
    for (int c = 0; c < 2; ++c)
        for (size_t n = 0; n < left.size(); ++n)
            ASSERT_EQ (a.out[c][n], b.out[c][n]) << voicingName (current) << " " << c << " " << n;
}

INSTANTIATE_TEST_SUITE_P (Voicings, EnhanceVoicings, ::testing::Bool(),
                          [] (const auto& info) { return std::string (voicingName (info.param)); });

TEST (EnhanceControls, TheSecondHalfTermsStayAtZeroUpToHalfTravel)
{
    EnhanceCores cores;
    prepareEnhanceCores (cores, rate);
    const float amounts[10] = {1, 1, 1, 1, 1, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
    for (bool current : {false, true})
    {
        for (float p : {0.0f, 0.2f, 0.5f})
        {
            // The cores are reused across voicings. The legacy pass ends at 0.75 with nonzero
            // terms, so the first zeros of the current pass also show that an update replaces old
            // values.
            updateEnhanceControls (cores, p, amounts, 13.0f, current);
            EXPECT_EQ (cores.params.consoleWarmth, 0.0f) << p;
            EXPECT_EQ (cores.params.airExpansion, 0.0f) << p;
            EXPECT_EQ (cores.params.glueExponent, 0.0f) << p;
        }
        // At 0.75 the second-half term is 2 * 0.75 - 1 = 0.5. Times the amount of 1.5 this makes a
        // warmth of 0.75 and a glue exponent of 0.6 * 0.75 = 0.45 for legacy or 0.27 * 0.75 =
        // 0.2025 for current.
        updateEnhanceControls (cores, 0.75f, amounts, 13.0f, current);
        EXPECT_NEAR (cores.params.consoleWarmth, 0.75f, 1e-6f);
        EXPECT_NEAR (cores.params.glueExponent, (current ? 0.27f : 0.6f) * 0.5f * 1.5f, 1e-6f);
        EXPECT_EQ (cores.params.glueLimit, current ? 2.0f : 4.0f);
    }

    // Output gain: legacy +1 dB at half travel and -1 dB at the end, current +1.5 and +2 dB.
    const struct
    {
        bool current;
        float p;
        float db;
    } gains[] = {{false, 0.5f, 1.0f}, {false, 1.0f, -1.0f}, {true, 0.5f, 1.5f}, {true, 1.0f, 2.0f}, {true, 0.0f, 0.0f}};
    for (const auto& g : gains)
    {
        updateEnhanceControls (cores, g.p, amounts, 13.0f, g.current);
        EXPECT_NEAR (20.0f * std::log10 (cores.outputGain), g.db, 1e-4f) << g.current << " " << g.p;
    }
}

TEST (EnhanceControls, ConsoleAtZeroStillPassesThroughAUnitySlopeTanh)
{
    EnhanceCores cores;
    prepareEnhanceCores (cores, rate);
    const float amounts[10] = {};
    updateEnhanceControls (cores, 0.3f, amounts, 13.0f, false);
    EXPECT_EQ (cores.params.consoleDrive, 1.0f);
    // A plain tanh (x + 0.36) would be about 0.345 at zero with a slope of about 0.88. The checks
    // below ask for 0 and 1, so the curve has to make up for both effects of the bias.
    EXPECT_NEAR (cores.params.consoleBias, 0.36f, 1e-6f);
    EXPECT_EQ (cores.params.consoleBlend, 0.0f);

    // Slope at zero is 1 and the curve passes through zero.
    EXPECT_EQ (cores.console.curve (0.0), 0.0);
    EXPECT_NEAR ((cores.console.curve (1e-6) - cores.console.curve (-1e-6)) / 2e-6, 1.0, 1e-6);
}

TEST (EnhanceGains, PunchNeverExceedsTwoAndGlueNeverExceedsItsLimit)
{
    EnhanceCores cores;
    prepareEnhanceCores (cores, rate);
    cores.params.punchExponent = 1.35f;
    float out[2] = {1.0f, 1.0f};
    float largestPunch = 0.0f;
    for (int n = 0; n < 4800; ++n)
    {
        out[0] = out[1] = 1.0f;
        largestPunch = std::max (largestPunch, punchTransientGain (cores, out, 2, n < 2400 ? 0.0f : 1.0f));
    }
    // The step from silence pushes the gain against its ceiling. Equality demands both that 2 is
    // reached and that it is not passed.
    EXPECT_EQ (largestPunch, 2.0f);

    // The pairs are the full-travel values at an amount of 1.5: 0.6 * 1.5 = 0.9 with limit 4 for
    // legacy, 0.27 * 1.5 = 0.405 with limit 2 for current.
    for (const auto& [exponent, limit] : {std::pair{0.9f, 4.0f}, std::pair{0.405f, 2.0f}})
    {
        EnhanceBank bank;
        bank.design (rate, 250.0, 600.0, 4000.0, 3000.0, 12000.0);
        bank.reset();
        EnhanceParams params;
        params.glueExponent = exponent;
        params.glueLimit = limit;
        float largestGlue = 0.0f, tailGlue = 0.0f;
        for (int n = 0; n < 48000; ++n)
        {
            // A loud second, then a slowly fading tail: the glue lifts the tail up to its limit.
            float sample[2] = {n < 24000 ? 0.8f : 0.8f * std::exp (-(n - 24000) / 2400.0f), 0.0f};
            const float g = applyGlueGain (bank, params, sample, 2);
            largestGlue = std::max (largestGlue, g);
            // 6000 samples into the fade the input is down to 0.8 * exp (-2.5), about 0.066. The
            // gain has to be above 1 there, otherwise a glue that did nothing would also satisfy
            // the limit check.
            if (n == 30000)
                tailGlue = g;
        }
        EXPECT_LE (largestGlue, limit);
        EXPECT_GT (tailGlue, 1.1f);
    }
}

TEST (EnhanceGains, ASteadyToneSettlesTheTransientAndGlueGainsAtOne)
{
    EnhanceCores cores;
    prepareEnhanceCores (cores, rate);
    cores.params.punchExponent = 1.0f;
    cores.params.glueExponent = 0.6f;
    float punchGain = 0.0f, glueGain = 0.0f;
    for (int n = 0; n < 96000; ++n)
    {
        // The input is a constant, held for two seconds so that the detectors can settle. The
        // exponents are set above because any ratio to the power of 0 is 1, which would make the
        // result say nothing.
        float out[2] = {0.5f, 0.5f};
        glueGain = applyGlueGain (cores.bank, cores.params, out, 2);
        punchGain = punchTransientGain (cores, out, 2, 0.5f);
    }
    EXPECT_NEAR (punchGain, 1.0f, 1e-4f);
    EXPECT_NEAR (glueGain, 1.0f, 1e-4f);
}

} // namespace
