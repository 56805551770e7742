/*
 * Checks the limiter card from its layout and readout helpers, called as plain functions, up to
 * mouse gestures and meters fed by a running chain. The card tests build a CardOnChannel rig,
 * write parameters with rig.store, set or read the card's fields directly and judge the painting
 * by sampled pixels. On a live chain, ticks carry the tap's data into the meters, and the held
 * peak and reduction outlast the falling meters until a click on their readout resets them.
 */
#include "ui/cards/dynamics/LimiterCard.h"

#include "DynamicsCardRig.h"
#include "engine/model/ModuleTypes.h"
#include "ui/PixelProbe.h"

namespace kolvaray::ui
{
namespace
{
    using testing::CardOnChannel;

    // The meters are checked as a chain from the right, starting at 680 - 8 = 672, each part
    // against its neighbour. The scope runs from y 40 to 210, so it is 170 px high.
    TEST (LimiterLayout, MetersAtTheRightAndReadoutsUnderTheScope)
    {
        const juce::Rectangle<float> display (0, 0, 680, 240);
        const auto l = limiterLayout (display);
        EXPECT_FLOAT_EQ (l.grMeter.getRight(), 672.0f);
        EXPECT_FLOAT_EQ (l.outRight.getRight(), l.grMeter.getX() - 8.0f);
        EXPECT_FLOAT_EQ (l.outLeft.getRight(), l.outRight.getX() - 3.0f);
        EXPECT_FLOAT_EQ (l.ceilingTag.getRight(), l.outLeft.getX() - 4.0f);
        EXPECT_FLOAT_EQ (l.levelScale.getRight(), l.ceilingTag.getX());
        EXPECT_FLOAT_EQ (l.levelScale.getWidth(), 26.0f);
        EXPECT_FLOAT_EQ (l.scope.getRight(), l.levelScale.getX());
        EXPECT_FLOAT_EQ (l.scope.getX(), 40.0f);
        EXPECT_FLOAT_EQ (l.scope.getY(), 18.0f + 6.0f + 16.0f);
        EXPECT_FLOAT_EQ (l.scope.getBottom(), 240.0f - 6.0f - 24.0f) << "the readout row stays free";

        for (const auto& r : {l.outLeft, l.outRight, l.grMeter, l.grScale, l.ceilingTag})
        {
            EXPECT_FLOAT_EQ (r.getY(), l.scope.getY());
            EXPECT_FLOAT_EQ (r.getHeight(), l.scope.getHeight());
        }

        // The readout starts at y 212, 2 px under the scope, and is 20 px high. The true peak chip
        // repeats it 128 px further left, which leaves 128 - 122 = 6 px between the two.
        EXPECT_EQ (l.grMax, juce::Rectangle<float> (l.scope.getRight() - 122.0f, 240.0f - 6.0f - 22.0f, 122, 20));
        EXPECT_EQ (l.truePeak, l.grMax.translated (-128.0f, 0.0f));

        // A slot narrower than a readout: the readout overhangs both ends of it equally.
        const auto narrow = limiterLayout ({0, 0, 200, 240});
        const auto span = narrow.scope.getRight() - 8.0f;
        // Guards the premise: with a slot of 122 px or more the checks below would meet the
        // ordinary right-aligned case and not the overhang.
        ASSERT_LT (span, 122.0f);
        EXPECT_FLOAT_EQ (narrow.grMax.getCentreX(), 8.0f + span * 0.5f);
        EXPECT_FLOAT_EQ (narrow.grMax.getWidth(), 122.0f);

        // Areas too small for the fixed margins must collapse to zero. Plain subtraction would
        // give the 30 px high one a scope height of 30 - 40 - 30 = -40.
        for (const auto& tiny : {juce::Rectangle<float> (0, 0, 0, 0), juce::Rectangle<float> (0, 0, 60, 30)})
        {
            const auto t = limiterLayout (tiny);

            for (const auto& r : {t.plot, t.scope, t.grScale, t.levelScale, t.ceilingTag, t.outLeft, t.outRight})
            {
                EXPECT_GE (r.getWidth(), 0.0f) << tiny.toString();
                EXPECT_GE (r.getHeight(), 0.0f) << tiny.toString();
            }
        }
    }

    // The second argument is the value held after a reset. At -89.96, 0.04 dB above it, the text
    // is still the bare "-inf", while at -89.5 the unit appears although the number still reads
    // "-inf". A positive peak gets no plus sign.
    TEST (LimiterReadouts, TruePeakAgainstTheCeilingAndTheDeepestReduction)
    {
        struct PeakCase
        {
            float held, ceiling;
            const char* text;
            juce::uint32 colour;
        };

        for (const auto& c :
             {PeakCase{-90.0f, -1.0f, "-inf", 0xFFF2F4F7}, PeakCase{-89.96f, -1.0f, "-inf", 0xFFF2F4F7},
              PeakCase{-89.5f, -1.0f, "-inf dBTP", 0xFFF2F4F7}, PeakCase{-0.5f, -1.0f, "-0.5 dBTP", 0xFFE4595B},
              PeakCase{-0.5f, -0.5f, "-0.5 dBTP", 0xFFF2F4F7}, PeakCase{-6.04f, -1.0f, "-6.0 dBTP", 0xFFF2F4F7},
              PeakCase{1.2f, 0.0f, "1.2 dBTP", 0xFFE4595B}})
        {
            const auto readout = truePeakReadout (c.held, -90.0f, c.ceiling);
            EXPECT_EQ (readout.text, c.text) << c.held;
            EXPECT_EQ (readout.colour.getARGB(), c.colour) << c.held << " under " << c.ceiling;
        }

        struct ReductionCase
        {
            float held;
            const char* text;
            juce::uint32 colour;
        };

        // Reduction is held as a positive depth and shown negated. 0.05 still counts as none, with
        // the idle text and colour; 0.06 rounds to 0.1 and reads "-0.1 dB".
        for (const auto& c : {ReductionCase{0.0f, "0.0 dB", 0xFF949DAB}, ReductionCase{0.05f, "0.0 dB", 0xFF949DAB},
                              ReductionCase{0.06f, "-0.1 dB", 0xFF9B9B9B}, ReductionCase{4.2f, "-4.2 dB", 0xFF9B9B9B}})
        {
            const auto readout = grMaxReadout (c.held, 0.0f);
            EXPECT_EQ (readout.text, c.text) << c.held;
            EXPECT_EQ (readout.colour.getARGB(), c.colour) << c.held;
        }
    }

    class LimiterCardTest : public testing::UiTest
    {
    };

    // Mode decides both the legacy state and whether RELEASE is relevant, so the two are checked
    // as opposites. 0.4 rounds to 0 and 0.9 to 1, while 2.0 is clamped to 1.
    TEST_F (LimiterCardTest, TheLegacyClipModeWearsTheBadgeAndDimsRelease)
    {
        CardOnChannel<LimiterCard> rig (ModuleType::limiter);
        auto& card = rig.card();
        EXPECT_TRUE (limiterHasInputParam());
        EXPECT_TRUE (card.inputKnob.isVisible());
        EXPECT_GT (card.inputKnob.getWidth(), 0) << "INPUT is laid out with the others";

        struct Case
        {
            double mode;
            bool legacy;
        };

        // The engine reads the stored choice rounded (and clamped): the badge shows what the module runs.
        for (const auto& c : {Case{1.0, true}, Case{0.4, false}, Case{0.0, false}, Case{0.9, true}, Case{2.0, true}})
        {
            rig.store ("Mode", c.mode);
            card.setSlotState (rig.rig.channel);
            EXPECT_EQ (card.isLegacyClip(), c.legacy) << c.mode;
            EXPECT_EQ (card.releaseKnob.isRelevant(), !c.legacy) << c.mode;
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
        }

        // The last case left the card in the legacy mode, so an empty tree has to clear that
        // state, and the ceiling falls back to -1 dB.
        card.setSlotState ({});
        EXPECT_FALSE (card.isLegacyClip()) << "no tree: no badge";
        EXPECT_TRUE (card.releaseKnob.isRelevant());
        EXPECT_FLOAT_EQ (card.ceilingDb(), -1.0f);
    }

    TEST_F (LimiterCardTest, ReductionShowsFromAFiftiethOfADecibel)
    {
        CardOnChannel<LimiterCard> rig (ModuleType::limiter);
        auto& card = rig.card();
        // The image is a ring: writeColumn is the next column to be written, so the newest is the
        // one before it. Adding the width first keeps the index non-negative; with writeColumn 0
        // and a width of 300 it gives 299.
        const auto newest = [&]
        { return (card.scope.writeColumn + card.scope.image.getWidth() - 1) % card.scope.image.getWidth(); };

        for (const auto& [reduction, shown] :
             {std::pair (0.019f, false), std::pair (0.02f, true), std::pair (12.0f, true), std::pair (0.0f, false)})
        {
            LimiterCard::TapColumn column;
            // Just the fourth lane changes between the columns, so a pixel that appears in row 0
            // comes from the reduction, drawn from the top edge downwards. The limit is inclusive:
            // 0.02 shows, 0.019 does not.
            column.lanes = {0.5f, 0.4f, 0.4f, reduction, 0.4f, 0.4f};
            card.pushScopeColumn (column);
            EXPECT_EQ (card.scope.image.getPixelAt (newest(), 0).getAlpha() > 0, shown) << reduction;
        }

        // The 0 dB column was pushed last, so the 12 dB one is one column left of the newest.
        const auto height = card.scope.image.getHeight();
        EXPECT_GT (card.scope.image.getPixelAt (newest() - 1, height - 1).getAlpha(), 0)
            << "12 dB hangs down to the bottom";
    }

    // The TP readout's value is painted red while the held true peak is above the ceiling by more than 0.05 dB,
    // sampled right of the chip's "TP" caption.
    TEST_F (LimiterCardTest, TheTruePeakIsPaintedRedAboveTheCeiling)
    {
        constexpr float scale = 3.0f;
        const juce::Colour red (0xFFE4595B), bright (0xFFF2F4F7);
        CardOnChannel<LimiterCard> rig (ModuleType::limiter);
        auto& card = rig.card();

        // The pairs around a ceiling of -0.5 pin the limit from both sides: -0.44 is 0.06 dB above
        // and red, -0.46 is 0.04 dB above and still bright. -90 is the reset value.
        const struct
        {
            float held;
            double ceiling;
            juce::Colour colour;
        } cases[] = {
            {-0.5f, -1.0, red},  {-0.5f, -0.5, bright},  {-0.44f, -0.5, red}, {-0.46f, -0.5, bright},
            {-6.0f, -12.0, red}, {-12.0f, -6.0, bright}, {0.3f, 0.0, red},    {-90.0f, -12.0, bright},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.held) + " under " + juce::String (c.ceiling));
            rig.store ("Ceil", c.ceiling);
            card.truePeakMaxDb = c.held;
            const auto image = testing::paintToImage (card, scale);
            // Cutting off the caption and a margin leaves 78 by 14 px of the 122 by 20 chip. The
            // image is painted at three times the size, so the box is scaled to 234 by 42 before
            // it is sampled.
            const auto valueBox = card.layout.truePeak.withTrimmedLeft (40.0f).reduced (2.0f, 3.0f);
            EXPECT_TRUE (testing::coloursNear (testing::inkIn (image, (valueBox * scale).toNearestInt()), c.colour));
        }
    }

    TEST_F (LimiterCardTest, TipsByPlace)
    {
        CardOnChannel<LimiterCard> rig (ModuleType::limiter);
        auto& card = rig.card();
        const auto& l = card.layout;
        // The ceiling line takes precedence over the scope's own tip at this height. The input tip
        // is therefore probed 4 px above the scope's bottom, away from the line.
        const auto lineY = dbToPixel (card.levelAxis(), card.ceilingDb());

        EXPECT_TRUE (card.tipTextAt (l.truePeak.getCentre()).startsWith ("The highest inter-sample"));
        EXPECT_TRUE (card.tipTextAt (l.grMax.getCentre()).startsWith ("The deepest gain reduction"));
        EXPECT_TRUE (card.tipTextAt ({l.scope.getCentreX(), lineY}).startsWith ("CEILING:"));
        EXPECT_FALSE (card.isOverCeiling ({l.ceilingTag.getCentreX(), lineY}));
        EXPECT_TRUE (card.tipTextAt ({l.ceilingTag.getCentreX(), lineY}).startsWith ("CEILING:"))
            << "the tag tells of the line where the line cannot be grabbed";
        EXPECT_TRUE (card.tipTextAt ({l.scope.getCentreX(), l.scope.getBottom() - 4.0f}).startsWith ("Input"));
        EXPECT_TRUE (card.tipTextAt ({l.grMeter.getCentreX(), l.grMeter.getBottom() - 4.0f}).isEmpty());
    }

    class LimiterCardDesktop : public testing::UiTest
    {
    };

    TEST_F (LimiterCardDesktop, CeilingDragsAreOneUndoStepOnTenthsAndReadoutClicksReset)
    {
        CardOnChannel<LimiterCard> rig (ModuleType::limiter);
        rig.show();
        auto& card = rig.card();
        testing::Pointer pointer (card);
        const auto& l = card.layout;
        const auto x = l.scope.getCentreX();
        // Evaluated anew at each use, because a drag moves the line and the next one has to start
        // on it.
        const auto lineY = [&] { return dbToPixel (card.levelAxis(), card.ceilingDb()); };
        const auto id = rig.id ("Ceil");
        const auto inserted = rig.rig.channel.getProperty (id);

        rig.rig.expectOneUndoStep (id, inserted, 0.0,
                                   [&] {
                                       pointer.drag ({x, lineY()}, {x, l.scope.getY() - 50.0f});
                                   });
        // The bottom of the scope stands for a level under -12 dB, so this drag is stopped by the
        // ceiling's own lower limit.
        rig.rig.expectOneUndoStep (id, inserted, -12.0, [&] { pointer.drag ({x, lineY()}, {x, l.scope.getBottom()}); });

        for (const auto target : {0.05f, 0.2f, 0.35f, 0.48f}) // -12 dB sits halfway down the curved scale
        {
            // The targets lie above the halfway mark, inside the allowed range, so the line
            // follows the pointer and meets no limit. Values land on tenths, such as -3.4, and
            // that rounding is one reason why the line may sit slightly off the pointer.
            pointer.drag ({x, lineY()}, {x, l.scope.getY() + target * l.scope.getHeight()});
            const auto value = card.ceilingKnob.getValue();
            EXPECT_NEAR (value * 10.0f, std::round (value * 10.0f), 1e-3f) << target;
            EXPECT_NEAR (dbToPixel (card.levelAxis(), value), l.scope.getY() + target * l.scope.getHeight(), 3.0f);
        }

        pointer.doubleClick ({x, lineY()});
        EXPECT_FLOAT_EQ (card.ceilingKnob.getValue(), -1.0f);

        card.truePeakMaxDb = -0.4f;
        card.grMaxDb = 5.0f;
        // Moves the ceiling off its -1 dB default, so a readout click that also reset or dragged
        // it would show up against the snapshot taken next.
        rig.store ("Ceil", -0.4);
        const auto before = rig.rig.channel.getProperty (id);
        pointer.click (l.truePeak.getCentre());
        EXPECT_FLOAT_EQ (card.truePeakMaxDb, -90.0f);
        EXPECT_EQ (truePeakReadout (card.truePeakMaxDb, card.truePeakReset, card.ceilingDb()).text, "-inf");
        EXPECT_FLOAT_EQ (card.grMaxDb, 5.0f) << "each readout resets alone";
        pointer.click (l.grMax.getCentre());
        EXPECT_FLOAT_EQ (card.grMaxDb, 0.0f);
        EXPECT_EQ (grMaxReadout (card.grMaxDb, card.grMaxReset).text, "0.0 dB");
        EXPECT_EQ (rig.rig.channel.getProperty (id), before) << "a readout click starts no drag";
        EXPECT_FALSE (card.marker.state.dragging);
    }

    TEST_F (LimiterCardDesktop, MetersOfARunningChainFallWithTheTickClock)
    {
        testing::AudioRunner audio ({ModuleType::limiter}, 1.0f);
        auto* limiter = dynamic_cast<LimiterDsp*> (audio.module (stageIdOf (ModuleType::limiter, 1)));
        ASSERT_NE (limiter, nullptr);

        CardOnChannel<LimiterCard> rig (ModuleType::limiter, testing::liveSourceOf (audio, ModuleType::limiter));
        rig.show();
        auto& card = rig.card();

        // The first tick attaches the card to the tap, ahead of the blocks run below.
        rig.tick();
        EXPECT_EQ (limiter->tap.readers.load(), 1);

        for (int tick = 0; tick < 30; ++tick)
        {
            audio.runBlocks (6);
            rig.tick();
        }

        EXPECT_GT (card.grMeter.shownDb, 0.5f) << "a 0 dBFS sine into a ceiling under 0 dB";
        EXPECT_GT (card.grMaxDb, 0.5f);
        EXPECT_GT (card.truePeakMaxDb, -6.0f);
        EXPECT_LT (card.truePeakMaxDb, 0.5f);
        EXPECT_GT (card.outLeftMeter.shownDb, -6.0f);
        EXPECT_GT (card.outRightMeter.shownDb, -6.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // With the sound gone every meter falls at 40 dB/s of the card's clock: 4 dB in a 100 ms tick, 2 dB in
        // a 50 ms one; the held readouts keep their values.
        const auto gr = card.grMeter.shownDb, left = card.outLeftMeter.shownDb, right = card.outRightMeter.shownDb;
        const auto held = card.grMaxDb, peak = card.truePeakMaxDb;
        rig.tick (100.0);
        // The reduction may have been under 4 dB, and its meter stops at 0 and does not go
        // negative.
        EXPECT_NEAR (card.grMeter.shownDb, std::max (gr - 4.0f, 0.0f), 1e-3f);
        EXPECT_NEAR (card.outLeftMeter.shownDb, left - 4.0f, 1e-3f);
        EXPECT_NEAR (card.outRightMeter.shownDb, right - 4.0f, 1e-3f);
        rig.tick (50.0);
        EXPECT_NEAR (card.outLeftMeter.shownDb, left - 6.0f, 1e-3f);
        EXPECT_FLOAT_EQ (card.grMaxDb, held);
        EXPECT_FLOAT_EQ (card.truePeakMaxDb, peak);

        // The window goes before the card it shows. The limiter belongs to the runner and outlives
        // both, so its reader count can still be checked.
        rig.host.reset();
        rig.holder.reset();
        EXPECT_EQ (limiter->tap.readers.load(), 0);
    }

    TEST_F (LimiterCardTest, TheFactoryBuildsItForLimiterSlots)
    {
        const Palette palette;
        auto holder = makeCard (&palette, "l2", {}, juce::ValueTree ("MASTER"));
        ASSERT_NE (dynamic_cast<CardOf<LimiterCard>*> (holder.get()), nullptr);
    }

} // namespace
} // namespace kolvaray::ui
