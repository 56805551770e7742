#include "ui/editor/ReactorFeel.h"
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

    // The audio thread publishes the write count after the samples (release) and the reader takes it
    // first (acquire): every sample behind the count it read is at least as new as the count says. Each
    // sample carries its own index; one overwritten during the copy is newer by whole turns of the ring.
    TEST (OutputScopeRing, AReaderNeverSeesSamplesOlderThanTheCount)
    {
        OutputScopeRing ring;
        ring.prepare();
        constexpr std::uint32_t total = 1u << 22; // indexes stay exact in a float
        std::atomic<bool> done{false};

        std::thread writer (
            [&]
            {
                std::vector<float> left (97), right (97);
                std::uint32_t next = 0;

                while (next < total)
                {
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

        int reads = 0, stale = 0, torn = 0;

        while (!done.load())
        {
            const auto count = ring.writeCount.load (std::memory_order_acquire);
            const auto n = std::min<std::uint32_t> (count, 256);

            for (std::uint32_t k = 0; k < n; ++k)
            {
                const auto index = count - n + k;
                const auto slot = (size_t) (index & (std::uint32_t) ring.mask);
                const auto l = ring.left[slot], r = -ring.right[slot];

                if (l < (float) index || r < (float) index)
                    ++stale;

                if (std::fmod ((double) l - (double) index, (double) OutputScopeRing::preparedSize) != 0.0)
                    ++torn;
            }

            ++reads;
        }

        writer.join();
        EXPECT_GT (reads, 0);
        EXPECT_EQ (stale, 0);
        EXPECT_EQ (torn, 0);
        EXPECT_EQ (ring.writeCount.load(), total + (97u - total % 97u) % 97u);
    }
} // namespace
} // namespace kolvaray
