#include "ui/cards/framework/CardFactory.h"

#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "engine/runtime/ChainProcessor.h"
#include "ui/UiHarness.h"

namespace kolvaray
{
namespace
{
    class CardFactory : public testing::UiTest
    {
    };

    TEST_F (CardFactory, EverySlotOfAKindGetsACardAreaAndOtherPrefixesNone)
    {
        const ui::Palette palette;
        const juce::ValueTree channel ("MASTER");

        for (const auto* prefix :
             {"a1", "c2", "k3", "y4", "d5", "e6", "f7", "g8", "l9", "o10", "p1", "r1", "s1", "t1", "u1", "w1"})
        {
            auto holder = ui::makeCard (&palette, prefix, {}, channel);
            ASSERT_NE (holder, nullptr) << prefix;
            auto* card = dynamic_cast<ui::CardOf<ui::EmptyCard>*> (holder.get());
            ASSERT_NE (card, nullptr) << prefix;
            EXPECT_EQ (card->card.prefix, prefix);
            EXPECT_EQ (card->card.palette, &palette);
            EXPECT_EQ (card->card.getParentComponent(), holder.get());
            EXPECT_TRUE (card->card.isVisible());
        }

        for (const auto* prefix : {"", "x1", "d0", "d11", "1d", "MASTER"})
            EXPECT_EQ (ui::makeCard (&palette, prefix, {}, channel), nullptr) << prefix;
    }

    TEST_F (CardFactory, TheHolderFillsItselfWithTheCardAndHandsItTheTree)
    {
        juce::ValueTree channel ("BAND");
        bool asked = false;
        auto holder = ui::makeCard (
            nullptr, "d1",
            [&]
            {
                asked = true;
                return ui::Live{};
            },
            channel);
        ASSERT_NE (holder, nullptr);
        auto& card = dynamic_cast<ui::CardOf<ui::EmptyCard>&> (*holder).card;

        holder->setBounds (0, 0, 20, 20);
        EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
        holder->setBounds (5, 5, 0, 0);
        EXPECT_EQ (card.getBounds(), juce::Rectangle<int>());

        holder->setSlotState (channel, 120.0f, 2500.0f);
        EXPECT_EQ (card.slotState, channel);

        ASSERT_TRUE (card.liveSource);
        card.liveSource();
        EXPECT_TRUE (asked) << "the card keeps the snapshot source it was made with";
    }

    // A card that works on the channel's band gets its edges through the holder.
    struct BandCard : juce::Component
    {
        void setSlotState (juce::ValueTree tree, float lo, float hi)
        {
            state = std::move (tree);
            edges = {lo, hi};
        }

        juce::ValueTree state;
        juce::Point<float> edges;
    };

    TEST_F (CardFactory, AHolderHandsTheBandEdgesOnlyToACardThatTakesThem)
    {
        ui::CardOf<BandCard> holder;
        juce::ValueTree channel ("BAND");
        holder.setSlotState (channel, 120.0f, 2500.0f);
        EXPECT_EQ (holder.card.state, channel);
        EXPECT_EQ (holder.card.edges, juce::Point<float> (120.0f, 2500.0f));
    }

    TEST_F (CardFactory, ASnapshotWithoutAChainIsNeutral)
    {
        for (const int kind : {ModuleType::filter, ModuleType::phaser, ModuleType::comp, ModuleType::clip})
        {
            const auto live = ui::fetchLive (nullptr, kind, kind * 10);
            EXPECT_FALSE (live.valid) << kind;
            EXPECT_EQ (live.module, nullptr) << kind;
            EXPECT_EQ (live.meter, 0.0f) << kind;
            EXPECT_EQ (live.inputDb, -90.0f) << kind;
            EXPECT_EQ (live.outputDb, -90.0f) << kind;
            EXPECT_EQ (live.wetDb, -90.0f) << kind;
            EXPECT_EQ (live.liveHz, kind == ModuleType::filter ? 1000.0f : 800.0f) << kind;
        }
    }

    TEST_F (CardFactory, ASnapshotFindsTheSlotsModuleInTheChain)
    {
        juce::dsp::ConvolutionMessageQueue queue;
        ChainProcessor chain (20, queue);
        chain.prepare (48000.0, 256);

        juce::ValueTree channel ("MASTER");
        channel.setProperty ("order", "k1,d1,c1", nullptr);
        syncChain (chain, readChannelRecord (channel, false));

        const auto comp = ui::fetchLive (&chain, ModuleType::comp, 30);
        EXPECT_NE (comp.module, nullptr);
        EXPECT_EQ (comp.module, chain.getModule (30));
        EXPECT_TRUE (comp.valid);

        const auto distort = ui::fetchLive (&chain, ModuleType::distort, 50);
        EXPECT_NE (distort.module, nullptr);
        EXPECT_FALSE (distort.valid) << "a DISTORT has no live values of its own";

        const auto gate = ui::fetchLive (&chain, ModuleType::gate, 80);
        EXPECT_EQ (gate.module, nullptr);
        EXPECT_TRUE (gate.valid) << "a missing COMP or GATE reads a meter of 0";
        EXPECT_EQ (gate.meter, 0.0f);

        const auto clip = ui::fetchLive (&chain, ModuleType::clip, 20);
        EXPECT_EQ (clip.module, chain.getModule (20));
        EXPECT_TRUE (clip.valid) << "a CLIP's levels come from its module";

        const auto missingClip = ui::fetchLive (&chain, ModuleType::clip, 21);
        EXPECT_EQ (missingClip.module, nullptr);
        EXPECT_FALSE (missingClip.valid) << "a missing CLIP has no levels";
        EXPECT_EQ (missingClip.inputDb, -90.0f);
        EXPECT_EQ (missingClip.outputDb, -90.0f);

        for (const int stage : {-1, 170, 1000})
            EXPECT_EQ (ui::fetchLive (&chain, ModuleType::comp, stage).module, nullptr) << stage;
    }
} // namespace
} // namespace kolvaray
