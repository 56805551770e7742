/*
 * Tests ChainProcessor, mostly with fake modules whose effect is plain arithmetic, so that timing,
 * mix, gain, resets, clip fusion and linked tone can be read from samples or counters. A test
 * builds a ChannelRecord from slots, syncs the chain so that the modules exist, then renders
 * blocks with a ProcessContext that carries the target latency. Afterwards it compares the output
 * with the input or looks modules up by stage id. Syncing comes before rendering a record with new
 * stages; the change itself happens during rendering, when the chain is handed a different record.
 * Two suites use the real DISTORT instead, for latency and for fades.
 */
#include "ChainTestTools.h"

#include "dsp/base/ChainModuleHooks.h"
#include "dsp/drive/DistDsp.h"
#include "dsp/drive/DriveTables.h"
#include "engine/runtime/ChainProcessor.h"
#include "engine/runtime/StubDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::chaintest;

namespace
{
constexpr double rate = 48000.0;
// ChainBlockSizes goes beyond this on purpose, with blocks of 257 and 1024 samples.
constexpr int preparedSize = 256;

// Counts what the chain asks of a module.
struct CallCounts
{
    int resets = 0;
    int resetsForBypass = 0;
    int structural = 0;
    int processed = 0;
    int bypassedBlocks = 0;
};

// Stands in for a DELAY slot: wet = scale x input delayed by a whole number of samples; the delay
// is the slot's first parameter and the scale its second. It keeps delaying while bypassed, so it
// reports its latency either way.
class DelayScaleModule : public ComponentDsp
{
public:
    CallCounts calls;

    void prepare (double newRate, int maxBlockSize) override
    {
        // The size is fixed and does not follow the arguments; the longest module delay used in
        // these tests is 40 samples.
        for (auto& line : lines)
            line.prepare (4096, 4096 + 256);
        ComponentDsp::prepare (newRate, maxBlockSize);
    }

    void reset() override
    {
        ++calls.resets;
        for (auto& line : lines)
            line.reset();
        ComponentDsp::reset();
    }

    // Does the same work as reset() but counts separately, so a test can tell which of the two the
    // chain chose.
    void resetForBypass() override
    {
        ++calls.resetsForBypass;
        for (auto& line : lines)
            line.reset();
        // Calls the base class directly; going through this class's reset() would raise
        // calls.resets as well.
        ComponentDsp::reset();
    }

    void applyStructural (const SlotRecord&) override { ++calls.structural; }

    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext&) override
    {
        ++calls.processed;
        delay (block, slot.params[1]);
    }

    // Delays like process() but leaves the scale at 1, so a bypassed slot keeps its timing while
    // its inversion or gain disappears.
    void processBypassed (juce::AudioBuffer<float>& block, const ProcessContext&) override
    {
        ++calls.bypassedBlocks;
        delay (block, 1.0f);
    }

    int getLatencySamples() override { return (int) record.params[0]; }

private:
    void delay (juce::AudioBuffer<float>& block, float scale)
    {
        for (int ch = 0; ch < std::min (2, block.getNumChannels()); ++ch)
        {
            // The delay comes from the stored record, the same value getLatencySamples() reports,
            // so the reported and the real delay agree. The scale comes from the slot passed in by
            // the chain.
            lines[(size_t) ch].process (block.getWritePointer (ch), block.getNumSamples(), (int) record.params[0]);
            block.applyGain (ch, 0, block.getNumSamples(), scale);
        }
    }

    std::array<AlignDelay, 2> lines;
};

// A COMP that only notes the fused clip it was given.
class FusedCompModule : public ComponentDsp, public FusedClipHost
{
public:
    // Copied inside process(), so it shows what the chain had set by the time the module ran.
    FusedClip seen;
    int processed = 0;

    void process (juce::AudioBuffer<float>&, const SlotRecord&, const ProcessContext&) override
    {
        seen = fusedClip;
        ++processed;
    }

    // A fixed value that differs from the resting 0, by which ChainClipFusion recognises that this
    // meter was published.
    float getMeter() override { return 0.7f; }
};

// Leaves audio alone. Two counters separate three outcomes: processed, bypassed, or not called at
// all when a COMP has taken over the clip.
class CountingClipModule : public ComponentDsp
{
public:
    int processed = 0;
    int bypassedBlocks = 0;

    void process (juce::AudioBuffer<float>&, const SlotRecord&, const ProcessContext&) override { ++processed; }
    void processBypassed (juce::AudioBuffer<float>&, const ProcessContext&) override { ++bypassedBlocks; }
};

// An EQ whose linked tone stage is a gain of 2, undone by 1/2.
class ToneEqModule : public ComponentDsp, public LinkedToneHost
{
public:
    int inverted = 0;

    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext&) override
    {
        // Read afresh from the slot for each block, while toneArmed is raised only once the gain
        // has really been applied.
        toneLinked = slot.params[linkPlace()] != 0.0f;
        if (toneLinked)
        {
            block.applyGain (2.0f);
            toneArmed = true;
        }
    }

    // Halving undoes the doubling without rounding error, so the levels seen further down the
    // chain are exact.
    void processToneInverse (juce::AudioBuffer<float>& block) noexcept override
    {
        ++inverted;
        block.applyGain (0.5f);
    }

    // Finds the parameter by name, so the tests do not depend on its position. The callers index
    // params with the result directly and so rely on the EQ having a "Link" entry.
    static int linkPlace()
    {
        const auto& info = getModuleTypeInfo (ModuleType::eq);
        for (int i = 0; i < info.paramCount; ++i)
            if (std::string (info.params[i].name) == "Link")
                return i;
        return -1;
    }
};

// A DISTORT that notes the level it was handed.
class LevelDistortModule : public ComponentDsp
{
public:
    // Overwritten by each block, so after a render it holds the level of the last one, taken over
    // all channels.
    float lastInputPeak = 0.0f;

    void process (juce::AudioBuffer<float>& block, const SlotRecord&, const ProcessContext&) override
    {
        lastInputPeak = block.getMagnitude (0, block.getNumSamples());
    }
};

// Leaves audio alone and records the arguments of refreshOffline(). The initial -1 marks a cabinet
// and mode that were not set yet.
class CabinetAmpModule : public ComponentDsp
{
public:
    int cabinet = -1;
    int mode = -1;
    int refreshes = 0;

    void process (juce::AudioBuffer<float>&, const SlotRecord&, const ProcessContext&) override {}

    void refreshOffline (int newCabinet, int newMode) override
    {
        cabinet = newCabinet;
        mode = newMode;
        ++refreshes;
    }
};

// Every other kind passes audio untouched.
std::unique_ptr<ComponentDsp> fakeModules (std::int32_t typeId)
{
    // Given to ChainProcessor as its module factory. The utility and gate slots used below fall
    // through to StubDsp.
    switch (typeId)
    {
        case ModuleType::amp:
            return std::make_unique<CabinetAmpModule>();
        case ModuleType::clip:
            return std::make_unique<CountingClipModule>();
        case ModuleType::comp:
            return std::make_unique<FusedCompModule>();
        case ModuleType::delay:
            return std::make_unique<DelayScaleModule>();
        case ModuleType::distort:
            return std::make_unique<LevelDistortModule>();
        case ModuleType::eq:
            return std::make_unique<ToneEqModule>();
        default:
            return std::make_unique<StubDsp>();
    }
}

// The instance number picks the stage, so instances 1 and 2 are two separate modules, while a
// bypassed slot with the same instance still refers to the same one.
SlotRecord delayScale (int latency, float scale, int instance = 1, bool bypassed = false)
{
    auto slot = slotOf (ModuleType::delay, instance, bypassed);
    slot.params[0] = (float) latency;
    slot.params[1] = scale;
    return slot;
}

// Looks a module up by the slot's stage id. A missing module and one of the wrong class both end
// as a null cast and a reported failure.
template <typename Module> Module& moduleOf (ChainProcessor& chain, const SlotRecord& slot)
{
    if (auto* module = dynamic_cast<Module*> (chain.getModule (slot.stageId())))
        return *module;

    ADD_FAILURE() << "stage " << slot.stageId() << " holds no module of the expected class";
    // Gives the caller a valid reference after the failure, so the test can run on and report its
    // other checks.
    static Module placeholder;
    return placeholder;
}

// Offsets the right channel's seed, so that swapped channels show up in the comparison.
Stereo noisePair (int length, std::uint32_t seed)
{
    return {lcgNoiseFloat (length, 0.5f, seed), lcgNoiseFloat (length, 0.5f, seed + 101u)};
}

// A chain of the fake modules at 48 kHz, prepared for the given block size.
struct FakeRig
{
    // Prepares the chain before any sync, so that modules created later are prepared at a known
    // rate.
    explicit FakeRig (int blockSize = preparedSize) : chain (20, fakeModules) { chain.prepare (rate, blockSize); }

    void sync (const ChannelRecord& record) { syncChain (chain, record); }

    ChainProcessor chain;
};

// Expects silence for the first delay samples and the scaled input after that. A tolerance of 0
// demands exact equality. A failed ASSERT leaves only this helper, so the calling test continues.
void expectDelayedCopy (const Stereo& in, const Stereo& out, int delay, float scale, float tolerance,
                        const std::string& what)
{
    for (int i = 0; i < in.size(); ++i)
    {
        const float l = i >= delay ? scale * in.left[(size_t) (i - delay)] : 0.0f;
        const float r = i >= delay ? scale * in.right[(size_t) (i - delay)] : 0.0f;
        ASSERT_NEAR (out.left[(size_t) i], l, tolerance) << what << " at sample " << i;
        ASSERT_NEAR (out.right[(size_t) i], r, tolerance) << what << " at sample " << i;
    }
}
} // namespace

//==============================================================================
// Host block sizes, smaller and larger than the prepared size: the chain's timing and its mix do
// not depend on how the host cuts the signal.
class ChainBlockSizes : public testing::TestWithParam<int>
{
};

TEST_P (ChainBlockSizes, EmptyChainIsTheInputDelayedToTheTargetLatency)
{
    const int blockSize = GetParam();
    const auto input = noisePair (6000, 7u);

    // Covers no delay, the shortest one, and 1500 samples, which is longer than any block size in
    // the suite, so the delayed signal spans several blocks.
    for (int target : {0, 1, 45, 1500})
    {
        FakeRig rig;
        const auto record = channelOf ({});
        rig.sync (record);
        ProcessContext ctx;
        ctx.latency = target;

        const auto out = renderChain (rig.chain, input, blockSize, ctx, record);
        expectDelayedCopy (input, out, target, 1.0f, 0.0f, "target " + std::to_string (target));
        // The chain's latency is what its modules need, not the target it is padded to, so it
        // stays 0 even when the output is 1500 samples late.
        EXPECT_EQ (rig.chain.getChainLatency(), 0);
    }
}

TEST_P (ChainBlockSizes, ChannelOffIsTheInputDelayedAndReportsNoLatency)
{
    const int blockSize = GetParam();
    const auto input = noisePair (6000, 8u);

    FakeRig rig;
    // The module would invert the signal and add 30 samples, so an upright copy at exactly 64
    // shows that it had no part in the output.
    auto record = channelOf ({delayScale (30, -1.0f)});
    record.on = false;
    rig.sync (record);
    ProcessContext ctx;
    ctx.latency = 64;

    const auto out = renderChain (rig.chain, input, blockSize, ctx, record);
    expectDelayedCopy (input, out, 64, 1.0f, 0.0f, "channel off");
    EXPECT_EQ (rig.chain.getChainLatency(), 0);
}

TEST_P (ChainBlockSizes, MixedAndScaledChainKeepsItsTiming)
{
    const int blockSize = GetParam();
    const auto input = noisePair (6000, 9u);

    FakeRig rig;
    auto record = channelOf ({delayScale (20, -1.0f)});
    record.mix = 0.75f;
    record.gainDb = -6.0f;
    rig.sync (record);
    ProcessContext ctx;
    ctx.latency = 45;

    const auto out = renderChain (rig.chain, input, blockSize, ctx, record);
    // The wet signal is the inverted dry one, so the mix gives (1 - m) - m = 1 - 2m. Here that is
    // -0.5, and -6 dB (about 0.501) makes it about -0.251.
    const float scale = (1.0f - 2.0f * 0.75f) * std::pow (10.0f, -6.0f / 20.0f);
    // The module accounts for 20 of the 45 samples and the chain adds the other 25. The dry path
    // needs all 45, or the two would not combine into a single scaled copy.
    expectDelayedCopy (input, out, 45, scale, 1e-6f, "mixed chain");
    EXPECT_EQ (rig.chain.getChainLatency(), 20);
}

// Sizes below, at and above the prepared 256, including 1 and the odd 17.
INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainBlockSizes,
                          testing::Values (1, 17, 64, preparedSize, preparedSize + 1, 4 * preparedSize));

//==============================================================================
namespace
{
struct MixCase
{
    const char* name;
    float mix;
    float gainDb;
    int moduleLatency;
    int target;
    float expectedScale; // of the input, the module's wet being the inverted input
    // The larger of moduleLatency and target: 12 and 30 give 30, while 40 and 10 give 40, because
    // a target cannot shorten a module's delay.
    int expectedDelay;
};
} // namespace

class ChainMixAndGain : public testing::TestWithParam<MixCase>
{
};

TEST_P (ChainMixAndGain, OutputIsTheMixOfAlignedDryAndWetTimesTheGain)
{
    const auto& c = GetParam();
    const auto input = noisePair (4096, 11u);

    FakeRig rig;
    auto record = channelOf ({delayScale (c.moduleLatency, -1.0f)});
    record.mix = c.mix;
    record.gainDb = c.gainDb;
    rig.sync (record);
    ProcessContext ctx;
    ctx.latency = c.target;

    const auto out = renderChain (rig.chain, input, 64, ctx, record);
    expectDelayedCopy (input, out, c.expectedDelay, c.expectedScale, 1e-6f, c.name);

    // The last 64 samples are exactly the last block, since 4096 is a multiple of 64. The meter is
    // checked only from below, as it may still show something louder from before.
    float lastBlockPeak = 0.0f;
    for (int i = out.size() - 64; i < out.size(); ++i)
        lastBlockPeak = std::max ({lastBlockPeak, std::abs (out.left[(size_t) i]), std::abs (out.right[(size_t) i])});
    EXPECT_GE (rig.chain.peak.load(), lastBlockPeak);
    // Where the mix cancels or the gain is silent, the meter must be exactly 0, not merely small.
    if (c.expectedScale == 0.0f)
        EXPECT_EQ (rig.chain.peak.load(), 0.0f);
}

// 6.0206 dB is a factor of 2. A plain conversion of -100 dB would leave 0.00001, or 0.000005 at
// the noise's peak of 0.5, which is above the 1e-6 tolerance; the case therefore demands true
// silence at that setting.
INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainMixAndGain,
                          testing::Values (MixCase{"wet", 1.0f, 0.0f, 0, 0, -1.0f, 0},
                                           MixCase{"dryAlignedToModuleAndTarget", 0.0f, 0.0f, 12, 30, 1.0f, 30},
                                           MixCase{"quarterWet", 0.25f, 0.0f, 0, 0, 0.5f, 0},
                                           MixCase{"halfWetCancels", 0.5f, 0.0f, 12, 0, 0.0f, 12},
                                           MixCase{"minusSixDb", 1.0f, -6.0206f, 0, 0, -0.5f, 0},
                                           MixCase{"plusSixDb", 1.0f, 6.0206f, 5, 5, -2.0f, 5},
                                           MixCase{"minusHundredIsSilence", 1.0f, -100.0f, 0, 0, 0.0f, 0},
                                           MixCase{"belowMinusHundredIsSilence", 0.0f, -140.0f, 0, 0, 0.0f, 0},
                                           MixCase{"moduleLongerThanTarget", 1.0f, 0.0f, 40, 10, -1.0f, 40}),
                          [] (const testing::TestParamInfo<MixCase>& info) { return std::string (info.param.name); });

//==============================================================================
// The real DISTORT: the chain's reported latency is where an impulse comes out, the engine's
// estimate of the channel agrees with it, and a bypassed slot keeps the timing.
class ChainDistortLatency : public testing::TestWithParam<double>
{
};

TEST_P (ChainDistortLatency, ReportedLatencyIsWhereAnImpulseComesOut)
{
    const double fs = GetParam();
    auto slot = slotOf (ModuleType::distort);
    slot.params[1] = 0.0f; // Drive

    for (bool bypassed : {false, true})
    {
        slot.bypassed = bypassed;
        const auto record = channelOf ({slot});

        // One target below the module's own latency and one at the chain's maximum, so that both
        // sides of the max() in the last check are used.
        for (int target : {0, maxChainLatency (fs)})
        {
            // Without a factory argument the chain creates its own modules; the ASSERT below makes
            // sure that this is the real DISTORT.
            ChainProcessor chain (20);
            chain.prepare (fs, 512);
            syncChain (chain, record);
            ASSERT_NE (dynamic_cast<DistDsp*> (chain.getModule (slot.stageId())), nullptr);

            Stereo impulse{std::vector<float> (16384, 0.0f), std::vector<float> (16384, 0.0f)};
            impulse.left[1000] = 0.01f;
            ProcessContext ctx;
            ctx.latency = target;
            ctx.midSide = true;

            const auto out = renderChain (chain, impulse, 512, ctx, record);
            const int reported = chain.getChainLatency();
            const std::string what =
                std::string (bypassed ? "bypassed" : "active") + ", target " + std::to_string (target);

            EXPECT_GT (reported, 0) << what;
            // The estimate is worked out from the record alone, and it must match exactly, for the
            // bypassed slot as well.
            EXPECT_EQ (reported,
                       channelLatency (record, limiterLatencyBound (fs), maxDistLatency (fs), maxAmpModelLatency (fs)))
                << what;
            EXPECT_EQ (peakIndex (out.left) - 1000, std::max (reported, target)) << what;
        }
    }
}

// The cast to int turns 44100.0 into "rate44100"; a decimal point is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainDistortLatency, testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                          [] (const testing::TestParamInfo<double>& info)
                          { return "rate" + std::to_string ((int) info.param); });

//==============================================================================
// Structural changes fade the channel out over 3 ms, take effect at silence and fade back in.
// Through slots that pass audio the output is the glide gain itself.
namespace
{
struct GlideCase
{
    const char* name;
    ChannelRecord before;
    ChannelRecord after;
    int revertAfter; // samples after the change at which the record returns to before; 0: never
};
} // namespace

class ChainGlide : public testing::TestWithParam<GlideCase>
{
};

TEST_P (ChainGlide, ChangeDipsToSilenceOver3MsWithoutAJump)
{
    const auto& c = GetParam();
    const int change = 640, length = 4000, blockSize = 32;
    const float level = 0.5f;
    // Gain change per sample of a 3 ms ramp: 1 / 144 at 48 kHz.
    const float step = (float) (1.0 / (rate * 0.003));

    FakeRig rig;
    // Both records are synced before rendering, so each module already exists when the render loop
    // switches from one to the other.
    rig.sync (c.before);
    rig.sync (c.after);

    // On a constant input the output is the glide gain times 0.5, so every movement in it comes
    // from the chain.
    Stereo dc{std::vector<float> ((size_t) length, level), std::vector<float> ((size_t) length, level)};
    const auto out = renderChainWith (rig.chain, dc, blockSize, ProcessContext{},
                                      [&] (int start) -> const ChannelRecord&
                                      {
                                          // The record is chosen once per block by its first
                                          // sample. 640 is a multiple of 32, so the change falls
                                          // exactly on that sample.
                                          const bool changed =
                                              start >= change && (c.revertAfter == 0 || start < change + c.revertAfter);
                                          return changed ? c.after : c.before;
                                      });

    for (int i = 0; i < change; ++i)
        ASSERT_EQ (out.left[(size_t) i], level) << "before the change, sample " << i;

    const auto lowest = *std::min_element (out.left.begin() + change, out.left.end());
    // The largest step allowed is 0.5 / 144, about 0.0035, with a margin of 0.1 percent for
    // rounding.
    EXPECT_LE (largestJump (out.left, 1, length), level * step * 1.001f) << "the glide is the only movement";
    EXPECT_EQ (out.left.back(), level) << "faded back in";
    EXPECT_EQ (out.right, out.left);

    if (c.revertAfter == 0)
    {
        EXPECT_EQ (lowest, 0.0f);
        // Each 144-sample ramp spends half its length below half level, so 72 samples going out
        // and 72 coming in make 144.
        const auto quiet = std::count_if (out.left.begin(), out.left.end(), [&] (float v) { return v < 0.5f * level; });
        EXPECT_NEAR ((double) quiet, 0.003 * rate, 2.0) << "below half level for 1.5 ms out and 1.5 ms in";
    }
    else
    {
        // After 32 samples the gain has fallen to 1 - 32 / 144, about 0.78, so the lowest output
        // is near 0.39 and silence is not reached.
        EXPECT_NEAR (lowest, level * (1.0f - (float) c.revertAfter * step), level * step * 1.5f)
            << "a change that goes away turns the fade-out into a fade-in";
    }
}

namespace
{
// The slots used here leave audio unchanged: utility is a StubDsp, and the DELAY has no delay and
// a scale of 1. Both records of a case therefore sound the same, and only the glide can show.
std::vector<GlideCase> glideCases()
{
    const auto u1 = slotOf (ModuleType::utility, 1);
    const auto u2 = slotOf (ModuleType::utility, 2);
    const auto u1Off = slotOf (ModuleType::utility, 1, true);
    const auto d = delayScale (0, 1.0f);

    return {
        {"bypassOn", channelOf ({u1, u2}), channelOf ({u1Off, u2}), 0},
        {"bypassOff", channelOf ({u1Off, u2}), channelOf ({u1, u2}), 0},
        {"move", channelOf ({u1, u2}), channelOf ({u2, u1}), 0},
        {"add", channelOf ({u1}), channelOf ({u1, u2}), 0},
        {"remove", channelOf ({u1, u2}), channelOf ({u2}), 0},
        {"fromEmpty", channelOf ({}), channelOf ({d}), 0},
        {"changeTakenBack", channelOf ({u1, u2}), channelOf ({u2, u1}), 32},
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainGlide, testing::ValuesIn (glideCases()),
                          [] (const testing::TestParamInfo<GlideCase>& info) { return std::string (info.param.name); });

//==============================================================================
// The real DISTORT, on a sine: power toggles and algorithm changes that would be heard glide;
// an algorithm change at Mix 0 is taken at once, without a dip.
namespace
{
struct DistortChangeCase
{
    const char* name;
    int algorithmBefore, algorithmAfter;
    bool bypassBefore, bypassAfter;
    float mix;
    bool expectDip;
};
} // namespace

class ChainDistortGlide : public testing::TestWithParam<DistortChangeCase>
{
};

TEST_P (ChainDistortGlide, AudibleChangesDipAndNeverClick)
{
    const auto& c = GetParam();
    // The change falls on a block border at sample 24064, half a second in, so the DISTORT has
    // settled by then.
    const int blockSize = 128, change = 188 * blockSize, length = 36000;
    const int period = 96; // 500 Hz at 48 kHz
    const float amplitude = 0.25f;
    const int glide = (int) (0.003 * rate);

    auto before = slotOf (ModuleType::distort);
    before.params[0] = (float) c.algorithmBefore;
    before.params[1] = 0.0f;
    before.params[5] = c.mix;
    before.bypassed = c.bypassBefore;
    // A copy of before that differs only in algorithm and bypass, so drive and mix cannot cause
    // the dip.
    auto after = before;
    after.params[0] = (float) c.algorithmAfter;
    after.bypassed = c.bypassAfter;
    const auto recordBefore = channelOf ({before});
    const auto recordAfter = channelOf ({after});

    ChainProcessor chain (20);
    chain.prepare (rate, blockSize);
    // One sync is enough, as both records use the same stage and so the same module.
    syncChain (chain, recordBefore);

    const auto tone = sineFloatScaled (length, rate / period, rate, amplitude);
    ProcessContext ctx;
    ctx.midSide = true;
    // One target serves both records and is held across the change, so the padding does not move
    // because of a new target.
    ctx.latency =
        channelLatency (recordBefore, limiterLatencyBound (rate), maxDistLatency (rate), maxAmpModelLatency (rate));
    const auto out = renderChainWith (chain, Stereo{tone, tone}, blockSize, ctx,
                                      [&] (int start) -> const ChannelRecord&
                                      { return start >= change ? recordAfter : recordBefore; });

    // The settled output repeats every period, so the glide gain is the output over the settled
    // output one or more periods before the change (fading out) or at the end (fading in), read
    // where the settled output is large enough.
    const auto settled = [&] (int i, int periodStart)
    {
        // The second modulo keeps the offset positive for samples before periodStart: -10 % 96 is
        // -10, and adding 96 gives 86.
        const int offset = ((i - periodStart) % period + period) % period;
        return out.left[(size_t) (periodStart + offset)];
    };
    const int settledBefore = change - period, settledAfter = length - 2 * period;
    float peakBefore = 0.0f, peakAfter = 0.0f;
    for (int k = 0; k < period; ++k)
    {
        peakBefore = std::max (peakBefore, std::abs (out.left[(size_t) (settledBefore + k)]));
        peakAfter = std::max (peakAfter, std::abs (out.left[(size_t) (settledAfter + k)]));
    }
    // Confirms that there is a signal on both sides, since the gain below is measured by dividing
    // by it.
    ASSERT_GT (peakBefore, 0.5f * amplitude);
    ASSERT_GT (peakAfter, 0.5f * amplitude);

    const auto gainAt = [&] (int i, int periodStart, float settledPeak, float& gain)
    {
        const float reference = settled (i, periodStart);
        // Near a zero crossing the division would magnify tiny differences, so those samples are
        // skipped and gain is left untouched.
        if (std::abs (reference) < 0.5f * settledPeak)
            return false;
        gain = out.left[(size_t) i] / reference;
        return true;
    };

    // The steepest step in settled output on either side of the change. The whole stretch, change
    // included, may exceed it by a tenth at most.
    const float steadyJump =
        std::max (largestJump (out.left, change - 4000, change), largestJump (out.left, settledAfter - 4000, length));
    EXPECT_LE (largestJump (out.left, change - 4000, length), steadyJump * 1.1f) << "no click";

    const int window = change + (int) (0.02 * rate);

    if (!c.expectDip)
    {
        // With Mix at 0 the output is the dry signal before and after, so the settled output from
        // before the change serves as reference throughout.
        float lowest = 1.0f;
        for (int i = change; i < window; ++i)
            if (float g; gainAt (i, settledBefore, peakBefore, g))
                lowest = std::min (lowest, g);

        EXPECT_GT (lowest, 0.95f) << "no glide";
        return;
    }

    // Fading out: from the last gain at or above 0.9 to the first below 0.1.
    int fallStart = -1, fallEnd = -1;
    // Starts one period early so that a full-level sample is found first. fallStart keeps moving
    // forward until the gain first drops below 0.1, and values in between change nothing.
    for (int i = change - period; i < window && fallEnd < 0; ++i)
    {
        if (float g; gainAt (i, settledBefore, peakBefore, g))
        {
            if (g >= 0.9f)
                fallStart = i;
            else if (g < 0.1f)
                fallEnd = i;
        }
    }

    // Fading in: from the last gain below 0.1 to the first at or above 0.9.
    int riseStart = -1, riseEnd = -1;
    // Continues where the fade-out ended and compares with the new settled output, because the
    // chain changes over in the silence between the two ramps.
    for (int i = fallEnd; i < window && riseEnd < 0; ++i)
    {
        if (float g; gainAt (i, settledAfter, peakAfter, g))
        {
            if (g < 0.1f)
                riseStart = i;
            else if (g >= 0.9f)
                riseEnd = i;
        }
    }

    // Allows half a period before the change, since the last readable full-level sample may lie
    // ahead of a skipped zero crossing.
    ASSERT_GE (fallStart, change - period / 2) << "full level up to the change";
    ASSERT_GT (fallEnd, fallStart) << "the channel fades to silence";
    ASSERT_GT (riseEnd, riseStart) << "and back";
    ASSERT_GT (riseStart, 0);

    // 0.8 of 144 samples is 115. On a sine each skipped stretch is 16 samples long, so the two
    // ends together can shift the result by 32, which is period / 3.
    const int expected = (int) (0.8f * (float) glide); // 0.9 to 0.1 of a 3 ms ramp
    EXPECT_NEAR (fallEnd - fallStart, expected, period / 3) << "fade-out";
    EXPECT_NEAR (riseEnd - riseStart, expected, period / 3) << "fade-in";
    EXPECT_LE (riseEnd - change, 2 * glide + period / 3) << "the whole dip";
}

// Only the last case expects no dip; both algorithm changes with some wet signal, and both power
// toggles at full mix, do.
INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainDistortGlide,
                          testing::Values (DistortChangeCase{"powerOff", 0, 0, false, true, 1.0f, true},
                                           DistortChangeCase{"powerOn", 0, 0, true, false, 1.0f, true},
                                           DistortChangeCase{"algorithmAtFullMix", 0, 12, false, false, 1.0f, true},
                                           DistortChangeCase{"algorithmAtHalfMix", 0, 12, false, false, 0.5f, true},
                                           DistortChangeCase{"algorithmAtMixZero", 12, 13, false, false, 0.0f, false}),
                          [] (const testing::TestParamInfo<DistortChangeCase>& info)
                          { return std::string (info.param.name); });

//==============================================================================
// Which resets a module gets when the topology is applied.
namespace
{
struct TopologyCase
{
    const char* name;
    std::vector<ChannelRecord> sequence; // rendered in turn; the counts are those of the last change
    int resets;
    int resetsForBypass;
};
} // namespace

class ChainTopology : public testing::TestWithParam<TopologyCase>
{
};

TEST_P (ChainTopology, ModulesAreResetAsTheyEnterOrLeaveBypass)
{
    const auto& c = GetParam();
    FakeRig rig;
    // Syncs the whole sequence first, so the watched module exists before its counters are read,
    // even where the first record lacks it.
    for (const auto& record : c.sequence)
        rig.sync (record);

    // The lookup goes by stage, so this active slot also finds the module in cases that start with
    // it bypassed.
    const auto watched = delayScale (0, 1.0f);
    auto& module = moduleOf<DelayScaleModule> (rig.chain, watched);
    // 2048 samples per record outlast the fade-out and fade-in of 144 samples each, so one change
    // is finished before the next record arrives.
    const auto input = noisePair (2048, 3u);

    CallCounts countsBefore;
    for (const auto& record : c.sequence)
    {
        // Overwritten on each pass, so after the loop it holds the counts from just before the
        // last record.
        countsBefore = module.calls;
        renderChain (rig.chain, input, 64, ProcessContext{}, record);
    }

    EXPECT_EQ (module.calls.resets - countsBefore.resets, c.resets);
    EXPECT_EQ (module.calls.resetsForBypass - countsBefore.resetsForBypass, c.resetsForBypass);
}

namespace
{
// Leaving bypass calls for resetForBypass(), and joining the chain for a full reset(), even after
// an earlier stay or when the slot comes back bypassed. Going into bypass or changing places
// resets nothing.
std::vector<TopologyCase> topologyCases()
{
    const auto d = delayScale (0, 1.0f);
    const auto dOff = delayScale (0, 1.0f, 1, true);
    const auto other = delayScale (0, 1.0f, 2);

    return {
        {"backFromBypass", {channelOf ({dOff, other}), channelOf ({d, other})}, 0, 1},
        {"intoBypass", {channelOf ({d, other}), channelOf ({dOff, other})}, 0, 0},
        {"staysBypassed", {channelOf ({dOff, other}), channelOf ({other, dOff})}, 0, 0},
        {"staysActiveAndMoves", {channelOf ({d, other}), channelOf ({other, d})}, 0, 0},
        {"entersTheChain", {channelOf ({other}), channelOf ({other, d})}, 1, 0},
        {"returnsAfterLeaving", {channelOf ({d, other}), channelOf ({other}), channelOf ({other, d})}, 1, 0},
        {"returnsBypassed", {channelOf ({d}), channelOf ({other}), channelOf ({dOff})}, 1, 0},
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainTopology, testing::ValuesIn (topologyCases()),
                          [] (const testing::TestParamInfo<TopologyCase>& info)
                          { return std::string (info.param.name); });

TEST (ChainProcessor, ResetMakesTheNextBlockResetEveryModuleOfTheRecord)
{
    FakeRig rig;
    const auto d = delayScale (0, 1.0f);
    const auto dOff = delayScale (0, 1.0f, 2, true);
    const auto record = channelOf ({d, dOff});
    rig.sync (record);
    const auto input = noisePair (512, 4u);
    renderChain (rig.chain, input, 64, ProcessContext{}, record);

    auto& active = moduleOf<DelayScaleModule> (rig.chain, d);
    auto& bypassed = moduleOf<DelayScaleModule> (rig.chain, dOff);
    // Copies, not references, because the modules go on counting during the second render.
    const auto activeBefore = active.calls, bypassedBefore = bypassed.calls;

    rig.chain.reset();
    const auto out = renderChain (rig.chain, input, 64, ProcessContext{}, record);

    // Once by the chain's reset and once by the topology applied afresh.
    EXPECT_EQ (active.calls.resets - activeBefore.resets, 2);
    EXPECT_EQ (bypassed.calls.resets - bypassedBefore.resets, 2);
    // Applying the record again passes structural settings to the active module once, and none to
    // the bypassed one.
    EXPECT_EQ (active.calls.structural - activeBefore.structural, 1);
    EXPECT_EQ (bypassed.calls.structural - bypassedBefore.structural, 0);
    // Both slots pass audio unchanged, so any fade-in after the reset would show as a difference
    // from the input.
    EXPECT_EQ (out.left, input.left) << "a reset chain starts at full level";
}

TEST (ChainProcessor, BlockOfNoSamplesChangesNothing)
{
    FakeRig rig;
    const auto record = channelOf ({delayScale (10, -1.0f)});
    rig.sync (record);
    const auto input = noisePair (512, 5u);
    renderChain (rig.chain, input, 64, ProcessContext{}, record);

    auto& module = moduleOf<DelayScaleModule> (rig.chain, record.slots[0]);
    const auto calls = module.calls;
    const float peak = rig.chain.peak.load();

    juce::AudioBuffer<float> empty (2, 0);
    // An empty record would bring the chain latency down to 0 if it were taken up; the last check
    // expects it to stay at 10.
    auto changed = channelOf ({});
    rig.chain.run (empty, changed, ProcessContext{});

    EXPECT_EQ (module.calls.processed, calls.processed);
    EXPECT_EQ (module.calls.resets, calls.resets);
    EXPECT_EQ (rig.chain.peak.load(), peak);
    EXPECT_EQ (rig.chain.getChainLatency(), 10);
}

//==============================================================================
// A COMP takes over the clip of the CLIP right after it when that clip adds no drive and is fully
// wet; the CLIP module then does not run.
namespace
{
struct FusionCase
{
    const char* name;
    float clipInput;
    float clipMix;
    bool bypassedSlotBetween;
    bool clipBypassed;
    bool expectFused;
};
} // namespace

// Each case varies one condition of the fusion, starting from a CLIP with no drive, full wet mix
// and a place right after the COMP.
class ChainClipFusion : public testing::TestWithParam<FusionCase>
{
};

TEST_P (ChainClipFusion, CompAppliesTheFollowingClip)
{
    const auto& c = GetParam();
    auto comp = slotOf (ModuleType::comp);
    auto clip = slotOf (ModuleType::clip, 1, c.clipBypassed);
    clip.params[0] = c.clipInput;
    clip.params[1] = -3.5f; // Ceil
    clip.params[2] = 0.6f;  // Knee
    clip.params[3] = c.clipMix;
    // A bypassed GATE does not separate the two: the CLIP still counts as directly after the COMP.
    const auto between = slotOf (ModuleType::gate, 1, true);

    const auto record = c.bypassedSlotBetween ? channelOf ({comp, between, clip}) : channelOf ({comp, clip});
    FakeRig rig;
    rig.sync (record);
    renderChain (rig.chain, noisePair (256, 6u), 64, ProcessContext{}, record);

    auto& compModule = moduleOf<FusedCompModule> (rig.chain, comp);
    auto& clipModule = moduleOf<CountingClipModule> (rig.chain, clip);
    // 256 samples in blocks of 64 make four calls.
    ASSERT_EQ (compModule.processed, 4);

    EXPECT_EQ (compModule.seen.on, c.expectFused);
    if (c.expectFused)
    {
        EXPECT_EQ (compModule.seen.ceilingDb, -3.5f);
        EXPECT_EQ (compModule.seen.knee, 0.6f);
        EXPECT_EQ (clipModule.processed, 0);
    }
    else
    {
        // What the COMP sees when no clip is fused, as opposed to the CLIP's own -3.5 and 0.6.
        EXPECT_EQ (compModule.seen.ceilingDb, 0.0f);
        EXPECT_EQ (compModule.seen.knee, 0.35f);
        // Without fusion the CLIP is called for all four blocks, through process() or
        // processBypassed() depending on its slot.
        EXPECT_EQ (clipModule.processed, c.clipBypassed ? 0 : 4);
        EXPECT_EQ (clipModule.bypassedBlocks, c.clipBypassed ? 4 : 0);
    }

    EXPECT_FLOAT_EQ (rig.chain.compMeter.load(), 0.7f) << "the first COMP's meter is published";
    // Stays at 0 in every case, including the one whose chain holds a bypassed GATE.
    EXPECT_EQ (rig.chain.gateMeter.load(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainClipFusion,
                          testing::Values (FusionCase{"directlyAfter", 0.0f, 1.0f, false, false, true},
                                           FusionCase{"bypassedSlotBetween", 0.0f, 1.0f, true, false, true},
                                           FusionCase{"clipWithDrive", 0.1f, 1.0f, false, false, false},
                                           FusionCase{"clipNotFullyWet", 0.0f, 0.9f, false, false, false},
                                           FusionCase{"clipBypassed", 0.0f, 1.0f, false, true, false}),
                          [] (const testing::TestParamInfo<FusionCase>& info)
                          { return std::string (info.param.name); });

//==============================================================================
// An EQ with "Link" on shapes the tone before the next DISTORT; the chain undoes it right after.
namespace
{
struct ToneCase
{
    const char* name;
    ChannelRecord record;
    int expectedInversions;   // per block
    float secondDistortInput; // level the second DISTORT sees, 0 when there is none
};
} // namespace

class ChainLinkedTone : public testing::TestWithParam<ToneCase>
{
};

TEST_P (ChainLinkedTone, ToneIsUndoneAfterTheNextDistortOnly)
{
    const auto& c = GetParam();
    const auto& record = c.record;

    FakeRig rig;
    rig.sync (record);
    // The EQ fake doubles 0.25 to 0.5. A DISTORT that sees 0.25 therefore sits after the undoing,
    // or has no linked tone ahead of it, and one that sees 0.5 sits inside the shaped stretch.
    Stereo dc{std::vector<float> (256, 0.25f), std::vector<float> (256, 0.25f)};
    const auto out = renderChain (rig.chain, dc, 64, ProcessContext{}, record);

    int inversions = 0;
    for (int i = 0; i < record.slotCount; ++i)
        if (record.slots[i].typeId == ModuleType::eq)
            inversions += moduleOf<ToneEqModule> (rig.chain, record.slots[i]).inverted;

    // The render runs four blocks, and the tone must be undone in each of them, not only in the
    // first.
    EXPECT_EQ (inversions, 4 * c.expectedInversions);
    if (c.secondDistortInput > 0.0f)
        EXPECT_FLOAT_EQ (moduleOf<LevelDistortModule> (rig.chain, slotOf (ModuleType::distort, 2)).lastInputPeak,
                         c.secondDistortInput);
}

namespace
{
// A bypassed DISTORT does not count as the next one, so the tone lasts until after the second. A
// DISTORT ahead of the EQ does not count either, and with none behind it the tone is left in
// place.
std::vector<ToneCase> toneCases()
{
    auto eq = slotOf (ModuleType::eq);
    eq.params[ToneEqModule::linkPlace()] = 1.0f;
    auto eqUnlinked = eq;
    eqUnlinked.params[ToneEqModule::linkPlace()] = 0.0f;
    auto eqBypassed = eq;
    eqBypassed.bypassed = true;
    const auto d1 = slotOf (ModuleType::distort, 1);
    const auto d2 = slotOf (ModuleType::distort, 2);
    const auto d1Off = slotOf (ModuleType::distort, 1, true);

    return {
        {"eqThenTwoDistorts", channelOf ({eq, d1, d2}), 1, 0.25f},
        {"unlinkedEq", channelOf ({eqUnlinked, d1, d2}), 0, 0.25f},
        {"bypassedEq", channelOf ({eqBypassed, d1, d2}), 0, 0.25f},
        {"bypassedFirstDistort", channelOf ({eq, d1Off, d2}), 1, 0.5f},
        {"distortBeforeTheEq", channelOf ({d1, eq, d2}), 1, 0.5f},
        {"noDistortAfter", channelOf ({d1, eq}), 0, 0.0f},
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainLinkedTone, testing::ValuesIn (toneCases()),
                          [] (const testing::TestParamInfo<ToneCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST (ChainProcessor, SyncKeepsModulesOfStagesThatLeaveAndReturn)
{
    FakeRig rig;
    const auto d = delayScale (0, 1.0f);
    const auto other = delayScale (0, 1.0f, 2);
    rig.sync (channelOf ({d}));
    auto* first = rig.chain.getModule (d.stageId());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (rig.chain.getModule (other.stageId()), nullptr);
    EXPECT_EQ (first->record.params[1], 1.0f) << "a new module is given its record";
    EXPECT_EQ (first->sampleRate, rate) << "and is prepared at the chain's rate";

    // This record leaves the first DELAY out, yet its module must survive, since the same pointer
    // is expected once the stage returns.
    rig.sync (channelOf ({other}));
    rig.sync (channelOf ({d, other}));
    EXPECT_EQ (rig.chain.getModule (d.stageId()), first);
    EXPECT_NE (rig.chain.getModule (other.stageId()), nullptr);

    // Just below the valid range, the first id past it, and one far outside: each must yield null.
    for (int stage : {-1, kNumStageIds, 1000})
        EXPECT_EQ (rig.chain.getModule (stage), nullptr);
}

namespace
{
// The two flags select the slot's behaviour, and cabinet and mode are what the amp must be handed
// for it.
struct CabinetCase
{
    const char* name;
    float type;
    bool slotV13;
    bool channelV12;
    float oldCabinet;
    int cabinet;
    int mode;
};
} // namespace

class ChainAmpCabinet : public testing::TestWithParam<CabinetCase>
{
};

TEST_P (ChainAmpCabinet, SyncRebuildsTheCabinetOfEveryAmp)
{
    const auto& c = GetParam();
    auto amp = slotOf (ModuleType::amp);
    // Starts from the newest marks and changes only the two flags under test, so the other marks
    // stay current.
    auto marks = newestSlotMarks;
    marks.slotV13 = c.slotV13;
    marks.channelV12 = c.channelV12;
    amp.behaviour = slotBehaviourFor (marks);
    amp.params[0] = c.type;
    amp.params[12] = c.oldCabinet;

    FakeRig rig;
    rig.sync (channelOf ({amp}));
    auto& module = moduleOf<CabinetAmpModule> (rig.chain, amp);
    EXPECT_EQ (module.cabinet, c.cabinet);
    EXPECT_EQ (module.mode, c.mode);

    // The record is the same as before, so this refresh cannot be triggered by a difference
    // between records.
    rig.sync (channelOf ({amp}));
    EXPECT_EQ (module.refreshes, 2) << "every sync, not only the first";
}

// The type is cut to a whole number, 3.9 giving cabinet 3. The old-cabinet parameter makes the
// difference between modes 1 and 0 for slots with V12 but not V13.
INSTANTIATE_TEST_SUITE_P (ChainProcessor, ChainAmpCabinet,
                          testing::Values (CabinetCase{"current", 7.0f, true, true, 0.0f, 7, 2},
                                           CabinetCase{"v12NewCabinet", 3.9f, false, true, 0.0f, 3, 1},
                                           CabinetCase{"v12OldCabinet", 3.0f, false, true, 1.0f, 3, 0},
                                           CabinetCase{"older", 31.0f, false, false, 0.0f, 31, 0}),
                          [] (const testing::TestParamInfo<CabinetCase>& info)
                          { return std::string (info.param.name); });

TEST (ChainProcessor, LatencyBoundsFollowTheRate)
{
    EXPECT_EQ (limiterLatencyBound (48000.0), 96 + 15);
    // A rate of zero or below gives the same bound as 48 kHz.
    EXPECT_EQ (limiterLatencyBound (0.0), 96 + 15);
    EXPECT_EQ (limiterLatencyBound (-1.0), 96 + 15);
    // Scaling 96 straight down to 500 Hz would give 1, but the expected first part is 2.
    EXPECT_EQ (limiterLatencyBound (500.0), 2 + 15);

    auto limiter = slotOf (ModuleType::limiter, 1, true);
    auto distort = slotOf (ModuleType::distort);
    auto oldDistort = slotOf (ModuleType::distort, 2);
    auto oldMarks = newestSlotMarks;
    oldMarks.slotV13 = false;
    oldDistort.behaviour = slotBehaviourFor (oldMarks);
    auto amp = slotOf (ModuleType::amp);
    auto record = channelOf ({limiter, distort, oldDistort, amp, slotOf (ModuleType::gate)});

    // 100 for the LIMITER, 20 for the newer DISTORT and 3 for the AMP make 123; the GATE adds
    // nothing, and counting the older DISTORT would give 143.
    EXPECT_EQ (channelLatency (record, 100, 20, 3), 123) << "bypassed LIMITER counts, DISTORT without V13 not";
    record.on = false;
    EXPECT_EQ (channelLatency (record, 100, 20, 3), 0);
}
