/*
 * Checks the amp card against its stored properties, its layout and a running audio chain. Most
 * tests build a card on a value tree whose properties begin with the slot prefix a1, change the
 * tree or a control, and read the card's fields. The layout tests call ampCardLayout directly and
 * compare rectangles. The desktop tests host the card in a window, where pointer gestures have to
 * leave a single undo step. Where audio is involved, the test runs the blocks and calls the timer
 * callback itself, so that capturing and reading alternate in a known order.
 */
#include "ui/cards/drive/AmpCard.h"

#include "../CardTestRig.h"
#include "dsp/drive/DriveTables.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/drive/AmpRandom.h"
#include "ui/cards/framework/CardFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace kolvaray::ui
{
namespace
{
    constexpr int designWidth = 720;
    constexpr int designHeight = 400;

    class AmpCardTest : public testing::UiTest
    {
    protected:
        // Cards are given its address, so it lives in the fixture, which outlasts the cards a test
        // builds.
        Palette palette;
    };

    std::unique_ptr<AmpCard> makeAmpCard (const Palette& palette, juce::ValueTree channel, LiveSource source = {})
    {
        // Copies of a juce::ValueTree share one state, so the tree moved into the card and the one
        // the test keeps are the same data: a property set by the test is there for the card to
        // read, and the card's changes show in the test's tree.
        auto card = std::make_unique<AmpCard> (&palette, std::move (source), "a1");
        card->setSlotState (std::move (channel));
        card->setSize (designWidth, designHeight);
        return card;
    }

    TEST_F (AmpCardTest, TheFactoryBuildsItForAnAmpSlot)
    {
        const juce::ValueTree channel ("MASTER");
        auto holder = makeCard (&palette, "a1", {}, channel);
        ASSERT_NE (holder, nullptr);
        // The factory hands out a holder with the card inside, so the type to look for is the
        // holder's, CardOf<AmpCard>.
        EXPECT_NE (dynamic_cast<CardOf<AmpCard>*> (holder.get()), nullptr);
    }

    TEST_F (AmpCardTest, CharacterIsLabelledByTheModel)
    {
        struct Case
        {
            juce::var model;
            const char* label;
        };

        // A model that was never stored reads as model 0. A negative index has to give a label as
        // well: -4 shows that of model 0. The label of 21 is the same as that of 14.
        for (const auto& c : {Case{{}, "BIAS"}, Case{0, "BIAS"}, Case{3, "PRESENCE"}, Case{9, "CROSSOVER"},
                              Case{14, "BITE"}, Case{21, "BITE"}, Case{-4, "BIAS"}})
        {
            juce::ValueTree channel ("MASTER");
            // A void model is not written at all, so the first case tests a missing property and
            // not one holding an empty value.
            if (!c.model.isVoid())
                channel.setProperty ("a1Model", c.model, nullptr);

            const auto card = makeAmpCard (palette, channel);
            EXPECT_EQ (card->characterCaption, juce::String (c.label)) << c.model.toString();
        }

        // A model chosen later relabels it, whether by the chooser or by the tree (undo, presets).
        juce::ValueTree channel ("MASTER");
        const auto card = makeAmpCard (palette, channel);
        // The caption is compared right after the choice, without a tick in between.
        card->modelChooser.setIndex (9);
        EXPECT_EQ (card->characterCaption, "CROSSOVER");
    }

    TEST_F (AmpCardTest, KnobTextsReadTheirUnits)
    {
        juce::ValueTree channel ("MASTER");
        const auto card = makeAmpCard (palette, channel);

        struct Case
        {
            Knob* knob;
            float value;
            const char* text;
        };

        // LOW KEEP switches to a number at 40, so 39.9 still reads OFF. Frequencies are cut to
        // whole hertz, 120.7 giving 120, whereas decibels are rounded to one decimal, -3.26 giving
        // -3.3. CHARACTER and MIX are stored as fractions and shown as percentages.
        for (const auto& c : {Case{&card->lowKeepKnob, 0.0f, "OFF"}, Case{&card->lowKeepKnob, 39.9f, "OFF"},
                              Case{&card->lowKeepKnob, 40.0f, "40 Hz"}, Case{&card->lowKeepKnob, 120.7f, "120 Hz"},
                              Case{&card->lowKeepKnob, 250.0f, "250 Hz"}, Case{&card->gainKnob, 6.0f, "6.0 dB"},
                              Case{&card->outKnob, -3.26f, "-3.3 dB"}, Case{&card->characterKnob, 0.5f, "50%"},
                              Case{&card->mixKnob, 1.0f, "100%"}, Case{&card->spreadDelayKnob, 12.0f, "12.0 ms"}})
            EXPECT_EQ (c.knob->valueText (c.value), juce::String (c.text)) << c.value;
    }

    TEST_F (AmpCardTest, ChoosersListEveryModelAndCabinetOnceUnderTheirGroups)
    {
        // A set drops duplicates, so a size equal to the number of positions proves that no entry
        // appears twice.
        std::set<int> models, cabinets;
        for (int p = 0; p < numAmpModels; ++p)
            models.insert (ampModelAtPosition (p));
        EXPECT_EQ ((int) models.size(), numAmpModels);
        // A menu position is not the stored index: position 9 holds model 13. Code that stores a
        // choice or looks one up has to go through this mapping.
        EXPECT_EQ (ampModelAtPosition (9), 13) << "the bass models follow BASS TUBE";

        juce::StringArray groups;
        for (int p = 0; p < numCabinets; ++p)
        {
            const int c = cabinetAtPosition (p);
            cabinets.insert (c);
            // A name is added only where the group changes from one position to the next, so a
            // group split over two places in the menu would appear twice in the joined text.
            if (groups.isEmpty() || groups[groups.size() - 1] != cabinetGroup (c))
                groups.add (cabinetGroup (c));
        }

        EXPECT_EQ ((int) cabinets.size(), numCabinets);
        EXPECT_EQ (groups.joinIntoString (","), "DIRECT,CABINET,DEVICE,SPRING,SPACE")
            << "each group is one section of the menu";
        EXPECT_EQ (cabinetName (0), "NO CAB (DI)");
        EXPECT_EQ (cabinetName (99), cabinetName (31)) << "indexes clamp";

        // RANDOM picks from the speaker cabinets exactly.
        std::set<int> speakers;
        // The expected set comes from the group names, so a cabinet added to that group must also
        // enter the pick list. Comparing sets leaves the list's order out of it. cabinetPickList()
        // is called twice to form one range, so it has to return the same container both times.
        for (int c = 0; c < numCabinets; ++c)
            if (cabinetGroup (c) == "CABINET")
                speakers.insert (c);
        EXPECT_EQ (speakers, std::set<int> (cabinetPickList().begin(), cabinetPickList().end()));
    }

    TEST_F (AmpCardTest, SpreadAddsTwoKnobsAndLaysTheTenOutFivePerRow)
    {
        struct Case
        {
            bool spread;
            int knobs, rows, perRow;
        };

        // Without spread, eight knobs share one row; the two more that spread brings do not extend
        // it but split all ten into two rows of five.
        for (const auto& c : {Case{false, 8, 1, 8}, Case{true, 10, 2, 5}})
        {
            const auto l = ampCardLayout (designWidth, designHeight, c.spread, false, 40.0f);
            ASSERT_EQ ((int) l.knobs.size(), c.knobs);

            // Cells of one row share their top edge, so the number of distinct tops is the number
            // of rows.
            std::set<int> rows;
            for (const auto& cell : l.knobs)
                rows.insert (cell.getY());
            EXPECT_EQ ((int) rows.size(), c.rows);
            // Counts the cells level with the last one, which gives the length of the bottom row:
            // all 8 without spread, 5 with it.
            EXPECT_EQ (std::count_if (l.knobs.begin(), l.knobs.end(),
                                      [&] (auto cell) { return cell.getY() == l.knobs.back().getY(); }),
                       c.perRow);
            EXPECT_EQ (l.knobs.back().getBottom(), designHeight);
            EXPECT_LE (l.body.getBottom() + 8, l.knobs.front().getY()) << "the body ends above the knobs";
        }

        // The card follows its SPREAD property.
        juce::ValueTree channel ("MASTER");
        const auto card = makeAmpCard (palette, channel);
        EXPECT_FALSE (card->spreadWidthKnob.isVisible());
        channel.setProperty ("a1Spread", true, nullptr);
        // The property was written without a click, so the toggle's handler is called by hand to
        // make the card pick up the new value and lay itself out again.
        card->spreadToggle.onChange();
        EXPECT_TRUE (card->spreadWidthKnob.isVisible());
        EXPECT_TRUE (card->spreadDelayKnob.isVisible());
        EXPECT_EQ (card->spreadDelayKnob.getY(), card->lowKeepKnob.getY()) << "the second row: LOW KEEP and spread";
        // GAIN stays in the upper row while LOW KEEP moves down, so their tops differ only while
        // spread is on.
        EXPECT_LT (card->gainKnob.getY(), card->lowKeepKnob.getY());
        channel.setProperty ("a1Spread", false, nullptr);
        card->spreadToggle.onChange();
        EXPECT_FALSE (card->spreadDelayKnob.isVisible());
        EXPECT_EQ (card->gainKnob.getY(), card->lowKeepKnob.getY()) << "back to one row";
    }

    TEST_F (AmpCardTest, HeaderAndPlotPartsDoNotOverlap)
    {
        for (const bool popupShown : {false, true})
        {
            const auto l = ampCardLayout (designWidth, designHeight, false, popupShown, 40.0f);
            const auto card = juce::Rectangle<int> (designWidth, designHeight);

            EXPECT_EQ (l.header.getHeight(), 36);
            // The choosers get a lower limit with the popup open, leaving more of the header to
            // the popup.
            EXPECT_LE (l.chooserWidth, popupShown ? 200 : 260);
            EXPECT_FALSE (l.modelChooser.intersects (l.cabChooser));
            // The popup covers the header too, so its inset has to clear both choosers: with a
            // chooser width of 200 it is 2 * 200 + 16 = 416.
            EXPECT_EQ (l.popupLeftInset, 2 * l.chooserWidth + 16);
            EXPECT_EQ (l.popup, l.header.getUnion (l.body));

            if (popupShown)
            {
                // With the popup open there is no room for these two, and the layout says so with
                // empty rectangles.
                EXPECT_TRUE (l.spreadToggle.isEmpty());
                EXPECT_TRUE (l.randomButton.isEmpty());
            }
            else
            {
                EXPECT_EQ (l.spreadToggle.getRight(), designWidth);
                // The 40 is the last argument given to ampCardLayout, so the toggle widens with
                // it. Here it is 102 wide and starts at 720 - 102 = 618; RANDOM then spans 518 to
                // 610, and the cabinet chooser has to end at 510 or before.
                EXPECT_EQ (l.spreadToggle.getWidth(), 40 + 62);
                EXPECT_EQ (l.randomButton.getRight() + 8, l.spreadToggle.getX());
                EXPECT_EQ (l.randomButton.getWidth(), 92);
                EXPECT_LE (l.cabChooser.getRight() + 8, l.randomButton.getX());
            }

            for (const auto& part :
                 {l.modelChooser, l.cabChooser, l.spreadToggle, l.randomButton, l.body, l.spectrogramButton})
                EXPECT_TRUE (card.contains (part)) << part.toString();
        }

        const auto l = ampCardLayout (designWidth, designHeight, false, false, 40.0f);
        // These equalities pin the plot from both sides: 38 from the body's left edge to the
        // response, 20 on to the input meter, 14 between the meters and 8 to the right edge. The
        // response takes whatever width is left between them.
        EXPECT_EQ (l.response.getX(), (float) l.body.getX() + 38.0f);
        EXPECT_EQ (l.response.getRight() + 20.0f, l.inMeter.getX());
        EXPECT_EQ (l.inMeter.getRight() + 14.0f, l.outMeter.getX());
        EXPECT_EQ (l.outMeter.getRight(), (float) l.body.getRight() - 8.0f);
        EXPECT_EQ (l.frequencyLabels.getY(), l.response.getBottom());
        EXPECT_EQ (l.inLabel.getCentreX(), l.inMeter.getCentreX());
        EXPECT_EQ (l.scale.getX(), (float) l.body.getX() + 8.0f);

        // Neighbours along the top of the plot are checked pair by pair, then the title against
        // the response.
        for (const auto& [a, b] : {std::pair{l.title, l.thd}, std::pair{l.thd, l.balance},
                                   std::pair{l.balance, l.spectrogramButton.toFloat()}, std::pair{l.title, l.response}})
            EXPECT_FALSE (a.intersects (b)) << a.toString() << " / " << b.toString();
    }

    TEST_F (AmpCardTest, ACardLowerThanItsPartsKeepsThemInside)
    {
        // Too low, too small, empty, and too narrow. Spread is on because its two rows of knobs
        // leave the least height for the body.
        for (const auto& [w, h] : {std::pair{720, 60}, std::pair{200, 150}, std::pair{0, 0}, std::pair{40, 400}})
        {
            const auto l = ampCardLayout (w, h, true, false, 40.0f);
            const auto card = juce::Rectangle<float> ((float) w, (float) h);

            for (const auto& part :
                 {l.response, l.scale, l.inMeter, l.outMeter, l.thd, l.balance, l.title, l.frequencyLabels})
            {
                // Taking fixed margins off a small card can go below zero, so the layout has to
                // stop at empty parts.
                EXPECT_GE (part.getWidth(), 0.0f);
                EXPECT_GE (part.getHeight(), 0.0f);
                // The hundredth of a pixel allows for rounding in float sums.
                EXPECT_LE (part.getBottom(), card.getBottom() + 0.01f) << w << "x" << h;
            }

            for (const auto& cell : l.knobs)
                EXPECT_GE (cell.getHeight(), 0);
        }
    }

    TEST_F (AmpCardTest, TooltipsNameThePartUnderThePointer)
    {
        const auto l = ampCardLayout (designWidth, designHeight, false, false, 40.0f);

        struct Case
        {
            juce::Point<float> at;
            const char* starts;
        };

        // Each part is probed at its centre and only the opening words are compared, so the rest
        // of a text can change freely. The two meters share their opening words.
        for (const auto& c :
             {Case{l.thd.getCentre(), "Total harmonic distortion"},
              Case{l.balance.getCentre(), "How much of the harmonic energy"},
              Case{l.response.getCentre(), "The amp model and cab"}, Case{l.inMeter.getCentre(), "Level going into"},
              Case{l.outMeter.getCentre(), "Level going into"}, Case{{1.0f, 1.0f}, ""}})
            EXPECT_TRUE (ampCardTooltip (l, c.at).startsWith (c.starts)) << c.starts;
    }

    TEST_F (AmpCardTest, PaintsWithAndWithoutTheSpectrogram)
    {
        juce::ValueTree channel ("MASTER");
        const auto card = makeAmpCard (palette, channel);

        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*card)));
        // The second picture is painted at twice the scale, as on a high density display.
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*card, 2.0f)));

        // Opening the popup lays the card out again: two buttons go, the choosers narrow, and the
        // popup's inset must match the chooser width the card really uses.
        card->showPopup();
        EXPECT_TRUE (card->popup.isVisible());
        EXPECT_TRUE (card->spectrogramButton.lit);
        EXPECT_FALSE (card->randomButton.isVisible());
        EXPECT_FALSE (card->spreadToggle.isVisible());
        EXPECT_LE (card->modelChooser.getWidth(), 200);
        EXPECT_EQ (card->popup.leftInset, 2 * card->modelChooser.getWidth() + 16);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*card)));

        // The key press has to return true, which tells JUCE that it was used, and has to take
        // back what showPopup() changed.
        EXPECT_TRUE (card->popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (card->popup.isVisible());
        EXPECT_FALSE (card->spectrogramButton.lit);
        EXPECT_TRUE (card->randomButton.isVisible());

        // Far too small for its parts, yet the card still has to paint something.
        card->setSize (200, 60);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*card)));
    }

    TEST_F (AmpCardTest, TheResponseFollowsTheToneControlsAndNothingElse)
    {
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("a1Model", 0, nullptr);
        channel.setProperty ("a1Type", 0, nullptr);
        const auto card = makeAmpCard (palette, channel);
        // A copy, because the ticks below replace the card's curve.
        const auto flat = card->responseCurve;

        // The plain tone stack at 0 dB on the direct input: only the DI's own response, nearly flat.
        EXPECT_LT (*std::max_element (flat.begin(), flat.end()) - *std::min_element (flat.begin(), flat.end()), 1.0f);

        // Taken before any change. The properties in the loop must leave it equal, otherwise
        // turning a level knob would have the curve computed again for nothing.
        const auto key = card->ampResponseKey();
        for (const auto* untouched : {"a1Gain", "a1Mix", "a1Out", "a1Spread", "a1SpreadW", "a1LowKeep"})
        {
            channel.setProperty (untouched, 0.3, nullptr);
            EXPECT_TRUE (sameResponseKey (key, card->ampResponseKey())) << untouched;
        }

        // The tree moves (undo, a preset): the next tick finds the new key.
        channel.setProperty ("a1Bass", 12.0, nullptr);
        // responseKey belongs to the curve in place, while ampResponseKey() is worked out from the
        // tree when called. The tick compares the two and renews the curve when they differ.
        card->tick (0.0);
        EXPECT_FALSE (sameResponseKey (key, card->responseKey));
        const auto bassy = card->responseCurve;
        EXPECT_GT (bassy.front() - bassy.back(), 6.0f) << "the low shelf lifts the low end";

        // Bass goes back to 0 first, so that the drop measured below comes from the treble alone.
        channel.setProperty ("a1Bass", 0.0, nullptr);
        channel.setProperty ("a1Treble", -12.0, nullptr);
        card->tick (33.0);
        EXPECT_LT (card->responseCurve.back() - card->responseCurve.front(), -6.0f)
            << "the high shelf lowers the high end";
    }

    // A stored tone that is no number reads as the audio reads it, its default: the key equals itself, so the
    // ticks leave the curve alone.
    TEST_F (AmpCardTest, TonesThatAreNoNumberKeyTheDefaultCurve)
    {
        const juce::ValueTree plain ("MASTER");
        // An empty tree gives the key of the defaults, which each unusable value has to reproduce.
        const auto reference = makeAmpCard (palette, plain)->ampResponseKey();

        // Text and number forms of both kinds: not a number, and beyond the range of a double. NaN
        // compares unequal even to itself, so a key holding one would look changed on each tick.
        for (const juce::var& stored : {juce::var ("nan"), juce::var (std::numeric_limits<double>::quiet_NaN()),
                                        juce::var ("1e999"), juce::var (-std::numeric_limits<double>::infinity())})
        {
            juce::ValueTree channel ("MASTER");
            // The properties are spoilt together, so a single one that let the value through would
            // already make the keys differ.
            for (const auto* name : {"a1Model", "a1Type", "a1Char", "a1Bass", "a1Mid", "a1Treble", "a1V13"})
                channel.setProperty (name, stored, nullptr);

            const auto card = makeAmpCard (palette, channel);
            EXPECT_TRUE (sameResponseKey (card->ampResponseKey(), reference)) << stored.toString();
            EXPECT_TRUE (sameResponseKey (card->responseKey, reference)) << stored.toString();

            const auto curve = card->responseCurve;
            card->tick (0.0);
            EXPECT_EQ (card->responseCurve, curve) << stored.toString();
        }
    }

    // Pointer gestures on the card: each is one undo step of the properties it names.
    class AmpCardDesktop : public testing::UiTest
    {
    protected:
        Palette palette;
    };

    TEST_F (AmpCardDesktop, ADragOnAKnobIsOneUndoStep)
    {
        testing::ControlRig rig;
        const auto card = makeAmpCard (palette, rig.channel);
        testing::DesktopHost host (*card, designWidth, designHeight);

        const auto centre = card->gainKnob.getBounds().getCentre().toFloat();
        testing::Pointer pointer (*card);
        // Cleared once the card is built and hosted, so nothing recorded during the set-up counts
        // as a step of the drag.
        rig.processor.undoManager.clearUndoHistory();
        pointer.drag (centre, centre.translated (0.0f, -40.0f));

        // The 6.0 is returned when nothing is stored, so the check after it fails if the drag
        // wrote nothing. Dragging 40 pixels upwards has to raise the gain.
        const float moved = (float) rig.channel.getProperty ("a1Gain", 6.0f);
        EXPECT_GT (moved, 6.0f);
        ASSERT_TRUE (rig.processor.undoManager.canUndo());
        rig.processor.undoManager.undo();
        // The property was absent before the drag, so undo has to remove it and not write the
        // default in its place.
        EXPECT_FALSE (rig.channel.hasProperty ("a1Gain"));
        EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "the drag was more than one undo step";
    }

    TEST_F (AmpCardDesktop, AChooserStepIsOneUndoStepAndRedrawsTheResponse)
    {
        testing::ControlRig rig;
        const auto card = makeAmpCard (palette, rig.channel);
        testing::DesktopHost host (*card, designWidth, designHeight);
        testing::Pointer pointer (*card);

        // The step arrow at the chooser's right end: from the first cabinet to the next one in the menu.
        const auto arrow =
            card->cabChooser.getBounds().toFloat().getCentre().withX ((float) card->cabChooser.getRight() - 6.0f);
        // The empty value says that no cabinet is stored before the click. The step follows the
        // menu's order, so the expected index comes from cabinetAtPosition() and not from adding 1
        // to the stored one.
        rig.expectOneUndoStep ("a1Type", {}, cabinetAtPosition (2), [&] { pointer.click (arrow); });

        // The helper has left its step undone, so this click repeats the same step and ends at
        // position 2 again.
        pointer.click (arrow);
        // Entry 1 of the key holds the cabinet's index as a float.
        EXPECT_EQ (card->responseKey[1], (float) cabinetAtPosition (2)) << "the curve follows the new cabinet";
    }

    TEST_F (AmpCardDesktop, RandomIsOneUndoStepAndTheSameSeedSetsTheSameLevel)
    {
        testing::ControlRig rig;
        // Known values to start from, which the undo after each click has to bring back.
        rig.channel.setProperty ("a1Model", 3, nullptr);
        rig.channel.setProperty ("a1Type", 2, nullptr);
        rig.channel.setProperty ("a1Out", -2.0, nullptr);
        rig.processor.undoManager.clearUndoHistory();

        const auto card = makeAmpCard (palette, rig.channel);
        testing::DesktopHost host (*card, designWidth, designHeight);
        testing::Pointer pointer (*card);
        const auto button = card->randomButton.getBounds().getCentre().toFloat();

        // One row for each click, with the model, the cabinet and the output level in its columns.
        juce::var picked[2][3];

        for (auto& pick : picked)
        {
            // The same seed before each click, together with the undo at the end of the round,
            // gives both clicks the same starting point. Without either, the picks could not be
            // compared.
            card->random.setSeed (20261227);
            pointer.click (button);

            pick[0] = rig.channel.getProperty ("a1Model");
            pick[1] = rig.channel.getProperty ("a1Type");
            pick[2] = rig.channel.getProperty ("a1Out");
            EXPECT_TRUE (card->randomButton.lit);
            // The caption has to follow the model that RANDOM picked, not just one chosen by hand.
            EXPECT_EQ (card->characterCaption, ampModelKnobLabel ((int) pick[0]));

            ASSERT_TRUE (rig.processor.undoManager.canUndo());
            rig.processor.undoManager.undo();
            EXPECT_EQ ((int) rig.channel.getProperty ("a1Model"), 3);
            EXPECT_EQ ((int) rig.channel.getProperty ("a1Type"), 2);
            EXPECT_EQ ((double) rig.channel.getProperty ("a1Out"), -2.0);
            EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "RANDOM was more than one undo step";
        }

        // Shows that RANDOM really moved the model away from 3; two clicks that changed nothing
        // would also agree with each other.
        EXPECT_NE ((int) picked[0][0], 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (picked[0][i], picked[1][i]) << "property " << i;

        // The timer puts the button out 350 ms later.
        card->tick (card->randomLitUntilMs + 1.0);
        EXPECT_FALSE (card->randomButton.lit);
    }

    TEST_F (AmpCardDesktop, ARunningAmpShowsItsNoteLevelsAndHarmonics)
    {
        testing::AudioRunner audio ({ModuleType::amp}, 0.5f);
        const auto stage = stageIdOf (ModuleType::amp, 1);
        auto* amp = dynamic_cast<AmpDsp*> (audio.module (stage));
        ASSERT_NE (amp, nullptr);

        auto holder = makeHolder<AmpCard> (&palette, "a1",
                                           [&]
                                           {
                                               Live live;
                                               live.module = audio.chain.getModule (stage);
                                               return live;
                                           });
        // A cast to a reference throws when the class is wrong, so no null check is needed.
        auto& card = dynamic_cast<CardOf<AmpCard>&> (*holder).card;
        holder->setSlotState (audio.channel, 20.0f, 20000.0f);
        // Held by pointer so that the window can be closed before the holder at the end of the
        // test.
        auto host = std::make_unique<testing::DesktopHost> (*holder, designWidth, designHeight);
        holder->setBounds (0, 0, designWidth, designHeight);

        // This tick comes before any block is run, so what is processed afterwards is captured
        // from the start.
        card.timerCallback();
        EXPECT_EQ (amp->tap.readers.load(), 1) << "attached on the first tick";

        // The runner's thread is not started: blocks run only when asked for, 6 before each tick
        // and 360 in all, which makes the order of writing and reading the same on each run.
        for (int tick = 0; tick < 60; ++tick)
        {
            audio.runBlocks (6);
            card.timerCallback();
        }

        // The meters are held only to lower bounds, since their exact reading depends on the amp's
        // settings and on how the meter moves.
        EXPECT_GT (card.reader.inputMeter.shownDb, -20.0f);
        EXPECT_GT (card.reader.outputMeter.shownDb, -60.0f);
        EXPECT_EQ (card.idleTicks, 0u);
        EXPECT_GT (card.reader.historyFill, 48000) << "the input is kept for RANDOM";

        const auto& result = card.reader.analyzer.getResult();
        ASSERT_TRUE (result.valid);
        EXPECT_NEAR (result.fundamentalHz, 220.0f, 5.0f);
        EXPECT_TRUE (result.somethingAdded) << "the amp adds harmonics to a sine";

        const auto dot = card.liveDot();
        EXPECT_TRUE (dot.shown);
        // The dot has to stand on the played note's place on the frequency axis, give or take 3
        // pixels.
        EXPECT_NEAR (dot.centre.x, card.freqToX (220.0f), 3.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // With the audio stopped the history stays, so two clicks with one seed measure the same signal.
        const juce::Identifier ids[] = {"a1Model", "a1Type", "a1Out"};
        juce::var before[3], after[3];
        for (int i = 0; i < 3; ++i)
            before[i] = audio.channel.getProperty (ids[i]);

        for (int click = 0; click < 2; ++click)
        {
            // Puts the three properties back before each click. A void value means that the
            // property was absent, so it is removed and not stored as void; both clicks then start
            // from the same tree.
            for (int i = 0; i < 3; ++i)
                if (before[i].isVoid())
                    audio.channel.removeProperty (ids[i], nullptr);
                else
                    audio.channel.setProperty (ids[i], before[i], nullptr);

            card.random.setSeed (7);
            card.randomize();

            for (int i = 0; i < 3; ++i)
            {
                // The first click fills after, and the second is compared with it before the entry
                // is overwritten.
                if (click == 1)
                    EXPECT_EQ (audio.channel.getProperty (ids[i]), after[i]) << ids[i].toString();
                after[i] = audio.channel.getProperty (ids[i]);
            }
        }

        // The window was given the holder by reference, so it goes first. The holder's card then
        // detaches while the runner, and with it the amp's tap, still exists.
        host.reset();
        holder.reset();
        EXPECT_EQ (amp->tap.readers.load(), 0) << "closing the card detaches it";
    }

    TEST_F (AmpCardDesktop, SilenceStopsTheRepaintsAndSoundResumesThem)
    {
        testing::AudioRunner audio ({ModuleType::amp}, 0.5f);
        const auto stage = stageIdOf (ModuleType::amp, 1);

        juce::ValueTree channel ("MASTER");
        const auto card = makeAmpCard (palette, channel,
                                       [&]
                                       {
                                           Live live;
                                           live.module = audio.chain.getModule (stage);
                                           return live;
                                       });
        testing::DesktopHost host (*card, designWidth, designHeight);

        // No block has run yet, so the card finds nothing to show and the idle ticks add up beyond
        // 40. The first of these ticks also attaches the card.
        for (int tick = 0; tick < 45; ++tick)
            card->timerCallback();
        EXPECT_GT (card->idleTicks, 40u) << "nothing to show: no more repaints";

        // The card is already attached, so these blocks are captured and the very next tick has to
        // notice them.
        audio.runBlocks (6);
        card->timerCallback();
        EXPECT_EQ (card->idleTicks, 0u) << "the first sound above the floor resumes them";
    }

} // namespace
} // namespace kolvaray::ui
