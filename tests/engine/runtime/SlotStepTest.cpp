/*
 * Tests the step that runs one slot's module on a block and, for five kinds, blends the result
 * with the dry input by the slot's Mix. A fake module with a known linear response stands in for
 * the real ones, so the gains can be read straight from the output. The state that matters between
 * blocks is lastMix: the blend ramps from it to the new Mix, and a reset sets it to -1, which
 * means the next block starts at its own Mix without a ramp. Because processing is in place, the
 * tests refill or copy the block before each call.
 */
#include "dsp/base/ComponentDsp.h"
#include "dsp/base/StereoTap.h"
#include "engine/runtime/StubDsp.h"

#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr double pi = 3.14159265358979323846;

// A latency-free module whose wet signal is a x input + b, so every mix gain can be read back.
class AffineModule : public ComponentDsp
{
public:
    // With both left at 0 the wet signal is silence, so a block of ones comes out as the dry gain
    // itself.
    float scale = 0.0f;
    float offset = 0.0f;
    int processCalls = 0;
    int resetCalls = 0;
    bool ownsTap = false;
    StereoTap tap;

    void prepare (double rate, int maxBlockSize) override
    {
        // The base prepare calls the virtual reset, which resets the tap, so the tap has to be
        // prepared first.
        tap.prepare (rate, maxBlockSize);
        ComponentDsp::prepare (rate, maxBlockSize);
    }

    void reset() override
    {
        ++resetCalls;
        tap.reset();
        ComponentDsp::reset();
    }

    void process (juce::AudioBuffer<float>& block, const SlotRecord&, const ProcessContext&) override
    {
        ++processCalls;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* d = block.getWritePointer (ch);
            for (int i = 0; i < block.getNumSamples(); ++i)
                d[i] = scale * d[i] + offset;
        }
    }

    StereoTap* getTap() override { return ownsTap ? &tap : nullptr; }
};

SlotRecord slotOf (int typeId, float mix)
{
    SlotRecord r;
    r.typeId = (std::uint8_t) typeId;
    r.instance = 1;
    const auto& info = getModuleTypeInfo (typeId);
    // A negative index marks a kind without a Mix parameter; mix is then ignored.
    if (info.mixIndex >= 0)
        r.params[info.mixIndex] = mix;
    return r;
}

juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

const ProcessContext context{};

class CrossfadedKind : public ::testing::TestWithParam<int>
{
protected:
    // Makes room for 64 samples of dry signal, the largest block the tests of this fixture use. It
    // also resets the module, so each test starts with lastMix unset.
    void SetUp() override { module.prepare (48000.0, 64); }
    AffineModule module;
};
} // namespace

TEST (SlotStep, FiveKindsAreCrossfadedByTheSlotStep)
{
    std::vector<int> crossfaded;
    for (int id = 1; id <= kNumModuleTypes; ++id)
    {
        AffineModule m;
        m.prepare (48000.0, 8);
        auto block = constantBlock (2, 8, 1.0f);
        processSlot (m, block, slotOf (id, 0.0f), context);
        EXPECT_EQ (m.processCalls, 1) << id;
        // The wet signal is 0 and Mix is 0, so a 1 can only be the dry input blended back in. A 0
        // means the module's own output was left as it was.
        if (block.getSample (0, 7) == 1.0f)
            crossfaded.push_back (id);
        else
            EXPECT_EQ (block.getSample (0, 7), 0.0f) << "self-mixing kind " << id << " is left alone";
    }
    // Ids are collected in ascending order and vectors compare element by element, so this list
    // must be ascending too.
    const std::vector<int> expected{ModuleType::clip, ModuleType::eq, ModuleType::gate, ModuleType::utility,
                                    ModuleType::width};
    EXPECT_EQ (crossfaded, expected);
}

TEST (SlotStep, TypesThatAreNoModuleDoNothing)
{
    for (int id : {0, 17, 200})
    {
        AffineModule m;
        m.prepare (48000.0, 8);
        auto block = constantBlock (2, 8, 1.0f);
        // The record is filled by hand because slotOf would look up type info for an id that is no
        // module.
        SlotRecord r;
        r.typeId = (std::uint8_t) id;
        processSlot (m, block, r, context);
        EXPECT_EQ (m.processCalls, 0) << id;
        EXPECT_EQ (block.getSample (1, 3), 1.0f) << id;
    }
}

TEST_P (CrossfadedKind, FullMixIsTheModuleAndZeroMixIsTheInput)
{
    const int id = GetParam();
    module.scale = -0.5f;
    module.offset = 0.25f;

    std::mt19937 rng ((unsigned) id);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (float mix : {1.0f, 0.0f})
    {
        // Drops the Mix of the previous round. Otherwise the first block at 0 would ramp down from
        // 1 and differ from the input.
        module.reset();
        for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
        {
            juce::AudioBuffer<float> block (2, 64);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    block.setSample (ch, i, noise (rng));
            const auto input = block;

            // A full mix on both ends takes no dry copy at all.
            if (mix == 1.0f && blockIndex > 0)
                juce::FloatVectorOperations::fill (module.dry.getWritePointer (0), 7.0f, 64);

            processSlot (module, block, slotOf (id, mix), context);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    const float x = input.getSample (ch, i);
                    ASSERT_EQ (block.getSample (ch, i), mix == 1.0f ? -0.5f * x + 0.25f : x) << "mix " << mix;
                }
            // 7 lies outside the noise range of -1 to 1, so a dry copy would have replaced it. The
            // first block is left out because its previous Mix is still unset.
            if (mix == 1.0f && blockIndex > 0)
                EXPECT_EQ (module.dry.getSample (0, 5), 7.0f);
        }
    }
}

TEST_P (CrossfadedKind, MixRampsAcrossTheBlockFromThePreviousOne)
{
    const int id = GetParam();
    module.prepare (48000.0, 4);

    // First block after a reset: mixed at 0.5 throughout, no ramp from the unset value.
    auto block = constantBlock (2, 4, 1.0f);
    processSlotWithMix (module, block, slotOf (id, 0.5f), context);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (block.getSample (0, i), 0.5f);

    block = constantBlock (2, 4, 1.0f);
    // This call only leaves lastMix at 0.25 as the start of the ramp checked next.
    processSlotWithMix (module, block, slotOf (id, 0.25f), context);
    block = constantBlock (2, 4, 1.0f);
    processSlotWithMix (module, block, slotOf (id, 0.75f), context);
    // From 0.25 to 0.75 over 4 samples is 0.125 a sample. The first sample already takes one step
    // and the last one lands on the target, so the next block continues without repeating a value.
    const float gains[] = {0.375f, 0.5f, 0.625f, 0.75f};
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (block.getSample (ch, i), 1.0f - gains[i]);
    EXPECT_EQ (module.lastMix, 0.75f);

    // Out-of-range Mix values are limited.
    block = constantBlock (2, 4, 1.0f);
    processSlotWithMix (module, block, slotOf (id, 3.0f), context);
    // A limited Mix of 1 leaves no dry signal at the end of the ramp, and lastMix keeps the
    // limited value, not 3.
    EXPECT_FLOAT_EQ (block.getSample (0, 3), 0.0f);
    EXPECT_EQ (module.lastMix, 1.0f);
}

TEST_P (CrossfadedKind, ClearedBlockHasNoDryPart)
{
    const int id = GetParam();
    module.offset = 0.8f;

    auto loud = constantBlock (2, 64, 0.9f);
    // Leaves 0.9 behind in the dry storage, so a stale copy would show in the next block.
    processSlot (module, loud, slotOf (id, 0.5f), context);

    juce::AudioBuffer<float> silent (2, 64);
    // clear also sets JUCE's flag that the buffer is known to be silent. The dry part must then
    // count as 0: the result is 0.5 * 0.8 = 0.4, whereas the old dry signal would add 0.45 and
    // give 0.85.
    silent.clear();
    processSlot (module, silent, slotOf (id, 0.5f), context);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_FLOAT_EQ (silent.getSample (ch, 63), 0.4f);
}

TEST_P (CrossfadedKind, MonoBlockMixesChannelZeroOnly)
{
    const int id = GetParam();
    // Marks the second dry channel, which a mono block must leave alone.
    juce::FloatVectorOperations::fill (module.dry.getWritePointer (1), 7.0f, 64);
    auto block = constantBlock (1, 64, 1.0f);
    processSlot (module, block, slotOf (id, 0.25f), context);
    EXPECT_FLOAT_EQ (block.getSample (0, 10), 0.75f);
    EXPECT_EQ (module.dry.getSample (1, 10), 7.0f);

    // Even without channels the step must move lastMix on, so that a later block ramps from 0.6.
    juce::AudioBuffer<float> none (0, 64);
    processSlot (module, none, slotOf (id, 0.6f), context);
    EXPECT_FLOAT_EQ (module.lastMix, 0.6f);
}

// Stepping Mix between blocks of a polarity-inverting module must not jump.
TEST_P (CrossfadedKind, MixStepsDoNotClick)
{
    const int id = GetParam();
    // The output is (1 - 2 * mix) times the input, so Mix 0.5 cancels it fully. A ramp from 0 to 1
    // changes that gain by 2 / 64 a sample, at most 0.016 for a peak of 0.5; with the sine's own
    // 0.029 this stays near 0.045, below the limit of 0.06.
    module.scale = -1.0f;
    const float mixes[] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f};
    float previous = 0.0f, largestJump = 0.0f;
    // Runs on across blocks, as previous does, so the joins between blocks are measured as well.
    int t = 0;
    for (float mix : mixes)
    {
        juce::AudioBuffer<float> block (2, 64);
        for (int i = 0; i < 64; ++i, ++t)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.5f * (float) std::sin (2.0 * pi * 440.0 * t / 48000.0));
        processSlot (module, block, slotOf (id, mix), context);
        for (int i = 0; i < 64; ++i)
        {
            largestJump = std::max (largestJump, std::abs (block.getSample (0, i) - previous));
            previous = block.getSample (0, i);
        }
    }
    // A sine of 0.5 at 440 Hz moves by at most 0.029 per sample; an abrupt inversion would jump by up to 1.
    EXPECT_LT (largestJump, 0.06f);
}

// A slot at Mix 0 bypassed and restored: the bypassed path passes the block and the restored
// slot starts at its Mix, so the output is the input throughout.
TEST_P (CrossfadedKind, BypassToggleAtZeroMixIsSeamless)
{
    const int id = GetParam();
    // Any wet signal that leaks in would show at once: an input of 0 would turn into 0.5.
    module.scale = -1.0f;
    module.offset = 0.5f;
    const bool bypassed[] = {false, true, true, false, true, false, false};
    int t = 0;
    for (bool b : bypassed)
    {
        juce::AudioBuffer<float> block (2, 64);
        for (int i = 0; i < 64; ++i, ++t)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.5f * (float) std::sin (2.0 * pi * 440.0 * t / 48000.0));
        const auto input = block;
        if (b)
        {
            module.processBypassed (block, context);
        }
        else
        {
            // t has already moved past this block, so it is 64 in the first one, which needs no
            // reset. Each later active block is reset first, so it starts at its own Mix rather
            // than ramping.
            if (t > 64)
                module.resetForBypass();
            processSlot (module, block, slotOf (id, 0.0f), context);
        }
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (1, i), input.getSample (1, i)) << "sample " << (t - 64 + i);
    }
}

TEST_P (CrossfadedKind, OutputStaysFinite)
{
    const int id = GetParam();
    module.scale = 3.0f;
    module.offset = -1.0f;
    std::mt19937 rng (99);
    std::uniform_real_distribution<float> noise (-10000.0f, 10000.0f);
    // Jumps between extremes and includes -2 and 5, outside the range of 0 to 1. The wet signal
    // itself reaches at most 3 * 10000 + 1 = 30001 in magnitude.
    const float mixes[] = {0.0f, 1.0f, 0.3f, -2.0f, 0.999f, 5.0f, 0.5f};
    for (float mix : mixes)
    {
        juce::AudioBuffer<float> block (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                block.setSample (ch, i, noise (rng));
        processSlot (module, block, slotOf (id, mix), context);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i)));
    }
}

INSTANTIATE_TEST_SUITE_P (SlotStep, CrossfadedKind,
                          ::testing::Values (ModuleType::clip, ModuleType::eq, ModuleType::gate, ModuleType::utility,
                                             ModuleType::width));

// The tap sees the slot's input before the module and its output after the dry/wet mix.
TEST (SlotStep, TapBracketsTheMixedModule)
{
    AffineModule m;
    m.ownsTap = true;
    m.prepare (48000.0, 192);

    auto block = constantBlock (2, 192, 0.8f);
    processSlot (m, block, slotOf (ModuleType::width, 0.5f), context);
    // Without a reader the tap records nothing, though a whole block has passed.
    EXPECT_EQ (m.tap.writeCount.load(), 0u);

    m.tap.readers.store (1);
    // The first call left 0.4 in the block, so it has to be filled with 0.8 again.
    block = constantBlock (2, 192, 0.8f);
    processSlot (m, block, slotOf (ModuleType::width, 0.5f), context);
    ASSERT_EQ (m.tap.writeCount.load(), 1u);
    EXPECT_FLOAT_EQ (m.tap.lanes[StereoTap::inputPeak][0], 0.8f);
    // The wet signal is 0, so the blend is 0.5 * 0.8 = 0.4 and its energy 0.4 * 0.4 = 0.16. A tap
    // placed before the blend would read 0 here.
    EXPECT_FLOAT_EQ (m.tap.lanes[StereoTap::outputPeakLeft][0], 0.4f);
    EXPECT_NEAR (m.tap.lanes[StereoTap::outputRightEnergy][0], 0.16f, 1.0e-6f);
}

TEST (SlotStep, StubModuleLeavesAudioAndReportsNothing)
{
    auto stub = std::make_unique<StubDsp>();
    EXPECT_EQ (stub->sampleRate, 96000.0);
    EXPECT_EQ (stub->lastMix, -1.0f);
    EXPECT_EQ (stub->record.typeId, 0);
    EXPECT_EQ (stub->dry.getNumSamples(), 0);

    stub->prepare (44100.0, 32);
    EXPECT_EQ (stub->sampleRate, 44100.0);
    EXPECT_EQ (stub->dry.getNumChannels(), 2);
    EXPECT_EQ (stub->dry.getNumSamples(), 32);

    // One kind mixes itself and the other is crossfaded by the slot step. For the second, 0.6 and
    // 0.4 of the same signal are added, which may round, so the comparison below allows for float
    // error.
    for (int id : {ModuleType::distort, ModuleType::width})
    {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        juce::AudioBuffer<float> block (2, 32);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 32; ++i)
                block.setSample (ch, i, noise (rng));
        const auto input = block;
        processSlot (*stub, block, slotOf (id, 0.4f), context);
        stub->processBypassed (block, context);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 32; ++i)
                ASSERT_FLOAT_EQ (block.getSample (ch, i), input.getSample (ch, i));
    }

    EXPECT_FALSE (stub->needsGlide (slotOf (ModuleType::distort, 1.0f)));
    EXPECT_EQ (stub->getLatencySamples(), 0);
    EXPECT_EQ (stub->getMeter(), 0.0f);
    EXPECT_EQ (stub->getTap(), nullptr);
}

TEST (SlotStep, PrepareAndBypassResetThroughTheDerivedClass)
{
    AffineModule m;
    m.prepare (48000.0, 64);
    // The base class reaches the override through the virtual call, so one prepare counts as one
    // reset.
    EXPECT_EQ (m.resetCalls, 1);

    auto block = constantBlock (2, 64, 1.0f);
    processSlot (m, block, slotOf (ModuleType::clip, 0.5f), context);
    EXPECT_EQ (m.lastMix, 0.5f);

    m.resetForBypass();
    EXPECT_EQ (m.resetCalls, 2);
    // Back to unset, so the slot does not ramp from the 0.5 it had before the bypass.
    EXPECT_EQ (m.lastMix, -1.0f);

    // Preparing again at the same size keeps the dry storage.
    const float* storage = m.dry.getReadPointer (0);
    // Only the rate changes. The reset still happens, which makes three, but the dry buffer must
    // not be allocated anew.
    m.prepare (96000.0, 64);
    EXPECT_EQ (m.dry.getReadPointer (0), storage);
    EXPECT_EQ (m.resetCalls, 3);
}
