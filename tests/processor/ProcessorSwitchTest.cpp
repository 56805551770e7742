#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace kolvaray::processortest;

// The eye fully on the DESTROY side, whose only change is its MASTER gain: the rendered sound is the
// dry sound times that gain, so the output level says at once what the audio thread plays.
void gainScene (ProcessorRig& rig, double gainDb)
{
    rig.coresOff();
    rig.master (0).setProperty ("order", "", nullptr);
    rig.master (0).setProperty ("gain", gainDb, nullptr);
    rig.setParameter ("reactor", -100.0f);
}

// Level of each 2.5 ms piece (one period) of a 400 Hz tone relative to the tone's own level, while rendering.
struct LevelTrace
{
    std::vector<double> levels;
    std::vector<int> factors;
};

LevelTrace trace (ProcessorRig& rig, int pieces, double& phase)
{
    LevelTrace result;
    juce::AudioBuffer<float> piece (2, 120);

    for (int p = 0; p < pieces; ++p)
    {
        for (int i = 0; i < 120; ++i, phase += 2.0 * pi * 400.0 / rig.rate)
            for (int c = 0; c < 2; ++c)
                piece.setSample (c, i, 0.5f * (float) std::sin (phase));

        rig.render (piece);
        result.levels.push_back (rmsOf (piece, 0, 120) / (0.5 / std::sqrt (2.0)));
        result.factors.push_back (rig.processor.activeOversamplingIndex.load());
    }

    return result;
}

// The switch waits until the wet sound has faded out, and the eye is at once where it was: the new
// engine plays the scene fully as soon as it fades in, instead of sweeping in from the clean point.
TEST (ProcessorSwitch, OversamplingSwitchFadesOutSwapsAndComesBackWhereItWas)
{
    ProcessorRig rig;
    gainScene (rig, -20.0);
    rig.prepare();
    double phase = 0.0;
    trace (rig, 100, phase);

    rig.setParameter ("oversample", 2.0f);
    rig.sync();
    const int reported = rig.latency();
    const auto after = trace (rig, 150, phase);

    EXPECT_NE (reported, 0);
    int switchedAt = -1;

    for (int p = 0; p < (int) after.factors.size() && switchedAt < 0; ++p)
        if (after.factors[(size_t) p] == 2)
            switchedAt = p;

    ASSERT_GT (switchedAt, 0) << "the first piece still plays the old engine while the wet fades";
    EXPECT_GT (after.levels[(size_t) switchedAt - 1], 0.7) << "faded out to the dry sound before the swap";

    // 15 to 30 ms after the swap: settle countdown and fade-in are over.
    for (int p = switchedAt + 6; p < switchedAt + 12; ++p)
        EXPECT_NEAR (after.levels[(size_t) p], 0.1, 0.02) << p - switchedAt;

    EXPECT_EQ (rig.latency(), reported);
}

// A preset load asks for a fade: the old configuration fades out, the new one is taken at silence of the
// wet sound and fades in.
TEST (ProcessorSwitch, RequestedSwitchFadesToTheNewConfiguration)
{
    ProcessorRig rig;
    gainScene (rig, -20.0);
    rig.prepare();
    double phase = 0.0;
    trace (rig, 100, phase);

    rig.processor.requestedSwitchGeneration.store (rig.processor.getGeneration() + 1);
    rig.master (0).setProperty ("gain", -6.0, nullptr);
    rig.sync();
    const auto levels = trace (rig, 200, phase).levels;

    double loudest = 0.0;

    for (int p = 0; p < 20; ++p)
        loudest = std::max (loudest, levels[(size_t) p]);

    EXPECT_GT (loudest, 0.9) << "the dry sound between the two";
    EXPECT_NEAR (levels.back(), 0.5, 0.02) << "the new configuration";
}

// When the requested configuration never comes, the wait ends after a quarter second and the old
// configuration fades back in.
TEST (ProcessorSwitch, AbandonedRequestStopsWaitingAfterAQuarterSecond)
{
    ProcessorRig rig;
    gainScene (rig, -20.0);
    rig.prepare();
    double phase = 0.0;
    trace (rig, 100, phase);

    rig.processor.requestedSwitchGeneration.store (rig.processor.getGeneration() + 1);
    const auto levels = trace (rig, 250, phase).levels; // 625 ms

    EXPECT_NEAR (levels[40], 1.0, 0.02) << "100 ms: waiting on the dry sound";
    EXPECT_NEAR (levels[80], 1.0, 0.02) << "200 ms: still waiting";
    EXPECT_NEAR (levels[160], 0.1, 0.02) << "400 ms: the old configuration again";
}

// Switching the lookahead limiter on by the state mark delays the sound by its lookahead from the
// configuration of that generation on, seamlessly: its delay was kept filled.
TEST (ProcessorSwitch, LimiterModeSwitchAddsItsDelay)
{
    ProcessorRig rig;
    rig.prepare();
    const int before = rig.latency();
    const auto input = uniformNoiseBuffer (2, 48000, 0.2f, 17);
    auto output = input;

    juce::AudioBuffer<float> head (output.getArrayOfWritePointers(), 2, 0, 12000);
    rig.render (head);
    rig.markState ("v13lim");
    rig.sync();
    ASSERT_EQ (rig.latency(), before + 110);

    juce::AudioBuffer<float> tail (output.getArrayOfWritePointers(), 2, 12000, 36000);
    rig.render (tail);

    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ (output.getSample (0, i), i >= before ? input.getSample (0, i - before) : 0.0f) << i;

    for (int i = 12000; i < 48000; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - before - 110)) << i;
}

// "multi" couples both ways with the edited scene, and the processor's own write of the parameter is not
// mistaken for a move that must be pushed back.
TEST (ProcessorSwitch, MultiFollowsTheEditedSceneBothWays)
{
    ProcessorRig rig;
    auto engine = rig.processor.getEngineTree();
    engine.setProperty ("edit", 1, nullptr);
    rig.processor.getScene (1).setProperty ("multi", true, nullptr);

    rig.processor.pushMultiToEngine();
    EXPECT_EQ (rig.processor.parameters.getRawParameterValue ("multi")->load(), 1.0f);

    rig.processor.getScene (1).setProperty ("multi", false, nullptr);
    rig.processor.pushMultiToEngine();
    EXPECT_EQ (rig.processor.parameters.getRawParameterValue ("multi")->load(), 0.0f);

    rig.setParameter ("multi", 1.0f);
    rig.processor.pushMultiToEngine();
    EXPECT_TRUE ((bool) rig.processor.getScene (1).getProperty ("multi"));
    EXPECT_FALSE ((bool) rig.processor.getScene (0).getProperty ("multi", false)) << "only the edited scene";
}

// Every sync is a new generation, and the configuration of the newest one is what the audio thread
// renders: a scene gain edited twice plays at its last value.
TEST (ProcessorSwitch, NewestConfigurationIsPlayed)
{
    ProcessorRig rig;
    gainScene (rig, -20.0);
    rig.prepare();
    const int generation = rig.processor.getGeneration();

    rig.master (0).setProperty ("gain", -12.0, nullptr);
    rig.sync();
    rig.master (0).setProperty ("gain", -6.0, nullptr);
    rig.sync();
    EXPECT_EQ (rig.processor.getGeneration(), generation + 2);

    double phase = 0.0;
    const auto levels = trace (rig, 100, phase).levels;
    EXPECT_NEAR (levels.back(), 0.5, 0.02);
}
} // namespace
