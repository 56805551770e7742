/*
 * Checks the DISTORT card, from the functions that build its texts and layout up to the running
 * component. The first tests need no card; DistCardTest then drives one through a value tree and
 * made-up tick times, and DistCardDesktop adds simulated mouse input, undo and a real audio chain.
 * The channel's properties are the state that the tests, the widgets and the card share. The card
 * picks up a changed property in its tick, so the tests set a property first, tick, and then look
 * at the result.
 */
#include "ui/cards/drive/DistCard.h"

#include "dsp/drive/DriveTables.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/CardTestRig.h"
#include "ui/cards/framework/CardFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kolvaray::ui
{
namespace
{
    TEST (DistCardChooser, ListsEveryAlgorithmOnceInSectionOrder)
    {
        // A position in the chooser is not an algorithm number. As many distinct values as
        // positions, running from 0 to the last number, prove that the order is a permutation with
        // nothing lost or repeated.
        std::set<int> seen;
        for (int p = 0; p < numDistAlgorithms; ++p)
            seen.insert (distAlgorithmAtPosition (p));
        EXPECT_EQ (seen.size(), (size_t) numDistAlgorithms);
        EXPECT_EQ (*seen.begin(), 0);
        EXPECT_EQ (*seen.rbegin(), numDistAlgorithms - 1);

        EXPECT_EQ (distAlgorithmAtPosition (0), 41) << "SOFT CLIP first";
        EXPECT_EQ (distAlgorithmAtPosition (1), 42);
        EXPECT_EQ (distAlgorithmAtPosition (2), 0);
        EXPECT_EQ (distAlgorithmAtPosition (43), 36);
        // Positions 0 to 43 are valid. Anything beyond falls back to the algorithm at position 0
        // instead of clamping to the last one.
        EXPECT_EQ (distAlgorithmAtPosition (44), 41) << "past the list";
        EXPECT_EQ (distAlgorithmAtPosition (200), 41);

        const auto menu =
            chooserMenu (0, numDistAlgorithms, distAlgorithmItemText, distAlgorithmGroupText, distAlgorithmAtPosition);
        juce::StringArray sections;
        for (const auto& section : menu.sections)
            sections.add (section.group);

        // The joined string fixes both the names and their order, and a group split into two
        // sections would show up as a repeated name.
        EXPECT_EQ (sections.joinIntoString (","), "CLEAN,TUBE,TAPE,CONSOLE,HARMONIC,DRIVE,DISTORTION,SLEW,FEEDBACK,"
                                                  "PHASE,FORMANT,FUZZ,FOLD,RECTIFY,DIGITAL,WRECK");
        EXPECT_FALSE (menu.hidden.has_value());
        EXPECT_EQ (menu.sections.front().items.front().text, "SOFT CLIP");
    }

    TEST (DistCardChooser, ItemTextsMarkTheSelfOversampledAlgorithms)
    {
        // The last two rows are outside the range: -4 clamps to algorithm 0 and 99 to 43. This
        // differs from the lookup by position, which goes back to the first entry.
        const struct
        {
            int algorithm;
            const char* text;
        } cases[] = {
            {0, "TRIODE WARM"},    {13, "OCTAVE UP  SD"}, {14, "SINE FOLD  SD"},     {20, "RATE CRUSH  SD"},
            {21, "DAC MELT"},      {34, "SLEW CLIP  SD"}, {40, "DISPERSE FOLD  SD"}, {41, "SOFT CLIP"},
            {43, "HARD CLIP  SD"}, {3, "TAPE 15 IPS"},    {-4, "TRIODE WARM"},       {99, "HARD CLIP  SD"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (distAlgorithmItemText (c.algorithm), c.text) << c.algorithm;

        // The table above names only some of the algorithms; the count also catches a mark that
        // appears or disappears on the others.
        int marked = 0;
        for (int a = 0; a < numDistAlgorithms; ++a)
            marked += distAlgorithmItemText (a).endsWith ("  SD") ? 1 : 0;
        EXPECT_EQ (marked, 15);

        EXPECT_EQ (distAlgorithmGroupText (41), "CLEAN");
        EXPECT_EQ (distAlgorithmGroupText (99), "DISTORTION") << "clamped to HARD CLIP";
    }

    TEST (DistCardReadouts, HissTitleAndLevelTexts)
    {
        // The switch to OFF happens at -89.5 inclusive: -89.5 still reads OFF, while -89.4 is
        // shown, rounded to -89.
        const struct
        {
            float value;
            const char* text;
        } hiss[] = {{-90.0f, "OFF"},       {-89.6f, "OFF"},       {-89.5f, "OFF"},
                    {-89.4f, "-89 dB(A)"}, {-72.0f, "-72 dB(A)"}, {-50.0f, "-50 dB(A)"}};
        for (const auto& c : hiss)
            EXPECT_EQ (hissValueText (c.value), c.text) << c.value;

        EXPECT_EQ (distHarmonicsTitle (140.0f), "ADDED HARMONICS  H2 .. H12");
        EXPECT_EQ (distHarmonicsTitle (139.0f), "ADDED");
        EXPECT_EQ (distHarmonicsTitle (0.0f), "ADDED");

        // Entry i stands for an input of -60 + 1.5 * i dB, and this preview puts out 3 dB less. An
        // input of -12 dB is entry 32 and reads -15.
        TransferPreview preview;
        for (int i = 0; i < TransferPreview::numLevels; ++i)
            preview.outputDb[(size_t) i] = -60.0f + 1.5f * (float) i - 3.0f;

        // -58.9 falls between the first two entries and gives -61.9, shown as -62. The limit is
        // exclusive, so -59.0 already shows dashes. An invalid preview or a false transfer flag
        // blanks both texts, even where the input level itself is known.
        const struct
        {
            bool valid;
            float inputDb;
            bool transfer;
            const char* in;
            const char* out;
        } levels[] = {
            {true, -12.0f, true, "-12 dBFS", "-15 dBFS"},
            {true, -58.9f, true, "-59 dBFS", "-62 dBFS"},
            {true, -59.0f, true, "--", "--"},
            {true, -90.0f, true, "--", "--"},
            {false, -12.0f, true, "--", "--"},
            {true, -12.0f, false, "--", "--"},
        };
        for (const auto& c : levels)
        {
            // One preview serves all the cases, so its flag has to be set again for each of them.
            preview.valid = c.valid;
            const auto texts = distLevelTexts (preview, c.inputDb, c.transfer);
            EXPECT_EQ (texts.in, c.in) << c.inputDb;
            EXPECT_EQ (texts.out, c.out) << c.inputDb;
        }
    }

    TEST (DistCardLayout, TheSpectrogramButtonAndMotionByWidth)
    {
        // The button is as wide as the card minus 470, held between 0 and 130, and is centred in
        // the last 130 px or whatever is left beside the 340 px chooser. At 535 it is 65 px wide
        // in the span from 405 to 535, whose centre is 470, so it starts at 437.
        const struct
        {
            int width;
            int buttonWidth;
            int buttonX;
            bool motion; // with a 110 px toggle on a tape slot
        } cases[] = {
            {400, 0, 370, false},   {470, 0, 405, false},  {471, 1, 405, false},  {535, 65, 437, false},
            {589, 119, 464, false}, {600, 130, 470, true}, {700, 130, 570, true}, {1000, 130, 870, true},
        };

        for (const auto& c : cases)
        {
            const auto l = distHeaderLayout ({0, 0, c.width, 200}, 110, true, false);
            EXPECT_EQ (l.spectrogramButton.getWidth(), c.buttonWidth) << c.width;
            EXPECT_EQ (l.spectrogramButton.getX(), c.buttonX) << c.width;
            EXPECT_EQ (l.spectrogramButton.getHeight(), 26);
            EXPECT_EQ (l.spectrogramButton.getY(), 7);
            EXPECT_EQ (l.chooser, juce::Rectangle<int> (0, 0, std::min (c.width, 340), 40));
            EXPECT_EQ (l.motionShown, c.motion) << c.width;
            // The display begins below the 40 px header and an 8 px gap, which leaves 200 - 48 =
            // 152 px of height.
            EXPECT_EQ (l.display, juce::Rectangle<float> (0.0f, 48.0f, (float) c.width, 152.0f));
        }

        // 118 px of room beside the chooser is the least that holds the toggle and its gap.
        EXPECT_TRUE (distHeaderLayout ({0, 0, 596, 200}, 110, true, false).motionShown);
        // One pixel less than 340 + 8 + 110 + 8 + 130 = 596 no longer holds the chooser, the
        // toggle, a full button and the gaps, so MOTION goes away instead of being squeezed.
        EXPECT_FALSE (distHeaderLayout ({0, 0, 595, 200}, 110, true, false).motionShown);
        EXPECT_FALSE (distHeaderLayout ({0, 0, 700, 200}, 110, false, false).motionShown) << "not a tape slot";
        EXPECT_FALSE (distHeaderLayout ({0, 0, 700, 200}, 110, true, true).motionShown) << "under the popup";
        EXPECT_EQ (distHeaderLayout ({0, 0, 700, 200}, 110, true, false).motionToggle,
                   juce::Rectangle<int> (348, 7, 110, 26));

        // A card lower than the header gives all its 30 px to the header.
        const auto low = distHeaderLayout ({0, 0, 700, 30}, 110, true, false);
        EXPECT_EQ (low.header.getHeight(), 30);
        EXPECT_EQ (low.display.getHeight(), 0.0f) << "no room left, never negative";
    }

    TEST (DistCardLayout, TheDisplayKeepsItsPartsInOrderInsideIt)
    {
        const auto d = distDisplayLayout ({0.0f, 48.0f, 700.0f, 190.0f});

        // Downwards, 6 px of margin and the 22 px title row put the plot at 48 + 28 = 76. Its 140
        // px end at 216, the axis takes 16 more, and 6 px remain to the display's bottom at 238.
        EXPECT_EQ (d.plot, juce::Rectangle<float> (38.0f, 76.0f, 140.0f, 140.0f)) << "side: 190 - 12 - 22 - 16";
        EXPECT_EQ (d.scale, juce::Rectangle<float> (8.0f, 76.0f, 30.0f, 140.0f));
        EXPECT_EQ (d.inputAxis, juce::Rectangle<float> (38.0f, 216.0f, 140.0f, 16.0f));
        // From the plot's right edge at 178 the columns follow with gaps of 18, 14, 10 and 14 px:
        // the meters at 196 and 222, the readouts at 244 and the harmonics at 324. Changing one
        // width moves all the parts to its right.
        EXPECT_EQ (d.inMeter, juce::Rectangle<float> (196.0f, 76.0f, 12.0f, 140.0f));
        EXPECT_EQ (d.outMeter, juce::Rectangle<float> (222.0f, 76.0f, 12.0f, 140.0f));
        EXPECT_EQ (d.readouts, juce::Rectangle<float> (244.0f, 76.0f, 66.0f, 140.0f));
        // The caption is wider than its meter and shares its centre: 189 + 13 = 196 + 6 = 202.
        EXPECT_EQ (d.inCaption, juce::Rectangle<float> (189.0f, 216.0f, 26.0f, 16.0f));
        EXPECT_EQ (d.harmonics, juce::Rectangle<float> (324.0f, 82.0f, 368.0f, 150.0f));
        EXPECT_EQ (d.viewToggle, juce::Rectangle<int> (8, 55, 150, 20));
        EXPECT_EQ (d.evenOdd.getRight(), 692.0f);
        EXPECT_LE (d.thd.getRight(), d.evenOdd.getX());
        EXPECT_GE (d.thd.getX(), d.title.getRight());
        EXPECT_EQ (d.title, juce::Rectangle<float> (324.0f, 54.0f, 66.0f, 22.0f));
        EXPECT_EQ (d.thd, juce::Rectangle<float> (396.0f, 55.0f, 100.0f, 20.0f));
        // The layout and the title text must agree: 66 px is below the 140 px that the long title
        // needs, while the wide display below has room for it.
        EXPECT_EQ (distHarmonicsTitle (d.title.getWidth()), "ADDED");

        const auto wide = distDisplayLayout ({0.0f, 0.0f, 1100.0f, 300.0f});
        EXPECT_GE (wide.title.getWidth(), 140.0f);
        EXPECT_EQ (distHarmonicsTitle (wide.title.getWidth()), "ADDED HARMONICS  H2 .. H12");

        // This display is smaller than its own margins, so plain subtraction would give negative
        // sizes. The parts must stop at zero.
        const auto none = distDisplayLayout ({0.0f, 0.0f, 10.0f, 5.0f});
        for (const auto& r : {none.scale, none.inMeter, none.outMeter, none.readouts, none.harmonics, none.title})
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }
    }

    class DistCardTest : public testing::UiTest
    {
    protected:
        // Without the mark the property is missing rather than false, as in a slot that never had
        // it written.
        juce::ValueTree channelWith (int algorithm, bool tapeMark)
        {
            juce::ValueTree channel ("MASTER");
            channel.setProperty ("d1Algo", algorithm, nullptr);
            if (tapeMark)
                channel.setProperty ("d1V143c", true, nullptr);
            return channel;
        }

        // Cards are given a pointer to the palette. As a fixture member it outlives each card,
        // which is a local of its test.
        const Palette palette;
    };

    TEST_F (DistCardTest, TheCharacterCaptionAndTapeControlsFollowTheAlgorithm)
    {
        const struct
        {
            int algorithm;
            const char* caption;
        } captions[] = {{0, "ASYMMETRY"}, {1, "HARDNESS"}, {2, "SAG"}, {3, "WEAR"}, {27, "SPEED"}, {41, "KNEE"}};
        for (const auto& c : captions)
            EXPECT_STREQ (getDistAlgorithmInfo (c.algorithm).knobLabel, c.caption);

        DistCard card (&palette, {}, "d1");
        card.setBounds (0, 0, 700, 360);
        EXPECT_FALSE (card.hiss.isVisible()) << "no slot yet";
        EXPECT_FALSE (card.motion.isVisible());

        auto channel = channelWith (3, true);
        card.setSlotState (channel);
        // Both are checked: whether the algorithm calls for HISS, and whether the layout has
        // really made the knob visible.
        EXPECT_TRUE (card.isHissShown());
        EXPECT_TRUE (card.hiss.isVisible());
        EXPECT_TRUE (card.motion.isVisible());
        EXPECT_EQ (card.motion.getAlpha(), 1.0f);
        EXPECT_TRUE (card.isTapeCurrent());
        EXPECT_EQ (card.hiss.getBottom(), card.drive.getBottom()) << "HISS joins the knob row";
        EXPECT_FALSE (card.hiss.SettableTooltipClient::getTooltip().contains ("before the tape update"));

        // The property changes behind the card's back, without another setSlotState, so only the
        // tick can bring the new algorithm into the layout.
        channel.setProperty ("d1Algo", 9, nullptr);
        card.tick (0.0);
        EXPECT_FALSE (card.hiss.isVisible()) << "the tick sees the change and lays out again";
        EXPECT_FALSE (card.motion.isVisible());

        // Algorithm 27 is a tape as well, but the slot lacks the mark. MOTION stays visible and is
        // only dimmed, and both tips must carry the explanation.
        card.setSlotState (channelWith (27, false));
        EXPECT_TRUE (card.motion.isVisible());
        // JUCE stores a component's alpha in 8 bits, so 0.45 comes back only to within one step of
        // 1 / 255.
        EXPECT_NEAR (card.motion.getAlpha(), 0.45f, 1.0f / 255.0f) << "a tape slot made before the tape update";
        EXPECT_FALSE (card.isTapeCurrent());
        // The leading space belongs to the text, since it is appended to the end of an ordinary
        // tip.
        const auto note =
            " This DISTORT was made before the tape update and keeps its old tape: add a new DISTORT to use it.";
        EXPECT_TRUE (card.hiss.SettableTooltipClient::getTooltip().endsWith (note));
        EXPECT_TRUE (card.tipTextAt (card.motion.getBounds().getCentre().toFloat()).endsWith (note));
        EXPECT_TRUE (card.tipTextAt (card.motion.getBounds().getCentre().toFloat()).startsWith ("MOTION - tape wear"));
    }

    TEST_F (DistCardTest, TheSpectrogramButtonShrinksAndHidesByCardWidth)
    {
        DistCard card (&palette, {}, "d1");
        card.setSlotState (channelWith (0, true));

        const struct
        {
            // These follow the same rule as the header layout: at 520 the button is 50 px wide and
            // centred at 455 in the span from 390 to 520, so it ends at 480.
            int width, buttonWidth, buttonRight;
        } cases[] = {{420, 0, 380}, {470, 0, 405}, {520, 50, 480}, {600, 130, 600}, {760, 130, 760}};

        for (const auto& c : cases)
        {
            card.setBounds (0, 0, c.width, 360);
            EXPECT_EQ (card.spectrogramButton.getWidth(), c.buttonWidth) << c.width;
            EXPECT_EQ (card.spectrogramButton.getRight(), c.buttonRight) << c.width;
            EXPECT_EQ (card.algorithm.getWidth(), std::min (c.width, 340));
            EXPECT_EQ (card.popup.getBounds().getBottom(), juce::roundToInt (card.mainPlotArea().getBottom()));
            // The inset is the chooser's width plus the 8 px gap, which keeps the popup's own
            // content clear of the chooser lying over it.
            EXPECT_EQ (card.popup.leftInset, card.algorithm.getWidth() + 8);
        }
    }

    TEST_F (DistCardTest, TipsByPartAndView)
    {
        DistCard card (&palette, {}, "d1");
        card.setSlotState (channelWith (0, true));
        card.setBounds (0, 0, 700, 360);
        const auto& d = card.getDisplayLayout();

        EXPECT_TRUE (card.tipTextAt (d.thd.getCentre()).startsWith ("Total harmonic distortion"));
        EXPECT_TRUE (card.tipTextAt (d.evenOdd.getCentre()).startsWith ("How much of the harmonic energy"));
        EXPECT_TRUE (card.tipTextAt (d.plot.getCentre()).startsWith ("The shaper's transfer curve"));
        // The view is read when the tip is asked for, so setting the field is enough and no new
        // layout is needed.
        card.viewToggle.selected = 1;
        EXPECT_TRUE (card.tipTextAt (d.plot.getCentre()).startsWith ("One cycle of a sine"));
        EXPECT_TRUE (card.tipTextAt (d.bars.barsArea.getCentre()).startsWith ("H1 is the note"));
        EXPECT_EQ (card.tipTextAt (d.inMeter.getCentre()), "Level going into and out of the stage.");
        EXPECT_EQ (card.tipTextAt (d.outMeter.getCentre()), "Level going into and out of the stage.");
        // Half a pixel left of the plot is already over the scale, which has no tip.
        EXPECT_EQ (card.tipTextAt (d.plot.getTopLeft() - juce::Point<float> (0.5f, 0.0f)), "");

        const auto areas = card.plotAreas();
        ASSERT_EQ (areas.size(), 4u);
        EXPECT_EQ (areas[0], d.plot);
        EXPECT_EQ (areas[3], d.outMeter);
        EXPECT_EQ (card.resetAreas(), (std::vector<juce::Rectangle<float>>{d.title, d.readouts}));
        EXPECT_EQ (card.mainPlotArea(), d.display);
    }

    TEST_F (DistCardTest, ShaperChangesRebuildThePreviewAtMostEvery100ms)
    {
        DistCard card (&palette, {}, "d1");
        EXPECT_FALSE (card.getPreview().valid) << "no slot, no preview";

        auto channel = channelWith (43, true);
        channel.setProperty ("d1Drive", 0.0, nullptr);
        card.setSlotState (channel);
        ASSERT_TRUE (card.getPreview().valid) << "built at once";
        // The build made by setSlotState does not count for the throttle. The time stays far in
        // the past, so the first change after it is never held back.
        EXPECT_EQ (card.getLastRebuildMs(), -1.0e9);
        const auto quiet = card.getPreview().outputDb[0];

        channel.setProperty ("d1Drive", 24.0, nullptr);
        card.tick (1000.0);
        EXPECT_EQ (card.getLastRebuildMs(), 1000.0) << "the first change rebuilds at once";
        // Entry 0 is the quietest input, where the hard clipper is still linear. 24 dB more drive
        // must therefore show up almost in full.
        EXPECT_GT (card.getPreview().outputDb[0], quiet + 20.0f);

        channel.setProperty ("d1Drive", 36.0, nullptr);
        // Only 50 ms have passed since the last rebuild, so the change is remembered as dirty
        // instead of being dropped.
        card.tick (1050.0);
        EXPECT_TRUE (card.isPreviewDirty()) << "held back by the throttle";
        EXPECT_EQ (card.getLastRebuildMs(), 1000.0);
        // Exactly 100 ms is enough, and the pending rebuild runs without any further change to the
        // channel.
        card.tick (1100.0);
        EXPECT_FALSE (card.isPreviewDirty());
        EXPECT_EQ (card.getLastRebuildMs(), 1100.0);

        for (const auto* id : {"d1Mix", "d1Out", "d1Hiss", "d1Motion"})
        {
            channel.setProperty (id, 0.3, nullptr);
            // 5000 is well past the throttle, so an unchanged rebuild time can only mean that the
            // property was not taken as a change to the shaper.
            card.tick (5000.0);
            EXPECT_EQ (card.getLastRebuildMs(), 1100.0) << id << " does not change the preview";
        }

        channel.setProperty ("d1Algo", 0, nullptr);
        card.tick (5001.0);
        EXPECT_EQ (card.getLastRebuildMs(), 5001.0);
    }

    TEST_F (DistCardTest, PaintsEveryViewAndGoesQuietWithoutAudio)
    {
        DistCard card (&palette, {}, "d1");
        card.setBounds (0, 0, 700, 360);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card))) << "without a slot";

        card.setSlotState (channelWith (3, true));
        for (const int view : {0, 1})
        {
            card.viewToggle.selected = view;
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
        }

        // The ticks run without a module, so each can only add to the idle count. 45 of them leave
        // some margin over the limit of 40.
        for (int t = 0; t < 45; ++t)
            card.tick (33.0 * t);
        EXPECT_GT (card.idleTicks, 40u) << "no module: the display stops repainting";

        // Narrower than the chooser's full 340 px and only 2 px higher than header and gap
        // together, so painting has to cope with parts that have almost no size.
        card.setBounds (0, 0, 300, 50);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card, 2.0f))) << "small, at scale 2";
    }

    // The card on a real processor's channel: widgets write through the undo session, one step per gesture.
    class DistCardDesktop : public testing::UiTest
    {
    };

    TEST_F (DistCardDesktop, AChooserStepAndADriveDragAreOneUndoStepEach)
    {
        testing::ControlRig rig;
        const Palette palette;
        DistCard card (&palette, {}, "d1");
        card.setSlotState (rig.channel);
        testing::DesktopHost host (card, 700, 360);
        card.setBounds (0, 0, 700, 360);
        testing::Pointer pointer (card);

        const int before = (int) rig.channel.getProperty ("d1Algo", 0);
        // The arrow steps through chooser positions, not algorithm numbers, so the current
        // algorithm's position is searched for first.
        int position = 0;
        while (distAlgorithmAtPosition (position) != before && position < numDistAlgorithms)
            ++position;
        const auto arrow = card.algorithm.getBounds().toFloat();
        // The modulo covers a start on the last position, from which the arrow is expected to wrap
        // to the first.
        rig.expectOneUndoStep ("d1Algo", rig.channel.getProperty ("d1Algo"),
                               distAlgorithmAtPosition ((position + 1) % numDistAlgorithms),
                               [&] {
                                   // 10 px inside the right edge is where the arrow for the next
                                   // entry lies.
                                   pointer.click ({arrow.getRight() - 10.0f, arrow.getCentreY()});
                               });

        // The chooser's step is cleared away, so that after a single undo an empty history proves
        // the drag added just one.
        rig.processor.undoManager.clearUndoHistory();
        const auto driveBefore = card.drive.getValue();
        const auto face = card.drive.getBounds().toFloat().getCentre();
        pointer.drag (face, face - juce::Point<float> (0.0f, 40.0f));
        EXPECT_GT (card.drive.getValue(), driveBefore);
        // Later than any tick the card's own timer may have run meanwhile.
        card.tick (1.0e15);
        EXPECT_EQ (card.getLastRebuildMs(), 1.0e15) << "the drag changed the shaper";
        ASSERT_TRUE (rig.processor.undoManager.canUndo());
        rig.processor.undoManager.undo();
        EXPECT_FLOAT_EQ (card.drive.getValue(), driveBefore);
        EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "the drag was one step";
        // Messages still queued are handled here, while the card and its host exist; both are
        // destroyed at the end of the scope.
        testing::dispatchPendingMessages();
    }

    TEST_F (DistCardDesktop, TheSpectrogramButtonOpensThePopupOverTheDisplay)
    {
        const Palette palette;
        DistCard card (&palette, {}, "d1");
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("d1Algo", 3, nullptr);
        channel.setProperty ("d1V143c", true, nullptr);
        card.setSlotState (channel);
        testing::DesktopHost host (card, 700, 360);
        card.setBounds (0, 0, 700, 360);
        testing::Pointer pointer (card);
        ASSERT_TRUE (card.motion.isVisible());

        pointer.click (card.spectrogramButton.getBounds().getCentre().toFloat());
        EXPECT_TRUE (card.popup.isVisible());
        EXPECT_TRUE (card.spectrogramButton.lit);
        EXPECT_FALSE (card.motion.isVisible()) << "MOTION is laid out only while the popup is hidden";
        // In JUCE a child with a higher index is drawn later and gets the mouse first, so the
        // chooser has to stay above the popup in this order.
        EXPECT_GT (card.getIndexOfChildComponent (&card.algorithm), card.getIndexOfChildComponent (&card.popup))
            << "the chooser stays usable above the popup";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        pointer.click (card.spectrogramButton.getBounds().getCentre().toFloat());
        EXPECT_FALSE (card.popup.isVisible());
        EXPECT_TRUE (card.motion.isVisible());

        card.setHarmonicPopupShown (true);
        // Calling an empty std::function throws, so the callback is checked first. Closing from
        // within the popup must also switch off the button's light, just as a click on the button
        // does.
        ASSERT_TRUE (card.popup.onClose);
        card.popup.onClose();
        EXPECT_FALSE (card.popup.isVisible());
        EXPECT_FALSE (card.spectrogramButton.lit);
    }

    // Audio through a real chain: the card attaches to its DISTORT, its meters rise, the dot rides the curve and
    // the harmonics arrive; closing the card leaves the tap.
    TEST_F (DistCardDesktop, ARunningChainFillsTheMetersAndTheHarmonics)
    {
        testing::AudioRunner audio ({ModuleType::distort}, 0.5f);
        audio.channel.setProperty ("d1Algo", 9, nullptr);
        audio.channel.setProperty ("d1Drive", 30.0, nullptr);
        // The properties were written after the runner was made, so the record is read again and
        // the chain synced to it before any audio runs.
        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);
        const auto stage = stageIdOf (ModuleType::distort, 1);
        // The DISTORT is also held directly so that its count of tap readers can be watched from
        // outside the card.
        auto* distort = dynamic_cast<DistDsp*> (audio.module (stage));
        ASSERT_NE (distort, nullptr);

        const Palette palette;
        // The card gets a function that looks the module up at each call, not the module itself.
        // It captures the runner and the stage by reference, so both must outlive the holder.
        auto holder = makeCard (
            &palette, "d1",
            [&]
            {
                Live live;
                live.module = audio.chain.getModule (stage);
                return live;
            },
            audio.channel);
        ASSERT_NE (holder, nullptr);
        // The cast to a reference throws if the factory made another kind of card, which fails the
        // test at once.
        auto& card = dynamic_cast<CardOf<DistCard>&> (*holder).card;
        holder->setSlotState (audio.channel, 20.0f, 20000.0f);
        auto host = std::make_unique<testing::DesktopHost> (*holder, 700, 360);
        holder->setBounds (0, 0, 700, 360);

        // Being static, the clock can be read by a lambda without captures. It is set back to zero
        // separately because a static keeps its value when the test is repeated in the same
        // process.
        static double clockMs = 0.0;
        clockMs = 0.0;
        card.setTickClock ([] { return clockMs; });
        // The first timer call is the one that attaches the card to the module, before any audio
        // has run.
        card.timerCallback();
        EXPECT_EQ (distort->tap.readers.load(), 1);

        // The clock and the audio move on together, 33 ms and 6 blocks per round. The 40 rounds
        // give the hold, the meters and the analyzer 1.3 s to settle.
        for (int tick = 0; tick < 40; ++tick)
        {
            audio.runBlocks (6);
            clockMs += 33.0;
            card.timerCallback();
        }

        // The peak of a 0.5 sine is 20 * log10 (0.5) = -6.02 dBFS, which the level text below
        // rounds to -6.
        EXPECT_NEAR (card.harmonics.inputHoldDb, -6.0f, 1.0f) << "a 0.5 sine";
        EXPECT_GT (card.harmonics.inputMeter.shownDb, -20.0f);
        EXPECT_GT (card.harmonics.outputMeter.shownDb, -60.0f);
        // As long as audio arrives the idle count stays at zero, so the display keeps repainting.
        EXPECT_EQ (card.idleTicks, 0u);
        const auto& result = card.harmonics.analyzer.getResult();
        ASSERT_TRUE (result.valid);
        EXPECT_TRUE (result.somethingAdded);
        EXPECT_NE (thdText (result), "--");
        EXPECT_EQ (distLevelTexts (card.getPreview(), card.harmonics.inputHoldDb, true).in, "-6 dBFS");
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // With the popup open the results still reach it.
        card.setHarmonicPopupShown (true);
        for (int tick = 0; tick < 4; ++tick)
        {
            audio.runBlocks (6);
            clockMs += 33.0;
            card.timerCallback();
        }
        EXPECT_TRUE (card.popup.getResult().valid);

        // The host goes first because it still refers to the card's holder. The DISTORT belongs to
        // the runner's chain and lives on, so its reader count can be checked after the card is
        // gone.
        host.reset();
        holder.reset();
        EXPECT_EQ (distort->tap.readers.load(), 0) << "closing the card detaches it";
    }

} // namespace
} // namespace kolvaray::ui
