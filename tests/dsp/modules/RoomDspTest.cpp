/*
 * Drives the complete reverb module through slot records, checking its output, meter and tap level
 * for model 0, the algorithmic engine, and models 1 and 2, the room engines. A test typically
 * builds a slot with reverbSlot, takes a fresh module from preparedReverb and feeds it seeded
 * noise or silence, in place, so the buffer handed in is also the result. The module keeps its
 * tail, mix and meter from one render to the next, so the order of the renders within a test is
 * part of what is checked. Where two modules are compared, both get the same seed and thus the
 * same input.
 */
#include "dsp/modules/RoomDsp.h"
#include "dsp/modules/DynamicsTestTools.h"
#include "dsp/modules/ReverbTailEstimate.h"
#include "dsp/modules/ReverbTestTools.h"

#include <gtest/gtest.h>

#include <memory>

namespace kolvaray
{
namespace
{
    using dyntest::lcgNoiseFloatBuffer;
    using dyntest::render;

    // Also the default maximum given to prepare. Signal lengths are written as multiples of it: 8
    // blocks are 2048 samples, about 43 ms at 48 kHz.
    constexpr int blockSize = 256;

    // Pairs hold a parameter id and its plain value. Choices are floats too, so the pair of
    // ReverbParam::model and 2.0f selects model 2.
    SlotRecord reverbSlot (std::initializer_list<std::pair<int, float>> changes = {})
    {
        return dyntest::slotOf (ModuleType::reverb, changes);
    }

    // The caller owns the module, which has been prepared but has processed nothing yet. Blocks
    // rendered through it later must not be longer than maxBlock.
    std::unique_ptr<RoomDsp> preparedReverb (double rate, int maxBlock = blockSize)
    {
        auto module = std::make_unique<RoomDsp>();
        module->prepare (rate, maxBlock);
        return module;
    }

    juce::AudioBuffer<float> silence (int channels, int samples)
    {
        juce::AudioBuffer<float> block (channels, samples);
        // AudioBuffer does not zero its memory on construction; without this the "silence" would
        // hold arbitrary values and the tests for an exact 0 would fail at random.
        block.clear();
        return block;
    }

    // Exact comparison without a tolerance. A NaN in either buffer gives false even when both hold
    // it, since NaN differs from itself, while +0 and -0 count as equal.
    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Has to come first: the loops take their bounds from a alone and would read past the end
        // of a smaller b.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }

    // Above the floor the gain is 10^(dB / 20): -6 dB gives 0.501 and 12 dB gives 3.98. At -24 dB
    // and below the result is 0, not the 0.063 the formula would give, so the bottom of the range
    // means off.
    TEST (ReverbSettings, EarlyLevelGain)
    {
        struct Case
        {
            float dB, gain;
        };
        const Case cases[] = {{-24.0f, 0.0f}, {-30.0f, 0.0f}, {0.0f, 1.0f}, {-6.0f, 0.5011872f}, {12.0f, 3.9810717f}};
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (earlyLevelToGain (c.dB), c.gain) << c.dB;
        // EXPECT_FLOAT_EQ accepts a few units in the last place. These two points must be hit
        // exactly, so that "off" adds nothing at all and 0 dB leaves samples unchanged.
        EXPECT_EQ (earlyLevelToGain (-24.0f), 0.0f);
        EXPECT_EQ (earlyLevelToGain (0.0f), 1.0f);
    }

    TEST (ReverbSettings, ReadsTheSlotAndTheRoomOnlyForRoomEngines)
    {
        const auto algorithmic = makeReverbSettings (reverbSlot ({{ReverbParam::size, 0.2f},
                                                                  {ReverbParam::decay, 0.9f},
                                                                  {ReverbParam::preDelay, 35.0f},
                                                                  {ReverbParam::damp, 0.1f},
                                                                  {ReverbParam::lowCut, 300.0f},
                                                                  {ReverbParam::mix, 0.7f},
                                                                  {ReverbParam::width, 1.4f},
                                                                  {ReverbParam::early, -24.0f},
                                                                  {ReverbParam::dist, 10.0f}}));
        // Exact equality, because these values are to be carried over without scaling or rounding.
        // The early level is the exception: it arrives as a gain, so -24 dB reads back as 0.
        EXPECT_EQ (algorithmic.size, 0.2f);
        EXPECT_EQ (algorithmic.decay, 0.9f);
        EXPECT_EQ (algorithmic.preDelayMs, 35.0f);
        EXPECT_EQ (algorithmic.damp, 0.1f);
        EXPECT_EQ (algorithmic.lowCut, 300.0f);
        EXPECT_EQ (algorithmic.mix, 0.7f);
        EXPECT_EQ (algorithmic.width, 1.4f);
        EXPECT_EQ (algorithmic.earlyGain, 0.0f);
        EXPECT_EQ (algorithmic.model, 0);
        EXPECT_EQ (algorithmic.room.dist, RoomParams{}.dist); // the room keeps its defaults

        // The same distance of 10 that model 0 ignored must now reach the room, and the model
        // number must appear both in the settings and in the room they carry.
        for (float model : {1.0f, 2.0f})
        {
            const auto room =
                makeReverbSettings (reverbSlot ({{ReverbParam::model, model}, {ReverbParam::dist, 10.0f}}));
            EXPECT_EQ (room.model, (int) model);
            EXPECT_EQ (room.room.dist, 10.0f);
            EXPECT_EQ (room.room.model, (int) model);
        }
    }

    // Mix 0 passes the input exactly, rests both engines cleared and reads a meter of 0; when the
    // mix rises again nothing of the earlier sound remains.
    TEST (RoomDsp, FullyDryPassesTheInputAndRestartsFromSilence)
    {
        for (float model : {0.0f, 1.0f, 2.0f})
        {
            auto module = preparedReverb (48000.0);
            auto loud = lcgNoiseFloatBuffer (2, 8 * blockSize, 21, 0.5f);
            render (*module, loud, reverbSlot ({{ReverbParam::mix, 0.5f}, {ReverbParam::model, model}}), blockSize);
            // Proves the engine was really sounding. Without it a module that never produced
            // reverb would pass the checks for a zero meter and a silent restart below.
            EXPECT_GT (module->getMeter(), 0.0f);

            const auto dryRamp = reverbSlot ({{ReverbParam::mix, 0.0f}, {ReverbParam::model, model}});
            auto ramp = lcgNoiseFloatBuffer (2, blockSize, 22, 0.5f);
            // Gives the mix one block to travel from 0.5 down to 0. The output of this block is
            // still partly wet, so it is not compared with its input.
            render (*module, ramp, dryRamp, blockSize);

            const auto input = lcgNoiseFloatBuffer (2, 3 * blockSize, 23, 0.5f);
            auto output = input;
            // Now the mix rests at 0, so three further blocks of noise must come out bit for bit
            // as they went in, and the meter must have dropped to 0.
            render (*module, output, dryRamp, blockSize);
            EXPECT_TRUE (sameSamples (input, output)) << model;
            EXPECT_EQ (module->getMeter(), 0.0f) << model;

            auto after = silence (2, 4 * blockSize);
            // Silence goes in fully wet, so a peak above 0 could come only from sound kept in the
            // engine: the loud noise, or the noise that passed through while the mix was at 0.
            render (*module, after, reverbSlot ({{ReverbParam::mix, 1.0f}, {ReverbParam::model, model}}), blockSize);
            EXPECT_EQ (reverbtest::peakOf (after), 0.0f) << model;
        }
    }

    // Switching the engine clears the one that stops, so switching back starts from silence.
    TEST (RoomDsp, EngineSwitchClearsTheEngineLeftBehind)
    {
        // Each pair crosses between the algorithmic engine and a room engine, covering both
        // directions for both room models.
        const std::pair<float, float> switches[] = {{0.0f, 1.0f}, {0.0f, 2.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}};
        for (const auto& [from, to] : switches)
        {
            auto module = preparedReverb (48000.0);
            const auto first = reverbSlot ({{ReverbParam::mix, 1.0f}, {ReverbParam::model, from}});
            const auto second = reverbSlot ({{ReverbParam::mix, 1.0f}, {ReverbParam::model, to}});

            auto loud = lcgNoiseFloatBuffer (2, 8 * blockSize, 31, 0.5f);
            render (*module, loud, first, blockSize);

            auto quiet = silence (2, 4 * blockSize);
            // The new engine has had no input yet, so its output must be exactly 0. A remainder of
            // the old engine's tail faded into this render would show up here.
            render (*module, quiet, second, blockSize);
            EXPECT_EQ (reverbtest::peakOf (quiet), 0.0f) << from << " -> " << to;

            auto back = silence (2, 4 * blockSize);
            // The first engine is the one that took in the loud noise. If its delay lines had
            // merely been paused at the switch, the old tail would resume in this render.
            render (*module, back, first, blockSize);
            EXPECT_EQ (reverbtest::peakOf (back), 0.0f) << from << " -> " << to << " -> " << from;
        }
    }

    // A block of zero samples must neither reset the meter nor move any state on. The meter is
    // compared at once; the state is checked by letting the tail ring for one more block and
    // comparing it with a second module that never saw the empty block.
    TEST (RoomDsp, EmptyBlockChangesNothing)
    {
        auto module = preparedReverb (48000.0);
        auto loud = lcgNoiseFloatBuffer (2, 4 * blockSize, 41, 0.5f);
        const auto slot = reverbSlot ({{ReverbParam::mix, 1.0f}});
        render (*module, loud, slot, blockSize);
        const float meter = module->getMeter();
        // Stops the test if the meter is 0, as a meter wrongly cleared by the empty block could
        // not then be told from one left alone.
        ASSERT_GT (meter, 0.0f);

        juce::AudioBuffer<float> empty (2, 0);
        module->process (empty, slot, {});
        EXPECT_EQ (module->getMeter(), meter);

        // The tail carries on as though the empty block had not been there.
        auto withGap = silence (2, blockSize);
        module->process (withGap, slot, {});

        auto reference = preparedReverb (48000.0);
        // Same seed and length as the first run, so both modules reach this point with identical
        // histories and the next block of silence can be compared exactly.
        auto loud2 = lcgNoiseFloatBuffer (2, 4 * blockSize, 41, 0.5f);
        render (*reference, loud2, slot, blockSize);
        auto without = silence (2, blockSize);
        reference->process (without, slot, {});
        EXPECT_TRUE (sameSamples (withGap, without));
    }

    // A mono block must be treated as the same signal on both sides. The comparison is exact, so
    // the mono path has to do the same arithmetic in the same order as the left side of a stereo
    // block.
    TEST (RoomDsp, MonoBlockMatchesTheLeftOfATwinStereoBlock)
    {
        for (float model : {0.0f, 1.0f, 2.0f})
        {
            const auto slot = reverbSlot ({{ReverbParam::mix, 0.6f}, {ReverbParam::model, model}});
            auto mono = preparedReverb (48000.0);
            auto stereo = preparedReverb (48000.0);

            auto monoSignal = lcgNoiseFloatBuffer (1, 12 * blockSize, 51, 0.5f);
            // The new buffer is uninitialised, but the two copies below fill both channels
            // completely.
            juce::AudioBuffer<float> stereoSignal (2, monoSignal.getNumSamples());
            stereoSignal.copyFrom (0, 0, monoSignal, 0, 0, monoSignal.getNumSamples());
            stereoSignal.copyFrom (1, 0, monoSignal, 0, 0, monoSignal.getNumSamples());

            render (*mono, monoSignal, slot, blockSize);
            render (*stereo, stereoSignal, slot, blockSize);
            for (int i = 0; i < monoSignal.getNumSamples(); ++i)
                ASSERT_EQ (monoSignal.getSample (0, i), stereoSignal.getSample (0, i)) << model << " at " << i;
        }
    }

    // The engine sees left and right whichever form the block comes in.
    TEST (RoomDsp, MidSideBlocksGiveTheSameSound)
    {
        for (float model : {0.0f, 1.0f})
        {
            const auto slot = reverbSlot ({{ReverbParam::mix, 0.5f}, {ReverbParam::model, model}});
            auto plain = preparedReverb (48000.0);
            auto coded = preparedReverb (48000.0);

            auto leftRight = lcgNoiseFloatBuffer (2, 10 * blockSize, 61, 0.5f);
            auto midSide = leftRight;
            decodeMidSide (midSide, midSide.getNumSamples());

            render (*plain, leftRight, slot, blockSize, false);
            render (*coded, midSide, slot, blockSize, true);
            encodeMidSide (midSide, midSide.getNumSamples());

            // Turning the signal into the other form and back rounds, so the two results can agree
            // only within a tolerance.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < leftRight.getNumSamples(); ++i)
                    ASSERT_NEAR (midSide.getSample (ch, i), leftRight.getSample (ch, i), 1e-5f) << model;
        }
    }

    // With width 0 the wet channels must be equal to the last bit, for which the side part has to
    // vanish completely and not just become small.
    TEST (RoomDsp, WidthZeroGivesAMonoWetSignal)
    {
        struct Case
        {
            float model;
            float direct;
        };
        // The room engine adds the direct sound itself; at -24 dB it is gone.
        const Case cases[] = {{0.0f, 0.0f}, {1.0f, -24.0f}, {2.0f, -24.0f}};
        for (const auto& c : cases)
        {
            auto module = preparedReverb (48000.0);
            const auto slot = reverbSlot ({{ReverbParam::mix, 1.0f},
                                           {ReverbParam::width, 0.0f},
                                           {ReverbParam::model, c.model},
                                           {ReverbParam::direct, c.direct}});
            // The algorithmic core fades itself in over its first 20 ms after prepare.
            auto warm = silence (2, 8 * blockSize);
            render (*module, warm, slot, blockSize);

            // 5120 samples, about 107 ms, which leaves time for the wet sound to arrive after its
            // delays.
            auto signal = lcgNoiseFloatBuffer (2, 20 * blockSize, 71, 0.5f);
            render (*module, signal, slot, blockSize);
            double energy = 0.0;
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                ASSERT_EQ (signal.getSample (0, i), signal.getSample (1, i)) << c.model << " at " << i;
                energy += (double) signal.getSample (0, i) * signal.getSample (0, i);
            }
            // Two silent channels would also be equal, so this asks for real output: an energy of
            // 1 over 5120 samples is an RMS level of about 0.014.
            EXPECT_GT (energy, 1.0) << c.model;
        }
    }

    // Host block sizes up to the prepared one give the same sound as one block at a time of that size.
    TEST (RoomDsp, BlockSizeDoesNotChangeTheSound)
    {
        for (float model : {0.0f, 1.0f, 2.0f})
        {
            const auto slot = reverbSlot ({{ReverbParam::mix, 0.4f}, {ReverbParam::model, model}});
            auto reference = preparedReverb (48000.0);
            auto expected = lcgNoiseFloatBuffer (2, 6000, 111, 0.5f);
            render (*reference, expected, slot, blockSize);

            // The extremes are single samples and one sample less than the prepared size. 6000
            // samples is no multiple of 17, 64, 255 or 256, so the signal does not divide evenly
            // into such blocks.
            for (int size : {1, 17, 64, blockSize - 1})
            {
                // A fresh module and the same seed for each size, so nothing but the block
                // division differs from the reference.
                auto module = preparedReverb (48000.0);
                auto output = lcgNoiseFloatBuffer (2, 6000, 111, 0.5f);
                render (*module, output, slot, size);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < output.getNumSamples(); ++i)
                        ASSERT_NEAR (output.getSample (ch, i), expected.getSample (ch, i), 1e-6f)
                            << model << " size " << size << " at " << i;
            }
        }
    }

    // Through the chain's slot step with a card attached: the tap's level is the wet peak.
    TEST (RoomDsp, TapLevelIsTheWetPeak)
    {
        for (float model : {0.0f, 1.0f})
        {
            auto module = preparedReverb (48000.0);
            // Registers one reader on the tap. The assertion on tap.active below confirms that the
            // level is being taken, before its value is compared.
            module->tap.readers.store (1);
            // Fully wet, without the room engine's direct sound: the whole output is reverb.
            const auto wetOnly =
                reverbSlot ({{ReverbParam::mix, 1.0f}, {ReverbParam::model, model}, {ReverbParam::direct, -24.0f}});
            auto warm = silence (2, 8 * blockSize);
            render (*module, warm, wetOnly, blockSize);

            for (int b = 0; b < 6; ++b)
            {
                // The seed changes with b, so the blocks have different peaks and a level left
                // over from the block before would not match.
                auto block = lcgNoiseFloatBuffer (2, blockSize, 80 + (std::uint32_t) b, 0.5f);
                module->record = wetOnly;
                processSlot (*module, block, wetOnly, {});
                ASSERT_TRUE (module->tap.active);
                // The output is all wet here, so the peak of the processed block is the wet peak
                // itself and must agree exactly with both the tap and the meter.
                EXPECT_EQ (module->tap.blockLevel, peakOfBuffer (block, blockSize)) << model << " block " << b;
                EXPECT_EQ (module->getMeter(), module->tap.blockLevel);
            }

            const auto dry = reverbSlot ({{ReverbParam::mix, 0.0f}, {ReverbParam::model, model}});
            // The first dry block still carries the mix down to 0. The level is read after the
            // second, when no wet sound is left in the output.
            for (int b = 0; b < 2; ++b)
            {
                auto block = lcgNoiseFloatBuffer (2, blockSize, 90, 0.5f);
                processSlot (*module, block, dry, {});
            }
            EXPECT_EQ (module->tap.blockLevel, 0.0f) << model;
        }
    }

    // Every engine at three rates: silence stays exactly silent, noise stays finite and bounded,
    // and the tail dies away below 1e-15 after the input stops.
    class RoomDspSweep : public ::testing::TestWithParam<std::tuple<double, float>>
    {
    };

    TEST_P (RoomDspSweep, SilenceNoiseAndTheEndOfTheTail)
    {
        // Makes the processor flush denormal numbers to zero during this test, so a feedback loop
        // that decays for seconds ends in true zeros instead of lingering in tiny values that are
        // slow to compute.
        juce::ScopedNoDenormals noDenormals;
        const auto [rate, model] = GetParam();
        const int block = 480;
        auto module = preparedReverb (rate, block);
        const auto slot = reverbSlot ({{ReverbParam::mix, 1.0f}, {ReverbParam::model, model}});

        auto quiet = silence (2, (int) rate / 2);
        // Half a second without input must give exact zeros, so no engine may add noise or an
        // offset of its own.
        render (*module, quiet, slot, block);
        EXPECT_EQ (reverbtest::peakOf (quiet), 0.0f);

        auto loud = lcgNoiseFloatBuffer (2, (int) rate, 101, 1.0f);
        render (*module, loud, slot, block);
        EXPECT_TRUE (reverbtest::allFinite (loud));
        // The upper limit catches feedback that builds up under a second of full-scale noise, the
        // lower one an engine that produces next to nothing.
        EXPECT_LT (reverbtest::peakOf (loud), 8.0f);
        EXPECT_GT (reverbtest::peakOf (loud), 0.05f);

        // The default room decays in 1.1 s, the algorithmic one in 0.725 s: 300 dB takes under 7 s.
        auto tail = silence (2, (int) (9.0 * rate));
        render (*module, tail, slot, block);
        EXPECT_TRUE (reverbtest::allFinite (tail));
        // A view of the last 480 samples in the tail's own memory, nothing is copied. The limit of
        // 1e-15 on its peak is 300 dB below full scale.
        juce::AudioBuffer<float> last (tail.getArrayOfWritePointers(), 2, tail.getNumSamples() - block, block);
        EXPECT_LT (reverbtest::peakOf (last), 1e-15f);
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndEngines, RoomDspSweep,
                              ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                                  ::testing::Values (0.0f, 1.0f, 2.0f)));

    // The reported tail covers the time an impulse takes to fall for good 60 dB below its loudest
    // sample, and errs long by at most 1.5 s (it allows 1.5 RT60 and a margin).
    TEST (RoomDspTail, EstimateCoversTheMeasuredTail)
    {
        struct Case
        {
            float model, decay, preDelay;
        };
        // The extremes of the algorithmic decay, one of them with a long pre-delay that the
        // estimate has to include, and a short decay for each room model.
        const Case cases[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 150.0f}, {1.0f, 0.2f, 0.0f}, {2.0f, 0.3f, 0.0f}};
        const double rate = 48000.0;
        for (const auto& c : cases)
        {
            const auto slot = reverbSlot ({{ReverbParam::mix, 1.0f},
                                           {ReverbParam::model, c.model},
                                           {ReverbParam::decay, c.decay},
                                           {ReverbParam::preDelay, c.preDelay},
                                           {ReverbParam::direct, -24.0f}});
            auto module = preparedReverb (rate, 512);
            auto warm = silence (2, (int) rate / 2);
            render (*module, warm, slot, 512);
            // Clears what the warm-up left, so the impulse is the only sound in the measured
            // response.
            module->reset();

            const double estimate = reverbTailSeconds (slot);
            // The estimate depends on the slot alone. Two seconds are added so that a tail
            // outlasting its estimate is still inside the buffer and fails the check instead of
            // being cut off.
            auto response = silence (2, (int) ((estimate + 2.0) * rate));
            response.setSample (0, 0, 1.0f);
            response.setSample (1, 0, 1.0f);
            render (*module, response, slot, 512);

            const float loudest = reverbtest::peakOf (response);
            // A factor of 1e-3 in amplitude is 60 dB. The last sample above it counts, so a dip
            // followed by a louder stretch does not end the tail early.
            const double measured = reverbtest::lastAbove (response, 1e-3f * loudest) / rate;
            EXPECT_GE (estimate, measured) << c.model << " " << c.decay;
            // Together the bounds leave a window: an estimate of 2.0 s passes for a measured tail
            // between 0.5 s and 2.0 s.
            EXPECT_LE (estimate, measured + 1.5) << c.model << " " << c.decay;
        }
    }

} // namespace
} // namespace kolvaray
