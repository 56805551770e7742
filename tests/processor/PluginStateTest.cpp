/*
 * Saves and restores plugin state through StateTestProcessor, which counts the engine syncs,
 * switch fades, listener checks and pushes that a save or restore sets off. Blocks come from
 * save() on a processor moved off its defaults, or are built by hand from PARAM and ENGINE trees
 * wrapped as XML text. After setStateInformation the tests compare parameters, state tree, A/B
 * slots and undo history. An accepted block replaces the state, syncs the engine once and empties
 * the undo history, while a rejected one leaves all of that as it was.
 */
#include "processor/StateTestProcessor.h"

#include "engine/model/EngineTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace kolvaray
{
namespace
{
    using testing::StateTestProcessor;

    // Builds the binary form that setStateInformation reads: a 32-bit magic, a 32-bit byte count,
    // the UTF-8 text and a closing zero. The count leaves out header and zero, so a text of 3
    // bytes announces 3 and fills 12. writeInt stores little-endian, which makes the magic read
    // "VC2!" in memory.
    juce::MemoryBlock wrapText (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        // The stream may allocate more than it has written; flushing trims the block to the real
        // size before it is returned.
        out.flush();
        return block;
    }

    // A stored state as XML text, as an older or a foreign writer may have left it.
    juce::MemoryBlock wrapTree (const juce::ValueTree& tree)
    {
        return wrapText (tree.toXmlString (juce::XmlElement::TextFormat().singleLine()));
    }

    // Values are in plain units, such as 12.5 for the mix, or text such as "nan". A void value
    // leaves the property out altogether.
    juce::ValueTree paramChild (const char* id, const juce::var& value)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);

        if (!value.isVoid())
            child.setProperty ("value", value, nullptr);

        return child;
    }

    // Normalising fills a bare ENGINE node with its scenes first, so the edit can look them up by
    // name. The edit runs last and can therefore remove or override what normalising wrote. A
    // ValueTree is a handle to shared data, so changes made through it reach the returned tree.
    juce::ValueTree engineWith (std::function<void (juce::ValueTree&)> edit)
    {
        juce::ValueTree engine ("ENGINE");
        normaliseEngineTree (engine, 0.0, false);
        edit (engine);
        return engine;
    }

    // The list copies handles, not nodes, and a node can have only one parent, so a child passed
    // in must not already belong to another tree.
    juce::ValueTree storedState (std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree state ("PARAMS");

        for (const auto& child : children)
            state.appendChild (child, nullptr);

        return state;
    }

    void restore (StateTestProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Brings a processor away from its defaults in every part of its state.
    void makeDistinct (StateTestProcessor& p)
    {
        p.setPlain ("reactor", -37.5f);
        p.setPlain ("mix", 42.0f);
        p.setPlain ("levelMatch", 1.0f);
        p.setPlain ("macro1", 0.25f);
        p.setPlain ("outCeiling", -3.2f);
        p.setPlain ("oversample", 3.0f);
        // These values live as properties on the state root, not as parameters, so they test a
        // separate path through save and restore. The null undo manager keeps them out of the undo
        // history.
        p.parameters.state.setProperty ("presetName", "Crunch", nullptr);
        p.parameters.state.setProperty ("v13lim", 1, nullptr);
        p.parameters.state.setProperty ("v144out", 1, nullptr);

        auto master = p.getEngineTree().getChildWithName ("SCENE_E").getChildWithName ("MASTER");
        master.setProperty ("order", "d1", nullptr);
        master.setProperty ("d1Drive", 63.0, nullptr);
        p.getEngineTree().setProperty ("edit", 1, nullptr);
    }

    // Makes an AB node with one slot that holds parameter values as properties named by their IDs.
    // A void active leaves that property out.
    juce::ValueTree abTree (const juce::var& active, bool withEngine)
    {
        juce::ValueTree ab ("AB");

        if (!active.isVoid())
            ab.setProperty ("active", active, nullptr);

        juce::ValueTree slot ("SLOT");
        slot.setProperty ("presetName", "Other", nullptr);
        slot.setProperty ("mix", 0.5, nullptr);
        slot.setProperty ("reactor", 0.75, nullptr);

        if (withEngine)
            slot.appendChild (engineWith ([] (juce::ValueTree& e) { e.setProperty ("edit", 1, nullptr); }), nullptr);

        ab.appendChild (slot, nullptr);
        return ab;
    }

    // A snapshot of what a restore can change. The state is kept as text because a tree handle
    // would follow later changes and make before and after look equal.
    struct Observed
    {
        juce::String xml;
        int syncs;
        int switchFades;
        int undoSteps;
        bool constructed;
        bool abValid;
    };

    Observed observe (StateTestProcessor& p)
    {
        // copyState first writes the current parameter values into the tree, so a changed
        // parameter shows up in the text too.
        return {p.parameters.copyState().toXmlString(),  (int) p.syncs.size(), p.switchFadeRequests,
                testing::countUndoSteps (p.undoManager), p.constructed,        p.abSlots.isValid()};
    }
} // namespace

TEST (PluginState, SavedBlockIsWrappedXmlWithAnnouncedLengthAndTrailingZero)
{
    // Created before the processors, here and in the other tests, so that JUCE is still
    // initialised when they are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    makeDistinct (p);

    const auto block = p.save();
    const auto* bytes = static_cast<const char*> (block.getData());
    // Eight header bytes and the closing zero make nine, so a larger block has at least one byte
    // of text.
    ASSERT_GT (block.getSize(), 9u);

    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_EQ (block.getSize(), 8 + length + 1);
    EXPECT_EQ (bytes[8 + length], 0);
    // A zero inside the text would end it early for a reader that treats it as a C string.
    EXPECT_EQ (std::memchr (bytes + 8, 0, length), nullptr);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_EQ (p.multiPushes, 1);
}

TEST (PluginState, RoundTripBetweenTwoInstancesKeepsEveryPartOfTheState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor a;
    makeDistinct (a);
    a.abSlots.read (abTree (1, true));

    StateTestProcessor b;
    restore (b, a.save());

    for (auto* parameter : a.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // getValue is the normalised 0 to 1 value, so one tolerance suits every parameter whatever
        // its range.
        EXPECT_FLOAT_EQ (b.param (ranged->paramID.toRawUTF8()).getValue(), ranged->getValue()) << ranged->paramID;
    }

    EXPECT_EQ (b.parameters.state.getProperty ("presetName").toString(), "Crunch");
    EXPECT_TRUE ((bool) b.parameters.state.getProperty ("v13lim"));
    EXPECT_TRUE ((bool) b.parameters.state.getProperty ("v144out"));
    // The A/B data travels inside the saved tree, but a restore hands it to abSlots and must not
    // leave a second copy in the live state.
    EXPECT_FALSE (b.parameters.state.getChildWithName ("AB").isValid());
    EXPECT_TRUE (b.abSlots.write().isEquivalentTo (a.abSlots.write()));

    // The restore raises the layout mark; everything else of the ENGINE tree arrives as it was.
    auto expectedEngine = a.getEngineTree().createCopy();
    // createCopy is deep, so setting the mark here leaves the engine tree of the first instance
    // alone.
    expectedEngine.setProperty ("v", 9, nullptr);
    EXPECT_TRUE (b.getEngineTree().isEquivalentTo (expectedEngine))
        << b.getEngineTree().toXmlString() << expectedEngine.toXmlString();

    // A second round from the restored instance gives the same bytes again.
    StateTestProcessor c;
    const auto fromB = b.save();
    restore (c, fromB);
    // Compares the second and third instance, not the first, because the first restore may still
    // raise the layout mark; after that, saving and restoring must change nothing.
    EXPECT_EQ (c.save(), fromB);
}

TEST (PluginState, RestoreRunsItsStepsAroundTheEngineSync)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor a;
    makeDistinct (a);
    const auto block = a.save();

    StateTestProcessor b;
    // Puts one step on the undo history so that its clearing can be seen. The temporary ValueTree
    // refers to the same node as the live state.
    juce::ValueTree (b.parameters.state).setProperty ("marker", 1, &b.undoManager);
    ASSERT_EQ (testing::countUndoSteps (b.undoManager), 1);

    restore (b, block);

    EXPECT_EQ (b.switchFadeRequests, 1);
    EXPECT_EQ (b.listenerChecks, 1);
    ASSERT_EQ (b.syncs.size(), 1u);
    EXPECT_TRUE (b.syncs[0].pushMulti);
    // The constructed flag must be down while the engine syncs and up again once the restore has
    // finished.
    EXPECT_FALSE (b.syncs[0].constructedDuringSync);
    EXPECT_TRUE (b.constructed);
    // Steps recorded against the replaced state must not be undoable or redoable afterwards.
    EXPECT_FALSE (b.undoManager.canUndo());
    EXPECT_FALSE (b.undoManager.canRedo());
}

TEST (PluginState, RestoreRepairsAndCompletesParameters)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* label;
        juce::var storedMix; // void: the PARAM child has no "value"
        bool mixChildPresent;
        float expectedMix;
    };

    // Non-finite and missing values fall back to 100, -1.0e30 is clamped to the lower end at 0,
    // and only a missing child keeps the value from before the restore.
    const Case cases[] = {
        {"finite value", 12.5, true, 12.5f},       {"NaN", "nan", true, 100.0f},
        {"infinity", "inf", true, 100.0f},         {"minus infinity", "-inf", true, 100.0f},
        {"beyond the range", -1.0e30, true, 0.0f}, {"no value", juce::var(), true, 100.0f},
        {"no child", juce::var(), false, 55.0f},
    };

    for (const auto& c : cases)
    {
        StateTestProcessor p;
        // 55 differs from the results of all cases with a mix child, so a restore that skips the
        // parameter cannot pass for a repair.
        p.setPlain ("mix", 55.0f);

        auto state =
            storedState ({paramChild ("reactor", 20.0), paramChild ("ghost", "nan"), paramChild ("outCeiling", -1.0)});
        state.setProperty ("v13lim", 1, nullptr);

        if (c.mixChildPresent)
            state.appendChild (paramChild ("mix", c.storedMix), nullptr);

        restore (p, wrapTree (state));

        EXPECT_FLOAT_EQ (p.raw ("mix"), c.expectedMix) << c.label;
        EXPECT_TRUE (std::isfinite (p.param ("mix").getValue())) << c.label;
        // A broken neighbour must not stop a sound value from arriving.
        EXPECT_FLOAT_EQ (p.raw ("reactor"), 20.0f) << c.label;

        const auto mixChild = p.parameters.state.getChildWithProperty ("id", "mix");
        ASSERT_TRUE (mixChild.isValid()) << c.label;
        // The tree needs the repair as well as the parameter, or the bad text would still sit in
        // the stored state.
        EXPECT_TRUE (std::isfinite ((double) mixChild.getProperty ("value"))) << c.label;

        // A child that names no parameter stays as it was and changes nothing.
        const auto ghost = p.parameters.state.getChildWithProperty ("id", "ghost");
        ASSERT_TRUE (ghost.isValid()) << c.label;
        EXPECT_EQ (ghost.getProperty ("value").toString(), "nan") << c.label;
    }
}

TEST (PluginState, RestoreForcesMidSideAndMapsTheLegacyCeiling)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* label;
        bool v13lim;
        bool hasCeilingChild;
        float expectedCeiling;
    };

    // The processor starts at -6 dB. A state with neither mark nor ceiling is taken as older and
    // gets -0.3 dB; with the mark, -6 dB stays; a stored -2 dB counts even without the mark.
    const Case cases[] = {
        {"older state without the ceiling", false, false, -0.3f},
        {"limiter mark keeps the current ceiling", true, false, -6.0f},
        {"stored ceiling wins", false, true, -2.0f},
    };

    for (const auto& c : cases)
    {
        StateTestProcessor p;
        p.setPlain ("outCeiling", -6.0f);

        // Stored as 0, yet each case expects 1 afterwards, so a restore overrides this parameter
        // whatever the state says.
        auto state = storedState ({paramChild ("msMode", 0.0)});

        if (c.v13lim)
            state.setProperty ("v13lim", 1, nullptr);

        if (c.hasCeilingChild)
            state.appendChild (paramChild ("outCeiling", -2.0), nullptr);

        restore (p, wrapTree (state));

        EXPECT_NEAR (p.raw ("outCeiling"), c.expectedCeiling, 1.0e-5f) << c.label;
        EXPECT_FLOAT_EQ (p.raw ("msMode"), 1.0f) << c.label;
    }
}

TEST (PluginState, LevelMatchFollowsTheLegacyChainUpgrade)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* label;
        bool legacyChannel;
        double storedLevelMatch;
        float expected;
    };

    // Upgrading the legacy stage switches level match on although the state stores 0. Without such
    // a stage the stored value is kept in both directions.
    const Case cases[] = {
        {"legacy distortion stage", true, 0.0, 1.0f},
        {"current chains, off", false, 0.0, 0.0f},
        {"current chains, on", false, 1.0, 1.0f},
    };

    for (const auto& c : cases)
    {
        StateTestProcessor p;
        auto engine = engineWith (
            [&] (juce::ValueTree& e)
            {
                if (!c.legacyChannel)
                    return;

                juce::ValueTree band ("BAND");
                band.setProperty ("lo", 200.0, nullptr);
                band.setProperty ("hi", 2000.0, nullptr);
                band.setProperty ("order", "distA", nullptr);
                band.setProperty ("dsOn", true, nullptr);
                band.setProperty ("dsDrive", 40.0, nullptr);
                // Added after normalising, so the restore meets the old layout and has to upgrade
                // it itself.
                e.getChildWithName ("SCENE_D").appendChild (band, nullptr);
            });

        restore (p, wrapTree (storedState ({paramChild ("levelMatch", c.storedLevelMatch), engine})));
        EXPECT_FLOAT_EQ (p.raw ("levelMatch"), c.expected) << c.label;
    }
}

TEST (PluginState, RestoreUpgradesTheEngineLayoutAndPhaserDefaults)
{
    juce::ScopedJuceInitialiser_GUI gui;

    // The mark is raised to 9 from below and never lowered: 3 and 8 become 9, 12 stays 12.
    for (const auto& [stored, expected] : {std::pair{3, 9}, std::pair{8, 9}, std::pair{12, 12}})
    {
        StateTestProcessor p;
        auto engine = engineWith (
            [&] (juce::ValueTree& e)
            {
                e.setProperty ("v", stored, nullptr);
                auto master = e.getChildWithName ("SCENE_D").getChildWithName ("MASTER");
                // Without this mark the MASTER counts as not yet upgraded, which is what makes the
                // restore fill in phaser defaults.
                master.removeProperty ("v10", nullptr);
                master.setProperty ("order", "p2", nullptr);
                master.setProperty ("p2Rate", 2.5, nullptr);
            });

        restore (p, wrapTree (storedState ({engine})));

        const auto live = p.getEngineTree();
        EXPECT_EQ ((int) live.getProperty ("v"), expected) << stored;

        const auto master = live.getChildWithName ("SCENE_D").getChildWithName ("MASTER");
        EXPECT_EQ ((int) master.getProperty ("v10"), 1);
        // A stored rate survives, and only the missing frequency and mix are filled in. p1 is not
        // in the order, so it gets no defaults.
        EXPECT_DOUBLE_EQ ((double) master.getProperty ("p2Rate"), 2.5);
        EXPECT_DOUBLE_EQ ((double) master.getProperty ("p2Freq"), 800.0);
        EXPECT_DOUBLE_EQ ((double) master.getProperty ("p2Mix"), 0.5);
        EXPECT_FALSE (master.hasProperty ("p1Freq"));

        // The other scene's MASTER carried the mark already and is left alone.
        EXPECT_FALSE (live.getChildWithName ("SCENE_E").getChildWithName ("MASTER").hasProperty ("p2Freq"));
    }
}

TEST (PluginState, UnreadableBlocksChangeNothingAndReadableOnesRestore)
{
    juce::ScopedJuceInitialiser_GUI gui;

    StateTestProcessor source;
    makeDistinct (source);
    const auto good = source.save();
    // Skips the 8-byte header and drops the closing zero, 9 bytes in all.
    const auto goodText = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    auto withLength = [&] (juce::uint32 length)
    {
        auto block = good;
        // The second 32-bit word is the announced length. The swap keeps it little-endian on any
        // host, and good itself stays unchanged because block is a copy.
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };

    auto cut = [&] (size_t bytes)
    {
        juce::MemoryBlock block (good.getData(), bytes);
        return block;
    };

    auto wrongMagic = [&]
    {
        auto block = good;
        static_cast<char*> (block.getData())[0] = 'W';
        return block;
    };

    auto nanState = storedState ({paramChild ("mix", "nan"), paramChild ("reactor", "-inf")});
    auto otherRoot = storedState ({paramChild ("mix", 1.0)});
    otherRoot.setProperty ("v13lim", 1, nullptr);

    struct Case
    {
        const char* label;
        juce::MemoryBlock block;
        bool restores;
    };

    // A length that is too large is tolerated as long as the text is complete: the block size
    // minus 8 counts the closing zero too, one more than the text. A length of 0, or one that is
    // negative as a signed int, is refused, and so is text cut off in the middle.
    const std::vector<Case> cases = {
        {"empty", juce::MemoryBlock(), false},
        {"eight bytes", cut (8), false},
        {"header and one byte", cut (9), false},
        {"wrong magic", wrongMagic(), false},
        {"length 0", withLength (0), false},
        {"negative length", withLength (0x80000000u), false},
        {"truncated text", cut (good.getSize() / 2), false},
        {"not XML", wrapText ("this is not a state"), false},
        {"binary noise",
         []
         {
             juce::MemoryBlock block (64);
             juce::Random random (7);
             random.fillBitsRandomly (block.getData(), block.getSize());
             // The first 8 of the 64 random bytes become a valid header announcing the other 56,
             // so the refusal must come from the text and not from the header. The fixed seed
             // gives the same bytes on each run.
             static_cast<juce::uint32*> (block.getData())[0] = juce::ByteOrder::swapIfBigEndian (0x21324356u);
             static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (56u);
             return block;
         }(),
         false},
        {"root ENGINE", wrapTree (engineWith ([] (juce::ValueTree&) {})), false},
        {"root of another type", wrapText ("<?xml version=\"1.0\"?><STATE mix=\"1\"/>"), false},
        {"huge announced length", withLength (0x7fffffffu), true},
        {"length one past the text", withLength ((juce::uint32) good.getSize() - 8), true},
        {"lower-case root", wrapText (goodText.replace ("<PARAMS", "<params").replace ("</PARAMS>", "</params>")),
         true},
        {"NaN values", wrapTree (nanState), true},
    };

    for (const auto& c : cases)
    {
        StateTestProcessor p;
        p.setPlain ("mix", 12.0f);
        p.setPlain ("reactor", 30.0f);
        p.abSlots.read (abTree (1, true));
        // Leaves one undo step and a property that no block contains, so both a wrongly applied
        // and an incomplete restore become visible.
        juce::ValueTree (p.parameters.state).setProperty ("marker", 1, &p.undoManager);
        const auto before = observe (p);

        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        const auto after = observe (p);

        EXPECT_TRUE (p.constructed) << c.label;
        EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMS") << c.label;
        EXPECT_TRUE (std::isfinite (p.raw ("mix")) && std::isfinite (p.raw ("reactor"))) << c.label;

        // The counters start with the fresh processor, so 0 means that a refused block set off
        // neither a sync nor a fade. The one undo step must survive.
        if (!c.restores)
        {
            EXPECT_EQ (after.xml, before.xml) << c.label;
            EXPECT_EQ (after.syncs, 0) << c.label;
            EXPECT_EQ (after.switchFades, 0) << c.label;
            EXPECT_EQ (after.undoSteps, 1) << c.label;
            EXPECT_TRUE (after.abValid) << c.label;
            continue;
        }

        EXPECT_EQ (after.syncs, 1) << c.label;
        EXPECT_EQ (after.undoSteps, 0) << c.label;
        // No accepted block here was given A/B slots, so the slots read before must be gone; the
        // old state is replaced, not merged.
        EXPECT_FALSE (after.abValid) << c.label;
        EXPECT_FALSE (p.parameters.state.hasProperty ("marker")) << c.label;
    }
}

TEST (PluginState, LowerCaseRootRestoresTheSameState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor source;
    makeDistinct (source);
    const auto good = source.save();
    const auto text = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    StateTestProcessor upper, lower;
    restore (upper, good);
    // Only the root tag changes case. The PARAM children do not match "<PARAMS" and keep their
    // spelling.
    restore (lower, wrapText (text.replace ("<PARAMS", "<params").replace ("</PARAMS>", "</params>")));

    EXPECT_EQ (lower.save(), upper.save());
    // Equal saves alone would also result if both restores had failed, so one value is checked
    // against the source.
    EXPECT_NEAR (lower.raw ("reactor"), -37.5f, 1.0e-4f);
}

} // namespace kolvaray
