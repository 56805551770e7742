/*
 * Checks the OTT card in steps: its text, drag, history and layout arithmetic as plain functions,
 * then the card without a slot, on a bare tree, on a processor's channel with undo, and on a
 * running chain. Bands are numbered from the low end, LO 0, MID 1, HI 2, while rows run from the
 * top with HI first, so a row is 2 - band. After a voicing switch written straight to the tree,
 * the tests tick the card before they look at its layout or use the pointer.
 */
#include "ui/cards/dynamics/OttCard.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/CardTestRig.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/engine/chain/ChainOps.h"

#include <gtest/gtest.h>

namespace kolvaray::ui
{
namespace
{
    TEST (OttCardTexts, BandRangesByTheSplits)
    {
        // From 1 kHz on, frequencies are shown in k with one decimal, and a zero decimal is
        // dropped: 4030 gives "4k", 4100 gives "4.1k". 1049 and 1051 sit on either side of a
        // rounding step. Below 1 kHz the text is a whole number, so 599.6 reads 600.
        const struct
        {
            float lo, hi;
            const char* ranges[3];
        } cases[] = {
            {88.0f, 2500.0f, {"20-88", "88-2.5k", "2.5k-20k"}}, {120.0f, 4000.0f, {"20-120", "120-4k", "4k-20k"}},
            {120.0f, 4030.0f, {"20-120", "120-4k", "4k-20k"}},  {120.0f, 4100.0f, {"20-120", "120-4.1k", "4.1k-20k"}},
            {30.0f, 12000.0f, {"20-30", "30-12k", "12k-20k"}},  {599.6f, 999.0f, {"20-600", "600-999", "999-20k"}},
            {88.0f, 1049.0f, {"20-88", "88-1k", "1k-20k"}},     {88.0f, 1051.0f, {"20-88", "88-1.1k", "1.1k-20k"}},
        };

        for (const auto& c : cases)
            for (int band = 0; band < 3; ++band)
                EXPECT_EQ (ottBandRangeText (band, c.lo, c.hi), c.ranges[band]) << c.lo << " / " << c.hi;
    }

    TEST (OttCardTexts, MovementAndGainTextsWithTheirColours)
    {
        // Values that round to zero lose their sign and take the idle colour, so -0.04 reads
        // "0.0". Movement has one colour for up and another for down; the gain text uses the same
        // colour for both signs.
        const struct
        {
            float db;
            const char* text;
            juce::uint32 colour;
        } movement[] = {{0.04f, "0.0", 0xFF949DAB},  {-0.04f, "0.0", 0xFF949DAB}, {0.3f, "+0.3", 0xFFF2F4F7},
                        {-0.3f, "-0.3", 0xFFC3C9D2}, {6.26f, "+6.3", 0xFFF2F4F7}, {-11.0f, "-11.0", 0xFFC3C9D2}},
          gain[] = {{0.0f, "0.0 dB", 0xFF949DAB},
                    {0.04f, "0.0 dB", 0xFF949DAB},
                    {1.5f, "+1.5 dB", 0xFFF2F4F7},
                    {-3.0f, "-3.0 dB", 0xFFF2F4F7},
                    {12.0f, "+12.0 dB", 0xFFF2F4F7}};

        for (const auto& c : movement)
        {
            const auto t = ottMovementText (c.db);
            EXPECT_EQ (t.text, c.text) << c.db;
            EXPECT_EQ (t.colour.getARGB(), c.colour) << c.db;
        }

        for (const auto& c : gain)
        {
            const auto t = ottGainText (c.db);
            EXPECT_EQ (t.text, c.text) << c.db;
            EXPECT_EQ (t.colour.getARGB(), c.colour) << c.db;
        }
    }

    TEST (OttCardDrag, HalfTheSliderIs18dBAndTheGainIsStoredWithinItsRange)
    {
        // 44 px is half of the 88 px slider and asks for 18 dB, so -22 px asks for -9. A fine drag
        // moves a fifth as far: 18 / 5 = 3.6. The asked gain has no limit, the stored one has:
        // from 6 dB, -88 px asks for 6 - 36 = -30, and -12 is stored.
        const struct
        {
            float start;
            int dx;
            bool fine;
            float asked, stored;
        } cases[] = {
            {0.0f, 44, false, 18.0f, 12.0f},    {0.0f, 44, true, 3.6f, 3.6f}, {0.0f, -22, false, -9.0f, -9.0f},
            {6.0f, -88, false, -30.0f, -12.0f}, {2.0f, 0, false, 2.0f, 2.0f}, {0.0f, 11, true, 0.9f, 0.9f},
        };

        for (const auto& c : cases)
        {
            EXPECT_NEAR (ottDragGain (c.start, c.dx, 44.0f, c.fine), c.asked, 1.0e-4f) << c.dx;
            EXPECT_FLOAT_EQ (ottStoredGain (ottDragGain (c.start, c.dx, 44.0f, c.fine)), c.stored) << c.dx;
        }

        // Storing also rounds to a tenth of a dB, on the negative side too.
        EXPECT_FLOAT_EQ (ottStoredGain (3.04f), 3.0f);
        EXPECT_FLOAT_EQ (ottStoredGain (-0.26f), -0.3f);
        EXPECT_EQ (ottDragGain (1.0f, 40, 0.0f, false), 1.0f) << "a slider of no width moves nothing";
    }

    TEST (OttCardHistory, RowsColumnsAndThresholds)
    {
        // -24 dB lands halfway down the 48 rows. Silence and 1e-6, which is -120 dB, both give 48,
        // one past the last row index of 47.
        EXPECT_EQ (ottHistoryRow (1.0f, 48), 0);
        EXPECT_EQ (ottHistoryRow (2.0f, 48), 0) << "above 0 dB stays on the top row";
        EXPECT_EQ (ottHistoryRow (std::pow (10.0f, -24.0f / 20.0f), 48), 24);
        EXPECT_EQ (ottHistoryRow (0.0f, 48), 48);
        EXPECT_EQ (ottHistoryRow (1.0e-6f, 48), 48);

        // 1000 / 250 is 4, but the result stays just under it, so a count that reaches 4 frames is
        // enough even with float rounding. One frame is the least, so 1000 and 2000 both give 1. A
        // rate of 0 gives a finite value just under 1000.
        EXPECT_NEAR (ottFramesPerColumn (250), 4.0f, 1.0e-5f);
        EXPECT_LT (ottFramesPerColumn (250), 4.0f) << "a column after every 4th frame, not late";
        EXPECT_EQ (ottFramesPerColumn (2000), 1.0f);
        EXPECT_EQ (ottFramesPerColumn (1000), 1.0f);
        EXPECT_EQ (ottFramesPerColumn (0), 999.99994f);

        const struct
        {
            int row;
            const char* name;
            float threshold;
        } rows[] = {{0, "HI", -27.0f}, {1, "MID", -24.0f}, {2, "LO", -22.0f}};
        for (const auto& r : rows)
        {
            EXPECT_STREQ (ottBandName (2 - r.row), r.name);
            EXPECT_EQ (ottDownThresholdDb (2 - r.row), r.threshold);
        }
    }

    TEST (OttCardLayout, RowsColumnsAndMeters)
    {
        // The 148 px split into an 18 px title and a 130 px display, whose 4 px margins leave 122
        // px for the meters. These are placed from the right: 700 - 8 - 24 = 668, then a gap of 12
        // and the next at 632.
        const auto d = ottDisplayLayout ({0.0f, 0.0f, 700.0f, 148.0f});
        EXPECT_EQ (d.title, juce::Rectangle<float> (0.0f, 0.0f, 700.0f, 18.0f));
        EXPECT_EQ (d.display, juce::Rectangle<float> (0.0f, 18.0f, 700.0f, 130.0f));
        EXPECT_EQ (d.outMeter, juce::Rectangle<float> (668.0f, 22.0f, 24.0f, 122.0f));
        EXPECT_EQ (d.inMeter, juce::Rectangle<float> (632.0f, 22.0f, 24.0f, 122.0f));

        const auto& top = d.rows[0];
        // Three rows share the 122 px, about 40.67 each, less 2 px at top and bottom, which puts
        // the first at 22 + 2 = 24.
        EXPECT_EQ (top.row, juce::Rectangle<float> (8.0f, 24.0f, 614.0f, 122.0f / 3.0f - 4.0f));
        EXPECT_EQ (top.caption.getWidth(), 96.0f);
        EXPECT_EQ (top.number, juce::Rectangle<float> (104.0f, 24.0f, 46.0f, top.row.getHeight()));
        EXPECT_EQ (top.history.getX(), 150.0f);
        EXPECT_EQ (top.history.getRight(), 622.0f - 150.0f - 8.0f) << "the gain area and a gap at its right";
        // The gain area is 150 px wide: slider 88, gap 6 and text 56. It starts at 622 - 150 =
        // 472, and the history ends 8 px before that.
        EXPECT_EQ (top.slider.getWidth(), 88.0f);
        EXPECT_EQ (top.slider.getHeight(), 14.0f);
        EXPECT_EQ (top.slider.getX(), 472.0f);
        EXPECT_FLOAT_EQ (top.slider.getCentreY(), top.row.getCentreY());
        EXPECT_EQ (top.gainText, juce::Rectangle<float> (566.0f, 24.0f, 56.0f, top.row.getHeight()));
        EXPECT_FLOAT_EQ (d.rows[2].row.getY(), 22.0f + 2.0f * 122.0f / 3.0f + 2.0f);

        const auto none = ottDisplayLayout ({0.0f, 0.0f, 10.0f, 4.0f});
        for (const auto& row : none.rows)
            for (const auto& r : {row.row, row.caption, row.number, row.history, row.gainText})
            {
                EXPECT_GE (r.getWidth(), 0.0f);
                EXPECT_GE (r.getHeight(), 0.0f);
            }
    }

    class OttCardTest : public testing::UiTest
    {
    protected:
        const Palette palette;
    };

    // Nine knobs are laid out as 5 and 4, eleven as 6 and 5. ATTACK and RELEASE go in at indexes 3
    // and 4, so DOWNWARD moves from fifth to seventh place and drops to the second row, while
    // UPWARD stays in the first.
    TEST_F (OttCardTest, TheVoicingSwitchBringsAttackAndReleaseIntoTheRows)
    {
        OttCard card (&palette, {}, "o1");
        EXPECT_TRUE (card.attack.isVisible()) << "every knob until the first layout";
        card.setBounds (0, 0, 700, 360);
        EXPECT_FALSE (card.attack.isVisible()) << "no slot, no older voicing";
        EXPECT_EQ (card.shownKnobs().size(), 9u);

        // This tree has no o1V8 property at all, which must count as the newer voicing.
        juce::ValueTree channel ("MASTER");
        card.setSlotState (channel);
        EXPECT_FALSE (card.attack.isVisible());
        EXPECT_FALSE (card.release.isVisible());
        EXPECT_EQ (card.input.getY(), card.mix.getY() - card.mix.getHeight()) << "rows of 5 and 4";
        EXPECT_EQ (card.lowSplit.getY(), card.mix.getY());
        EXPECT_EQ (card.downward.getY(), card.input.getY());
        EXPECT_LE (card.mix.getHeight(), 106);

        channel.setProperty ("o1V8", 1, nullptr);
        card.tick (0.0);
        EXPECT_TRUE (card.attack.isVisible()) << "a switch made elsewhere (an undo, a preset) is laid out";
        const auto shown = card.shownKnobs();
        ASSERT_EQ (shown.size(), 11u);
        EXPECT_EQ (shown[3], &card.attack) << "after TIME";
        EXPECT_EQ (shown[4], &card.release);
        EXPECT_EQ (card.release.getY(), card.input.getY()) << "rows of 6 and 5";
        EXPECT_EQ (card.upward.getY(), card.input.getY());
        EXPECT_EQ (card.downward.getY(), card.mix.getY());
        EXPECT_FALSE (card.time.isRelevant()) << "the older voicing has no TIME";
        EXPECT_TRUE (card.attack.isRelevant());
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card))) << "rows dimmed in a layer";

        channel.setProperty ("o1V8", 0, nullptr);
        card.tick (33.0);
        EXPECT_FALSE (card.attack.isVisible());
        EXPECT_TRUE (card.time.isRelevant());
    }

    TEST_F (OttCardTest, TipsAndGainsWithoutASlot)
    {
        OttCard card (&palette, {}, "o1");
        card.setBounds (0, 0, 700, 360);
        // Without a slot the gain reads 0 and a write is dropped, so the 6 dB set here must not
        // linger in the card.
        EXPECT_EQ (card.bandGain (2), 0.0f);
        card.setBandGain (2, 6.0f);
        EXPECT_EQ (card.bandGain (2), 0.0f) << "nothing to write to";

        const auto& row = card.getLayout().rows[1];
        const auto sliderTip = card.tipTextAt (row.slider.getCentre());
        EXPECT_TRUE (sliderTip.startsWith ("Band GAIN after its up / down stage"));
        // The zone that reacts for the slider is taller than the slider's 14 px: 5 px above and
        // 5.9 px below still belong to it.
        EXPECT_EQ (card.tipTextAt (row.slider.getCentre().withY (row.slider.getY() - 5.0f)), sliderTip);
        EXPECT_EQ (card.tipTextAt (row.slider.getCentre().withY (row.slider.getBottom() + 5.9f)), sliderTip);
        EXPECT_TRUE (card.tipTextAt (row.history.getCentre()).startsWith ("This band's level over the last 4 seconds"));
        EXPECT_EQ (card.tipTextAt (card.getLayout().inMeter.getCentre()), "");

        EXPECT_EQ (card.mainPlotArea(), card.getLayout().display);
        EXPECT_EQ (card.plotAreas(), std::vector<juce::Rectangle<float>>{card.getLayout().display});
        EXPECT_EQ (card.resetAreas(), std::vector<juce::Rectangle<float>>{card.getLayout().title});

        // 42 ticks at 33 ms are about 1.4 s of card time without a module. At least 41 of them
        // must count as idle, and the meter rests at -60 dB.
        for (int t = 0; t < 42; ++t)
            card.tick (33.0 * t);
        EXPECT_GT (card.idleTicks, 40u) << "no module: quiet";
        EXPECT_EQ (card.inMeter.shownDb, -60.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
        card.setBounds (0, 0, 200, 60);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card, 2.0f)));
    }

    // On a real processor's channel: the GAIN drags and double-clicks write through the undo session.
    class OttCardDesktop : public testing::UiTest
    {
    protected:
        void SetUp() override
        {
            // The order matters: the module is added, pending messages are delivered, and then the
            // undo history is cleared, so the steps the tests count are those of their own
            // gestures. The card gets the channel once the module is in it.
            eng::addComponent (rig.channel, false, ModuleType::ott);
            testing::dispatchPendingMessages();
            rig.processor.undoManager.clearUndoHistory();
            card.setSlotState (rig.channel);
            host = std::make_unique<testing::DesktopHost> (card, 700, 360);
            card.setBounds (0, 0, 700, 360);
            pointer = std::make_unique<testing::Pointer> (card);
        }

        void TearDown() override
        {
            pointer.reset();
            host.reset();
        }

        juce::Point<float> sliderCentre (int row) const
        {
            return card.getLayout().rows[(size_t) row].slider.getCentre();
        }

        // Members are destroyed from the last one up, so the card goes before the palette and the
        // rig whose channel it was given.
        testing::ControlRig rig;
        const Palette palette;
        OttCard card{&palette, {}, "o1"};
        std::unique_ptr<testing::DesktopHost> host;
        std::unique_ptr<testing::Pointer> pointer;
    };

    TEST_F (OttCardDesktop, ADragIsOneUndoStepAndWritesTheClampedGain)
    {
        const auto hi = sliderCentre (0);
        const auto before = rig.channel.getProperty ("o1HiGain");

        rig.expectOneUndoStep ("o1HiGain", before, 12.0,
                               [&] { pointer->drag (hi, hi + juce::Point<float> (44.0f, 0.0f)); });
        EXPECT_EQ (card.getDragBand(), -1) << "the release ends the drag";

        // The same move with shift asks for a fifth of 18 dB, which stays under the 12 dB limit.
        rig.expectOneUndoStep (
            "o1HiGain", before, 3.6,
            [&] { pointer->drag (hi, hi + juce::Point<float> (44.0f, 0.0f), juce::ModifierKeys::shiftModifier); });

        const auto lo = sliderCentre (2);
        rig.expectOneUndoStep ("o1LoGain", rig.channel.getProperty ("o1LoGain"), -4.5,
                               [&] { pointer->drag (lo, lo - juce::Point<float> (11.0f, 0.0f)); });
    }

    TEST_F (OttCardDesktop, ADoubleClickInTheSliderZoneResetsToZero)
    {
        // Set without an undo manager, so the reset below is the one step to be undone.
        rig.channel.setProperty ("o1MidGain", 5.0, nullptr);
        const auto& slider = card.getLayout().rows[1].slider;

        rig.expectOneUndoStep ("o1MidGain", 5.0, 0.0,
                               [&] {
                                   pointer->doubleClick ({slider.getCentreX(), slider.getY() - 5.0f});
                               });

        // Sets 5 again so that the second double-click has something to reset, whatever the undo
        // check left behind.
        rig.channel.setProperty ("o1MidGain", 5.0, nullptr);
        pointer->doubleClick ({slider.getCentreX(), slider.getY() - 7.0f});
        EXPECT_EQ ((double) rig.channel.getProperty ("o1MidGain"), 5.0) << "7 px above is outside the zone";
    }

    TEST_F (OttCardDesktop, TheOlderVoicingTakesNoDragButADoubleClickStillResets)
    {
        rig.channel.setProperty ("o1V8", 1, nullptr);
        rig.channel.setProperty ("o1HiGain", 2.0, nullptr);
        card.tick (0.0);
        const auto hi = sliderCentre (0);

        // In the newer voicing this drag would ask for 2 + 18 = 20 dB and store 12; here the 2
        // must stay.
        pointer->drag (hi, hi + juce::Point<float> (44.0f, 0.0f));
        EXPECT_EQ ((double) rig.channel.getProperty ("o1HiGain"), 2.0);

        pointer->doubleClick (hi);
        EXPECT_EQ ((double) rig.channel.getProperty ("o1HiGain"), 0.0);
    }

    // Audio through a real chain: the card attaches to its OTT, the histories scroll, the meters rise and the
    // band that holds the sine is pressed down; closing the card leaves the tap.
    class OttCardLiveDesktop : public testing::UiTest
    {
    protected:
        const Palette palette;
    };

    TEST_F (OttCardLiveDesktop, ARunningChainMovesTheBandsAndFillsTheHistories)
    {
        testing::AudioRunner audio ({ModuleType::ott}, 0.5f);
        const auto stage = stageIdOf (ModuleType::ott, 1);
        auto* ott = dynamic_cast<OttDsp*> (audio.module (stage));
        ASSERT_NE (ott, nullptr);

        auto holder = makeCard (
            &palette, "o1",
            [&]
            {
                Live live;
                live.module = audio.chain.getModule (stage);
                return live;
            },
            audio.channel);
        ASSERT_NE (holder, nullptr);
        // A cast to a reference throws on a wrong type, so no null check is needed. The reference
        // is valid until holder is reset.
        auto& card = dynamic_cast<CardOf<OttCard>&> (*holder).card;
        holder->setSlotState (audio.channel, 20.0f, 20000.0f);
        auto host = std::make_unique<testing::DesktopHost> (*holder, 700, 360);
        holder->setBounds (0, 0, 700, 360);

        // Static so that the clock lambda can read it without a capture, and set again on the next
        // line because a static keeps its value when the test is repeated in one process.
        static double clockMs = 0.0;
        clockMs = 0.0;
        card.setTickClock ([] { return clockMs; });
        // The timer is driven by hand, and this first call attaches the card before the blocks
        // below are run.
        card.timerCallback();
        EXPECT_EQ (ott->tap.readers.load(), 1);

        for (int tick = 0; tick < 30; ++tick)
        {
            audio.runBlocks (6);
            clockMs += 33.0;
            card.timerCallback();
        }

        EXPECT_GT (card.getColumnsPushed(), 0);
        EXPECT_GT (card.inMeter.shownDb, -12.0f) << "a 0.5 sine";
        EXPECT_GT (card.outMeter.shownDb, -60.0f);
        // A negative movement means the band is pressed down. The 0.5 sine peaks at about -6 dB,
        // well over the MID threshold of -24.
        EXPECT_LT (card.movement (1), -0.05f) << "220 Hz lies in the MID band, far above its threshold";
        EXPECT_FALSE (testing::isBlank (card.history (1).image));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // The window goes first, then the card. The module belongs to the chain and stays valid,
        // so its reader count can still be read.
        host.reset();
        holder.reset();
        EXPECT_EQ (ott->tap.readers.load(), 0) << "closing the card detaches it";
    }

} // namespace
} // namespace kolvaray::ui
