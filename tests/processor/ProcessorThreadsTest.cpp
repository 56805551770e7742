#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// A Linux host that has not attached its run loop calls the plug-in on its own thread while JUCE runs the
// plug-in's message thread as a thread of its own. Here the test thread is that message thread and a
// second thread is the host.
using kolvaray::testing::dispatchPendingMessages;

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
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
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

    while (!hostDone.load())
        if (!kolvaray::testing::dispatchNextMessage())
            std::this_thread::yield();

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

} // namespace
