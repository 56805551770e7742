#include "EngineRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::enginetest;

struct RestCase
{
    int factorIndex;
    int blockSize;
    bool safetyClips; // no lookahead limiter follows, so the clips fade in and must fade out before a rest
};

std::string describe (const RestCase& c)
{
    return "x" + std::to_string (1 << c.factorIndex) + "Block" + std::to_string (c.blockSize) +
           (c.safetyClips ? "Clips" : "Lookahead");
}

void PrintTo (const RestCase& c, std::ostream* os)
{
    *os << describe (c);
}

std::string restCaseName (const ::testing::TestParamInfo<RestCase>& info)
{
    return describe (info.param);
}

// Rendered stretches with skipped ones between them, as the processor gives them when the eye leaves
// and returns to the clean point; the rendered ones come after a wake.
bool skippedBlock (int block)
{
    return (block >= 12 && block < 42) || (block >= 82 && block < 100);
}

constexpr int totalBlocks = 130;

struct RestRun
{
    std::vector<float> out[2];
    bool rested = false;
};

// The engine driven as the processor drives it: the input goes into the dry lines first, then the block
// is made mid and side, a rendered block wakes the engine and renders, a skipped one is thrown away.
RestRun renderWithSkips (const RestCase& c)
{
    EngineRig rig (c.factorIndex, c.blockSize);
    rig.state.lookaheadLimiter = !c.safetyClips;

    auto tree = makeEngineTree();
    addDistort (masterOf (tree, 0), 1, 1.0f, 24.0f, 3);
    addDistort (masterOf (tree, 1), 1, 1.0f, 18.0f, 20);
    rig.use (tree);
    rig.setEye (-100.0f, true);

    const int n = c.blockSize;
    const auto left = uniformNoise (totalBlocks * n, 0.3f, 5u);
    const auto right = uniformNoise (totalBlocks * n, 0.1f, 6u);
    RestRun run;

    for (int b = 0; b < totalBlocks; ++b)
    {
        juce::AudioBuffer<float> block (2, n);

        for (int i = 0; i < n; ++i)
        {
            const float l =
                left[(size_t) (b * n + i)] + 0.4f * (float) std::sin (2.0 * pi * 180.0 * (b * n + i) / 48000.0);
            const float r = right[(size_t) (b * n + i)];
            rig.set.dryLines[0].process (l, 0);
            rig.set.dryLines[1].process (r, 0);
            block.setSample (0, i, (l + r) * 0.5f);
            block.setSample (1, i, (l - r) * 0.5f);
        }

        const bool skip = skippedBlock (b);
        ProcessContext context;
        context.midSide = true;
        context.latency = rig.config->latencySamples;

        if (!skip)
            wakeEngine (rig.set, rig.engine(), 2, n, context);

        renderEngine (rig.state, rig.engine(), block, context, skip, false);
        rig.state.engineFade = skip ? 0.0f : 1.0f;
        run.rested = run.rested || rig.engine().resting;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                run.out[ch].push_back (skip ? 0.0f : block.getSample (ch, i));
    }

    return run;
}

class EngineRest : public ::testing::TestWithParam<RestCase>
{
};

// An engine that rested through skipped blocks and was woken on the input it skipped renders exactly
// what an engine that kept its oversampler running renders, from the first sample after each wake.
TEST_P (EngineRest, WokenEngineRendersWhatOneThatNeverRestedRenders)
{
    const auto resting = renderWithSkips (GetParam());

    RestRun awake;
    {
        const ScopedEnginesAwake keep;
        awake = renderWithSkips (GetParam());
    }

    ASSERT_TRUE (resting.rested);
    ASSERT_FALSE (awake.rested);

    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < resting.out[ch].size(); ++i)
            ASSERT_EQ (resting.out[ch][i], awake.out[ch][i])
                << "channel " << ch << " block " << i / (size_t) GetParam().blockSize << " sample "
                << i % (size_t) GetParam().blockSize;
}

INSTANTIATE_TEST_SUITE_P (Factors, EngineRest,
                          ::testing::Values (RestCase{0, 256, false}, RestCase{1, 256, false}, RestCase{2, 256, false},
                                             RestCase{3, 256, false}, RestCase{1, 37, true}, RestCase{3, 37, true},
                                             RestCase{2, 256, true}),
                          restCaseName);

class EngineRestart : public ::testing::TestWithParam<bool>
{
};

// A scene rendered again after skipped blocks plays nothing of what it rendered before them: after a
// rendered stretch of one constant and skipped blocks of its opposite, no sample of the first rendered
// block goes back toward the old constant, whether the engine kept running or rested and was rendered
// without a wake (it then restarts from a reset and rises from silence).
TEST_P (EngineRestart, NothingRenderedBeforeTheSkipComesBack)
{
    const bool keepAwake = GetParam();
    std::optional<ScopedEnginesAwake> awake;

    if (keepAwake)
        awake.emplace();

    EngineRig rig (1, 128);
    rig.state.lookaheadLimiter = true;
    rig.use (makeEngineTree());
    rig.setEye (-100.0f, true);

    ProcessContext context;
    context.midSide = true;
    context.latency = rig.config->latencySamples;
    juce::AudioBuffer<float> block (2, 128);

    for (int b = 0; b < 6; ++b)
    {
        const bool skip = b >= 2 && b < 5;

        for (int i = 0; i < 128; ++i)
        {
            block.setSample (0, i, b < 2 ? -0.5f : 0.5f);
            block.setSample (1, i, 0.0f);
        }

        renderEngine (rig.state, rig.engine(), block, context, skip, false);
        rig.state.engineFade = skip ? 0.0f : 1.0f;
        EXPECT_EQ (rig.engine().resting, skip && !keepAwake) << "block " << b;
    }

    if (!keepAwake)
        EXPECT_LT (std::abs (block.getSample (0, 0)), 1.0e-3f);

    EXPECT_NEAR (block.getSample (0, 127), 0.5f, 1.0e-3f);

    // Only the filters' ringing around a step (under a tenth of it) goes below 0.
    for (int i = 0; i < 128; ++i)
        ASSERT_GT (block.getSample (0, i), -0.05f) << i;
}

INSTANTIATE_TEST_SUITE_P (Engines, EngineRestart, ::testing::Bool(),
                          [] (const auto& info) { return std::string (info.param ? "Awake" : "Resting"); });

} // namespace
