/*
 * Drives the EQ curve component against a channel tree and its undo manager, and checks what
 * painting, hit testing, menu results, macro drops and mouse gestures leave behind there. Tests
 * build a CurveRig, whose set and get reach the band properties directly, while xOf and yOf work
 * out pixel targets apart from the component's own mapping. Gestures that must form a single undo
 * step run through expectOneStep, which ends with a redo so that the test can still read the new
 * values. The plot range is a global that outlives a test, so the fixture puts it back.
 */
#include "ui/cards/eq/EqCurve.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ParamCatalog.h"
#include "ui/ControlRig.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray
{
namespace
{
    // A curve of 470 x 219 px: the plot is (34, 2, 400, 200), 0 dB at y 102.
    constexpr int curveWidth = 470, curveHeight = 219;

    // The axis is logarithmic: 20 Hz falls on the left edge at 34 and 20 kHz, a ratio of 1000, on
    // the right edge at 434. 2000 Hz is a ratio of 100, two thirds of the way, so x is 300.67.
    float xOf (float hz)
    {
        return 34.0f + std::log (hz / 20.0f) * 400.0f / std::log (1000.0f);
    }
    // Reads the global range at the time of the call, so the same level moves when a test changes
    // the range: 6 dB is y 68.67 on an 18 dB plot and y 2 on a 6 dB plot.
    float yOf (float db)
    {
        return 102.0f - db / (float) ui::eqPlotRangeDb * 100.0f;
    }

    // The curve is declared after the rig and the palette, so it is destroyed before the objects
    // it was given.
    struct CurveRig
    {
        testing::ControlRig rig;
        ui::Palette palette;
        juce::String slot;
        std::unique_ptr<ui::EqCurve> curve;
        std::vector<int> selections;

        CurveRig()
        {
            slot = eng::addComponent (rig.channel, false, ModuleType::eq);
            // Drops whatever the setup recorded, so a test starts with nothing to undo.
            rig.processor.undoManager.clearUndoHistory();
            curve = std::make_unique<ui::EqCurve> (&palette, slot);
            curve->slotState = rig.channel;
            curve->setBounds (0, 0, curveWidth, curveHeight);
            curve->onPointSelected = [this] (int band) { selections.push_back (band); };
        }

        // Band 3 with field 'g' gives the slot's id followed by "eq3g".
        juce::Identifier id (int band, char field) const
        {
            return juce::Identifier (slot + "eq" + juce::String (band) + juce::String::charToString (field));
        }

        // The null undo manager keeps these setup writes out of the undo history, where they would
        // be mistaken for part of a gesture.
        void set (int band, char field, double value) { rig.channel.setProperty (id (band, field), value, nullptr); }
        // A property that was never written reads as 0 here, so tests that must tell "unset" from
        // "zero" use hasProperty instead.
        double get (int band, char field) const { return (double) rig.channel.getProperty (id (band, field)); }

        // Asks the curve with its record as it is now, so a gesture aimed here still hits the
        // point after a test has moved it.
        juce::Point<float> at (int band) const { return curve->pointPosition (curve->currentRecord(), band, false); }

        // Runs a gesture and checks that it was one undo step that undoes every change it made.
        void expectOneStep (const std::function<void()>& gesture)
        {
            rig.processor.undoManager.clearUndoHistory();
            const auto before = rig.channel.createCopy();
            gesture();
            // Delivers queued messages before the history is inspected, so that changes the
            // gesture left for later count as part of it.
            testing::dispatchPendingMessages();
            // A failed ASSERT returns from this helper only; the calling test goes on with its own
            // checks.
            ASSERT_TRUE (rig.processor.undoManager.canUndo());
            rig.processor.undoManager.undo();
            EXPECT_TRUE (rig.channel.isEquivalentTo (before)) << "undo left a change behind";
            EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "the gesture was more than one undo step";
            rig.processor.undoManager.redo();
        }
    };

    class EqCurve : public testing::UiTest
    {
    protected:
        // GoogleTest runs this even after a fatal failure in the test body, so a test that stops
        // early cannot pass its 6 dB range on to the next one.
        void TearDown() override { ui::eqPlotRangeDb = 18; }
    };

    TEST_F (EqCurve, HitTestTakesTheNearestPointUnderFourteenPixelsAndTheLowerBandOnATie)
    {
        CurveRig r;
        r.set (3, 'f', 1000.0);
        // This inverts xOf: 10 of 400 px multiply the frequency by about 1.189, so band 4 lands
        // near 1189 Hz.
        r.set (4, 'f', 1000.0 * std::exp (10.0 * std::log (1000.0) / 400.0)); // 10 px to the right
        // Puts band 4 at the same height as band 3, so only the horizontal offset decides which
        // one is nearer.
        r.set (4, 'g', 0.0);
        const auto p3 = r.at (3);
        EXPECT_NEAR (p3.x, xOf (1000.0f), 1e-3f);
        EXPECT_FLOAT_EQ (p3.y, 102.0f);

        struct Case
        {
            juce::Point<float> offset;
            int expected;
        };
        // Offsets count from band 3. At 5.1 px band 4 is only 4.9 px away and wins; at exactly 14
        // px band 3 is already out of reach and band 4 is 24 px away, so the answer is -1.
        const Case cases[] = {
            {{5.0f, 0.0f}, 3},    // halfway between 3 and 4: the lower band
            {{5.1f, 0.0f}, 4},    // nearer to 4
            {{0.0f, 13.9f}, 3},   // just inside
            {{-14.0f, 0.0f}, -1}, // 14 px is outside
            {{0.0f, -14.0f}, -1},
        };
        for (const auto& c : cases)
            EXPECT_EQ (r.curve->hitTest (p3 + c.offset), c.expected) << c.offset.toString();

        // Points stay 11 px inside the plot: LOW CUT at 20 Hz sits at x 45 on the 0 dB line.
        EXPECT_EQ (r.at (0), juce::Point<float> (45.0f, 102.0f));
        // 18 dB would lie on the top edge at y 2; the 11 px inset moves the point down to 13.
        r.set (2, 'g', 18.0);
        EXPECT_FLOAT_EQ (r.at (2).y, 13.0f);
        EXPECT_EQ (r.curve->hitTest ({45.0f, 102.0f}), 0);
    }

    TEST_F (EqCurve, PaintsNotBlankInEveryStyleAndAfterARangeChange)
    {
        CurveRig r;
        r.set (3, 'g', 6.0);
        r.set (5, 'm', 2.0);
        r.set (5, 'g', -4.0);
        // The hover state is set by hand, so the paints below include a hovered point without any
        // pointer events.
        r.curve->hovered = 3;
        r.curve->mouseOverPlot = true;

        for (const int style : {0, 1, 2})
        {
            r.rig.channel.setProperty (r.slot + "Style", style, nullptr);
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (*r.curve))) << style;
        }

        // Both keys are taken in style 0 at 18 dB, which leaves the range as the only input that
        // differs at the next paint.
        r.rig.channel.setProperty (r.slot + "Style", 0, nullptr);
        testing::paintToImage (*r.curve);
        // Band 5 has -4 dB on lane 2, which is Side, so a side curve has to exist.
        EXPECT_TRUE (r.curve->cache.sidePresent);
        const auto grid = r.curve->gridKey, curveKey = r.curve->curveKey;
        ui::eqPlotRangeDb = 6;
        testing::paintToImage (*r.curve);
        EXPECT_NE (r.curve->gridKey, grid);
        EXPECT_NE (r.curve->curveKey, curveKey);

        // A second paint with nothing changed keeps both images.
        const auto updates = r.curve->cache.updates;
        testing::paintToImage (*r.curve);
        EXPECT_EQ (r.curve->cache.updates, updates);
    }

    TEST_F (EqCurve, MenuResultsSetTheLaneTheEyeAndTheMacrosAndADropLinksAMacro)
    {
        CurveRig r;
        // Menu result 3 is stored as lane 2, the value that means Side.
        r.curve->handlePointMenuResult (3, 3);
        EXPECT_EQ ((int) r.rig.channel.getProperty (r.id (3, 'm')), 2);

        const int gainIndex = catalogIndexForParam (r.slot + "eq3g");
        // Entry 11 toggles the eye for GAIN, so the state is read first and only its change is
        // checked.
        const bool followed = readFollowsEye (r.rig.channel, gainIndex, 0);
        r.curve->handlePointMenuResult (3, 11);
        EXPECT_NE (readFollowsEye (r.rig.channel, gainIndex, 0), followed);

        // Macro 3 of GAIN (base 2000), then of FREQ (base 1000).
        r.curve->handlePointMenuResult (3, 2002);
        // Result 2002 is the GAIN base plus the zero-based index 2, and a new link starts at an
        // amount of 0.5. The check on FREQ below shows that only the chosen field was linked.
        EXPECT_NEAR (ui::macroAmountFor (r.rig.channel, 2, r.slot + "eq3g"), 0.5f, 1e-6f);
        EXPECT_EQ (ui::macroAmountFor (r.rig.channel, 2, r.slot + "eq3f"), 0.0f);
        r.curve->handlePointMenuResult (3, 1002);
        EXPECT_NEAR (ui::macroAmountFor (r.rig.channel, 2, r.slot + "eq3f"), 0.5f, 1e-6f);

        // A macro dropped on a bell links its GAIN, on a cut its FREQ; a drop on no point or of macro 9 does nothing.
        juce::Component source;
        // Drops only if the curve first accepts the source, so a bad drop may be refused at either
        // step. toInt cuts off the fraction, which moves the position by less than a pixel on each
        // axis.
        const auto drop = [&] (juce::String text, juce::Point<float> p)
        {
            ui::EqCurve::SourceDetails details (text, &source, p.toInt());
            if (r.curve->isInterestedInDragSource (details))
                r.curve->itemDropped (details);
        };
        // The drag text counts macros from 1 and macroAmountFor from 0, so "macro:5" is looked up
        // at index 4.
        drop ("macro:5", r.at (6));
        EXPECT_NEAR (ui::macroAmountFor (r.rig.channel, 4, r.slot + "eq6g"), 0.5f, 1e-6f);
        drop ("macro:6", r.at (0));
        EXPECT_NEAR (ui::macroAmountFor (r.rig.channel, 5, r.slot + "eq0f"), 0.5f, 1e-6f);
        // Counted after the two valid drops, so the three below must add no child to the channel.
        const auto links = r.rig.channel.getNumChildren();
        drop ("macro:9", r.at (2));
        drop ("macro:2", {300.0f, 30.0f});
        drop ("knob:2", r.at (2));
        EXPECT_EQ (r.rig.channel.getNumChildren(), links);
    }

    // Adds nothing to its base; the separate suite name lets the tests that put the curve in a
    // DesktopHost be filtered on their own.
    class EqCurveDesktop : public EqCurve
    {
    };

    TEST_F (EqCurveDesktop, ADragMovesThePointUnderTheCursorAsOneUndoStep)
    {
        CurveRig r;
        testing::DesktopHost host (*r.curve, curveWidth, curveHeight);
        testing::Pointer pointer (*r.curve);

        // The target is about (300.67, 68.67) at the 18 dB range. The tolerances below allow for
        // the rounding of pixel positions.
        r.expectOneStep ([&] { pointer.drag (r.at (3), {xOf (2000.0f), yOf (6.0f)}); });
        EXPECT_NEAR (r.get (3, 'f'), 2000.0, 1.0);
        EXPECT_NEAR (r.get (3, 'g'), 6.0, 0.01);
        EXPECT_EQ (r.curve->selected, 3);
        EXPECT_EQ (r.selections.back(), 3);

        // LOW CUT moves only in frequency.
        r.expectOneStep ([&] { pointer.drag (r.at (0), {xOf (120.0f), yOf (9.0f)}); });
        EXPECT_NEAR (r.get (0, 'f'), 120.0, 0.5);
        // The drag also aimed at 9 dB; the gain must not be written at all, not even as 0.
        EXPECT_FALSE (r.rig.channel.hasProperty (r.id (0, 'g')));

        // Beyond the plot the values stop at their limits, whatever the plot's range.
        ui::eqPlotRangeDb = 6;
        // With the 6 dB range y -400 would mean 30.12 dB and x 600 lies past 20 kHz, so both
        // values have to be clamped.
        r.expectOneStep ([&] { pointer.drag (r.at (4), {600.0f, -400.0f}); });
        EXPECT_DOUBLE_EQ (r.get (4, 'f'), 20000.0);
        EXPECT_DOUBLE_EQ (r.get (4, 'g'), 18.0);
    }

    TEST_F (EqCurveDesktop, AltDragMovesOnlyTheStartsOfTheFieldsThatFollowTheEye)
    {
        CurveRig r;
        testing::DesktopHost host (*r.curve, curveWidth, curveHeight);
        testing::Pointer pointer (*r.curve);
        const int freqIndex = catalogIndexForParam (r.slot + "eq3f");
        const int gainIndex = catalogIndexForParam (r.slot + "eq3g");
        const auto freqStart = startValueId (r.slot + "eq3f"), gainStart = startValueId (r.slot + "eq3g");

        // Neither follows: nothing changes.
        ui::setFollowsEye (r.rig.channel, freqIndex, false);
        ui::setFollowsEye (r.rig.channel, gainIndex, false);
        // Copied after the follow flags are set, since they are kept in the channel and would
        // otherwise show up as a difference.
        const auto before = r.rig.channel.createCopy();
        pointer.drag (r.at (3), {xOf (3000.0f), yOf (-6.0f)}, juce::ModifierKeys::altModifier);
        EXPECT_TRUE (r.rig.channel.isEquivalentTo (before));

        // Both follow: the starts move, the values stay.
        ui::setFollowsEye (r.rig.channel, freqIndex, true);
        ui::setFollowsEye (r.rig.channel, gainIndex, true);
        // The flag changes above do not count as steps, because expectOneStep clears the history
        // first.
        r.expectOneStep (
            [&] {
                pointer.drag (r.at (3), {xOf (3000.0f), yOf (-6.0f)}, juce::ModifierKeys::altModifier);
            });
        EXPECT_NEAR ((double) r.rig.channel.getProperty (freqStart), 3000.0, 2.0);
        EXPECT_NEAR ((double) r.rig.channel.getProperty (gainStart), -6.0, 0.01);
        // The values were never set in this test, so their absence proves that the drag wrote only
        // the starts.
        EXPECT_FALSE (r.rig.channel.hasProperty (r.id (3, 'f')));
        EXPECT_FALSE (r.rig.channel.hasProperty (r.id (3, 'g')));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*r.curve))); // with the eye marker
    }

    TEST_F (EqCurveDesktop, TheWheelStepsQOfBellsAndSlopeOfCutsOneUndoStepANotch)
    {
        CurveRig r;
        r.rig.spaceEditsApart();
        testing::DesktopHost host (*r.curve, curveWidth, curveHeight);
        testing::Pointer pointer (*r.curve);

        struct Case
        {
            int band;
            char field;
            double before;
            int notches;
            double after;
        };
        // A notch multiplies or divides Q by 1.15 and keeps two decimals, so 1.0 goes down to
        // 0.87. 17 x 1.15 = 19.55 stops at 18, and 0.11 / 1.15 = 0.096 stops at 0.1. Slopes move
        // by one whole step within 0 to 5.
        const Case cases[] = {
            {3, 'q', 1.0, 1, 1.15}, {3, 'q', 1.0, -1, 0.87}, {2, 'q', 17.0, 1, 18.0}, {4, 'q', 0.11, -1, 0.1},
            {0, 's', 3.0, 1, 4.0},  {7, 's', 0.0, -1, 0.0},  {7, 's', 5.0, 1, 5.0},   {0, 's', 2.0, -1, 1.0},
        };
        for (const auto& c : cases)
        {
            r.set (c.band, c.field, c.before);
            // One rig serves all cases, so the history is emptied each time and the undo below can
            // only take back this notch.
            r.rig.processor.undoManager.clearUndoHistory();
            pointer.wheel (r.at (c.band), c.notches);
            EXPECT_NEAR (r.get (c.band, c.field), c.after, 1e-5) << c.band << c.field << c.notches;
            EXPECT_EQ (r.curve->selected, c.band);
            if (c.after == c.before)
                continue; // nothing written at a limit
            ASSERT_TRUE (r.rig.processor.undoManager.canUndo());
            r.rig.processor.undoManager.undo();
            EXPECT_NEAR (r.get (c.band, c.field), c.before, 1e-6);
            EXPECT_FALSE (r.rig.processor.undoManager.canUndo());
        }

        // A shelf is selected and keeps its Q; away from the points the wheel works on the selected point.
        const auto before = r.rig.channel.createCopy();
        pointer.wheel (r.at (6), 1);
        EXPECT_EQ (r.curve->selected, 6);
        EXPECT_TRUE (r.rig.channel.isEquivalentTo (before));
        r.curve->selectPoint (2);
        r.set (2, 'q', 2.0);
        // This spot is about 80 px above the points on the 0 dB line, so none is hit and the
        // selected band 2 takes the notch: 2.0 x 1.15 = 2.3.
        pointer.wheel ({300.0f, 20.0f}, 1);
        EXPECT_NEAR (r.get (2, 'q'), 2.3, 1e-5);
    }

    TEST_F (EqCurveDesktop, ADoubleClickParksThePoint)
    {
        CurveRig r;
        testing::DesktopHost host (*r.curve, curveWidth, curveHeight);
        testing::Pointer pointer (*r.curve);

        struct Case
        {
            int band;
            char field;
            double set, parked;
        };
        // Parking sends a cut to its end of the spectrum, 20 Hz or 20 kHz, and sets any of the
        // other bands tested here to 0 dB.
        const Case cases[] = {
            {0, 'f', 200.0, 20.0}, {7, 'f', 5000.0, 20000.0}, {3, 'g', 6.0, 0.0}, {6, 'g', -9.0, 0.0}};
        for (const auto& c : cases)
        {
            r.set (c.band, c.field, c.set);
            // A point that was already parked would pass the checks below without the double click
            // doing anything.
            ASSERT_FALSE (ui::eqplot::isParked (r.curve->currentRecord(), c.band));
            pointer.doubleClick (r.at (c.band));
            EXPECT_DOUBLE_EQ (r.get (c.band, c.field), c.parked) << c.band;
            EXPECT_TRUE (ui::eqplot::isParked (r.curve->currentRecord(), c.band)) << c.band;
        }
    }

    TEST_F (EqCurveDesktop, TheRightClickMenuListsLaneAndTheFieldsThePointHas)
    {
        CurveRig r;
        testing::DesktopHost host (*r.curve, curveWidth, curveHeight);
        testing::Pointer pointer (*r.curve);
        r.set (6, 'm', 1.0);

        struct Case
        {
            int band;
            std::vector<juce::String> entries;
        };
        // A shelf has no Q entry, and a cut has neither GAIN nor Q.
        const Case cases[] = {{3, {"Lane", "FREQ", "GAIN", "Q"}}, {6, {"Lane", "FREQ", "GAIN"}}, {7, {"Lane", "FREQ"}}};
        for (const auto& c : cases)
        {
            pointer.rightClick (r.at (c.band));
            std::vector<juce::String> texts;
            for (const auto& e : testing::shownMenuEntries())
            {
                texts.push_back (e.text);
                EXPECT_TRUE (e.hasSubMenu) << e.text;
            }
            EXPECT_EQ (texts, c.entries) << c.band;
            EXPECT_EQ (r.curve->selected, c.band);
            EXPECT_FALSE (r.curve->dragging) << "a right-click starts no drag";
            testing::dismissMenus();
            // Lets the dismissed menu finish closing before the next right-click opens another
            // one.
            testing::dispatchPendingMessages();
        }

        // The lane submenu ticks the current lane; a pick sets it as one undo step.
        pointer.rightClick (r.at (6));
        ASSERT_TRUE (testing::pickMenuItem ("Lane"));
        const auto lanes = testing::shownMenuEntries();
        ASSERT_EQ (lanes.size(), 3u);
        EXPECT_EQ (lanes[0].text, "Stereo");
        EXPECT_FALSE (lanes[0].ticked);
        EXPECT_TRUE (lanes[1].ticked);
        // Cleared while the menu is open, so the undo step found afterwards comes from the pick
        // and not from the right-click.
        r.rig.processor.undoManager.clearUndoHistory();
        ASSERT_TRUE (testing::pickMenuItem ("Side"));
        testing::dispatchPendingMessages();
        EXPECT_EQ ((int) r.rig.channel.getProperty (r.id (6, 'm')), 2);
        EXPECT_TRUE (r.rig.processor.undoManager.canUndo());

        // FREQ's submenu: the eye first, then the macros.
        pointer.rightClick (r.at (3));
        ASSERT_TRUE (testing::pickMenuItem ("FREQ"));
        const auto freq = testing::shownMenuEntries();
        ASSERT_GE (freq.size(), 2u);
        EXPECT_EQ (freq[0].text, "Follow the eye");
        EXPECT_EQ (freq[1].text, "Assign to macro");
        testing::dismissMenus();
        testing::dispatchPendingMessages();
    }

    TEST_F (EqCurveDesktop, PointsAreNeitherHoveredNorEditedInTiltAndBaxandall)
    {
        CurveRig r;
        r.rig.channel.setProperty (r.slot + "Style", 1, nullptr);
        testing::DesktopHost host (*r.curve, curveWidth, curveHeight);
        testing::Pointer pointer (*r.curve);

        const auto before = r.rig.channel.createCopy();
        const auto p = r.at (3);
        // In style 1 the point still has a position, so these gestures are aimed exactly where
        // style 0 would react.
        pointer.move (p);
        EXPECT_EQ (r.curve->hovered, -1);
        pointer.drag (p, {xOf (5000.0f), yOf (6.0f)});
        pointer.doubleClick (p);
        pointer.wheel (p, 1);
        EXPECT_TRUE (r.rig.channel.isEquivalentTo (before));

        r.rig.channel.setProperty (r.slot + "Style", 0, nullptr);
        // One pixel beside the point is still well within the 14 px reach.
        pointer.move (p + juce::Point<float> (1.0f, 0.0f));
        EXPECT_EQ (r.curve->hovered, 3);
        EXPECT_TRUE (r.curve->mouseOverPlot);
        // y 200 is just inside the plot, whose bottom edge is at 202, but far from the points, so
        // hovering the plot and hovering a point are told apart.
        pointer.move ({xOf (5000.0f), 200.0f});
        EXPECT_EQ (r.curve->hovered, -1);
        EXPECT_TRUE (r.curve->mouseOverPlot);
    }
} // namespace
} // namespace kolvaray
