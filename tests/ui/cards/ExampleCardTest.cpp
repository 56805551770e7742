/*
 * Builds two small cards on the framework and drives them the way the program does, inside a
 * holder that passes on their state and bounds. The first binds a knob to a parameter and shows a
 * meter value; the second pulls columns from a running gate's tap and scrolls them through a
 * scope. Both start their timer in the constructor and begin each tick with beginTick, giving up
 * the tick when it yields nothing. The second test calls the timer callback by hand between blocks
 * of audio, so its result does not depend on timing.
 */
#include "ui/cards/framework/CardFactory.h"
#include "ui/cards/framework/CardKit.h"

#include "CardTestRig.h"
#include "dsp/modules/GateDsp.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/toolkit/knob/Knob.h"

// The two cards the framework's headers give as examples, written as they are there: they must build, lay out,
// tick and paint on the framework as documented.
namespace kolvaray::ui
{
namespace
{
    class NoteCard final : public LiveCard
    {
    public:
        NoteCard (const Palette* p, LiveSource source, juce::String slot)
            : LiveCard (p, std::move (source), std::move (slot)), amount (p)
        {
            // The source and slot arguments have been moved into the base by now, so the body must
            // not read them. paramIdentifier supplies the slot: with "t1" the knob's id becomes
            // "t1Amount".
            amount.setup ("AMOUNT", paramIdentifier ("Amount"), 0.0f, 1.0f, 0.5f, 1.0f, "", 2);
            amount.textFromValue = percentText;
            addAndMakeVisible (amount);
            startLiveTimer();
        }

        void setSlotState (juce::ValueTree channel)
        {
            // A ValueTree is a handle to shared data, so the card and the knob end up on the same
            // tree. The knob is given slotState because the argument is empty after the move.
            slotState = std::move (channel);
            amount.setState (slotState);
        }

        void resized() override
        {
            auto area = getLocalBounds();
            // The grid takes the knob row and an 8 pixel gap from the bottom of the area it is
            // given and leaves the rest there, so the readout must be taken after this call.
            layoutKnobGrid (area, {&amount}, 0, 0);
            readoutArea = area.toFloat();
        }

        void paint (juce::Graphics& g) override
        {
            drawPlotFrame (g, readoutArea, "GR", juce::String (live.meter, 1), palette->text, false);
            paintPassThroughNote (g, getLocalBounds().toFloat());
        }

        void timerCallback() override
        {
            const auto now = beginTick();
            if (!now)
                return;
            // The meter reports whether the shown value has to be redrawn, and the repaint covers
            // the readout alone, not the knob.
            if (meter.update (live.meter, *now))
                repaint (readoutArea.toNearestInt());
        }

        Knob amount;
        CardMeterBallistics meter;
        juce::Rectangle<float> readoutArea;
    };

    class EnvelopeCard final : public ScopeCard<GateDsp>
    {
    public:
        EnvelopeCard (const Palette* p, LiveSource source, juce::String slot)
            : ScopeCard (p, std::move (source), std::move (slot))
        {
            framesPerColumn = 2.0f;
            startLiveTimer();
        }

        void setSlotState (juce::ValueTree channel) { slotState = std::move (channel); }

        void resized() override
        {
            auto area = getLocalBounds().toFloat();
            headerArea = area.removeFromTop (24.0f);
            plotArea = area;
            scopeArea = plotArea.reduced (8.0f);
            // The image gets one column and one row for each whole pixel of the scope area. At 260
            // by 140 the header takes 24 and the margins 8 on each side, which leaves 244 by 100.
            // A change of size empties the scope, while laying out at the same size keeps its
            // history.
            scope.setSize ((int) scopeArea.getWidth(), (int) scopeArea.getHeight());
        }

        void paint (juce::Graphics& g) override { scope.draw (g, scopeArea); }

        void timerCallback() override
        {
            if (!beginTick())
                return;

            // The callback runs for each finished column, and the returned number of frames tells
            // whether the tap had anything new.
            const auto frames = pullTap (
                [this] (const TapColumn& column)
                {
                    ScopeSpans spans;
                    addEnvelopeSpans (spans, column, scope.image.getHeight());
                    scope.pushColumn (spans);
                    ++columns;
                });

            // Counts ticks in a row without new frames; a single frame sets it back to zero.
            idleTicks = frames > 0 ? 0u : idleTicks + 1;
            if (frames > 0)
                repaint (scopeArea.toNearestInt());
        }

        // Only counts the columns pushed, so that the test can tell that data arrived.
        int columns = 0;
    };

    class ExampleCard : public testing::UiTest
    {
    };

    TEST_F (ExampleCard, TheMinimalCardLaysOutBindsAndPaints)
    {
        const Palette palette;
        CardOf<NoteCard> holder (&palette, LiveSource{}, juce::String ("t1"));
        juce::ValueTree channel ("MASTER");
        // The holder takes a frequency range as well, but this card's setSlotState has only the
        // tree, so the holder must cope with cards that do not want the range.
        holder.setSlotState (channel, 20.0f, 20000.0f);
        holder.setBounds (0, 0, 300, 220);

        auto& card = holder.card;
        EXPECT_EQ (card.amount.getId(), juce::Identifier ("t1Amount"));
        EXPECT_EQ (card.amount.getState(), channel);
        EXPECT_EQ (card.amount.getBottom(), 220) << "the knob row sits at the bottom";
        EXPECT_EQ (card.readoutArea.getBottom(), (float) card.amount.getY() - 8.0f) << "the readout above it";
        EXPECT_TRUE (card.isTicking());

        for (const float scale : {1.0f, 2.0f})
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (holder, scale)));

        // At 40 pixels the knob row does not fit, and neither the knob nor the readout may get a
        // negative height.
        holder.setBounds (0, 0, 300, 40);
        EXPECT_GE (card.amount.getHeight(), 0) << "a card too low for its knob keeps it at no height";
        EXPECT_GE (card.readoutArea.getHeight(), 0.0f);
    }

    class ExampleCardDesktop : public testing::UiTest
    {
    };

    TEST_F (ExampleCardDesktop, TheScopeCardShowsTheGateOfARunningChain)
    {
        // Declared before the holder because the card's source refers to this chain, and the gate
        // checked at the end belongs to it.
        testing::AudioRunner audio ({ModuleType::gate}, 0.5f);
        const auto stage = stageIdOf (ModuleType::gate, 1);
        auto* gate = dynamic_cast<GateDsp*> (audio.module (stage));
        ASSERT_NE (gate, nullptr);

        const Palette palette;
        auto holder = makeHolder<EnvelopeCard> (&palette, "g1",
                                                [&]
                                                {
                                                    Live live;
                                                    live.module = audio.chain.getModule (stage);
                                                    return live;
                                                });
        auto& card = dynamic_cast<CardOf<EnvelopeCard>&> (*holder).card;
        auto host = std::make_unique<testing::DesktopHost> (*holder, 260, 140);
        holder->setBounds (0, 0, 260, 140);

        // The first tick attaches the card to the tap. No audio has run yet, so the columns
        // counted later come from the loop below.
        card.timerCallback();
        EXPECT_EQ (gate->tap.readers.load(), 1);

        for (int tick = 0; tick < 10; ++tick)
        {
            // Four blocks are 1024 samples, so every tick finds new frames and the idle count is
            // still zero at the end.
            audio.runBlocks (4);
            card.timerCallback();
        }

        EXPECT_GT (card.columns, 0);
        EXPECT_EQ (card.idleTicks, 0u);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // The host refers to the holder's component, so it goes first. Once the holder is gone the
        // card reference is dead, and only the gate, which the chain keeps alive, may still be
        // read.
        host.reset();
        holder.reset();
        EXPECT_EQ (gate->tap.readers.load(), 0) << "closing the card detaches it";
    }

} // namespace
} // namespace kolvaray::ui
