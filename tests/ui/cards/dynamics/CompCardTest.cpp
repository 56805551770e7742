/*
 * Checks the compressor card, from the static curve it draws to a card that follows a running
 * chain. Curve, layout, reduction meter and scope rows are tested as plain functions against
 * worked values. The card itself is placed on a channel tree by a rig: a stored value, a pointer
 * gesture or a tick goes in, and the knobs, threshold line, meter and scope are read back. A mode
 * written to the tree shows on the knobs after applyMode or after the next tick, so a test needs
 * one of the two before it looks.
 */
#include "ui/cards/dynamics/CompCard.h"

#include "DynamicsCardRig.h"
#include "engine/model/ModuleTypes.h"

namespace kolvaray::ui
{
namespace
{
    using testing::CardOnChannel;

    TEST (CompCurve, FollowsTheStaticCurveAroundItsKnee)
    {
        // Threshold, ratio, knee width and makeup. The 10 dB knee is centred on the threshold and
        // runs from -23 to -13 dB; below it the level passes unchanged. Above it 0 dB gives -18 +
        // 18 / 4 = -13.5. At the centre the bend has already taken (1 - 1/4) * 5 * 5 / (2 * 10) =
        // 0.9375 dB.
        const CompCurve curve{-18.0f, 4.0f, 10.0f, 0.0f};

        struct Case
        {
            float in, out;
        };

        for (const auto& c : {Case{-30.0f, -30.0f}, Case{-18.0f, -18.9375f}, Case{0.0f, -13.5f}, Case{-13.0f, -16.75f},
                              Case{-23.0f, -23.0f}, Case{-60.0f, -60.0f}})
            EXPECT_NEAR (compTransferDb (curve, c.in), c.out, 1e-4f) << c.in;

        EXPECT_FLOAT_EQ (compTransferDb ({-18.0f, 4.0f, 10.0f, 6.0f}, -30.0f), -24.0f) << "makeup lifts it all";
        // Taken at face value, a ratio of 0.5 would turn the 18 dB above the threshold into 36 and
        // give +18 dB.
        EXPECT_FLOAT_EQ (compTransferDb ({-18.0f, 0.5f, 0.0f, 0.0f}, 0.0f), 0.0f) << "a ratio below 1 is 1";
        // 8 dB over the threshold become 8 / 4 = 2 dB over it.
        EXPECT_FLOAT_EQ (compTransferDb ({-18.0f, 4.0f, 0.0f, 0.0f}, -10.0f), -16.0f) << "no knee: a hard corner";
    }

    TEST (CompCurve, KneeAndRatioFollowTheMode)
    {
        struct Case
        {
            float mode, storedRatio, knee, ratio;
        };

        // Modes 0 and 5 use the stored ratio, raised to 1 where it is lower. Mode 1 snaps to 2, 4
        // or 10, changing step at 3 and at 7, and mode 2 uses 3 whatever is stored. A fractional
        // mode of 2.7 gives the same result as mode 2.
        for (const auto& c : {Case{0, 0.5f, 2, 1}, Case{0, 6.9f, 2, 6.9f}, Case{1, 2.9f, 10, 2}, Case{1, 3, 10, 4},
                              Case{1, 6.9f, 10, 4}, Case{1, 7, 10, 10}, Case{1, 20, 10, 10}, Case{2, 20, 16, 3},
                              Case{2, 1, 16, 3}, Case{2.7f, 1, 16, 3}, Case{5, 0.2f, 16, 1}, Case{5, 8, 16, 8}})
        {
            SlotRecord record{};
            // The curve takes its mode from index 0, threshold from 1, ratio from 2 and makeup
            // from 6. Filling the record directly lets fractional modes and ratios below 1 reach
            // compCurveFor as they stand.
            record.params[0] = c.mode;
            record.params[1] = -24.0f;
            record.params[2] = c.storedRatio;
            record.params[6] = 3.0f;
            const auto curve = compCurveFor (record);
            EXPECT_FLOAT_EQ (curve.knee, c.knee) << c.mode << " " << c.storedRatio;
            EXPECT_FLOAT_EQ (curve.ratio, c.ratio) << c.mode << " " << c.storedRatio;
            EXPECT_FLOAT_EQ (curve.threshold, -24.0f);
            EXPECT_FLOAT_EQ (curve.makeup, 3.0f);
        }
    }

    TEST (CompLayout, PlacesTheColumnsAcrossTheDisplay)
    {
        // The display starts at y = 34, so an offset lost anywhere in the layout would show. After
        // 18 px of header the plot runs from 52 to 234, and the scope keeps 182 - 44 = 138 px of
        // its height.
        const auto l = compLayout ({0.0f, 34.0f, 680.0f, 200.0f});
        EXPECT_EQ (l.header, juce::Rectangle<float> (0, 34, 680, 18));
        EXPECT_EQ (l.plot, juce::Rectangle<float> (0, 52, 680, 182));
        EXPECT_FLOAT_EQ (l.scope.getX(), 40.0f) << "the scope starts 40 px in";
        EXPECT_FLOAT_EQ (l.scope.getY(), 52.0f + 6.0f + 16.0f);
        EXPECT_FLOAT_EQ (l.scope.getHeight(), 182.0f - 12.0f - 16.0f - 16.0f);
        EXPECT_FLOAT_EQ (l.grMeter.getRight(), 672.0f);
        EXPECT_FLOAT_EQ (l.grMeter.getWidth(), 12.0f);
        // Columns are laid out from the right. The meter starts at 660 and the transfer plot ends
        // at 644, with 0.3 * 608 = 182.4 px of width, inside its limits of 100 and 220. The
        // threshold tag and the level scale follow to the left, and the scope ends where they
        // begin.
        EXPECT_FLOAT_EQ (l.transfer.getRight(), l.grMeter.getX() - 16.0f);
        EXPECT_FLOAT_EQ (l.transfer.getWidth(), std::clamp (0.3f * (664.0f - 56.0f), 100.0f, 220.0f));
        EXPECT_FLOAT_EQ (l.thresholdTag.getRight(), l.transfer.getX());
        EXPECT_FLOAT_EQ (l.thresholdTag.getWidth(), 38.0f);
        EXPECT_FLOAT_EQ (l.levelScale.getRight(), l.thresholdTag.getX());
        EXPECT_FLOAT_EQ (l.scope.getRight(), l.levelScale.getX()) << "the scope touches the level scale";
        EXPECT_FLOAT_EQ (l.grScale.getWidth(), 28.0f);
        EXPECT_EQ (l.transferAxis, juce::Rectangle<float> (l.transfer.getX(), l.scope.getBottom() + 2.0f,
                                                           l.transfer.getWidth(), 13.0f));

        for (const auto& display : {juce::Rectangle<float> (0, 0, 30, 10), juce::Rectangle<float> (0, 0, 0, 0),
                                    juce::Rectangle<float> (0, 0, 120, 40)})
        {
            const auto tiny = compLayout (display);

            for (const auto& r :
                 {tiny.plot, tiny.scope, tiny.grScale, tiny.levelScale, tiny.thresholdTag, tiny.transfer, tiny.grMeter})
            {
                EXPECT_GE (r.getWidth(), 0.0f) << display.toString();
                EXPECT_GE (r.getHeight(), 0.0f) << display.toString();
                // The 8 px allow for the left margin in a display narrower than that: with no
                // width at all the limit is 8, while a 30 px display must hold its columns within
                // 30.
                EXPECT_LE (r.getRight(), std::max (display.getRight(), display.getX() + 8.0f) + 0.001f)
                    << display.toString();
            }
        }
    }

    TEST (GainReductionMeter, HangsFromTheTopToItsRange)
    {
        // Taking 1.5 px off both ends leaves 200 px for the bar, from 51.5 to 251.5, which round
        // to 52 and 252.
        const juce::Rectangle<float> bounds (100, 50, 12, 203);
        const auto bottom = (int) std::lround (bounds.getBottom() - 1.5f);

        struct Case
        {
            float shown, hold;
            bool lit, tick;
        };

        // A hold of 0.3 dB draws no tick and 0.31 does. At 200 px for 24 dB, a reduction of 0.001
        // dB is under a hundredth of a pixel, so nothing lights. 30 dB is held at the full range.
        for (const auto& c : {Case{0, 0, false, false}, Case{24, 24, true, true}, Case{30, 0.3f, true, false},
                              Case{0.001f, 0.31f, false, true}})
        {
            const CardMeterBallistics meter{0.0f, 3.0f, 1e9f, c.shown, c.hold};
            const auto bar = reductionBarLayout (bounds, meter, 24.0f);
            EXPECT_EQ (!bar.lit.isEmpty(), c.lit) << c.shown;
            EXPECT_EQ (!bar.holdTick.isEmpty(), c.tick) << c.hold;

            if (c.shown >= 24.0f)
            {
                EXPECT_EQ (bar.lit.getY(), (int) std::lround (bounds.getY() + 1.5f));
                EXPECT_EQ (bar.lit.getBottom(), bottom) << "24 dB and more reach the bottom";
            }
        }

        // The range is the caller's choice: the same 12 dB fill a 12 dB meter to the bottom and
        // stop short in a 24 dB one.
        const CardMeterBallistics limiterMeter{0.0f, 3.0f, 1e9f, 12.0f, 0.0f};
        EXPECT_EQ (reductionBarLayout (bounds, limiterMeter, 12.0f).lit.getBottom(), bottom);
        EXPECT_LT (reductionBarLayout (bounds, limiterMeter, 24.0f).lit.getBottom(), bottom);
    }

    TEST (GainReductionMeter, ReadoutShowsTenthsFromAHalfTenth)
    {
        struct Case
        {
            float shown;
            const char* text;
            juce::uint32 colour;
        };

        // Text and colour change together at 0.05 dB, the first value that rounds up to a tenth.
        // Below it the text is a bare 0.0, without a minus sign.
        for (const auto& c :
             {Case{0.0f, "0.0", 0xFF949DAB}, Case{0.04f, "0.0", 0xFF949DAB}, Case{0.05f, "-0.1", 0xFF9B9B9B},
              Case{3.24f, "-3.2", 0xFF9B9B9B}, Case{24.0f, "-24.0", 0xFF9B9B9B}})
        {
            const auto readout = reductionReadout (c.shown);
            EXPECT_EQ (readout.text, c.text) << c.shown;
            EXPECT_EQ (readout.colour.getARGB(), c.colour) << c.shown;
        }
    }

    TEST (CompScope, RowsOnTheCurvedScale)
    {
        struct Case
        {
            float db, range;
            int row;
        };

        // The scale is not linear: the top third of the range takes half of the height, for -20 of
        // 60 as well as for -12 of 36, so levels near 0 dB get more room. Out-of-range levels are
        // held at row 0 or at the height itself, one past the last row, so a caller that addresses
        // pixels has to mind the lower end.
        for (const auto& c : {Case{0, 60, 0}, Case{6, 60, 0}, Case{-60, 60, 100}, Case{-90, 60, 100},
                              Case{-24, 24, 100}, Case{-30, 24, 100}, Case{-20, 60, 50}, Case{-12, 36, 50}})
            EXPECT_EQ (curvedScopeRow (c.db, c.range, 100), c.row) << c.db << " of " << c.range;
    }

    class CompCardTest : public testing::UiTest
    {
    };

    TEST_F (CompCardTest, GlueStepsTheRatioAndOtherModesShowItsValue)
    {
        CardOnChannel<CompCard> rig (ModuleType::comp);
        auto& card = rig.card();
        EXPECT_EQ (card.lastMode, 1) << "GLUE when nothing is stored";

        struct Case
        {
            int mode;
            float ratio;
            const char* text;
            bool ratioRelevant;
        };

        // Mode 1 shows the step in force, so 2.9 reads 2:1. Mode 2 still shows the stored 6.9 but
        // marks ratio and attack as not relevant, in keeping with the fixed ratio of 3 from
        // compCurveFor. The last row returns from mode 2 to mode 1, so relevance has to come back
        // as well.
        for (const auto& c : {Case{1, 2.9f, "2:1", true}, Case{1, 6.9f, "4:1", true}, Case{1, 7.0f, "10:1", true},
                              Case{0, 4.0f, "4.0:1", true}, Case{0, 6.9f, "6.9:1", true}, Case{2, 6.9f, "6.9:1", false},
                              Case{1, 12.0f, "10:1", true}})
        {
            rig.store ("Mode", c.mode);
            rig.store ("Ratio", c.ratio);
            // Called by hand because no tick runs in this test.
            card.applyMode();
            EXPECT_EQ (card.ratioKnob.valueText (card.ratioKnob.getValue()), c.text) << c.mode << " " << c.ratio;
            EXPECT_EQ (card.ratioKnob.isRelevant(), c.ratioRelevant) << c.mode;
            EXPECT_EQ (card.attackKnob.isRelevant(), c.ratioRelevant) << c.mode;
            EXPECT_TRUE (card.thresholdKnob.isRelevant());
        }

        EXPECT_EQ (card.mixKnob.valueText (0.333f), "33%");
        EXPECT_EQ (card.thresholdKnob.valueText (-17.5f), "-17.5 dB");
        EXPECT_EQ (card.releaseKnob.valueText (150.0f), "150 ms");
    }

    TEST_F (CompCardTest, PaintsAtItsDesignSizeAndWhenCramped)
    {
        CardOnChannel<CompCard> rig (ModuleType::comp);
        auto& card = rig.card();
        // Past the right end of the transfer plot's input axis, which stops at 0 dB.
        card.inputDotDb = 3.0f;
        card.grMeter.shownDb = 6.0f;
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*rig.holder)));

        // The sizes go down to nothing. The scope's height may reach 0 but not go below it, and
        // the plot must end inside the card; the pictures themselves are not compared.
        for (const auto& size : {juce::Point<int> (200, 120), juce::Point<int> (40, 30), juce::Point<int> (0, 0)})
        {
            rig.holder->setSize (size.x, size.y);
            EXPECT_GE (card.layout.scope.getHeight(), 0.0f);
            EXPECT_LE (card.layout.plot.getBottom(), (float) std::max (size.y, 0) + 0.001f);
            testing::paintToImage (*rig.holder);
        }
    }

    TEST_F (CompCardTest, TipsByPlace)
    {
        CardOnChannel<CompCard> rig (ModuleType::comp);
        auto& card = rig.card();
        const auto& l = card.layout;
        const auto lineY = dbToPixel (card.levelAxis(), card.thresholdKnob.getValue());

        // 5 px away from the line still counts as on it, while 30 px away the tip of the area
        // underneath takes over.
        EXPECT_TRUE (card.tipTextAt ({l.scope.getCentreX(), lineY + 5.0f}).startsWith ("THRESH:"));
        EXPECT_TRUE (card.tipTextAt ({l.levelScale.getCentreX(), lineY}).startsWith ("THRESH:"))
            << "the line is grabbable across the label columns";
        EXPECT_TRUE (card.tipTextAt ({l.scope.getCentreX(), lineY + 30.0f}).startsWith ("Input (thin line)"));
        EXPECT_TRUE (card.tipTextAt ({l.transfer.getCentreX(), lineY + 30.0f}).startsWith ("The compressor's"));
        EXPECT_TRUE (card.tipTextAt ({l.grMeter.getCentreX(), lineY}).isEmpty());

        // The input axis covers -60 to 0 dB over the plot's width, and +6 dB is held at its right
        // end.
        EXPECT_FLOAT_EQ (card.inputX (0.0f), l.transfer.getRight()) << "0 dBFS and above sit at the right edge";
        EXPECT_FLOAT_EQ (card.inputX (6.0f), l.transfer.getRight());
        EXPECT_FLOAT_EQ (card.inputX (-60.0f), l.transfer.getX());

        // The point lies exactly on the line, so the empty slot state is the only reason for the
        // miss.
        card.slotState = {};
        EXPECT_FALSE (card.isOverThreshold ({l.scope.getCentreX(), lineY})) << "no tree: nothing to drag";
    }

    // Cases here call the rig's show() first, because they send pointer input or follow live
    // audio.
    class CompCardDesktop : public testing::UiTest
    {
    };

    TEST_F (CompCardDesktop, ThresholdDragsAreOneUndoStepOnHalfDecibels)
    {
        CardOnChannel<CompCard> rig (ModuleType::comp);
        rig.show();
        auto& card = rig.card();
        testing::Pointer pointer (card);
        const auto& l = card.layout;
        const auto x = l.scope.getCentreX();
        // Computed on each call, since every drag moves the line that the next one has to start
        // from.
        const auto lineY = [&] { return dbToPixel (card.levelAxis(), card.thresholdKnob.getValue()); };
        const auto id = rig.id ("Thr");

        const auto inserted = rig.rig.channel.getProperty (id);
        // Both drags end outside the scope: 40 px above it the threshold stops at 0 dB, and at the
        // bottom of the card at -60 dB. The second one starts in the transfer column, where the
        // line can be grabbed too.
        rig.rig.expectOneUndoStep (id, inserted, 0.0,
                                   [&] {
                                       pointer.drag ({x, lineY()}, {x, l.scope.getY() - 40.0f});
                                   });
        rig.rig.expectOneUndoStep (id, inserted, -60.0,
                                   [&] {
                                       pointer.drag ({l.transfer.getCentreX(), lineY()}, {x, (float) rig.height});
                                   });

        // Targets are fractions of the scope's height. Only multiples of 0.5 dB pass: -17.3
        // doubled is -34.6, rounds to -35 and comes back as -17.5. Because of this snapping the
        // line may rest up to 3 px from the pointer.
        for (const auto target : {0.1f, 0.37f, 0.5f, 0.83f})
        {
            pointer.drag ({x, lineY()}, {x, l.scope.getY() + target * l.scope.getHeight()});
            const auto value = card.thresholdKnob.getValue();
            EXPECT_FLOAT_EQ (value, std::round (value * 2.0f) / 2.0f) << target;
            EXPECT_NEAR (dbToPixel (card.levelAxis(), value), l.scope.getY() + target * l.scope.getHeight(), 3.0f);
        }

        rig.store ("Thr", -30.0);
        pointer.drag ({x, lineY() + 20.0f}, {x, l.scope.getY()});
        EXPECT_EQ (rig.rig.channel.getProperty (id), juce::var (-30.0)) << "a drag off the line does nothing";

        pointer.doubleClick ({x, lineY()});
        EXPECT_FLOAT_EQ (card.thresholdKnob.getValue(), -18.0f);

        // Moves the threshold away from the -18 dB that the double-click just restored; otherwise
        // an unwanted reset would leave no trace.
        rig.store ("Thr", -30.0);
        pointer.doubleClick ({x, lineY() + 30.0f});
        EXPECT_EQ (rig.rig.channel.getProperty (id), juce::var (-30.0)) << "a double-click elsewhere does nothing";

        pointer.move ({x, lineY()});
        EXPECT_TRUE (card.marker.state.hovered);
        pointer.move ({x, lineY() + 20.0f});
        EXPECT_FALSE (card.marker.state.hovered);
    }

    TEST_F (CompCardDesktop, ShowsTheReductionOfALoudSignalInARunningChain)
    {
        // Declared before the rig, so the module outlives the card that reads its tap.
        testing::AudioRunner audio ({ModuleType::comp}, 1.0f);
        auto* comp = dynamic_cast<CompDsp*> (audio.module (stageIdOf (ModuleType::comp, 1)));
        ASSERT_NE (comp, nullptr);

        CardOnChannel<CompCard> rig (ModuleType::comp, testing::liveSourceOf (audio, ModuleType::comp));
        rig.show();
        auto& card = rig.card();

        rig.tick();
        EXPECT_EQ (comp->tap.readers.load(), 1) << "the first tick attaches";

        // Every tick follows six fresh blocks, so none of these 30 adds to idleTicks, which is
        // checked below.
        for (int tick = 0; tick < 30; ++tick)
        {
            audio.runBlocks (6);
            rig.tick();
        }

        EXPECT_GT (card.grMeter.shownDb, 3.0f) << "a 0 dBFS sine over a -18 dB threshold";
        EXPECT_GT (card.inputDotDb, -6.0f);
        EXPECT_EQ (card.idleTicks, 1u) << "only the tick that attached brought nothing";
        // The newest column is the one before writeColumn, with the width added so that column 0
        // wraps to the last one. Row 0 is the top of the image.
        EXPECT_GT (card.scope.image
                       .getPixelAt (
                           (card.scope.writeColumn + card.scope.image.getWidth() - 1) % card.scope.image.getWidth(), 0)
                       .getAlpha(),
                   0)
            << "the reduction hangs from the top of the newest column";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // Silence: the meter falls 40 dB/s and the dot 30 dB/s with the clock.
        const auto shown = card.grMeter.shownDb;
        const auto dot = card.inputDotDb;
        // No further audio runs, so only the clock acts: 0.1 s takes 40 * 0.1 = 4 dB off the
        // meter, which stops at 0, and 30 * 0.1 = 3 dB off the dot.
        rig.tick (100.0);
        EXPECT_NEAR (card.grMeter.shownDb, std::max (shown - 4.0f, 0.0f), 0.01f);
        EXPECT_NEAR (card.inputDotDb, dot - 3.0f, 0.01f);

        // A mode changed behind the card's back (undo, a preset) is applied at the next tick.
        rig.rig.channel.setProperty (rig.id ("Mode"), 2, nullptr);
        rig.tick();
        EXPECT_EQ (card.lastMode, 2);
        EXPECT_FALSE (card.ratioKnob.isRelevant());

        rig.host.reset();
        rig.holder.reset();
        EXPECT_EQ (comp->tap.readers.load(), 0) << "closing the card detaches it";
    }

    TEST_F (CompCardTest, TheFactoryBuildsItForCompSlots)
    {
        const Palette palette;
        auto holder = makeCard (&palette, "k3", {}, juce::ValueTree ("MASTER"));
        ASSERT_NE (dynamic_cast<CardOf<CompCard>*> (holder.get()), nullptr);
        // The assertion above ends the test on a wrong type, so this reference cast cannot throw.
        EXPECT_TRUE (dynamic_cast<CardOf<CompCard>&> (*holder).card.isTicking());
    }

} // namespace
} // namespace kolvaray::ui
