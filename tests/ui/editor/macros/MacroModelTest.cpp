/*
 * Checks the functions that read macro links, names and masks out of the engine tree, using
 * hand-built trees and no processor or window. The stored values are deliberately awkward, such as
 * NaN, huge numbers, text and absent properties, because a state can hold any of them and the
 * readers must still return something in range. Two ways of counting meet here: links and names
 * count macros from 1 to 8, while function arguments and mask bits count from 0. Each test builds
 * its own trees, so no state passes from one test to another.
 */
#include "ui/editor/macros/MacroModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    using ui::collectTargets;

    // Takes the macro number and the amount as juce::var, so a test can store text, NaN or nothing
    // where a number belongs.
    juce::ValueTree link (const juce::var& m, const juce::String& id, const juce::var& amount = 0.5)
    {
        juce::ValueTree mod ("MOD");
        mod.setProperty ("m", m, nullptr);
        mod.setProperty ("id", id, nullptr);
        mod.setProperty ("amt", amount, nullptr);
        return mod;
    }

    // A void low edge leaves the property out altogether, which is a different case from storing
    // 0.
    juce::ValueTree band (int slot, const juce::var& lo)
    {
        juce::ValueTree b ("BAND");
        b.setProperty ("slot", slot, nullptr);

        if (!lo.isVoid())
            b.setProperty ("lo", lo, nullptr);

        return b;
    }

    // An ENGINE tree with both scenes and their MASTER channels.
    struct Engine
    {
        // A juce::ValueTree is a handle to a shared node. The members below and the engine's
        // children are therefore the same nodes, and a link added to masterD shows up when the
        // engine is searched.
        juce::ValueTree engine{"ENGINE"};
        juce::ValueTree sceneD{"SCENE_D"}, sceneE{"SCENE_E"};
        juce::ValueTree masterD{"MASTER"}, masterE{"MASTER"};

        Engine()
        {
            engine.appendChild (sceneD, nullptr);
            engine.appendChild (sceneE, nullptr);
            sceneD.appendChild (masterD, nullptr);
            sceneE.appendChild (masterE, nullptr);
        }

        // Taking the scene by value still changes the caller's tree, because the copy refers to
        // the same node. The returned band can likewise be given links after it has been added.
        juce::ValueTree addBand (juce::ValueTree scene, int slot, const juce::var& lo)
        {
            auto b = band (slot, lo);
            scene.appendChild (b, nullptr);
            return b;
        }
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    TEST (MacroModel, LinksNameAMacroOnlyByANumberFromOneToEight)
    {
        // A result of 0 means "no macro". Fractions are cut off, so 2.7 gives 2, and text is read
        // as a number where it holds one. NaN, infinity and 1.0e12 don't fit an int, so they have
        // to be turned away before any conversion.
        const struct
        {
            juce::var m;
            int number;
        } cases[] = {{1, 1},   {8, 8},   {0, 0},   {9, 0},      {-1, 0},      {2.7, 2},        {"3", 3},
                     {"x", 0}, {nan, 0}, {inf, 0}, {1.0e12, 0}, {-1.0e12, 0}, {juce::var(), 0}};

        for (const auto& c : cases)
            EXPECT_EQ (ui::macroNumberOfLink (link (c.m, "gain")), c.number) << c.m.toString();
    }

    TEST (MacroModel, UsedMaskHasABitPerLinkedMacroInEitherScene)
    {
        Engine e;
        auto bandE = e.addBand (e.sceneE, 0, 200.0);
        e.masterD.appendChild (link (1, "gain"), nullptr);
        bandE.appendChild (link (7, "d1Drive"), nullptr);
        e.masterE.appendChild (link (3, "mix"), nullptr);
        e.masterE.appendChild (juce::ValueTree ("X"), nullptr);
        // Macro n sets bit n - 1: macros 1, 3 and 7 give 1 + 4 + 64. The child of type "X" is no
        // link and adds nothing.
        EXPECT_EQ (ui::usedMacroMask (e.engine), 0b1000101);

        // A stored state with numbers outside 1..8 adds nothing and reads nothing past the eight macros.
        for (const auto& bad : {juce::var (0), juce::var (9), juce::var (64), juce::var (-3), juce::var (nan),
                                juce::var (1.0e12), juce::var ("many")})
            e.masterD.appendChild (link (bad, "gain"), nullptr);

        // Bad numbers have to be dropped before they become a bit position, since shifting an int
        // by a negative amount or by its width or more is undefined in C++.
        EXPECT_EQ (ui::usedMacroMask (e.engine), 0b1000101);
        EXPECT_EQ (ui::usedMacroMask (juce::ValueTree ("ENGINE")), 0);
        EXPECT_EQ (ui::usedMacroMask (juce::ValueTree()), 0);
    }

    TEST (MacroModel, AliveMaskKeepsEightBitsAndDefaultsToTheFirstFour)
    {
        // A stored 0 is a real answer, no macros shown, and must not be mistaken for an absent
        // value, which gives 15. Higher bits are cut off: 259 leaves 3, and -1, with all bits set,
        // leaves 255. NaN counts as absent.
        const struct
        {
            juce::var stored;
            int mask;
        } cases[] = {{juce::var(), 15}, {0, 0}, {31, 31}, {255, 255}, {256 + 3, 3}, {-1, 255}, {nan, 15}, {"7", 7}};

        for (const auto& c : cases)
        {
            juce::ValueTree engine ("ENGINE");

            if (!c.stored.isVoid())
                engine.setProperty ("macrosAlive", c.stored, nullptr);

            EXPECT_EQ (ui::macrosAliveMask (engine), c.mask) << c.stored.toString();
        }
    }

    TEST (MacroModel, LowestClearMacro)
    {
        // The result is a zero-based index, or -1 when all eight bits are set. Bits above the
        // eighth don't count: 0x1FF is full, while 0x100 has its first macro free.
        const struct
        {
            int mask, lowest;
        } cases[] = {{0, 0}, {15, 4}, {0b1011, 2}, {127, 7}, {255, -1}, {0x1FF, -1}, {0x100, 0}};

        for (const auto& c : cases)
            EXPECT_EQ (ui::lowestClearMacro (c.mask), c.lowest) << c.mask;
    }

    TEST (MacroModel, DisplayNamesAndRenames)
    {
        juce::ValueTree engine ("ENGINE");
        engine.setProperty ("m2Name", "BITE", nullptr);
        engine.setProperty ("m4Name", "   ", nullptr);

        EXPECT_EQ (ui::macroDisplayName (engine, 0), "M1");
        EXPECT_EQ (ui::macroDisplayName (engine, 1), "BITE");
        EXPECT_EQ (ui::macroDisplayName (engine, 3), "M4") << "a blank stored name shows the default";
        // An invalid tree still gives a default name, so callers needn't check the tree first.
        EXPECT_EQ (ui::macroDisplayName (juce::ValueTree(), 7), "M8");
        EXPECT_EQ (ui::macroNameId (2).toString(), "m3Name");

        // Spaces at the ends go, letters become capitals and at most eight characters stay. If
        // nothing is left, the default name for the index is used: "" at index 2 becomes "M3".
        // Eight letters exactly are kept whole.
        const struct
        {
            const char* typed;
            int index;
            const char* stored;
        } renames[] = {{"super wide macro", 0, "SUPER WI"},
                       {"  bite ", 1, "BITE"},
                       {"", 2, "M3"},
                       {"     ", 7, "M8"},
                       {"abcdefgh", 3, "ABCDEFGH"}};

        for (const auto& r : renames)
            EXPECT_EQ (ui::macroNameFromInput (r.typed, r.index), r.stored) << r.typed;
    }

    TEST (MacroModel, BandsAreNumberedByTheirLowEdgeNotTheirSlot)
    {
        Engine e;
        // Tree order: slot 0 at 2 kHz, slot 1 at 100 Hz, slot 2 at 600 Hz, slot 3 without "lo", slot 4 at a
        // NaN edge, slot 5 tied with slot 2.
        const auto high = e.addBand (e.sceneD, 0, 2000.0);
        const auto low = e.addBand (e.sceneD, 1, 100.0);
        const auto mid = e.addBand (e.sceneD, 2, 600.0);
        const auto noLo = e.addBand (e.sceneD, 3, {});
        const auto nanLo = e.addBand (e.sceneD, 4, nan);
        const auto tied = e.addBand (e.sceneD, 5, 600.0);

        // Missing and NaN edges read as 0 and come first, in tree order; ties keep tree order.
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, noLo), 1);
        // NaN compares false with everything, so it has no consistent place in an ordering.
        // Reading it as 0 gives the band a fixed rank.
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, nanLo), 2);
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, low), 3);
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, mid), 4);
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, tied), 5);
        // First in the tree and in slot 0, yet numbered last, because 2000 is the highest edge.
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, high), 6);

        // Band numbers start at 1, which leaves 0 to mean "not a band of this scene".
        EXPECT_EQ (ui::bandNumberOf (e.sceneD, e.masterD), 0);
        EXPECT_EQ (ui::bandNumberOf (e.sceneE, high), 0) << "a band of another scene";
    }

    TEST (MacroModel, TargetsAreLabelledBySceneChannelAndParameter)
    {
        Engine e;
        // The higher band is added first on purpose. Targets are listed in tree order but numbered
        // by frequency, so "BAND 2" comes before "BAND 1" in the result.
        auto upper = e.addBand (e.sceneE, 0, 3000.0);
        auto lower = e.addBand (e.sceneE, 1, 80.0);
        // A link to an unknown parameter is still listed, with "?" as its name, so it isn't hidden
        // from whoever uses the list.
        e.masterD.appendChild (link (3, "nonsense"), nullptr);
        e.masterD.appendChild (link (3, "d1Drive"), nullptr);
        e.masterD.appendChild (link (4, "mix"), nullptr);
        upper.appendChild (link (3, "gain"), nullptr);
        lower.appendChild (link (3, "mix"), nullptr);

        const auto targets = collectTargets (e.engine, 2);
        ASSERT_EQ (targets.size(), 4u);
        EXPECT_EQ (targets[0].label, "DESTROY MASTER - ?");
        EXPECT_EQ (targets[1].label, "DESTROY MASTER - DISTORT DRIVE");
        EXPECT_EQ (targets[2].label, "ENHANCE BAND 2 - CHANNEL GAIN") << "the first BAND child lies above the other";
        EXPECT_EQ (targets[3].label, "ENHANCE BAND 1 - CHANNEL BLEND");

        // Comparing juce::ValueTree objects checks that they are the same node. A target must
        // refer to the tree's own channel and link, as an edit made to a copy would never reach
        // the engine.
        EXPECT_EQ (targets[2].channel, upper);
        EXPECT_EQ (targets[2].link, upper.getChild (0));
        EXPECT_EQ (collectTargets (e.engine, 3).size(), 1u);
        EXPECT_TRUE (collectTargets (e.engine, 0).empty());
    }

    TEST (MacroModel, TargetsSkipLinksWithAMacroOutsideOneToEight)
    {
        Engine e;

        for (const auto& bad : {juce::var (0), juce::var (9), juce::var (-1), juce::var (nan), juce::var (1.0e12)})
            e.masterD.appendChild (link (bad, "gain"), nullptr);

        // One valid link among the bad ones, so the loop below must find it at index 7 and nothing
        // anywhere else.
        e.masterD.appendChild (link (8, "gain"), nullptr);

        for (int index = 0; index < 8; ++index)
            EXPECT_EQ (collectTargets (e.engine, index).size(), index == 7 ? 1u : 0u) << index;

        EXPECT_TRUE (collectTargets (e.engine, 8).empty()) << "no macro 9";
        // Index -1 would stand for macro number 0, the number that unusable links read as. Without
        // a range check on the index, those links would be returned here.
        EXPECT_TRUE (collectTargets (e.engine, -1).empty());
    }

    TEST (MacroModel, LinkAmountsStartWithinTheBar)
    {
        // Amounts are held within -1 and 1, so 3.0 gives 1. NaN and a missing amount both read as
        // 0.
        const struct
        {
            juce::var stored;
            float amount;
        } cases[] = {{0.5, 0.5f}, {-0.25, -0.25f}, {3.0, 1.0f}, {-3.0, -1.0f}, {nan, 0.0f}, {juce::var(), 0.0f}};

        for (const auto& c : cases)
        {
            auto mod = link (1, "gain");
            // link() fills in 0.5 by default. Removing it first makes the void case a link that
            // truly has no amount.
            mod.removeProperty ("amt", nullptr);

            if (!c.stored.isVoid())
                mod.setProperty ("amt", c.stored, nullptr);

            EXPECT_FLOAT_EQ (ui::linkAmountOf (mod), c.amount) << c.stored.toString();
        }
    }

} // namespace
} // namespace kolvaray
