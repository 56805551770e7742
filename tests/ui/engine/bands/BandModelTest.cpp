/*
 * Pins the rules of the band model and the maths and drawing of the band strip, mostly as tables
 * of inputs and expected results. The first part builds small scenes as value trees and asks the
 * model functions for order, edges, free slots, free room, glue, screen position, moves and zoom.
 * The second part works on plain rectangles: a column and a tab give the strip's geometry, and the
 * hit tests, handle text and drag results follow from it. Damaged values such as NaN or a missing
 * property are covered in both, as they must still give usable numbers.
 */
#include "ui/engine/bands/BandModel.h"
#include "ui/engine/bands/BandStrip.h"

#include "engine/model/EngineTree.h"
#include "ui/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kolvaray
{
namespace
{
    struct Edges
    {
        double lo, hi;
        int slot;
    };

    // Keeps the bands in the order given, unsorted. The master child comes first, so the first
    // band is child 1 and the third is child 3, which the tests below count on when they use
    // getChild.
    juce::ValueTree sceneWith (std::initializer_list<Edges> bands)
    {
        juce::ValueTree scene (EngineIds::sceneD);
        scene.appendChild (juce::ValueTree (EngineIds::master), nullptr);

        for (const auto& b : bands)
        {
            juce::ValueTree band (EngineIds::band);
            band.setProperty (EngineIds::lo, b.lo, nullptr);
            band.setProperty (EngineIds::hi, b.hi, nullptr);
            band.setProperty (EngineIds::slot, b.slot, nullptr);
            scene.appendChild (band, nullptr);
        }

        return scene;
    }

    // Reduces bands to their slot numbers, so that an order can be compared in one line.
    std::vector<int> slotsOf (const juce::Array<juce::ValueTree>& bands)
    {
        std::vector<int> slots;

        for (const auto& band : bands)
            slots.push_back (band.getProperty (EngineIds::slot));

        return slots;
    }

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    TEST (BandModel, SortsTheScenesBandsByTheirLowEdgeAndSkipsOtherChildren)
    {
        // Two bands start at 100 Hz. Slot 5 stands before slot 7 in the tree and must stay there,
        // although its high edge is the higher one.
        const auto scene = sceneWith ({{2000, 4000, 0}, {100, 200, 5}, {500, 900, 2}, {100, 150, 7}});
        EXPECT_EQ (slotsOf (eng::sortBands (scene)), (std::vector<int>{5, 7, 2, 0})) << "ties keep tree order";
        // An invalid tree gives an empty list.
        EXPECT_TRUE (eng::sortBands (juce::ValueTree()).isEmpty());
    }

    TEST (BandModel, EdgesReadInTheirRangeSoNoLogarithmOfThemFails)
    {
        // Finite values are clamped to 20 to 20000. NaN and both infinities are not clamped but
        // replaced, by 20 for the low edge and 20000 for the high one, whatever their sign. A
        // missing property reads as 0 and so becomes 20 for both edges, and text is read as a
        // number, with "abc" as 0.
        const struct
        {
            juce::var lo, hi;
            float wantLo, wantHi;
        } cases[] = {
            {100.0, 1000.0, 100.0f, 1000.0f}, {0.0, 500.0, 20.0f, 500.0f},  {-5.0, 30000.0, 20.0f, 20000.0f},
            {nan, nan, 20.0f, 20000.0f},      {inf, -inf, 20.0f, 20000.0f}, {juce::var(), juce::var(), 20.0f, 20.0f},
            {"abc", "800", 20.0f, 800.0f},
        };

        for (const auto& c : cases)
        {
            juce::ValueTree band (EngineIds::band);

            // A void value stands for a missing property, so it is not written at all.
            if (!c.lo.isVoid())
                band.setProperty (EngineIds::lo, c.lo, nullptr);

            if (!c.hi.isVoid())
                band.setProperty (EngineIds::hi, c.hi, nullptr);

            EXPECT_EQ (eng::bandLo (band), c.wantLo) << c.lo.toString();
            EXPECT_EQ (eng::bandHi (band), c.wantHi) << c.hi.toString();
            // The logarithm of 0 or of a negative edge would not be finite and would spoil each
            // position worked out from it.
            EXPECT_TRUE (std::isfinite (std::log (eng::bandLo (band))));
        }
    }

    TEST (BandModel, TheFreeSlotIsTheLowestUnusedOneUntilAllTwentyAreTaken)
    {
        auto scene = sceneWith ({{100, 200, 0}, {300, 400, 1}, {500, 600, 3}});
        EXPECT_EQ (eng::findFreeBandSlot (scene), 2);

        // Child 3 is the band in slot 3. Moved to slot 2 it leaves 0, 1 and 2 in use, so the
        // lowest free one is now 3.
        scene.getChild (3).setProperty (EngineIds::slot, 2, nullptr);
        EXPECT_EQ (eng::findFreeBandSlot (scene), 3) << "a removed slot is reused";

        scene = sceneWith ({});
        EXPECT_EQ (eng::findFreeBandSlot (scene), 0);

        // Fills the slots 0 to maxBands - 1; these bands need no edges, as just their slots are
        // looked at.
        for (int s = 0; s < eng::maxBands; ++s)
        {
            juce::ValueTree band (EngineIds::band);
            band.setProperty (EngineIds::slot, s, nullptr);
            scene.appendChild (band, nullptr);
        }

        EXPECT_EQ (eng::findFreeBandSlot (scene), -1);
        EXPECT_EQ (eng::bandCeilingText(), "20-BAND CEILING REACHED");
    }

    // A slot number or glue mark that is no number (a hand-edited state) reads as absent; converting it to int
    // would be undefined.
    TEST (BandModel, SlotsAndGlueMarksThatAreNoNumberReadAsAbsent)
    {
        // 1.0e300 is finite but far outside the range of int, so a test for NaN and infinity alone
        // would not catch it.
        for (const juce::var& stored : {juce::var (nan), juce::var (inf), juce::var (-inf), juce::var (1.0e300)})
        {
            auto scene = sceneWith ({{100, 1000, 0}, {1000, 2000, 1}});
            // Child 2 is the second band. With its slot unreadable only slot 0 counts as taken, so
            // slot 1 is free again.
            scene.getChild (2).setProperty (EngineIds::slot, stored, nullptr);
            scene.getChild (2).setProperty (eng::lkLoId(), stored, nullptr);
            EXPECT_EQ (eng::findFreeBandSlot (scene), 1) << stored.toString();

            // The two bands meet at 1000 Hz, so the unreadable mark is what keeps them from being
            // linked.
            const auto bands = eng::sortBands (scene);
            EXPECT_FALSE (eng::bandsLinked (bands[0], bands[1])) << stored.toString();
        }
    }

    TEST (BandModel, TheFreeRangeIsTheGapAroundAFrequencyBetweenTheOtherBands)
    {
        // The gap runs from the nearest band edge below the frequency to the nearest one above, or
        // to 20 and 20000 where there is none. Around 300 Hz that is 200 to 400.
        const auto scene = sceneWith ({{100, 200, 0}, {400, 800, 1}, {2000, 4000, 2}});
        const auto bands = eng::sortBands (scene);
        const struct
        {
            float freq;
            int excluded; // index in bands, -1 none
            float lo, hi;
        } cases[] = {
            {50, -1, 20, 100},        {300, -1, 200, 400}, {1000, -1, 800, 2000},
            {10000, -1, 4000, 20000}, {600, 1, 200, 2000}, {150, 0, 20, 400},
            {200, -1, 200, 400},      {150, -1, 20, 400},  {3000, 2, 800, 20000},
        };

        for (const auto& c : cases)
        {
            // An invalid tree in the list excludes nothing.
            const auto room =
                eng::freeRangeAround (bands, c.freq, {c.excluded < 0 ? juce::ValueTree() : bands[c.excluded]});
            EXPECT_EQ (room.lo, c.lo) << c.freq;
            EXPECT_EQ (room.hi, c.hi) << c.freq;
        }

        // The glued partners of a move are left out as well.
        const auto room = eng::freeRangeAround (bands, 600, {bands[1], bands[0], bands[2]});
        // With all three bands left out nothing limits the room, so it is the whole range.
        EXPECT_EQ (room.lo, 20.0f);
        EXPECT_EQ (room.hi, 20000.0f);
    }

    // The low edge stays put and the high edge moves out to 1.12 times the low one, or to the end
    // of the room if that comes first. From 19000 that would be 21280, so the edge stops at 20000,
    // a ratio of just 1.053, and the band is refused. The edges are filled in even for a refused
    // band, so callers have to look at fits first.
    TEST (BandModel, ADrawnRangeGetsRatioOnePointOneTwoOrIsRefusedBelowOnePointOneZeroEightEight)
    {
        const eng::FreqRange open{20, 20000};
        const struct
        {
            float a, b;
            eng::FreqRange room;
            bool fits;
            float lo, hi;
        } cases[] = {
            {200, 800, open, true, 200, 800},                  // wide enough as drawn
            {800, 200, open, true, 200, 800},                  // drawn right to left
            {1000, 1050, open, true, 1000, 1120},              // widened to 1.12
            {1000, 1050, {900, 1110}, true, 1000, 1110},       // widened as far as the room allows
            {1000, 1050, {900, 1108.9f}, true, 1000, 1108.9f}, // at 1.1089 it still fits
            {1000, 1050, {900, 1108.0f}, false, 1000, 1108},   // at 1.108 it does not
            {19000, 19500, {18000, 20000}, false, 19000, 20000},
        };

        for (const auto& c : cases)
        {
            const auto band = eng::drawnBand (c.a, c.b, c.room);
            EXPECT_EQ (band.fits, c.fits) << c.a << ".." << c.b;
            // The tolerance covers float rounding, as 1000 * 1.12 need not be exactly 1120.
            EXPECT_NEAR (band.lo, c.lo, 0.01f) << c.a << ".." << c.b;
            EXPECT_NEAR (band.hi, c.hi, 0.01f) << c.a << ".." << c.b;
        }

        EXPECT_STREQ (eng::noRoomText, "NOT ENOUGH ROOM HERE FOR A BAND");
    }

    TEST (BandModel, EdgesTouchWithinATenThousandthAndGlueOnlyWhileTheyTouch)
    {
        // The gap of 0.05 Hz at 1000 Hz is a relative 0.00005, within the limit of 0.0001. The gap
        // from 3000 to 3100 is far beyond it.
        auto scene = sceneWith ({{100, 1000, 0}, {1000.05, 3000, 1}, {3100, 5000, 2}});
        const auto bands = eng::sortBands (scene);
        EXPECT_TRUE (eng::bandsTouch (bands[0], bands[1]));
        EXPECT_FALSE (eng::bandsTouch (bands[1], bands[2]));
        EXPECT_FALSE (eng::bandsTouch (juce::ValueTree(), bands[0]));

        EXPECT_FALSE (eng::bandsLinked (bands[0], bands[1])) << "touching is not glued";
        // The mark belongs to the upper band of a pair and speaks of its low edge. The list hands
        // out handles to the scene's own nodes, so the edit is seen by the calls below.
        bands[1].setProperty (eng::lkLoId(), 1, nullptr);
        bands[2].setProperty (eng::lkLoId(), 1, nullptr);
        EXPECT_TRUE (eng::bandsLinked (bands[0], bands[1]));
        EXPECT_FALSE (eng::bandsLinked (bands[1], bands[2])) << "a glue mark on parted edges counts for nothing";

        // At 1000.2 the edges are 0.0002 apart, so the link ends although the mark is still set.
        bands[1].setProperty (EngineIds::lo, 1000.2, nullptr);
        EXPECT_FALSE (eng::bandsLinked (bands[0], bands[1]));
    }

    TEST (BandModel, NeighboursAreFoundByPlaceInFrequencyOrder)
    {
        // Sorted, the slots run 5, 2, 0, so bands[1] is the 500 Hz band that stands first in the
        // tree. Tree order would give it no lower neighbour.
        const auto bands = eng::sortBands (sceneWith ({{500, 900, 2}, {100, 200, 5}, {2000, 4000, 0}}));
        EXPECT_EQ (eng::bandNeighbour (bands, bands[1], -1), bands[0]);
        EXPECT_EQ (eng::bandNeighbour (bands, bands[1], 1), bands[2]);
        EXPECT_FALSE (eng::bandNeighbour (bands, bands[0], -1).isValid());
        EXPECT_FALSE (eng::bandNeighbour (bands, bands[2], 1).isValid());
        // A band that is not in the list has no place, so it has no neighbour either.
        EXPECT_FALSE (eng::bandNeighbour (bands, juce::ValueTree (EngineIds::band), 1).isValid());
    }

    TEST (BandModel, TheAxisIsLogarithmicAndTheTabShowsWhereTheBandIsVisible)
    {
        // 20 to 20000 Hz is three decades over 968 px, so a third of the width is one decade: 200
        // Hz lies at one third and 2000 Hz at two thirds.
        const eng::SpectrumAxis axis{{16, 78, 968, 262}, 20, 20000};
        EXPECT_NEAR (axis.freqAtX (16), 20.0f, 1e-3f);
        EXPECT_NEAR (axis.freqAtX (16 + 968.0f / 3.0f), 200.0f, 0.01f);
        EXPECT_NEAR (axis.freqAtX (2000), 20000.0f, 0.1f) << "clamped to the area";
        EXPECT_NEAR (axis.xOf (2000), 16 + 968.0f * 2.0f / 3.0f, 1e-3f);
        // A band edge outside the zoomed view must keep its true place, so xOf may return a value
        // left of the area.
        EXPECT_LT (axis.xOf (10), 16.0f) << "the inverse is not clamped";

        const auto band = sceneWith ({{200, 2000, 0}}).getChild (1);
        const auto column = eng::bandColumn (axis, band);
        EXPECT_NEAR (column.getX(), 16 + 968.0f / 3.0f, 1e-3f);
        EXPECT_NEAR (column.getWidth(), 968.0f / 3.0f, 1e-3f);
        EXPECT_EQ (column.getY(), 78.0f);
        // The column is the area's 262 px less the 20 px strip at the bottom.
        EXPECT_EQ (column.getHeight(), 242.0f) << "the label strip stays free";

        const auto tab = eng::bandTab (axis, band);
        EXPECT_EQ (tab.getWidth(), 84.0f);
        EXPECT_EQ (tab.getHeight(), 20.0f);
        // The tab hangs 8 px below the top of the area.
        EXPECT_EQ (tab.getY(), 86.0f);
        EXPECT_NEAR (tab.getCentreX(), column.getCentreX(), 1e-3f);

        // A tab is 4 px narrower than the visible part of its band, held between 20 and 84. In the
        // zoomed case 150 to 200 Hz covers 56.9 px, which gives 52.9. A 4 px sliver gets no tab at
        // all, while 13 px gets the least width.
        const struct
        {
            double lo, hi;
            float zoomLo, zoomHi;
            float width; // 0: empty
        } tabs[] = {
            {1000, 1030, 20, 20000, 0},    // 4 px in view
            {1000, 1100, 20, 20000, 20},   // 13 px: at least 20
            {100, 200, 20, 20000, 84},     // 97 px: at most 84
            {100, 200, 150, 20000, 52.9f}, // zoomed: only 150..200 Hz in view, 56.9 px
            {100, 140, 150, 20000, 0},     // out of view
        };

        for (const auto& c : tabs)
        {
            const eng::SpectrumAxis zoomed{{16, 78, 968, 262}, c.zoomLo, c.zoomHi};
            const auto t = eng::bandTab (zoomed, sceneWith ({{c.lo, c.hi, 0}}).getChild (1));
            EXPECT_NEAR (t.getWidth(), c.width, 0.05f) << c.lo << " zoom " << c.zoomLo;
            EXPECT_EQ (t.isEmpty(), c.width == 0) << c.lo;

            // A band that starts left of the view still has its tab inside it.
            if (!t.isEmpty())
                EXPECT_GE (t.getX(), 16.0f);
        }
    }

    // The band spans 200 to 2000 Hz in a room of 100 to 10000, so the ratio may run from 100 / 200
    // = 0.5 to 10000 / 2000 = 5. A glued partner must keep a ratio of 1.12. With one starting at
    // 150 the low edge may not go below 168, so the least ratio is 0.84. With one ending at 4480
    // the high edge may not pass 4000, so the greatest is 2. A 0 means there is no partner.
    TEST (BandModel, AMoveKeepsTheBandInItsRoomAndItsGluedPartnersWideEnough)
    {
        const eng::FreqRange room{100, 10000};
        const struct
        {
            float r, belowLo, aboveHi, want;
        } cases[] = {
            {1.5f, 0, 0, 1.5f},    {0.1f, 0, 0, 0.5f},    {10.0f, 0, 0, 5.0f},
            {0.6f, 150, 0, 0.84f}, {4.0f, 0, 4480, 2.0f}, {1.0f, 150, 4480, 1.0f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (eng::clampMoveRatio (c.r, 200, 2000, room, c.belowLo, c.aboveHi), c.want, 1e-4f) << c.r;
    }

    // Zooming scales the logarithm of the span by exp(-2 * dy). For 0.5 that divides ln(1000) =
    // 6.908 by e to 2.541, a ratio of about 12.7 between the edges. Panning moves both edges by
    // half of dy or dx times the log span, so 0.2 is a tenth. A pan that meets the end of the
    // range keeps its span: 30 to 300 stops at 20 to 200.
    TEST (BandModel, TheWheelZoomsAboutThePointerAndNeverShowsLessThanTwoOctavesOrLeavesTheRange)
    {
        const eng::FreqRange full{20, 20000};
        const struct
        {
            eng::FreqRange shown;
            float pointer, dx, dy;
            bool shift;
            float lo, hi;
        } cases[] = {
            {full, 632.46f, 0, 0.5f, false, 177.51f, 2253.47f},           // zoom in about the pointer, e times narrower
            {{177.51f, 2253.47f}, 632.46f, 0, -0.5f, false, 20, 20000},   // and out again
            {{200, 2000}, 632.46f, 0, 5.0f, false, 316.23f, 1264.92f},    // never less than a factor 4
            {{200, 2000}, 632.46f, 0, 0.2f, true, 158.87f, 1588.66f},     // Shift pans down a tenth of the span
            {{200, 2000}, 632.46f, 0.2f, 0.0f, false, 251.79f, 2517.85f}, // a sideways swipe pans up
            {{30, 300}, 50, 0, 0.4f, true, 20, 200},                      // the pan stops at 20 Hz
            {full, 1000, 0, -1.0f, false, 20, 20000},                     // never wider than the whole range
            {full, 100, 0, 0.3f, false, 41.34f, 1831.61f},
        };

        for (const auto& c : cases)
        {
            const auto range = eng::zoomAfterWheel (c.shown, c.pointer, c.dx, c.dy, c.shift);
            // The tolerance grows with the frequency, as one fixed in Hz would be too loose at 20
            // or too tight at 20000.
            EXPECT_NEAR (range.lo, c.lo, c.lo * 1e-3f) << c.shown.lo << " " << c.dy;
            EXPECT_NEAR (range.hi, c.hi, c.hi * 1e-3f) << c.shown.lo << " " << c.dy;
            // The limits are loosened slightly for float rounding at exactly a factor of 4, 20 Hz
            // and 20000 Hz.
            EXPECT_GE (range.hi / range.lo, 3.999f);
            EXPECT_GE (range.lo, 19.999f);
            EXPECT_LE (range.hi, 20000.01f);
        }

        // The frequency under the pointer stays in place.
        const auto zoomed = eng::zoomAfterWheel (full, 100, 0, 0.3f, false);
        const eng::SpectrumAxis before{{0, 0, 900, 100}, 20, 20000}, after{{0, 0, 900, 100}, zoomed.lo, zoomed.hi};
        // Both axes have the same area, so equal x means the pointer still rests on 100 Hz, at
        // about 210 of 900 px.
        EXPECT_NEAR (after.xOf (100), before.xOf (100), 1e-2f);
    }

    // Three buttons of 16 px with 3 px gaps take 54 px, centred under the tab at x 200, so they
    // start at 173, 192 and 211. They sit 3 px below the tab, and the track begins 6 px below them
    // and ends 10 px above the column's bottom.
    TEST (BandStrip, ButtonsAndTrackFollowTheTabWidth)
    {
        const juce::Rectangle<float> column (100, 78, 200, 242);
        const auto wide = ui::bandStripGeometry (column, {158, 86, 84, 20});
        ASSERT_TRUE (wide.hasButtons);
        EXPECT_EQ (wide.buttons[0], juce::Rectangle<float> (173, 109, 16, 16));
        EXPECT_EQ (wide.buttons[2], juce::Rectangle<float> (211, 109, 16, 16));
        EXPECT_EQ (wide.trackTop, 131.0f);
        EXPECT_EQ (wide.trackHeight, 320.0f - 131.0f - 10.0f);
        // The track covers -36 to +36 dB with 0 dB in the middle, and gains outside that range are
        // held at its ends.
        EXPECT_EQ (wide.levelY (0), 131.0f + wide.trackHeight / 2);
        EXPECT_EQ (wide.levelY (36), 131.0f);
        EXPECT_EQ (wide.levelY (50), 131.0f) << "beyond the range at the end of the track";
        EXPECT_EQ (wide.levelY (-36), 131.0f + wide.trackHeight);
        EXPECT_EQ (wide.handle ({158, 86, 84, 20}, 0).getWidth(), 66.0f);

        // A 40 px tab is too narrow for the buttons, so the track moves up to 106 + 8.
        const auto narrow = ui::bandStripGeometry ({100, 78, 50, 242}, {105, 86, 40, 20});
        EXPECT_FALSE (narrow.hasButtons);
        EXPECT_EQ (narrow.trackTop, 114.0f) << "8 px under the tab without buttons";
        EXPECT_TRUE (narrow.hasTrack);

        EXPECT_FALSE (ui::bandStripGeometry (column, {}).hasTrack) << "no tab, no track";
        // The column ends at 138 and the track would run from 131 to 128, so there is none.
        EXPECT_FALSE (ui::bandStripGeometry ({100, 78, 200, 60}, {158, 86, 84, 20}).hasTrack) << "no height left";
    }

    TEST (BandStrip, TheLevelLineIsATargetAcrossTheColumnLessEightPixelsEachSide)
    {
        const juce::Rectangle<float> column (100, 78, 200, 242), tab (158, 86, 84, 20);
        // This is 131 + 179 / 2 = 220.5, the middle of the track.
        const float y0 = ui::bandStripGeometry (column, tab).levelY (0);
        // Along the line the target reaches 6 px up and down; at x 200, where the handle is, it
        // reaches just under 10.
        const struct
        {
            float x, y;
            bool hit;
        } cases[] = {
            {200, y0, true},       {108, y0, true},         {107.9f, y0, false},
            {292, y0, true},       {292.1f, y0, false},     {120, y0 + 6, true},
            {120, y0 - 6, true},   {120, y0 + 6.5f, false}, {200, y0 + 9.9f, true}, // the handle + 2
            {200, y0 + 10, false},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::gainHandleHit (column, tab, 0, {c.x, c.y}), c.hit) << c.x << "," << c.y;

        EXPECT_EQ (ui::bandStripButtonAt (column, tab, {175, 110}), 0);
        EXPECT_EQ (ui::bandStripButtonAt (column, tab, {195, 110}), 1);
        EXPECT_EQ (ui::bandStripButtonAt (column, tab, {220, 124}), 2);
        EXPECT_EQ (ui::bandStripButtonAt (column, tab, {190, 110}), -1) << "between S and M";
        // This tab is too narrow for buttons, so no point can hit one.
        EXPECT_EQ (ui::bandStripButtonAt ({100, 78, 50, 242}, {105, 86, 40, 20}, {110, 110}), -1);
    }

    TEST (BandStrip, TextsAndDragMaths)
    {
        EXPECT_EQ (ui::formatGainDb (3.5f, true), "+3.5 dB");
        EXPECT_EQ (ui::formatGainDb (-12.0f, true), "-12.0 dB");
        EXPECT_EQ (ui::formatGainDb (0.0f, true), "0.0 dB");
        EXPECT_EQ (ui::formatGainDb (6.04f, false), "+6.0");

        // The text shrinks with the handle: the full form from 44 px, a rounded whole number from
        // 26 px, and nothing below that.
        EXPECT_EQ (ui::handleText (3.46f, 66), "+3.5 dB");
        EXPECT_EQ (ui::handleText (3.46f, 44), "+3.5 dB");
        EXPECT_EQ (ui::handleText (3.46f, 43), "+3");
        EXPECT_EQ (ui::handleText (-2.4f, 26), "-2");
        // A value that rounds to zero carries no sign.
        EXPECT_EQ (ui::handleText (0.2f, 30), "0");
        EXPECT_EQ (ui::handleText (3.0f, 25), "");

        // A full track is 72 dB and dragging down lowers the gain: 3 px of 170 is -1.27 dB. That
        // is rounded to -1.3, or in fine mode to a tenth of it, -0.127, and then to -0.13. A track
        // of height 0 must not give NaN; it ends at the limit.
        const struct
        {
            float start, dy, track;
            bool fine;
            double want;
        } drags[] = {
            {0, -100, 200, false, 36.0},  {0, -50, 200, false, 18.0}, {0, 10, 200, false, -3.6},
            {0, 10, 200, true, -0.36},    {0, 3, 170, false, -1.3},   {0, 3, 170, true, -0.13},
            {30, -100, 200, false, 36.0}, {0, 5, 0, false, -36.0},
        };

        for (const auto& d : drags)
            EXPECT_NEAR (ui::gainAfterDrag (d.start, d.dy, d.track, d.fine), d.want, 1e-9) << d.dy;

        juce::ValueTree band (EngineIds::band);
        // A missing gain and a NaN both read as 0 dB, and 50 is held at 36.
        EXPECT_EQ (ui::bandGainDb (band), 0.0f);
        band.setProperty (EngineIds::gain, 50.0, nullptr);
        EXPECT_EQ (ui::bandGainDb (band), 36.0f);
        band.setProperty (EngineIds::gain, nan, nullptr);
        EXPECT_EQ (ui::bandGainDb (band), 0.0f);
    }

    // Gives the painting test the UI harness, which the plain tests above do without.
    class BandStripPaint : public testing::UiTest
    {
    };

    TEST_F (BandStripPaint, DrawsAtTwoSizesAndABubbleOnlyForANarrowHandle)
    {
        juce::ValueTree band (EngineIds::band);
        band.setProperty (EngineIds::gain, 6.0, nullptr);
        band.setProperty (EngineIds::solo, true, nullptr);

        // A wide tab with buttons and a narrow one without, so both forms of the strip are
        // painted.
        for (const auto& [column, tab] :
             {std::pair{juce::Rectangle<float> (0, 0, 200, 240), juce::Rectangle<float> (58, 8, 84, 20)},
              std::pair{juce::Rectangle<float> (0, 0, 40, 120), juce::Rectangle<float> (2, 8, 36, 20)}})
        {
            const auto image = testing::paintToImage (
                (int) column.getWidth(), (int) column.getHeight(),
                [&] (juce::Graphics& g)
                { ui::drawBandStrip (g, column, tab, band, juce::Colour (0xFFFF2D3E), true, true); });
            EXPECT_FALSE (testing::isBlank (image));
        }

        // The narrow column sits at x 80 in an image of 200, which leaves 80 px on each side for
        // the bubble to show in.
        const auto bubble = [&] (juce::Rectangle<float> column, juce::Rectangle<float> tab) {
            return testing::paintToImage (200, 240,
                                          [&] (juce::Graphics& g) { ui::drawGainBubble (g, column, tab, 6.0f); });
        };

        // The 84 px tab has a 66 px handle, wide enough for the full text, so a bubble would only
        // repeat it.
        EXPECT_TRUE (testing::isBlank (bubble ({0, 0, 200, 240}, {58, 8, 84, 20}))) << "the handle shows the value";
        EXPECT_FALSE (testing::isBlank (bubble ({80, 0, 40, 240}, {82, 8, 36, 20})));
    }

} // namespace
} // namespace kolvaray
