/*
 * Feeds AutoTrim seeded noise one stereo frame at a time and checks the gain it returns, the
 * target it validates and the trim it reports. Programme makes the reference, and runGained hands
 * the trim that reference with a louder or quieter copy and returns the last gain. Both the trim
 * and the programme keep state between calls, so consecutive runGained calls continue one stream.
 * Each test calls prepare before the first frame, because block lengths and glide speed depend on
 * the rate.
 */
#include "dsp/drive/AutoTrim.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{
    // Pink-ish stereo programme: noise through a gentle low-pass so the K-weighting matters.
    struct Programme
    {
        explicit Programme (unsigned seed, float level) : rng (seed), level (level) {}

        void next (float* frame)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                // One-pole low-pass: each step covers a fifth of the distance to the new noise
                // value, so two inputs of 1.0 from rest give 0.2 and then 0.36. Both channels draw
                // in turn from one generator, so they carry different noise and the seed fixes the
                // whole sequence.
                memory[ch] += 0.2f * (dist (rng) - memory[ch]);
                frame[ch] = level * memory[ch];
            }
        }

        std::mt19937 rng;
        std::uniform_real_distribution<float> dist{-1.0f, 1.0f};
        float memory[2]{};
        float level;
    };

    // Runs frames with the processed signal a gained copy of the reference; returns the last gain.
    float runGained (AutoTrim& trim, Programme& programme, int frames, double processedDb, bool on = true)
    {
        // The same gain on both channels makes the loudness difference exactly processedDb,
        // whatever the noise does; 8 dB is a factor of about 2.51.
        const float g = testsig::dbToFloatGain (processedDb);
        float gain = 1.0f;
        for (int i = 0; i < frames; ++i)
        {
            float reference[2], processed[2];
            programme.next (reference);
            processed[0] = reference[0] * g;
            processed[1] = reference[1] * g;
            gain = trim.process (on, reference, processed, 2);
        }
        return gain;
    }

    struct TrimCase
    {
        double rate;
        double processedDb;
        // Worked from the offset and the limit: 8 dB louder gives 6.5 - 8 = -1.5, while 12 dB
        // gives -5.5, which is held at -3.
        double expectedTrimDb;
    };

    class AutoTrimSettles : public ::testing::TestWithParam<TrimCase>
    {
    };

    // The trim is the K-weighted loudness difference plus 6.5 dB, limited to +-3 dB; it must settle
    // within 0.05 dB of that.
    TEST_P (AutoTrimSettles, ToTheMeasuredLoudnessDifferencePlusItsOffset)
    {
        const auto c = GetParam();
        AutoTrim trim;
        trim.prepare (c.rate);
        Programme programme (5, 0.3f);
        // Ten seconds at any rate, so the frame count grows with the rate and the settling time
        // stays the same.
        const float gain = runGained (trim, programme, (int) (10.0 * c.rate), c.processedDb);

        EXPECT_TRUE (trim.hasTarget());
        EXPECT_NEAR (trim.getTargetDb(), c.expectedTrimDb, 0.01);
        EXPECT_NEAR (trim.getTrimDb(), c.expectedTrimDb, 0.05);
        // The returned gain is linear and has to agree with the trim reported in dB; +3 dB is
        // about 1.413.
        EXPECT_NEAR (20.0 * std::log10 (gain), c.expectedTrimDb, 0.05);
    }

    INSTANTIATE_TEST_SUITE_P (Table, AutoTrimSettles,
                              ::testing::Values (TrimCase{48000.0, 0.0, 3.0}, // equal loudness: +6.5 limited to +3
                                                 TrimCase{48000.0, 5.0, 1.5}, TrimCase{48000.0, 6.5, 0.0},
                                                 TrimCase{48000.0, 8.0, -1.5}, TrimCase{48000.0, 12.0, -3.0},
                                                 TrimCase{44100.0, 7.0, -0.5}, TrimCase{96000.0, 4.0, 2.5}));

    TEST (AutoTrim, TrimsNothingBeforeFourGatedBlocks)
    {
        AutoTrim trim;
        trim.prepare (48000.0);
        Programme programme (1, 0.3f);
        const int blockLength = 4800;
        // 19199 frames leave the fourth block one frame short. The single frame fed below
        // completes it, and the gain must fall on that very frame.
        EXPECT_EQ (runGained (trim, programme, 4 * blockLength - 1, 12.0), 1.0f);
        EXPECT_FALSE (trim.hasTarget());
        EXPECT_LT (runGained (trim, programme, 1, 12.0), 1.0f);
        EXPECT_TRUE (trim.hasTarget());
    }

    TEST (AutoTrim, AReferenceBelowTheGateNeverValidatesATarget)
    {
        // Digital silence, and noise that peaks no higher than -80 dB full scale.
        for (const float referenceLevel : {0.0f, 1e-4f})
        {
            AutoTrim trim;
            trim.prepare (48000.0);
            // The processed side is loud, so only the quiet reference can be what keeps the target
            // from becoming valid.
            Programme reference (2, referenceLevel), processed (3, 0.3f);
            float gain = 1.0f;
            for (int i = 0; i < 3 * 48000; ++i)
            {
                float r[2], p[2];
                reference.next (r);
                processed.next (p);
                gain = trim.process (true, r, p, 2);
            }
            EXPECT_EQ (gain, 1.0f) << referenceLevel;
            EXPECT_FALSE (trim.hasTarget());
        }
    }

    TEST (AutoTrim, HoldsItsTrimWhileTheReferenceIsSilent)
    {
        AutoTrim trim;
        trim.prepare (48000.0);
        Programme programme (4, 0.3f);
        runGained (trim, programme, 8 * 48000, 8.0);
        const float held = trim.getTrimDb();
        ASSERT_NEAR (held, -1.5f, 0.05f);

        // A level of zero silences the processed copy as well, since runGained derives it from the
        // reference.
        Programme silence (4, 0.0f);
        EXPECT_EQ (runGained (trim, silence, 2 * 48000, 8.0), testsig::dbToFloatGain (held));
        EXPECT_EQ (trim.getTrimDb(), held);
    }

    TEST (AutoTrim, NonFiniteSamplesAreMeasuredAsZero)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // Two trims run in step: one gets the bad samples, the other gets zeros in the same
        // places.
        AutoTrim withBad, withZero;
        withBad.prepare (48000.0);
        withZero.prepare (48000.0);
        Programme programme (6, 0.3f);
        for (int i = 0; i < 4 * 48000; ++i)
        {
            float r[2], p[2];
            programme.next (r);
            p[0] = 2.0f * r[0];
            p[1] = 2.0f * r[1];
            // Copied before any bad value is written, so the pairs differ only where a sample is
            // replaced.
            float rz[2]{r[0], r[1]}, pz[2]{p[0], p[1]};
            if (i % 97 == 0)
            {
                // 97 is odd, so the hits alternate between channels: frame 0 puts a NaN on the
                // left, frame 97 a negative infinity on the right.
                p[i % 2] = (i % 3 == 0) ? nan : -inf;
                pz[i % 2] = 0.0f;
            }
            if (i % 151 == 0)
            {
                r[1] = inf;
                rz[1] = 0.0f;
            }
            const float a = withBad.process (true, r, p, 2);
            const float b = withZero.process (true, rz, pz, 2);
            ASSERT_TRUE (std::isfinite (a)) << i;
            // Exact equality holds because both trims then do the same arithmetic; one NaN left in
            // a filter memory would spoil every later frame.
            ASSERT_EQ (a, b) << i;
        }
        // Without a target both gains would stay at 1.0 and the comparison would prove nothing.
        EXPECT_TRUE (withBad.hasTarget());
    }

    TEST (AutoTrim, SwitchedOffItGlidesBackAtSixDecibelsPerSecondThenForgets)
    {
        constexpr double rate = 48000.0;
        AutoTrim trim;
        trim.prepare (rate);
        Programme programme (7, 0.3f);
        runGained (trim, programme, (int) (8.0 * rate), 0.0);
        const float start = trim.getTrimDb();
        ASSERT_NEAR (start, 3.0f, 0.01f);

        int frames = 0;
        float previous = testsig::dbToFloatGain (start);
        // The glide needs about 24000 frames from 3 dB; the one-second cap ends the loop if unity
        // is never reached.
        while (frames < (int) rate)
        {
            const float gain = runGained (trim, programme, 1, 0.0, false);
            ++frames;
            ASSERT_LE (gain, previous) << "the glide only falls";
            previous = gain;
            // The glide has to land on exactly 1.0, not just close to it.
            if (gain == 1.0f)
                break;
        }
        // Float steps of 6 / rate dB drift slightly over the glide; allow 2 ms.
        EXPECT_NEAR (frames, start / 6.0 * rate, 0.002 * rate) << "3 dB at 6 dB per second";
        EXPECT_FALSE (trim.hasTarget()) << "the measurement is cleared at 0 dB";

        // On again, it starts from scratch: nothing for four blocks.
        EXPECT_EQ (runGained (trim, programme, 4 * 4800 - 1, 0.0, true), 1.0f);
    }

} // namespace
} // namespace kolvaray
