/*
 * Tests ui::LiveCard through a small subclass whose timer callback counts the ticks that beginTick
 * lets through. On each such tick the card's source is called once and its record lands in
 * card.live, while the time comes from the clock set on the card. The LiveCard cases ask a card
 * with no window for its flags, parameters, areas and note. The LiveCardDesktop cases put it in a
 * window and mostly call timerCallback by hand, so the counts are exact, then let the real timer
 * drive one tick.
 */
#include "ui/cards/framework/LiveCard.h"

#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"

#include <chrono>
#include <thread>

namespace kolvaray
{
namespace
{
    // A fixed time with an exact double value, so a test can compare the time a tick received
    // without depending on when it ran.
    double testClock()
    {
        return 1234.5;
    }

    // A live card as the cards are written: its tick starts with beginTick.
    class CountingCard : public ui::LiveCard
    {
    public:
        CountingCard (ui::LiveSource source, juce::String prefix = "k1")
            : LiveCard (&palette, std::move (source), std::move (prefix))
        {
            setTickClock (testClock);
            startLiveTimer();
        }

        void timerCallback() override
        {
            // An empty result means the card is not to tick now; ticks and lastNow then keep their
            // values, which is what the visibility checks rely on.
            if (const auto now = beginTick())
            {
                ++ticks;
                lastNow = *now;
            }
        }

        juce::Rectangle<float> mainPlotArea() override { return plot; }

        juce::String tipTextAt (juce::Point<float> p) override
        {
            return plot.contains (p) ? juce::String ("PLOT") : juce::String();
        }

        // Static, so it already exists when its address goes to the base constructor; an ordinary
        // member would be built only after the base.
        static inline const ui::Palette palette{};
        // Spans x 10 to 60 and y 10 to 40, so (20, 20) lies inside and (100, 80) outside.
        juce::Rectangle<float> plot{10.0f, 10.0f, 50.0f, 30.0f};
        int ticks = 0;
        double lastNow = 0.0;
    };

    // The returned source holds a reference to the counter, so calls must outlive the card that
    // owns the source.
    ui::LiveSource countingSource (int& calls)
    {
        return [&calls]
        {
            ++calls;
            ui::Live live;
            live.meter = 4.5f;
            live.valid = true;
            return live;
        };
    }

    // Has the same name as the class under test, so outside the card subclasses that class has to
    // be written ui::LiveCard.
    class LiveCard : public testing::UiTest
    {
    };

    // The flag follows the whole prefix: d10 counts as a module slot but k11 does not, nor does an
    // unknown letter or an empty prefix. No tick runs here, so the live values are those set at
    // construction.
    TEST_F (LiveCard, StartsWithTheNotFilledSnapshotAndTheKindsModuleFlag)
    {
        const struct
        {
            const char* prefix;
            bool isModule;
        } cases[] = {{"k1", true}, {"d10", true}, {"w3", true}, {"q1", false}, {"", false}, {"k11", false}};

        for (const auto& c : cases)
        {
            CountingCard card ({}, c.prefix);
            EXPECT_EQ (card.isModule, c.isModule) << c.prefix;
            EXPECT_FALSE (card.live.valid) << c.prefix;
            EXPECT_EQ (card.live.inputDb, -90.0f) << c.prefix;
            EXPECT_EQ (card.live.module, nullptr) << c.prefix;
            EXPECT_EQ (card.idleTicks, 0u) << c.prefix;
            EXPECT_TRUE (card.isTicking()) << "a live card's constructor starts its timer";
        }
    }

    TEST_F (LiveCard, NamesItsParametersAndReadsItsSlot)
    {
        CountingCard reverb ({}, "r2");
        EXPECT_EQ (reverb.paramIdentifier ("Model"), juce::Identifier ("r2Model"));

        CountingCard comp ({}, "k1");
        // Read before slotState is assigned, so the values can only be defaults; the same entry,
        // params[1], is read again below once the tree holds k1Thr.
        const auto defaults = comp.currentSlotRecord();
        EXPECT_EQ (defaults.typeId, ModuleType::comp) << "an empty tree gives the parameters' defaults";
        EXPECT_FLOAT_EQ (defaults.params[1], -18.0f);

        juce::ValueTree channel ("MASTER");
        channel.setProperty ("k1Thr", -30.0, nullptr);
        // A ValueTree is a handle to shared data, so the card now sees the channel's own
        // properties, and the next record gives -30 in place of -18.
        comp.slotState = channel;
        EXPECT_FLOAT_EQ (comp.currentSlotRecord().params[1], -30.0f);
    }

    TEST_F (LiveCard, TooltipsAndPlotsComeFromTheCardsOwnAnswers)
    {
        CountingCard card ({});
        card.setBounds (0, 0, 200, 100);
        EXPECT_EQ (card.tipTextAt ({20.0f, 20.0f}), "PLOT");
        EXPECT_EQ (card.tipTextAt ({100.0f, 80.0f}), "") << "no tooltip outside the plot";
        EXPECT_TRUE (card.resetAreas().empty());

        const auto plots = card.plotAreas();
        ASSERT_EQ (plots.size(), 1u) << "the default plot list is the main plot alone";
        EXPECT_EQ (plots[0], card.plot);

        // Overrides neither the plot nor the tooltip and never starts the timer, so the checks
        // below see the base class's own answers: the full local bounds, no text and no ticking.
        struct Plain : ui::LiveCard
        {
            Plain() : LiveCard (nullptr, {}, "c1") {}
            void timerCallback() override {}
        } plain;
        plain.setBounds (0, 0, 120, 40);
        EXPECT_EQ (plain.mainPlotArea(), juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 40.0f));
        EXPECT_EQ (plain.tipTextAt ({5.0f, 5.0f}), "");
        EXPECT_FALSE (plain.isTicking()) << "a card without live displays starts no timer";
    }

    TEST_F (LiveCard, ThePassThroughNoteKeepsInsideItsArea)
    {
        // The note sits 8 in from each side and 22 down, at most 16 high. In the second case it
        // starts at 20 + 22 = 42, 18 above the bottom edge at 60, and shrinks to 13. In the third,
        // 12 - 16 would be negative, so the width is 0 and the top stops at the bottom edge, 20.
        const struct
        {
            juce::Rectangle<float> area, note;
        } cases[] = {
            {{0.0f, 0.0f, 400.0f, 300.0f}, {8.0f, 22.0f, 384.0f, 16.0f}},
            {{10.0f, 20.0f, 400.0f, 40.0f}, {18.0f, 42.0f, 384.0f, 13.0f}},
            {{0.0f, 0.0f, 12.0f, 20.0f}, {8.0f, 20.0f, 0.0f, 0.0f}},
            {{0.0f, 0.0f, 0.0f, 0.0f}, {8.0f, 0.0f, 0.0f, 0.0f}},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::LiveCard::passThroughNoteArea (c.area), c.note) << c.area.toString();

        CountingCard outside ({}, "q1");
        outside.setBounds (0, 0, 300, 80);
        const auto note = testing::paintToImage (300, 80,
                                                 [&] (juce::Graphics& g) {
                                                     outside.paintPassThroughNote (g, {0.0f, 0.0f, 300.0f, 80.0f});
                                                 });
        EXPECT_FALSE (testing::isBlank (note)) << "a kind that is not a module shows the note";

        CountingCard module ({}, "k1");
        // Same size and same call as above with only the prefix changed, so a blank image here
        // ties the note to the kind of slot.
        const auto none = testing::paintToImage (300, 80,
                                                 [&] (juce::Graphics& g) {
                                                     module.paintPassThroughNote (g, {0.0f, 0.0f, 300.0f, 80.0f});
                                                 });
        EXPECT_TRUE (testing::isBlank (none));
    }

    class LiveCardDesktop : public testing::UiTest
    {
    };

    TEST_F (LiveCardDesktop, TicksOnlyWhileShownAndTakesOneSnapshotPerTick)
    {
        int calls = 0;
        CountingCard card (countingSource (calls));

        card.timerCallback();
        EXPECT_EQ (calls, 0) << "a card on no window reads nothing";
        EXPECT_EQ (card.ticks, 0);

        {
            // Lives in an inner scope so that the window goes away before the card does, which the
            // last check of this test needs.
            testing::DesktopHost host (card, 200, 100);

            for (int t = 1; t <= 3; ++t)
            {
                card.timerCallback();
                EXPECT_EQ (calls, t) << "one snapshot per tick";
            }

            EXPECT_EQ (card.ticks, 3);
            EXPECT_TRUE (card.live.valid);
            EXPECT_FLOAT_EQ (card.live.meter, 4.5f);
            EXPECT_DOUBLE_EQ (card.lastNow, 1234.5) << "the tick's time comes from the card's clock";

            card.setVisible (false);
            card.timerCallback();
            EXPECT_EQ (calls, 3) << "a hidden card reads nothing";
            // Shown again before the window is hidden, so the next check has the window as its
            // only cause.
            card.setVisible (true);

            host.window().setVisible (false);
            card.timerCallback();
            EXPECT_EQ (calls, 3) << "nor does a card in a hidden window";
            host.window().setVisible (true);

            // The timer itself drives the ticks while the card shows.
            const auto before = card.ticks;
            // Turns a timer that never fires into a failed check after 20 seconds instead of an
            // endless loop.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

            while (card.ticks == before && std::chrono::steady_clock::now() < deadline)
            {
                testing::dispatchPendingMessages();
                std::this_thread::yield();
            }

            EXPECT_GT (card.ticks, before);
        }

        // Counted afresh, since dispatching messages above may have run more than one tick.
        const auto ticks = card.ticks;
        card.timerCallback();
        EXPECT_EQ (card.ticks, ticks) << "off the desktop again";
    }

    TEST_F (LiveCardDesktop, AnEmptySourceGivesTheNotFilledRecordEveryTick)
    {
        CountingCard card ({});
        // Spoils the record first: without this, a tick that left it untouched would pass the
        // checks below as well.
        card.live.valid = true;
        card.live.inputDb = 0.0f;

        testing::DesktopHost host (card, 200, 100);
        card.timerCallback();
        EXPECT_EQ (card.ticks, 1);
        EXPECT_FALSE (card.live.valid);
        EXPECT_EQ (card.live.inputDb, -90.0f);
        EXPECT_EQ (card.live.outputDb, -90.0f);
        EXPECT_EQ (card.live.liveHz, 0.0f);
    }

} // namespace
} // namespace kolvaray
