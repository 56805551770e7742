#include "processor/StateTestProcessor.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using testing::StateTestProcessor;

    juce::ValueTree storedEngine()
    {
        juce::ValueTree engine ("ENGINE");
        normaliseEngineTree (engine, 0.0, false);
        engine.setProperty ("edit", 1, nullptr);
        engine.getChildWithName ("SCENE_D").getChildWithName ("MASTER").setProperty ("gain", -4.5, nullptr);
        return engine;
    }

    juce::ValueTree abTree (const juce::var& active, bool withEngine)
    {
        juce::ValueTree ab ("AB");

        if (!active.isVoid())
            ab.setProperty ("active", active, nullptr);

        juce::ValueTree slot ("SLOT");
        slot.setProperty ("presetName", "Slot B", nullptr);
        slot.setProperty ("macro1", 0.125, nullptr);
        slot.setProperty ("reactor", 0.75, nullptr);
        slot.setProperty ("oversample", 0.5, nullptr);
        slot.setProperty ("nobody", 0.3, nullptr);

        if (withEngine)
            slot.appendChild (storedEngine(), nullptr);

        ab.appendChild (slot, nullptr);
        return ab;
    }

    juce::ValueTree savedAb (StateTestProcessor& p)
    {
        const auto block = p.save();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml == nullptr ? juce::ValueTree() : juce::ValueTree::fromXml (*xml).getChildWithName ("AB");
    }

    juce::MemoryBlock stateWithAb (const juce::ValueTree& ab)
    {
        StateTestProcessor source;
        const auto block = source.save();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        auto tree = juce::ValueTree::fromXml (*xml);

        if (ab.isValid())
            tree.appendChild (ab.createCopy(), nullptr);

        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), out);
        return out;
    }
} // namespace

TEST (AbStore, NewInstanceSavesNoSlot)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    EXPECT_FALSE (p.abSlots.isValid());
    EXPECT_FALSE (savedAb (p).isValid());
}

TEST (AbStore, ActiveSlotIsClampedToZeroOrOne)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const std::pair<juce::var, int> cases[] = {{5, 1}, {-3, 0}, {juce::var(), 0}, {1, 1}, {0, 0}, {"x", 0}};

    for (const auto& [stored, expected] : cases)
    {
        StateTestProcessor p;
        const auto block = stateWithAb (abTree (stored, true));
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (p.abSlots.getActive(), expected) << stored.toString();
        EXPECT_EQ ((int) savedAb (p).getProperty ("active"), expected) << stored.toString();
    }
}

TEST (AbStore, SavingRightAfterARestoreWritesTheSameSlot)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    const auto block = stateWithAb (abTree (1, true));
    p.setStateInformation (block.getData(), (int) block.getSize());

    ASSERT_TRUE (p.abSlots.isValid());
    EXPECT_FALSE (p.parameters.state.getChildWithName ("AB").isValid());

    const auto ab = savedAb (p);
    ASSERT_TRUE (ab.isValid());
    EXPECT_EQ ((int) ab.getProperty ("active"), 1);

    const auto slot = ab.getChildWithName ("SLOT");
    ASSERT_EQ (slot.getNumChildren(), 1);
    EXPECT_TRUE (slot.getChild (0).isEquivalentTo (storedEngine()));
    EXPECT_EQ (slot.getProperty ("presetName").toString(), "Slot B");

    // The stored values in the processor's parameter order; an unknown id is dropped, "oversample" stays.
    juce::StringArray names;

    for (int i = 0; i < slot.getNumProperties(); ++i)
        names.add (slot.getPropertyName (i).toString());

    EXPECT_EQ (names, juce::StringArray ({"presetName", "reactor", "oversample", "macro1"}));
    EXPECT_DOUBLE_EQ ((double) slot.getProperty ("macro1"), 0.125);
    EXPECT_DOUBLE_EQ ((double) slot.getProperty ("oversample"), 0.5);
}

TEST (AbStore, SlotWithoutEngineOrMissingAbEmptiesTheStore)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* label;
        juce::ValueTree ab;
        int active; // a slot is read even when it cannot be kept
    };

    const Case cases[] = {
        {"slot without ENGINE", abTree (1, false), 1},
        {"no AB", {}, 0},
        {"AB without SLOT", juce::ValueTree ("AB"), 0},
    };

    for (const auto& c : cases)
    {
        StateTestProcessor p;
        p.abSlots.read (abTree (1, true));
        ASSERT_TRUE (p.abSlots.isValid());

        const auto block = stateWithAb (c.ab);
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_FALSE (p.abSlots.isValid()) << c.label;
        EXPECT_EQ (p.abSlots.getActive(), c.active) << c.label;
        EXPECT_FALSE (savedAb (p).isValid()) << c.label;
        EXPECT_FALSE (p.parameters.state.getChildWithName ("AB").isValid()) << c.label;
    }
}

// A value the store kept as it read it would reach the parameter on a swap and JUCE's number writing on the next
// save, which converts NaN to an integer.
TEST (AbStore, StoredValuesThatAreNoFiniteFloatReadAsTheDefault)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const std::pair<const char*, double> cases[] = {
        {"nan", 1.0}, {"inf", 1.0}, {"-inf", 1.0}, {"1e300", 1.0}, {"1e9999999999", 1.0}, {"0.25", 0.25},
    };

    for (const auto& [stored, expected] : cases)
    {
        auto ab = abTree (0, true);
        ab.getChildWithName ("SLOT").setProperty ("mix", stored, nullptr);

        StateTestProcessor p;
        const auto block = stateWithAb (ab);
        p.setStateInformation (block.getData(), (int) block.getSize());

        const auto slot = savedAb (p).getChildWithName ("SLOT");
        ASSERT_TRUE (slot.isValid()) << stored;
        EXPECT_DOUBLE_EQ ((double) slot.getProperty ("mix"), expected) << stored;
        EXPECT_DOUBLE_EQ ((double) slot.getProperty ("macro1"), 0.125) << stored;
    }
}

TEST (AbStore, SwapExchangesTheLiveAndStoredSoundsAndSurvivesSaveAndRestore)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    auto master = [&] { return p.getEngineTree().getChildWithName ("SCENE_D").getChildWithName ("MASTER"); };

    // A: the sound as it is. The first swap copies it into the store, so B starts equal to A.
    p.setPlain ("mix", 40.0f);
    master().setProperty ("gain", -2.0, nullptr);
    p.abSlots.swap();
    EXPECT_TRUE (p.abSlots.isValid());
    EXPECT_EQ (p.abSlots.getActive(), 1);
    EXPECT_NEAR (p.raw ("mix"), 40.0f, 1.0e-4f);

    // B is edited, then swapping brings A back and keeps B.
    p.setPlain ("mix", 70.0f);
    master().setProperty ("gain", 3.0, &p.undoManager);
    p.abSlots.swap();
    EXPECT_EQ (p.abSlots.getActive(), 0);
    EXPECT_NEAR (p.raw ("mix"), 40.0f, 1.0e-4f);
    EXPECT_DOUBLE_EQ ((double) master().getProperty ("gain"), -2.0);
    EXPECT_EQ (p.switchFadeRequests, 1);
    EXPECT_FALSE (p.undoManager.canUndo());

    // The store travels with the state: the restored instance swaps to the same B.
    StateTestProcessor q;
    const auto block = p.save();
    q.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (q.abSlots.getActive(), 0);

    q.abSlots.swap();
    EXPECT_EQ (q.abSlots.getActive(), 1);
    EXPECT_NEAR (q.raw ("mix"), 70.0f, 1.0e-4f);
    EXPECT_DOUBLE_EQ (
        (double) q.getEngineTree().getChildWithName ("SCENE_D").getChildWithName ("MASTER").getProperty ("gain"), 3.0);
}

} // namespace kolvaray
