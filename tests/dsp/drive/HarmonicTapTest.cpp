/*
 * Checks a tap that records a signal before and after a processing step into three rings: input
 * mid, output mid and input side. For each block captureInput runs first, the step changes the
 * buffer, and captureOutput follows; writeCount then tells how many frames exist. Frames are
 * stored only if a reader was registered when the input was captured. High rates are filtered and
 * decimated first. The last test runs writer and reader on separate threads, to show that a reader
 * the writer overtakes still gets whole frames.
 */
#include "dsp/drive/HarmonicTap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <thread>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The offset keeps the phase continuous from block to block, so consecutive calls form one long
// tone. The second channel has half the level and three times the frequency, which makes the two
// easy to tell apart.
juce::AudioBuffer<float> stereoBlock (int n, int offset, double rate, double frequency)
{
    juce::AudioBuffer<float> b (2, n);

    for (int i = 0; i < n; ++i)
    {
        const double t = (offset + i) / rate;
        b.setSample (0, i, (float) (0.5 * std::sin (2.0 * pi * frequency * t)));
        b.setSample (1, i, (float) (0.25 * std::sin (2.0 * pi * 3.0 * frequency * t)));
    }

    return b;
}

// Runs blocks through the tap with the "module" doubling its input.
void runBlocks (HarmonicTap& tap, int blocks, int n, double rate, double frequency, bool midSide)
{
    for (int k = 0; k < blocks; ++k)
    {
        auto b = stereoBlock (n, k * n, rate, frequency);
        tap.captureInput (b, n, midSide);
        b.applyGain (2.0f);
        tap.captureOutput (b, n, midSide);
    }
}

// Returns the amplitude of one tone in a stretch of the ring. The stretch is read without
// wrapping, so start + length must not exceed the ring size. Phase is lost in the absolute value,
// so it does not matter where the stretch begins.
double levelAt (const CaptureValue (&ring)[HarmonicTap::ringSize], int start, int length, double frequency, double rate)
{
    std::complex<double> sum = 0.0;

    for (int n = 0; n < length; ++n)
        sum += (double) ring[(size_t) (start + n)] * std::polar (1.0, -2.0 * pi * frequency * n / rate);

    return std::abs (sum) * 2.0 / length;
}
} // namespace

TEST (DoubleBiquad, StartsAsIdentityAndFiltersInTransposedForm)
{
    DoubleBiquad section;

    for (double x : {1.0, -0.5, 3.25})
        EXPECT_EQ (section.process (x), x);

    // Assigning a new value clears the history along with the coefficients, so the impulse
    // response starts from rest.
    section = {};
    section.b0 = 0.5;
    section.b1 = 0.25;
    section.a1 = -0.5;
    // Impulse response of (0.5 + 0.25 z^-1) / (1 - 0.5 z^-1): 0.5, 0.5, 0.25, 0.125.
    const double expected[] = {0.5, 0.5, 0.25, 0.125};

    // The state after the first output is 0.25 + 0.5 * 0.5 = 0.5, which becomes the second output;
    // after that only the feedback is left and halves the value at each step.
    for (int n = 0; n < 4; ++n)
        EXPECT_DOUBLE_EQ (section.process (n == 0 ? 1.0 : 0.0), expected[n]);
}

TEST (HarmonicTap, DecimatesToBetweenAbout44And88Kilohertz)
{
    const struct
    {
        double rate;
        int decimation;
    } cases[] = {{44100.0, 1},  {48000.0, 1},  {88200.0, 2},   {96000.0, 2}, {176400.0, 4},
                 {192000.0, 4}, {384000.0, 8}, {768000.0, 16}, {8.0e6, 64}};

    // The factors are powers of two: 176400 / 4 gives 44100 and 768000 / 16 gives 48000. At 8 MHz
    // the factor is 64, leaving 125 kHz, so it does not go on to the 128 that would reach the
    // usual range.
    for (const auto& c : cases)
    {
        HarmonicTap tap;
        tap.prepare (c.rate, 64);
        EXPECT_EQ (tap.decimation, c.decimation) << c.rate;
        EXPECT_DOUBLE_EQ (tap.decimatedRate, c.rate / c.decimation);
    }
}

TEST (HarmonicTap, EveryPrepareAdvancesTheGeneration)
{
    HarmonicTap tap;
    EXPECT_EQ (tap.generation.load(), 0);
    tap.prepare (48000.0, 64);
    tap.prepare (96000.0, 64);
    EXPECT_EQ (tap.generation.load(), 2);
    // Changing the decimation on its own counts as a new generation too, just as a full prepare
    // does.
    tap.configureDecimation (192000.0);
    EXPECT_EQ (tap.generation.load(), 3);
    EXPECT_EQ (tap.decimation, 4);
}

TEST (HarmonicTap, WritesOnlyWhileAReaderIsAttached)
{
    HarmonicTap tap;
    tap.prepare (48000.0, 128);
    runBlocks (tap, 4, 128, 48000.0, 1000.0, true);
    // The count stays at zero without a reader, then grows by 4 * 128 = 512 once one is
    // registered.
    EXPECT_EQ (tap.writeCount.load(), 0u);

    tap.readers.fetch_add (1);
    runBlocks (tap, 4, 128, 48000.0, 1000.0, true);
    EXPECT_EQ (tap.writeCount.load(), 512u);

    // A reader arriving between input and output capture of a block changes nothing in it.
    tap.readers.fetch_sub (1);
    auto b = stereoBlock (128, 0, 48000.0, 1000.0);
    // Whether a block is recorded is settled here, at the input; deciding again at the output
    // could store an output without its matching input.
    tap.captureInput (b, 128, true);
    tap.readers.fetch_add (1);
    tap.captureOutput (b, 128, true);
    EXPECT_EQ (tap.writeCount.load(), 512u);

    tap.readers.fetch_sub (1);
    runBlocks (tap, 2, 128, 48000.0, 1000.0, true);
    EXPECT_EQ (tap.writeCount.load(), 512u);
}

TEST (HarmonicTap, UndecimatedRingsHoldTheSignalsThemselves)
{
    for (bool midSide : {true, false})
    {
        SCOPED_TRACE (midSide);
        HarmonicTap tap;
        tap.prepare (48000.0, 64);
        tap.readers.store (1);
        runBlocks (tap, 3, 64, 48000.0, 700.0, midSide);
        // One block of 192 frames equals the three blocks of 64 that were captured, because the
        // tone is computed from absolute positions.
        const auto input = stereoBlock (192, 0, 48000.0, 700.0);

        for (int i = 0; i < 192; ++i)
        {
            const float l = input.getSample (0, i), r = input.getSample (1, i);
            // In mid/side mode the channels already are mid and side and are stored as they stand;
            // otherwise they are formed as half the sum and half the difference.
            const float mid = midSide ? l : (l + r) * 0.5f;
            const float side = midSide ? r : (l - r) * 0.5f;
            ASSERT_FLOAT_EQ (tap.rings[0][(size_t) i], mid);
            ASSERT_FLOAT_EQ (tap.rings[1][(size_t) i], 2.0f * mid);
            ASSERT_FLOAT_EQ (tap.rings[2][(size_t) i], side);
        }
    }
}

TEST (HarmonicTap, MonoBufferStoresNoSide)
{
    HarmonicTap tap;
    tap.prepare (44100.0, 32);
    tap.readers.store (1);
    juce::AudioBuffer<float> mono (1, 32);

    for (int i = 0; i < 32; ++i)
        mono.setSample (0, i, (float) i * 0.01f);

    tap.captureInput (mono, 32, false);
    tap.captureOutput (mono, 32, false);

    // A single channel is stored as mid at full level, not halved, and the side ring gets zeros.
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_FLOAT_EQ (tap.rings[0][(size_t) i], i * 0.01f);
        EXPECT_FLOAT_EQ (tap.rings[1][(size_t) i], i * 0.01f);
        EXPECT_EQ (tap.rings[2][(size_t) i], 0.0f);
    }
}

TEST (HarmonicTap, BlockLongerThanPreparedIsCapturedUpToThePreparedSize)
{
    HarmonicTap tap;
    tap.prepare (48000.0, 100);
    tap.readers.store (1);
    auto b = stereoBlock (250, 0, 48000.0, 500.0);
    tap.captureInput (b, 250, true);
    tap.captureOutput (b, 250, true);
    EXPECT_EQ (tap.writeCount.load(), 100u);
}

// Decimated frames keep what lies below the decimated band at its level and keep out what
// would alias into it.
TEST (HarmonicTap, DecimationFilterPassesTheBandAndStopsAliases)
{
    const double rate = 192000.0;

    for (auto [frequency, expected, tolerance] : {std::tuple{3000.0, 0.5, 0.01}, std::tuple{60000.0, 0.0, 0.005}})
    {
        SCOPED_TRACE (frequency);
        HarmonicTap tap;
        tap.prepare (rate, 512);
        tap.readers.store (1);
        runBlocks (tap, 64, 512, rate, frequency, true);
        ASSERT_EQ (tap.writeCount.load(), 64u * 512u / 4u);

        // 60 kHz at a decimated 48 kHz would fold to 12 kHz.
        const double seen = frequency < 24000.0 ? frequency : 12000.0;
        // Skipping 4000 frames lets the filter settle. The 4000 measured ones hold whole cycles,
        // 250 at 3 kHz and 1000 at 12 kHz, and end before the 8192 frames written.
        EXPECT_NEAR (levelAt (tap.rings[0], 4000, 4000, seen, tap.decimatedRate), expected, tolerance);
    }
}

// A card that lags behind the audio thread by a whole ring, or more, gets only whole frames, each
// where it belongs. Undecimated, frame n holds input mid n + 1, output mid -(n + 1) and input side n.
TEST (HarmonicTap, AReaderTheWriterLapsGetsOnlyWholeFrames)
{
    constexpr int blockSize = 64;
    // Sixteen laps make overtaking likely. The total must stay a multiple of blockSize, and the
    // samples, which reach nearly twice the total, must stay below 2^24 to be exact as floats.
    constexpr std::uint32_t total = 16 * HarmonicTap::ringSize;
    auto tap = std::make_unique<HarmonicTap>();
    tap->prepare (48000.0, blockSize);
    tap->readers.store (1);

    std::atomic<bool> done{false};
    std::thread writer (
        [&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (std::uint32_t start = 0; start < total; start += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    // With left 2n + 1 and right 1, mid is n + 1 and side is n, so a frame's
                    // contents reveal its own index.
                    block.setSample (0, i, (float) (2 * (start + (std::uint32_t) i) + 1));
                    block.setSample (1, i, 1.0f);
                }
                tap->captureInput (block, blockSize, false);
                block.applyGain (-1.0f);
                tap->captureOutput (block, blockSize, false);
            }
            done.store (true, std::memory_order_release);
        });

    std::vector<float> lanes[3];
    for (auto& lane : lanes)
        lane.resize (HarmonicTap::ringSize);
    float* const out[3] = {lanes[0].data(), lanes[1].data(), lanes[2].data()};

    std::uint64_t copied = 0, wrong = 0;
    bool last = false;
    while (!last)
    {
        // The flag is read before the ring, not after it. Once it is seen set, the writer has
        // finished, so the read that follows in this pass covers the final contents.
        last = done.load (std::memory_order_acquire);
        // From further back than the ring reaches, as a reader that fell behind asks.
        const auto now = tap->writeCount.load (std::memory_order_acquire);
        // Early on the subtraction wraps below zero; the signed conversion further down turns such
        // positions into negative frame numbers.
        const auto range = tap->read (now - HarmonicTap::ringSize, HarmonicTap::ringSize, out);
        // The count only grows, so a range reaching past this later value would include frames not
        // yet published.
        if (range.first + (std::uint32_t) range.length > tap->writeCount.load (std::memory_order_acquire))
            ++wrong;
        for (int i = 0; i < range.length; ++i)
        {
            const auto frame = (std::int32_t) (range.first + (std::uint32_t) i);
            const float n = (float) frame;
            if (frame < 0) // before the first: the ring's initial silence
                wrong += out[0][i] != 0.0f || out[1][i] != 0.0f || out[2][i] != 0.0f;
            else if (out[0][i] != n + 1.0f || out[1][i] != -(n + 1.0f) || out[2][i] != n)
                ++wrong;
        }
        copied += (std::uint64_t) range.length;
    }
    writer.join();

    EXPECT_EQ (tap->writeCount.load(), total);
    EXPECT_EQ (wrong, 0u);
    // The bound tolerates a final read that is one frame short of the full ring.
    EXPECT_GE (copied, (std::uint64_t) HarmonicTap::ringSize - 1) << "the last read alone gets all the ring holds";
}
