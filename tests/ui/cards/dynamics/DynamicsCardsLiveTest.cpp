/*
 * Runs each card through open, tick, live reading and close while an audio thread feeds the chain.
 * One helper template does the rounds for a card and its module, and the caller hands it a test of
 * what the card must show. The tap's reader count is the evidence that a card attaches and
 * detaches.
 */
#include "ui/cards/dynamics/ClipCard.h"
#include "ui/cards/dynamics/CompCard.h"
#include "ui/cards/dynamics/LimiterCard.h"

#include "DynamicsCardRig.h"
#include "engine/model/ModuleTypes.h"

// The three cards opened and closed again and again beside a chain that the audio runs on a thread of its own,
// as the channel editor does while the user clicks through the slots.
namespace kolvaray::ui
{
namespace
{
    class DynamicsCardsLiveDesktop : public testing::UiTest
    {
    };

    template <class Card, class Module, class Shows>
    void openAndCloseWhileAudioRuns (testing::AudioRunner& audio, int kind, Shows shows)
    {
        auto* module = dynamic_cast<Module*> (audio.module (stageIdOf (kind, 1)));
        ASSERT_NE (module, nullptr);

        // The rig lives in an inner scope, so the card is destroyed before the count is read
        // again. Four rounds on one running module would show a reader left behind by an earlier
        // card.
        for (int round = 0; round < 4; ++round)
        {
            {
                testing::CardOnChannel<Card> rig (kind, testing::liveSourceOf (audio, kind));
                rig.show();
                rig.tick();
                EXPECT_EQ (module->tap.readers.load(), 1);

                // The audio thread runs at its own pace, so the reading is polled, and each poll
                // ticks the card to pull newer frames.
                EXPECT_TRUE (testing::eventually (
                    [&]
                    {
                        rig.tick();
                        return shows (rig.card());
                    }))
                    << "round " << round;
            }

            EXPECT_EQ (module->tap.readers.load(), 0) << "closed in round " << round;
        }
    }

    TEST_F (DynamicsCardsLiveDesktop, CardsOpenAndCloseBesideTheAudioThread)
    {
        testing::AudioRunner audio ({ModuleType::comp, ModuleType::limiter, ModuleType::clip}, 1.0f);
        audio.start();

        openAndCloseWhileAudioRuns<CompCard, CompDsp> (audio, ModuleType::comp,
                                                       [] (CompCard& card) { return card.grMeter.shownDb > 1.0f; });
        openAndCloseWhileAudioRuns<LimiterCard, LimiterDsp> (
            audio, ModuleType::limiter, [] (LimiterCard& card) { return card.truePeakMaxDb > -20.0f; });
        openAndCloseWhileAudioRuns<ClipCard, ClipDsp> (audio, ModuleType::clip,
                                                       [] (ClipCard& card) { return card.inMeter.shownDb > -20.0f; });

        audio.stop();
        EXPECT_GT (audio.blocks.load(), 0);
    }

} // namespace
} // namespace kolvaray::ui
