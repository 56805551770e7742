#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "presets/PresetLoader.h"
#include "tools/render/PresetRender.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// A Linux host that has not attached its run loop calls the plug-in on its own thread while JUCE runs the
// plug-in's message thread as a thread of its own. Here the test thread is that message thread and a
// second thread is the host.
using kolvaray::testing::dispatchPendingMessages;

// The message loop, run until the host thread is done.
void dispatchUntil (const std::atomic<bool>& done)
{
    while (!done.load())
        if (!kolvaray::testing::dispatchNextMessage())
            std::this_thread::yield();
}

void prepare (KolvaRayProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
}

std::vector<std::pair<double, double>> bandEdges (const juce::ValueTree& scene)
{
    std::vector<std::pair<double, double>> edges;

    for (const auto& child : scene)
        if (child.hasType (kolvaray::EngineIds::band))
            edges.emplace_back ((double) child.getProperty (kolvaray::EngineIds::lo),
                                (double) child.getProperty (kolvaray::EngineIds::hi));

    return edges;
}

bool sceneMulti (KolvaRayProcessor& processor)
{
    return (bool) processor.getScene (processor.getEditScene()).getProperty (kolvaray::EngineIds::multi, false);
}

float multiParameter (KolvaRayProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("multi")->load();
}

void setMulti (KolvaRayProcessor& processor, bool on)
{
    auto* parameter = processor.parameters.getParameter ("multi");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (on ? 1.0f : 0.0f));
}

// A state whose edited scene is SCENE_E, in band mode, with three bands of its own, saved with the "multi"
// parameter off as an older version could leave it: every restore has the parameter follow the scene.
juce::MemoryBlock bandedState (std::vector<std::pair<double, double>>& edges)
{
    KolvaRayProcessor source;
    source.getEngineTree().setProperty (kolvaray::EngineIds::edit, 1, nullptr);

    auto scene = source.getScene (1);
    scene.setProperty (kolvaray::EngineIds::multi, true, nullptr);

    for (const auto& [lo, hi] : {std::pair{20.0, 180.0}, std::pair{180.0, 2500.0}, std::pair{2500.0, 20000.0}})
    {
        juce::ValueTree band (kolvaray::EngineIds::band);
        kolvaray::initEmptyChannel (band);
        band.setProperty (kolvaray::EngineIds::lo, lo, nullptr);
        band.setProperty (kolvaray::EngineIds::hi, hi, nullptr);
        scene.appendChild (band, nullptr);
    }

    dispatchPendingMessages();
    edges = bandEdges (source.getScene (1));

    juce::MemoryBlock block;
    source.getStateInformation (block);
    EXPECT_EQ (multiParameter (source), 1.0f) << "the save brings the parameter to the scene";

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    auto* multi = xml != nullptr ? xml->getChildByAttribute ("id", "multi") : nullptr;
    EXPECT_NE (multi, nullptr);

    if (multi != nullptr)
        multi->setAttribute ("value", 0.0);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited;
}

constexpr int kRounds = 800;

TEST (ProcessorThreads, StateCallsOnAHostThreadWhileTheMessageThreadSyncs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<std::pair<double, double>> edges;
    const auto saved = bandedState (edges);
    ASSERT_GE (edges.size(), 3u);

    KolvaRayProcessor processor;
    prepare (processor);
    dispatchPendingMessages();

    std::atomic<bool> hostDone{false};
    std::thread host (
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                processor.setStateInformation (saved.getData(), (int) saved.getSize());

                // Every save pushes "multi" as well, so saves give the race most of its chances.
                for (int save = 0; save < 3; ++save)
                {
                    juce::MemoryBlock block;
                    processor.getStateInformation (block);
                }

                if (round % 8 == 7)
                    processor.prepareToPlay (round % 16 == 15 ? 44100.0 : 48000.0, 512);
            }

            hostDone.store (true);
        });

    dispatchUntil (hostDone);

    host.join();
    dispatchPendingMessages();

    EXPECT_TRUE (processor.constructed.load());
    EXPECT_EQ (processor.getEditScene(), 1);
    EXPECT_TRUE (sceneMulti (processor)) << "the restored scene keeps its band mode";
    EXPECT_EQ (multiParameter (processor), 1.0f) << "and the parameter agrees with it";
    EXPECT_EQ (bandEdges (processor.getScene (1)), edges);

    // The host moves "multi" now that the threads are quiet: it must reach the edited scene, which it
    // cannot while the processor still believes it is writing the parameter itself.
    setMulti (processor, false);
    dispatchPendingMessages();
    EXPECT_FALSE (sceneMulti (processor));
    EXPECT_EQ (multiParameter (processor), 0.0f);

    setMulti (processor, true);
    dispatchPendingMessages();
    EXPECT_TRUE (sceneMulti (processor));

    juce::MemoryBlock again;
    processor.getStateInformation (again);
    KolvaRayProcessor copy;
    copy.setStateInformation (again.getData(), (int) again.getSize());
    dispatchPendingMessages();
    EXPECT_TRUE (sceneMulti (copy));
    EXPECT_EQ (multiParameter (copy), 1.0f);
    EXPECT_EQ (bandEdges (copy.getScene (1)), edges);
}

// A host may construct the plug-in on a thread of its own while its UI thread, here JUCE's message thread,
// waits for it: the start-up load must not wait for that thread in turn.
TEST (ProcessorThreads, ConstructedOnAHostThreadWhileTheMessageThreadWaits)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<KolvaRayProcessor> processor;

    std::thread host ([&] { processor = std::make_unique<KolvaRayProcessor>(); });
    host.join();
    ASSERT_NE (processor, nullptr);

    const int generation = processor->getGeneration();
    dispatchPendingMessages();

    EXPECT_TRUE (processor->constructed.load());
    EXPECT_TRUE (processor->stateUsesV144Output());
    EXPECT_TRUE (processor->stateUsesV13Limiter());
    EXPECT_EQ ((int) processor->getScene (1).getProperty (kolvaray::EngineIds::el), 13);
    EXPECT_GT (processor->getGeneration(), generation) << "the syncs the load scheduled run afterwards, in turn";
}

// A "multi" a host moved just before a restore, with its push still to come, belongs to the state the
// restore replaces: the restored scene keeps its band mode and the parameter follows it.
TEST (ProcessorThreads, AMultiChangeLeftPendingGivesWayToARestoredState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<std::pair<double, double>> edges;
    const auto saved = bandedState (edges);

    KolvaRayProcessor processor;
    setMulti (processor, true);
    dispatchPendingMessages();
    setMulti (processor, false);

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (sceneMulti (processor));
    EXPECT_EQ (multiParameter (processor), 1.0f);

    dispatchPendingMessages();
    EXPECT_TRUE (sceneMulti (processor));
    EXPECT_EQ (bandEdges (processor.getScene (1)), edges);
}

// A host moving "multi" on its own thread (or the audio thread) while the message thread pushes "multi"
// between the parameter and the edited scene: the host's last value is what both end on, every time.
TEST (ProcessorThreads, AHostsMultiChangeRacingThePushIsNeverLost)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    prepare (processor);
    dispatchPendingMessages();

    int lost = 0;

    for (int round = 0; round < 200; ++round)
    {
        const bool last = round % 2 == 0;

        // The scene starts against the host's last value, so a lost change leaves it there.
        processor.getScene (processor.getEditScene()).setProperty (kolvaray::EngineIds::multi, !last, nullptr);
        processor.pushMultiToEngine();
        dispatchPendingMessages();
        ASSERT_EQ (sceneMulti (processor), !last);
        ASSERT_EQ (multiParameter (processor), last ? 0.0f : 1.0f);

        std::atomic<bool> started{false}, done{false};
        std::thread host (
            [&]
            {
                started.store (true);

                for (int i = 0; i < 40; ++i)
                    setMulti (processor, (i % 2 == 1) == last);

                done.store (true);
            });

        while (!started.load())
            std::this_thread::yield();

        while (!done.load())
            processor.pushMultiToEngine();

        host.join();
        dispatchPendingMessages();

        if (sceneMulti (processor) != last || multiParameter (processor) != (last ? 1.0f : 0.0f))
            ++lost;
    }

    EXPECT_EQ (lost, 0) << "rounds whose last host change was lost";
}

// Tells the host thread when the processor's own update is under way on the message thread (telling the
// host of the new latency, with most of its work still to come), and holds it there until the host has
// begun destroying the processor.
struct UpdateInFlight : juce::AudioProcessorListener
{
    std::atomic<bool> inFlight{false};
    std::atomic<bool> release{false};

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (!details.latencyChanged || !juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        inFlight.store (true);

        while (!release.load())
            std::this_thread::yield();
    }
};

// Holds the message loop until the flag is set.
struct HoldMessage : juce::CallbackMessage
{
    explicit HoldMessage (const std::atomic<bool>& flag) : until (flag) {}

    void messageCallback() override
    {
        holding.store (true);

        while (!until.load())
            std::this_thread::yield();
    }

    const std::atomic<bool>& until;
    std::atomic<bool> holding{false};
};

// A Linux host may destroy the plug-in on its own thread while JUCE's message thread runs the plug-in's
// update, or with the update still queued: the destructor waits for an update under way, and none runs
// afterwards.
TEST (ProcessorThreads, DestroyedOnAHostThreadWhileItsUpdateIsPendingOrRunning)
{
    juce::ScopedJuceInitialiser_GUI gui;

    for (int round = 0; round < 40; ++round)
    {
        const bool running = round % 2 == 0;
        auto processor = std::make_unique<KolvaRayProcessor>();
        prepare (*processor);
        dispatchPendingMessages();

        // JUCE's parameter state flushes its values on a timer of the message thread, which JUCE itself does
        // not guard against a destruction on another thread; stopped here (its base is private), so that only
        // the processor's own update meets the destruction.
        ((juce::Timer&) processor->parameters).stopTimer();

        UpdateInFlight listener;
        listener.release.store (!running);
        processor->addListener (&listener);

        // To destroy with the update pending, the message loop stops at a message of the test's own, queued
        // right before the update, until the processor is gone.
        std::atomic<bool> destroyed{false};
        const juce::ReferenceCountedObjectPtr<HoldMessage> hold = new HoldMessage (destroyed);

        if (!running)
            hold->post();

        // Another factor: the update it schedules syncs and tells the host the new latency.
        kolvaray::setParameterPlainValue (processor->parameters, "oversample", round % 4 < 2 ? 2.0f : 0.0f);

        std::thread host (
            [&]
            {
                while (!(running ? listener.inFlight.load() : hold->holding.load()))
                    std::this_thread::yield();

                listener.release.store (true);
                processor->removeListener (&listener);
                processor.reset();
                destroyed.store (true);
            });

        dispatchUntil (destroyed);

        host.join();
        dispatchPendingMessages();
        EXPECT_EQ (listener.inFlight.load(), running) << "round " << round;
    }
}

// A host that answers what the plug-in tells it on a thread of its own and waits for that answer, which
// calls back into the plug-in. Like JUCE's VST3 wrapper it passes on parameter changes only from the
// message thread and not during its own state restore.
struct AnsweringHost : juce::AudioProcessorListener
{
    explicit AnsweringHost (KolvaRayProcessor& p) : processor (p) {}

    KolvaRayProcessor& processor;
    bool inSetState = false;
    int answered = 0;
    int stuck = 0;
    std::vector<std::unique_ptr<juce::WaitableEvent>> answers;
    std::vector<std::thread> threads;

    void answer()
    {
        auto& done = *answers.emplace_back (std::make_unique<juce::WaitableEvent>());
        threads.emplace_back (
            [this, &done]
            {
                juce::MemoryBlock block;
                processor.getStateInformation (block);
                done.signal();
            });

        // Generous: the answer takes milliseconds; only a deadlock waits this long. A stuck answer is joined
        // once the plug-in has returned and let go of what it held.
        if (done.wait (10000))
            ++answered;
        else
            ++stuck;
    }

    void finish()
    {
        for (auto& thread : threads)
            thread.join();

        threads.clear();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            answer();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (!inSetState && juce::MessageManager::getInstance()->isThisTheMessageThread() &&
            index == processor.parameters.getParameter ("multi")->getParameterIndex())
            answer();
    }

    void setState (const juce::MemoryBlock& block)
    {
        inSetState = true;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        inSetState = false;
    }
};

juce::MemoryBlock stateWithOversampling (int oversample)
{
    KolvaRayProcessor source;
    kolvaray::setParameterPlainValue (source.parameters, "oversample", (float) oversample);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

struct HostCallCase
{
    const char* name;
    std::function<void (KolvaRayProcessor&, AnsweringHost&)> act;
};

void PrintTo (const HostCallCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorHostCalls : public ::testing::TestWithParam<HostCallCase>
{
};

TEST_P (ProcessorHostCalls, AHostAnsweringOnAnotherThreadDoesNotDeadlock)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    prepare (processor);
    dispatchPendingMessages();

    AnsweringHost host (processor);
    processor.addListener (&host);
    GetParam().act (processor, host);
    dispatchPendingMessages();
    processor.removeListener (&host);
    host.finish();

    EXPECT_EQ (host.stuck, 0);
    EXPECT_GE (host.answered, 1) << "the change reached the host";
}

INSTANTIATE_TEST_SUITE_P (
    Calls, ProcessorHostCalls,
    ::testing::Values (HostCallCase{"PrepareAtAnotherRate",
                                    [] (KolvaRayProcessor& p, AnsweringHost&)
                                    {
                                        p.setRateAndBufferSizeDetails (96000.0, 512);
                                        p.prepareToPlay (96000.0, 512);
                                    }},
                       HostCallCase{"RestoreWithAnotherFactor", [] (KolvaRayProcessor&, AnsweringHost& host)
                                    { host.setState (stateWithOversampling (3)); }},
                       HostCallCase{"OversampleChangeSynced",
                                    [] (KolvaRayProcessor& p, AnsweringHost&)
                                    {
                                        kolvaray::setParameterPlainValue (p.parameters, "oversample", 2.0f);
                                        dispatchPendingMessages();
                                    }},
                       HostCallCase{
                           "SaveBringsMultiToTheScene",
                           [] (KolvaRayProcessor& p, AnsweringHost&)
                           {
                               const bool scene = sceneMulti (p);
                               p.getScene (p.getEditScene()).setProperty (kolvaray::EngineIds::multi, !scene, nullptr);
                               juce::MemoryBlock block;
                               p.getStateInformation (block);
                               EXPECT_EQ (multiParameter (p), scene ? 0.0f : 1.0f);
                           }}),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace

namespace
{

// Every thread of this process, as Linux lists them.
int threadsOfThisProcess()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

} // namespace

// A host runs many instances at once: an instance playing, at any oversampling, keeps no thread of its own
// (an idle one wakes many times a second for nothing, and a host with dozens of instances pays for each). The
// first instance may start what JUCE shares between all of them.
TEST (ProcessorThreads, FurtherInstancesStartNoThreadsOfTheirOwn)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    using namespace kolvaray::render;

    const int place = kolvaray::presets::findFactoryPreset ("Stairwell Echo"); // an AMP with a long cabinet
    ASSERT_GE (place, 0);
    juce::AudioBuffer<float> block (2, 512);

    const auto play = [&] (PresetPlayer& player)
    {
        for (int i = 0; i < 8; ++i)
        {
            block.clear();
            block.setSample (0, 0, 0.5f);
            player.process (block);
        }
    };

    PresetPlayer first ({place, -100.0f, 48000.0, 512, oversamplingAuto, 0});
    play (first);
    dispatchPendingMessages();
    const int threadsOfOne = threadsOfThisProcess();

    // "oversample" OFF, 2x, 4x and 8x: an engine at each factor, both scenes in each.
    std::vector<std::unique_ptr<PresetPlayer>> more;
    for (float oversampling : {0.0f, 1.0f, 2.0f, 3.0f})
        for (float eye : {-100.0f, 100.0f})
        {
            more.push_back (std::make_unique<PresetPlayer> (PlayerSetup{place, eye, 48000.0, 512, oversampling, 0}));
            play (*more.back());
        }

    dispatchPendingMessages();
    EXPECT_EQ (threadsOfThisProcess(), threadsOfOne);
}
