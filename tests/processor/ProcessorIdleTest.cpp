#include "ProcessorRig.h"

#include "engine/runtime/BlockRender.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray::processortest;

struct IdleCase
{
    int oversample; // "2x" or "8x"
    float eye;      // where the eye goes from the clean point
    bool lookahead; // the state's "v13lim": without it the render's safety clips fade in and out
};

std::string describe (const IdleCase& c)
{
    return "x" + std::to_string (1 << c.oversample) + (c.eye < 0.0f ? "Destroy" : "Enhance") +
           (c.lookahead ? "Lookahead" : "SafetyClips");
}

void PrintTo (const IdleCase& c, std::ostream* os)
{
    *os << describe (c);
}

// A DISTORT alone on both MASTER chains of an otherwise blank engine, at the clean point; outDb is
// its output level.
std::unique_ptr<ProcessorRig> distortRig (const IdleCase& c, double outDb = 0.0)
{
    auto rig = std::make_unique<ProcessorRig>();
    auto& state = rig->processor.parameters.state;
    state.removeChild (state.getChildWithName ("ENGINE"), nullptr);

    if (c.lookahead)
        rig->markState ("v13lim");
    else
        state.removeProperty ("v13lim", nullptr);

    rig->coresOff();
    rig->addDistort (0, 24.0f, 3);
    rig->addDistort (1, 18.0f, 20);

    for (int scene = 0; scene < 2; ++scene)
    {
        rig->master (scene).setProperty ("d1Out", outDb, nullptr);
        rig->master (scene).setProperty ("d1Out_f", 0, nullptr);
    }

    rig->setParameter ("oversample", (float) c.oversample);
    rig->setParameter ("reactor", 0.0f);
    rig->sync();
    rig->prepare();
    return rig;
}

// Two tones a little apart in level and phase, so that mid and side both carry sound.
juce::AudioBuffer<float> tones (int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);

    for (int i = 0; i < samples; ++i)
    {
        const double t = 2.0 * pi * 400.0 * i / 48000.0;
        buffer.setSample (0, i, 0.35f * (float) std::sin (t));
        buffer.setSample (1, i, 0.25f * (float) std::sin (t + 0.6));
    }

    return buffer;
}

// Renders the input in stretches, the eye moved to each stretch's value at its start.
struct Stretch
{
    float eye;
    int samples;
};

juce::AudioBuffer<float> renderStretches (ProcessorRig& rig, const juce::AudioBuffer<float>& input,
                                          const std::vector<Stretch>& stretches, int hostBlock = 0)
{
    auto output = input;
    int start = 0;

    for (const auto& s : stretches)
    {
        rig.setParameter ("reactor", s.eye);
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, s.samples);
        rig.render (part, false, hostBlock);
        start += s.samples;
    }

    return output;
}

float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float step = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = std::max (from, 1); i < to; ++i)
            step = std::max (step, std::abs (buffer.getSample (c, i) - buffer.getSample (c, i - 1)));

    return step;
}

class ProcessorIdle : public ::testing::TestWithParam<IdleCase>
{
};

// After a long stretch at the clean point the eye moves off it: the oversampler, skipped all that
// time, is back where it would have been before the wet fade starts, so the move neither clicks nor dips
// and sounds exactly as it does with an oversampler that never stopped.
TEST_P (ProcessorIdle, LeavingTheCleanPointAfterALongIdleNeitherClicksNorDips)
{
    const int idle = 48000;
    const int moved = 14400;
    const auto input = tones (idle + moved);
    const std::vector<Stretch> stretches{{0.0f, idle}, {70.0f * (GetParam().eye < 0.0f ? -1.0f : 1.0f), moved}};

    auto rig = distortRig (GetParam());
    const int latency = rig->latency();
    const auto output = renderStretches (*rig, input, stretches);

    juce::AudioBuffer<float> reference;
    {
        const kolvaray::ScopedEnginesAwake awake;
        auto referenceRig = distortRig (GetParam());
        reference = renderStretches (*referenceRig, input, stretches);
    }

    ASSERT_TRUE (allFinite (output));

    // From just before the move to the settled wet sound, the largest step is the running
    // oversampler's.
    const int from = idle - 480;
    const int to = idle + moved;
    EXPECT_LE (largestStep (output, from, to), largestStep (reference, from, to) * 1.0001f);

    // One period of the tone per window: the level never falls below the lower of the dry and the
    // settled wet level by more than half a decibel while the wet fades in and the eye moves.
    const double dry = rmsOf (output, idle - 4800, 4800);
    const double wet = rmsOf (output, to - 4800, 4800);
    const double floor = std::min (dry, wet) * std::pow (10.0, -0.5 / 20.0);
    ASSERT_GT (std::abs (20.0 * std::log10 (wet / dry)), 0.5) << "the scene must change the level to show a dip";

    for (int at = idle; at < idle + latency + 4800; at += 120)
        EXPECT_GE (rmsOf (output, at, 120), floor) << (at - idle) << " samples after the move";

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), reference.getSample (c, i)) << "channel " << c << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Moves, ProcessorIdle,
                          ::testing::Values (IdleCase{1, -70.0f, true}, IdleCase{1, 70.0f, true},
                                             IdleCase{3, -70.0f, true}, IdleCase{3, 70.0f, true},
                                             IdleCase{1, -70.0f, false}, IdleCase{3, 70.0f, false}),
                          [] (const auto& info) { return describe (info.param); });

// Returning to the clean point and leaving it again, to either side, in host blocks that the processor
// cuts into sub-blocks: every sample is the one an oversampler that never stopped gives, and once the
// engine has faded out at the end the output is the input delayed by the latency, bit for bit. (The
// DISTORT is turned down so that the output ceiling never limits and holds its gain down afterwards.)
TEST (ProcessorIdle, ReturningAndLeavingAgainSoundsAsIfTheOversamplerNeverStopped)
{
    for (const IdleCase c : {IdleCase{1, -70.0f, true}, IdleCase{3, 70.0f, false}})
    {
        const std::vector<Stretch> stretches{{0.0f, 12000}, {-70.0f, 9000}, {0.0f, 20000}, {70.0f, 9000}, {0.0f, 15000},
                                             {-40.0f, 700}, {0.0f, 18000},  {70.0f, 9000}, {0.0f, 24000}};
        int total = 0;

        for (const auto& s : stretches)
            total += s.samples;

        auto input = tones (total);
        const auto hiss = uniformNoiseBuffer (2, total, 0.05f, 9);

        for (int ch = 0; ch < 2; ++ch)
            input.addFrom (ch, 0, hiss, ch, 0, total);

        auto rig = distortRig (c, -12.0);
        const auto output = renderStretches (*rig, input, stretches, 700);

        juce::AudioBuffer<float> reference;
        {
            const kolvaray::ScopedEnginesAwake awake;
            auto referenceRig = distortRig (c, -12.0);
            reference = renderStretches (*referenceRig, input, stretches, 700);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (output.getSample (ch, i), reference.getSample (ch, i))
                    << describe (c) << " channel " << ch << " sample " << i;

        const int latency = rig->latency();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = total - 12000; i < total; ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - latency))
                    << describe (c) << " channel " << ch << " sample " << i;
    }
}

} // namespace
