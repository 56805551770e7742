/*
 * Tests the path from a built cabinet response to filtered audio: trimming its tail, resampling it
 * to the stage's rate, choosing a convolution mode and running blocks through CabStage. Responses
 * come in at 96 kHz through setImpulse, while audio runs at the rate given to prepare. Expected
 * output comes from a direct convolution, from the loaded response itself or from a second stage
 * that never switched. The last tests change cabinets during playback, first on one thread and
 * then from a second thread while audio runs.
 */
#include "dsp/drive/CabinetStage.h"
#include "TestSignals.h"
#include "dsp/drive/CabinetIrs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    juce::AudioBuffer<float> bufferOf (std::initializer_list<float> samples)
    {
        juce::AudioBuffer<float> b (1, (int) samples.size());
        int i = 0;
        for (const float s : samples)
            b.setSample (0, i++, s);
        return b;
    }

    std::vector<float> samplesOf (const juce::AudioBuffer<float>& b, int channel = 0)
    {
        return std::vector<float> (b.getReadPointer (channel), b.getReadPointer (channel) + b.getNumSamples());
    }

    // Magnitude of the spectrum at one frequency, summed directly. Frequencies are in Hz, so each
    // buffer must be passed with its own rate or the phases turn at the wrong speed.
    double magnitudeAt (const juce::AudioBuffer<float>& b, double hz, double rate)
    {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < b.getNumSamples(); ++n)
            sum += (double) b.getSample (0, n) * std::polar (1.0, -2.0 * pi * hz * n / rate);
        return std::abs (sum);
    }

    // Variant 0 is the energy-normalised build, 1 the RMS one and 2 the balanced one. All are
    // trimmed before the stage sees them.
    juce::AudioBuffer<float> trimmedCabinet (int cabinet, int variant)
    {
        return trimImpulseResponse (variant == 2 ? buildCabinetIrBalanced (cabinet)
                                                 : buildCabinetIr (cabinet, variant == 1));
    }

    std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
    {
        std::vector<double> y (x.size(), 0.0);
        // The result is as long as the input, so the tail that would ring on after it is dropped.
        // The inner limit of n + 1 keeps n - k from going below zero: output 0 uses h[0] alone.
        for (size_t n = 0; n < x.size(); ++n)
            for (size_t k = 0; k < std::min (h.size(), n + 1); ++k)
                y[n] += (double) h[k] * x[n - k];
        return y;
    }

    void processInBlocks (CabStage& stage, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::dsp::AudioBlock<float> all (buffer);
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The block is a view into the buffer, so the output replaces the input. With 6000
            // samples and blocks of 64, the last one has 48.
            auto block =
                all.getSubBlock ((size_t) start, (size_t) std::min (blockSize, buffer.getNumSamples() - start));
            stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    using CabStageTest = ::testing::Test;

    struct TrimCase
    {
        std::vector<float> input;
        int expectedLength;
    };

    TEST (CabStageTrim, CutsAfterTheLastSampleWithinSixtyDecibelsOfThePeak)
    {
        // In the first case the limit is 0.001. The 0.0009 falls below it but stays, because 0.002
        // comes later; only the last two samples go.
        const TrimCase cases[]{
            {{1.0f, 0.5f, 0.0009f, 0.002f, 0.0005f, 0.0f}, 4},
            {{-2.0f, 0.0f, 0.0f, 0.002f, 0.0f}, 4},  // 0.002 is exactly 1/1000 of the peak
            {{0.0f, 0.0f, -3.0f, 0.0029f, 0.0f}, 3}, // the peak's sign does not matter
            {{0.0f, 0.0f, 0.0f, 0.0f}, 4},           // all zero keeps its length
            {{0.7f}, 1},
        };
        for (const auto& c : cases)
        {
            juce::AudioBuffer<float> b (1, (int) c.input.size());
            for (size_t i = 0; i < c.input.size(); ++i)
                b.setSample (0, (int) i, c.input[i]);
            const auto t = trimImpulseResponse (b);
            ASSERT_EQ (t.getNumChannels(), 1);
            ASSERT_EQ (t.getNumSamples(), c.expectedLength);
            // Exact comparison, since trimming may shorten the response but not rescale it.
            for (int i = 0; i < c.expectedLength; ++i)
                EXPECT_EQ (t.getSample (0, i), c.input[(size_t) i]);
        }

        // Nothing to trim gives an empty result. A buffer with two channels but no samples loses
        // its channels as well.
        EXPECT_EQ (trimImpulseResponse (juce::AudioBuffer<float>()).getNumSamples(), 0);
        EXPECT_EQ (trimImpulseResponse (juce::AudioBuffer<float> (2, 0)).getNumChannels(), 0);

        juce::AudioBuffer<float> stereo (2, 3);
        stereo.clear();
        stereo.setSample (0, 0, 1.0f);
        stereo.setSample (1, 2, 1.0f); // the second channel is ignored
        // The second channel peaks at index 2, so taking it into account would give a length of 3.
        EXPECT_EQ (trimImpulseResponse (stereo).getNumSamples(), 1);

        juce::AudioBuffer<float> cleared (1, 50);
        cleared.clear();
        const auto t = trimImpulseResponse (cleared);
        EXPECT_EQ (t.getNumSamples(), 50);
        EXPECT_EQ (t.getMagnitude (0, 0, 50), 0.0f);
    }

    TEST (CabStageResample, KeepsLengthRatioAndGainAtTheNewRate)
    {
        const auto ir = trimmedCabinet (2, 0);

        // With equal rates the samples must come back bit for bit, with no filtering.
        const auto same = resampleImpulse (ir, 96000.0, 96000.0);
        EXPECT_EQ (samplesOf (same), samplesOf (ir));

        struct LengthCase
        {
            int length;
            double target;
            int expected;
        };
        // Lengths are scaled by the rate ratio and halves go to the even number: 4321 gives 2160.5
        // and becomes 2160, while 4323 gives 2161.5 and becomes 2162. A single sample at a quarter
        // of the rate would round to 0, but at least one is kept.
        for (const auto& c :
             {LengthCase{4320, 48000.0, 2160}, LengthCase{4321, 48000.0, 2160}, LengthCase{4323, 48000.0, 2162},
              LengthCase{1000, 192000.0, 2000}, LengthCase{1, 24000.0, 1}})
        {
            juce::AudioBuffer<float> b (2, c.length);
            b.clear();
            b.setSample (0, 0, 1.0f);
            const auto r = resampleImpulse (b, 96000.0, c.target);
            EXPECT_EQ (r.getNumSamples(), c.expected) << c.length << " samples to " << c.target;
            EXPECT_EQ (r.getNumChannels(), 2);
        }

        for (const double target : {44100.0, 48000.0, 192000.0})
        {
            // The magnitude is a plain sum over samples, so at 48 kHz, with half as many of them,
            // each must be about twice as large to keep the gain. Without that factor the result
            // would be 6 dB off, far outside the 0.3 dB allowed.
            const auto r = resampleImpulse (ir, 96000.0, target);
            for (const double hz : {200.0, 1000.0, 3000.0})
            {
                const double before = 20.0 * std::log10 (magnitudeAt (ir, hz, 96000.0));
                const double after = 20.0 * std::log10 (magnitudeAt (r, hz, target));
                EXPECT_NEAR (after, before, 0.3) << hz << " Hz at " << target;
            }
        }
    }

    struct ModeCase
    {
        double rate;
        int cabinet;
        int variant;
        bool ownEngine;
        // Checked both straight after reset and again once audio has run.
        int expectedMode;
    };

    class CabStageModes : public ::testing::TestWithParam<ModeCase>
    {
    };

    TEST_P (CabStageModes, ResponsesAboveSixteenThousandSamplesGoToTheLongConvolution)
    {
        const auto c = GetParam();
        CabStage stage;
        stage.prepare (c.rate, 256);
        // The second argument is the rate of the response, not of the stage, so the length that
        // decides the mode is the one after resampling.
        stage.setImpulse (trimmedCabinet (c.cabinet, c.variant), 96000.0);
        stage.setUseOwnEngine (c.ownEngine);
        // The engine choice is made first, and reset then has to bring the mode in line with it
        // before any audio is processed.
        stage.reset();
        EXPECT_EQ (stage.getMode(), c.expectedMode);

        auto buffer = testsig::sineBuffer (2, 256, 300.0, c.rate, 0.5f, 0.0, 1.0);
        processInBlocks (stage, buffer, 64);
        EXPECT_EQ (stage.getMode(), c.expectedMode);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    // A short cabinet has at most 4320 samples, or 8640 at 192 kHz, and so stays below the limit
    // at every rate listed. With the own engine off, length plays no part: even index 15 runs in
    // legacy mode.
    INSTANTIATE_TEST_SUITE_P (Table, CabStageModes,
                              ::testing::Values (ModeCase{48000.0, 1, 0, true, CabStage::ownEngineMode},
                                                 ModeCase{192000.0, 1, 2, true, CabStage::ownEngineMode},
                                                 ModeCase{44100.0, 16, 1, true, CabStage::ownEngineMode},
                                                 // trimming brings SMALL ROOM under the limit at 48 kHz, not at 96 kHz
                                                 ModeCase{48000.0, 14, 0, true, CabStage::ownEngineMode},
                                                 ModeCase{96000.0, 14, 0, true, CabStage::longMode},
                                                 ModeCase{48000.0, 15, 0, true, CabStage::longMode},
                                                 ModeCase{48000.0, 13, 1, true, CabStage::longMode},
                                                 ModeCase{48000.0, 15, 0, false, CabStage::legacyMode},
                                                 ModeCase{48000.0, 1, 0, false, CabStage::legacyMode}));

    TEST_F (CabStageTest, OwnPathConvolvesWithTheResampledResponseFromSampleZero)
    {
        CabStage stage;
        stage.prepare (48000.0, 512);
        stage.setUseOwnEngine (true);
        const auto ir = trimmedCabinet (3, 0);
        stage.setImpulse (ir, 96000.0);
        // The reference uses the same resampler as the stage, so this test judges the convolution
        // and not the quality of the resampling.
        const auto h = samplesOf (resampleImpulse (ir, 96000.0, 48000.0));

        std::mt19937 rng (4);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> buffer (2, 6000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The left channel starts with one impulse followed by silence, which lays the
            // response bare from sample 0; it is at most 2160 samples long here and ends before
            // the noise begins. The right channel is noise throughout, so any leak between the
            // channels would show.
            buffer.setSample (0, i, i == 0 ? 1.0f : (i > 3000 ? noise (rng) : 0.0f));
            buffer.setSample (1, i, noise (rng));
        }
        // Both references are computed first, because processing overwrites the input in the
        // buffer.
        const auto wantLeft = directConvolution (samplesOf (buffer, 0), h);
        const auto wantRight = directConvolution (samplesOf (buffer, 1), h);

        processInBlocks (stage, buffer, 64);
        EXPECT_EQ (stage.getMode(), CabStage::ownEngineMode);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            ASSERT_NEAR (buffer.getSample (0, i), wantLeft[(size_t) i], 1e-4) << i;
            ASSERT_NEAR (buffer.getSample (1, i), wantRight[(size_t) i], 1e-4) << i;
        }
    }

    TEST_F (CabStageTest, WithoutTheMarkTheLegacyConvolutionRunsTheResponse)
    {
        CabStage stage;
        stage.prepare (96000.0, 256);
        auto ir = trimmedCabinet (5, 0);
        stage.setImpulse (ir, 96000.0);
        stage.prepare (96000.0, 256); // takes up the loaded response at once
        stage.setUseOwnEngine (false);
        // Called after the engine choice, so that the stage is in legacy mode from the first
        // block.
        stage.reset();

        // One channel only, so this also runs the stage in mono. The trimmed response has to fit
        // into these 4096 samples for the comparison at the end.
        juce::AudioBuffer<float> buffer (1, 4096);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        processInBlocks (stage, buffer, 256);
        EXPECT_EQ (stage.getMode(), CabStage::legacyMode);
        // Unnormalised and untrimmed: the response comes out as loaded.
        for (int i = 0; i < ir.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (0, i), ir.getSample (0, i), 1e-4) << i;
    }

    TEST_F (CabStageTest, LeavesTheSignalAloneWithoutAResponseOrWhenNeverPrepared)
    {
        auto input = testsig::sineBuffer (2, 700, 440.0, 48000.0, 0.5f, 0.0, 1.0);

        CabStage prepared;
        prepared.prepare (48000.0, 512);
        prepared.setUseOwnEngine (true);
        // An empty response, given directly and then by way of the trimmer, must not count as a
        // response.
        prepared.setImpulse (juce::AudioBuffer<float>(), 96000.0);
        prepared.setImpulse (trimImpulseResponse (juce::AudioBuffer<float>()), 96000.0);

        CabStage unprepared;
        unprepared.setUseOwnEngine (true);
        // The reverse case: a real response is set, but prepare was never called, so there is no
        // rate to run it at.
        unprepared.setImpulse (trimmedCabinet (1, 0), 96000.0);

        for (auto* stage : {&prepared, &unprepared})
        {
            juce::AudioBuffer<float> buffer;
            // Each stage works on its own copy, because the input is still needed for the exact
            // comparison.
            buffer.makeCopyOf (input);
            processInBlocks (*stage, buffer, 100);
            EXPECT_EQ (stage->getMode(), CabStage::ownEngineMode);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (samplesOf (buffer, ch), samplesOf (input, ch));
        }
    }

    TEST_F (CabStageTest, ACabinetSwitchCrossFadesWithoutAClick)
    {
        constexpr double rate = 48000.0;
        constexpr int switchAt = 24000;
        const auto first = trimmedCabinet (1, 2);
        const auto second = trimmedCabinet (21, 2);

        // Every run gets a fresh stage and the same sine, so two runs differ only in whether
        // setImpulse is called midway. A null pointer means no switch.
        const auto render = [&] (const juce::AudioBuffer<float>* afterSwitch)
        {
            CabStage stage;
            stage.prepare (rate, 64);
            stage.setUseOwnEngine (true);
            stage.setImpulse (first, 96000.0);
            stage.reset();
            auto buffer = testsig::sineBuffer (2, 48000, 200.0, rate, 0.3f, 0.0, 1.0);
            juce::dsp::AudioBlock<float> all (buffer);
            for (int start = 0; start < buffer.getNumSamples(); start += 64)
            {
                // 24000 is 375 blocks of 64, so a block starts exactly here; a switch position off
                // that grid would never be hit.
                if (start == switchAt && afterSwitch != nullptr)
                    stage.setImpulse (*afterSwitch, 96000.0);
                // The block size can be fixed because 48000 divides evenly by 64.
                auto block = all.getSubBlock ((size_t) start, 64);
                stage.process (juce::dsp::ProcessContextReplacing<float> (block));
            }
            return buffer;
        };

        const auto switched = render (&second);
        const auto onlyFirst = render (nullptr);
        // The second cabinet from the very start, which is what the switched run has to arrive at.
        juce::AudioBuffer<float> onlySecond;
        {
            CabStage stage;
            stage.prepare (rate, 64);
            stage.setUseOwnEngine (true);
            stage.setImpulse (second, 96000.0);
            stage.reset();
            onlySecond = testsig::sineBuffer (2, 48000, 200.0, rate, 0.3f, 0.0, 1.0);
            processInBlocks (stage, onlySecond, 64);
        }

        // The 50 ms fade takes 2400 samples, and two more blocks are allowed for it to start and
        // finish.
        const int fadeEnd = switchAt + (int) (0.05 * rate) + 128;
        for (int ch = 0; ch < 2; ++ch)
        {
            // The steepest step either cabinet makes on the steady sine. Counting begins at 12000
            // samples, a quarter of a second in, so the onset does not inflate it.
            const float steady = std::max (testsig::largestJump (onlyFirst, ch, 12000, 48000),
                                           testsig::largestJump (onlySecond, ch, 12000, 48000));
            // The window opens one block before the switch so that the step into the first faded
            // sample is counted too.
            EXPECT_LT (testsig::largestJump (switched, ch, switchAt - 64, fadeEnd), 1.05f * steady) << "channel " << ch;

            // A switch without the fade: first cabinet's output up to the switch, second's after it.
            float hardJump = std::abs (onlySecond.getSample (ch, switchAt) - onlyFirst.getSample (ch, switchAt - 1));
            // Shows that the limit above can fail: joining the two outputs without a fade would
            // jump by more than twice the steady step.
            EXPECT_GT (hardJump, 2.0f * steady) << "the measure sees a hard switch";

            // Up to the switch both runs do identical work, so the samples must be equal and not
            // merely close.
            for (int i = 0; i < switchAt; ++i)
                ASSERT_EQ (switched.getSample (ch, i), onlyFirst.getSample (ch, i));
            for (int i = fadeEnd; i < 48000; ++i)
                ASSERT_NEAR (switched.getSample (ch, i), onlySecond.getSample (ch, i), 1e-4) << i;
        }
    }

    TEST_F (CabStageTest, KeepsRunningWhileAnotherThreadChangesCabinets)
    {
        std::vector<juce::AudioBuffer<float>> responses;
        // Built before the threads start, so the loading loop spends its time in setImpulse. At 48
        // kHz index 15 needs the long convolution and the short cabinets do not, so the changes
        // also cross between modes.
        for (const int cabinet : {1, 7, 14, 21, 15, 29})
            responses.push_back (trimmedCabinet (cabinet, 1));

        CabStage stage;
        stage.prepare (48000.0, 64);
        stage.setUseOwnEngine (true);
        stage.setImpulse (responses[0], 96000.0);
        // The stage is fully set up before the audio thread exists; from then on this thread calls
        // only setImpulse.
        stage.reset();

        // Written by the audio thread and read here only after the join.
        std::atomic<bool> finite{true};
        std::atomic<bool> audioDone{false};
        std::thread audio (
            [&]
            {
                for (int block = 0; block < 6000; ++block)
                {
                    // The pitch moves between 100 and 149 Hz from block to block, so the input
                    // keeps changing while responses are swapped.
                    auto buffer = testsig::sineBuffer (2, 64, 100.0 + block % 50, 48000.0, 0.5f, 0.0, 1.0);
                    juce::dsp::AudioBlock<float> b (buffer);
                    stage.process (juce::dsp::ProcessContextReplacing<float> (b));
                    // The limit of 100 also catches output that grows out of control while still
                    // being finite; the input peaks at 0.5.
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 64; ++i)
                            if (!std::isfinite (buffer.getSample (ch, i)) ||
                                std::abs (buffer.getSample (ch, i)) > 100.0f)
                                finite = false;
                }
                audioDone = true;
            });

        // Goes round the six responses, so load 6 uses the first one again. It stops early when
        // the audio thread is done, since later changes would no longer overlap with processing.
        for (int load = 0; load < 60 && !audioDone.load(); ++load)
            stage.setImpulse (responses[(size_t) load % responses.size()], 96000.0);
        // The thread uses the stage and both flags by reference, so it must have ended before the
        // result is read and these locals are destroyed.
        audio.join();
        EXPECT_TRUE (finite.load());
    }

} // namespace
} // namespace kolvaray
