#include "DistSignalTools.h"
#include "dsp/drive/DriveTables.h"
#include "dsp/drive/ShaperTape.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::disttest;
using namespace kolvaray::testsig;

namespace
{
struct RateAlgorithm
{
    double rate;
    int algorithm;
};

std::vector<RateAlgorithm> everyAlgorithmAt (std::initializer_list<double> rates)
{
    std::vector<RateAlgorithm> cases;

    for (double r : rates)
        for (int a = 0; a < 44; ++a)
            cases.push_back ({r, a});

    return cases;
}

std::string caseName (const testing::TestParamInfo<RateAlgorithm>& info)
{
    return "rate" + std::to_string ((int) info.param.rate) + "_algo" + std::to_string (info.param.algorithm);
}
} // namespace

//==============================================================================
// The latency the module reports is the one its output has, dry and wet, per algorithm.
class DistDspLatency : public testing::TestWithParam<RateAlgorithm>
{
};

// Wet paths without one broadband delay to compare: TAPE 15 IPS moves its delay with wow and
// flutter, RATE CRUSH holds samples, DISPERSE FOLD smears by design, and CASCADE FOLD leaves a
// fraction that the first-order fractional stage renders exactly only at low frequencies.
bool wetIsTimeable (int algorithm)
{
    return algorithm != 3 && algorithm != 20 && algorithm != 33 && algorithm != 40;
}

TEST_P (DistDspLatency, ReportedLatencyIsMeasuredOnDryAndWetPaths)
{
    const auto [rate, algorithm] = GetParam();
    auto slot = currentSlot (algorithm);
    slot.params[drive] = 0.0f;
    const int expected =
        maxDistLatency (rate, circuitLatency (3, rate), circuitLatency (4, rate), circuitLatency (27, rate));

    Rig impulseRig (rate);
    EXPECT_EQ (impulseRig.module.getLatencySamples(), 0) << "nothing reported before a V13 record arrives";
    slot.params[mix] = 0.0f;
    const auto dryImpulse = impulseRig.renderMono (impulseAt (4096, 1000, 0.01f), slot);
    ASSERT_EQ (impulseRig.module.getLatencySamples(), expected);
    EXPECT_EQ (peakIndex (dryImpulse) - 1000, expected);

    const auto noise = lcgNoiseRms ((int) rate / 2, 0.03, 99);
    const int from = (int) rate / 10;
    const int length = (int) rate / 4;
    Rig dryRig (rate);
    const double dry = correlationDelay (noise, dryRig.renderMono (noise, slot), from, length, expected + 8);

    if (DistDsp::isCircuitAlgorithm (algorithm))
        EXPECT_NEAR (dry, expected, 0.6) << "matched dry of a circuit algorithm";
    else
        EXPECT_NEAR (dry, expected, 1e-3);

    slot.params[mix] = 1.0f;
    Rig wetRig (rate);
    const double wet = correlationDelay (noise, wetRig.renderMono (noise, slot), from, length, expected + 8);

    if (wetIsTimeable (algorithm))
        EXPECT_NEAR (wet, dry, 0.35);
}

INSTANTIATE_TEST_SUITE_P (Rates, DistDspLatency, testing::ValuesIn (everyAlgorithmAt ({44100.0, 48000.0, 96000.0})),
                          caseName);

//==============================================================================
// The engine runs a module at 44.1, 48 or 96 kHz times its oversampling factor, and the host,
// the processor's dry path and parallel bands take the reported latency as the module's delay:
// a fraction missing there combs against them. Measured as the phase delay of low sines at a
// clean drive, on the matched dry (Mix 0) and, where the circuit has no filter of its own in the
// band, on the wet (Mix 1).
struct CircuitRate
{
    double hostRate;
    int factor;
    int algorithm;
};

class DistDspCircuitLatency : public testing::TestWithParam<CircuitRate>
{
};

// The tube stage without its input shelf and the transformer models: flat at small signal
// above their low-frequency filters. JFET BOOST shelves at 3.5 kHz, the tape models filter,
// flutter or compress.
bool wetIsFlatAt4k (int algorithm)
{
    for (int a : {0, 1, 2, 5, 6, 17, 25, 26})
        if (a == algorithm)
            return true;

    return false;
}

TEST_P (DistDspCircuitLatency, LowSinesLagByTheReportedLatency)
{
    const auto [hostRate, factor, algorithm] = GetParam();
    const double rate = hostRate * factor;
    const int length = (int) (0.3 * rate);
    const int from = (int) (0.2 * rate);
    const int window = (int) rate / 10;
    std::vector<float> input ((size_t) length, 0.0f);

    for (double f : {250.0, 1000.0, 4000.0})
    {
        const auto tone = sine (length, f, rate, 0.02);

        for (size_t i = 0; i < input.size(); ++i)
            input[i] += tone[i];
    }

    auto slot = currentSlot (algorithm);
    slot.params[drive] = 0.0f;

    for (float m : {0.0f, 1.0f})
    {
        if (m > 0.0f && !wetIsFlatAt4k (algorithm))
            continue;

        slot.params[mix] = m;
        Rig rig (rate);
        const auto output = rig.renderMono (input, slot);
        const int latency = rig.module.getLatencySamples();
        ASSERT_GT (latency, 0);

        for (double f : m > 0.0f ? std::vector<double>{4000.0} : std::vector<double>{250.0, 1000.0})
            EXPECT_NEAR (phaseDelay (input, output, f, rate, from, window, latency), latency, 0.2)
                << "Mix " << m << " at " << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, DistDspCircuitLatency,
                          testing::ValuesIn (
                              []
                              {
                                  std::vector<CircuitRate> cases;
                                  for (double r : {44100.0, 48000.0, 96000.0})
                                      for (int factor : {1, 2, 4, 8})
                                          for (int a = 0; a < 44; ++a)
                                              if (DistDsp::isCircuitAlgorithm (a))
                                                  cases.push_back ({r, factor, a});
                                  return cases;
                              }()),
                          [] (const testing::TestParamInfo<CircuitRate>& info)
                          {
                              return "rate" + std::to_string ((int) info.param.hostRate) + "_x" +
                                     std::to_string (info.param.factor) + "_algo" +
                                     std::to_string (info.param.algorithm);
                          });

//==============================================================================
// Mix 0.5 at a clean drive: dry and wet add in phase up to 0.35 of the rate, so white noise
// comes out without the notches of a comb. The reference is the sum of the dry and wet
// magnitudes measured on their own, since the wet path has its own tone.
class DistDspAlignment : public testing::TestWithParam<RateAlgorithm>
{
};

TEST_P (DistDspAlignment, HalfMixOfWhiteNoiseHasNoCombNotches)
{
    const auto [rate, algorithm] = GetParam();
    auto slot = currentSlot (algorithm);
    slot.params[drive] = 0.0f;
    slot.params[character] = 0.0f;
    const auto noise = lcgNoiseRms ((int) rate * 2, 0.02, 7);
    const int order = 11;

    auto transferAtMix = [&] (float m)
    {
        Rig rig (rate);
        slot.params[mix] = m;
        return transferDb (noise, rig.renderMono (noise, slot), (int) rate / 5, order);
    };

    const auto dry = transferAtMix (0.0f);
    const auto wet = transferAtMix (1.0f);
    const auto half = transferAtMix (0.5f);
    const int bins = 1 << order;
    double worst = 0.0;

    for (int k = 1; k < (int) half.size(); ++k)
    {
        const double f = k * rate / bins;

        if (f < 100.0 || f > 0.35 * rate)
            continue;

        const double inPhase =
            20.0 *
            std::log10 (0.5 * (std::pow (10.0, dry[(size_t) k] / 20.0) + std::pow (10.0, wet[(size_t) k] / 20.0)));
        worst = std::min (worst, half[(size_t) k] - inPhase);
    }

    // Half a sample off costs 1.4 dB at the top of the band and a whole sample 8 dB; the
    // composite algorithms' own phase leaves about 1.4 dB.
    EXPECT_GT (worst, -2.0) << "dry and wet partly cancel somewhere in the band";
}

INSTANTIATE_TEST_SUITE_P (Rates, DistDspAlignment,
                          testing::ValuesIn (
                              []
                              {
                                  std::vector<RateAlgorithm> cases;
                                  for (double r : {44100.0, 48000.0, 96000.0})
                                      for (int a : {0, 3, 5, 6, 7, 9, 27, 28, 31, 41, 43})
                                          cases.push_back ({r, a});
                                  return cases;
                              }()),
                          caseName);

//==============================================================================
// A bypassed slot keeps the module's latency, so a chain's timing does not move when it is
// bypassed; without "V13" nothing is reported and the signal passes untouched.
TEST (DistDsp, ImpulseKeepsTheReportedLatencyOnAndBypassed)
{
    for (double rate : {44100.0, 96000.0})
    {
        for (int algorithm : {3, 7, 20})
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " algorithm " << algorithm);
            auto slot = currentSlot (algorithm);
            slot.params[mix] = 0.0f;
            Rig rig (rate);
            const auto impulse = impulseAt (2048, 300, 0.01f);
            const auto on = rig.renderMono (impulse, slot);
            const int latency = rig.module.getLatencySamples();
            ASSERT_GT (latency, 0);
            EXPECT_EQ (peakIndex (on) - 300, latency);

            const auto bypassed = rig.renderMono (impulse, slot, true);
            EXPECT_EQ (peakIndex (bypassed) - 300, latency);
            EXPECT_FLOAT_EQ (bypassed[(size_t) (300 + latency)], 0.01f) << "bypass is a plain delay";

            const auto legacy = legacySlot (algorithm);
            Rig old (rate);
            old.renderMono (impulse, legacy);
            EXPECT_EQ (old.module.getLatencySamples(), 0);
            EXPECT_EQ (old.renderMono (impulse, legacy, true), impulse);
        }
    }
}

// Out scales the wet signal only: at Mix 0 a legacy slot returns its input exactly, a current
// one its input delayed by the latency, whatever Out, Drive, hiss and motion say.
TEST (DistDsp, MixZeroReturnsTheDrySignal)
{
    const auto input = lcgNoiseRms (4000, 0.2, 3);

    for (int algorithm : {3, 7, 19, 43})
    {
        SCOPED_TRACE (algorithm);
        auto legacy = legacySlot (algorithm);
        legacy.params[mix] = 0.0f;
        legacy.params[out] = 24.0f;
        legacy.params[drive] = 48.0f;
        Rig rig (48000.0);
        EXPECT_EQ (rig.renderMono (input, legacy), input);

        auto current = currentSlot (algorithm);
        current.params[mix] = 0.0f;
        current.params[out] = -24.0f;
        current.params[hiss] = -50.0f;
        current.params[motion] = 1.0f;
        Rig now (48000.0);
        const auto output = now.renderMono (input, current);
        const int latency = now.module.getLatencySamples();

        if (DistDsp::isCircuitAlgorithm (algorithm))
        {
            // The dry of a circuit algorithm is matched to its oversampled wet path: timed
            // like it, with the same gentle top-octave droop.
            EXPECT_NEAR (correlationDelay (input, output, 500, 3000, latency + 4), latency, 0.5);
            EXPECT_NEAR (rms (output, 500, 3500), rms (input, 500 - latency, 3500 - latency),
                         0.15 * rms (input, 500, 3500));
        }
        else
        {
            for (size_t i = (size_t) latency; i < input.size(); ++i)
                ASSERT_EQ (output[i], input[i - (size_t) latency]) << "sample " << i;
        }
    }
}

// Out under "V12" glides to its new gain in 15 ms; without the mark it applies at once.
TEST (DistDsp, OutputGainGlidesOnlyUnderTheV12Mark)
{
    const double rate = 48000.0;
    const auto input = sine (9600, 1000.0, rate, 0.1);

    for (bool v12 : {true, false})
    {
        SCOPED_TRACE (v12);
        auto slot = legacySlot (41);
        slot.behaviour = slotBehaviourFor ({.slotV12 = v12});
        slot.params[drive] = 0.0f;
        Rig quiet (rate, 64), loud (rate, 64), stepped (rate, 64);
        const auto before = quiet.renderMono (input, slot);
        auto loudSlot = slot;
        loudSlot.params[out] = 12.0f;
        const auto after = loud.renderMono (input, loudSlot);

        std::vector<float> output (input.size());
        for (int start = 0; start < (int) input.size(); start += 64)
        {
            juce::AudioBuffer<float> buffer (1, 64);
            buffer.copyFrom (0, 0, input.data() + start, 64);
            stepped.block (buffer, start < 4800 ? slot : loudSlot);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + 64, output.begin() + start);
        }

        const size_t change = 4800, ramp = (size_t) (0.015 * rate);
        EXPECT_NEAR (output[change + ramp + 10], after[change + ramp + 10], 1e-4);

        if (v12)
            EXPECT_LT (rms (output, change, change + ramp / 4), 0.7 * rms (after, change, change + ramp / 4));
        else
            EXPECT_NEAR (output[change + 5], after[change + 5], 1e-5);

        EXPECT_NEAR (output[change - 5], before[change - 5], 1e-6);
    }
}

//==============================================================================
// The algorithm change protocol: silent changes happen at once, audible ones wait for the
// chain's glide, and the glide itself does not click.
TEST (DistDsp, AlgorithmChangesAtOnceOnlyWhenSilent)
{
    Rig rig (48000.0);
    auto slot = currentSlot (7);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    rig.block (buffer, slot);
    EXPECT_EQ (rig.module.getAlgorithm(), 7);

    auto next = currentSlot (43);
    EXPECT_TRUE (rig.module.needsGlide (next));
    rig.module.applyStructuralIfSilent (next);
    EXPECT_EQ (rig.module.getAlgorithm(), 7) << "an audible change waits for the glide";
    rig.module.applyStructural (next);
    EXPECT_EQ (rig.module.getAlgorithm(), 43);
    EXPECT_FALSE (rig.module.needsGlide (next));

    auto silent = currentSlot (19);
    silent.params[mix] = 0.0f;
    EXPECT_FALSE (rig.module.needsGlide (silent));
    rig.module.applyStructuralIfSilent (silent);
    EXPECT_EQ (rig.module.getAlgorithm(), 19);

    DistDsp fresh;
    fresh.prepare (48000.0, 64);
    EXPECT_TRUE (fresh.needsGlide (currentSlot (0))) << "a fresh module has no algorithm yet";
}

TEST (DistDsp, AlgorithmGlideHasNoClick)
{
    const double rate = 48000.0;
    const int block = 64;
    const auto input = sine (24000, 220.0, rate, 0.5);
    const float glideStep = (float) (1.0 / (0.003 * rate));

    for (auto [from, to] : {std::pair{7, 43}, std::pair{43, 3}, std::pair{27, 33}, std::pair{38, 1}})
    {
        SCOPED_TRACE (testing::Message() << from << " to " << to);
        Rig rig (rate, block);
        auto slot = currentSlot (from);
        const auto target = currentSlot (to);
        std::vector<float> output (input.size());
        float gain = 1.0f;
        int direction = 0;

        // The chain's glide, sample by sample: fade out while a change is pending, apply it
        // at silence, fade back in.
        for (int start = 0; start < (int) input.size(); start += block)
        {
            if (start == 9600)
                slot = target;

            juce::AudioBuffer<float> buffer (1, block);
            buffer.copyFrom (0, 0, input.data() + start, block);
            rig.module.record = slot;
            rig.module.applyStructuralIfSilent (slot);

            if (rig.module.needsGlide (slot))
                direction = -1;

            if (direction == -1 && gain <= 0.0f)
            {
                rig.module.applyStructural (slot);
                direction = 1;
            }

            rig.module.process (buffer, slot, rig.ctx);

            for (int i = 0; i < block; ++i)
            {
                if (direction == -1)
                    gain = std::max (gain - glideStep, 0.0f);
                else if (direction == 1)
                    gain = std::min (gain + glideStep, 1.0f);

                output[(size_t) (start + i)] = buffer.getSample (0, i) * gain;
            }

            if (direction == 1 && gain >= 1.0f)
                direction = 0;
        }

        EXPECT_EQ (rig.module.getAlgorithm(), to);
        const float steady = std::max (largestJump (output, 4800, 9600), largestJump (output, 19200, 24000));
        EXPECT_LE (largestJump (output, 9600, 19200), 1.25f * steady + 1e-3f);
    }
}

//==============================================================================
struct SwitchCase
{
    double rate;
    float mix;
    int from;
    int to;
};

// Renders a low stereo sine through a module whose algorithm changes at changeAt, with the
// chain's part done sample by sample: the silent step first, and for a change that asks for
// it the 3 ms fade out, the change at silence and the fade back in.
std::vector<float> renderAcrossChange (const SwitchCase& c, int length, int changeAt, int block)
{
    const auto input = sine (length, 100.0, c.rate, 0.5);
    const float glideStep = (float) (1.0 / (0.003 * c.rate));
    Rig rig (c.rate, block);
    auto slot = currentSlot (c.from);
    auto target = currentSlot (c.to);
    slot.params[mix] = target.params[mix] = c.mix;
    std::vector<float> output (input.size());
    float gain = 1.0f;
    int direction = 0;

    for (int start = 0; start < length; start += block)
    {
        if (start == changeAt)
            slot = target;

        juce::AudioBuffer<float> buffer (2, block);
        buffer.copyFrom (0, 0, input.data() + start, block);
        buffer.copyFrom (1, 0, input.data() + start, block);
        buffer.applyGain (1, 0, block, 0.5f);
        rig.module.record = slot;
        rig.module.applyStructuralIfSilent (slot);

        if (rig.module.needsGlide (slot))
            direction = -1;

        if (direction == -1 && gain <= 0.0f)
        {
            rig.module.applyStructural (slot);
            direction = 1;
        }

        rig.module.process (buffer, slot, rig.ctx);

        for (int i = 0; i < block; ++i)
        {
            if (direction == -1)
                gain = std::max (gain - glideStep, 0.0f);
            else if (direction == 1)
                gain = std::min (gain + glideStep, 1.0f);

            output[(size_t) (start + i)] = buffer.getSample (0, i) * gain;
        }

        if (direction == 1 && gain >= 1.0f)
            direction = 0;
    }

    EXPECT_EQ (rig.module.getAlgorithm(), c.to);
    return output;
}

// Whether the change is taken at once (Mix 0) or at the glide's silent point, the dry path
// keeps running on the new algorithm: no dropout, no jump in its delay or matching.
class DistDspAlgorithmSwitch : public testing::TestWithParam<SwitchCase>
{
};

TEST_P (DistDspAlgorithmSwitch, DryPathStaysContinuous)
{
    const auto c = GetParam();
    const int length = (int) (c.rate * 0.5);
    const int changeAt = length / 2 / 64 * 64;
    const auto output = renderAcrossChange (c, length, changeAt, 64);
    const auto quarter = (size_t) (length / 4);
    const float steady = std::max (largestJump (output, quarter, (size_t) changeAt),
                                   largestJump (output, (size_t) length - quarter, (size_t) length));
    const float across = largestJump (output, (size_t) changeAt - 64, (size_t) length - quarter);
    EXPECT_LE (across, 1.25f * steady + 1e-4f) << "steady step " << steady;
}

INSTANTIATE_TEST_SUITE_P (Pairs, DistDspAlgorithmSwitch,
                          testing::ValuesIn (
                              []
                              {
                                  const std::pair<int, int> pairs[] = {{0, 12}, {12, 0}, {3, 4},  {4, 3},
                                                                       {6, 43}, {27, 7}, {7, 27}, {0, 27},
                                                                       {3, 1},  {19, 6}, {7, 43}};
                                  std::vector<SwitchCase> cases;
                                  for (double r : {48000.0, 96000.0})
                                      for (float m : {0.0f, 0.5f})
                                          for (auto [from, to] : pairs)
                                              cases.push_back ({r, m, from, to});
                                  return cases;
                              }()),
                          [] (const testing::TestParamInfo<SwitchCase>& info)
                          {
                              return "rate" + std::to_string ((int) info.param.rate) + "_mix" +
                                     std::to_string ((int) (info.param.mix * 10.0f)) + "_" +
                                     std::to_string (info.param.from) + "to" + std::to_string (info.param.to);
                          });

//==============================================================================
struct TapeCase
{
    double rate;
    int channels;
    bool midSide;
};

// With silence in, a TAPE algorithm under "V143c" adds only its hiss: at the asked level,
// independent on left and right, none at the minimum level or at Mix 0, and drawn from the
// slot's own key.
TEST (DistDsp, TapeHissFollowsLevelMixAndKey)
{
    const double rate = 48000.0;
    const std::vector<std::vector<float>> silence (2, std::vector<float> (48000, 0.0f));

    auto hissOf = [&] (SlotRecord slot, int channelKey = 0)
    {
        Rig rig (rate);
        rig.ctx.channelKey = channelKey;
        return rig.render (silence, slot);
    };

    auto slot = currentSlot (3);
    slot.params[hiss] = -50.0f;
    const auto loud = hissOf (slot);
    slot.params[hiss] = -70.0f;
    const auto soft = hissOf (slot);
    const double loudLevel = rms (loud[0], 4800, 48000), softLevel = rms (soft[0], 4800, 48000);
    ASSERT_GT (loudLevel, 1e-5);
    EXPECT_NEAR (20.0 * std::log10 (loudLevel / softLevel), 20.0, 0.3);
    EXPECT_LT (rms (loud[0], 0, 240), rms (loud[0], 2400, 2640)) << "the level ramps in over 20 ms";

    // Decoded left and right carry independent noise.
    std::vector<float> left (48000), right (48000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = loud[0][i] + loud[1][i];
        right[i] = loud[0][i] - loud[1][i];
    }
    double cross = 0.0;
    for (size_t i = 4800; i < left.size(); ++i)
        cross += (double) left[i] * right[i];
    EXPECT_LT (std::abs (cross / (rms (left, 4800, 48000) * rms (right, 4800, 48000) * 43200.0)), 0.05);

    slot.params[hiss] = -90.0f;
    EXPECT_EQ (hissOf (slot), silence);
    slot.params[hiss] = -50.0f;
    slot.params[mix] = 0.0f;
    EXPECT_EQ (hissOf (slot), silence);
    slot.params[mix] = 1.0f;
    slot.behaviour.tapeMotionAndHiss = false;
    EXPECT_EQ (hissOf (slot), silence);
    slot.behaviour.tapeMotionAndHiss = true;
    auto notTape = slot;
    notTape.params[algo] = 7.0f;
    EXPECT_EQ (hissOf (notTape), silence);

    EXPECT_EQ (hissOf (slot), loud) << "the same key draws the same noise";
    EXPECT_NE (hissOf (slot, 20), loud) << "another chain draws other noise";
    auto second = slot;
    second.instance = 2;
    EXPECT_NE (hissOf (second), loud) << "another instance draws other noise";
}

// Tape motion modulates the signal only for a TAPE algorithm under "V143c" with Motion on,
// differently per key; a mono block takes the amplitude modulation alone.
TEST (DistDsp, TapeMotionModulatesOnlyWhenOn)
{
    const double rate = 48000.0;
    const auto tone = sine (96000, 500.0, rate, 0.2);
    const std::vector<std::vector<float>> stereo{tone, tone};

    auto renderWith = [&] (SlotRecord slot, int channels, int channelKey = 0)
    {
        Rig rig (rate);
        rig.ctx.channelKey = channelKey;
        rig.ctx.midSide = channels == 2;
        return channels == 2 ? rig.render (stereo, slot) : rig.render ({tone}, slot);
    };

    for (int algorithm : {3, 27})
    {
        SCOPED_TRACE (algorithm);
        auto slot = currentSlot (algorithm);
        const auto still = renderWith (slot, 2);
        slot.params[motion] = 1.0f;
        const auto moving = renderWith (slot, 2);
        double difference = 0.0;
        for (size_t i = 48000; i < tone.size(); ++i)
            difference = std::max (difference, (double) std::abs (moving[0][i] - still[0][i]));
        EXPECT_GT (difference, 1e-4);
        EXPECT_LT (difference, 0.05);
        EXPECT_NE (renderWith (slot, 2, 21)[0], moving[0]);

        const auto monoStill = renderWith (currentSlot (algorithm), 1);
        const auto monoMoving = renderWith (slot, 1);
        double ratioSpread = 0.0;
        for (size_t i = 48000; i < tone.size(); ++i)
            if (std::abs (monoStill[0][i]) > 0.05f)
                ratioSpread = std::max (ratioSpread, std::abs (monoMoving[0][i] / monoStill[0][i] - 1.0));
        EXPECT_GT (ratioSpread, 1e-3) << "amplitude modulation";
        EXPECT_LT (ratioSpread, 0.1) << "the depth of m0 is 2.5 percent per sine";

        auto notTape = slot;
        notTape.behaviour.tapeMotionAndHiss = false;
        auto plain = notTape;
        plain.params[motion] = 0.0f;
        EXPECT_EQ (renderWith (notTape, 2), renderWith (plain, 2));
    }
}

//==============================================================================
// Every algorithm keeps its output finite and bounded for silence, noise and a loud sine,
// stereo and mono, at the extremes of its controls.
class DistDspEveryAlgorithm : public testing::TestWithParam<RateAlgorithm>
{
};

TEST_P (DistDspEveryAlgorithm, OutputStaysFiniteAndBounded)
{
    const auto [rate, algorithm] = GetParam();
    const int length = (int) (rate * 0.25);
    const std::vector<std::vector<float>> signals[] = {
        {std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f)},
        {lcgNoiseRms (length, 0.5, 11), lcgNoiseRms (length, 0.5, 12)},
        {sine (length, 80.0, rate, 1.0), sine (length, 5000.0, rate, 1.0)},
    };

    for (float driveDb : {0.0f, 48.0f})
    {
        for (float ch : {0.0f, 1.0f})
        {
            auto slot = currentSlot (algorithm);
            slot.params[drive] = driveDb;
            slot.params[character] = ch;
            slot.params[bias] = ch > 0.5f ? 1.0f : -1.0f;
            slot.params[tone] = ch > 0.5f ? -1.0f : 1.0f;
            slot.params[out] = 24.0f;
            slot.params[hiss] = -50.0f;
            slot.params[motion] = 1.0f;

            for (const auto& signal : signals)
            {
                for (bool mono : {false, true})
                {
                    Rig rig (rate, 128, !mono);
                    const auto output = mono ? rig.render ({signal[0]}, slot) : rig.render (signal, slot);

                    for (const auto& channel : output)
                        for (float v : channel)
                            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 10000.0f)
                                << "drive " << driveDb << " char " << ch << " mono " << mono << " value " << v;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, DistDspEveryAlgorithm, testing::ValuesIn (everyAlgorithmAt ({44100.0, 96000.0})),
                          caseName);

// A Drive far beyond its range overflows the shapers; the module then returns silence and
// recovers instead of passing NaN or infinity on.
TEST (DistDsp, OverflowingDriveNeverLeavesNonFiniteSamples)
{
    auto slot = currentSlot (28);
    slot.params[drive] = 900.0f;
    Rig rig (48000.0);
    const auto noisy = rig.render ({lcgNoiseRms (4800, 0.5, 5), lcgNoiseRms (4800, 0.5, 6)}, slot);

    for (const auto& channel : noisy)
        for (float v : channel)
            ASSERT_TRUE (std::isfinite (v));

    slot.params[drive] = 0.0f;
    const auto calm = rig.render ({sine (4800, 440.0, 48000.0, 0.1), sine (4800, 440.0, 48000.0, 0.1)}, slot);
    EXPECT_GT (rms (calm[0], 2400, 4800), 0.01);
}

//==============================================================================
// Host block sizes: any split of the same input gives the same output, also blocks longer
// than the prepared size.
TEST (DistDsp, BlockSizeDoesNotChangeTheOutput)
{
    const double rate = 48000.0;
    const auto left = lcgNoiseRms (6000, 0.3, 21), right = sine (6000, 300.0, rate, 0.4);

    for (int algorithm : {3, 7, 27, 38, 43})
    {
        SCOPED_TRACE (algorithm);
        auto slot = currentSlot (algorithm);
        slot.params[mix] = 0.6f;
        slot.params[hiss] = -60.0f;
        slot.params[motion] = 1.0f;

        Rig whole (rate, 512);
        whole.blockSize = 512;
        const auto reference = whole.render ({left, right}, slot);

        for (int size : {1, 17, 64, 513, 2048})
        {
            Rig split (rate, 512);
            split.blockSize = size;
            const auto output = split.render ({left, right}, slot);

            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_NEAR (output[c][i], reference[c][i], 1e-4f) << "block " << size << " sample " << i;
        }
    }
}

// The harmonic analyzer sees the module's input and its output before the hiss is added.
TEST (DistDsp, HarmonicTapSeesTheOutputWithoutHiss)
{
    Rig rig (48000.0, 256);
    rig.module.tap.readers.store (1);
    auto slot = currentSlot (3);
    slot.params[hiss] = -50.0f;
    const std::vector<std::vector<float>> silence (2, std::vector<float> (4096, 0.0f));
    const auto output = rig.render (silence, slot);
    EXPECT_EQ (rig.module.tap.writeCount.load(), 4096u);

    std::vector<float> analysed (std::begin (rig.module.tap.rings[1]), std::begin (rig.module.tap.rings[1]) + 4096);
    EXPECT_GT (rms (output[0], 2048, 4096), 1e-5) << "the hiss is in the output";
    EXPECT_LT (rms (analysed, 2048, 4096), 1e-3 * rms (output[0], 2048, 4096)) << "but not in the analyzer";
}

// Under "V12" without "V13" the folds 14..16 take the shaper's anti-aliased fold stage; with
// neither mark they take the direct path.
TEST (DistDsp, FoldAlgorithmsTakeTheFoldStageUnderV12)
{
    const double rate = 48000.0;
    const auto input = sine (4096, 330.0, rate, 0.3);

    for (int algorithm : {14, 15, 16})
    {
        for (bool v12 : {false, true})
        {
            SCOPED_TRACE (testing::Message() << algorithm << " V12 " << v12);
            auto slot = legacySlot (algorithm);
            slot.behaviour = slotBehaviourFor ({.slotV12 = v12});
            Rig rig (rate, 512);
            const auto output = rig.renderMono (input, slot);

            Shaper reference;
            reference.prepare (rate);
            reference.behaviour = slotBehaviourFor ({.slotV12 = v12}).shaper;
            reference.setDriveDb (12.0f);
            reference.configure (algorithm, 0.5f, 0.0f, 0.0f);
            const float driveGain = std::pow (10.0f, 12.0f / 20.0f);

            for (size_t i = 0; i < input.size(); ++i)
            {
                const float x = input[i] * driveGain;
                ASSERT_FLOAT_EQ (output[i], v12 ? reference.processSample (x) : reference.processSampleDirect (x))
                    << "sample " << i;
            }
        }
    }
}
