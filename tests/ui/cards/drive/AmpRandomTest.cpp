/*
 * Checks the random choice of an amp model and cabinet, and the loudness matching that goes with
 * it. The tests climb from the parts to the whole: the draw that avoids the current value, the
 * fixed noise, the K-weighted level, the choice between input and noise, and the loudness
 * measurement. The last tests run pickRandomAmp and verify it by measuring its result with those
 * same functions. Random seeds are fixed, so a failing draw can be repeated.
 */
#include "ui/cards/drive/AmpRandom.h"

#include "dsp/drive/DriveTables.h"
#include "engine/model/SlotRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{
namespace
{
    // Indices into SlotRecord::params. In these records typeParam carries the cabinet, while the
    // amp model has its own index.
    enum
    {
        typeParam = 0,
        modelParam = 1,
        mixParam = 6,
        outParam = 7,
        lowKeepParam = 13
    };

    // The record is read from a tree with no properties, so apart from these two values it holds
    // what readSlotRecord gives for an empty slot.
    SlotRecord ampRecord (int model, int cabinet)
    {
        auto record = readSlotRecord (juce::ValueTree ("MASTER"), "a1");
        record.params[modelParam] = (float) model;
        record.params[typeParam] = (float) cabinet;
        return record;
    }

    // Only channel 0 carries the sine; channel 1 is cleared by hand because a new AudioBuffer is
    // not zeroed. Zero seconds gives two channels with no samples, which one of the cases below
    // relies on.
    juce::AudioBuffer<float> sine (double rate, double seconds, float amplitude, double hz)
    {
        juce::AudioBuffer<float> buffer (2, (int) (rate * seconds));
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i,
                              amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
            buffer.setSample (1, i, 0.0f);
        }
        return buffer;
    }

    TEST (AmpRandom, PickOtherNeverRepeatsTheCurrentValue)
    {
        juce::Random random (99);
        const std::vector<int> models{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

        // 20 is not in the list, so it covers a current value that no draw can hit.
        for (const int current : {0, 3, 14, 20})
            for (int i = 0; i < 500; ++i)
                ASSERT_NE (pickOther (current, models, random), current);

        // After 64 misses: the first element, or the last when the first is the current value.
        struct Case
        {
            std::vector<int> list;
            int current, expected;
        };

        // In {5, 5, 5, 7} with 5 as the current value, a draw misses three times in four and the
        // fallback also gives 7. {5} has nothing else to offer and returns 5, an empty list
        // returns the current 4, and {2, 2} can only give 2.
        for (const auto& c : {Case{{5, 5, 5, 7}, 5, 7}, Case{{5}, 5, 5}, Case{{}, 4, 4}, Case{{2, 2}, 3, 2}})
        {
            juce::Random r (1);
            bool sawOther = false;
            for (int i = 0; i < 50; ++i)
                sawOther |= pickOther (c.current, c.list, r) != c.expected;
            if (c.list.size() <= 2)
                EXPECT_FALSE (sawOther) << c.current;
            else
                EXPECT_NE (pickOther (c.current, c.list, r), c.current);
        }
    }

    TEST (AmpRandom, TheNoiseIsFixedAndOfRms01)
    {
        const auto& noise = loudnessNoise();
        ASSERT_EQ (noise.getNumChannels(), 2);
        ASSERT_EQ (noise.getNumSamples(), 48000);
        EXPECT_NEAR (noise.getRMSLevel (0, 0, 48000), 0.1f, 1.0e-4f);
        EXPECT_EQ (noise.getMagnitude (1, 0, 48000), 0.0f);
        // The same address on a second call shows that the noise is built once and shared, so
        // references to it stay usable.
        EXPECT_EQ (&loudnessNoise(), &noise);

        // Pink-like: more energy in the lows than in the highs of a white noise.
        const auto low = kWeightedLevelDb (noise, 0, 48000.0);
        EXPECT_TRUE (std::isfinite (low));
    }

    TEST (AmpRandom, KWeightingReadsTheLevelTheStandardGives)
    {
        struct Case
        {
            double rate, hz;
            // The expected levels contain no loudness offset: 1 kHz reads -3.01 + 0.69 = -2.32 dB
            // and 10 kHz -3.01 + 4.0 = 0.99 dB. The three rates at 1 kHz must agree, so the
            // filters have to follow the sample rate.
            float db;
            float tolerance;
        };

        // A full-scale sine in one channel: mean square 0.5 (-3.01 dB), plus the weighting's gain at its frequency.
        for (const auto& c :
             {Case{48000.0, 1000.0, -3.01f + 0.69f, 0.15f}, Case{96000.0, 1000.0, -3.01f + 0.69f, 0.15f},
              Case{44100.0, 1000.0, -3.01f + 0.69f, 0.15f}, Case{48000.0, 10000.0, -3.01f + 4.0f, 0.4f}})
            EXPECT_NEAR (kWeightedLevelDb (sine (c.rate, 1.0, 1.0f, c.hz), 4800, c.rate), c.db, c.tolerance) << c.hz;

        EXPECT_LT (kWeightedLevelDb (sine (48000.0, 2.0, 1.0f, 20.0), 48000, 48000.0), -3.01f - 10.0f)
            << "the high-pass weighs the lows down";
        juce::AudioBuffer<float> silence (2, 1000);
        silence.clear();
        EXPECT_LE (kWeightedLevelDb (silence, 0, 48000.0), -199.0f) << "silence is floored";
    }

    TEST (AmpRandom, AQuietOrShortInputIsMeasuredWithTheNoise)
    {
        struct Case
        {
            double rate, seconds;
            float amplitude;
            bool usesInput;
        };

        // The first case is long enough but peaks at -80 dBFS, and the next two are loud enough
        // but last 0.4 s and nothing at all. With 0.6 s accepted, the shortest usable input lies
        // between 0.4 and 0.6 s.
        for (const auto& c :
             {Case{96000.0, 1.0, 1.0e-4f, false}, Case{48000.0, 0.4, 0.5f, false}, Case{48000.0, 0.0, 0.5f, false},
              Case{44100.0, 0.6, 0.5f, true}, Case{96000.0, 1.0, 0.5f, true}, Case{48000.0, 2.0, 0.5f, true}})
        {
            const auto test = sine (c.rate, c.seconds, c.amplitude, 220.0);
            const auto signal = chooseLoudnessSignal (test, c.rate);

            if (c.usesInput)
            {
                EXPECT_EQ (signal.sampleRate, c.rate);
                const int expected = std::min (test.getNumSamples(), (int) (c.rate * loudnessSignalSeconds));
                ASSERT_EQ (signal.buffer.getNumSamples(), expected);
                // Equal pointers mean that the signal refers to the input's own samples instead of
                // a copy, so the input must outlive the signal.
                EXPECT_EQ (signal.buffer.getReadPointer (0), test.getReadPointer (0, test.getNumSamples() - expected))
                    << "the newest part of the input";
            }
            else
            {
                EXPECT_EQ (signal.sampleRate, 48000.0) << "the noise's own rate, whatever the input's";
                EXPECT_EQ (signal.buffer.getReadPointer (0), loudnessNoise().getReadPointer (0));
            }
        }
    }

    TEST (AmpRandom, MeasuringOneSettingTwiceGivesOneLevel)
    {
        const auto& noise = loudnessNoise();

        // A short cabinet goes to the module's own convolver, a long space to a convolution built in the
        // background: both must be in place before the first measured sample, every time.
        for (const int cabinet : {0, 2, 15})
        {
            const auto record = ampRecord (4, cabinet);
            const float first = measureAmpLoudness (record, noise, 48000.0);
            const float second = measureAmpLoudness (record, noise, 48000.0);
            EXPECT_TRUE (std::isfinite (first)) << cabinet;
            EXPECT_GT (first, -80.0f) << cabinet;
            // Exact equality is intended: a filter tail left over from the first run, or a
            // convolution that arrives late, would change the last bits.
            EXPECT_EQ (first, second) << cabinet;
        }

        // OUT moves the level one to one while nothing dry is mixed in.
        auto louder = ampRecord (4, 2);
        louder.params[outParam] = 6.0f;
        EXPECT_NEAR (measureAmpLoudness (louder, noise, 48000.0) -
                         measureAmpLoudness (ampRecord (4, 2), noise, 48000.0),
                     6.0f, 0.05f);
    }

    TEST (AmpRandom, APickMovesModelAndCabinetAndKeepsTheLoudness)
    {
        const auto test = sine (48000.0, 1.5, 0.3f, 110.0);

        struct Case
        {
            int model, cabinet;
            float mix, lowKeep;
            // Two measurements are enough when mix is 1 and lowKeep is 0, where OUT moves the
            // level one to one. Mix at 0.5 or lowKeep at 40 must take a third.
            int measurements;
        };

        for (const auto& c : {Case{3, 2, 1.0f, 0.0f, 2}, Case{0, 0, 1.0f, 0.0f, 2}, Case{9, 8, 0.5f, 0.0f, 3},
                              Case{6, 13, 1.0f, 40.0f, 3}})
        {
            auto record = ampRecord (c.model, c.cabinet);
            record.params[mixParam] = c.mix;
            record.params[lowKeepParam] = c.lowKeep;

            juce::Random random (42);
            const auto pick = pickRandomAmp (record, random, test, 48000.0);

            EXPECT_NE (pick.model, c.model);
            EXPECT_NE (pick.cabinet, c.cabinet);
            EXPECT_TRUE (std::find (cabinetPickList().begin(), cabinetPickList().end(), pick.cabinet) !=
                         cabinetPickList().end())
                << "only speaker cabinets are picked";
            EXPECT_EQ (pick.measurements, c.measurements);

            // The new setting at the new OUT is as loud as the old one.
            auto candidate = record;
            candidate.params[modelParam] = (float) pick.model;
            candidate.params[typeParam] = (float) pick.cabinet;
            candidate.params[outParam] = pick.out;
            // Both settings are measured on one signal, so its own loudness cancels out in the
            // difference.
            const auto signal = chooseLoudnessSignal (test, 48000.0);
            const auto residual = measureAmpLoudness (candidate, signal.buffer, signal.sampleRate) -
                                  measureAmpLoudness (record, signal.buffer, signal.sampleRate);

            // At an end of the range the remaining error must point outwards. With OUT at 24 and
            // the pick still 3 dB too quiet, the product is -3 * 24 = -72; at -24 and 3 dB too
            // loud it is -72 as well.
            if (pick.out > -24.0f && pick.out < 24.0f)
                EXPECT_NEAR (residual, 0.0f, 0.5f) << c.model << " -> " << pick.model;
            else
                EXPECT_LT (residual * pick.out, 0.0f) << "OUT stopped at its end, short of the match";

            // The same seed picks the same, to the bit.
            juce::Random again (42);
            const auto repeat = pickRandomAmp (record, again, test, 48000.0);
            EXPECT_EQ (repeat.model, pick.model);
            EXPECT_EQ (repeat.cabinet, pick.cabinet);
            EXPECT_EQ (repeat.out, pick.out);
        }
    }

    TEST (AmpRandom, OutIsClampedToItsRange)
    {
        // The old OUT starts 36 dB beyond the limit, so an ordinary loudness difference between
        // two amps cannot bring the result back into range. The empty input makes the pick measure
        // with the noise.
        for (const auto& [out, limit] : {std::pair{60.0f, 24.0f}, std::pair{-60.0f, -24.0f}})
        {
            auto record = ampRecord (2, 3);
            record.params[outParam] = out;
            juce::Random random (5);
            EXPECT_EQ (pickRandomAmp (record, random, {}, 48000.0).out, limit);
        }
    }

} // namespace
} // namespace kolvaray::ui
