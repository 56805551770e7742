/*
 * Checks the functions behind the dial's lists: which settings follow the eye, which are linked to
 * macros, and how their values are worded and computed. Most tests build a small scene tree by
 * hand, pass it to eyeMapRows or macroRows, and compare the rows as one compact string, so that
 * order is checked along with content. A row taken this way is then combined with a modulation
 * snapshot to get the value at the moment. The last tests read the same lists from a processor
 * that has loaded the default preset.
 */
#include "ui/engine/dial/DialLists.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ParamCatalog.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/engine/dial/DefaultPresetRig.h"

#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{

    // The chain order is written after initEmptyChannel, so it replaces whatever order the
    // initialisation may have left.
    juce::ValueTree channelWith (const char* type, const juce::String& order)
    {
        juce::ValueTree channel (type);
        initEmptyChannel (channel);
        channel.setProperty (EngineIds::order, order, nullptr);
        return channel;
    }

    juce::ValueTree bandAt (double lo, double hi, int slot, const juce::String& order)
    {
        auto band = channelWith ("BAND", order);
        band.setProperty (EngineIds::lo, lo, nullptr);
        band.setProperty (EngineIds::hi, hi, nullptr);
        band.setProperty (EngineIds::slot, slot, nullptr);
        return band;
    }

    // A juce::ValueTree is a handle to a shared node, so the child reaches the caller's channel
    // although the parameter is passed by value. Nothing is checked or merged here: bad macro
    // numbers and repeated pairs go in as given, which several tests depend on. A void macroNumber
    // leaves out the "m" property altogether.
    void addLink (juce::ValueTree channel, const juce::var& macroNumber, const juce::String& id,
                  const juce::var& amount)
    {
        juce::ValueTree mod ("MOD");

        if (!macroNumber.isVoid())
            mod.setProperty (EngineIds::m, macroNumber, nullptr);

        mod.setProperty (EngineIds::id, id, nullptr);
        mod.setProperty (EngineIds::amt, amount, nullptr);
        channel.appendChild (mod, nullptr);
    }

    // "slot:id" per row, comma-separated.
    std::string idsOf (const std::vector<ui::EyeMapRow>& rows)
    {
        // Keeps the order of the rows: "7:u2Gain,3:u1Gain" differs from the same two rows swapped.
        juce::StringArray ids;

        for (const auto& row : rows)
            ids.add (juce::String (row.bandSlot) + ":" + getParamCatalogEntry (row.catalogIndex).id);

        return ids.joinIntoString (",").toStdString();
    }

    // "slot:id:macro" per row, comma-separated.
    std::string idsOf (const std::vector<ui::MacroRow>& rows)
    {
        // macroIndex counts from 0 and the stored "m" from 1, so a link with m = 3 appears as
        // "m3".
        juce::StringArray ids;

        for (const auto& row : rows)
            ids.add (juce::String (row.bandSlot) + ":" + getParamCatalogEntry (row.catalogIndex).id + ":m" +
                     juce::String (row.macroIndex + 1));

        return ids.joinIntoString (",").toStdString();
    }

    // A MASTER whose UTILITY gain (-40..40 dB) follows the eye from 0 to 24 dB by default, and two bands, given
    // out of order, whose utilities do the same.
    struct SceneRig
    {
        juce::ValueTree scene{"SCENE_D"};
        juce::ValueTree master = channelWith ("MASTER", "u1");
        // This band is appended before the lower one and also has the smaller slot number. Only
        // sorting by frequency puts slot 7 ahead of slot 3, so neither child order nor slot order
        // can pass for it.
        juce::ValueTree upper = bandAt (2000.0, 20000.0, 3, "u1");
        juce::ValueTree lower = bandAt (20.0, 2000.0, 7, "u2");

        SceneRig()
        {
            // Only the end values are stored. The starts and the follow flags are left unset, so
            // the rows made from this rig rest on the defaults.
            master.setProperty ("u1Gain", 24.0, nullptr);
            upper.setProperty ("u1Gain", 12.0, nullptr);
            lower.setProperty ("u2Gain", 6.0, nullptr);
            scene.appendChild (master, nullptr);
            scene.appendChild (upper, nullptr);
            scene.appendChild (lower, nullptr);
        }

        void setMulti (bool multi) { scene.setProperty (EngineIds::multi, multi, nullptr); }
    };

    struct TextCase
    {
        const char* id;
        float value;
        const char* text;
    };

    class DialValueText : public ::testing::TestWithParam<TextCase>
    {
    };

    TEST_P (DialValueText, NamesTheUnitOfItsParameter)
    {
        const auto& c = GetParam();
        const int index = catalogIndexForParam (c.id);
        // Stops an unknown id here, before a negative index reaches the text function.
        ASSERT_GE (index, 0) << c.id;
        EXPECT_EQ (ui::eyeMapValueText (index, c.value), c.text) << c.id;
    }

    // The unit depends on the parameter, not on the number: 0.5 reads "50%" for mix but "0.50 s"
    // for r1Decay. Positive gains carry a plus sign and zero has none. 1250 Hz is shortened to
    // "1.25k Hz" while 440 Hz stays whole, and milliseconds show a decimal for 5.5 and 12.5 but
    // not for 10.
    INSTANTIATE_TEST_SUITE_P (
        DialLists, DialValueText,
        ::testing::Values (TextCase{"mix", 0.5f, "50%"}, TextCase{"gain", 3.5f, "+3.5 dB"},
                           TextCase{"gain", -12.0f, "-12.0 dB"}, TextCase{"gain", 0.0f, "0.0 dB"},
                           TextCase{"e1eq1f", 1250.0f, "1.25k Hz"}, TextCase{"e1eq1f", 440.0f, "440 Hz"},
                           TextCase{"e1eq1q", 0.707f, "0.71"}, TextCase{"e1eq1g", 3.5f, "+3.5 dB"},
                           TextCase{"k1Ratio", 4.0f, "4.0:1"}, TextCase{"f1Env", 2.0f, "2.0 oct"},
                           TextCase{"r1Decay", 0.5f, "0.50 s"}, TextCase{"p1Rate", 1.25f, "1.25 Hz"},
                           TextCase{"p1Spread", 90.4f, "90 deg"}, TextCase{"d1Tone", 0.3f, "0.30"},
                           TextCase{"d1Bias", -0.25f, "-0.25"}, TextCase{"u1Pan", -0.5f, "-50%"},
                           TextCase{"k1Atk", 5.5f, "5.5 ms"}, TextCase{"k1Rel", 150.0f, "150 ms"},
                           TextCase{"g1Hold", 20.0f, "20 ms"}, TextCase{"r1Pre", 12.5f, "12.5 ms"},
                           TextCase{"s1Delay", 10.0f, "10 ms"}, TextCase{"y1Time", 350.0f, "350 ms"},
                           // TRANSIENT's attack is an amount, and only the DELAY's "Time" is a time.
                           TextCase{"t1Atk", 0.3f, "30%"}, TextCase{"o1Time", 0.5f, "50%"},
                           TextCase{"f1Freq", 4000.0f, "4.00k Hz"}, TextCase{"u1Gain", 13.2f, "+13.2 dB"}));

    TEST (DialLists, SceneAmountReadsMissingAndBrokenValuesAsTheFallback)
    {
        juce::ValueTree scene ("SCENE_D");
        EXPECT_EQ (ui::sceneAmount (scene, EngineIds::core, 1.0f), 1.0f);
        // An invalid tree, not just a missing property, also has to give the fallback.
        EXPECT_EQ (ui::sceneAmount ({}, EngineIds::core, 0.5f), 0.5f);

        scene.setProperty (EngineIds::core, 1.8, nullptr);
        EXPECT_FLOAT_EQ (ui::sceneAmount (scene, EngineIds::core, 1.0f), 1.8f) << "shown as stored, not clamped";

        // The property exists and holds a number here, so testing for its presence is not enough
        // to reach the fallback.
        scene.setProperty (EngineIds::core, std::nan (""), nullptr);
        EXPECT_EQ (ui::sceneAmount (scene, EngineIds::core, 1.0f), 1.0f);
    }

    // Here 250 pixels cover 0..1.5, so one pixel is worth 0.006. One pixel from 1.0 gives 1.006,
    // stored as 1.01. Two fine pixels from 0.5 give 0.5024, which rounds back to 0.5, so a very
    // small fine drag changes nothing.
    TEST (DialLists, AmountAfterDragCoversTheRangeInItsPixelsAndStepsInHundredths)
    {
        struct Case
        {
            float start, pixels, fine;
            double expected;
        };

        for (const auto& c :
             {Case{0.0f, 250.0f, 1.0f, 1.5}, Case{0.0f, 250.0f, 0.2f, 0.3}, Case{1.8f, 1.0f, 1.0f, 1.5},
              Case{1.0f, -1000.0f, 1.0f, 0.0}, Case{1.0f, 1.0f, 1.0f, 1.01}, Case{0.5f, 2.0f, 0.2f, 0.5}})
            EXPECT_EQ (ui::amountAfterDrag (c.start, c.pixels, 250.0f, 1.5f, c.fine), c.expected)
                << c.start << " + " << c.pixels << " px x " << c.fine;
    }

    // The rig starts with no "multi" property, which counts as single-band. Switching it selects
    // between the master and the bands without removing anything from the tree: the master's link
    // disappears from the list in multiband and is back once multi is false. Slot 20 stands for
    // the master in the rows.
    TEST (DialLists, SingleBandSceneListsOnlyItsMasterAndMultibandOnlyItsBandsByFrequency)
    {
        SceneRig rig;
        EXPECT_EQ (idsOf (ui::eyeMapRows (rig.scene)), "20:u1Gain");

        rig.setMulti (true);
        EXPECT_EQ (idsOf (ui::eyeMapRows (rig.scene)), "7:u2Gain,3:u1Gain");

        addLink (rig.master, 1, "u1Gain", 0.5);
        addLink (rig.upper, 2, "u1Gain", 0.5);
        addLink (rig.lower, 3, "u2Gain", 0.5);
        EXPECT_EQ (idsOf (ui::macroRows (rig.scene)), "7:u2Gain:m3,3:u1Gain:m2");

        rig.setMulti (false);
        EXPECT_EQ (idsOf (ui::macroRows (rig.scene)), "20:u1Gain:m1");
    }

    TEST (DialLists, ARowHoldsTheStartAndTheStoredEndOfItsLink)
    {
        SceneRig rig;
        const auto rows = ui::eyeMapRows (rig.scene);
        // Ends the test before rows[0] is read from an empty list.
        ASSERT_EQ (rows.size(), 1u);
        EXPECT_EQ (rows[0].start, 0.0f);
        EXPECT_EQ (rows[0].end, 24.0f);
        EXPECT_EQ (rows[0].link.endValue, 24.0f);
        EXPECT_TRUE (rows[0].link.followsEye);
    }

    // The two lists treat a disabled channel differently: the eye map drops its rows, but the
    // macro link remains, with m = 4 reported as index 3.
    TEST (DialLists, ChannelThatIsOffMovesNothingButKeepsItsMacroLinksListed)
    {
        SceneRig rig;
        addLink (rig.master, 4, "u1Gain", -0.25);
        rig.master.setProperty (EngineIds::on, false, nullptr);

        EXPECT_TRUE (ui::eyeMapRows (rig.scene).empty());
        const auto macros = ui::macroRows (rig.scene);
        ASSERT_EQ (macros.size(), 1u);
        EXPECT_EQ (macros[0].macroIndex, 3);
        EXPECT_EQ (macros[0].amount, -0.25f);
        // ValueTree equality means the same underlying node, so the row has to refer to the live
        // channel and not to a copy of it.
        EXPECT_EQ (macros[0].channel, rig.master);
    }

    TEST (DialLists, SettingThatDoesNotReallyMoveIsNotListed)
    {
        SceneRig rig;
        // 0.1 % of the gain's 80 dB is 0.08 dB.
        rig.master.setProperty ("u1Gain_s", 23.95, nullptr);
        // The gain would move from 23.95 to 24, which is 0.05 dB and under the threshold.
        EXPECT_TRUE (ui::eyeMapRows (rig.scene).empty());

        // Now the move is 0.1 dB, just over 0.08, so the row appears.
        rig.master.setProperty ("u1Gain_s", 23.9, nullptr);
        EXPECT_EQ (ui::eyeMapRows (rig.scene).size(), 1u);
    }

    // The rig stored u1Gain before mix and gain were set, yet it is listed last, so the order does
    // not follow the order of writing. "_f" turns following on and "_s" holds the start: mix runs
    // from 1.0 to 0.4 and gain from 0 to -6 dB.
    TEST (DialLists, ChannelMixAndGainRowsComeFirst)
    {
        SceneRig rig;
        rig.master.setProperty ("mix", 0.4, nullptr);
        rig.master.setProperty ("mix_f", true, nullptr);
        rig.master.setProperty ("mix_s", 1.0, nullptr);
        rig.master.setProperty ("gain", -6.0, nullptr);
        rig.master.setProperty ("gain_f", true, nullptr);
        rig.master.setProperty ("gain_s", 0.0, nullptr);

        const auto rows = ui::eyeMapRows (rig.scene);
        EXPECT_EQ (idsOf (rows), "20:mix,20:gain,20:u1Gain");
        ASSERT_EQ (rows.size(), 3u);
        EXPECT_EQ (ui::eyeMapValueText (rows[0].catalogIndex, rows[0].start), "100%");
        EXPECT_EQ (ui::eyeMapValueText (rows[1].catalogIndex, rows[1].end), "-6.0 dB");
    }

    // The master's order holds only "u1", so a stored u2Gain of 30 dB adds no eye row, while a
    // macro link to the same parameter is listed. Being in the chain matters to the first list and
    // not to the second.
    TEST (DialLists, ComponentOutOfTheChainMovesNothing)
    {
        SceneRig rig;
        rig.master.setProperty ("u2Gain", 30.0, nullptr); // d2 is in no chain
        EXPECT_EQ (idsOf (ui::eyeMapRows (rig.scene)), "20:u1Gain");

        addLink (rig.master, 1, "u2Gain", 0.5); // a link stays listed while its component is out of the chain
        EXPECT_EQ (idsOf (ui::macroRows (rig.scene)), "20:u2Gain:m1");
    }

    // Of thirteen links three are kept: the macro number has to lie in 1..8 and the id has to name
    // a continuous parameter. The survivors stay in child order, so u1Gain comes before mix and
    // gain here, unlike in the eye map.
    TEST (DialLists, LinksToNoMacroOfTheEightOrToNoContinuousParameterAreSkipped)
    {
        SceneRig rig;
        addLink (rig.master, 0, "u1Gain", 0.5);
        addLink (rig.master, 9, "u1Gain", 0.5);
        addLink (rig.master, -3, "u1Gain", 0.5);
        addLink (rig.master, 1000000, "u1Gain", 0.5);
        // NaN has to be caught before it is used as an integer, because converting it to int is
        // undefined in C++.
        addLink (rig.master, std::nan (""), "u1Gain", 0.5);
        addLink (rig.master, "seven", "u1Gain", 0.5);
        addLink (rig.master, {}, "u1Gain", 0.5); // no "m": the engine reads no macro
        addLink (rig.master, 2, "d1Algo", 0.5);  // a choice
        addLink (rig.master, 2, "d1", 0.5);
        addLink (rig.master, 2, "zz", 0.5);
        addLink (rig.master, 8, "u1Gain", 0.5);
        addLink (rig.master, 1, "mix", 0.5);
        addLink (rig.master, 1, "gain", 0.5);

        const auto rows = ui::macroRows (rig.scene);
        EXPECT_EQ (idsOf (rows), "20:u1Gain:m8,20:mix:m1,20:gain:m1");
        ASSERT_EQ (rows.size(), 3u);
        EXPECT_EQ (rows[1].catalogIndex, 0);
        EXPECT_EQ (rows[2].catalogIndex, 1);
    }

    // Amounts are limited, so 3.0 becomes 1.0, and NaN becomes 0 while its row stays. When a macro
    // and parameter pair occurs twice, the later child wins and keeps its own place: macro 1 is
    // listed last with -0.6, and the 0.3 is dropped.
    TEST (DialLists, MacroRowShowsTheAmountTheEngineApplies)
    {
        SceneRig rig;
        addLink (rig.master, 1, "u1Gain", 0.3);
        addLink (rig.master, 2, "u1Gain", 3.0);
        addLink (rig.master, 3, "u1Gain", std::nan (""));
        addLink (rig.master, 1, "u1Gain", -0.6); // the second child of a pair: the one the engine reads

        const auto rows = ui::macroRows (rig.scene);
        EXPECT_EQ (idsOf (rows), "20:u1Gain:m2,20:u1Gain:m3,20:u1Gain:m1");
        ASSERT_EQ (rows.size(), 3u);
        EXPECT_EQ (rows[0].amount, 1.0f);
        EXPECT_EQ (rows[1].amount, 0.0f);
        EXPECT_EQ (rows[2].amount, -0.6f);
    }

    TEST (DialLists, NowFollowsTheEyeOnTheEditedSideAndAddsTheMacros)
    {
        SceneRig rig;
        addLink (rig.master, 2, "u1Gain", 0.25);
        const auto rows = ui::eyeMapRows (rig.scene);
        ASSERT_EQ (rows.size(), 1u);

        ui::ModulationSnapshot snapshot; // SCENE_D edited
        struct Case
        {
            float eye, macro2;
            float expected;
        };

        // On the DESTROY side the eye counts from 0 to -1: at -0.5 the gain is halfway to 24 dB,
        // and positive positions leave it at the start. Macro 2 is added on top, so eye -1 with
        // the macro at 0.25 gives 24 + 10 = 34 dB, and with the macro at 1 the sum of 64 is cut to
        // 40.
        for (const auto& c :
             {Case{0.0f, 0.0f, 0.0f}, Case{-1.0f, 0.0f, 24.0f}, Case{-0.5f, 0.0f, 12.0f}, Case{1.0f, 0.0f, 0.0f},
              Case{1.0f, 1.0f, 40.0f}, Case{-1.0f, 0.25f, 34.0f}, Case{-1.0f, 1.0f, 40.0f}})
        {
            snapshot.eye = c.eye;
            snapshot.macroValues[1] = c.macro2;
            // A macro at 1 adds 0.25 x the gain's 80 dB x the channel's macro range ("mr2": 2), clamped to 40 dB.
            EXPECT_NEAR (ui::eyeMapNowValue (rows[0], &snapshot), c.expected, 1.0e-4f) << c.eye << ", " << c.macro2;
        }

        snapshot.destroySide = false;
        snapshot.eye = 1.0f;
        // The loop left this macro at 1. Without the reset it would add 40 dB and hide the eye's
        // own 24.
        snapshot.macroValues[1] = 0.0f;
        EXPECT_EQ (ui::eyeMapNowValue (rows[0], &snapshot), 24.0f) << "the ENHANCE side is edited now";
        // With no snapshot the value is the start of the row.
        EXPECT_EQ (ui::eyeMapNowValue (rows[0], nullptr), 0.0f);
    }

    // Both counts are printed even when one of them is zero.
    TEST (DialLists, HiddenRowsText)
    {
        EXPECT_EQ (ui::hiddenRowsText (0, 18), "0 ABOVE, 18 BELOW  -  SCROLL TO SEE THEM");
        EXPECT_EQ (ui::hiddenRowsText (18, 0), "18 ABOVE, 0 BELOW  -  SCROLL TO SEE THEM");
    }

    class DialListsOfPreset : public testing::UiTest
    {
    protected:
        // The helper also runs the engine sync that the load schedules, so the scenes are settled
        // before a test reads them.
        void SetUp() override { testing::loadDefaultPreset (processor); }

        KolvaRayProcessor processor;
    };

    TEST_F (DialListsOfPreset, EyeMapOfTheDestroySideStartsAtTheCleanPointAndEndsAtTheStoredValues)
    {
        const auto rows = ui::eyeMapRows (processor.getScene (0));
        ASSERT_FALSE (rows.empty());

        const auto& clipInput = rows.front();
        EXPECT_EQ (getParamCatalogEntry (clipInput.catalogIndex).id, "c1Input");
        EXPECT_EQ (getParamCatalogEntry (clipInput.catalogIndex).label, "CLIP INPUT");
        EXPECT_EQ (ui::eyeMapValueText (clipInput.catalogIndex, clipInput.start), "0.0 dB");
        EXPECT_EQ (ui::eyeMapValueText (clipInput.catalogIndex, clipInput.end), "+20.0 dB");

        // Slot 20 in every row shows that this side lists only its master, and a row with equal
        // ends would mean that a setting which does not move had been listed.
        for (const auto& row : rows)
        {
            EXPECT_EQ (row.bandSlot, 20);
            EXPECT_GT (std::abs (row.end - row.start), 0.0f);
        }
    }

    TEST_F (DialListsOfPreset, MacrosOfBothSidesListTheirLinksInTreeOrder)
    {
        const auto destroy = ui::macroRows (processor.getScene (0));
        const auto enhance = ui::macroRows (processor.getScene (1));

        // Guards the two indexed reads below. The preset may hold more links than these, so only
        // the leading rows are compared.
        ASSERT_GE (destroy.size(), 2u);
        EXPECT_EQ (idsOf ({destroy[0], destroy[1]}), "20:c1Input:m1,20:c1Mix:m1");
        EXPECT_FLOAT_EQ (destroy[0].amount, 0.3f);
        EXPECT_EQ (destroy[0].channel, processor.getScene (0).getChildWithName ("MASTER"));

        ASSERT_FALSE (enhance.empty());
        EXPECT_EQ (idsOf ({enhance[0]}), "20:d1Drive:m1");
        EXPECT_FLOAT_EQ (enhance[0].amount, 0.45f);
    }

} // namespace
} // namespace kolvaray
