/*
 * Checks the EQ style filter, where type 0 passes the signal, type 1 tilts it around a pivot and
 * type 2 shelves bass and treble separately. Sines give the gain of a held setting,
 * designEqBandFilter is called directly for the corner limits, and noise under changing settings
 * shows that an inverse pass undoes the forward one. The caller fills in sampleRate, from, target
 * and blockLength, and process then works on the block in place.
 */
#include "dsp/modules/EqBandFilter.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace kolvaray;
using namespace dyntest;

namespace
{
// A positive value lowers the lows and raises the highs: tilt (6) gives -6 dB at 20 Hz, 0 dB at
// the pivot and about +6 dB at 18 kHz.
EqStyleSettings tilt (float dB, float pivot = 800.0f)
{
    return {1, dB, pivot, 0.0f, 0.0f};
}

// Both corners follow from the pivot, bass at a quarter of it and treble at four times it, so the
// default of 800 Hz puts them at 200 and 3200 Hz.
EqStyleSettings baxandall (float bass, float treble, float pivot = 800.0f)
{
    return {2, 0.0f, pivot, bass, treble};
}

// Steady gain in dB of a sine through the filter held at one setting.
double responseDb (const EqStyleSettings& s, double rate, double frequency)
{
    const int length = (int) rate; // one second: whole periods of every probe used here
    auto block = sineBuffer (2, length, frequency, rate, 0.25f);
    EqBandFilter filter;
    filter.sampleRate = rate;
    // With from equal to target the setting does not move within the block, so the sine meets one
    // fixed response.
    filter.from = filter.target = filter.lastTarget = s;
    filter.blockLength = length;
    filter.process (block, false);
    // The first half second lets the filter settle and only the second half is measured. It holds
    // whole cycles of each probe, 10 of them at 20 Hz, which the projection in toneLevel relies
    // on; a new probe should keep to even whole frequencies.
    const int half = length / 2;
    return toDb (toneLevel (block, 0, half, half, frequency, rate) / 0.25);
}

struct ResponseCase
{
    const char* name;
    EqStyleSettings settings;
    double rate;
    double frequency;
    double expectedDb;
    double toleranceDb;
};

class EqStyleResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (EqStyleResponse, SineGainMatchesTheShape)
{
    const auto& c = GetParam();
    EXPECT_NEAR (responseDb (c.settings, c.rate, c.frequency), c.expectedDb, c.toleranceDb) << c.name;
}

// The first row sets gains but type 0, so the type alone has to switch the filter off. Probes for
// full shelf gain sit about ten times beyond the corner, 20 Hz against 200 Hz, where a shelf is
// close to its final gain but not quite there.
INSTANTIATE_TEST_SUITE_P (
    Shapes, EqStyleResponse,
    ::testing::Values (ResponseCase{"none passes", {0, 6.0f, 800.0f, 12.0f, 12.0f}, 48000.0, 1000.0, 0.0, 1.0e-4},
                       ResponseCase{"tilt 0 passes", tilt (0.0f), 48000.0, 100.0, 0.0, 1.0e-4},
                       ResponseCase{"baxandall flat passes", baxandall (0.0f, 0.0f), 48000.0, 6000.0, 0.0, 1.0e-4},
                       ResponseCase{"tilt +6 lows", tilt (6.0f), 48000.0, 20.0, -6.0, 0.05},
                       ResponseCase{"tilt +6 pivot", tilt (6.0f), 48000.0, 800.0, 0.0, 0.05},
                       ResponseCase{"tilt +6 highs", tilt (6.0f), 48000.0, 18000.0, 6.0, 0.2},
                       ResponseCase{"tilt -6 lows", tilt (-6.0f), 44100.0, 20.0, 6.0, 0.05},
                       ResponseCase{"tilt -6 highs", tilt (-6.0f), 96000.0, 20000.0, -6.0, 0.2},
                       ResponseCase{"tilt clamps at 12", tilt (20.0f), 48000.0, 20.0, -12.0, 0.3},
                       ResponseCase{"bass +12", baxandall (12.0f, 0.0f), 48000.0, 20.0, 12.0, 0.3},
                       ResponseCase{"bass +12 leaves highs", baxandall (12.0f, 0.0f), 48000.0, 10000.0, 0.0, 0.05},
                       ResponseCase{"treble -12", baxandall (0.0f, -12.0f), 96000.0, 30000.0, -12.0, 0.6},
                       ResponseCase{"treble -12 leaves lows", baxandall (0.0f, -12.0f), 48000.0, 50.0, 0.0, 0.05},
                       ResponseCase{"bass clamps at 24", baxandall (40.0f, 0.0f), 48000.0, 20.0, 24.0, 1.0}));

TEST (EqStyleDesign, CornersAreClampedToTheAudibleRange)
{
    // 4 x 6000 Hz lies above 0.45 fs at 48 kHz, as does 4 x 5400 Hz exactly at it.
    const auto high = designEqBandFilter (baxandall (6.0f, 6.0f, 6000.0f), 48000.0);
    const auto edge = designEqBandFilter (baxandall (6.0f, 6.0f, 5400.0f), 48000.0);
    // 4 x 5400 = 21600 Hz is exactly 0.45 x 48000, and 24000 Hz is pulled down to it, so the
    // treble section gets the same g. The bass corners, 1500 and 1350 Hz, are within range and
    // stay apart.
    EXPECT_EQ (high.sections[1].g, edge.sections[1].g);
    EXPECT_NE (high.sections[0].g, edge.sections[0].g);

    // A quarter of 150 Hz stays above the 20 Hz floor; a quarter of 60 Hz does not.
    const auto low = designEqBandFilter (baxandall (6.0f, 6.0f, 150.0f), 48000.0);
    const auto floor60 = designEqBandFilter (baxandall (6.0f, 6.0f, 60.0f), 48000.0);
    const auto floor80 = designEqBandFilter (baxandall (6.0f, 6.0f, 80.0f), 48000.0);
    EXPECT_NE (low.sections[0].g, floor80.sections[0].g);
    // 60 / 4 = 15 Hz is raised to 20 Hz, which is just what 80 / 4 gives, so the two designs
    // agree.
    EXPECT_EQ (floor60.sections[0].g, floor80.sections[0].g);

    // An unknown type yields no sections, even with gains set.
    EXPECT_EQ (designEqBandFilter ({7, 6.0f, 800.0f, 6.0f, 6.0f}, 48000.0).count, 0);
}

// Forward, then inverse with the same from, target and block length, block after block while the
// setting jumps around: the input comes back.
struct InverseCase
{
    const char* name;
    int type;
    double rate;
    int blockSize;
};

class EqStyleInverse : public ::testing::TestWithParam<InverseCase>
{
};

TEST_P (EqStyleInverse, ForwardThenInverseIsFlat)
{
    const auto& c = GetParam();
    std::mt19937 rng (7u);
    std::uniform_real_distribution<float> gain (-12.0f, 12.0f);
    // 150 * 2^5.32 is about 5990, so the pivots spread evenly by octave from 150 Hz to almost 6
    // kHz.
    std::uniform_real_distribution<float> octave (0.0f, 5.32f);

    EqBandFilter filter;
    filter.sampleRate = c.rate;

    const int blocks = 64;
    auto input = lcgNoiseFloatBuffer (2, blocks * c.blockSize, 99u, 0.5f);
    auto output = input;
    double shaped = 0.0;

    for (int k = 0; k < blocks; ++k)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, k * c.blockSize, c.blockSize);
        // A braced list is evaluated from left to right, so the random draws keep a fixed order:
        // tilt, pivot, bass, treble.
        EqStyleSettings s{c.type, gain (rng) * 0.5f, 150.0f * std::pow (2.0f, octave (rng)), gain (rng), gain (rng)};
        // The first block has no predecessor and holds its own setting. Each later one starts
        // where the last ended, so lastTarget has to be read before the next line overwrites it.
        filter.from = filter.valid ? filter.lastTarget : s;
        filter.target = filter.lastTarget = s;
        filter.blockLength = c.blockSize;
        filter.valid = true;

        filter.process (block, false);
        // Measured between the two passes, since a filter that did nothing in either direction
        // would also bring the input back.
        for (int i = 0; i < c.blockSize; ++i)
            shaped = std::max (shaped,
                               (double) std::abs (block.getSample (0, i) - input.getSample (0, k * c.blockSize + i)));
        // The fields stay as the forward pass had them, because the inverse has to retrace the
        // same change of setting to cancel it.
        filter.process (block, true);
    }

    EXPECT_GT (shaped, 0.05) << "the forward filter should shape the noise";

    for (int ch = 0; ch < 2; ++ch)
    {
        double error = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
            error = std::max (error, (double) std::abs (output.getSample (ch, i) - input.getSample (ch, i)));
        // Against noise of up to 0.5 this limit is about -88 dB.
        EXPECT_LT (error, 2.0e-5) << c.name;
        EXPECT_NEAR (toDb (rms (output, ch) / rms (input, ch)), 0.0, 0.05) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Sweeps, EqStyleInverse,
                          ::testing::Values (InverseCase{"tilt 48k", 1, 48000.0, 256},
                                             InverseCase{"tilt 44.1k odd block", 1, 44100.0, 77},
                                             InverseCase{"baxandall 48k", 2, 48000.0, 512},
                                             InverseCase{"baxandall 96k", 2, 96000.0, 33}));

TEST (EqStyleFilter, FiltersOnlyOverTheBlockLength)
{
    auto block = lcgNoiseFloatBuffer (2, 256, 5u, 0.5f);
    const auto input = block;

    EqBandFilter filter;
    filter.sampleRate = 48000.0;
    filter.from = filter.target = tilt (6.0f);
    // The block holds 256 samples, so the last 156 must come through bit for bit.
    filter.blockLength = 100;
    filter.process (block, false);

    for (int ch = 0; ch < 2; ++ch)
    {
        bool changedInside = false;
        for (int i = 0; i < 100; ++i)
            changedInside |= block.getSample (ch, i) != input.getSample (ch, i);
        EXPECT_TRUE (changedInside);
        for (int i = 100; i < 256; ++i)
            ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i));
    }
}

TEST (EqStyleFilter, WritingMarksABlockNotClear)
{
    EqBandFilter filter;
    filter.sampleRate = 48000.0;
    filter.from = filter.target = tilt (6.0f);
    filter.blockLength = 64;

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    // JUCE buffers carry a flag that says they are silent, and operations such as applyGain skip a
    // buffer that has it. Whoever writes samples has to drop the flag, even if the result happens
    // to be zero.
    filter.process (block, false);
    EXPECT_FALSE (block.hasBeenCleared());
}
} // namespace
