/*
 * Pins the UTILITY card from its pure helpers up to a card over running audio. The first tests
 * check knob texts, the level axis, the layout and the spans drawn for one scope column, with
 * numbers worked out by hand. The desktop tests then tick a card: with a running module, audio
 * blocks fill its tap and the following tick moves meters, peak holds and stereo image; without
 * one, the ticks count as idle. Ticks are called directly with made-up times, so results don't
 * depend on real time.
 */
#include "ui/cards/space/UtilityCard.h"

#include "../tone/ToneCardRig.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"

#include <cmath>
#include <memory>
#include <vector>

namespace kolvaray::ui
{
namespace
{
    TEST (UtilityCardTexts, PanMonoBassFiltersGainAndMix)
    {
        // This test has no UiTest fixture, so the GUI has to be set up before the card, a
        // component, is built.
        testing::ensureGui();
        const Palette palette;
        UtilityCard card (&palette, {}, "u1");

        struct Text
        {
            Knob& knob;
            float value;
            const char* text;
        };

        // OFF belongs to the end stop: 19999 Hz already reads 20.0 kHz, while a mono frequency of
        // 12 Hz, under the knob's lowest, still reads OFF. A pan of 0.004 is 0.4 percent, rounds
        // to 0 and reads C on either side.
        for (const auto& t :
             std::vector<Text>{{card.panKnob, 0.0f, "C"},           {card.panKnob, 0.004f, "C"},
                               {card.panKnob, -0.004f, "C"},        {card.panKnob, -0.5f, "L50"},
                               {card.panKnob, 0.3f, "R30"},         {card.panKnob, 1.0f, "R100"},
                               {card.monoKnob, 20.0f, "OFF"},       {card.monoKnob, 12.0f, "OFF"},
                               {card.monoKnob, 120.4f, "120 Hz"},   {card.monoKnob, 500.0f, "500 Hz"},
                               {card.lpfKnob, 20000.0f, "OFF"},     {card.lpfKnob, 19999.0f, "20.0 kHz"},
                               {card.lpfKnob, 1500.0f, "1.50 kHz"}, {card.hpfKnob, 20.0f, "OFF"},
                               {card.hpfKnob, 1500.0f, "1.50 kHz"}, {card.hpfKnob, 440.0f, "440 Hz"},
                               {card.gainKnob, 0.0f, "0.0 dB"},     {card.gainKnob, -12.26f, "-12.3 dB"},
                               {card.mixKnob, 0.5f, "50%"},         {card.mixKnob, 1.0f, "100%"}})
            EXPECT_EQ (t.knob.valueText (t.value), t.text) << t.knob.getId().toString() << " at " << t.value;

        EXPECT_EQ (card.lpfKnob.getDefaultValue(), 20000.0f);
        EXPECT_EQ (card.hpfKnob.getDefaultValue(), 20.0f);
        EXPECT_EQ (card.monoKnob.getId(), juce::Identifier ("u1Mono"));
    }

    // The formula holds: -20 dB at 0.583 and -40 dB at 0.827 of the height (not 0.57 and 0.85).
    TEST (UtilityCardAxis, LinearAboveZeroCompressedBelow)
    {
        // Fraction 0 is the top of the axis and 1 the bottom. The upper sixth runs evenly from +12
        // to 0 dB, so +6 dB is at 1/12. Below that the logarithm takes over: at -20 dB it is log 2
        // / log 4 = 0.5, giving 1/6 + 5/6 x 0.5 = 0.5833.
        const auto axis = utilityLevelAxis (0.0f, 1.0f);
        const auto below = [] (float db)
        { return 1.0f / 6.0f + 5.0f / 6.0f * std::log (1.0f - 3.0f * db / 60.0f) / std::log (4.0f); };

        struct Point
        {
            float db, fraction;
        };

        // Levels beyond the ends, +20 and -90 dB, are held at 0 and 1, so nothing is drawn outside
        // the axis.
        for (const auto& p : {Point{12.0f, 0.0f}, Point{20.0f, 0.0f}, Point{6.0f, 1.0f / 12.0f},
                              Point{0.0f, 1.0f / 6.0f}, Point{-6.0f, 0.3244f}, Point{-20.0f, 0.5833f},
                              Point{-40.0f, 0.8271f}, Point{-60.0f, 1.0f}, Point{-90.0f, 1.0f}})
        {
            EXPECT_NEAR (axisFraction (axis, p.db), p.fraction, 1e-4f) << p.db;
            if (p.db < 0.0f && p.db > -60.0f)
                EXPECT_NEAR (axisFraction (axis, p.db), below (p.db), 1e-5f) << p.db;
        }
    }

    TEST (UtilityCardLayout, DisplayAreas)
    {
        const auto a = layoutUtilityAreas ({0, 40, 600, 240});

        // The body starts under an 18 px header row. With 8 px taken off each side, 584 x 0.34 =
        // 198.56 is cut to 198, and the image ends at 592. Rails, scope and dB column are then
        // placed from the image leftwards.
        EXPECT_EQ (a.body, juce::Rectangle<float> (0, 58, 600, 222));
        EXPECT_EQ (a.image, juce::Rectangle<float> (394, 64, 198, 186))
            << "0.34 of the inner width, down to the caption line";
        EXPECT_EQ (a.outRail, juce::Rectangle<float> (368, 64, 16, 172));
        EXPECT_EQ (a.inRail, juce::Rectangle<float> (348, 64, 16, 172));
        EXPECT_EQ (a.dbColumn, juce::Rectangle<float> (8, 64, 28, 172));
        EXPECT_EQ (a.scope, juce::Rectangle<float> (40, 64, 302, 172));
        EXPECT_EQ (a.scopeHeader, juce::Rectangle<float> (0, 40, 342, 18));
        EXPECT_EQ (a.imageHeader, juce::Rectangle<float> (394, 40, 206, 18));
        EXPECT_EQ (a.outPeak, juce::Rectangle<float> (456, 252, 136, 20));
        EXPECT_EQ (a.inPeak, juce::Rectangle<float> (314, 252, 136, 20));

        EXPECT_EQ (layoutUtilityAreas ({0, 0, 1000, 300}).image.getWidth(), 214.0f) << "at most 214 px";

        const auto tiny = layoutUtilityAreas ({0, 0, 30, 10});
        for (const auto& r : {tiny.body, tiny.scope, tiny.dbColumn, tiny.inRail, tiny.outRail, tiny.scopeHeader})
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }
    }

    TEST (UtilityCardScope, ColumnsFillTheOutputAndJoinTheLines)
    {
        SlidingMin inRows, outRows;
        // Row -1 stands for no earlier column. Rows count from the top, so the smallest row in the
        // sliding window is the loudest level.
        inRows.previous = inRows.current = outRows.previous = outRows.current = -1;

        StereoFold column;
        column.lanes[0] = 1.0f;  // input at 0 dB
        column.lanes[1] = 0.1f;  // output left at -20 dB
        column.lanes[2] = 0.05f; // right lower
        const auto first = utilityColumnSpans (column, 120, inRows, outRows);

        ASSERT_EQ (first.count, 3);
        // The fill follows the louder output side: 0.1 is -20 dB, which lands on row 70 of 120,
        // while the quieter 0.05 plays no part in its top.
        const auto& fill = first.spans[0];
        EXPECT_EQ (fill.top, juce::roundToInt (120 * 0.58333f)) << "the output row of -20 dB";
        EXPECT_EQ (fill.bottom, 120);
        EXPECT_EQ (fill.fill, 0x529C9C9Cu);
        EXPECT_EQ (fill.fillEnd, 0x339C9C9Cu);
        EXPECT_EQ (fill.fillRows, 120);
        EXPECT_EQ (fill.edge, 0);

        EXPECT_EQ (first.spans[1].top, 20) << "0 dB at 1/6 of the height";
        EXPECT_EQ (first.spans[1].edgeColour, 0x6BB8B8B8u);
        EXPECT_EQ (first.spans[1].edgeTo, -1) << "right after a restart there is nothing to join";
        EXPECT_EQ (first.spans[2].edgeColour, 0xF2D6D6D6u);
        EXPECT_EQ (first.spans[2].edgeTo, -1);

        // A silent column follows. The input line stays on row 20 because the window still holds
        // the loud one, and both lines now join back to the rows of the first column, 20 and 70.
        column.lanes = {};
        const auto second = utilityColumnSpans (column, 120, inRows, outRows);
        EXPECT_EQ (second.spans[1].top, 20) << "the loudest of the last three columns";
        EXPECT_EQ (second.spans[1].edgeTo, 20);
        EXPECT_EQ (second.spans[2].edgeTo, fill.top);

        SlidingMin a, b;
        const auto none = utilityColumnSpans (column, 0, a, b);
        EXPECT_EQ (none.spans[0].bottom, 0) << "no image: rows against height 0";
    }

    // Kept at namespace scope so that the clock lambda can read it without a capture. It runs on
    // between ticks; only the differences matter.
    double fakeNowMs = 0.0;

    class UtilityCardDesktop : public testing::UiTest
    {
    protected:
        // A tick 33 ms after the last one, on the card's own path (snapshot first).
        static void tick (UtilityCard& card)
        {
            fakeNowMs += 33.0;
            card.setTickClock ([] { return fakeNowMs; });
            card.timerCallback();
        }
    };

    // A running chain: a mono sine through a UTILITY panned hard left; the card reads the module's tap, meters
    // both sides and shows the image of a left-only signal; its peak holds reset one at a time.
    TEST_F (UtilityCardDesktop, ShowsTheTapOfARunningUtility)
    {
        testing::CardOverChain<UtilityCard> rig (ModuleType::utility, {});
        auto& audio = rig.audio;
        auto* utility = dynamic_cast<UtilityDsp*> (audio.module (rig.stage));
        ASSERT_NE (utility, nullptr);
        ASSERT_NE (rig.card, nullptr) << "the factory makes the UTILITY card";
        auto* card = rig.card;

        EXPECT_EQ (card->panKnob.getState(), audio.channel);
        // The first tick comes before any audio because it only attaches the card to the tap; the
        // loop after it supplies the levels.
        tick (*card);
        EXPECT_EQ (utility->tap.readers.load(), 1) << "opening the card attaches it";

        for (int i = 0; i < 10; ++i)
        {
            audio.runBlocks (6);
            tick (*card);
        }

        // The sine peaks at 0.5, which is -6.02 dB.
        EXPECT_NEAR (card->inPeakHold, 20.0f * std::log10 (0.5f), 0.1f);
        EXPECT_NEAR (card->outPeakHold, card->inPeakHold, 0.1f) << "a neutral UTILITY passes the level";
        EXPECT_GT (card->outMeter.shownDb, -20.0f);
        auto rows = stereoImageView (card->imageArea, card->stereo);
        EXPECT_EQ (rows[0].value, "0%") << "a mono sine: no width";
        EXPECT_EQ (rows[1].value, "+1.00");
        EXPECT_EQ (rows[2].value, "C");

        audio.channel.setProperty ("u1Pan", -1.0, nullptr);
        rig.sync();
        // 60 ticks are about 2 s, time for the smoothed image figures to move from centre to hard
        // left.
        for (int i = 0; i < 60; ++i)
        {
            audio.runBlocks (6);
            tick (*card);
        }
        EXPECT_EQ (card->panKnob.valueText (card->panKnob.getValue()), "L100");
        rows = stereoImageView (card->imageArea, card->stereo);
        // With the right side silent the level difference has no bound, so 24.0 dB is where the
        // readout stops.
        EXPECT_EQ (rows[2].value, "L 24.0 dB") << "panned hard left";
        EXPECT_EQ (rows[1].value, "+1.00") << "a silent side: correlation +1";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*rig.holder)));

        testing::Pointer pointer (*card);
        pointer.click (card->outPeakReadout.getCentre());
        EXPECT_EQ (card->outPeakHold, card->outPeakFloor);
        EXPECT_GT (card->inPeakHold, -10.0f) << "only the output hold was reset";
        EXPECT_EQ (spreadPeakReadout (card->outPeakHold, card->outPeakFloor).text, "-inf");
        pointer.click (card->inPeakReadout.getCentre());
        EXPECT_EQ (card->inPeakHold, card->inPeakFloor);

        // The utility pointer stays usable here because the module belongs to the rig's audio, not
        // to the card.
        rig.host.reset();
        rig.holder.reset();
        EXPECT_EQ (utility->tap.readers.load(), 0) << "closing the card detaches it";
    }

    TEST_F (UtilityCardDesktop, QuietTicksCountAsIdleAndTheRailsFallToTheirFloor)
    {
        const Palette palette;
        UtilityCard card (&palette, {}, "u1");
        card.setBounds (0, 0, 704, 352);
        // The rail has to fall 50 dB in 60 ticks, just under 2 s. No module is attached, so
        // nothing pushes it back up.
        card.inMeter.shownDb = -10.0f;

        double now = 0.0;
        for (int tick = 0; tick < 60; ++tick)
            card.updateLive (now += 33.0);

        EXPECT_EQ (card.idleTicks, 60u);
        EXPECT_FLOAT_EQ (card.inMeter.shownDb, -60.0f) << "the rail fell to its floor";
        EXPECT_EQ (card.tipTextAt (card.outPeakReadout.getCentre()),
                   "The highest level since you last clicked here. Click to reset.");
        // This point is below the card's height of 352 px.
        EXPECT_TRUE (card.tipTextAt ({1.0f, 399.0f}).isEmpty());
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

} // namespace
} // namespace kolvaray::ui
