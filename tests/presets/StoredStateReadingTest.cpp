/*
 * Checks that the state's own reader rebuilds the same tree as JUCE's XML reader, for the block
 * the processor saves and for a user preset file. The tests first bring the processor into some
 * state, either a factory preset or a randomly filled one of the largest size, then readBothWays
 * writes it out and reads each form twice, and expectSameReadings compares the pairs. The fixture
 * supplies the rig and the temporary file that these steps share.
 */
#include "presets/PresetTestTools.h"

#include "ui/editor/presets/UserPresets.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using kolvaray::presettest::PresetRig;

namespace
{

// What the state's own reader gives against what JUCE's reader gave before it, for the saved block and for a user
// preset file of the same state.
struct Readings
{
    juce::ValueTree fromBlock, fromBlockByJuce, fromFile, fromFileByJuce;
};

Readings readBothWays (KolvaRayProcessor& processor, const juce::File& file)
{
    Readings r;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    r.fromBlock = unwrapStateBlock (block.getData(), (int) block.getSize());

    // Data that JUCE cannot turn into XML gives a null pointer here. The tree then stays invalid,
    // and the comparison with the valid tree from the other reader fails instead of crashing.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        r.fromBlockByJuce = juce::ValueTree::fromXml (*xml);

    presets::PresetLoader loader (processor, true);

    // If the write fails, both file trees stay invalid and the validity check in
    // expectSameReadings reports it.
    if (loader.writeStateToFile (file))
    {
        r.fromFile = presets::readUserPresetFile (file, processor.parameters.state.getType());

        if (auto xml = juce::parseXML (file))
            r.fromFileByJuce = juce::ValueTree::fromXml (*xml);
    }

    return r;
}

void expectSameReadings (const Readings& r, const juce::String& label)
{
    // Validity comes first because two invalid trees count as equivalent, so two readers that both
    // failed would otherwise pass. A fatal failure leaves only this helper, and a caller's loop
    // goes on to its next preset.
    ASSERT_TRUE (r.fromBlock.isValid()) << label;
    ASSERT_TRUE (r.fromFile.isValid()) << label;
    EXPECT_TRUE (r.fromBlock.isEquivalentTo (r.fromBlockByJuce)) << label;
    EXPECT_TRUE (r.fromFile.isEquivalentTo (r.fromFileByJuce)) << label;
}

class StoredStateReading : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so no file is left behind. The Uuid in the name keeps
    // test processes that run side by side from sharing a file.
    void TearDown() override { file.deleteFile(); }

    PresetRig rig;
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("kolvaray-state-" + juce::Uuid().toString() + ".kolvaray");
};

TEST_F (StoredStateReading, EveryFactoryPresetReadsAsJucesReaderReadIt)
{
    const auto& table = presets::getFactoryPresets();

    for (int i = 0; i < (int) table.size(); ++i)
    {
        presets::PresetLoadTarget target{&rig.processor, false};
        presets::loadFactoryPreset (target, i);
        expectSameReadings (readBothWays (rig.processor, file), table[(size_t) i].name);
    }
}

// The largest states the program can be brought to: both scenes split into 20 bands, every channel a full chain
// of ten modules, every parameter with a start value, a follow mark and a macro link, and the A/B store holding a
// copy of it all. Modules of kinds and instances that vary from channel to channel give the most distinct names;
// ten EQs in every chain give the most bytes and properties.
class LargestState : public StoredStateReading, public ::testing::WithParamInterface<bool>
{
};

TEST_P (LargestState, ReadsAsJucesReaderReadIt)
{
    const bool tenEqs = GetParam();
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    juce::Random random (3);
    int channelNumber = 0;

    for (int sceneIndex = 0; sceneIndex < 2; ++sceneIndex)
    {
        auto scene = rig.scene (sceneIndex);
        scene.setProperty (EngineIds::multi, true, nullptr);

        for (int band = 0; band <= kMaxBandsPerScene; ++band, ++channelNumber)
        {
            auto channel = band == 0 ? rig.master (sceneIndex) : juce::ValueTree (EngineIds::band);

            if (band > 0)
            {
                initEmptyChannel (channel);
                // Keeps the bands ordered and apart: band 1 gets a low edge from 20 up to 21 and a
                // high edge from 39 up to 40, and band 2 starts at 40 or above.
                channel.setProperty (EngineIds::lo, 20.0 * band + random.nextDouble(), nullptr);
                channel.setProperty (EngineIds::hi, 20.0 * band + 19.0 + random.nextDouble(), nullptr);
                // A ValueTree is a handle to shared data, so what is written to the channel below
                // still reaches the scene after this append.
                scene.appendChild (channel, nullptr);
            }

            juce::StringArray order;

            for (int k = 0; k < kMaxModulesPerChannel; ++k)
            {
                const int type = tenEqs ? (int) ModuleType::eq : 1 + (k + channelNumber) % kNumModuleTypes;
                // Ten EQs share one type, so each needs its own instance number; with equal slot
                // ids their properties would overwrite one another. In the mixed case the type
                // changes with k and the instance with the channel.
                const auto slot = makeSlotId (type, tenEqs ? 1 + k : 1 + channelNumber % kMaxInstancesPerType);
                const auto& info = getModuleTypeInfo (type);
                order.add (slot);
                channel.setProperty (slot + "Power", random.nextBool(), nullptr);

                for (int p = 0; p < info.paramCount; ++p)
                {
                    const auto id = slot + info.params[p].name;
                    const auto& spec = info.params[p];
                    // Scales a random number from 0 up to 1 into the parameter's own range: 0.25
                    // in a range of -10 to 10 gives -5.
                    channel.setProperty (id, spec.minValue + random.nextDouble() * (spec.maxValue - spec.minValue),
                                         nullptr);
                    channel.setProperty (startValueId (id), random.nextDouble(), nullptr);
                    channel.setProperty (followsEyeId (id), random.nextBool(), nullptr);

                    juce::ValueTree link (EngineIds::mod);
                    link.setProperty (EngineIds::id, id, nullptr);
                    // nextInt starts at 0 and stops below its argument, so adding 1 gives macros 1
                    // to kNumMacros. The amount below runs from -1 up to 1.
                    link.setProperty (EngineIds::m, 1 + random.nextInt (kNumMacros), nullptr);
                    link.setProperty (EngineIds::amt, random.nextDouble() * 2.0 - 1.0, nullptr);
                    channel.appendChild (link, nullptr);
                }
            }

            channel.setProperty (EngineIds::order, order.joinIntoString (","), nullptr);
        }
    }

    expectSameReadings (readBothWays (rig.processor, file), "full state");

    rig.processor.abSlots.swap();
    juce::MemoryBlock block;
    rig.processor.getStateInformation (block);
    const auto withStore = unwrapStateBlock (block.getData(), (int) block.getSize());
    // Without this check the second comparison could pass on a state that holds no A/B store and
    // so prove nothing new.
    ASSERT_TRUE (withStore.getChildWithName ("AB").isValid());

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (withStore.isEquivalentTo (juce::ValueTree::fromXml (*xml)));
}

INSTANTIATE_TEST_SUITE_P (StoredStateReading, LargestState, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "TenEqsInEveryChain" : "EveryKind"; });

} // namespace
