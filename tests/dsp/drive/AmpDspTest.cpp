#include "dsp/drive/AmpDsp.h"
#include "TestSignals.h"
#include "dsp/drive/DriveTables.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kolvaray;

namespace
{
using namespace kolvaray::testsig;

enum AmpParam
{
    type = 0,
    model,
    gain,
    bass,
    mid,
    treble,
    mix,
    out,
    character,
    spread,
    spreadWidth,
    spreadDelay,
    cabOld,
    lowKeep,
    autoTrim
};

enum class Path
{
    model,      // a new slot: every mark
    lowLatency, // a stored slot from before the marks
    lowLatencyV12
};

const char* pathName (Path p)
{
    return p == Path::model ? "model" : (p == Path::lowLatency ? "lowLatency" : "lowLatencyV12");
}

// An AMP slot with its default parameters, but no cabinet.
SlotRecord ampSlot (int ampModel, Path path = Path::model)
{
    SlotRecord slot;
    slot.typeId = 1;
    slot.instance = 1;
    const bool current = path == Path::model;
    slot.behaviour = slotBehaviourFor ({.channelV12 = path != Path::lowLatency,
                                        .slotV12 = current,
                                        .slotV13 = current,
                                        .slotV143 = current,
                                        .slotV143b = current,
                                        .slotV143c = current});
    const float defaults[15] = {
        0.0f, (float) ampModel, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f, 12.0f, 0.0f, 0.0f, 0.0f};
    std::copy (std::begin (defaults), std::end (defaults), slot.params);
    return slot;
}

int cabinetMode (const SlotRecord& slot)
{
    if (slot.behaviour.ampBalancedCabinet)
        return 2;
    return slot.behaviour.ampNewerCabinet && slot.params[cabOld] == 0.0f ? 1 : 0;
}

// Drives a module the way a chain does: the record copied in, then the block or the bypass.
struct AmpRig
{
    std::unique_ptr<AmpDsp> holder;
    AmpDsp& module;
    ProcessContext ctx;
    int blockSize;

    AmpRig (double rate, int block = 256, bool midSide = true)
        : holder (std::make_unique<AmpDsp>()), module (*holder), blockSize (block)
    {
        module.prepare (rate, block);
        ctx.midSide = midSide;
    }

    void loadCabinet (const SlotRecord& slot) { module.refreshOffline ((int) slot.params[type], cabinetMode (slot)); }

    void block (juce::AudioBuffer<float>& buffer, const SlotRecord& slot, bool bypassed = false)
    {
        module.record = slot;

        if (bypassed)
            module.processBypassed (buffer, ctx);
        else
            module.process (buffer, slot, ctx);
    }

    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, const SlotRecord& slot,
                                            bool bypassed = false)
    {
        const int channels = (int) input.size();
        const int length = (int) input[0].size();
        auto output = input;

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> buffer (channels, n);

            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);

            block (buffer, slot, bypassed);

            for (int c = 0; c < channels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                           output[(size_t) c].begin() + start);
        }

        return output;
    }

    std::vector<float> renderMono (const std::vector<float>& input, const SlotRecord& slot, bool bypassed = false)
    {
        return render ({input}, slot, bypassed)[0];
    }
};

// Magnitude of one frequency over a whole number of its periods.
double toneLevel (const std::vector<float>& s, size_t from, size_t to, double frequency, double rate)
{
    std::complex<double> sum = 0.0;

    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * std::polar (1.0, -2.0 * pi * frequency * (double) i / rate);

    return 2.0 * std::abs (sum) / (double) (to - from);
}

struct RateModelPath
{
    double rate;
    int model;
    Path path;
};

std::string rateModelPathName (const testing::TestParamInfo<RateModelPath>& info)
{
    return std::string ("rate") + std::to_string ((int) info.param.rate) + "_model" +
           std::to_string (info.param.model) + "_" + pathName (info.param.path);
}

std::vector<RateModelPath> everyModel (std::initializer_list<double> rates, std::initializer_list<Path> paths)
{
    std::vector<RateModelPath> cases;

    for (double r : rates)
        for (Path p : paths)
            for (int m = 0; m < numAmpModels; ++m)
                cases.push_back ({r, m, p});

    return cases;
}
} // namespace

//==============================================================================
// Every model on both paths, with a cabinet, spread and low keep: silence stays silent, loud noise and a hot sine stay
// finite and bounded, and sound comes out.
class AmpDspEveryModel : public testing::TestWithParam<RateModelPath>
{
};

TEST_P (AmpDspEveryModel, SilenceStaysSilentAndLoudInputStaysBounded)
{
    const auto [rate, ampModel, path] = GetParam();
    const int length = (int) (rate * 0.25);
    auto slot = ampSlot (ampModel, path);
    slot.params[type] = 3.0f;
    slot.params[spread] = 1.0f;

    // The model kernels' biased stages may leave float dust far below -120 dB; the
    // low-latency kernels give exact zeros.
    const float quietest = path == Path::model || ampModel >= 13 ? 1e-6f : 0.0f;

    for (bool mono : {false, true})
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        AmpRig rig (rate, 256, !mono);
        rig.loadCabinet (slot);
        const std::vector<std::vector<float>> silence (mono ? 1 : 2, std::vector<float> ((size_t) length, 0.0f));

        for (const auto& channel : rig.render (silence, slot))
            EXPECT_LE (peak (channel), quietest) << "silence in gives silence out";

        slot.params[gain] = 36.0f;
        slot.params[lowKeep] = 120.0f;
        const std::vector<std::vector<float>> loud{lcgNoiseRms (length, 0.7, 3), sine (length, 110.0, rate, 1.5)};
        const auto output = rig.render (mono ? std::vector<std::vector<float>>{loud[0]} : loud, slot);

        for (const auto& channel : output)
        {
            for (float v : channel)
                ASSERT_TRUE (std::isfinite (v));

            EXPECT_LT (peak (channel), 20.0f);
            EXPECT_GT (rms (channel, (size_t) length / 2, (size_t) length), 0.01) << "sound where there is sound";
        }

        slot.params[gain] = 6.0f;
        slot.params[lowKeep] = 0.0f;
        rig.module.reset();

        for (const auto& channel : rig.render (silence, slot))
            EXPECT_LE (peak (channel), quietest) << "and again after a reset";
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, AmpDspEveryModel,
                          testing::ValuesIn (everyModel ({44100.0, 48000.0, 96000.0},
                                                         {Path::model, Path::lowLatency, Path::lowLatencyV12})),
                          rateModelPathName);

//==============================================================================
// With "V13" the reported latency is the largest model latency at the rate, and the dry
// signal and the wet signal both arrive that late for every model. Without it nothing is
// reported and the dry signal is not delayed.
class AmpDspLatency : public testing::TestWithParam<RateModelPath>
{
};

TEST_P (AmpDspLatency, ReportedLatencyIsMeasuredOnDryAndWet)
{
    const auto [rate, ampModel, path] = GetParam();
    const bool marked = path == Path::model;
    const int expected = marked ? maxAmpModelLatency (rate) : 0;
    auto slot = ampSlot (ampModel, path);
    slot.params[gain] = 0.0f;
    slot.params[character] = 0.0f;

    AmpRig dryRig (rate);
    EXPECT_EQ (dryRig.module.getLatencySamples(), 0) << "nothing reported before a V13 record arrives";
    slot.params[mix] = 0.0f;
    const auto dryImpulse = dryRig.renderMono (impulseAt (4096, 1000, 0.01f), slot);
    ASSERT_EQ (dryRig.module.getLatencySamples(), expected);
    EXPECT_EQ (peakIndex (dryImpulse) - 1000, expected);
    EXPECT_FLOAT_EQ (dryImpulse[(size_t) (1000 + expected)], 0.01f) << "the dry signal passes unchanged";

    // The wet path: a quiet noise stays nearly linear through every model, so its lag against
    // the input is the path's delay.
    slot.params[mix] = 1.0f;
    const auto noise = lcgNoiseRms ((int) rate / 2, 0.01, 99);
    AmpRig wetRig (rate);
    const double wet =
        correlationDelay (noise, wetRig.renderMono (noise, slot), (int) rate / 10, (int) rate / 4, expected + 30);

    if (marked)
        EXPECT_NEAR (wet, expected, 0.5);
    else if (ampModel < 13)
        EXPECT_LT (wet, 1.5) << "the low-latency kernels have only their filters' delay";
    else
        EXPECT_GT (wet, 1.5) << "models 13 and 14 keep their kernel's own delay, uncompensated";
}

INSTANTIATE_TEST_SUITE_P (Rates, AmpDspLatency,
                          testing::ValuesIn (everyModel ({44100.0, 48000.0, 96000.0}, {Path::model, Path::lowLatency})),
                          rateModelPathName);

//==============================================================================
// A bypassed AMP keeps its latency, so the chain's timing does not move when it is bypassed
// or restored: an impulse comes out at the same place either way.
TEST (AmpDsp, BypassKeepsTheLatency)
{
    for (double rate : {44100.0, 96000.0})
    {
        for (Path path : {Path::model, Path::lowLatency})
        {
            SCOPED_TRACE (testing::Message() << rate << " " << pathName (path));
            auto slot = ampSlot (4, path);
            slot.params[mix] = 0.0f;
            AmpRig rig (rate);
            rig.renderMono (std::vector<float> (512, 0.0f), slot);
            const int latency = rig.module.getLatencySamples();
            EXPECT_EQ (latency, path == Path::model ? maxAmpModelLatency (rate) : 0);

            const auto bypassed = rig.renderMono (impulseAt (2048, 700, 0.01f), slot, true);
            EXPECT_EQ (peakIndex (bypassed), 700 + latency);
            EXPECT_FLOAT_EQ (bypassed[(size_t) (700 + latency)], 0.01f);
            EXPECT_EQ (rig.module.getLatencySamples(), latency) << "still reported while bypassed";

            const auto active = rig.renderMono (impulseAt (2048, 700, 0.01f), slot);
            EXPECT_EQ (peakIndex (active), 700 + latency);
        }
    }
}

//==============================================================================
// Mix 0.5 near a clean setting: the latency-compensated dry and wet signals add in phase
// across the band, so white noise comes out with no comb notches. The reference is the sum
// of the dry and wet magnitudes measured on their own, since the amp has its own tone. Below
// 400 Hz the models' coupling and input high-passes turn the phase by design.
class AmpDspAlignment : public testing::TestWithParam<RateModelPath>
{
};

TEST_P (AmpDspAlignment, HalfMixOfWhiteNoiseHasNoCombNotches)
{
    const auto [rate, ampModel, path] = GetParam();
    auto slot = ampSlot (ampModel, path);
    slot.params[gain] = 0.0f;
    slot.params[character] = 0.0f;
    const auto noise = lcgNoiseRms ((int) rate * 2, 0.01, 7);
    const int order = 11;

    auto transferAtMix = [&] (float m)
    {
        AmpRig rig (rate);
        slot.params[mix] = m;
        return transferDb (noise, rig.renderMono (noise, slot), (int) rate / 5, order);
    };

    const auto dry = transferAtMix (0.0f);
    const auto wet = transferAtMix (1.0f);
    const auto half = transferAtMix (0.5f);
    const int bins = 1 << order;
    double worst = 0.0, worstFrequency = 0.0;

    for (int k = 1; k < (int) half.size(); ++k)
    {
        const double f = k * rate / bins;

        if (f < 400.0 || f > std::min (0.35 * rate, 16000.0))
            continue;

        const double inPhase =
            20.0 *
            std::log10 (0.5 * (std::pow (10.0, dry[(size_t) k] / 20.0) + std::pow (10.0, wet[(size_t) k] / 20.0)));

        if (half[(size_t) k] - inPhase < worst)
        {
            worst = half[(size_t) k] - inPhase;
            worstFrequency = f;
        }
    }

    EXPECT_GT (worst, -1.5) << "dry and wet partly cancel at " << worstFrequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Rates, AmpDspAlignment,
                          testing::ValuesIn (everyModel ({44100.0, 48000.0, 96000.0}, {Path::model})),
                          rateModelPathName);

//==============================================================================
// The chain's glide around a model change, sample by sample: fade out while the change is
// pending, apply it at silence, fade back in. The output has no step larger than the steady
// signal's own, and under "V13" it also fades in over 40 ms on a raised cosine.
TEST (AmpDsp, ModelChangeGlidesWithoutClick)
{
    const double rate = 48000.0;
    const int block = 64;
    const auto input = sine (48000, 220.0, rate, 0.3);
    const float glideStep = (float) (1.0 / (0.003 * rate));
    const int switchAt = 188 * block;

    struct Change
    {
        int from, to;
        Path path;
    };

    for (const auto& change :
         {Change{3, 4, Path::model}, Change{0, 13, Path::model}, Change{9, 1, Path::model},
          Change{3, 4, Path::lowLatency}, Change{12, 6, Path::lowLatencyV12}, Change{2, 14, Path::lowLatency}})
    {
        SCOPED_TRACE (testing::Message() << change.from << " to " << change.to << " " << pathName (change.path));
        AmpRig rig (rate, block);
        auto slot = ampSlot (change.from, change.path);

        // Older slots carry a cabinet: it is loaded before the change is played.
        if (change.path == Path::model)
        {
            slot.params[type] = 1.0f;
            rig.loadCabinet (slot);
        }
        const auto target = [&]
        {
            auto s = slot;
            s.params[model] = (float) change.to;
            return s;
        }();

        std::vector<float> output (input.size());
        float glide = 1.0f;
        int direction = 0;
        int appliedAt = -1;

        for (int start = 0; start < (int) input.size(); start += block)
        {
            if (start == switchAt)
                slot = target;

            juce::AudioBuffer<float> buffer (1, block);
            buffer.copyFrom (0, 0, input.data() + start, block);
            rig.module.record = slot;

            if (rig.module.needsGlide (slot))
                direction = -1;

            if (direction == -1 && glide <= 0.0f)
            {
                rig.module.applyStructural (slot);
                direction = 1;
                appliedAt = start;
            }

            rig.module.process (buffer, slot, rig.ctx);

            for (int i = 0; i < block; ++i)
            {
                if (direction == -1)
                    glide = std::max (glide - glideStep, 0.0f);
                else if (direction == 1)
                    glide = std::min (glide + glideStep, 1.0f);

                output[(size_t) (start + i)] = buffer.getSample (0, i) * glide;
            }

            if (direction == 1 && glide >= 1.0f)
                direction = 0;
        }

        ASSERT_GT (appliedAt, 0);
        EXPECT_EQ (rig.module.getLatchedModel(), change.to);
        const float steady =
            std::max (largestJump (output, 6000, (size_t) switchAt), largestJump (output, 36000, output.size()));

        // Older slots have only the chain's 3 ms ramp, after which the new kernel settles from rest
        // and steepens its first cycles; under "V13" the 40 ms fade-in covers that settling. A
        // switch without the glide would step by a good part of the output's swing.
        const float allowed = change.path == Path::model ? 1.2f : 2.0f;
        EXPECT_LE (largestJump (output, (size_t) switchAt, 36000), allowed * steady);

        if (change.path == Path::model)
        {
            // 10 ms into the fade-in its raised cosine is at 0.146; by 45 ms it is done.
            const size_t early = (size_t) appliedAt + 480;
            const double faded = rms (output, early - 110, early + 110);
            const double full = rms (output, (size_t) appliedAt + 4800, (size_t) appliedAt + 9600);
            EXPECT_LT (faded, 0.3 * full);
            EXPECT_GT (faded, 0.03 * full);
        }
    }
}

//==============================================================================
// The cabinet switched off and on, and from one cabinet to another, while a tone plays:
// no step in the output beyond the tone's own, with the mix before the cabinet ("v12") and
// after it, and at a Mix low enough to take the cabinet's share down with it.
TEST (AmpDsp, CabinetOnOffAndChangeHaveNoClick)
{
    const double rate = 48000.0;
    const int block = 100;
    const int length = 96000;
    const auto input = sine (length, 180.0, rate, 0.4);

    for (bool mixBeforeCabinet : {true, false})
    {
        for (float mixValue : {1.0f, 0.05f})
        {
            SCOPED_TRACE (testing::Message() << "mix before cabinet " << mixBeforeCabinet << " mix " << mixValue);
            AmpRig rig (rate, block);
            auto slot = ampSlot (0);
            auto marks = newestSlotMarks;
            marks.channelV12 = mixBeforeCabinet;
            slot.behaviour = slotBehaviourFor (marks);
            slot.params[gain] = 0.0f;
            slot.params[mix] = mixValue;
            slot.params[type] = 3.0f;
            rig.loadCabinet (slot);

            std::vector<float> output ((size_t) length);

            for (int start = 0; start < length; start += block)
            {
                if (start == 24000)
                    slot.params[type] = 0.0f;

                if (start == 48000)
                    slot.params[type] = 3.0f;

                if (start == 72000)
                {
                    slot.params[type] = 21.0f;
                    rig.loadCabinet (slot);
                }

                juce::AudioBuffer<float> buffer (1, block);
                buffer.copyFrom (0, 0, input.data() + start, block);
                rig.block (buffer, slot);
                std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, output.begin() + start);
            }

            const float withCab = largestJump (output, 8000, 24000);
            const float withoutCab = largestJump (output, 30000, 48000);
            const float after = largestJump (output, 84000, (size_t) length);
            const float steady = std::max (withCab, withoutCab);
            ASSERT_GT (withCab, 0.0f);
            EXPECT_LE (largestJump (output, 23000, 30000), 1.2f * steady) << "switched off";
            EXPECT_LE (largestJump (output, 47000, 54000), 1.2f * steady) << "switched on";
            EXPECT_LE (largestJump (output, 71000, 84000), 1.2f * std::max (withCab, after)) << "changed";
        }
    }
}

//==============================================================================
// Host block sizes: any split of the same input gives the same output, blocks longer than
// the prepared size included.
TEST (AmpDsp, BlockSizeDoesNotChangeTheOutput)
{
    const double rate = 48000.0;
    const int prepared = 256;
    const auto left = lcgNoiseRms (12000, 0.2, 21), right = sine (12000, 300.0, rate, 0.3);

    struct Setting
    {
        int model;
        Path path;
        float cabinet;
        float mixValue;
        bool trim;
    };

    for (const auto& setting :
         {Setting{4, Path::model, 3.0f, 0.7f, true}, Setting{13, Path::model, 21.0f, 1.0f, false},
          Setting{2, Path::lowLatencyV12, 0.0f, 0.4f, true}, Setting{8, Path::lowLatency, 0.0f, 1.0f, false}})
    {
        SCOPED_TRACE (testing::Message() << "model " << setting.model << " " << pathName (setting.path));
        auto slot = ampSlot (setting.model, setting.path);
        slot.params[type] = setting.cabinet;
        slot.params[mix] = setting.mixValue;
        slot.params[spread] = 1.0f;
        slot.params[gain] = 18.0f;
        slot.params[autoTrim] = setting.trim ? 1.0f : 0.0f;

        AmpRig whole (rate, prepared);
        whole.loadCabinet (slot);
        const auto reference = whole.render ({left, right}, slot);

        for (int size : {1, 17, 64, prepared, prepared + 1})
        {
            AmpRig split (rate, prepared);
            split.blockSize = size;
            split.loadCabinet (slot);
            const auto output = split.render ({left, right}, slot);

            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_NEAR (output[c][i], reference[c][i], 2e-4f) << "block " << size << " sample " << i;
        }
    }
}

//==============================================================================
// Under "V13" a Mix change ramps across the block from the previous block's value and reaches
// the new one on the last sample; older slots take the new Mix for the whole block. Dry and wet
// are rendered on their own alongside, since the amp's state does not depend on the Mix; the
// ramp reaches the output through the delay that tops the model up to the reported latency.
TEST (AmpDsp, MixRampsAcrossTheBlockOnlyUnderV13)
{
    const double rate = 48000.0;
    const int n = 100;
    const auto input = lcgNoiseRms (2 * n, 0.2, 31);

    for (Path path : {Path::model, Path::lowLatencyV12, Path::lowLatency})
    {
        SCOPED_TRACE (pathName (path));
        auto slot = ampSlot (6, path);
        slot.params[gain] = 12.0f;

        auto renderAt = [&] (float first, float second)
        {
            AmpRig rig (rate, n);
            slot.params[mix] = first;
            auto a = rig.renderMono (std::vector<float> (input.begin(), input.begin() + n), slot);
            slot.params[mix] = second;
            const auto b = rig.renderMono (std::vector<float> (input.begin() + n, input.end()), slot);
            a.insert (a.end(), b.begin(), b.end());
            return a;
        };

        const auto dry = renderAt (0.0f, 0.0f);
        const auto wet = renderAt (1.0f, 1.0f);
        const auto moved = renderAt (0.2f, 0.8f);
        const int topUp =
            path == Path::model ? maxAmpModelLatency (rate) - latencyAtRate (getAmpModelLatencyRow (6), rate) : 0;

        for (int i = 0; i < n; ++i)
        {
            const int j = i - topUp;
            const float r = path != Path::model ? 0.8f : (j < 0 ? 0.2f : 0.2f + 0.6f * (float) (j + 1) / (float) n);
            const size_t k = (size_t) (n + i);
            ASSERT_NEAR (moved[k], dry[k] + (wet[k] - dry[k]) * r, 1e-6f) << i;
        }
    }
}

//==============================================================================
// LOW KEEP: below its frequency the input passes the amp clean, so a low tone at full gain
// keeps its shape; below 40 Hz the control does nothing. Under "V13" the kept lows arrive with
// the reported latency, like the amp's output.
TEST (AmpDsp, LowKeepPassesTheLowsCleanAndAligned)
{
    const double rate = 48000.0;
    const int length = 48000;
    const double tone = 50.0;
    const auto input = sine (length, tone, rate, 0.5);

    auto harmonicShare = [&] (float keep)
    {
        auto slot = ampSlot (4);
        slot.params[gain] = 36.0f;
        slot.params[lowKeep] = keep;
        AmpRig rig (rate);
        const auto output = rig.renderMono (input, slot);
        const size_t from = 24000, to = 48000;
        const double fundamental = toneLevel (output, from, to, tone, rate);
        double harmonics = 0.0;

        for (int h = 2; h <= 9; ++h)
            harmonics += std::pow (toneLevel (output, from, to, tone * h, rate), 2.0);

        return std::sqrt (harmonics) / fundamental;
    };

    const double off = harmonicShare (0.0f);
    EXPECT_GT (off, 0.1) << "the amp distorts the tone";
    EXPECT_EQ (harmonicShare (39.0f), off) << "39 Hz is off";
    EXPECT_LT (harmonicShare (200.0f), 0.25 * off) << "kept lows bypass the amp";

    // Low noise through a near-clean amp, mostly below the crossover: the aligned slot's output
    // is the unaligned one's, late by the reported latency.
    auto lows = lcgNoiseRms (length, 0.3, 17);
    float a = 0.0f, b = 0.0f;
    for (auto& v : lows)
    {
        a += (v - a) * 0.01f;
        b += (a - b) * 0.01f;
        v = b;
    }

    auto slot = ampSlot (1);
    slot.params[gain] = 0.0f;
    slot.params[lowKeep] = 200.0f;
    AmpRig aligned (rate), unaligned (rate);
    const auto late = aligned.renderMono (lows, slot);
    auto marks = newestSlotMarks;
    marks.slotV13 = false;
    slot.behaviour = slotBehaviourFor (marks);
    const auto now = unaligned.renderMono (lows, slot);
    const int latency = maxAmpModelLatency (rate);
    EXPECT_NEAR (correlationDelay (now, late, 12000, 24000, latency + 8), latency, 0.5);
}

//==============================================================================
// SPREAD adds a delayed copy of the mid above 150 Hz to the side; off, the side stays empty
// but the spread keeps its line fed so that switching on is smooth.
TEST (AmpDsp, SpreadWidensOnlyWhenOn)
{
    const double rate = 48000.0;
    const int length = 24000;
    const auto input = lcgNoiseRms (length, 0.1, 5);
    const std::vector<float> silentSide ((size_t) length, 0.0f);

    for (Path path : {Path::model, Path::lowLatency})
    {
        SCOPED_TRACE (pathName (path));
        auto slot = ampSlot (1, path);
        slot.params[spreadWidth] = 0.8f;
        slot.params[spreadDelay] = 40.0f;

        AmpRig off (rate);
        const auto narrow = off.render ({input, silentSide}, slot);
        EXPECT_EQ (peak (narrow[1]), 0.0f);

        slot.params[spread] = 1.0f;
        AmpRig on (rate);
        const auto wide = on.render ({input, silentSide}, slot);
        EXPECT_GT (rms (wide[1], 12000, 24000), 0.3 * rms (wide[0], 12000, 24000));

        // The side is the mid 25 ms later: the delay is bounded to 25 ms.
        const double lag = correlationDelay (wide[0], wide[1], 4000, 12000, 1300);
        EXPECT_NEAR (lag, 0.025 * rate, 1.0);
        EXPECT_EQ (wide[0], narrow[0]) << "the mid is untouched";
    }
}

//==============================================================================
// AUTO TRIM pulls a loud amp toward the loudness of its input, and when switched off glides
// back to 0 dB at 6 dB per second instead of jumping.
TEST (AmpDsp, AutoTrimMovesAndGlidesBackWhenSwitchedOff)
{
    const double rate = 48000.0;
    auto slot = ampSlot (4);
    slot.params[gain] = 30.0f;
    slot.params[autoTrim] = 1.0f;
    AmpRig rig (rate);
    const auto quiet = lcgNoiseRms ((int) rate * 3, 0.02, 11);
    rig.renderMono (quiet, slot);
    const float trimmed = rig.module.getAutoTrimDb();
    EXPECT_LT (trimmed, -1.0f) << "the loud amp is trimmed down";

    slot.params[autoTrim] = 0.0f;
    const auto tenth = std::vector<float> (quiet.begin(), quiet.begin() + 4800);
    rig.renderMono (tenth, slot);
    EXPECT_NEAR (rig.module.getAutoTrimDb(), trimmed + 0.6f, 0.01f);

    rig.renderMono (std::vector<float> (quiet.begin(), quiet.begin() + 48000), slot);
    EXPECT_EQ (rig.module.getAutoTrimDb(), 0.0f);
}

//==============================================================================
// The cabinet key: the variant follows the mode (the two horn cabinets always take the
// balanced response), a cabinet of 0 or an unchanged key leaves the loaded response, and
// Type 0 skips the cabinet without forgetting it.
TEST (AmpDsp, CabinetKeyFollowsCabinetAndMode)
{
    AmpRig rig (48000.0);
    EXPECT_EQ (rig.module.getCabKey(), -1);

    struct Step
    {
        int cabinet, mode, key;
    };

    for (const auto& step : {Step{0, 2, -1}, Step{3, 0, 12}, Step{3, 1, 13}, Step{3, 7, 14}, Step{30, 0, 122},
                             Step{31, 1, 126}, Step{0, 1, 126}, Step{5, -3, 20}})
    {
        rig.module.refreshOffline (step.cabinet, step.mode);
        EXPECT_EQ (rig.module.getCabKey(), step.key) << "cabinet " << step.cabinet << " mode " << step.mode;
    }

    auto slot = ampSlot (0);
    slot.params[gain] = 0.0f;
    const auto input = impulseAt (4096, 100, 0.1f);
    slot.params[type] = 5.0f;
    rig.module.reset();
    const auto cabbed = rig.renderMono (input, slot);
    slot.params[type] = 0.0f;
    rig.module.reset();
    const auto direct = rig.renderMono (input, slot);
    slot.params[type] = 5.0f;
    rig.module.reset();
    const auto again = rig.renderMono (input, slot);

    std::vector<float> difference (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        difference[i] = cabbed[i] - direct[i];
    EXPECT_GT (rms (difference, 100, 1100), 0.5 * rms (direct, 100, 1100)) << "the cabinet is in the path";
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (again[i], cabbed[i]) << i;
}

//==============================================================================
// Gains beyond reason never let a non-finite sample out.
TEST (AmpDsp, OverflowingSettingsNeverLeaveNonFiniteSamples)
{
    for (Path path : {Path::model, Path::lowLatency})
    {
        auto slot = ampSlot (5, path);
        slot.params[gain] = 1.0e6f;
        slot.params[out] = 900.0f;
        AmpRig rig (48000.0);
        const auto output = rig.render ({lcgNoiseRms (4096, 0.5, 1), lcgNoiseRms (4096, 0.5, 2)}, slot);

        for (const auto& channel : output)
            for (float v : channel)
                ASSERT_TRUE (std::isfinite (v)) << pathName (path);
    }
}
