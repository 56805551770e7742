/*
 * Checks how a card attaches to the capture tap of a module, pulls its frames and folds them into
 * columns. A test publishes frames of known values, ticks the card by hand and compares the
 * columns, the frame counts and the tap's number of readers. The card reaches its module through
 * the snapshot taken at the start of a tick, so changing what the source returns moves it to
 * another module. The first tick on a module only takes over the tap's frame count, which is why
 * tests tick once before publishing what they expect to read. Later tests let other threads write
 * while the card reads.
 */
#include "ui/cards/framework/TapCards.h"

#include "CardTestRig.h"
#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/CompDsp.h"
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/GateDsp.h"
#include "dsp/modules/TransientDsp.h"
#include "dsp/modules/UtilityDsp.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ModuleFactory.h"
#include "ui/UiHarness.h"

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace kolvaray
{
namespace
{
    // A card over a tap base whose tick is driven by the test: the snapshot, then the pull, as the card's timer
    // does once the card shows.
    template <class Base> class TickedCard final : public Base
    {
    public:
        using Column = typename Base::TapColumn;

        explicit TickedCard (ui::LiveSource source, const juce::String& prefix = "k1")
            : Base (nullptr, std::move (source), prefix)
        {
        }

        // Returns the number of frames read, which is 0 on a tick that attaches, however many
        // frames already wait in the tap.
        int tick()
        {
            // The snapshot has to be renewed before the pull, which follows live.module. Without a
            // source the card gets an empty snapshot instead of keeping the previous one. The
            // members need this-> because the base depends on a template parameter and plain names
            // are not looked up in it.
            this->live = this->liveSource ? this->liveSource() : ui::Live{};
            return this->pullTap ([this] (const Column& column) { columns.push_back (column); });
        }

        // Finished columns, oldest first. They pile up over the ticks until a test clears them.
        std::vector<Column> columns;

    private:
        // Empty, so that a timer firing on the card cannot pull frames between two ticks of a
        // test.
        void timerCallback() override {}
    };

    // The snapshot a source gives for a module: only its pointer, which the tap bases follow.
    ui::LiveSource sourceOf (ComponentDsp* const& module)
    {
        // Holds a reference to the caller's pointer, not its value, so a test redirects the card
        // by assigning its own variable. That variable has to outlive the card and be a
        // ComponentDsp* exactly: a CompDsp* would be converted into a temporary that is gone after
        // the call.
        return [&module]
        {
            ui::Live live;
            live.module = module;
            return live;
        };
    }

    // Frame i carries firstValue + i in each of its lanes, so where lanes fold by their maximum a
    // column's value names its last frame: 5 frames from 100 carry 100 to 104.
    template <class Tap> void publishFrames (Tap& tap, int count, float firstValue = 1.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            float values[Tap::numLanes];

            for (auto& v : values)
                v = firstValue + (float) i;

            tap.publish (values);
        }
    }

    // For a StereoTap this overload wins over the template. It hands the lanes and the write
    // counter to capture::publish, so a test sets the energy lanes as directly as the peaks.
    void publishFrames (StereoTap& tap, int count, float firstValue = 1.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            float values[StereoTap::numLanes];

            for (auto& v : values)
                v = firstValue + (float) i;

            capture::publish (tap.lanes, tap.writeCount, values);
        }
    }

    class TapCards : public testing::UiTest
    {
    protected:
        // Module must be the class that the factory builds for this kind, because the cast takes
        // over the released pointer and gives null for another class.
        template <class Module> std::unique_ptr<Module> make (int kind)
        {
            auto module = createDsp (kind);
            module->prepare (48000.0, 256);
            return std::unique_ptr<Module> (dynamic_cast<Module*> (module.release()));
        }
    };

    TEST_F (TapCards, TheFirstPullAttachesAndOnlySynchronises)
    {
        auto comp = make<CompDsp> (ModuleType::comp);
        // A backlog from before the card exists: the first pull has to skip these 40 frames.
        publishFrames (comp->tap, 40);
        ComponentDsp* module = comp.get();

        {
            // The inner scope ends the card while comp still lives, so the reader count can be
            // checked after the card's destructor has run.
            TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
            EXPECT_EQ (comp->tap.readers.load(), 0) << "a card attaches on its first tick, not when built";

            EXPECT_EQ (card.tick(), 0);
            EXPECT_EQ (comp->tap.readers.load(), 1);
            EXPECT_TRUE (card.justAttached);
            EXPECT_EQ (card.attachedModule, comp.get());
            EXPECT_TRUE (card.columns.empty()) << "frames captured before the card attached are never shown";

            publishFrames (comp->tap, 5, 100.0f);
            // Frames 100 to 104 at two per column: the columns close at 101 and 103, and 104 opens
            // a third one that stays unfinished, with a phase of 1 out of 2.
            card.framesPerColumn = 2.0f;
            EXPECT_EQ (card.tick(), 5);
            EXPECT_FALSE (card.justAttached);
            EXPECT_EQ (card.framesRead, 5);
            ASSERT_EQ (card.columns.size(), 2u);
            EXPECT_FLOAT_EQ (card.columns[0][ui::DynTapFolding::Tap::inputPeakLane], 101.0f);
            EXPECT_FLOAT_EQ (card.columns[1][ui::DynTapFolding::Tap::gainReductionLane], 103.0f);
            EXPECT_FLOAT_EQ (card.column[0], 104.0f) << "the fifth frame waits in the column";
            EXPECT_FLOAT_EQ (card.columnPhase, 1.0f);
            // Unlike column, pulled folds all frames of the pull, those of the finished columns
            // included.
            EXPECT_FLOAT_EQ (card.pulled[0], 104.0f) << "every lane of a dynamics tap folds by its maximum";

            EXPECT_EQ (card.tick(), 0) << "nothing new";
            EXPECT_EQ (comp->tap.readers.load(), 1) << "one attachment, however many ticks";
        }

        EXPECT_EQ (comp->tap.readers.load(), 0) << "destroying the card detaches it";
    }

    TEST_F (TapCards, APullReadsAtMostTheNewest1024Frames)
    {
        auto comp = make<CompDsp> (ModuleType::comp);
        ComponentDsp* module = comp.get();
        TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
        card.tick();

        // The backlog is larger than one pull may read. The oldest 3000 - 1024 = 1976 frames are
        // given up, not left for the next tick: afterwards lastCount equals the tap's own count.
        publishFrames (comp->tap, 3000, 1.0f);
        EXPECT_EQ (card.tick(), 1024);
        EXPECT_FLOAT_EQ (card.pulled[0], 3000.0f) << "the newest frame is read";
        // framesPerColumn keeps its default here, which gives one column for each frame. The first
        // column therefore shows the oldest frame that was read, number 1977.
        ASSERT_EQ (card.columns.size(), 1024u);
        EXPECT_FLOAT_EQ (card.columns.front()[0], 3000.0f - 1023.0f) << "frames w - 1024 to w - 1";
        EXPECT_EQ (card.lastCount, comp->tap.framesWritten());
    }

    TEST_F (TapCards, ColumnsOfAFractionalFrameCountAreSpreadEvenly)
    {
        auto comp = make<CompDsp> (ModuleType::comp);
        ComponentDsp* module = comp.get();
        TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
        card.tick();
        // What a column has beyond its length carries over to the next one. Three frames overshoot
        // 2.5 by 0.5, so two more are enough to close the second column at frame 5. Dropping the
        // remainder would make the columns drift against the frames.
        card.framesPerColumn = 2.5f;

        publishFrames (comp->tap, 10, 1.0f);
        EXPECT_EQ (card.tick(), 10);
        ASSERT_EQ (card.columns.size(), 4u);

        // Frame n carries the value n: the columns end after frames 3, 5, 8 and 10.
        const float ends[] = {3.0f, 5.0f, 8.0f, 10.0f};
        for (size_t c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ (card.columns[c][0], ends[c]) << c;

        // Zero is the edge case, as no frame count could ever match it. The ten frames above ended
        // exactly on a column, so no remainder changes the count of three expected here.
        card.framesPerColumn = 0.0f;
        publishFrames (comp->tap, 3, 20.0f);
        card.columns.clear();
        EXPECT_EQ (card.tick(), 3);
        EXPECT_EQ (card.columns.size(), 3u) << "a column is never shorter than a frame";
    }

    TEST_F (TapCards, AWrappedFrameCountKeepsTheArithmeticRight)
    {
        auto comp = make<CompDsp> (ModuleType::comp);
        // Set before the first tick, which takes it over as its starting count. From the maximum
        // minus 2, the third frame wraps the counter to 0 and the sixth leaves it at 3. Unsigned
        // subtraction of the two counts still gives 6, while comparing them would make the new
        // count look older.
        comp->tap.frameCounter.store (std::numeric_limits<std::uint32_t>::max() - 2);
        ComponentDsp* module = comp.get();
        TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
        card.tick();

        publishFrames (comp->tap, 6, 1.0f);
        EXPECT_LT (comp->tap.framesWritten(), 10u) << "the count wrapped";
        EXPECT_EQ (card.tick(), 6);
        EXPECT_FLOAT_EQ (card.pulled[0], 6.0f);
    }

    TEST_F (TapCards, TheCardFollowsTheSnapshotToAnotherModuleObject)
    {
        auto first = make<CompDsp> (ModuleType::comp);
        auto second = make<CompDsp> (ModuleType::comp);
        auto gate = make<GateDsp> (ModuleType::gate);
        ComponentDsp* module = first.get();
        TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
        card.tick();
        publishFrames (first->tap, 3);
        EXPECT_EQ (card.tick(), 3);

        // Each row starts from the state the row before left, so their order matters. The field
        // attached is where the card should be after the tick, which differs from the snapshot's
        // module where that is null or of another class.
        const struct
        {
            ComponentDsp* module;
            CompDsp* attached;
            int firstReaders, secondReaders;
            const char* what;
        } steps[] = {
            {second.get(), second.get(), 0, 1, "another object of the class: the old tap loses its reader"},
            {nullptr, second.get(), 0, 1, "no module: the attachment stays"},
            {gate.get(), second.get(), 0, 1, "a module of another class: the attachment stays"},
            {first.get(), first.get(), 1, 0, "back to the first"},
        };

        for (const auto& step : steps)
        {
            module = step.module;
            // Both taps get two frames before each tick, so a card that stays has exactly 2 to
            // read, and a card that moves has a backlog it must skip.
            publishFrames (first->tap, 2);
            publishFrames (second->tap, 2);
            // Has to be worked out before the tick, which changes attachedModule.
            const bool moves = step.attached != card.attachedModule;
            const auto frames = card.tick();
            EXPECT_EQ (card.attachedModule, step.attached) << step.what;
            EXPECT_EQ (first->tap.readers.load(), step.firstReaders) << step.what;
            EXPECT_EQ (second->tap.readers.load(), step.secondReaders) << step.what;
            EXPECT_EQ (gate->tap.readers.load(), 0) << step.what;
            EXPECT_EQ (frames, moves ? 0 : 2) << "a pull that moves only synchronises: " << step.what;
        }
    }

    TEST_F (TapCards, AfterMovingOnTheCardNeverReadsTheOldTap)
    {
        auto first = make<CompDsp> (ModuleType::comp);
        auto second = make<CompDsp> (ModuleType::comp);
        ComponentDsp* module = first.get();
        TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
        card.tick();
        // The next tick moves the card and takes the second tap's count as its start, so the
        // frames published after it are the ones to read.
        module = second.get();
        card.tick();

        // The old tap gets values from 1000 up and the new one 1 to 4, so a single stray frame
        // would show in the maximum.
        publishFrames (first->tap, 10, 1000.0f);
        publishFrames (second->tap, 4, 1.0f);
        EXPECT_EQ (card.tick(), 4);
        EXPECT_FLOAT_EQ (card.pulled[0], 4.0f) << "frames of the old tap must not show";
    }

    TEST_F (TapCards, EachBaseFoldsItsLanesItsOwnWay)
    {
        auto gate = make<GateDsp> (ModuleType::gate);
        ComponentDsp* gateModule = gate.get();
        TickedCard<ui::ScopeCard<GateDsp>> scopeCard (sourceOf (gateModule), "g1");
        scopeCard.tick();
        scopeCard.framesPerColumn = 3.0f;

        // The first two lanes fold to their maxima, 0.4 and 0.3. In the third, -2.0 wins over 0.5
        // and 1.0 because its magnitude is the largest; a plain maximum would give 1.0 and lose
        // the dip.
        const float gateFrames[3][3] = {{0.1f, 0.2f, 0.5f}, {0.4f, 0.1f, -2.0f}, {0.2f, 0.3f, 1.0f}};
        for (const auto& f : gateFrames)
            gate->tap.publish (f);

        EXPECT_EQ (scopeCard.tick(), 3);
        ASSERT_EQ (scopeCard.columns.size(), 1u);
        EXPECT_FLOAT_EQ (scopeCard.columns[0][0], 0.4f);
        EXPECT_FLOAT_EQ (scopeCard.columns[0][1], 0.3f);
        EXPECT_FLOAT_EQ (scopeCard.columns[0][2], -2.0f) << "the gain lane keeps its largest magnitude, signed";

        auto transient = make<TransientDsp> (ModuleType::transient);
        ComponentDsp* transientModule = transient.get();
        TickedCard<ui::ScopeCard<TransientDsp>> transientCard (sourceOf (transientModule), "t1");
        transientCard.tick();
        // Here the frame count and the reader are checked, not the fold.
        publishFrames (transient->tap, 2);
        EXPECT_EQ (transientCard.tick(), 2);
        EXPECT_EQ (transient->tap.readers.load(), 1);

        auto delay = make<DelayCompDsp> (ModuleType::delay);
        ComponentDsp* delayModule = delay.get();
        TickedCard<ui::SpaceTapCard<DelayCompDsp>> spaceCard (sourceOf (delayModule), "y1");
        spaceCard.tick();
        // The frames carry 1, 2, 3 and 4 in each lane: the peak folds to 4, the energy adds up to
        // 10, and meanOf divides that by the four frames to give 2.5.
        publishFrames (delay->tap, 4, 1.0f);
        EXPECT_EQ (spaceCard.tick(), 4);
        EXPECT_FLOAT_EQ (spaceCard.pulled[StereoTap::inputPeak], 4.0f) << "peaks fold by their maximum";
        EXPECT_FLOAT_EQ (spaceCard.pulled[StereoTap::outputLeftEnergy], 10.0f) << "energies are summed";
        EXPECT_FLOAT_EQ (spaceCard.meanOf (StereoTap::outputLeftEnergy), 2.5f);

        auto utility = make<UtilityDsp> (ModuleType::utility);
        ComponentDsp* utilityModule = utility.get();
        // The second template argument names the member that holds the tap. The delay's card is
        // still alive, so its reader count has to stay at 1 beside this one.
        TickedCard<ui::SpaceTapCard<UtilityDsp, &UtilityDsp::tap>> utilityCard (sourceOf (utilityModule), "u1");
        EXPECT_EQ (utilityCard.tick(), 0);
        EXPECT_EQ (utility->tap.readers.load(), 1);
        EXPECT_EQ (delay->tap.readers.load(), 1);
    }

    TEST_F (TapCards, ACardWithoutAModuleAttachesNothing)
    {
        // With an empty source the tick puts a default snapshot in place, and the pull has to cope
        // with a tap that is still null.
        TickedCard<ui::DynTapCard<ClipDsp>> empty ({}, "c1");
        EXPECT_EQ (empty.tick(), 0);
        EXPECT_EQ (empty.tap, nullptr);
        EXPECT_FALSE (empty.live.valid);
    }

    // The audio side: a thread publishing frames whose lanes all carry the frame's number, far faster than audio
    // would, while the card reads behind it. A torn frame (lanes of two frames) or a frame out of order would show.
    TEST_F (TapCards, AReaderBehindAWriterThreadNeverSeesATornFrame)
    {
        auto comp = make<CompDsp> (ModuleType::comp);
        ComponentDsp* module = comp.get();
        TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
        card.tick();

        std::atomic<bool> writing{true};
        std::thread writer (
            [&]
            {
                for (std::uint32_t n = 1; writing.load(); ++n)
                {
                    // Kept below a million because a float holds whole numbers exactly only up to
                    // 16,777,216. Beyond that, neighbouring frames could carry equal values and a
                    // torn one would go unnoticed.
                    const auto value = (float) (n % 1000000u);
                    const float values[6] = {value, value, value, value, value, value};
                    comp->tap.publish (values);
                    // Now and then the writer laps the reader, mostly not: both cases get exercised.
                    std::this_thread::yield();
                }
            });

        int framesSeen = 0, pulls = 0;
        float previous = 0.0f;
        // Gathered over all pulls and checked once at the end, so that a fault does not report
        // thousands of columns one by one.
        bool ordered = true, whole = true;

        const bool enough = testing::eventually (
            [&]
            {
                // Cleared so that each column is checked once; previous carries the order from one
                // pull to the next.
                card.columns.clear();
                framesSeen += card.tick();
                ++pulls;

                for (const auto& column : card.columns)
                {
                    for (int lane = 1; lane < 6; ++lane)
                        whole = whole && column[lane] == column[0];

                    // A smaller value is in order only where the writer's number starts over, from
                    // 999999 to 0. The margin of 1000 leaves room for frames skipped around that
                    // point.
                    ordered = ordered && (column[0] > previous || column[0] < 1000.0f);
                    previous = column[0];
                }

                // Both limits count: 98 full pulls of 1024 frames would already pass 100000, too
                // few meetings of reader and writer.
                return framesSeen >= 100000 && pulls >= 200;
            });

        // The thread is joined before the checks and before comp goes: it publishes into comp's
        // tap, and destroying a std::thread that is still joinable ends the program.
        writing = false;
        writer.join();

        EXPECT_TRUE (enough) << framesSeen << " frames in " << pulls << " pulls";
        EXPECT_TRUE (whole) << "every frame read carries one frame's lanes";
        EXPECT_TRUE (ordered) << "frames arrive oldest first";
    }

    // A real chain on an audio thread: the audio side captures only while the card is attached.
    TEST_F (TapCards, CapturingFollowsTheCardsAttachmentWhileAudioRuns)
    {
        // No level is given, so the runner plays at its default, the 0.5 checked below.
        testing::AudioRunner audio ({ModuleType::comp});
        auto* comp = dynamic_cast<CompDsp*> (audio.module (stageIdOf (ModuleType::comp, 1)));
        ASSERT_NE (comp, nullptr);
        audio.start();

        const auto blocksNow = [&] { return audio.blocks.load(); };
        const auto waitBlocks = [&] (int n)
        {
            // Read once, outside the waiting lambda, so the wait is for n more blocks and not for
            // a moving target.
            const auto target = blocksNow() + n;
            return testing::eventually ([&] { return blocksNow() >= target; });
        };

        // Blocks must have run before the next check, since a tap is empty anyway while no audio
        // is processed.
        ASSERT_TRUE (waitBlocks (8));
        EXPECT_EQ (comp->tap.framesWritten(), 0u) << "nothing is captured without a reader";

        ComponentDsp* module = comp;
        {
            TickedCard<ui::DynTapCard<CompDsp>> card (sourceOf (module));
            EXPECT_EQ (card.tick(), 0);
            EXPECT_EQ (comp->tap.readers.load(), 1);

            int frames = 0;
            float input = 0.0f;
            ASSERT_TRUE (testing::eventually (
                [&]
                {
                    frames += card.tick();
                    // Keeps the largest peak over the ticks, as one tick may read few frames or
                    // none.
                    input = std::max (input, card.pulled[DynTap::inputPeakLane]);
                    return frames >= 50;
                }));
            EXPECT_NEAR (input, 0.5f, 0.05f) << "the frames carry the sine's peak";
        }

        EXPECT_EQ (comp->tap.readers.load(), 0);
        ASSERT_TRUE (waitBlocks (4)) << "a block that began while the card was attached may still end a frame";
        const auto stopped = comp->tap.framesWritten();
        // A count that stands still means something only while audio goes on, so 16 more blocks
        // pass between the two readings.
        ASSERT_TRUE (waitBlocks (16));
        EXPECT_EQ (comp->tap.framesWritten(), stopped) << "capturing stops once the last reader left";
        audio.stop();
    }

    TEST_F (TapCards, ACardReattachesWhenTheEngineSwapsItsChains)
    {
        // The levels tell the two chains apart in the captured peaks, 0.5 against 0.25.
        testing::AudioRunner first ({ModuleType::comp}, 0.5f);
        testing::AudioRunner second ({ModuleType::comp}, 0.25f);
        const auto stage = stageIdOf (ModuleType::comp, 1);
        auto* firstComp = dynamic_cast<CompDsp*> (first.module (stage));
        auto* secondComp = dynamic_cast<CompDsp*> (second.module (stage));
        ASSERT_TRUE (firstComp != nullptr && secondComp != nullptr);

        first.start();
        second.start();

        // The source reads this pointer at each tick, so assigning it swaps the chain under the
        // card without touching the card itself.
        const ChainProcessor* active = &first.chain;
        TickedCard<ui::DynTapCard<CompDsp>> card (
            [&]
            {
                ui::Live live;
                live.module = active->getModule (stage);
                return live;
            });

        card.tick();
        int frames = 0;
        ASSERT_TRUE (testing::eventually ([&] { return (frames += card.tick()) >= 20; }));
        EXPECT_EQ (firstComp->tap.readers.load(), 1);
        EXPECT_EQ (secondComp->tap.readers.load(), 0);

        active = &second.chain;
        EXPECT_EQ (card.tick(), 0) << "the move only synchronises";
        EXPECT_EQ (firstComp->tap.readers.load(), 0);
        EXPECT_EQ (secondComp->tap.readers.load(), 1);

        // The first chain still plays at 0.5, so the maximum starts over here: one frame from the
        // old tap would lift it out of the band around 0.25.
        float input = 0.0f;
        frames = 0;
        ASSERT_TRUE (testing::eventually (
            [&]
            {
                frames += card.tick();
                input = std::max (input, card.pulled[DynTap::inputPeakLane]);
                return frames >= 20;
            }));
        EXPECT_NEAR (input, 0.25f, 0.03f) << "only the new chain's frames show";

        // The card is still attached to the second chain here. Being declared after both runners,
        // it is destroyed before them and detaches from a tap that still exists.
        first.stop();
        second.stop();
    }

} // namespace
} // namespace kolvaray
