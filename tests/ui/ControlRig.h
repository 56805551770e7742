#pragma once

#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"

#include <functional>

namespace kolvaray::testing
{

// A real processor whose SCENE_E MASTER channel (DISTORT d1, phasers p1 and p2 after "Default") stands in for a slot's
// state tree, so that edits go through the real undo session and undo manager.
struct ControlRig
{
    KolvaRayProcessor processor;
    juce::ValueTree channel;

    ControlRig()
    {
        channel = processor.getScene (1).getChildWithName ("MASTER");
        dispatchPendingMessages();
        processor.undoManager.clearUndoHistory();
    }

    // Edits without a press between them (wheel steps) join one undo step when they come within the gesture
    // window of real time; this clock puts a second between any two edits.
    void spaceEditsApart()
    {
        auto clock = undo::Session::systemClock();
        clock.now = [time = juce::uint32 (1000)]() mutable { return time += 1000; };
        processor.undoSession.setInputClock (clock);
    }

    // Runs a pointer gesture and checks that it moved the property from `before` to `after` as exactly one
    // undo step, and that undoing it puts `before` back (an absent property stays absent).
    void expectOneUndoStep (const juce::Identifier& id, const juce::var& before, const juce::var& after,
                            const std::function<void()>& gesture)
    {
        processor.undoManager.clearUndoHistory();
        ASSERT_EQ (channel.getProperty (id), before);

        gesture();
        EXPECT_EQ (channel.getProperty (id), after);
        ASSERT_TRUE (processor.undoManager.canUndo());

        processor.undoManager.undo();
        EXPECT_EQ (channel.getProperty (id), before);
        EXPECT_EQ (channel.hasProperty (id), !before.isVoid());
        EXPECT_FALSE (processor.undoManager.canUndo()) << "the gesture was more than one undo step";
        dispatchPendingMessages();
    }
};

} // namespace kolvaray::testing
