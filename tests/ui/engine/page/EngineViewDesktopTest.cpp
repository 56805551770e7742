/*
 * Drives the engine page with simulated mouse input and checks the band data, the undo history and
 * the page's own state after each gesture. Positions are given in hertz and turned into pixels by
 * the page's axis, so the tests hold whatever the current zoom. Bands are value trees: a test adds
 * them directly, clears the history and then counts the steps its gestures add, with a completed
 * edit expected to be one step. A glued pair is marked by a property on the upper band. The last
 * test drives the page by timed ticks instead of the pointer.
 */
#include "EngineViewRig.h"

#include "engine/model/ModuleTypes.h"
#include "ui/engine/bands/BandStrip.h"

#include <optional>

namespace kolvaray
{
namespace
{
    using testing::dispatchPendingMessages;
    using testing::Pointer;
    using M = juce::ModifierKeys;
    using P = juce::Point<float>;

    // The page on the desktop in MULTI with a clean history; pointer positions in page coordinates.
    class EngineViewDesktop : public testing::EngineViewTest
    {
    protected:
        // Both are optional because they need the page, which is used only after the base SetUp
        // has run.
        std::optional<testing::DesktopHost> host;
        std::optional<Pointer> pointer;

        void SetUp() override
        {
            EngineViewTest::SetUp();
            setMulti (true);
            host.emplace (*page, EngineView::designWidth, EngineView::designHeight);
            pointer.emplace (*page);
            // Cleared last, so that nothing recorded while setting up counts as a step of the
            // test.
            clearHistory();
        }

        void TearDown() override
        {
            // Menus and pending messages are dealt with while the page is still hosted. The
            // pointer and host then go before the base tears down.
            testing::dismissMenus();
            dispatchPendingMessages();
            pointer.reset();
            host.reset();
            EngineViewTest::TearDown();
        }

        float xOf (float hz) const { return page->axis().xOf (hz); }
        float plotY() const { return (float) page->spectrumArea.getY() + 150.0f; }
        P at (float hz) const { return {xOf (hz), plotY()}; }

        // Computed from the band's present rectangles, so a result kept from before a resize or
        // move no longer fits.
        ui::BandStripGeometry stripOf (const juce::ValueTree& band) const
        {
            return ui::bandStripGeometry (page->bandRect (band), page->bandTabRect (band));
        }

        void undo()
        {
            processor->undoManager.undo();
            dispatchPendingMessages();
        }
    };

    TEST_F (EngineViewDesktop, DrawingAcrossEmptySpectrumAddsABandAsOneUndoStep)
    {
        pointer->drag (at (200), at (2000), {}, 6);
        ASSERT_EQ (page->sortedBands().size(), 1);
        EXPECT_NEAR (bandLoOf (0), 200.0f, 1.0f);
        // A pixel is worth more hertz the higher it lies, so the tolerance grows from 1 at 200 Hz
        // to 8 here and 30 at 8000 Hz.
        EXPECT_NEAR (bandHiOf (0), 2000.0f, 8.0f);
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (page->dragMode, EngineView::idle);

        // Right to left as well, confined to the gap next to the first band.
        pointer->drag (at (8000), at (100), {}, 6);
        ASSERT_EQ (page->sortedBands().size(), 2);
        // The pointer went on to 100 Hz, past the whole first band, but the new band may only fill
        // the gap it was started in.
        EXPECT_NEAR (bandLoOf (1), bandHiOf (0), 0.5f) << "stopped at the neighbour";
        EXPECT_NEAR (bandHiOf (1), 8000.0f, 30.0f);
        EXPECT_EQ (undoSteps(), 2);

        undo();
        EXPECT_EQ (page->sortedBands().size(), 1);
    }

    TEST_F (EngineViewDesktop, ShortDrawsCreateNothingAndAGapTooNarrowIsRefused)
    {
        pointer->drag (at (500), at (500) + P (4, 0));
        EXPECT_TRUE (page->sortedBands().isEmpty()) << "4 px";

        // Five pixels is the shortest draw that counts. It spans a ratio well under 1.12, so the
        // band is widened to that minimum.
        pointer->drag (at (500), at (500) + P (5, 0));
        ASSERT_EQ (page->sortedBands().size(), 1) << "5 px is a band";
        EXPECT_NEAR (bandHiOf (0) / bandLoOf (0), 1.12f, 1e-3f) << "widened to 1.12";

        // A gap of ratio 1.105 between two bands.
        addBandTree (1000, 2000, 5);
        addBandTree (2210, 4000, 6);
        // Emptied first, so that the text checked below can only come from this draw.
        page->flashText = {};
        clearHistory();
        // The draw is just over 5 px long, so it is not dropped as too short. It is refused
        // because 2210 / 2000 = 1.105 is less than the minimum of 1.12.
        pointer->drag (at (2102), at (2180)); // 7 px from either edge
        EXPECT_EQ (page->sortedBands().size(), 3);
        EXPECT_EQ (page->flashText, "NOT ENOUGH ROOM HERE FOR A BAND");
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (EngineViewDesktop, DraggingAnEdgeResizesAndSnapsAndGluesToTheNeighbour)
    {
        auto low = addBandTree (200, 1000, 0);
        auto high = addBandTree (1500, 4000, 1);
        clearHistory();

        // The high edge, not near the neighbour: plain resize.
        pointer->drag (at (1000), at (1200), {}, 4);
        EXPECT_NEAR (eng::bandHi (low), 1200.0f, 6.0f);
        // The link is stored on the upper band of a pair and says that its low edge is glued to
        // the band below.
        EXPECT_FALSE (high.hasProperty (eng::lkLoId()));
        EXPECT_EQ (undoSteps(), 1);

        // Within 8 px of the neighbour's low edge: lands on it and glues on release.
        pointer->drag (at (1200), P (xOf (1500) - 6.0f, plotY()), {}, 4);
        // Exact, because a snap copies the neighbour's edge: 6 px short of it the pointer itself
        // stands near 1437 Hz.
        EXPECT_EQ (eng::bandHi (low), 1500.0f);
        EXPECT_EQ (static_cast<int> (high[eng::lkLoId()]), 1);
        EXPECT_TRUE (eng::bandsLinked (low, high));
        EXPECT_EQ (undoSteps(), 2);
        undo();
        EXPECT_NEAR (eng::bandHi (low), 1200.0f, 6.0f);
        EXPECT_FALSE (high.hasProperty (eng::lkLoId())) << "the glue goes with its step";

        // With Alt nothing snaps.
        pointer->drag (at (1200), P (xOf (1500) - 6.0f, plotY()), M::altModifier, 4);
        EXPECT_LT (eng::bandHi (low), 1500.0f);
        EXPECT_FALSE (high.hasProperty (eng::lkLoId()));

        // The low edge keeps a ratio of 1.12.
        pointer->drag (at (200), at (5000), {}, 4);
        // The pointer passes far beyond the high edge, so the low one stops at the limit. The
        // tolerance is small since the limit, not a pixel, sets the value.
        EXPECT_NEAR (eng::bandLo (low), eng::bandHi (low) / 1.12f, 0.05f);
    }

    TEST_F (EngineViewDesktop, MovingABandKeepsItsWidthAndStopsAtTheFreeRoom)
    {
        auto band = addBandTree (200, 800, 0);
        addBandTree (3000, 6000, 1);
        clearHistory();

        // From 400 to 800 is a factor of 2, so 200..800 becomes 400..1600. The width kept is the
        // ratio of 4, not the difference in hertz.
        pointer->drag (at (400), at (800), {}, 4);
        EXPECT_NEAR (eng::bandLo (band), 400.0f, 3.0f);
        EXPECT_NEAR (eng::bandHi (band) / eng::bandLo (band), 4.0f, 1e-3f);
        EXPECT_EQ (undoSteps(), 1);

        pointer->drag (at (800), at (10000), {}, 4);
        EXPECT_EQ (eng::bandHi (band), 3000.0f) << "stopped at the band above";
        // With the high edge held at 3000 the ratio of 4 puts the low edge at 3000 / 4 = 750.
        EXPECT_NEAR (eng::bandLo (band), 750.0f, 0.1f);
        // The bands are sorted by frequency, so index 1 is the upper one, which carries the link.
        EXPECT_TRUE (page->sortedBands()[1].hasProperty (eng::lkLoId())) << "it landed on the edge and glued";

        undo();
        undo();
        EXPECT_NEAR (eng::bandLo (band), 200.0f, 1e-3f);
    }

    TEST_F (EngineViewDesktop, AGluedBandDragsItsPartnersEdgesAlongAndTheSharedEdgeMovesBoth)
    {
        auto low = addBandTree (100, 400, 0);
        auto middle = addBandTree (400, 1600, 1);
        auto high = addBandTree (1600, 6400, 2);
        // Each link sits on the upper band of its pair, so middle is glued to low and high to
        // middle.
        middle.setProperty (eng::lkLoId(), 1, nullptr);
        high.setProperty (eng::lkLoId(), 1, nullptr);
        clearHistory();

        pointer->drag (at (800), at (1000), {}, 4);
        // The drag is a factor of 1.25, which takes 400..1600 to 500..2000.
        EXPECT_NEAR (eng::bandLo (middle), 500.0f, 3.0f);
        EXPECT_EQ (eng::bandHi (low), eng::bandLo (middle));
        EXPECT_EQ (eng::bandLo (high), eng::bandHi (middle));
        // Only the shared edges follow the moved band; the partner's outer edge stays.
        EXPECT_EQ (eng::bandLo (low), 100.0f);
        EXPECT_EQ (undoSteps(), 1);

        // Far down: the lower partner keeps its 1.12.
        pointer->drag (at (1000), at (30), {}, 4);
        // low starts at 100, so the shared edge cannot go below 112, and that also stops the band
        // being dragged.
        EXPECT_NEAR (eng::bandHi (low) / eng::bandLo (low), 1.12f, 1e-3f);
        EXPECT_TRUE (eng::bandsLinked (low, middle));

        // The shared edge of high and middle moves both.
        const float edge = eng::bandLo (high);
        pointer->move (P (xOf (edge), page->bandRect (high).getY() + 40.0f));
        EXPECT_EQ (page->hoveredLink, high);
        pointer->drag (P (xOf (edge), page->bandRect (high).getY() + 40.0f),
                       P (xOf (edge * 1.5f), page->bandRect (high).getY() + 40.0f), {}, 4);
        EXPECT_NEAR (eng::bandLo (high), edge * 1.5f, edge * 0.02f);
        EXPECT_EQ (eng::bandHi (middle), eng::bandLo (high));
        EXPECT_EQ (undoSteps(), 3);
        undo();
        // Exact, as undo restores the stored numbers; both sides of the shared edge have to return
        // in one step.
        EXPECT_EQ (eng::bandLo (high), edge);
        EXPECT_EQ (eng::bandHi (middle), edge);
    }

    TEST_F (EngineViewDesktop, TheSplitHandleUnluesAndTheEdgeSnapsAgainOnlyAfterParting24Px)
    {
        auto low = addBandTree (200, 1000, 0);
        auto high = addBandTree (1000, 4000, 1);
        high.setProperty (eng::lkLoId(), 1, nullptr);
        clearHistory();

        const auto handle = eng::splitHandle (page->bandRect (high)).getCentre();
        // Hovering comes first: it selects the link, named by its upper band, and the tooltip
        // depends on it.
        pointer->move (handle);
        ASSERT_EQ (page->hoveredLink, high);
        EXPECT_TRUE (page->getTooltip().startsWith ("SPLIT"));
        pointer->click (handle);
        EXPECT_FALSE (high.hasProperty (eng::lkLoId()));
        EXPECT_EQ (eng::bandHi (low), 1000.0f) << "the bands stay where they are";
        EXPECT_EQ (undoSteps(), 1);

        // Pulled 10 px apart and back: no snap right after a split.
        const float y = plotY();
        // After the split both edges still lie at 1000 Hz, so the press is 1 px to the left to
        // take hold of the lower band's edge.
        pointer->down (P (xOf (1000) - 1.0f, y));
        // One gesture without a release between: 10 px is short of the 24 px needed, so coming
        // back to 5 px, within snapping range, does not snap.
        pointer->dragTo (P (xOf (1000) - 10.0f, y));
        pointer->dragTo (P (xOf (1000) - 5.0f, y));
        pointer->up();
        EXPECT_LT (eng::bandHi (low), 1000.0f);
        EXPECT_FALSE (high.hasProperty (eng::lkLoId()));

        // 30 px apart, then back within 8 px: it snaps and glues again.
        pointer->down (P (xOf (eng::bandHi (low)), y));
        // 30 px is beyond the 24 px, which allows snapping again within the same drag.
        pointer->dragTo (P (xOf (1000) - 30.0f, y));
        pointer->dragTo (P (xOf (1000) - 5.0f, y));
        pointer->up();
        EXPECT_EQ (eng::bandHi (low), 1000.0f);
        EXPECT_TRUE (eng::bandsLinked (low, high));
    }

    TEST_F (EngineViewDesktop, TheLevelLineFollowsThePointerFineWithShiftAndResetsOnDoubleClick)
    {
        auto band = addBandTree (200, 2000, 0);
        clearHistory();
        const auto strip = stripOf (band);
        // 20 px in from the band's left side keeps the press away from the edge, which would
        // resize instead.
        const P line (page->bandRect (band).getX() + 20.0f, strip.levelY (0));

        // A quarter of the track is worth 18, so the full track height covers 72. Up is negative
        // y.
        pointer->drag (line, line - P (0, strip.trackHeight / 4.0f), {}, 4);
        EXPECT_NEAR (static_cast<double> (band[EngineIds::gain]), 18.0, 0.11);
        EXPECT_EQ (undoSteps(), 1);

        // The line has moved, so the next press must start at its new height.
        const P now (line.x, strip.levelY (18));
        // The same quarter track downwards is worth 1.8 with Shift: 18 - 1.8 = 16.2.
        pointer->drag (now, now + P (0, strip.trackHeight / 4.0f), M::shiftModifier, 4);
        EXPECT_NEAR (static_cast<double> (band[EngineIds::gain]), 16.2, 0.011) << "a tenth as fast";
        EXPECT_EQ (undoSteps(), 2);

        // The pointer leaves the page at the top, and the level stops at its maximum of 36.
        pointer->drag (P (line.x, strip.levelY (16.2f)), P (line.x, -200.0f), {}, 4);
        EXPECT_EQ (static_cast<double> (band[EngineIds::gain]), 36.0);

        pointer->doubleClick (P (line.x, strip.levelY (36)));
        EXPECT_EQ (static_cast<double> (band[EngineIds::gain]), 0.0);

        undo();
        EXPECT_EQ (static_cast<double> (band[EngineIds::gain]), 36.0);
    }

    TEST_F (EngineViewDesktop, SoloMuteAndDeleteActOnTheirRelease)
    {
        auto band = addBandTree (200, 2000, 0);
        clearHistory();
        const auto strip = stripOf (band);

        pointer->click (strip.buttons[0].getCentre());
        EXPECT_TRUE (static_cast<bool> (band[EngineIds::solo]));
        pointer->click (strip.buttons[1].getCentre());
        EXPECT_TRUE (static_cast<bool> (band[EngineIds::mute]));
        pointer->click (strip.buttons[0].getCentre());
        EXPECT_FALSE (static_cast<bool> (band[EngineIds::solo]));
        EXPECT_EQ (undoSteps(), 3);

        // Pressed on the mute button but released 30 px beside it, so the mute set above must
        // survive.
        pointer->drag (strip.buttons[1].getCentre(), strip.buttons[1].getCentre() + P (30, 0));
        EXPECT_TRUE (static_cast<bool> (band[EngineIds::mute])) << "a press that moved is no click";

        // A band that holds a component is not deleted at once: the click opens the question, and
        // the band stays in its tree meanwhile.
        eng::addComponent (band, true, ModuleType::distort);
        pointer->click (strip.buttons[2].getCentre());
        EXPECT_NE (page->getDeleteBox(), nullptr) << "it asks for a band with components";
        EXPECT_TRUE (band.getParent().isValid());
    }

    TEST_F (EngineViewDesktop, AClickOnTheTabOpensTheBandAndARightClickOpensItsMenu)
    {
        auto band = addBandTree (200, 2000, 3);
        clearHistory(); // the band's writes are not the menu's
        const auto tab = page->bandTabRect (band).getCentre();

        pointer->click (tab);
        ASSERT_TRUE (page->getChannelEditor().isVisible());
        EXPECT_EQ (page->getChannelEditor().getChannel(), band);
        page->getChannelEditor().onClose();

        pointer->rightClick (at (600));
        // The menu is looked up only after messages have run, and the same goes for the effect of
        // the picked entry.
        dispatchPendingMessages();
        ASSERT_NE (testing::shownMenu(), nullptr);
        EXPECT_EQ (testing::shownMenuEntries().front().text, "BAND 1");
        ASSERT_TRUE (testing::pickMenuItem ("Mute"));
        dispatchPendingMessages();
        EXPECT_TRUE (static_cast<bool> (band[EngineIds::mute]));
        EXPECT_EQ (undoSteps(), 1);

        // 5000 Hz lies above the band's end at 2000.
        pointer->rightClick (at (5000));
        dispatchPendingMessages();
        EXPECT_EQ (testing::shownMenu(), nullptr) << "no band there";
    }

    TEST_F (EngineViewDesktop, TheWheelZoomsTheSpectrumAndTheResetBoxOrALabelDoubleClickUndoesIt)
    {
        pointer->wheel (at (1000), 2);
        EXPECT_TRUE (page->isZoomed());
        // Changing the axis also asks for the spectrum curves to be started afresh.
        EXPECT_TRUE (page->spectrumReset);
        EXPECT_NEAR (page->axis().xOf (1000), xOf (1000), 0.5f) << "about the pointer";
        EXPECT_EQ (undoSteps(), 0) << "the zoom is no edit";

        pointer->click (page->zoomResetBox().getCentre());
        EXPECT_FALSE (page->isZoomed());

        pointer->wheel (at (1000), 2, M::shiftModifier);
        pointer->wheel (at (1000), 2);
        ASSERT_TRUE (page->isZoomed());
        pointer->doubleClick (P (500, (float) page->spectrumArea.getBottom() - 5.0f));
        EXPECT_FALSE (page->isZoomed());
    }

    TEST_F (EngineViewDesktop, TheMasterLampSwitchesTheMasterAndInSingleTheSpectrumOpensIt)
    {
        const auto master = scene().getChildWithName (EngineIds::master);
        pointer->click (page->masterLampBox().getCentre());
        // A missing property reads as on, so this passes only if the click really wrote false.
        EXPECT_FALSE (static_cast<bool> (master.getProperty (EngineIds::on, true)));
        EXPECT_EQ (undoSteps(), 1);

        setMulti (false);
        pointer->drag (at (200), at (2000));
        EXPECT_TRUE (page->sortedBands().isEmpty()) << "nothing draws bands in SINGLE";
        // Without bands to hit, a plain click on the spectrum opens the master's channel.
        pointer->click (at (500));
        ASSERT_TRUE (page->getChannelEditor().isVisible());
        EXPECT_EQ (page->getChannelEditor().getChannel(), master);
        EXPECT_EQ (page->getChannelEditor().getChannelIndex(), 20);
    }

    TEST_F (EngineViewDesktop, DraggingABandWithBrokenEdgesWritesFiniteOnes)
    {
        // NaN spreads through arithmetic and fails every ordered comparison, so limiting the edge
        // is not enough: the drag has to replace it.
        auto band = addBandTree (std::numeric_limits<double>::quiet_NaN(), 400, 0);
        clearHistory();
        pointer->drag (at (100), at (150), {}, 4);
        const double lo = band[EngineIds::lo], hi = band[EngineIds::hi];
        EXPECT_TRUE (std::isfinite (lo));
        EXPECT_TRUE (std::isfinite (hi));
        EXPECT_GE (lo, 20.0);
        EXPECT_EQ (undoSteps(), 1);
    }

    TEST_F (EngineViewDesktop, FollowingTheEyeGlidesTheNewScenesChainsInOver300Ms)
    {
        setEye (-50.0f);
        // Following starts afresh from the negative side, so that the next eye value counts as a
        // crossing.
        page->resetEyeFollow();
        setEye (4.0f);
        tickAfter (33);
        tickAfter (200);
        // The eye's crossing to the positive side has switched the edited scene to 1 by the second
        // tick, and the glide is at its very start.
        EXPECT_EQ (edit(), 1);
        ASSERT_TRUE (page->glide.active);
        EXPECT_EQ (page->glide.direction, 1);
        EXPECT_TRUE (page->getGlideVeil().isVisible());
        EXPECT_TRUE (page->getGlideVeil().snapshot.isValid());
        EXPECT_EQ (page->getGlideVeil().getBounds(), juce::Rectangle<int> (0, 52, 1000, 468));
        EXPECT_EQ (page->getMasterRow().getTransform().getTranslationX(), 56.0f) << "from the right";

        tickAfter (150);
        // 150 of 300 ms is half the time, but the easing is cubic: 1 - 0.5^3 = 0.875, which leaves
        // 56 x 0.125 = 7 px to go.
        const float halfway = 1.0f - std::pow (0.5f, 3.0f);
        EXPECT_NEAR (page->glide.progress, halfway, 1e-4f);
        EXPECT_NEAR (page->getMasterRow().getTransform().getTranslationX(), 56.0f * (1.0f - halfway), 1e-3f);
        EXPECT_NEAR (page->liveness, halfway, 1e-4f);

        tickAfter (150);
        EXPECT_FALSE (page->glide.active);
        EXPECT_FALSE (page->getGlideVeil().isVisible());
        // The transform must be removed entirely, so that the row ends exactly at its place.
        EXPECT_TRUE (page->getMasterRow().getTransform().isIdentity());
        EXPECT_EQ (page->liveness, 1.0f);
        // Following the eye is navigation, not an edit, so it leaves no undo step.
        EXPECT_EQ (undoSteps(), 0);

        // An outside write of "edit" cuts a glide short.
        setEye (-50.0f);
        tickAfter (33);
        tickAfter (200);
        ASSERT_TRUE (page->glide.active);
        // Crossing back to the lower scene reverses the direction.
        EXPECT_EQ (page->glide.direction, -1);
        // No tick runs before the check, so the write itself has to end the glide.
        engine().setProperty (EngineIds::edit, 1, nullptr);
        EXPECT_FALSE (page->glide.active);
    }

} // namespace
} // namespace kolvaray
