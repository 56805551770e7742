/*
 * Checks how slot ids turn into cards: makeCard wraps a card in a holder, the holder sizes it and
 * passes on the slot's tree, and fetchLive supplies the readings behind a live card. The tests
 * look inside a holder by casting, to the holder's type or to that of its first child. Small card
 * types declared here record what they are given, which exposes argument order and forwarding
 * without a real card. The last two tests leave cards aside and read snapshots, first with no
 * chain and then from a chain synced to a value tree.
 */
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

    // The slot id a built card keeps, whichever card class the kind has.
    juce::String prefixOf (juce::Component& card)
    {
        // The two card classes are tried by cast, and a card that is neither yields a marker text
        // in place of an id. A caller has to test for that text before it compares ids.
        if (auto* empty = dynamic_cast<ui::EmptyCard*> (&card))
            return empty->prefix;

        if (auto* live = dynamic_cast<ui::LiveCard*> (&card))
            return live->prefix;

        return "(a card of its own kind)";
    }

    TEST_F (CardFactory, EverySlotOfAKindGetsACardAndOtherPrefixesNone)
    {
        // Cards keep a pointer to the palette, so it is declared ahead of the holders and outlives
        // them.
        const ui::Palette palette;
        const juce::ValueTree channel ("MASTER");

        // One id for each letter, with varying instance numbers. o10 shows that a two-digit number
        // is accepted, while d11 further down is refused.
        for (const auto* prefix :
             {"a1", "c2", "k3", "y4", "d5", "e6", "f7", "g8", "l9", "o10", "p1", "r1", "s1", "t1", "u1", "w1"})
        {
            auto holder = ui::makeCard (&palette, prefix, {}, channel);
            ASSERT_NE (holder, nullptr) << prefix;
            ASSERT_EQ (holder->getNumChildComponents(), 1) << prefix;

            auto& card = *holder->getChildComponent (0);
            EXPECT_TRUE (card.isVisible()) << prefix;

            if (const auto kept = prefixOf (card); kept != "(a card of its own kind)")
                EXPECT_EQ (kept, prefix);

            // No bounds were set on the holder since it was made, so an empty rectangle means that
            // sizing is left to the caller.
            EXPECT_TRUE (holder->getBounds().isEmpty()) << "the factory does not size the holder";
        }

        // Near misses must give null: numbers below and above the range (d0, d11), a digit before
        // the letter, letters without a kind, and d1Drive, a parameter id that must not pass for
        // slot d1.
        for (const auto* prefix : {"", "x1", "d0", "d11", "1d", "MASTER", "d1Drive", "q1"})
            EXPECT_EQ (ui::makeCard (&palette, prefix, {}, channel), nullptr) << prefix;
    }

    TEST_F (CardFactory, TheHolderFillsItselfWithTheCardAndHandsItTheTree)
    {
        juce::ValueTree channel ("BAND");
        bool asked = false;
        const ui::Palette palette;
        auto holder = ui::makeCard (
            &palette, "d1",
            [&]
            {
                asked = true;
                return ui::Live{};
            },
            channel);
        ASSERT_NE (holder, nullptr);
        auto& card = dynamic_cast<ui::LiveCard&> (*holder->getChildComponent (0));
        EXPECT_EQ (card.palette, &palette);

        // The sizes differ from one step to the next, so the holder is really resized each time.
        // The empty one in the middle checks that the card shrinks to nothing too and does not
        // keep its 20 by 20.
        const juce::Rectangle<int> sizes[] = {{0, 0, 20, 20}, {5, 5, 0, 0}, {12, 32, 376, 244}};

        for (const auto& bounds : sizes)
        {
            holder->setBounds (bounds);
            // A child's bounds are relative to its parent, so the holder's position must drop out:
            // {12, 32, 376, 244} gives the card {0, 0, 376, 244}.
            EXPECT_EQ (card.getBounds(), bounds.withZeroOrigin()) << bounds.toString();
        }

        holder->setSlotState (channel, 120.0f, 2500.0f);
        // Comparing two ValueTrees asks whether they refer to the same node, so a copy with equal
        // properties would fail here.
        EXPECT_EQ (card.slotState, channel);

        // An empty source has to stop the test here, before the next line calls it.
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
        // The low edge is kept as x and the high edge as y, so one comparison covers both and
        // notices a swap.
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

    // The EQ's card takes the prefix before the snapshot source; every other card the other way round.
    struct PrefixFirstCard : juce::Component
    {
        PrefixFirstCard (const ui::Palette* p, juce::String slot, ui::LiveSource source)
            : palette (p), prefix (std::move (slot)), liveSource (std::move (source))
        {
        }

        void setSlotState (juce::ValueTree tree) { state = std::move (tree); }

        const ui::Palette* palette;
        juce::String prefix;
        ui::LiveSource liveSource;
        juce::ValueTree state;
    };

    // The counterpart of the struct above, with source and slot id swapped. Being a LiveCard, it
    // leaves palette, id and source to the base class.
    struct SourceFirstCard : ui::LiveCard
    {
        SourceFirstCard (const ui::Palette* p, ui::LiveSource source, juce::String slot)
            : LiveCard (p, std::move (source), std::move (slot))
        {
            // Started in the constructor so that the test can see the timer still running once the
            // holder has been built around the card.
            startLiveTimer();
        }

        void setSlotState (juce::ValueTree tree) { slotState = std::move (tree); }
        void timerCallback() override {}
    };

    TEST_F (CardFactory, EachCardGetsItsArgumentsInTheOrderItTakesThem)
    {
        const ui::Palette palette;
        int calls = 0;
        const ui::LiveSource source = [&calls]
        {
            ++calls;
            return ui::Live{};
        };

        auto eq = ui::makeHolder<PrefixFirstCard> (&palette, "e3", source);
        // The cast is to a reference, so a holder of another type throws and fails the test
        // instead of giving a null card.
        auto& eqCard = dynamic_cast<ui::CardOf<PrefixFirstCard>&> (*eq).card;
        EXPECT_EQ (eqCard.palette, &palette);
        EXPECT_EQ (eqCard.prefix, "e3");
        eqCard.liveSource();
        EXPECT_EQ (calls, 1);

        auto live = ui::makeHolder<SourceFirstCard> (&palette, "k2", source);
        auto& liveCard = dynamic_cast<ui::CardOf<SourceFirstCard>&> (*live).card;
        EXPECT_EQ (liveCard.prefix, "k2");
        EXPECT_EQ (liveCard.palette, &palette);
        EXPECT_EQ (liveCard.getParentComponent(), live.get());
        EXPECT_TRUE (liveCard.isTicking());
        liveCard.liveSource();
        EXPECT_EQ (calls, 2) << "each card has its own copy of the source";

        juce::ValueTree channel ("MASTER");
        // This card's setter takes the tree alone, so the holder must drop the two edges and still
        // deliver the tree.
        live->setSlotState (channel, 20.0f, 20000.0f);
        EXPECT_EQ (liveCard.slotState, channel);
    }

    TEST_F (CardFactory, AReverbSlotsModelChoosesItsCard)
    {
        // Zero and a missing model mean the ordinary card, 1 and 2 the room card. The model is
        // read as a whole number: 0.4 counts as 0 and the text "1" as 1.
        const struct
        {
            juce::var model;
            bool room;
        } cases[] = {{juce::var(), false}, {0, false}, {1, true}, {2, true}, {0.4, false}, {"1", true}};

        for (const auto& c : cases)
        {
            juce::ValueTree channel ("MASTER");

            // The void case leaves the property out altogether, so it tests a tree in which no
            // model was ever stored.
            if (!c.model.isVoid())
                channel.setProperty ("r1Model", c.model, nullptr);

            EXPECT_EQ (ui::usesRoomCard (channel, "r1"), c.room) << c.model.toString();
            EXPECT_NE (ui::makeCard (nullptr, "r1", {}, channel), nullptr);
        }

        juce::ValueTree other ("MASTER");
        other.setProperty ("r2Model", 1, nullptr);
        EXPECT_FALSE (ui::usesRoomCard (other, "r1")) << "the slot's own property decides";
    }

    TEST_F (CardFactory, ASnapshotWithoutAChainIsNeutral)
    {
        // With a null chain the kind matters for one reading, the frequency: 1000 Hz for a filter
        // and 800 Hz for the others tried here.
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
        ChainProcessor chain (20);
        chain.prepare (48000.0, 256);

        juce::ValueTree channel ("MASTER");
        // The order property decides which modules the synced chain holds. Here k1 ends up at
        // stage 30, d1 at 50 and c1 at 20, the stages asked for below.
        channel.setProperty ("order", "k1,d1,c1", nullptr);
        syncChain (chain, readChannelRecord (channel, false));

        const auto comp = ui::fetchLive (&chain, ModuleType::comp, 30);
        EXPECT_NE (comp.module, nullptr);
        EXPECT_EQ (comp.module, chain.getModule (30));
        EXPECT_TRUE (comp.valid);

        // valid and module are independent: here there is a module without live values, and with
        // the gate below there are valid readings without a module. Code that needs the module
        // must test the pointer.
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

        // Differs from the snapshot without a chain, where a filter shows 1000 Hz and is not
        // valid.
        const auto missingFilter = ui::fetchLive (&chain, ModuleType::filter, 70);
        EXPECT_TRUE (missingFilter.valid);
        EXPECT_EQ (missingFilter.liveHz, 0.0f) << "a missing FILTER reads 0 Hz";

        // Stage numbers below zero or far too large must come back without a module rather than
        // reach into the chain's storage.
        for (const int stage : {-1, 170, 1000})
            EXPECT_EQ (ui::fetchLive (&chain, ModuleType::comp, stage).module, nullptr) << stage;
    }
} // namespace
} // namespace kolvaray
