/*
 * Tests the WIDTH card in layers: texts, fan geometry and layout as plain functions, then the
 * card's knob bindings and painting, then its refresh with real audio. Two image panels are used
 * for that last part. A recording one shows exactly what the card feeds it and when a repaint is
 * asked for; the card's own one shows the figures a user would read. In all the audio tests a
 * first refresh or tick has to attach the card to the module's tap before played blocks can be
 * read, so that call comes first.
 */
#include "ui/cards/space/WidthCard.h"

#include "../../../processor/ProcessorRig.h"
#include "../CardTestRig.h"
#include "../KnobDragCheck.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/page/EngineView.h"

namespace kolvaray::ui
{
namespace
{
    constexpr int designWidth = 704, designHeight = 352;

    TEST (WidthReadouts, HeaderAndMonoTexts)
    {
        // The mono part appears only above 20 Hz. The header cuts off decimals, so 499.9 reads
        // 499, while the knob text checked further down rounds, so 499.5 reads 500.
        const struct
        {
            float width, mono;
            const char* header;
        } headers[] = {
            {1.0f, 20.0f, "WIDTH SETTING 100%"},
            {1.5f, 120.0f, "WIDTH SETTING 150%  -  MONO BELOW 120 Hz"},
            {1.0f, 20.5f, "WIDTH SETTING 100%  -  MONO BELOW 20 Hz"}, // truncated, while the knob reads 21 Hz
            {0.0f, 19.0f, "WIDTH SETTING 0%"},
            {2.0f, 499.9f, "WIDTH SETTING 200%  -  MONO BELOW 499 Hz"},
            {0.004f, 20.0f, "WIDTH SETTING 0%"},
        };

        for (const auto& c : headers)
            EXPECT_EQ (widthHeaderText (c.width, c.mono), c.header) << c.width << " " << c.mono;

        const struct
        {
            float hz;
            const char* text;
        } monos[] = {{20.0f, "OFF"}, {12.0f, "OFF"}, {20.5f, "21 Hz"}, {120.0f, "120 Hz"}, {499.5f, "500 Hz"}};

        for (const auto& c : monos)
            EXPECT_EQ (widthMonoText (c.hz), c.text) << c.hz;
    }

    TEST (WidthFan, OpensWithTheSetting)
    {
        // Half the opening is 0.6 per unit of width, with the width held between 0 and 2: 3.0
        // gives 1.2, the same as 2.0. At 0 and below, 0.02 is left so that the fan stays a thin
        // sliver and does not vanish.
        const struct
        {
            float width, half;
        } angles[] = {{1.0f, 0.6f}, {2.0f, 1.2f}, {0.0f, 0.02f}, {-0.5f, 0.02f}, {3.0f, 1.2f}, {0.5f, 0.3f}};

        for (const auto& c : angles)
            EXPECT_FLOAT_EQ (widthFanHalfAngle (c.width), c.half) << c.width;

        // The centre is halfway across, 8 + 371 / 2 = 193.5, and at 24 + 196 - 12 = 208. The
        // radius is the smaller of height less 24, here 172, and half the width less 12, here
        // 173.5. In the 100 x 400 box the width decides: 50 - 12 = 38.
        const auto fan = widthFanFor ({8.0f, 24.0f, 371.0f, 196.0f}, 0.6f, 0.0f);
        EXPECT_EQ (fan.centre, juce::Point<float> (193.5f, 208.0f)) << "on the baseline 12 px above the bottom";
        EXPECT_FLOAT_EQ (fan.radius, 172.0f) << "the height less 24 px limits it";
        EXPECT_FLOAT_EQ (fan.fromAngle, -0.6f);
        EXPECT_FLOAT_EQ (fan.toAngle, 0.6f);
        EXPECT_FLOAT_EQ (widthFanFor ({0.0f, 0.0f, 100.0f, 400.0f}, 0.6f, 0.0f).radius, 38.0f) << "or the width";

        // These boxes leave no radius: 20 / 2 - 12 is negative and 24 - 24 is exactly 0. Both must
        // count as invisible, and drawing must leave the image untouched.
        for (const auto& tiny : {juce::Rectangle<float> (0, 0, 20, 200), juce::Rectangle<float> (0, 0, 200, 24),
                                 juce::Rectangle<float> (0, 0, 0, 0)})
        {
            EXPECT_FALSE (widthFanFor (tiny, 0.6f, 0.0f).isVisible()) << tiny.toString();
            EXPECT_TRUE (testing::isBlank (testing::paintToImage (
                40, 40,
                [&] (juce::Graphics& g)
                { drawWidthFan (g, tiny, 0.6f, 0.0f, look::accentShades (juce::Colours::red)); })))
                << "no fan, and nothing else, drawn";
        }
    }

    TEST (WidthLayout, AtTheDesignSizeAndSmaller)
    {
        // An 18 px header row comes off the top, and 704 x 0.55 = 387.2 is cut to 387 for the
        // fan's panel. The image starts 8 px to the right of it and ends 8 px before the edge.
        const auto l = widthLayoutFor ({0.0f, 0.0f, 704.0f, 226.0f});
        EXPECT_EQ (l.body, juce::Rectangle<float> (0, 18, 704, 208));
        EXPECT_EQ (l.fanPanel, juce::Rectangle<float> (0, 18, 387, 208)) << "55 %, whole pixels";
        EXPECT_EQ (l.fanBox, juce::Rectangle<float> (8, 24, 371, 196));
        EXPECT_EQ (l.image, juce::Rectangle<float> (395, 24, 301, 196));
        EXPECT_EQ (l.fanHeader, juce::Rectangle<float> (0, 0, 379, 18));
        EXPECT_EQ (l.imageHeader, juce::Rectangle<float> (395, 0, 309, 18));

        // Areas smaller than the header and margins must give empty rectangles, not negative
        // sizes.
        for (const auto& area : {juce::Rectangle<float> (0, 0, 20, 10), juce::Rectangle<float> (0, 0, 0, 0),
                                 juce::Rectangle<float> (5, 5, 12, 40)})
        {
            const auto s = widthLayoutFor (area);

            for (const auto& r : {s.body, s.fanPanel, s.fanBox, s.image, s.fanHeader, s.imageHeader})
            {
                EXPECT_GE (r.getWidth(), 0.0f) << area.toString();
                EXPECT_GE (r.getHeight(), 0.0f) << area.toString();
            }
        }
    }

    // A stand-in for the image box's panel: it keeps what the card feeds it, and each update shows the figures
    // the test set for it.
    struct RecordingPanel final : StereoImagePanel
    {
        struct Fed
        {
            TapFold<10> pulled;
            int frames = 0;
            double dt = 0.0;
        };

        std::vector<Fed> fed;
        // A test writes the coming figures into next; update moves them to shown, and the
        // difference between the two is what counts as movement.
        std::array<float, 3> shown{}, next{};

        // Takes over the figures on each call, even one with no frames. A change that arrives in
        // such a call is therefore used up: the following update sees equal figures and reports no
        // movement.
        bool update (const TapFold<10>& pulled, int framesRead, double dt) override
        {
            fed.push_back ({pulled, framesRead, dt});
            const auto moved = shown != next;
            shown = next;
            return moved;
        }

        std::array<float, 3> figures() const override { return shown; }
        std::array<juce::String, 3> valueTexts() const override { return {}; }

        void paint (juce::Graphics& g, juce::Rectangle<float> area) const override
        {
            g.setColour (juce::Colours::white);
            g.fillRect (area);
        }
    };

    class WidthCardPaint : public testing::UiTest
    {
    };

    TEST_F (WidthCardPaint, PaintsAndBindsItsKnobs)
    {
        const Palette palette;
        // The card is built on one tree and then bound to another by setSlotState, so the knob
        // checks below prove that the binding follows the later state. Width is not set in that
        // tree, which is why its knob shows the default of 100%.
        auto holder = makeCard (&palette, "w2", {}, juce::ValueTree ("MASTER"));
        auto* of = dynamic_cast<CardOf<WidthCard>*> (holder.get());
        ASSERT_NE (of, nullptr) << "the factory builds the WIDTH card";
        auto& card = of->card;

        juce::ValueTree channel ("MASTER");
        channel.setProperty ("w2Mono", 20.5, nullptr);
        channel.setProperty ("w2Mix", 0.25, nullptr);
        holder->setSlotState (channel, 20.0f, 20000.0f);
        holder->setBounds (0, 0, designWidth, designHeight);

        const struct
        {
            Knob& knob;
            const char* id;
            const char* text;
        } knobs[] = {
            {card.widthKnob, "w2Width", "100%"},
            {card.monoKnob, "w2Mono", "21 Hz"},
            {card.mixKnob, "w2Mix", "25%"},
        };

        for (const auto& k : knobs)
        {
            EXPECT_EQ (k.knob.getId(), juce::Identifier (k.id));
            EXPECT_EQ (k.knob.getState(), channel) << k.id;
            EXPECT_EQ (k.knob.valueText (k.knob.getValue()), k.text) << k.id;
        }

        // On a logarithmic scale from 20 to 500 Hz the middle is the square root of 20 x 500,
        // which is 100 Hz. A linear knob would have 260 Hz there.
        EXPECT_NEAR (card.monoKnob.toProportion (100.0f), 0.5f, 1e-3f) << "MONO BELOW turns logarithmically";

        EXPECT_EQ (card.headerText(), "WIDTH SETTING 100%  -  MONO BELOW 20 Hz");
        // The properties are changed directly on the tree with no refresh in between, so header
        // and fan must read the current state each time they are asked.
        channel.setProperty ("w2Width", -0.5, nullptr);
        channel.setProperty ("w2Mono", 20.0, nullptr);
        EXPECT_EQ (card.headerText(), "WIDTH SETTING 0%") << "a negative width reads 0";
        EXPECT_FLOAT_EQ (card.fanHalfAngle(), 0.02f);
        channel.setProperty ("w2Width", 2.0, nullptr);
        EXPECT_FLOAT_EQ (card.fanHalfAngle(), 1.2f);

        EXPECT_EQ (card.mainPlotArea(), card.bodyArea);
        EXPECT_EQ (card.plotAreas(), (std::vector<juce::Rectangle<float>>{card.fanBox, card.imageArea}));
        EXPECT_EQ (card.resetAreas(), (std::vector<juce::Rectangle<float>>{card.fanHeader, card.imageHeader}));
        EXPECT_TRUE (card.tipTextAt (card.imageArea.getCentre()).startsWith ("What comes out"));
        EXPECT_TRUE (card.tipTextAt (card.fanBox.getCentre()).startsWith ("The stereo image as a fan"));
        EXPECT_EQ (card.tipTextAt (card.widthKnob.getBounds().getCentre().toFloat()), "");

        ASSERT_NE (card.stereo, nullptr) << "the image box shows the shared stereo image readout";

        for (const float scale : {1.0f, 2.0f})
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder, scale)));

        // Far smaller than the layout needs: painting has to cope with areas that have shrunk to
        // nothing.
        holder->setBounds (0, 0, 60, 30);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder)));
    }

    TEST_F (WidthCardPaint, TheImageBoxRepaintsOnlyWhenNewFramesMoveIt)
    {
        testing::AudioRunner audio ({ModuleType::width}, 0.5f);
        const auto stage = stageIdOf (ModuleType::width, 1);

        const Palette palette;
        WidthCard card (&palette, {}, "w1");
        // The card takes ownership of the panel. The raw pointer and the two references into it
        // are good only as long as the card lives and keeps this panel.
        auto* panel = new RecordingPanel();
        card.setStereoImagePanel (std::unique_ptr<StereoImagePanel> (panel));
        auto& fed = panel->fed;
        auto& next = panel->next;
        card.setBounds (0, 0, designWidth, designHeight);

        // Even without a module the panel is updated once, with no frames, so its clock starts
        // here and the following call can measure 33 ms.
        EXPECT_FALSE (card.refresh (1000.0)) << "no module: nothing read";
        ASSERT_EQ (fed.size(), 1u);
        EXPECT_EQ (fed[0].dt, 0.0) << "the first update has no time before it";

        card.live.module = audio.module (stage);
        next[0] = 0.5f;
        // The panel reports movement here, but a repaint also needs frames, so the result is
        // false. The panel has now taken over the 0.5.
        EXPECT_FALSE (card.refresh (1033.0)) << "the attaching pull reads nothing, so the moved figure is not shown";
        EXPECT_NEAR (fed.back().dt, 0.033, 1e-9);

        audio.runBlocks (8);
        // Now there are frames, but the figures equal those taken over in the call before, so the
        // other half of the condition is missing.
        EXPECT_FALSE (card.refresh (1066.0)) << "new frames, but the image did not move";
        EXPECT_GT (fed.back().frames, 0);

        audio.runBlocks (8);
        next[1] = 0.9f;
        // Frames and a moved figure together, the one case that asks for a repaint.
        EXPECT_TRUE (card.refresh (1099.0));

        next[2] = 3.0f;
        EXPECT_FALSE (card.refresh (1132.0)) << "no new frames";
    }

    // The road a host's audio takes: a processor whose DESTROY MASTER holds only a WIDTH at its defaults, the eye
    // at the DESTROY end, a 1 kHz sine the same on both channels, with and without M/S. A mono signal's image is
    // the one the box starts from (0 %, +1.00, centred), so the first measurement moves no figure; the box must
    // still trade its "--" for the readings and be repainted.
    class WidthCardMonoSource : public testing::UiTest, public ::testing::WithParamInterface<bool>
    {
    };

    TEST_P (WidthCardMonoSource, ReadsMonoFullyCorrelatedAndCentred)
    {
        processortest::ProcessorRig rig;
        rig.coresOff();
        auto master = rig.master (0);
        const auto id = eng::addComponent (master, false, ModuleType::width);
        ASSERT_EQ (id, "w1");
        // Sends the signal fully to the DESTROY end, where the WIDTH under test sits.
        rig.setParameter ("reactor", -100.0f);
        rig.setParameter ("msMode", GetParam() ? 1.0f : 0.0f);
        rig.sync();
        rig.prepare();

        const Palette palette;
        WidthCard card (&palette, {}, id);
        card.setSlotState (master);
        card.setBounds (0, 0, designWidth, designHeight);
        ASSERT_NE (card.stereo, nullptr);

        // One tick's worth of samples, so that each refresh finds about as much new audio as the
        // 33 ms it is told have passed.
        const int tick = (int) std::lround (rig.rate * 0.033);
        long long played = 0;
        const auto playTick = [&]
        {
            // The start phase comes from the number of samples already played, so the sine runs on
            // across blocks. Starting each block at phase 0 could put a jump at every seam.
            auto block = processortest::sineBuffer (2, tick, 1000.0, rig.rate, 0.25f,
                                                    2.0 * processortest::pi * 1000.0 * (double) played / rig.rate);
            played += tick;
            rig.render (block);
        };

        // The eye's glide to the DESTROY end runs out first.
        for (int t = 0; t < 15; ++t)
            playTick();

        const auto stage = stageIdOf (ModuleType::width, 1);
        std::vector<bool> repainted;

        for (int t = 0; t < 4; ++t)
        {
            // The module is fetched anew before each refresh, and audio is played after it. The
            // first refresh therefore only attaches, the second reads the block played in between,
            // and the last two read more of the same signal. What was played before attaching is
            // not picked up.
            card.live = fetchLive (EngineView::chainProcessorFor (rig.processor, 0, kMasterChannelSlot),
                                   ModuleType::width, stage);
            ASSERT_NE (dynamic_cast<WidthDsp*> (card.live.module), nullptr);
            repainted.push_back (card.refresh (1000.0 + 33.0 * t));
            playTick();
        }

        // The last refresh did read frames, so its false below means an unchanged image and not a
        // lack of audio.
        EXPECT_GT (card.framesRead, 0);
        EXPECT_EQ (repainted, (std::vector<bool>{false, true, false, false}))
            << "the attaching tick reads nothing, the first frames fill the box, an unchanged image is left alone";

        const auto texts = card.stereo->valueTexts();
        EXPECT_EQ (texts[0], "0%") << "WIDTH HEARD";
        EXPECT_EQ (texts[1], "+1.00") << "CORR";
        EXPECT_EQ (texts[2], "C") << "BALANCE";
    }

    INSTANTIATE_TEST_SUITE_P (LeftRightAndMidSide, WidthCardMonoSource, ::testing::Bool());

    class WidthCardDesktop : public testing::UiTest
    {
    };

    TEST_F (WidthCardDesktop, KnobDragsAreOneUndoStepEach)
    {
        testing::ControlRig rig;
        const Palette palette;
        WidthCard card (&palette, {}, "w1");
        card.setSlotState (rig.channel);
        testing::DesktopHost host (card, designWidth, designHeight);
        card.setBounds (0, 0, designWidth, designHeight);

        // Only the width and mono knobs are dragged here; each drag must leave a single step in
        // the undo history.
        for (auto* knob : {&card.widthKnob, &card.monoKnob})
            testing::expectKnobDragIsOneUndoStep (rig, card, *knob);
    }

    // Each reading moves the time on by 33 ms, so a card must read its clock once per tick. Two
    // readings in a tick would double the elapsed time that the panel is given. The counter is
    // static and carries on into the following test, which is harmless as only differences are
    // used.
    double fixedClock()
    {
        static double now = 0.0;
        return now += 33.0;
    }

    TEST_F (WidthCardDesktop, ItsTickFeedsTheImageWithTheRunningModulesOutput)
    {
        testing::AudioRunner audio ({ModuleType::width}, 0.5f);
        const auto stage = stageIdOf (ModuleType::width, 1);
        auto* width = dynamic_cast<WidthDsp*> (audio.module (stage));
        ASSERT_NE (width, nullptr);

        const Palette palette;
        // The fetch function captures audio and stage by reference, so both are declared before
        // the holder and outlive the card that calls it.
        auto holder = makeCard (
            &palette, "w1", [&] { return fetchLive (&audio.chain, ModuleType::width, stage); }, audio.channel);
        auto& card = dynamic_cast<CardOf<WidthCard>&> (*holder).card;
        auto* panel = new RecordingPanel();
        card.setStereoImagePanel (std::unique_ptr<StereoImagePanel> (panel));
        const auto& fed = panel->fed;
        card.setTickClock (fixedClock);
        holder->setSlotState (audio.channel, 20.0f, 20000.0f);
        testing::DesktopHost host (*holder, designWidth, designHeight);
        holder->setBounds (0, 0, designWidth, designHeight);

        // The timer callback is called by hand; it runs the card's whole path from fetching the
        // module to feeding the panel.
        card.timerCallback();
        EXPECT_EQ (width->tap.readers.load(), 1) << "the first tick attaches";

        for (int t = 0; t < 4; ++t)
        {
            audio.runBlocks (8);
            card.timerCallback();
        }

        ASSERT_FALSE (fed.empty());
        const auto& last = fed.back();
        EXPECT_GT (last.frames, 0);
        // Exactly one clock step passed between the last two ticks.
        EXPECT_NEAR (last.dt, 0.033, 1e-9);

        // The runner's input is one sine on both sides: the output's left, right and cross energies agree.
        const auto ll = last.pulled[StereoTap::outputLeftEnergy];
        // Must be above zero, as three silent energies would also agree with each other. The
        // tolerance of the comparisons below scales with it.
        EXPECT_GT (ll, 0.0f);
        EXPECT_NEAR (last.pulled[StereoTap::outputRightEnergy], ll, ll * 1e-3f);
        EXPECT_NEAR (last.pulled[StereoTap::outputCrossEnergy], ll, ll * 1e-3f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // The card goes first while the audio still runs, so the module can be asked for its
        // reader count afterwards.
        holder.reset();
        EXPECT_EQ (width->tap.readers.load(), 0) << "closing the card detaches it";
    }

    // With the card's own image box: the runner's sine, the same on both sides, is heard as mono, fully
    // correlated and centred, whatever WIDTH does to a signal without sides.
    TEST_F (WidthCardDesktop, ItsImageBoxReadsTheRunningModulesOutput)
    {
        testing::AudioRunner audio ({ModuleType::width}, 0.5f);
        const auto stage = stageIdOf (ModuleType::width, 1);
        const Palette palette;
        auto holder = makeCard (
            &palette, "w1", [&] { return fetchLive (&audio.chain, ModuleType::width, stage); }, audio.channel);
        auto& card = dynamic_cast<CardOf<WidthCard>&> (*holder).card;
        card.setTickClock (fixedClock);
        holder->setSlotState (audio.channel, 20.0f, 20000.0f);
        testing::DesktopHost host (*holder, designWidth, designHeight);
        holder->setBounds (0, 0, designWidth, designHeight);
        ASSERT_NE (card.stereo, nullptr);

        card.timerCallback();

        // 20 rounds give the smoothed figures time to settle, where the recording test needs only
        // 4 to see frames arrive.
        for (int t = 0; t < 20; ++t)
        {
            audio.runBlocks (8);
            card.timerCallback();
        }

        // The raw figures are compared and not their texts, so a drift too small to change a
        // rounded readout is still caught.
        const auto figures = card.stereo->figures();
        EXPECT_NEAR (figures[0], 0.0f, 0.01f) << "heard width of a mono signal";
        EXPECT_NEAR (figures[1], 1.0f, 0.01f) << "correlation";
        EXPECT_NEAR (figures[2], 0.0f, 0.1f) << "balance";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

} // namespace
} // namespace kolvaray::ui
