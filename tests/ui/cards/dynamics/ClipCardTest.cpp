/*
 * Tests the clipper card from its plain functions up to a card fed by running audio. Curve,
 * layout, strip rows and peak label come first, as functions of their arguments. The card tests
 * then place a ClipCard on a channel tree through a rig, store a value or push a scope column, and
 * read back what the card shows. The desktop tests add a pointer or an audio chain. With audio,
 * the card advances by explicit ticks, so the order of blocks, ticks and readings decides what
 * each check sees.
 */
#include "ui/cards/dynamics/ClipCard.h"

#include "DynamicsCardRig.h"
#include "engine/model/ModuleTypes.h"

namespace kolvaray::ui
{
namespace
{
    using testing::CardOnChannel;

    TEST (ClipCurve, PassesBelowTheKneeAndBendsToTheCeiling)
    {
        struct Case
        {
            ClipSettings settings;
            float in, out, tolerance;
        };

        // The fields are INPUT, ceiling and knee. A knee of 0.35 makes the bend start at 0.65 of
        // the linear ceiling; 20 * log10 (0.65) is -3.74 dB, which below a -0.3 dB ceiling gives
        // about -4.04 dB.
        const ClipSettings standard{0.0f, -0.3f, 0.35f};
        const auto kneeStartDb = 20.0f * std::log10 (0.65f * std::pow (10.0f, -0.3f / 20.0f));

        // INPUT is applied before the curve, so -12 dB with 12 dB of INPUT ends at the same -0.93
        // dB as 0 dB without it. A knee of 0 is a hard corner: -1 dB passes unchanged and 0 dB
        // stops at the ceiling. Results are held at exactly -90 dB, whether a low input or a low
        // ceiling pushed them down there.
        for (const auto& c :
             {Case{standard, -10.0f, -10.0f, 1e-4f}, Case{standard, kneeStartDb - 0.01f, kneeStartDb - 0.01f, 1e-4f},
              Case{standard, 0.0f, -0.93f, 0.01f}, Case{standard, 6.0f, -0.30f, 0.01f},
              Case{standard, -60.0f, -60.0f, 1e-3f}, Case{{0.0f, -0.3f, 0.0f}, 0.0f, -0.3f, 1e-5f},
              Case{{0.0f, -0.3f, 0.0f}, -1.0f, -1.0f, 1e-5f}, Case{{12.0f, -0.3f, 0.35f}, -12.0f, -0.93f, 0.01f},
              Case{{12.0f, -0.3f, 0.35f}, -20.0f, -8.0f, 1e-4f}, Case{{0.0f, -100.0f, 0.35f}, 0.0f, -90.0f, 0.0f},
              Case{{0.0f, -0.3f, 0.35f}, -120.0f, -90.0f, 0.0f}})
            EXPECT_NEAR (clipCurveDb (c.settings, c.in), c.out, c.tolerance)
                << c.in << " dB in, INPUT " << c.settings.inputDb << ", KNEE " << c.settings.knee;

        EXPECT_NEAR (kneeStartDb, -4.04f, 0.01f);
    }

    TEST (ClipLayout, TransferAboveTheStripAndMetersAtTheRight)
    {
        // The meters are placed from the right: the output meter ends at 680 - 8 = 672 and starts
        // at 648, so the input meter ends 12 px before that, at 636.
        const auto l = clipLayout ({0, 0, 680, 240});
        EXPECT_FLOAT_EQ (l.outMeter.getRight(), 672.0f);
        EXPECT_FLOAT_EQ (l.outMeter.getWidth(), 24.0f);
        EXPECT_FLOAT_EQ (l.inMeter.getRight(), l.outMeter.getX() - 12.0f);
        EXPECT_FLOAT_EQ (l.inMeter.getHeight(), 240.0f - 18.0f - 12.0f) << "the meters take the interior's height";

        // The interior is 210 px high and 0.35 of it would be 73.5 px, so the strip takes its 64
        // px cap and runs from 170 to 234. The transfer plot gets what remains above the title and
        // axis rows.
        const auto ih = 240.0f - 18.0f - 12.0f;
        EXPECT_FLOAT_EQ (l.scope.getHeight(), std::min (0.35f * ih, 64.0f));
        EXPECT_FLOAT_EQ (l.scope.getBottom(), 240.0f - 6.0f);
        EXPECT_FLOAT_EQ (l.scopeTitle.getBottom(), l.scope.getY());
        EXPECT_FLOAT_EQ (l.transferAxis.getBottom(), l.scopeTitle.getY() - 4.0f);
        EXPECT_FLOAT_EQ (l.transfer.getBottom(), l.transferAxis.getY());
        // An 8 px margin, 28 px of scale and a 4 px gap. The strip's scale uses the same column,
        // starting at 40 - 32 = 8.
        EXPECT_FLOAT_EQ (l.transfer.getX(), 8.0f + 28.0f + 4.0f);
        EXPECT_FLOAT_EQ (l.transfer.getRight(), l.inMeter.getX() - 10.0f);
        EXPECT_FLOAT_EQ (l.scope.getX(), l.transfer.getX());
        EXPECT_FLOAT_EQ (l.scope.getWidth(), l.transfer.getWidth());
        EXPECT_EQ (l.scopeScale,
                   juce::Rectangle<float> (l.transfer.getX() - 32.0f, l.scope.getY(), 28, l.scope.getHeight()));

        // Neither size has room for the margins, strip and meters together; widths and heights
        // must stop at 0 instead of going negative.
        for (const auto& tiny : {juce::Rectangle<float> (0, 0, 0, 0), juce::Rectangle<float> (0, 0, 90, 50)})
        {
            const auto t = clipLayout (tiny);

            for (const auto& r : {t.plot, t.transfer, t.scope, t.scopeTitle, t.transferAxis, t.inMeter, t.outMeter})
            {
                EXPECT_GE (r.getWidth(), 0.0f) << tiny.toString();
                EXPECT_GE (r.getHeight(), 0.0f) << tiny.toString();
            }
        }
    }

    TEST (ClipStrip, RowsFromPlusTwelveToMinusThirtySix)
    {
        // The strip spans 48 dB, so 0 dB is at 12 / 48 * 100 = 25 and -0.3 dB at 25.6, which
        // rounds to 26. Levels outside are held at the ends. The lower end is the height itself,
        // one past the last pixel row of an image that tall.
        for (const auto& [db, row] : {std::pair (12.0f, 0), std::pair (20.0f, 0), std::pair (0.0f, 25),
                                      std::pair (-36.0f, 100), std::pair (-90.0f, 100), std::pair (-0.3f, 26)})
            EXPECT_EQ (clipStripRow (db, 100), row) << db;
    }

    TEST (ClipPeakLabel, ReadsWholeDecibelsAndStaysOffTheCurveAndInsideThePlot)
    {
        // Both halves go to the even neighbour: -2.5 reads -2, but -3.5 reads -4.
        for (const auto& [peak, text] : {std::pair (-3.4f, "PEAK -3"), std::pair (-2.5f, "PEAK -2"),
                                         std::pair (-3.5f, "PEAK -4"), std::pair (0.4f, "PEAK 0")})
            EXPECT_EQ (clipPeakText (peak), text) << peak;

        const juce::Rectangle<float> plot (40, 30, 400, 150);
        const ClipSettings settings{0.0f, -0.3f, 0.35f};

        // The third argument is the peak that the label belongs to, the fourth the level of the
        // dot. The box is tried to the left of the peak's tick first, 6 px away from it.
        const auto left = clipPeakLabelArea (plot, settings, -10.0f, -12.0f);
        ASSERT_FALSE (left.isEmpty()) << "the curve runs high above the bottom corner there";
        EXPECT_FLOAT_EQ (left.getRight(), clipInputX (plot, -10.0f) - 6.0f) << "left of the tick";
        EXPECT_FLOAT_EQ (left.getY(), plot.getBottom() - 16.0f);

        const auto flipped = clipPeakLabelArea (plot, settings, -46.0f, -46.0f);
        EXPECT_TRUE (flipped.isEmpty())
            << "right of the tick the curve crosses the box (at -45 dB it is near the bottom)";

        // With 24 dB of INPUT the curve stands at about -22 dB for -46 dB in, high above the
        // corner where the label goes.
        const auto flippedHigh = clipPeakLabelArea (plot, {24.0f, -0.3f, 0.35f}, -46.0f, -46.0f);
        ASSERT_FALSE (flippedHigh.isEmpty()) << "INPUT lifts the curve clear of the corner";
        EXPECT_FLOAT_EQ (flippedHigh.getX(), clipInputX (plot, -46.0f) + 6.0f) << "no room left of it";

        EXPECT_TRUE (clipPeakLabelArea (plot, settings, 0.0f, -1.0f).isEmpty() == false);
        EXPECT_TRUE (clipPeakLabelArea ({40, 30, 40, 150}, settings, -1.0f, -1.0f).isEmpty())
            << "no room on either side";
        // The same peak did get a label with the dot at -12 dB, so the dot's level alone takes it
        // away here.
        EXPECT_TRUE (clipPeakLabelArea (plot, settings, -10.0f, -47.0f).isEmpty()) << "hidden with the dot";
    }

    // Cases on this fixture work without the rig's show(); those with pointer input or live audio
    // use ClipCardDesktop.
    class ClipCardTest : public testing::UiTest
    {
    };

    TEST_F (ClipCardTest, TheStripShowsWhatWentOverTheCeilingInRed)
    {
        CardOnChannel<ClipCard> rig (ModuleType::clip);
        auto& card = rig.card();
        const auto height = card.scope.image.getHeight();
        // The newest column lies just before writeColumn. Adding the width before the modulo keeps
        // the sum from going negative: at column 0 it yields the last column. This is a lambda
        // because each push moves the position.
        const auto newest = [&]
        { return (card.scope.writeColumn + card.scope.image.getWidth() - 1) % card.scope.image.getWidth(); };
        // Grey has equal channels and fails the margin of 40, and a fully transparent pixel never
        // counts, so only a distinct red passes.
        const auto isRed = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > c.getGreen() + 40; };

        // A lane value of 0.25 is about -12.04 dB, just under this ceiling, so in the loud column
        // only the 1.0 lane goes over it.
        card.columnCeilingDb = -12.0f;
        const auto ceilingRow = clipStripRow (-12.0f, height);

        ClipCard::TapColumn loud;
        loud.lanes = {1.0f, 0.25f, 0.25f, 0.0f, 0.25f, 0.25f}; // 0 dB in, -12 dB out
        for (int i = 0; i < 3; ++i)
            card.pushScopeColumn (loud);

        // On the 48 dB strip, 0 dB is a quarter and -12 dB half of the way down. The row midway
        // between them therefore belongs to the part above the ceiling, and two rows below the
        // ceiling must already be free of red.
        const auto inputRow = clipStripRow (0.0f, height);
        EXPECT_TRUE (isRed (card.scope.image.getPixelAt (newest(), inputRow))) << "the input line turns red";
        EXPECT_TRUE (isRed (card.scope.image.getPixelAt (newest(), (inputRow + ceilingRow) / 2)))
            << "and the part above";
        EXPECT_FALSE (isRed (card.scope.image.getPixelAt (newest(), ceilingRow + 2)));

        ClipCard::TapColumn quiet;
        quiet.lanes = {0.1f, 0.1f, 0.1f, 0.0f, 0.1f, 0.1f}; // -20 dB, under the ceiling
        for (int i = 0; i < 4; ++i)
            card.pushScopeColumn (quiet);

        for (int row = 0; row < height; ++row)
            EXPECT_FALSE (isRed (card.scope.image.getPixelAt (newest(), row))) << row;

        EXPECT_GT (card.scope.image.getPixelAt (newest(), clipStripRow (-20.0f, height)).getAlpha(), 0)
            << "the grey input line";
    }

    TEST_F (ClipCardTest, PaintsWithAndWithoutATree)
    {
        CardOnChannel<ClipCard> rig (ModuleType::clip);
        auto& card = rig.card();
        card.inputDotDb = 2.0f;
        card.peakDb = 3.0f;
        card.inMeter.holdDb = 1.0f;
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*rig.holder)));
        EXPECT_EQ (card.kneeKnob.valueText (0.35f), "35%");
        EXPECT_EQ (card.ceilingKnob.valueText (-0.3f), "-0.3 dB");

        // Without a tree the ceiling falls back to its default, and the line cannot be grabbed
        // even with the pointer exactly on it.
        card.setSlotState ({});
        EXPECT_FLOAT_EQ (card.ceilingDb(), -0.3f);
        EXPECT_FALSE (card.isOverCeiling ({card.layout.scope.getCentreX(), dbToPixel (card.stripAxis(), -0.3f)}));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*rig.holder)));

        // The picture is not compared at this size; painting only has to get through a layout with
        // hardly any room.
        rig.holder->setSize (60, 40);
        testing::paintToImage (*rig.holder);
    }

    TEST_F (ClipCardTest, TheCeilingChipReadsTheCeilingAtOneDecimal)
    {
        CardOnChannel<ClipCard> rig (ModuleType::clip);
        auto& card = rig.card();

        struct Case
        {
            double stored;
            const char* text;
        };

        // The chip is read straight after the store, with no tick between. The text is rounded,
        // not cut: -23.96 becomes -24.0.
        for (const auto& c : {Case{-0.3, "-0.3"}, Case{-6.04, "-6.0"}, Case{-23.96, "-24.0"}, Case{0.0, "0.0"}})
        {
            rig.store ("Ceil", c.stored);
            EXPECT_EQ (card.ceilingChip().text, c.text) << c.stored;
            EXPECT_FALSE (card.ceilingChip().highlighted);
        }

        card.marker.state.hovered = true;
        EXPECT_TRUE (card.ceilingChip().highlighted);
        // Hovered comes first, dragging second. Either one is enough to light the chip.
        card.marker.state = {true, true};
        EXPECT_TRUE (card.ceilingChip().highlighted);
        card.marker.state = {false, true};
        EXPECT_TRUE (card.ceilingChip().highlighted) << "lit through a drag that left the line";

        card.setSlotState ({});
        EXPECT_EQ (card.ceilingChip().text, "-0.3") << "no tree: the default";
    }

    TEST_F (ClipCardTest, TipsByPlace)
    {
        CardOnChannel<ClipCard> rig (ModuleType::clip);
        auto& card = rig.card();
        const auto& l = card.layout;
        // The line runs through the strip, so two points at the same x give different tips: on the
        // line CEILING wins, and near the bottom edge the strip's own tip appears.
        const auto lineY = dbToPixel (card.stripAxis(), card.ceilingDb());

        EXPECT_TRUE (card.tipTextAt ({l.scope.getCentreX(), lineY}).startsWith ("CEILING:"));
        EXPECT_TRUE (card.tipTextAt (l.inMeter.getCentre()).startsWith ("IN: the level AFTER"));
        EXPECT_TRUE (card.tipTextAt (l.transfer.getCentre()).startsWith ("The clipper's transfer curve"));
        EXPECT_TRUE (card.tipTextAt ({l.scope.getCentreX(), l.scope.getBottom() - 2.0f}).startsWith ("The signal at"));
        EXPECT_TRUE (card.tipTextAt (l.outMeter.getCentre()).isEmpty());
        EXPECT_EQ (card.plotAreas().size(), 2u);
    }

    class ClipCardDesktop : public testing::UiTest
    {
    };

    TEST_F (ClipCardDesktop, CeilingDragsAreOneUndoStepOnTenthsAndLightTheChip)
    {
        CardOnChannel<ClipCard> rig (ModuleType::clip);
        rig.show();
        auto& card = rig.card();
        testing::Pointer pointer (card);
        const auto& l = card.layout;
        const auto x = l.scope.getCentreX();
        // Evaluated anew for each gesture, because the line moves with the value it sets and an
        // old position would miss it.
        const auto lineY = [&] { return dbToPixel (card.stripAxis(), card.ceilingDb()); };
        const auto id = rig.id ("Ceil");
        const auto inserted = rig.rig.channel.getProperty (id);

        // The top of the strip stands for +12 dB, yet the ceiling stops at 0. The next drag aims
        // at -30 dB and stops at -24.
        rig.rig.expectOneUndoStep (id, inserted, 0.0, [&] { pointer.drag ({x, lineY()}, {x, l.scope.getY()}); });
        rig.rig.expectOneUndoStep (id, inserted, -24.0,
                                   [&] {
                                       pointer.drag ({x, lineY()}, {x, dbToPixel (card.stripAxis(), -30.0f)});
                                   });

        // Ten times the value may differ from a whole number only by float error, which proves the
        // snapping to tenths. The 0.8 dB tolerance is just over one pixel, as 48 dB on a 64 px
        // strip make 0.75 dB each.
        for (const auto target : {-2.37f, -7.0f, -15.55f, -20.0f})
        {
            pointer.drag ({x, lineY()}, {x, dbToPixel (card.stripAxis(), target)});
            const auto value = card.ceilingKnob.getValue();
            EXPECT_NEAR (value * 10.0f, std::round (value * 10.0f), 1e-3f) << target;
            EXPECT_NEAR (value, target, 0.8f) << target; // 0.75 dB a pixel on the strip
        }

        pointer.doubleClick ({x, lineY()});
        EXPECT_FLOAT_EQ (card.ceilingKnob.getValue(), -0.3f);

        // 3 px from the line still counts as over it and 12 px does not, so the grab zone ends
        // somewhere between.
        pointer.move ({x, lineY() + 12.0f});
        EXPECT_FALSE (card.marker.state.isActive());
        pointer.move ({x, lineY() + 3.0f});
        EXPECT_TRUE (card.ceilingChip().highlighted) << "the CEILING readout lights while over the line";
        pointer.move ({x, lineY() + 12.0f});
        EXPECT_FALSE (card.marker.state.isActive());
    }

    TEST_F (ClipCardDesktop, ShowsTheClippingOfARunningChain)
    {
        // Declared before the rig and so destroyed after it, which keeps the module pointer usable
        // in the last check.
        testing::AudioRunner audio ({ModuleType::clip}, 1.0f);
        auto* clip = dynamic_cast<ClipDsp*> (audio.module (stageIdOf (ModuleType::clip, 1)));
        ASSERT_NE (clip, nullptr);

        CardOnChannel<ClipCard> rig (ModuleType::clip, testing::liveSourceOf (audio, ModuleType::clip));
        rig.show();
        auto& card = rig.card();
        // One tick is enough to register the card as a reader of the module's tap, before any
        // audio has run.
        rig.tick();
        EXPECT_EQ (clip->tap.readers.load(), 1);

        for (int tick = 0; tick < 30; ++tick)
        {
            // Audio runs before the tick, so each tick finds new data.
            audio.runBlocks (6);
            rig.tick();
        }

        EXPECT_GT (card.inMeter.shownDb, -1.0f) << "a 0 dBFS sine";
        EXPECT_LT (card.outMeter.shownDb, card.inMeter.shownDb) << "clipped under its ceiling";
        EXPECT_GT (card.inputDotDb, -47.0f - 0.0f);
        EXPECT_NEAR (card.peakDb, card.inputDotDb, 1.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // The PEAK tick holds 2 s after it was last raised, then falls at 20 dB/s, never below the dot (which
        // falls at 30 dB/s).
        const auto peak = card.peakDb;
        // Moves the clock to 1 ms before the hold ends, counted from the last raise. If 30 ms had
        // already passed, this would be 2000 - 30 - 1 = 1969 ms.
        rig.tick (2000.0 - (testing::TestClock::nowMs - card.peakTimeMs) - 1.0);
        EXPECT_FLOAT_EQ (card.peakDb, peak);
        // The hold ends 1 ms into this tick, but the whole 100 ms count towards the fall: 20 dB/s
        // * 0.1 s = 2 dB, unless the dot stands higher.
        rig.tick (100.0);
        EXPECT_NEAR (card.peakDb, std::max (peak - 2.0f, card.inputDotDb), 1e-3f);
        EXPECT_GE (card.peakDb, card.inputDotDb);
        EXPECT_GE (card.inputDotDb, -48.0f);

        // Closing the card has to give its reader back, otherwise the module would go on counting
        // one that no longer exists.
        rig.host.reset();
        rig.holder.reset();
        EXPECT_EQ (clip->tap.readers.load(), 0);
    }

    TEST_F (ClipCardTest, TheFactoryBuildsItForClipSlots)
    {
        // Passed by address, so it is declared before the holder and outlives it.
        const Palette palette;
        auto holder = makeCard (&palette, "c1", {}, juce::ValueTree ("MASTER"));
        ASSERT_NE (dynamic_cast<CardOf<ClipCard>*> (holder.get()), nullptr);
    }

} // namespace
} // namespace kolvaray::ui
