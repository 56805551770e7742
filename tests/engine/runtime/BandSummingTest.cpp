/*
 * Tests the steps that turn a scene's bands into one output: planning crossovers from band edges,
 * delaying and summing, and the whole split and sum. CrossoverPlan and BandLines carry state from
 * call to call, so the tests feed them block after block and check what is kept, glided or
 * restarted. The last part plans each block, splits it with a double-precision reference splitter,
 * runs banded regions through chains and delays the rest to the same latency. Its spectrum is then
 * compared with the input's.
 */
#include "ChainTestTools.h"

#include "engine/model/EngineConfig.h"
#include "engine/runtime/BandSumming.h"
#include "engine/runtime/ChainProcessor.h"

#include "engine/model/SceneTreeFixtures.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::chaintest;

namespace
{
struct Edges
{
    float lo, hi;
};

// Fills the record directly, without reading a tree, so bands stay in the given order and the
// caller must list them by frequency.
std::unique_ptr<SceneRecord> sceneWithBands (std::initializer_list<Edges> bands)
{
    auto scene = std::make_unique<SceneRecord>();
    scene->multi = true;
    for (const auto& band : bands)
    {
        auto& b = scene->bands[scene->bandCount];
        b.loHz = band.lo;
        b.hiHz = band.hi;
        // The slot takes the old count and the count then grows, so slot and band index are equal
        // here.
        b.chainSlot = scene->bandCount++;
    }
    return scene;
}

std::vector<float> crossoversOf (const CrossoverPlan& plan)
{
    // Only the first count entries are valid, and a plan that has been reset holds -1, which has
    // to read as no crossovers.
    return {plan.current.begin(), plan.current.begin() + std::max (0, (int) plan.count)};
}

std::vector<int> regionsOf (const CrossoverPlan& plan)
{
    // Three crossovers cut four regions, hence the extra entry. A value of -1 marks a region that
    // no band covers.
    return {plan.regionBand.begin(), plan.regionBand.begin() + std::max (0, (int) plan.count) + 1};
}
} // namespace

//==============================================================================
namespace
{
struct PlanCase
{
    const char* name;
    std::vector<Edges> bands;
    std::vector<float> crossovers;
    std::vector<int> regions;
};
} // namespace

class CrossoverPlanning : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P (CrossoverPlanning, EdgesBecomeCrossoversAndRegionsFindTheirBands)
{
    const auto& c = GetParam();
    auto scene = std::make_unique<SceneRecord>();
    for (const auto& band : c.bands)
    {
        scene->bands[scene->bandCount].loHz = band.lo;
        scene->bands[scene->bandCount].hiHz = band.hi;
        ++scene->bandCount;
    }

    CrossoverPlan plan;
    const auto change = buildCrossoverPlan (plan, *scene);

    // Exact comparison works because a first plan takes the edges as they are and does not glide
    // towards them.
    EXPECT_EQ (crossoversOf (plan), c.crossovers);
    EXPECT_EQ (regionsOf (plan), c.regions);
    EXPECT_TRUE (change.restarted) << "the first plan after a reset starts every crossover afresh";
    for (int i = 0; i < plan.count; ++i)
    {
        EXPECT_TRUE (change.needsDesign (i));
        EXPECT_EQ (plan.designed[(size_t) i], plan.current[(size_t) i]);
    }

    // The same plan object goes in again, so its remembered crossovers are compared with unchanged
    // edges.
    const auto again = buildCrossoverPlan (plan, *scene);
    EXPECT_FALSE (again.restarted);
    EXPECT_EQ (again.redesign, 0u) << "edges that stay need no redesign";
}

// A shared edge gives one crossover, and a gap adds a region marked -1. Edges at 21 Hz and 19900
// Hz give no crossover, so the outer region belongs to the band itself. In the last case 1005 lies
// half a percent above 1000 and merges into it, leaving 100, 1000 and 4000 with regions -1, 0, 1,
// -1.
INSTANTIATE_TEST_SUITE_P (BandSumming, CrossoverPlanning,
                          ::testing::Values (PlanCase{"fullRange", {{20.0f, 20000.0f}}, {}, {0}},
                                             PlanCase{"sharedEdge",
                                                      {{100.0f, 1000.0f}, {1000.0f, 5000.0f}},
                                                      {100.0f, 1000.0f, 5000.0f},
                                                      {-1, 0, 1, -1}},
                                             PlanCase{"gapBetweenBands",
                                                      {{100.0f, 200.0f}, {1000.0f, 5000.0f}},
                                                      {100.0f, 200.0f, 1000.0f, 5000.0f},
                                                      {-1, 0, -1, 1, -1}},
                                             PlanCase{"lowEdgeAt21Hz", {{21.0f, 1000.0f}}, {1000.0f}, {0, -1}},
                                             PlanCase{"highEdgeAt19900Hz", {{1000.0f, 19900.0f}}, {1000.0f}, {-1, 0}},
                                             PlanCase{"edgesWithinOnePercent",
                                                      {{100.0f, 1000.0f}, {1005.0f, 4000.0f}},
                                                      {100.0f, 1000.0f, 4000.0f},
                                                      {-1, 0, 1, -1}}),
                          [] (const ::testing::TestParamInfo<PlanCase>& info)
                          { return std::string (info.param.name); });

TEST (BandSumming, MovedEdgesGlideAndANewCountRestarts)
{
    CrossoverPlan plan;
    auto scene = sceneWithBands ({{100.0f, 1000.0f}});
    buildCrossoverPlan (plan, *scene);

    // The edge moves up one octave. A single call covers 0.35 of it on a logarithmic scale, so the
    // crossover stands near 127.5 Hz after this block and not yet at 200.
    scene->bands[0].loHz = 200.0f;
    auto change = buildCrossoverPlan (plan, *scene);
    EXPECT_FALSE (change.restarted);
    EXPECT_NEAR (plan.current[0], 100.0f * std::pow (2.0f, 0.35f), 1e-3f);
    EXPECT_EQ (plan.designed[0], plan.current[0]);
    EXPECT_TRUE (change.needsDesign (0));
    EXPECT_FALSE (change.needsDesign (1)) << "the edge that stays is left alone";

    int blocks = 1;
    // The call above was the first block of the glide, so counting starts at 1. The limit of 100
    // ends the loop even if the glide never settles.
    while (change.redesign != 0 && blocks < 100)
    {
        change = buildCrossoverPlan (plan, *scene);
        ++blocks;
    }
    EXPECT_LT (blocks, 40) << "the glide settles";
    EXPECT_NEAR (plan.current[0], 200.0f, 0.05f);
    EXPECT_LE (std::abs (plan.designed[0] - 200.0f), 0.05f);

    // The first two edges are where they were, but the count goes from two to four. That restarts
    // the whole plan, and all four crossovers jump straight to their edges.
    scene = sceneWithBands ({{200.0f, 1000.0f}, {3000.0f, 6000.0f}});
    change = buildCrossoverPlan (plan, *scene);
    EXPECT_TRUE (change.restarted);
    EXPECT_EQ (crossoversOf (plan), (std::vector<float>{200.0f, 1000.0f, 3000.0f, 6000.0f}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (change.needsDesign (i));
    EXPECT_EQ (regionsOf (plan), (std::vector<int>{-1, 0, -1, 1, -1}));

    // Setting the count to -1 resets the plan. The scene is unchanged, so nothing else could cause
    // this restart.
    plan.count = -1;
    EXPECT_TRUE (buildCrossoverPlan (plan, *scene).restarted) << "a reset plans afresh";
}

//==============================================================================
// The delayed sum is an exact delay whatever the block length, also for blocks far longer
// than the ring at the largest delay.
namespace
{
struct DelayCase
{
    const char* name;
    double rate;
    int blockSize;
    int delay; // -1: the largest the lines hold
};
} // namespace

class BandDelay : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P (BandDelay, SourceComesOutDelayedAndIsCopiedOrAdded)
{
    const auto& c = GetParam();
    BandLines lines;
    lines.prepare (c.rate);
    const int largest = lines.getMaxDelay();
    ASSERT_EQ (largest, maxChainLatency (c.rate) + 2);
    // The raw delay is passed on while the result is checked against the limited one, so a request
    // of 1000000 must behave like the largest delay.
    const int expected = c.delay < 0 ? largest : std::min (c.delay, largest);
    const int requested = c.delay < 0 ? largest : c.delay;

    // Long enough for at least four blocks and for three times the largest delay, so delayed sound
    // shows up in every case and the lines are reused.
    const int length = std::max (4 * c.blockSize, 3 * largest);
    // Different seeds per channel make a swap of left and right visible.
    const auto left = lcgNoiseFloat (length, 0.5f, 21u), right = lcgNoiseFloat (length, 0.5f, 22u);
    std::vector<float> outLeft ((size_t) length), outRight ((size_t) length);

    juce::AudioBuffer<float> source (2, c.blockSize), destination (2, c.blockSize);
    for (int start = 0, b = 0; start < length; start += c.blockSize, ++b)
    {
        // The last block may be shorter than the buffers, so only n samples are passed and read
        // back.
        const int n = std::min (c.blockSize, length - start);
        source.copyFrom (0, 0, left.data() + start, n);
        source.copyFrom (1, 0, right.data() + start, n);
        // Even blocks copy and odd ones add. Adding onto a cleared destination gives the same
        // samples as copying, so one expectation covers both, and the switch between them must not
        // disturb the lines.
        const bool copy = b % 2 == 0;
        destination.clear();
        if (!copy)
            destination.applyGain (0.0f);

        delayAndSumBand (lines, source, destination, 2, n, requested, copy);

        std::copy (destination.getReadPointer (0), destination.getReadPointer (0) + n, outLeft.begin() + start);
        std::copy (destination.getReadPointer (1), destination.getReadPointer (1) + n, outRight.begin() + start);
    }

    // The lines start empty. With an expected delay of 7, samples 0 to 6 are zero and sample 7 is
    // exactly the first input sample, with no tolerance.
    for (int i = 0; i < length; ++i)
    {
        ASSERT_EQ (outLeft[(size_t) i], i >= expected ? left[(size_t) (i - expected)] : 0.0f) << "sample " << i;
        ASSERT_EQ (outRight[(size_t) i], i >= expected ? right[(size_t) (i - expected)] : 0.0f) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    BandSumming, BandDelay,
    ::testing::Values (DelayCase{"single", 48000.0, 1, 7}, DelayCase{"odd", 48000.0, 17, 300},
                       DelayCase{"largest", 48000.0, 512, -1}, DelayCase{"beyondLargest", 48000.0, 64, 1000000},
                       DelayCase{"none", 96000.0, 100, 0}, DelayCase{"eightTimesLargeBlock", 384000.0, 32768, -1},
                       DelayCase{"eightTimesLargeBlockShortDelay", 384000.0, 32768, 500}),
    [] (const ::testing::TestParamInfo<DelayCase>& info) { return std::string (info.param.name); });

TEST (BandSumming, AddingKeepsWhatTheDestinationHolds)
{
    BandLines lines;
    lines.prepare (48000.0);
    juce::AudioBuffer<float> source (2, 64), destination (2, 64);
    for (int i = 0; i < 64; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            source.setSample (ch, i, 1.0f);
            destination.setSample (ch, i, 0.25f);
        }

    // The first ten samples come from empty lines and leave 0.25 as it was; from sample 10 the
    // delayed 1.0 is added.
    delayAndSumBand (lines, source, destination, 2, 64, 10, false);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (destination.getSample (1, i), i < 10 ? 0.25f : 1.25f);

    // In place, as a multiband scene without bands uses it.
    delayAndSumBand (lines, destination, destination, 2, 64, 10, true);
    // The lines still hold the last ten samples of the first call, all 1.0, and these come out
    // first. Then the buffer's own content follows ten samples late: 0.25 up to sample 19, then
    // 1.25. In place, input must be read before it is overwritten.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (destination.getSample (0, i), i < 10 ? 1.0f : (i < 20 ? 0.25f : 1.25f));
}

//==============================================================================
// The whole road of a multiband block that these steps serve: plan the crossovers from the scene,
// split into regions with fourth-order crossovers whose lower regions are phase-matched, run the
// regions with a band through empty band chains aligned to the target latency and delay the rest
// to it in the sum. The result must be the input, delayed and allpassed: flat within 0.05 dB.
namespace
{
// Fourth-order Linkwitz-Riley crossovers in double precision, so the reference adds no rounding of
// its own even at the lowest crossovers.
struct Section
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;

    // One biquad in transposed direct form II. The line for s1 needs the old s2, so the two state
    // updates must keep their order.
    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

struct Crossover
{
    // Sets coefficients only and leaves the states alone, so a running crossover can be retuned
    // without losing its history.
    void design (double frequency, double rate)
    {
        const double w = 2.0 * 3.14159265358979323846 * frequency / rate;
        // This is sin(w) / (2Q) with Q = 1/sqrt(2), a Butterworth section. Two equal sections in a
        // row make the fourth-order slope.
        const double alpha = std::sin (w) / std::sqrt (2.0), cw = std::cos (w), a0 = 1.0 + alpha;

        for (int s = 0; s < 2; ++s)
        {
            low[s].b0 = low[s].b2 = (1.0 - cw) / 2.0 / a0;
            low[s].b1 = (1.0 - cw) / a0;
            high[s].b0 = high[s].b2 = (1.0 + cw) / 2.0 / a0;
            high[s].b1 = -(1.0 + cw) / a0;
            // Low and high share their poles, which their sum needs to come out as an allpass.
            low[s].a1 = high[s].a1 = -2.0 * cw / a0;
            low[s].a2 = high[s].a2 = (1.0 - alpha) / a0;
        }
    }

    void clear()
    {
        for (auto* s : {&low[0], &low[1], &high[0], &high[1]})
            s->s1 = s->s2 = 0.0;
    }

    std::pair<double, double> split (double x)
    {
        // At the crossover frequency each section loses 3 dB, so each output is 6 dB down. The two
        // are in phase there and add up to full level.
        return {low[1].process (low[0].process (x)), high[1].process (high[0].process (x))};
    }

    // Low plus high has the input's magnitude at every frequency and differs only in phase. That
    // is the phase shift a crossover gives to whatever passes through it.
    double allpass (double x)
    {
        const auto [l, h] = split (x);
        return l + h;
    }

    Section low[2], high[2];
};

class ReferenceSplitter
{
public:
    void design (int k, float frequency, double rate)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            split[(size_t) ch][(size_t) k].design (frequency, rate);
            // Each lower region needs an allpass with its own state, so crossover k is designed
            // once for splitting and again for the regions beneath it.
            for (auto& a : allpass[(size_t) ch][(size_t) k])
                a.design (frequency, rate);
        }
    }

    void clear()
    {
        for (auto& channel : split)
            for (auto& x : channel)
                x.clear();
        for (auto& channel : allpass)
            for (auto& k : channel)
                for (auto& a : k)
                    a.clear();
    }

    // Region j of the K + 1 goes to regions[j]; the regions below each crossover take its allpass.
    void process (const juce::AudioBuffer<float>& input, int n, int count,
                  std::vector<juce::AudioBuffer<float>>& regions)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = input.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                std::array<double, kMaxCrossovers + 1> w{};
                // Regions are peeled off from the bottom: each crossover splits what the one
                // before left above it. This needs the crossovers in ascending order.
                double rest = x[i];
                for (int k = 0; k < count; ++k)
                {
                    const auto [low, high] = split[(size_t) ch][(size_t) k].split (rest);
                    w[(size_t) k] = low;
                    rest = high;
                    // Region j went out before crossover k and lacks its phase shift; without this
                    // step the regions would partly cancel when summed. With two crossovers,
                    // region 0 is the first low output passed through the allpass of the second,
                    // region 1 the second low output, and region 2 what remains.
                    for (int j = 0; j < k; ++j)
                        w[(size_t) j] = allpass[(size_t) ch][(size_t) k][(size_t) j].allpass (w[(size_t) j]);
                }
                w[(size_t) count] = rest;

                // Rounding to float happens once, at the very end.
                for (int j = 0; j <= count; ++j)
                    regions[(size_t) j].setSample (ch, i, (float) w[(size_t) j]);
            }
        }
    }

private:
    std::array<std::array<Crossover, kMaxCrossovers>, 2> split;
    // Indexed by channel, crossover k and lower region j. Only entries with j below k are ever
    // run.
    std::array<std::array<std::array<Crossover, kMaxCrossovers>, kMaxCrossovers>, 2> allpass;
};

// A scene read from a tree whose BAND children are in the given (any) order.
std::unique_ptr<SceneRecord> readScene (const std::vector<Edges>& treeOrder)
{
    auto tree = kolvaray::testing::makeScene ("SCENE_D");
    tree.setProperty ("multi", true, nullptr);
    int slot = 0;
    // Slots are numbered in tree order. Once the record is sorted by frequency, a band's slot can
    // differ from its index.
    for (const auto& band : treeOrder)
        tree.appendChild (kolvaray::testing::makeBand (band.lo, band.hi, slot++), nullptr);

    auto scene = std::make_unique<SceneRecord>();
    buildSceneRecord (tree, *scene, nullptr);
    return scene;
}

// White noise of one FFT period with the same magnitude in every bin and random phases, so that
// every bin of the measured response is well conditioned.
std::vector<float> flatNoise (int order, std::uint32_t seed)
{
    const int size = 1 << order;
    std::vector<float> data ((size_t) 2 * size, 0.0f);

    // The constant bin and the topmost bin stay at zero, so the measurement must leave them out.
    for (int k = 1; k < size / 2; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a fraction from 0 up to but not including 1, so
        // the phase covers one full turn.
        const double phase = 2.0 * 3.14159265358979323846 * (double) (seed >> 8) / 16777216.0;
        // Real and imaginary parts lie side by side, and cosine with sine gives each bin magnitude
        // 1.
        data[(size_t) 2 * k] = (float) std::cos (phase);
        data[(size_t) 2 * k + 1] = (float) std::sin (phase);
    }

    // The transform works in place in a buffer of twice the period and leaves the real samples in
    // the first half, so the rest is cut off afterwards.
    juce::dsp::FFT (order).performRealOnlyInverseTransform (data.data());
    data.resize ((size_t) size);

    double energy = 0.0;
    for (float v : data)
        energy += (double) v * v;
    // Brings the RMS level to 0.2. One factor for all samples keeps the spectrum flat.
    const auto scale = (float) (0.2 / std::sqrt (energy / size));
    for (auto& v : data)
        v *= scale;

    return data;
}

std::vector<Edges> twentyBandsHighestFirst()
{
    std::vector<Edges> bands;
    // Twenty equal steps on a logarithmic scale, each a factor of about 1.41, from 20 Hz to 20
    // kHz. Neighbours compute their common edge with the same formula, so it is one crossover.
    // Listing the highest first makes the record do the sorting.
    for (int k = 19; k >= 0; --k)
        bands.push_back (
            {20.0f * std::pow (1000.0f, (float) k / 20.0f), 20.0f * std::pow (1000.0f, (float) (k + 1) / 20.0f)});
    return bands;
}

struct FlatCase
{
    const char* name;
    std::vector<Edges> treeOrder;
    int expectedCrossovers;
    double rate;
    int blockSize;
    int fftOrder;
    bool largestDelay; // align to the largest delay the lines hold, else to 45 samples
};
} // namespace

class BandSumFlat : public ::testing::TestWithParam<FlatCase>
{
};

TEST_P (BandSumFlat, SplitBandsSumBackFlat)
{
    const auto& c = GetParam();
    const auto scene = readScene (c.treeOrder);
    ASSERT_EQ (scene->bandCount, (int) c.treeOrder.size());
    // Ascending order matters further on, because the reference splitter peels regions from the
    // bottom up.
    for (int b = 1; b < scene->bandCount; ++b)
        ASSERT_LT (scene->bands[b - 1].loHz, scene->bands[b].loHz) << "the record keeps bands by frequency";

    std::vector<std::unique_ptr<ChainProcessor>> chains;
    // Every slot gets a prepared chain, so a band can look up its chain by slot number whatever
    // order the tree had.
    for (int s = 0; s < kMaxBandsPerScene; ++s)
    {
        chains.push_back (std::make_unique<ChainProcessor> (s));
        chains.back()->prepare (c.rate, c.blockSize);
    }

    BandLines lines;
    lines.prepare (c.rate);
    const int target = c.largestDelay ? lines.getMaxDelay() : 45;
    ProcessContext ctx;
    ctx.midSide = true;
    // The chains align their output to this latency, and the regions without a band are delayed by
    // the same amount below. If the two differed, the regions would no longer add up flat.
    ctx.latency = target;

    CrossoverPlan plan;
    auto splitter = std::make_unique<ReferenceSplitter>();

    // Periodic noise: after the first period has filled every filter and delay, one period of
    // output is the circular response, so its spectrum over the input's is the response itself.
    const int period = 1 << c.fftOrder;
    const auto noise = flatNoise (c.fftOrder, 31u);
    // One period plus the delay to settle, then one period to measure.
    const int length = 2 * period + target;
    std::vector<float> output ((size_t) length);

    std::vector<juce::AudioBuffer<float>> regions (kMaxCrossovers + 1, juce::AudioBuffer<float> (2, c.blockSize));
    juce::AudioBuffer<float> input (2, c.blockSize), sum (2, c.blockSize), block (2, c.blockSize);

    for (int start = 0; start < length; start += c.blockSize)
    {
        const int n = std::min (c.blockSize, length - start);
        for (int i = 0; i < n; ++i)
        {
            // Counting from the stream position keeps the noise periodic across block edges,
            // whatever the block size.
            input.setSample (0, i, noise[(size_t) ((start + i) % period)]);
            input.setSample (1, i, 0.5f * noise[(size_t) ((start + i + 77) % period)]);
        }

        const auto change = buildCrossoverPlan (plan, *scene);
        // States are cleared before the new designs go in. The scene stays the same here, so this
        // happens on the first block only.
        if (change.restarted)
            splitter->clear();
        for (int k = 0; k < plan.count; ++k)
            if (change.needsDesign (k))
                splitter->design (k, plan.designed[(size_t) k], c.rate);
        ASSERT_EQ (plan.count, c.expectedCrossovers);

        splitter->process (input, n, plan.count, regions);
        block.clear();
        sum.clear();

        for (int r = 0; r <= plan.count; ++r)
        {
            // A view onto the region's first n samples without a copy, so the chain works in place
            // and a short last block has the right length.
            juce::AudioBuffer<float> region (regions[(size_t) r].getArrayOfWritePointers(), 2, 0, n);
            const int band = plan.regionBand[(size_t) r];

            if (band < 0)
            {
                // Regions without a band gather here undelayed; one delay after the loop then
                // serves them all.
                for (int ch = 0; ch < 2; ++ch)
                    sum.addFrom (ch, 0, region, ch, 0, n);
                continue;
            }

            const auto& record = scene->bands[band];
            // The chain is found by the band's slot, not its index. In the gap case the tree lists
            // the upper band first, so the two numbers differ.
            chains[(size_t) record.chainSlot]->run (region, record.channel, ctx);
            for (int ch = 0; ch < 2; ++ch)
                block.addFrom (ch, 0, region, ch, 0, n);
        }

        // The block already holds the aligned chain outputs, so the delayed sum has to be added
        // and not copied over them.
        delayAndSumBand (lines, sum, block, 2, n, target, false);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, output.begin() + start);
    }

    juce::dsp::FFT fft (c.fftOrder);
    std::vector<float> in ((size_t) 2 * period, 0.0f), out ((size_t) 2 * period, 0.0f);
    std::copy (noise.begin(), noise.end(), in.begin());
    // The window starts one full period after the delay, where the output again answers the first
    // sample of the noise. Only the first channel is measured.
    std::copy (output.begin() + period + target, output.begin() + 2 * period + target, out.begin());
    fft.performFrequencyOnlyForwardTransform (in.data());
    fft.performFrequencyOnlyForwardTransform (out.data());

    double worst = 0.0;
    double worstHz = 0.0;
    for (int k = 1; k < period / 2; ++k)
    {
        // Bins are rate over period apart: 48000 / 32768 is about 1.46 Hz.
        const double hz = k * c.rate / period;
        if (hz < 20.0 || hz > 20000.0)
            continue;

        const double db = 20.0 * std::log10 ((double) out[(size_t) k] / (double) in[(size_t) k]);
        // Compares by size but keeps the sign, so the reported value tells a dip from a peak.
        if (std::abs (db) > std::abs (worst))
        {
            worst = db;
            worstHz = hz;
        }
    }

    EXPECT_LT (std::abs (worst), 0.05) << "at " << worstHz << " Hz";
}

// One band inside the range needs two crossovers, a full-range band none, and twenty adjoining
// bands nineteen, as the outermost edges make none. At 384 kHz the period grows to 2^17 samples,
// which keeps the bins about 2.93 Hz apart, the same as 2^14 at 48 kHz.
INSTANTIATE_TEST_SUITE_P (
    BandSumming, BandSumFlat,
    ::testing::Values (FlatCase{"oneBand", {{200.0f, 2000.0f}}, 2, 48000.0, 512, 15, false},
                       FlatCase{"oneFullRangeBand", {{20.0f, 20000.0f}}, 0, 48000.0, 17, 14, false},
                       FlatCase{"twoBandsWithAGap", {{4000.0f, 12000.0f}, {100.0f, 800.0f}}, 4, 48000.0, 64, 15, false},
                       FlatCase{"twentyBands", twentyBandsHighestFirst(), 19, 48000.0, 256, 15, false},
                       FlatCase{"twoBandsAtEightTimesLargeBlocks",
                                {{5000.0f, 15000.0f}, {1500.0f, 3000.0f}},
                                4,
                                384000.0,
                                32768,
                                17,
                                true}),
    [] (const ::testing::TestParamInfo<FlatCase>& info) { return std::string (info.param.name); });
