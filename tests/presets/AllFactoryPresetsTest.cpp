/*
 * Puts each factory preset through three checks: that it loads without messages into a tree
 * already in normal form, that its built amps carry the old-cabinet mark, and that it renders
 * bounded, audible sound. The test parameter is an index into getFactoryPresets(), and the fixture
 * turns it into a name for the tests that load through the rig. The master additions table tells
 * the amp check which amps to leave out.
 */
#include "TestSignals.h"
#include "presets/PresetTestTools.h"

#include "presets/MasterAdditions.h"

#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kolvaray;
using namespace kolvaray::presets;
using kolvaray::presettest::PresetRig;

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Each signal is 24 * 512 = 12288 samples, about a quarter of a second. The length must stay a
// whole number of blocks, or the last block view would run past the buffer.
constexpr int blocksPerSignal = 24;

const char ampCode = getModuleTypeInfo (ModuleType::amp).code;

// The AMPs the master additions append to SCENE_E's MASTER come last in its chain.
int appendedAmpCount (const juce::String& presetName)
{
    // The first row with the preset's name decides the count. A preset without a row gives 0, so
    // none of its amps is exempt.
    for (const auto& row : masterAdditions())
    {
        if (row.preset != presetName)
            continue;

        int count = 0;

        for (const auto& spec : row.modules)
            count += spec.code == juce::String::charToString (ampCode) ? 1 : 0;

        return count;
    }

    return 0;
}

class AllFactoryPresets : public ::testing::TestWithParam<int>
{
protected:
    PresetRig rig;

    juce::String name() const { return getFactoryPresets()[(size_t) GetParam()].name; }
};

TEST_P (AllFactoryPresets, LoadsWithoutMessagesIntoANormalisedTree)
{
    PresetLoadTarget target{&rig.processor, false};
    const auto messages = loadFactoryPreset (target, GetParam());
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
    EXPECT_EQ (rig.processor.parameters.state.getProperty ("presetName").toString(), name());

    auto engine = rig.processor.parameters.state.getChildWithName (EngineIds::engine);
    // A ValueTree is a handle to shared data and normalising works in place, so the earlier state
    // has to be kept as text for the comparison.
    const auto loaded = engine.toXmlString();
    normaliseEngineTree (engine, rig.plain ("reactor"), rig.plain ("multi") > 0.5f);
    EXPECT_EQ (engine.toXmlString(), loaded);
}

// Every AMP the build function wrote plays with the older cabinet and mix, wherever it sits.
TEST_P (AllFactoryPresets, MarksEveryBuiltAmp)
{
    ASSERT_TRUE (rig.load (name()).isEmpty());
    const int appended = appendedAmpCount (name());
    const auto enhanceMaster = rig.master (1);

    for (int scene = 0; scene < 2; ++scene)
    {
        for (const auto& channel : rig.scene (scene))
        {
            juce::StringArray amps;

            for (const auto& slotId : rig.chain (channel))
                if (slotId[0] == ampCode)
                    amps.add (slotId);

            // Comparing trees tests for the same underlying node, so only SCENE_E's MASTER gets
            // the exemption. With three amps and one appended, indexes 0 and 1 are checked and the
            // last is skipped.
            const int exempt = channel == enhanceMaster ? appended : 0;

            for (int i = 0; i < amps.size() - exempt; ++i)
                EXPECT_EQ ((int) channel.getProperty (amps[i] + "CabOld", 0), 1) << amps[i];
        }
    }
}

// Both sides at full turn, a sine and then noise: the output stays finite and under the 0 dBTP limiter
// of a new instance's output stage (followed by the output gain the preset leaves), and is not silent.
TEST_P (AllFactoryPresets, RendersBoundedSoundAtBothEnds)
{
    ASSERT_TRUE (rig.load (name()).isEmpty());
    rig.processor.syncEngine (true);
    ASSERT_TRUE (rig.processor.stateUsesV144Output());
    ASSERT_FLOAT_EQ (rig.plain ("outCeilingOn"), 1.0f);

    rig.processor.setRateAndBufferSizeDetails (rate, blockSize);
    rig.processor.prepareToPlay (rate, blockSize);

    // An outGain of -6 dB gives a bound of about 0.5017; the factor 1.001 leaves room for
    // rounding.
    const float bound = juce::Decibels::decibelsToGain (rig.plain ("outGain")) * 1.001f;
    juce::MidiBuffer midi;

    for (const float eye : {-100.0f, 100.0f})
    {
        auto* reactor = rig.processor.parameters.getParameter ("reactor");
        reactor->setValueNotifyingHost (reactor->convertTo0to1 (eye));

        // Taken by value because the elements of an initializer list are const, while processBlock
        // overwrites its input.
        for (auto buffer : {testsig::sineBuffer (2, blockSize * blocksPerSignal, 220.0, rate, 0.5f),
                            testsig::uniformNoiseBuffer (2, blockSize * blocksPerSignal, 0.5f, 11u)})
        {
            SCOPED_TRACE (juce::String ("eye ") + juce::String (eye));

            for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            {
                // This block only points into the buffer, so the output replaces the input there
                // and can be measured afterwards.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
                rig.processor.processBlock (block, midi);
            }

            float peak = 0.0f;
            double energy = 0.0;
            bool finite = true;

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float x = buffer.getSample (c, i);
                    // Tracked apart from the peak because std::max (peak, NaN) returns peak, which
                    // would hide a NaN.
                    finite = finite && std::isfinite (x);
                    peak = std::max (peak, std::abs (x));
                    // Only the second half counts, so a quiet start does not lower the level. Two
                    // channels of 6144 samples make 12288, which is why dividing by the buffer
                    // length below gives the true mean.
                    energy += i >= buffer.getNumSamples() / 2 ? (double) x * x : 0.0;
                }
            }

            ASSERT_TRUE (finite);
            EXPECT_LE (peak, bound);
            EXPECT_GT (std::sqrt (energy / buffer.getNumSamples()), 1.0e-3);
        }
    }
}

// GoogleTest wants alphanumeric, unique test names, so two presets that differ only in spaces or
// punctuation would clash here.
std::string testName (const ::testing::TestParamInfo<int>& info)
{
    auto text = getFactoryPresets()[(size_t) info.param].name.retainCharacters (
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    return text.toStdString();
}

INSTANTIATE_TEST_SUITE_P (Table, AllFactoryPresets, ::testing::Range (0, (int) getFactoryPresets().size()), testName);

} // namespace
