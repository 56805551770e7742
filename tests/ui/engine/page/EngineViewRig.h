#pragma once

#include "engine/model/EngineTree.h"
#include "ui/ProcessorWidgetRig.h"
#include "ui/engine/bands/BandModel.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/page/EngineView.h"

#include <memory>

namespace kolvaray::testing
{

// The ENGINE page at its size in the editor over a real processor, with a clock of the test's own.
class EngineViewTest : public ProcessorWidgetTest
{
protected:
    juce::uint32 clockMs = 100000;
    std::unique_ptr<EngineView> page;

    void SetUp() override
    {
        ProcessorWidgetTest::SetUp();
        makePage();
    }

    void TearDown() override
    {
        dismissMenus();
        dispatchPendingMessages();
        page.reset();
        ProcessorWidgetTest::TearDown();
    }

    void makePage()
    {
        page = std::make_unique<EngineView> (*processor);
        page->clock = [this] { return clockMs; };
        page->setSize (EngineView::designWidth, EngineView::designHeight);
    }

    juce::ValueTree scene (int index = 0) { return processor->getScene (index); }
    juce::ValueTree engine() { return processor->getEngineTree(); }

    // MULTI on the edited scene, written as a user's switch would be.
    void setMulti (bool on, int sceneIndex = 0)
    {
        scene (sceneIndex).setProperty (EngineIds::multi, on, nullptr);
        dispatchPendingMessages();
    }

    juce::ValueTree addBandTree (double lo, double hi, int slot, int sceneIndex = 0)
    {
        juce::ValueTree band (EngineIds::band);
        band.setProperty (EngineIds::lo, lo, nullptr);
        band.setProperty (EngineIds::hi, hi, nullptr);
        band.setProperty (EngineIds::slot, slot, nullptr);
        initEmptyChannel (band);
        scene (sceneIndex).appendChild (band, nullptr);
        return band;
    }

    void clearHistory()
    {
        dispatchPendingMessages();
        processor->undoManager.clearUndoHistory();
    }

    // What a new press does to the undo history: the next edit is a step of its own.
    void newGesture() { processor->undoSession.beginGesture(); }

    // The eye as a host sets it, with no undo step.
    void setEye (float value) { setPlainWithoutHistory ("reactor", value); }

    // One page tick of eye following, after ms of the test's clock.
    void tickAfter (juce::uint32 ms)
    {
        clockMs += ms;
        page->followEyeTick();
    }

    int edit() { return static_cast<int> (engine().getProperty (EngineIds::edit, 0)); }

    float bandLoOf (int index) { return eng::bandLo (page->sortedBands()[index]); }
    float bandHiOf (int index) { return eng::bandHi (page->sortedBands()[index]); }
};

} // namespace kolvaray::testing
