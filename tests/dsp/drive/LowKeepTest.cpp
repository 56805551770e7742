#include "dsp/drive/LowKeep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    using Processor = std::function<void (juce::AudioBuffer<float>&, int numChannels, int numSamples)>;

    // Changes nothing, so whatever differs from the input afterwards comes from the stage itself.
    void identity (juce::AudioBuffer<float>&, int, int) {}

    // split, the processor standing in for amp and cabinet, recombine: block by block, in place.
    void run (LowKeepStage& stage, juce::AudioBuffer<float>& signal, float lowKeepHz, bool midSide,
              const Processor& processor)
    {
        const int nch = signal.getNumChannels();
        juce::AudioBuffer<float> block (nch, blockSize);
        // Blocks follow one another through the same stage, so its history runs on across their
        // borders. The last block may be shorter, which is why n and not the buffer size is passed
        // on.
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, signal.getNumSamples() - start);
            for (int ch = 0; ch < nch; ++ch)
                block.copyFrom (ch, 0, signal, ch, start, n);
            stage.split (block, nch, n, lowKeepHz, midSide);
            processor (block, nch, n);
            stage.recombine (block, nch, n, midSide);
            for (int ch = 0; ch < nch; ++ch)
                signal.copyFrom (ch, start, block, ch, 0, n);
        }
    }

    std::complex<double> toneAt (const juce::AudioBuffer<float>& b, int channel, double hz, int from, int to)
    {
        // The phase is counted from sample 0 even when the window starts later, so results from
        // late windows can still be compared with a sine that began at 0.
        std::complex<double> sum = 0.0;
        for (int n = from; n < to; ++n)
            sum += (double) b.getSample (channel, n) * std::polar (1.0, -2.0 * pi * hz * n / rate);
        return 2.0 * sum / (double) (to - from);
    }

    // A sine as sin (w n): its complex amplitude at the same frequency is -i x amplitude.
    void addSine (juce::AudioBuffer<float>& b, int channel, double hz, float amplitude)
    {
        for (int n = 0; n < b.getNumSamples(); ++n)
            b.addSample (channel, n, amplitude * (float) std::sin (2.0 * pi * hz * n / rate));
    }

    std::complex<double> relativeTo (const std::complex<double>& out, double amplitude)
    {
        // Dividing by the sine's own phasor leaves 1 for an unchanged tone and -1 for an inverted
        // one, so the sign of the real part tells the polarity.
        return out / std::complex<double> (0.0, -amplitude);
    }

    LowKeepStage prepared()
    {
        LowKeepStage s;
        // The prepared size equals the largest block that run hands over.
        s.prepare (rate, blockSize);
        return s;
    }

    struct FlatCase
    {
        float lowKeepHz;
        int channels;
        bool midSide;
    };

    class LowKeepFlat : public ::testing::TestWithParam<FlatCase>
    {
    };

    // With an identity processor the kept lows and the processed highs add back to an allpass.
    TEST_P (LowKeepFlat, SumIsFlatWhenTheProcessorIsIdentity)
    {
        const auto c = GetParam();
        auto stage = prepared();
        juce::AudioBuffer<float> impulse (c.channels, 32768);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        if (c.channels == 2 && !c.midSide)
            impulse.setSample (1, 0, 1.0f); // a centred signal: the lows are its mono sum

        run (stage, impulse, c.lowKeepHz, c.midSide, identity);
        // In mid/side mode the impulse was put in the mid alone, so the side is silent and has no
        // level to check.
        for (int ch = 0; ch < (c.midSide ? 1 : c.channels); ++ch)
            for (double hz = 20.0; hz < 20000.0; hz *= 1.25)
            {
                // The scale of toneAt, 2 / 32768, is undone here, because for an impulse the plain
                // sum is already the frequency response: a gain of 1 reads as 0 dB.
                const double db = 20.0 * std::log10 (std::abs (toneAt (impulse, ch, hz, 0, 32768)) * 32768.0 / 2.0);
                EXPECT_NEAR (db, 0.0, 0.05) << hz << " Hz, channel " << ch;
            }
        EXPECT_FLOAT_EQ (stage.getGain(), 1.0f);
    }

    INSTANTIATE_TEST_SUITE_P (Table, LowKeepFlat,
                              ::testing::Values (FlatCase{40.0f, 2, false}, FlatCase{120.0f, 2, false},
                                                 FlatCase{250.0f, 2, false}, FlatCase{120.0f, 1, false},
                                                 FlatCase{250.0f, 2, true}));

    // The two tones lie far below and far above the crossover, where the other band adds next to
    // nothing.
    struct BandCase
    {
        float lowKeepHz;
        double lowHz;
        double highHz;
    };

    // A polarity-inverting processor: what it touched comes out inverted, what bypassed it does not.
    TEST (LowKeep, LowBandBypassesTheProcessorAndHighBandGoesThroughIt)
    {
        // Inversion marks the processed path but leaves its level alone, so the gain on the kept
        // lows should stay near 1 and the magnitude check below can hold for both bands.
        const auto invert = [] (juce::AudioBuffer<float>& b, int nch, int n)
        {
            for (int ch = 0; ch < nch; ++ch)
                juce::FloatVectorOperations::negate (b.getWritePointer (ch), b.getReadPointer (ch), n);
        };

        for (const auto& c :
             {BandCase{40.0f, 5.0, 800.0}, BandCase{120.0f, 15.0, 2000.0}, BandCase{250.0f, 30.0, 4000.0}})
        {
            for (const bool highOnly : {false, true})
            {
                auto stage = prepared();
                juce::AudioBuffer<float> signal (2, 96000);
                signal.clear();
                const double hz = highOnly ? c.highHz : c.lowHz;
                for (int ch = 0; ch < 2; ++ch)
                    addSine (signal, ch, hz, 0.5f);
                // The level follower needs something above the crossover even when the test tone is low.
                for (int ch = 0; ch < 2; ++ch)
                    addSine (signal, ch, c.highHz * 1.5, 0.1f);

                run (stage, signal, c.lowKeepHz, false, invert);
                // The first second is left for settling. The next one holds whole cycles of both
                // the test tone and the helper tone, so neither disturbs the reading of the other.
                const auto r = relativeTo (toneAt (signal, 0, hz, 48000, 96000), 0.5);
                EXPECT_NEAR (std::abs (r), 1.0, 0.03) << hz << " Hz, crossover " << c.lowKeepHz;
                // With a magnitude close to 1, a real part beyond 0.9 either way limits the phase
                // shift to roughly 26 degrees, so the polarity is beyond doubt.
                if (highOnly)
                    EXPECT_LT (r.real(), -0.9) << "high band inverted at " << hz << " Hz";
                else
                    EXPECT_GT (r.real(), 0.9) << "low band kept at " << hz << " Hz";
            }
        }
    }

    TEST (LowKeep, KeptLowsFollowTheLevelTheProcessorAppliedAboveTheCrossover)
    {
        for (const float processorGain : {0.25f, 1.0f, 4.0f})
        {
            auto stage = prepared();
            juce::AudioBuffer<float> signal (2, 96000);
            signal.clear();
            for (int ch = 0; ch < 2; ++ch)
            {
                addSine (signal, ch, 25.0, 0.3f);
                addSine (signal, ch, 3000.0, 0.1f);
            }
            run (stage, signal, 200.0f, false,
                 [processorGain] (juce::AudioBuffer<float>& b, int nch, int n)
                 {
                     for (int ch = 0; ch < nch; ++ch)
                         b.applyGain (ch, 0, n, processorGain);
                 });

            // A processor gain of 4 should raise both tones by about 12 dB. The 3000 Hz tone gets
            // that from the processor, whereas the 25 Hz tone never passes through it and must get
            // it from the stage's own gain.
            const double wantDb = 20.0 * std::log10 (processorGain);
            for (const auto& [hz, amplitude] : {std::pair{25.0, 0.3}, std::pair{3000.0, 0.1}})
            {
                // Reading begins after 1.5 seconds, which gives the level follower time to reach
                // its final value.
                const double db = 20.0 * std::log10 (std::abs (toneAt (signal, 1, hz, 72000, 96000)) / amplitude);
                EXPECT_NEAR (db, wantDb, 0.2) << hz << " Hz with processor gain " << processorGain;
            }
            EXPECT_NEAR (stage.getGain(), processorGain, 0.01f * processorGain);
        }
    }

    TEST (LowKeep, CrossoverIsClampedToFortyAndTwoHundredFiftyHertz)
    {
        std::mt19937 rng (8);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> input (2, 20000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, noise (rng));

        // Each call uses a new stage and a fresh copy of the same noise, so two renders can differ
        // only through the crossover setting.
        const auto render = [&] (float hz)
        {
            auto stage = prepared();
            juce::AudioBuffer<float> out;
            out.makeCopyOf (input);
            run (stage, out, hz, false,
                 [] (juce::AudioBuffer<float>& b, int nch, int n)
                 {
                     for (int ch = 0; ch < nch; ++ch)
                         b.applyGain (ch, 0, n, 0.5f);
                 });
            return std::pair{out, stage.getCutoff()};
        };

        const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    if (a.getSample (ch, i) != b.getSample (ch, i))
                        return false;
            return true;
        };

        const auto [at40, cutoff40] = render (40.0f);
        const auto [at250, cutoff250] = render (250.0f);
        const auto [at20, cutoff20] = render (20.0f);
        const auto [at400, cutoff400] = render (400.0f);
        EXPECT_EQ (cutoff20, 40.0f);
        EXPECT_EQ (cutoff400, 250.0f);
        // Identical samples show that the limit reaches the filters and not just the value that
        // getCutoff reports.
        EXPECT_TRUE (same (at20, at40));
        EXPECT_TRUE (same (at400, at250));
        // Without this the two checks above would also pass if the crossover had no effect on the
        // sound.
        EXPECT_FALSE (same (at40, at250));
    }

    TEST (LowKeep, WithNothingAboveTheCrossoverTheLowsKeepUnityGain)
    {
        auto stage = prepared();
        juce::AudioBuffer<float> signal (2, 48000);
        signal.clear();
        // A very quiet tone far below the crossover leaves almost nothing for the level
        // comparison. If the gain followed that remainder, the processor's factor of 0.1 would
        // pull the lows down by 20 dB.
        for (int ch = 0; ch < 2; ++ch)
            addSine (signal, ch, 15.0, 1e-4f);
        run (stage, signal, 250.0f, false,
             [] (juce::AudioBuffer<float>& b, int nch, int n)
             {
                 for (int ch = 0; ch < nch; ++ch)
                     b.applyGain (ch, 0, n, 0.1f);
             });
        // Exact equality means the gain has not moved at all, not merely that it ended up close to
        // 1.
        EXPECT_EQ (stage.getGain(), 1.0f);
        EXPECT_NEAR (std::abs (relativeTo (toneAt (signal, 0, 15.0, 24000, 48000), 1e-4)), 1.0, 0.02);
    }

    TEST (LowKeep, InMidSideTheSideLosesItsLowsAndOnlyTheMidGetsThemBack)
    {
        for (const bool lowInMid : {false, true})
        {
            auto stage = prepared();
            juce::AudioBuffer<float> signal (2, 96000);
            signal.clear();
            // The 30 Hz tone goes into one channel per pass, so lows that turn up in the other can
            // only have crossed over. The 5000 Hz tones give both channels content above the
            // crossover.
            addSine (signal, lowInMid ? 0 : 1, 30.0, 0.5f);
            addSine (signal, 0, 5000.0, 0.1f);
            addSine (signal, 1, 5000.0, 0.1f);

            juce::AudioBuffer<float> seen (2, signal.getNumSamples());
            int seenAt = 0;
            // This processor only records its input, joining the blocks into one signal that can
            // be measured like the output. As it changes nothing, the mid lows should return at
            // their original 0.5.
            run (stage, signal, 250.0f, true,
                 [&] (juce::AudioBuffer<float>& b, int, int n)
                 {
                     for (int ch = 0; ch < 2; ++ch)
                         seen.copyFrom (ch, seenAt, b, ch, 0, n);
                     seenAt += n;
                 });

            const double midLow = std::abs (toneAt (signal, 0, 30.0, 48000, 96000));
            const double sideLow = std::abs (toneAt (signal, 1, 30.0, 48000, 96000));
            const double sideHigh = std::abs (toneAt (signal, 1, 5000.0, 48000, 96000));
            EXPECT_NEAR (sideHigh, 0.1, 0.003);
            // Against a tone of 0.5 this limit lies about 74 dB down; the limit on what the
            // processor receives, 0.00001, lies about 94 dB down.
            EXPECT_LT (sideLow, 1e-4) << "the side keeps no lows";
            if (lowInMid)
                EXPECT_NEAR (midLow, 0.5, 0.01);
            else
            {
                EXPECT_LT (midLow, 1e-4) << "side lows are not moved into the mid";
                EXPECT_LT (std::abs (toneAt (seen, 1, 30.0, 48000, 96000)), 1e-5)
                    << "the processor receives the side without its lows";
            }
        }
    }

} // namespace
} // namespace kolvaray
