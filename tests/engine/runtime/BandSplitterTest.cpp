/*
 * Compares the band splitter's two-channel form with its one-channel form. Three splitters get the
 * same designs, restarts and block lengths: one takes both channels, the other two take one
 * channel each. After each block every region, and the dry copy where the case asks for one, must
 * match sample for sample. Since filter state carries over from block to block, the three must be
 * treated alike at every step or the comparison means nothing.
 */
#include "engine/runtime/BandSplitter.h"
#include "CoreSignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray;

using coretest::sameSample;

struct SplitCase
{
    const char* name;
    int crossovers;
    bool dry;
    double rate;
    bool extremes; // a burst of huge values, then one infinity: both forms must carry them alike
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of SplitCase.
// Failure messages then show the name.
void PrintTo (const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The splitter, its regions and its dry copy for one channel count.
struct Split
{
    // Copying a buffer that owns its samples duplicates them, so each region gets separate
    // storage.
    explicit Split (int channels, int samples)
        : splitter (std::make_unique<BandSplitter>()), regions (kMaxRegions, juce::AudioBuffer<float> (channels, samples)),
          dry (channels, samples)
    {
    }

    std::unique_ptr<BandSplitter> splitter;
    std::vector<juce::AudioBuffer<float>> regions;
    juce::AudioBuffer<float> dry;
};

// Frequencies rise by 18 percent per crossover: with shift 1 they start at 22, 25.96 and 30.6 Hz.
// The low start keeps a long row of crossovers in ascending order within the range.
void designAll (BandSplitter& splitter, int count, double rate, float shift)
{
    splitter.sampleRate = rate;

    for (int j = 0; j < count; ++j)
        designCrossover (splitter, j, shift * 22.0f * std::pow (1.18f, (float) j), rate);
}
} // namespace

class BandSplitterStereo : public ::testing::TestWithParam<SplitCase>
{
};

// Both channels split together give each channel's own split to the bit: every region and the dry
// copy, through cut blocks, crossovers redesigned between blocks as they glide, and a restart.
TEST_P (BandSplitterStereo, MatchesEachChannelSplitAlone)
{
    const auto& c = GetParam();
    constexpr int maxBlock = 300;
    Split stereo (2, maxBlock), left (1, maxBlock), right (1, maxBlock);

    for (auto* s : {&stereo, &left, &right})
    {
        // States are cleared before the first block so that all three splitters start from the
        // same silence.
        clearCrossoverStates (*s->splitter);
        designAll (*s->splitter, c.crossovers, c.rate, 1.0f);
    }

    std::mt19937 rng (23u);
    std::normal_distribution<float> noise (0.0f, 0.25f);
    std::uniform_int_distribution<int> length (1, maxBlock);
    juce::AudioBuffer<float> input (2, maxBlock), one (1, maxBlock);
    int index = 0;

    for (int block = 0; block < 24; ++block)
    {
        // Blocks 3, 9, 15 and 21 redesign with shifts 1.03, 1.09, 1.15 and 1.21. The filter states
        // are kept, so the new coefficients work on running history.
        if (block % 6 == 3)
            for (auto* s : {&stereo, &left, &right})
                designAll (*s->splitter, c.crossovers, c.rate, 1.0f + 0.01f * (float) block);

        // Here the states go and the designs stay, as in a restart in mid-stream.
        if (block == 17)
            for (auto* s : {&stereo, &left, &right})
                clearCrossoverStates (*s->splitter);

        // The first block fills the buffers completely; later ones are cut to random lengths from
        // 1 to 300.
        const int n = block == 0 ? maxBlock : length (rng);

        for (int i = 0; i < n; ++i, ++index)
        {
            // The right channel has half the level and an offset, so swapped or mixed channels
            // cannot match by chance.
            float l = noise (rng), r = 0.5f * noise (rng) + 0.1f;

            // Samples 2001 to 2099 alternate in sign near the largest float, so sums inside the
            // filters may overflow. The index runs on across blocks, so the burst can straddle a
            // block edge.
            if (c.extremes && index > 2000 && index < 2100)
                l = (index % 2 == 0 ? 1.0f : -1.0f) * 3.0e38f;

            if (c.extremes && index == 2500)
                r = std::numeric_limits<float>::infinity();

            input.setSample (0, i, l);
            input.setSample (1, i, r);
        }

        splitBands (*stereo.splitter, 2, n, c.crossovers, input, stereo.regions.data(), c.dry ? &stereo.dry : nullptr);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto& alone = ch == 0 ? left : right;
            one.copyFrom (0, 0, input, ch, 0, n);
            splitBands (*alone.splitter, 1, n, c.crossovers, one, alone.regions.data(), c.dry ? &alone.dry : nullptr);

            for (int i = 0; i < n; ++i)
            {
                // There is one region more than there are crossovers; with none, region 0 alone is
                // compared.
                for (int r = 0; r <= c.crossovers; ++r)
                    ASSERT_TRUE (sameSample (stereo.regions[(size_t) r].getSample (ch, i),
                                             alone.regions[(size_t) r].getSample (0, i)))
                        << "block " << block << " channel " << ch << " region " << r << " sample " << i;

                if (c.dry)
                    ASSERT_TRUE (sameSample (stereo.dry.getSample (ch, i), alone.dry.getSample (0, i)))
                        << "dry, block " << block << " channel " << ch << " sample " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BandSplitter, BandSplitterStereo,
                          ::testing::Values (SplitCase{"NoCrossoverWithDry", 0, true, 96000.0, false},
                                             SplitCase{"OneCrossover", 1, false, 96000.0, false},
                                             SplitCase{"TwoCrossoversWithDry", 2, true, 96000.0, false},
                                             SplitCase{"SevenCrossoversWithDry", 7, true, 192000.0, false},
                                             SplitCase{"AllCrossovers", kMaxCrossovers, false, 384000.0, false},
                                             SplitCase{"AllCrossoversWithDry", kMaxCrossovers, true, 96000.0, false},
                                             SplitCase{"ExtremesWithDry", 5, true, 96000.0, true}),
                          [] (const auto& info) { return std::string (info.param.name); });
