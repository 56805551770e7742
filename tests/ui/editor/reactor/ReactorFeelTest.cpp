#include "ui/editor/reactor/ReactorFeel.h"
#include "processor/AnalysisRings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr float dt = 1.0f / 30.0f;
    constexpr double rate = 48000.0;
    constexpr int perTick = 1600; // 48 kHz / 30

    // Writes one tick's worth of a signal into the ring, as the audio thread does.
    template <class Signal> void writeTick (OutputScopeRing& ring, int& sampleIndex, Signal&& signal)
    {
        std::vector<float> block (perTick);

        for (auto& s : block)
            s = signal (sampleIndex++);

        ring.write (block.data(), block.data(), perTick);
    }

    float sine (int i, float hz, float amplitude)
    {
        return amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * hz * (float) i / (float) rate);
    }

    TEST (AudioFeel, LoudnessBassAndHitsFromTheRing)
    {
        OutputScopeRing ring;
        ring.prepare();
        int n = 0;

        // Bass at -9 dBFS: full and low rise toward the top of their ranges.
        ui::AudioFeel bass;
        bass.update (ring, rate, dt); // primes on the count it finds

        for (int tick = 0; tick < 20; ++tick)
        {
            writeTick (ring, n, [] (int i) { return sine (i, 60.0f, 0.5f); });
            bass.update (ring, rate, dt);
        }

        EXPECT_GT (bass.full, 0.9f);
        EXPECT_GT (bass.low, 0.9f);

        // A treble tone as loud has almost nothing below 200 Hz.
        ui::AudioFeel treble;
        treble.update (ring, rate, dt);

        for (int tick = 0; tick < 20; ++tick)
        {
            writeTick (ring, n, [] (int i) { return sine (i, 4000.0f, 0.5f); });
            treble.update (ring, rate, dt);
        }

        EXPECT_GT (treble.full, 0.9f);
        EXPECT_LT (treble.low, 0.1f);
        EXPECT_EQ (treble.pulse, 0.0f) << "a steady tone is no hit";

        // A burst out of near silence is a hit; the pulse then decays over 0.1 s.
        ui::AudioFeel drum;
        drum.update (ring, rate, dt);
        writeTick (ring, n, [] (int) { return 0.001f; });
        drum.update (ring, rate, dt);
        writeTick (ring, n, [] (int i) { return i % perTick < 200 ? sine (i, 80.0f, 0.8f) : 0.0f; });
        drum.update (ring, rate, dt);
        EXPECT_EQ (drum.pulse, 1.0f);
        writeTick (ring, n, [] (int) { return 0.0f; });
        drum.update (ring, rate, dt);
        EXPECT_NEAR (drum.pulse, 1.0f - dt / 0.1f, 1.0e-5f);
    }

    TEST (AudioFeel, NothingNewRelaxesTowardSilenceAndARestartedRingIsFollowedAgain)
    {
        OutputScopeRing ring;
        ring.prepare();
        ui::AudioFeel feel;
        int n = 0;
        feel.update (ring, rate, dt);

        for (int tick = 0; tick < 10; ++tick)
        {
            writeTick (ring, n, [] (int i) { return sine (i, 100.0f, 0.5f); });
            feel.update (ring, rate, dt);
        }

        const auto loud = feel.full;
        feel.update (ring, rate, dt); // no new samples
        EXPECT_NEAR (feel.full, loud * std::exp (-dt / 0.25f), 1.0e-4f);

        for (int tick = 0; tick < 60; ++tick)
            feel.update (ring, rate, dt);

        EXPECT_EQ (feel.full, 0.0f) << "what has all but faded is silence";
        EXPECT_EQ (feel.low, 0.0f);

        // prepareToPlay clears the count: the count going backwards counts as nothing new, once.
        for (int tick = 0; tick < 3; ++tick)
        {
            writeTick (ring, n, [] (int i) { return sine (i, 100.0f, 0.5f); });
            feel.update (ring, rate, dt);
        }

        ring.prepare();
        const auto before = feel.full;
        feel.update (ring, rate, dt);
        const auto afterRestart = feel.full;
        EXPECT_LT (afterRestart, before);

        writeTick (ring, n, [] (int i) { return sine (i, 100.0f, 0.5f); });
        feel.update (ring, rate, dt);
        EXPECT_GT (feel.full, afterRestart);
    }

    TEST (AudioFeel, AnUnpreparedRingReadsAsSilence)
    {
        OutputScopeRing ring; // size 0
        ui::AudioFeel feel;
        feel.update (ring, 0.0, dt);
        ring.write (nullptr, nullptr, 0);
        feel.update (ring, 0.0, dt);
        EXPECT_EQ (feel.full, 0.0f);
        EXPECT_EQ (feel.pulse, 0.0f);
    }

    // A reader that the writer laps while it copies: every sample read() hands back is exactly the one its
    // position names (each carries its own index), never one the writer put there a turn later.
    TEST (OutputScopeRing, AReaderTheWriterLapsGetsOnlyTheSamplesItAskedFor)
    {
        OutputScopeRing ring;
        ring.prepare();
        constexpr std::uint32_t total = 1u << 22; // indexes stay exact in a float
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};

        std::thread writer (
            [&]
            {
                std::vector<float> left (97), right (97);
                std::uint32_t next = 0;

                for (int chunk = 0; next < total; ++chunk)
                {
                    // Now and then the writer stands still for two whole reads, so that on a loaded machine
                    // the reader still gets copies nobody laps, besides the many the writer does lap.
                    if (chunk % 64 == 0)
                    {
                        const auto seen = reads.load();
                        while (reads.load() < seen + 2)
                            std::this_thread::yield();
                    }

                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        left[i] = (float) (next + (std::uint32_t) i);
                        right[i] = -left[i];
                    }

                    ring.write (left.data(), right.data(), (int) left.size());
                    next += (std::uint32_t) left.size();
                }

                done.store (true);
            });

        std::vector<float> left ((size_t) OutputScopeRing::preparedSize), right (left.size());
        int wrong = 0;
        long copied = 0;

        while (!done.load())
        {
            // Ask for the oldest samples the ring still holds, which the writer is about to overwrite.
            constexpr auto span = (std::uint32_t) (OutputScopeRing::preparedSize - 1);
            const auto count = ring.published();
            const auto from = count > span ? count - span : 0u;
            const auto got = ring.read (from, OutputScopeRing::preparedSize, left.data(), right.data());

            for (int k = 0; k < got.length; ++k)
            {
                const auto index = (float) (got.first + (std::uint32_t) k);
                if (left[(size_t) k] != index || right[(size_t) k] != -index)
                    ++wrong;
            }

            copied += got.length;
            reads.fetch_add (1);
        }

        writer.join();
        EXPECT_GT (reads, 0);
        EXPECT_GT (copied, 0);
        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (ring.published(), total + (97u - total % 97u) % 97u);
    }
} // namespace
} // namespace kolvaray
