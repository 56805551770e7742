/*
 * Checks the TRANSIENT card: its readout texts, the arithmetic that turns input and output levels
 * into a gain bar, the layout, the knobs and a run on live audio. A column's gain is limited,
 * averaged with the two before it and mapped to a bar around the lane's centre, while the bar's
 * colour is chosen separately. The live test sends silence and then a sine through a running chain
 * and ticks the card by hand to see both states.
 */
#include "ui/cards/dynamics/TransCard.h"

#include "../CardTestRig.h"
#include "../KnobDragCheck.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/toolkit/look/Look.h"

namespace kolvaray::ui
{
namespace
{
    const juce::Colour accent (0xFF3FE3FF);
    constexpr int designWidth = 704, designHeight = 352;

    TEST (TransReadouts, SignedPercentsAndMix)
    {
        // The plus sign is decided before rounding, so 0.004 reads "+0%" while exactly 0 has no
        // sign.
        const struct
        {
            float value;
            const char* text;
        } cases[] = {
            {0.3f, "+30%"}, {-0.25f, "-25%"}, {0.0f, "0%"}, {1.0f, "+100%"}, {-1.0f, "-100%"}, {0.004f, "+0%"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (transientPercentText (c.value), c.text) << c.value;

        EXPECT_EQ (percentText (0.5f), "50%");
    }

    TEST (TransColumns, GainMeanBarAndColour)
    {
        // Gain is 20 log10 of output over input, limited to 15 dB either way: 0.5 / 0.25 = 2 gives
        // 6.02, while 0.5 / 0.01 = 50 would be 34 and is cut to 15. An output of 0 gives -15, and
        // an input of 0.0001 counts as silence and gives 0.
        const struct
        {
            float in, out, gainDb;
        } gains[] = {
            {0.25f, 0.5f, 6.02f},  {0.01f, 0.5f, 15.0f},   {0.5f, 0.005f, -15.0f}, {0.5f, 0.0f, -15.0f},
            {0.0001f, 0.5f, 0.0f}, {0.00005f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f},
        };

        for (const auto& c : gains)
            EXPECT_NEAR (transColumnGainDb (c.in, c.out), c.gainDb, 0.01f) << c.in << " " << c.out;

        TransGainHistory history;
        // A push returns the mean of the last three columns, with zeros for those not yet pushed:
        // the first gives 6.02 / 3 = 2.01 and the third the full 6.02.
        EXPECT_NEAR (history.push (6.02f), 6.02f / 3.0f, 1e-4f) << "the start's zeros count";
        history.push (6.02f);
        EXPECT_NEAR (history.push (6.02f), 6.02f, 1e-4f);
        history.push (0.0f);
        history.push (0.0f);
        EXPECT_NEAR (history.push (0.0f), 0.0f, 1e-6f) << "silence brings the bar back to the centre";

        // Lane 46 px high: half 23. After three columns of out / in = 2 the tip is 6.02 / 15 of it above the centre.
        const struct
        {
            float gainDb;
            int top, bottom, tip;
        } bars[] = {
            {6.02f, 14, 24, 14}, {0.0f, 23, 24, 23}, {15.0f, 0, 24, 0}, {-15.0f, 23, 47, 46}, {-6.02f, 23, 33, 32},
        };

        // 6.02 / 15 * 23 = 9.2, which becomes 9 rows, so the tip is row 23 - 9 = 14 or, downwards,
        // 23 + 9 = 32. The bottom is exclusive, which is why a bar for 0 dB still has one row,
        // from 23 to 24.
        for (const auto& c : bars)
        {
            const auto bar = transBarFor (c.gainDb, 46);
            EXPECT_EQ (bar.top, c.top) << c.gainDb;
            EXPECT_EQ (bar.bottom, c.bottom) << c.gainDb;
            EXPECT_EQ (bar.tip, c.tip) << c.gainDb;
        }

        // The second number picks the colour: 3 gives the light accent shade and -3 a grey, while
        // 0.5 and even exactly 1 stay neutral. An input of 0.0005 is neutral even with 3.
        const auto light = look::accentShades (accent).light;
        const struct
        {
            float in, s;
            juce::Colour colour;
        } colours[] = {
            {0.5f, 3.0f, light.withAlpha ((juce::uint8) 0xC7)},
            {0.5f, -3.0f, juce::Colour (0xB2BABABA)},
            {0.5f, 0.5f, juce::Colour (0x4C949DAB)},
            {0.0005f, 3.0f, juce::Colour (0x4C949DAB)},
            {0.5f, 1.0f, juce::Colour (0x4C949DAB)},
        };

        for (const auto& c : colours)
            EXPECT_EQ (transBarColour (c.in, c.s, accent), c.colour) << c.in << " " << c.s;
    }

    TEST (TransLayout, AtTheDesignSizeAndSmaller)
    {
        // Inside the plot, 6 px margins leave 208 - 12 = 196 px of height, split into 137 for the
        // scope, a gap of 13 and 46 for the gain lane.
        const auto l = transLayoutFor ({0.0f, 0.0f, 704.0f, 226.0f});
        EXPECT_EQ (l.header, juce::Rectangle<float> (0, 0, 704, 18));
        EXPECT_EQ (l.plot, juce::Rectangle<float> (0, 18, 704, 208));
        EXPECT_EQ (l.scale, juce::Rectangle<float> (8, 24, 30, 137));
        EXPECT_EQ (l.scope, juce::Rectangle<float> (42, 24, 654, 137));
        EXPECT_EQ (l.gainLabel, juce::Rectangle<float> (8, 174, 30, 46));
        EXPECT_EQ (l.gain, juce::Rectangle<float> (42, 174, 654, 46));

        // The plot is 100 - 18 = 82 px high and its interior 70, so the lane gets 21 px. At the
        // design size 30 % would be 58.8, but the lane stays at 46.
        const auto low = transLayoutFor ({0.0f, 0.0f, 300.0f, 100.0f});
        EXPECT_FLOAT_EQ (low.gain.getHeight(), 0.3f * 70.0f) << "a low card gives the lane 30 % of the interior";

        for (const auto& area : {juce::Rectangle<float> (0, 0, 20, 12), juce::Rectangle<float> (0, 0, 0, 0)})
        {
            const auto s = transLayoutFor (area);

            for (const auto& r : {s.header, s.plot, s.scale, s.gainLabel, s.gain})
            {
                EXPECT_GE (r.getHeight(), 0.0f) << area.toString();
                EXPECT_LE (r.getBottom(), area.getBottom() + 0.001f) << area.toString();
            }
        }
    }

    TEST (TransLayout, TheLegendRunsFromTheRightAndShrinks)
    {
        const juce::Rectangle<float> header (0, 0, 704, 18);
        // The last two arguments are text widths, and a label takes 4 px more: 50 gives 54. Each 9
        // px swatch is centred in a 14 px box left of its label, so the first box runs from 636 to
        // 650 and its swatch starts at 638.5.
        const auto l = transLegendFor (header, 50.0f, 44.0f);
        EXPECT_EQ (l.sustainLabel, juce::Rectangle<float> (650, 0, 54, 18)) << "ends at the header's right edge";
        EXPECT_EQ (l.sustainSwatch, juce::Rectangle<float> (638.5f, 4.5f, 9, 9));
        EXPECT_EQ (l.attackLabel, juce::Rectangle<float> (578, 0, 48, 18)) << "10 px gap left of the swatch box";
        EXPECT_EQ (l.attackSwatch, juce::Rectangle<float> (566.5f, 4.5f, 9, 9));

        // 60 % of a 100 px header: the SUSTAIN label takes 54, its swatch box the 6 left, nothing for ATTACK.
        const auto n = transLegendFor ({0, 0, 100, 18}, 50.0f, 44.0f);
        EXPECT_EQ (n.sustainLabel, juce::Rectangle<float> (46, 0, 54, 18));
        EXPECT_LE (n.sustainSwatch.getWidth(), 6.0f);
        EXPECT_GE (n.sustainSwatch.getX(), 40.0f);
        EXPECT_EQ (n.attackLabel.getWidth(), 0.0f);
        EXPECT_TRUE (n.attackSwatch.isEmpty());
    }

    class TransCardPaint : public testing::UiTest
    {
    };

    TEST_F (TransCardPaint, PaintsAndBindsItsKnobs)
    {
        const Palette palette;
        auto holder = makeCard (&palette, "t3", {}, juce::ValueTree ("MASTER"));
        auto* of = dynamic_cast<CardOf<TransCard>*> (holder.get());
        ASSERT_NE (of, nullptr) << "the factory builds the TRANSIENT card";
        auto& card = of->card;

        // The card was built on another tree, so setSlotState has to rebind the knobs to this one.
        // t3Atk is not set here, so its knob must show the default of +30%.
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("t3Sus", -0.25, nullptr);
        channel.setProperty ("t3Mix", 0.5, nullptr);
        holder->setSlotState (channel, 20.0f, 20000.0f);
        holder->setBounds (0, 0, designWidth, designHeight);

        const struct
        {
            Knob& knob;
            const char* id;
            const char* text;
        } knobs[] = {
            {card.attackKnob, "t3Atk", "+30%"},
            {card.sustainKnob, "t3Sus", "-25%"},
            {card.mixKnob, "t3Mix", "50%"},
        };

        for (const auto& k : knobs)
        {
            EXPECT_EQ (k.knob.getId(), juce::Identifier (k.id));
            // JUCE trees compare equal when they share the same underlying node, so a copy with
            // equal properties would fail here.
            EXPECT_EQ (k.knob.getState(), channel) << k.id;
            EXPECT_EQ (k.knob.valueText (k.knob.getValue()), k.text) << k.id;
        }

        EXPECT_EQ (card.gainScope.image.getHeight(), 46);
        // Equal widths let a gain column line up with the scope column of the same moment.
        EXPECT_EQ (card.gainScope.image.getWidth(), card.scope.image.getWidth());
        EXPECT_TRUE (card.tipTextAt (card.scopeArea.getCentre()).startsWith ("The audio before (dim)"));
        EXPECT_TRUE (card.tipTextAt (card.gainArea.getCentre()).startsWith ("The shaper's gain"));
        EXPECT_EQ (card.tipTextAt (card.headerArea.getCentre()), "");
        EXPECT_EQ (card.resetAreas(), std::vector<juce::Rectangle<float>>{card.headerArea});

        for (const float scale : {1.0f, 2.0f})
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder, scale)));

        holder->setBounds (0, 0, 90, 30);
        EXPECT_GE (card.gainArea.getHeight(), 0.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder)));
    }

    class TransCardDesktop : public testing::UiTest
    {
    };

    TEST_F (TransCardDesktop, KnobDragsAreOneUndoStepEach)
    {
        testing::ControlRig rig;
        const Palette palette;
        TransCard card (&palette, {}, "t1");
        card.setSlotState (rig.channel);
        // Declared after the card, so the window is destroyed before the card it shows.
        testing::DesktopHost host (card, designWidth, designHeight);
        card.setBounds (0, 0, designWidth, designHeight);

        for (auto* knob : {&card.attackKnob, &card.sustainKnob})
            testing::expectKnobDragIsOneUndoStep (rig, card, *knob);
    }

    TEST_F (TransCardDesktop, AnOnsetThroughARunningShaperLightsTheLaneAndLiftsTheGain)
    {
        testing::AudioRunner audio ({ModuleType::transient}, 0.5f);
        audio.channel.setProperty ("t1Atk", 1.0, nullptr);
        // The runner was built before the attack value was set, so the record is read again and
        // synced to the chain for the shaper to run with it.
        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);
        const auto stage = stageIdOf (ModuleType::transient, 1);
        auto* shaper = dynamic_cast<TransientDsp*> (audio.module (stage));
        ASSERT_NE (shaper, nullptr);

        Palette palette;
        palette.ice = accent;
        TransCard card (
            &palette, [&] { return fetchLive (&audio.chain, ModuleType::transient, stage); }, "t1");
        card.setSlotState (audio.channel);
        testing::DesktopHost host (card, designWidth, designHeight);
        card.setBounds (0, 0, designWidth, designHeight);

        // Attaches the card to the tap before audio runs, so this tick finds no data.
        card.timerCallback();
        EXPECT_EQ (shaper->tap.readers.load(), 1);

        juce::AudioBuffer<float> silence (2, testing::AudioRunner::blockSize);
        ProcessContext ctx;
        ctx.channelKey = audio.chain.getChainIndex();

        for (int t = 0; t < 30; ++t)
        {
            // Cleared in each round because the chain processes the buffer in place.
            silence.clear();
            audio.chain.run (silence, audio.record, ctx);
            card.timerCallback();
        }

        EXPECT_EQ (card.shownColour, juce::Colour (0x4C949DAB)) << "silence: neutral";
        EXPECT_NEAR (card.shownGainDb, 0.0f, 0.01f);

        const auto attackColour = look::accentShades (accent).light.withAlpha ((juce::uint8) 0xC7);
        auto sawAttack = false;
        auto largestGain = 0.0f;

        // One block per tick, so that short states are not skipped. The colour may return to
        // neutral soon after the onset, hence a flag that stays set and a running maximum.
        for (int t = 0; t < 40; ++t)
        {
            audio.runBlocks (1);
            card.timerCallback();
            sawAttack = sawAttack || card.shownColour == attackColour;
            largestGain = std::max (largestGain, card.shownGainDb);
        }

        EXPECT_TRUE (sawAttack) << "the onset shows ATTACK acting";
        EXPECT_GT (largestGain, 1.0f) << "and the shaper lifting it";
        EXPECT_EQ (card.idleTicks, 1u) << "only the attaching tick brought nothing";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

} // namespace
} // namespace kolvaray::ui
