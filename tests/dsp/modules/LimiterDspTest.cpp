/*
 * Runs the limiter on synthetic signals and checks true peak, latency, bypass, mode switching,
 * levels, mix, metering, the display tap and reset. The usual path is to prepare a limiter, render
 * a buffer in place block by block with settings from limiterSlot, then measure it or compare it
 * with a copy of the input shifted by getLatencySamples. The limiter carries its delayed signal
 * from block to block, so blocks must go in order, and a test that needs a clean start takes its
 * own instance. The last test drives LimiterCore directly, with the same signal cut into blocks of
 * different lengths.
 */
#include "DynamicsTestTools.h"
#include "TestSignals.h"
#include "TruePeakTools.h"

#include "dsp/base/MixHelpers.h"
#include "dsp/modules/LimiterDsp.h"
#include "engine/runtime/LappedRingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr int blockSize = 256;

using enum LimiterDsp::Param;

using Changes = std::vector<std::pair<int, float>>;

// Starts from the module's default parameters and overwrites only the listed ones, so a test names
// just what it depends on. If an index is listed twice, the later value wins. The v13 flag goes
// into the slot's behaviour and not into its parameters; it is on unless a test turns it off.
SlotRecord limiterSlot (const Changes& changes = {}, bool v13 = true)
{
    auto slot = dyntest::slotOf (ModuleType::limiter);
    slot.behaviour = slotBehaviourFor ({.slotV13 = v13});
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

// Copies the channel, so the result stays valid and unchanged when the buffer is processed later.
std::vector<float> channelOf (const juce::AudioBuffer<float>& b, int channel)
{
    return std::vector<float> (b.getReadPointer (channel), b.getReadPointer (channel) + b.getNumSamples());
}

enum class Signal
{
    hotNoise,     // noise band-limited to 0.45 x the rate, driven 12 dB over
    hiddenOvers,  // a quarter-rate sine whose samples stay under the ceiling while its peaks do not
    bursts,       // loud sine bursts at low, mid and high frequencies with gaps between
    midSideNoise, // hot noise handed over as mid and side
    bassOnset     // bass tones starting out of silence, driven 24 dB over
};

// Audio as it leaves an anti-aliasing filter. (Noise reaching up to the Nyquist rate hides inter-sample peaks
// that the limiter's 32-tap true-peak interpolator cannot see; real converters leave nothing up there.)
juce::AudioBuffer<float> bandLimitedNoise (int total, std::uint32_t seed, int channels = 2)
{
    // The noise peaks near 0.9 before filtering, so a test that wants heavy limiting has to add
    // drive through the input parameter.
    auto noise = dyntest::lcgNoiseFloatBuffer (channels, total, seed, 0.9f);
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto filtered = peaktest::bandLimited (channelOf (noise, ch), 0.45);
        // Copies total samples, so the filter must return at least as many as it was given.
        noise.copyFrom (ch, 0, filtered.data(), total);
    }
    return noise;
}

const char* signalName (Signal s)
{
    switch (s)
    {
        case Signal::hotNoise:
            return "HotNoise";
        case Signal::hiddenOvers:
            return "HiddenOvers";
        case Signal::bursts:
            return "Bursts";
        case Signal::midSideNoise:
            return "MidSideNoise";
        case Signal::bassOnset:
            return "BassOnset";
    }
    return "";
}

struct PeakCase
{
    double rate;
    Signal signal;
    float ceilingDb;
    // Passed on as the v13 flag of limiterSlot, so each signal is tested with both behaviours.
    bool correction;
};

// Gives names such as "HotNoiseAt44100Ceiling1V13". The ceiling is negated because GoogleTest
// allows no minus sign in a name, and its fraction is cut off, so two ceilings that differ only
// behind the decimal point would collide.
std::string peakCaseName (const ::testing::TestParamInfo<PeakCase>& info)
{
    const auto& c = info.param;
    return signalName (c.signal) + std::string ("At") + std::to_string ((int) c.rate) + "Ceiling" +
           std::to_string ((int) -c.ceilingDb) + (c.correction ? "V13" : "");
}

// Builds 1.5 seconds of stereo signal. The ceiling matters only to the hidden overs, whose
// amplitude has to be placed relative to it; the other signals have fixed levels and get over the
// ceiling by their own amplitude or by the drive the test adds.
juce::AudioBuffer<float> makeSignal (Signal s, double rate, float ceilingDb)
{
    const int total = (int) (1.5 * rate);
    const double ceiling = testsig::dbToGain (ceilingDb);

    switch (s)
    {
        case Signal::hotNoise:
        case Signal::midSideNoise:
            return bandLimitedNoise (total, 17u);

        // With an amplitude of 1.3 times the ceiling the samples reach only about 0.92 of it,
        // while the waveform between them goes 2.3 dB over. A detector that looked at the samples
        // alone would find nothing to limit.
        case Signal::hiddenOvers:
        {
            // At fs/4 with a 45 degree phase every sample sits at 0.707 of the peak.
            auto b = dyntest::sineBuffer (2, total, rate / 4.0, rate, (float) (1.3 * ceiling), dyntest::pi / 4.0);
            return b;
        }

        case Signal::bassOnset:
        {
            // The low-frequency correction's slow follower lags such an onset; it must not carry the bass over.
            juce::AudioBuffer<float> b (2, total);
            b.clear();
            // The second tone does not continue the phase of the first. The change comes 0.65 s
            // after the onset, where the 50 Hz sine has done 32.5 cycles and is at zero, while the
            // 31 Hz sine has done 20.15 cycles and stands at about 0.81. The limiter therefore
            // meets a step in the middle of loud bass as well as the onset out of silence.
            const int start = (int) (0.25 * rate), second = (int) (0.9 * rate);
            for (int i = start; i < total; ++i)
            {
                const double t = (double) (i - start) / rate;
                const double tone =
                    i < second ? std::sin (2.0 * dyntest::pi * 50.0 * t) : std::sin (2.0 * dyntest::pi * 31.0 * t);
                b.setSample (0, i, (float) (0.7 * tone));
                b.setSample (1, i, (float) (0.5 * tone));
            }
            return b;
        }

        case Signal::bursts:
        {
            juce::AudioBuffer<float> b (2, total);
            b.clear();
            const double frequencies[] = {80.0, 1500.0, 0.37 * rate};
            // The bursts start at 0, 0.45 and 0.9 s and the last ends at 1.1 s, inside the 1.5 s
            // buffer. The gaps let the gain recover, so each burst is a new attack. Adding ch to
            // the phase shifts the right channel by one radian, so the two channels do not peak on
            // the same sample.
            const int length = (int) (0.2 * rate), gap = (int) (0.25 * rate);
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < length; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        b.setSample (ch, k * (length + gap) + i,
                                     (float) (2.0 * std::sin (2.0 * dyntest::pi * frequencies[k] * i / rate + ch)));
            return b;
        }
    }
    return {};
}

class LimiterDspTruePeak : public ::testing::TestWithParam<PeakCase>
{
};

// Whatever goes in, the output's true peak, read at 4x, stays at the ceiling, within the 0.1 dB an 8-phase
// estimate can miss between its phases near 0.4 x the rate.
TEST_P (LimiterDspTruePeak, NeverExceedsTheCeiling)
{
    const auto c = GetParam();
    LimiterDsp limiter;
    limiter.prepare (c.rate, blockSize);

    auto signal = makeSignal (c.signal, c.rate, c.ceilingDb);
    // For this signal the limiter works on a block in mid/side form and is told so by the flag
    // given to render. The opposite conversion has to follow before measuring, because the ceiling
    // is checked on the channels that come out of it, not on mid and side.
    const bool midSide = c.signal == Signal::midSideNoise;
    if (midSide)
        decodeMidSide (signal, signal.getNumSamples());

    // The hidden overs and the bursts already exceed the ceiling by themselves and get no drive.
    // For the bass, 24 dB is a factor of about 15.8, which lifts the left channel's 0.7 to about
    // 11.
    const float drive = c.signal == Signal::bassOnset ? 24.0f : c.signal == Signal::hotNoise || midSide ? 12.0f : 0.0f;
    dyntest::render (limiter, signal, limiterSlot ({{ceilingParam, c.ceilingDb}, {inputParam, drive}}, c.correction),
                     blockSize, midSide);

    if (midSide)
        encodeMidSide (signal, signal.getNumSamples());

    // Has to come before the peaks are compared: std::max (louder, peak) keeps the old value when
    // peak is NaN, so a broken channel would not show in louder.
    ASSERT_TRUE (dyntest::allFinite (signal));
    const double ceiling = testsig::dbToGain (c.ceilingDb);
    double louder = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double peak = peaktest::truePeak4x (channelOf (signal, ch), 0, signal.getNumSamples());
        EXPECT_LE (dyntest::toDb (peak / ceiling), 0.1) << "channel " << ch;
        louder = std::max (louder, peak);
    }
    // Only the louder channel must come close to the ceiling. In the bass signal the right channel
    // is fed at 0.5 against 0.7 and may rightly stay lower.
    EXPECT_GT (dyntest::toDb (louder / ceiling), -1.5); // it limits, it does not duck
}

// Three rates, five signals, two ceilings and two behaviours make 60 cases.
std::vector<PeakCase> peakCases()
{
    std::vector<PeakCase> cases;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (auto s : {Signal::hotNoise, Signal::hiddenOvers, Signal::bursts, Signal::midSideNoise, Signal::bassOnset})
            for (float ceiling : {-1.0f, -6.0f})
                for (bool correction : {false, true})
                    cases.push_back ({rate, s, ceiling, correction});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Signals, LimiterDspTruePeak, ::testing::ValuesIn (peakCases()), peakCaseName);

// The pair holds the sample rate and the latency expected at it, in samples.
class LimiterDspLatency : public ::testing::TestWithParam<std::pair<double, int>>
{
};

// 2 ms of lookahead plus the detector's 15 samples, processed and bypassed alike.
TEST_P (LimiterDspLatency, ImpulseArrivesAtTheStatedLatency)
{
    const auto [rate, expected] = GetParam();

    for (const bool bypassed : {false, true})
    {
        LimiterDsp limiter;
        limiter.prepare (rate, blockSize);
        EXPECT_EQ (limiter.getLatencySamples(), expected);

        // 4096 is exactly 16 blocks of 256. The loop below always wraps a full block, so a length
        // that is not a multiple would run past the end.
        juce::AudioBuffer<float> signal (2, 4096);
        signal.clear();
        // At 0.25 the impulse is far below the ceiling, so the gain stays at 1 and the comparison
        // can be exact. The opposite signs would expose swapped or mixed channels.
        signal.setSample (0, 1000, 0.25f);
        signal.setSample (1, 1000, -0.25f);

        ProcessContext ctx;
        const auto slot = limiterSlot();
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            // Refers to the signal's own memory instead of copying it, so the limiter writes its
            // result straight into signal.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
            if (bypassed)
                limiter.processBypassed (block, ctx);
            else
                limiter.process (block, slot, ctx);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (signal.getSample (ch, i), i == 1000 + expected ? (ch == 0 ? 0.25f : -0.25f) : 0.0f)
                    << "bypassed " << bypassed << " channel " << ch << " sample " << i;
    }
}

// The expected values are the lookahead in whole samples plus 15: 88 + 15 = 103 at 44.1 kHz, 96 +
// 15 = 111 at 48 kHz and 192 + 15 = 207 at 96 kHz.
INSTANTIATE_TEST_SUITE_P (Rates, LimiterDspLatency,
                          ::testing::Values (std::pair{44100.0, 103}, std::pair{48000.0, 111}, std::pair{96000.0, 207}),
                          [] (const auto& info) { return std::to_string ((int) info.param.first); });

// The chain's way of bypassing: processBypassed while off, resetForBypass when it comes back on.
struct BypassPattern
{
    LimiterDsp limiter;
    bool wasBypassed = false;

    void run (juce::AudioBuffer<float>& block, const SlotRecord& slot, bool bypassed, bool midSide)
    {
        ProcessContext ctx;
        ctx.midSide = midSide;
        if (bypassed)
        {
            limiter.processBypassed (block, ctx);
        }
        else
        {
            // The reset belongs only to the first processed block after a bypassed stretch and
            // must come before process. Between two processed blocks it would throw away state
            // that is still in use.
            if (wasBypassed)
                limiter.resetForBypass();
            limiter.process (block, slot, ctx);
        }
        wasBypassed = bypassed;
    }
};

TEST (LimiterDspBypass, SwitchingBypassKeepsTheOutputTimeAligned)
{
    for (const bool midSide : {false, true})
    {
        BypassPattern rig;
        rig.limiter.prepare (48000.0, blockSize);
        const int delay = rig.limiter.getLatencySamples();

        // At 0.3 the noise stays under the ceiling, so processed and bypassed blocks must both
        // give the plain delayed input, and any slip in time at a switch shows as a difference.
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 64 * blockSize, 23u, 0.3f);
        const juce::AudioBuffer<float> input (signal);
        const auto slot = limiterSlot();

        for (int b = 0; b < 64; ++b)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
            // The two conditions give bypassed stretches of different lengths: blocks 3 to 5 are
            // three in a row, 9 to 12 are four, and block 19 stands alone between processed ones.
            rig.run (block, slot, (b / 3) % 2 == 1 || b % 7 == 5, midSide);
        }

        // The first delay samples come from before the signal began and have no input sample to be
        // compared with.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = delay; i < signal.getNumSamples(); ++i)
                ASSERT_NEAR (signal.getSample (ch, i), input.getSample (ch, i - delay), 1e-6f)
                    << "mid/side " << midSide << " channel " << ch << " sample " << i;
    }
}

TEST (LimiterDspBypass, BypassedBlocksReportNoReduction)
{
    LimiterDsp limiter;
    limiter.prepare (48000.0, blockSize);
    // A peak of 2.0 is about 7 dB over the ceiling of -1 dB. One block of 256 samples outlasts the
    // 111 samples of latency, so the meter has something to show after a single call.
    auto loud = dyntest::sineBuffer (2, blockSize, 1000.0, 48000.0, 2.0f);
    ProcessContext ctx;
    limiter.process (loud, limiterSlot(), ctx);
    EXPECT_GT (limiter.getMeter(), 3.0f);
    limiter.processBypassed (loud, ctx);
    // The reading must drop to exactly 0 at once; the value left by the processed block would
    // otherwise stay on display during bypass.
    EXPECT_EQ (limiter.getMeter(), 0.0f);
}

// A switch to "CLIP (LEGACY)" and back crossfades over 10 ms; no sample steps further than either mode does.
TEST (LimiterDspMode, ModeSwitchCrossfadesWithoutAClick)
{
    const double rate = 48000.0;
    LimiterDsp limiter;
    limiter.prepare (rate, blockSize);

    const int half = (int) (0.5 * rate);
    auto signal = dyntest::sineBuffer (2, 3 * half, 500.0, rate, 2.0f);
    ProcessContext ctx;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        // The 72000 samples are 281 full blocks and a rest of 64, so the last block must be cut
        // short.
        const int n = std::min (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, n);
        // The mode is chosen once per block by its first sample, so a switch takes effect at the
        // first block boundary after the half-second mark and not on the mark itself.
        const bool clip = start >= half && start < 2 * half;
        limiter.process (block, limiterSlot ({{modeParam, clip ? 1.0f : 0.0f}}), ctx);
    }

    const auto jumpOver = [&] (int from, int to) { return testsig::largestJump (signal, 0, from + 1, to); };

    // The steady stretches begin 0.2 s after a switch, when the crossfade and the gain have
    // settled, and end 0.05 s before the next one. The windows around the switches reach 0.05 s to
    // each side, enough for the 10 ms fade and the latency.
    const int settle = (int) (0.2 * rate), around = (int) (0.05 * rate);
    const float steadyLimit = jumpOver (settle, half - around);
    const float steadyClip = jumpOver (half + settle, 2 * half - around);
    const float steady = std::max (steadyLimit, steadyClip);
    // Finds the block boundary where the mode really changes: 24000 / 256 is 93 in whole blocks,
    // so the switch comes at 94 * 256 = 24064, and the way back at 188 * 256 = 48128. This holds
    // because neither mark falls on a block boundary; if one did, the result would be a block
    // late.
    const int switchIn = (half / blockSize + 1) * blockSize, switchOut = (2 * half / blockSize + 1) * blockSize;
    EXPECT_LE (jumpOver (switchIn - around, switchIn + around), 1.02f * steady);
    EXPECT_LE (jumpOver (switchOut - around, switchOut + around), 1.02f * steady);
    // Without this the test would also pass if the mode parameter had no effect.
    EXPECT_GT (steadyClip, 1.3f * steadyLimit); // the two modes do shape the sine differently
}

TEST (LimiterDspMode, ClipModePassesMaterialUnderTheKneeAndMetersOnlyTheClip)
{
    const double rate = 48000.0;
    const float ceiling = (float) testsig::dbToGain (-1.0);

    LimiterDsp quiet;
    quiet.prepare (rate, blockSize);
    // At 0.64 of the ceiling the sine is in the range that clip mode leaves unaltered, so the
    // comparison below asks for bit-exact samples, only delayed.
    auto signal = dyntest::sineBuffer (2, (int) rate, 700.0, rate, 0.64f * ceiling);
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (quiet, signal, limiterSlot ({{modeParam, 1.0f}}), blockSize);
    const int delay = quiet.getLatencySamples();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = delay; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i - delay)) << ch << " " << i;
    EXPECT_EQ (quiet.getMeter(), 0.0f);

    LimiterDsp loud;
    loud.prepare (rate, blockSize);
    auto hot = dyntest::sineBuffer (2, (int) rate, 700.0, rate, 2.0f);
    dyntest::render (loud, hot, limiterSlot ({{modeParam, 1.0f}}), blockSize);
    // Checked over the whole output including the start, since a clip has no attack during which a
    // peak could pass. The meter is then compared with the second half only, about 7 dB for 2.0
    // against 0.89.
    EXPECT_LE (dyntest::peak (hot, 0), ceiling);
    // The clip's own reduction: 2.0 against a shade under the ceiling.
    EXPECT_NEAR (loud.getMeter(), dyntest::toDb (2.0 / dyntest::peak (hot, 0, (int) rate / 2)), 0.05);
}

TEST (LimiterDspLevels, ZeroDbSineAgainstMinusOneIsReducedByAboutOneDecibel)
{
    const double rate = 48000.0;
    LimiterDsp limiter;
    limiter.prepare (rate, blockSize);
    auto signal = dyntest::sineBuffer (2, (int) rate, 997.0, rate, 1.0f);
    dyntest::render (limiter, signal, limiterSlot(), blockSize);

    EXPECT_LE (dyntest::peak (signal, 0), (float) testsig::dbToGain (-1.0));
    // The lower bound looks at the second half only, after the gain has settled. Together with the
    // upper bound it pins the peak between -1.1 and -1 dB, and the meter must show that same
    // decibel.
    EXPECT_GT (dyntest::peak (signal, 0, (int) rate / 2), (float) testsig::dbToGain (-1.1));
    EXPECT_NEAR (limiter.getMeter(), 1.0f, 0.1f);
}

TEST (LimiterDspLevels, CeilingAndInputStayWithinTheirRanges)
{
    const double rate = 48000.0;
    struct Case
    {
        float ceilingDb, inputDb;
        double amplitude, expectedPeakDb;
    };
    // Each case shows a limit or the plain gain by its output peak. A ceiling of -24 dB is held at
    // -12. An input of -12 dB is held at 0, so 0.25 comes out unchanged. An input of 12 dB is in
    // range and lifts -20 dB to -8. An input of 60 dB is held at 36, so -60 dB ends at -24.
    for (const auto& c : {Case{-24.0f, 0.0f, 1.0, -12.0}, Case{0.0f, -12.0f, 0.25, dyntest::toDb (0.25)},
                          Case{0.0f, 12.0f, 0.1, dyntest::toDb (0.1) + 12.0}, Case{0.0f, 60.0f, 0.001, -60.0 + 36.0}})
    {
        LimiterDsp limiter;
        limiter.prepare (rate, blockSize);
        auto signal = dyntest::sineBuffer (2, (int) rate, 440.0, rate, (float) c.amplitude);
        dyntest::render (limiter, signal, limiterSlot ({{ceilingParam, c.ceilingDb}, {inputParam, c.inputDb}}),
                         blockSize);
        EXPECT_NEAR (dyntest::toDb (dyntest::peak (signal, 0, (int) rate / 2)), c.expectedPeakDb, 0.05)
            << c.ceilingDb << " " << c.inputDb;
    }
}

TEST (LimiterDspMix, MixZeroIsTheInputDelayedAndHalfMixIsHalfway)
{
    for (const bool midSide : {false, true})
    {
        LimiterDsp limiter;
        limiter.prepare (48000.0, blockSize);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 48000, 29u, 0.9f);
        const juce::AudioBuffer<float> input (signal);
        // The 12 dB of input drive must not reach the dry signal, or the output at mix 0 would be
        // louder than the input.
        dyntest::render (limiter, signal, limiterSlot ({{mixParam, 0.0f}, {inputParam, 12.0f}}), blockSize, midSide);

        const int delay = limiter.getLatencySamples();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = delay; i < signal.getNumSamples(); ++i)
                ASSERT_NEAR (signal.getSample (ch, i), input.getSample (ch, i - delay), 1e-6f)
                    << "mid/side " << midSide << " channel " << ch << " sample " << i;
        // The meter shows what the limiter takes off the wet signal, even while none of it is
        // heard.
        EXPECT_GT (limiter.getMeter(), 6.0f);
    }

    LimiterDsp wet, half;
    wet.prepare (48000.0, blockSize);
    half.prepare (48000.0, blockSize);
    auto a = dyntest::lcgNoiseFloatBuffer (2, 48000, 31u, 0.9f);
    // Both limiters need the same input, and a is overwritten by the first render, so the copy has
    // to be made before it.
    auto b = a;
    const juce::AudioBuffer<float> input (a);
    dyntest::render (wet, a, limiterSlot ({}, false), blockSize);
    dyntest::render (half, b, limiterSlot ({{mixParam, 0.5f}}, false), blockSize);
    const int delay = wet.getLatencySamples();
    // The dry half must be delayed by the latency as well, or the two halves would be out of step
    // and colour the sound. Only the second half of the signal is compared, after the start has
    // passed.
    for (int i = 24000; i < 48000; ++i)
        ASSERT_NEAR (b.getSample (0, i), 0.5f * (a.getSample (0, i) + input.getSample (0, i - delay)), 1e-5f) << i;
}

TEST (LimiterDspMono, OneChannelIsLimitedOnItsOwn)
{
    const double rate = 48000.0;
    LimiterDsp limiter;
    limiter.prepare (rate, blockSize);
    // Uses a one-channel buffer, so the detector and gain have to work without reading a second
    // channel.
    auto signal = bandLimitedNoise ((int) rate, 37u, 1);
    dyntest::render (limiter, signal, limiterSlot ({{inputParam, 12.0f}}), blockSize);

    ASSERT_TRUE (dyntest::allFinite (signal));
    const double peak = peaktest::truePeak4x (channelOf (signal, 0), 0, signal.getNumSamples());
    EXPECT_LE (dyntest::toDb (peak / testsig::dbToGain (-1.0)), 0.1);
    EXPECT_GT (limiter.getMeter(), 6.0f);
}

// The limiter writes its tap itself, sample by sample: one frame per 4 ms while a reader listens, nothing otherwise.
TEST (LimiterDspTap, FramesCarryPeaksReductionAndTruePeaksWhileAReaderListens)
{
    const double rate = 48000.0;
    LimiterDsp limiter;
    limiter.prepare (rate, 480);
    const auto slot = limiterSlot ({{inputParam, 6.0f}});

    // Rendered with no reader attached: the frame counter and all lanes must stay at zero.
    auto before = dyntest::lcgNoiseFloatBuffer (2, 48000, 41u, 0.9f);
    dyntest::render (limiter, before, slot, 480);
    EXPECT_EQ (limiter.tap.framesWritten(), 0u);
    for (int lane = 0; lane < DynTap::numLanes; ++lane)
        for (int i = 0; i < DynTap::laneSize; ++i)
            ASSERT_EQ (limiter.tap.lanes[lane][i], 0.0f);

    limiter.tap.attachReader();
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 48000, 43u, 0.9f);
    dyntest::render (limiter, signal, slot, 480);
    // 4 ms are 192 samples at 48 kHz, and 48000 / 192 = 250. The count starts with the attached
    // reader, since the first render added nothing.
    EXPECT_EQ (limiter.tap.framesWritten(), 250u);

    const float ceiling = (float) testsig::dbToGain (-1.0);
    float largestReduction = 0.0f;
    for (std::uint32_t f = 1; f < 250; ++f)
    {
        // Frames are numbered on without end while the lanes are rings, so the mask turns the
        // frame number into a position.
        const auto at = f & DynTap::laneMask;
        // The input lane is taken after the drive: noise near 0.9 doubled by 6 dB gives peaks near
        // 1.8.
        EXPECT_GT (limiter.tap.lanes[DynTap::inputPeakLane][at], 1.0f) << f; // the driven input
        EXPECT_LE (limiter.tap.lanes[DynTap::outputPeakLeftLane][at], ceiling * 1.0001f) << f;
        EXPECT_LE (limiter.tap.lanes[DynTap::outputPeakRightLane][at], ceiling * 1.0001f) << f;
        // The peak between samples may read 2 percent over the ceiling, about 0.17 dB, but never
        // below the sample peak of the same frame, as the next check shows on the right channel.
        EXPECT_LE (limiter.tap.lanes[DynTap::truePeakLeftLane][at], ceiling * 1.02f) << f;
        EXPECT_GE (limiter.tap.lanes[DynTap::truePeakRightLane][at], limiter.tap.lanes[DynTap::outputPeakRightLane][at])
            << f;
        largestReduction = std::max (largestReduction, limiter.tap.lanes[DynTap::gainReductionLane][at].load());
    }
    EXPECT_GT (largestReduction, 4.0f);
    // The meter's last reading cannot be larger than the largest reduction seen in the frames; the
    // small margin covers rounding.
    EXPECT_GE (largestReduction, limiter.getMeter() - 1e-4f);
    limiter.tap.detachReader();
}

// The limiter writes its frames itself: a card the audio thread laps gets whole ones or none.
TEST (LimiterDspTap, AReaderTheWriterLapsGetsWholeFramesOrNone)
{
    constexpr int frameLength = 8; // 4 ms at 2 kHz
    // Adapts the limiter to the shared ring test. At this rate each writeFrame call processes
    // exactly one frame's worth of samples, so the frame counter moves on by one per call and the
    // frame number can set the level that the frame carries.
    struct Lapped final : laptest::LappedRing
    {
        LimiterDsp limiter;
        SlotRecord slot = limiterSlot ({{inputParam, 6.0f}});
        juce::AudioBuffer<float> block{2, frameLength};

        Lapped()
        {
            limiter.prepare (2000.0, frameLength);
            limiter.tap.attachReader();
        }
        int laneCount() const override { return DynTap::numLanes; }
        std::uint32_t ringSize() const override { return DynTap::laneSize; }
        std::uint32_t published() const override { return limiter.tap.framesWritten(); }
        void writeFrame (std::uint32_t frame) override
        {
            const float level = 2.0f * laptest::levelOf (frame); // up to 0 dBFS, driven 6 dB past the ceiling
            for (int i = 0; i < frameLength; ++i)
            {
                // Each block reaches the full level on both channels, on the left at sample 0 and
                // on the right at sample 1, so the peaks of a frame follow from its level alone.
                block.setSample (0, i, i % 3 == 0 ? level : -0.5f * level);
                block.setSample (1, i, i % 2 == 0 ? 0.7f * level : -level);
            }
            limiter.record = slot;
            limiter.process (block, slot, ProcessContext{});
        }
        bool readFrame (std::uint32_t frame, float* out) const override
        {
            return laptest::readInto (limiter.tap, frame, out);
        }
    };

    // The factory makes a new object for each call, so no limiter or ring is carried over from one
    // run to the next.
    laptest::expectWholeFramesWhileLapped ([] { return std::make_unique<Lapped>(); }, 16 * DynTap::laneSize);
}

TEST (LimiterDspState, SilenceStaysExactSilenceAndAResetStartsAfresh)
{
    const double rate = 48000.0;
    LimiterDsp used, fresh;
    used.prepare (rate, blockSize);
    fresh.prepare (rate, blockSize);

    auto loud = dyntest::lcgNoiseFloatBuffer (2, 24000, 47u, 0.9f);
    // Loud, heavily driven noise fills the delay and pulls the gain far down, so anything that
    // reset leaves behind would change the next output.
    dyntest::render (used, loud, limiterSlot ({{inputParam, 18.0f}}), blockSize);
    used.reset();

    auto a = dyntest::sineBuffer (2, 24000, 300.0, rate, 0.5f);
    auto b = a;
    dyntest::render (used, a, limiterSlot(), blockSize);
    dyntest::render (fresh, b, limiterSlot(), blockSize);
    // The comparison is exact: after a reset the limiter must match one that has only been
    // prepared, from the very first sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
}
} // namespace

// Without the correction the core runs its true-peak detectors ahead over chunks of the block. Whatever the
// block length, against chunks and their ends, the output must be what one sample at a time gives, to the
// bit: stereo, mono, mid/side and driven, through loud and quiet runs so the detectors keep switching
// between their quick path and the interpolation.
TEST (LimiterCoreBlocks, OutputDoesNotDependOnTheBlockLength)
{
    struct Case
    {
        const char* name;
        int channels;
        bool midSide;
        float input;
        float ceiling;
    };
    const Case cases[] = {
        {"stereo", 2, false, 0.0f, -1.0f},          {"stereo, driven", 2, false, 12.0f, -3.0f},
        {"mid/side, driven", 2, true, 6.0f, -1.0f}, {"mono", 1, false, 0.0f, -1.0f},
        {"mono, driven", 1, false, 9.0f, -6.0f},
    };
    constexpr int total = 3000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto signal = bandLimitedNoise (total, 41u, c.channels);
        // Alternates 350 loud and 350 quiet samples. The change-overs fall at different places
        // within a block for each block length tested.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < total; ++i)
                signal.setSample (ch, i, signal.getSample (ch, i) * (i % 700 < 350 ? 1.5f : 0.05f));

        LimiterSettings settings;
        settings.ceiling = c.ceiling;
        settings.input = c.input;

        // Every call starts with a new core and a fresh copy of the signal, so the block length is
        // the only thing that differs between runs.
        const auto render = [&] (int blockLength)
        {
            LimiterCore core;
            core.prepare (48000.0);
            auto out = signal;
            for (int start = 0; start < total; start += blockLength)
            {
                // The last block may be shorter: with 512 the sixth one has 3000 - 2560 = 440
                // samples.
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), c.channels, start,
                                                std::min (blockLength, total - start));
                core.process (block, settings, c.midSide, nullptr);
            }
            return out;
        };

        const auto reference = render (1);
        // The lengths lie just below, on and just above 64, then well beyond it, and end with the
        // whole signal in one call. Of these only 200 and the total divide 3000 evenly, so the
        // others also test a short last block.
        for (const int blockLength : {63, 64, 65, 200, 512, total})
        {
            SCOPED_TRACE (blockLength);
            const auto out = render (blockLength);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < total; ++i)
                    ASSERT_EQ (out.getSample (ch, i), reference.getSample (ch, i)) << ch << " " << i;
        }
    }
}
