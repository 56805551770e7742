/*
 * Checks how edits are grouped into undo steps and whose undo manager receives them. Tree edits go
 * through editGain, which asks undoManagerForEdit for the manager each time; most parameter edits
 * go through drag, whose gesture makes at most one step. FakeInput stands in for the session's
 * clock and mouse, so a test decides how much time lies between edits and which press they belong
 * to. It has to be attached before the edits it should time.
 */
#include "JuceAssertions.h"
#include "processor/StateTestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::countUndoSteps;
    using testing::HostView;
    using testing::StateTestProcessor;

    // The time and mouse that undoManagerForEdit sees, moved by the test.
    struct FakeInput
    {
        juce::uint32 now = 100000;
        // The time of the latest mouse press. A changed value is what tells the session of a new
        // press, even if the button already counts as held.
        juce::int64 lastDown = 0;
        bool held = false;

        // The three callbacks read the fields through this object's address, so a change to a
        // field takes effect at the next edit. The object has to stay in place for as long as
        // edits are made.
        void attach (undo::Session& session)
        {
            session.setInputClock ({[this] { return now; }, [this] { return lastDown; }, [this] { return held; }});
        }
    };

    juce::ValueTree masterOf (StateTestProcessor& p)
    {
        return p.getEngineTree().getChildWithName ("SCENE_D").getChildWithName ("MASTER");
    }

    // undoManagerForEdit is called anew for each edit, since that call settles whether the edit
    // joins the open step or starts another.
    void editGain (StateTestProcessor& p, double value)
    {
        auto master = masterOf (p);
        master.setProperty ("gain", value, undo::undoManagerForEdit (master));
    }

    // The values are in the 0 to 1 range, not in the parameter's own units.
    void drag (juce::RangedAudioParameter& parameter, std::initializer_list<float> values)
    {
        parameter.beginChangeGesture();

        for (auto v : values)
            parameter.setValueNotifyingHost (v);

        parameter.endChangeGesture();
    }
} // namespace

TEST (UndoSession, EditsGroupByPressAndGestureWindow)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Step
    {
        juce::uint32 advanceMs;
        bool newPress;
        bool held;
    };

    struct Case
    {
        const char* label;
        std::vector<Step> steps; // before each edit after the first
        int expectedTransactions;
    };

    // With no button held, an edit joins the step if at most 400 ms have passed: 400 joins, 401
    // splits. The time counts from the previous edit, so three gaps of 300 ms stay one step though
    // 900 ms pass in all. A held button joins after any of the gaps here, and a new press splits
    // even after 10 ms.
    const Case cases[] = {
        {"wheel steps 300 ms apart", {{300, false, false}}, 1},
        {"wheel steps 500 ms apart", {{500, false, false}}, 2},
        {"exactly at the window", {{400, false, false}}, 1},
        {"one past the window", {{401, false, false}}, 2},
        {"a chain of short gaps", {{300, false, false}, {300, false, false}, {300, false, false}}, 1},
        {"held button, long after", {{5000, false, true}, {9000, false, true}}, 1},
        {"new press right away", {{10, true, true}}, 2},
        {"new press, then dragging", {{10, true, true}, {3000, false, true}, {3000, false, true}}, 2},
    };

    for (const auto& c : cases)
    {
        StateTestProcessor p;
        FakeInput input;
        input.attach (p.undoSession);
        input.lastDown = 5000;

        const auto gainBefore = masterOf (p).getProperty ("gain").toString();
        double value = 1.0;
        editGain (p, value);

        for (const auto& step : c.steps)
        {
            input.now += step.advanceMs;
            input.held = step.held;

            if (step.newPress)
                input.lastDown += 7000;

            // Each edit writes a new value, because setting a property to what it already holds
            // adds nothing to the undo history.
            editGain (p, value += 1.0);
        }

        EXPECT_EQ (countUndoSteps (p.undoManager), c.expectedTransactions) << c.label;

        int undone = 0;

        // undo returns false once nothing is left, so the loop counts the steps that really exist
        // and ends with the tree as it was before the first edit.
        while (p.undoManager.undo())
            ++undone;

        EXPECT_EQ (undone, c.expectedTransactions) << c.label;
        EXPECT_EQ (masterOf (p).getProperty ("gain").toString(), gainBefore) << c.label;
    }
}

TEST (UndoSession, GestureWindowSurvivesTheCounterWrapping)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    FakeInput input;
    input.attach (p.undoSession);

    // Unsigned 32-bit subtraction carries the gap across the wrap: 0x10 - 0xffffff00 = 0x110,
    // which is 272 and within the window of 400. Comparing the raw times instead would make the
    // clock seem to run backwards.
    input.now = 0xffffff00u;
    editGain (p, 1.0);
    input.now = 0x00000010u; // 272 ms later
    editGain (p, 2.0);
    input.now = 0x00000200u; // 496 ms later
    editGain (p, 3.0);

    // The first two edits share a step, and the third opens another.
    EXPECT_EQ (countUndoSteps (p.undoManager), 2);
}

TEST (UndoSession, EditsLandInTheUndoManagerOfTheirOwnProcessor)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor a, b;
    FakeInput input;
    input.attach (a.undoSession);
    input.attach (b.undoSession);

    // MASTER lies three levels below the root of the state, so the owner has to be found by way of
    // the node's parents.
    auto deepNode = masterOf (b);
    EXPECT_EQ (undo::findSession (deepNode), &b.undoSession);
    EXPECT_EQ (undo::findSession (a.parameters.state), &a.undoSession);

    editGain (a, 0.5);
    EXPECT_EQ (countUndoSteps (a.undoManager), 1);
    EXPECT_EQ (countUndoSteps (b.undoManager), 0);

    input.now += 1000;
    editGain (b, 0.25);
    EXPECT_EQ (countUndoSteps (a.undoManager), 1);
    EXPECT_EQ (countUndoSteps (b.undoManager), 1);

    // A copy belongs to no processor: it can be edited, without undo.
    auto copy = masterOf (a).createCopy();
    EXPECT_EQ (undo::findSession (copy), nullptr);
    EXPECT_EQ (undo::undoManagerForEdit (copy), nullptr);
    // setProperty accepts a null undo manager and then just writes the value.
    copy.setProperty ("gain", 0.9, undo::undoManagerForEdit (copy));
    EXPECT_DOUBLE_EQ ((double) copy.getProperty ("gain"), 0.9);
    EXPECT_EQ (countUndoSteps (a.undoManager), 1);
}

TEST (UndoSession, ADestroyedProcessorNoLongerOwnsItsTree)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto p = std::make_unique<StateTestProcessor>();
    // The handle keeps the MASTER node alive after the processor is gone, so the lookups below
    // work on a real node that has lost its owner.
    const auto kept = masterOf (*p);
    ASSERT_NE (undo::findSession (kept), nullptr);

    p.reset();
    EXPECT_EQ (undo::findSession (kept), nullptr);
    EXPECT_EQ (undo::undoManagerForEdit (kept), nullptr);
}

TEST (UndoSession, FinishedGestureIsOneStepThatUndoesAndRedoesAsAHostGesture)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    auto& reactor = p.param ("reactor");
    const float start = reactor.getValue();

    drag (reactor, {0.6f, 0.7f, 0.8f});
    ASSERT_EQ (countUndoSteps (p.undoManager), 1);
    EXPECT_FLOAT_EQ (reactor.getValue(), 0.8f);

    // Attached after the drag, so it holds only what undo and redo send. Three values were
    // dragged, but undo makes a single change, from 0.8 straight back to the start.
    HostView host (reactor);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (reactor.getValue(), start);
    EXPECT_EQ (host.gestures, (std::vector<bool>{true, false}));
    EXPECT_EQ (host.valueChanges, 1);

    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_FLOAT_EQ (reactor.getValue(), 0.8f);
    EXPECT_EQ (host.gestures, (std::vector<bool>{true, false, true, false}));

    // Neither undo nor redo was recorded as a gesture of its own.
    EXPECT_EQ (countUndoSteps (p.undoManager), 1);
    EXPECT_FALSE (p.undoManager.canRedo());
}

TEST (UndoSession, GesturesRecordOnlyRealChangesOfRecordedParameters)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* label;
        const char* id;
        std::function<void (juce::RangedAudioParameter&)> gesture;
        int expectedSteps;
    };

    // Jumps to the far end of the range, so it is a real change from any start: reactor goes from
    // 0.5 to 1, msMode from 1 to 0.
    const auto nudge = [] (juce::RangedAudioParameter& p) { drag (p, {p.getValue() > 0.5f ? 0.0f : 1.0f}); };

    // What counts is the value at the begin against the value at the end: a reactor drag from 0.5
    // to 0.9 and back leaves no step. The epsilon case uses macro1, whose range has no step size
    // that would round the change away; the next float above 0.75 is about 6e-8 higher, less than
    // the float epsilon of about 1.2e-7. The last three parameters do move, yet their gestures
    // leave no step.
    const Case cases[] = {
        {"reactor moved", "reactor", nudge, 1},
        {"macro moved", "macro1", nudge, 1},
        {"two drags", "mix",
         [&] (juce::RangedAudioParameter& p)
         {
             drag (p, {0.2f});
             drag (p, {0.3f});
         },
         2},
        {"back where it began", "reactor",
         [] (juce::RangedAudioParameter& p)
         {
             const float start = p.getValue();
             drag (p, {0.9f, start});
         },
         0},
        {"within one float epsilon", "macro1",
         [] (juce::RangedAudioParameter& p)
         {
             // Set outside a gesture, so it adds no step and only fixes the value the drag starts
             // from.
             p.setValueNotifyingHost (0.75f);
             drag (p, {std::nextafter (0.75f, 1.0f)});
         },
         0},
        {"end without a start", "reactor",
         [] (juce::RangedAudioParameter& p)
         {
             p.setValueNotifyingHost (0.9f);
             // A host may end a gesture it never began; JUCE's Debug build asserts on that, and this case is it.
             const testing::AllowedJuceAssertion unmatchedEnd ("juce_AudioProcessor.cpp");
             // No begin came before, so the move to 0.9 has no starting value to be measured
             // against and records nothing.
             p.endChangeGesture();
         },
         0},
        {"oversample", "oversample", nudge, 0},
        {"msMode", "msMode", nudge, 0},
        {"multi", "multi", nudge, 0},
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so the count starts at 0.
        StateTestProcessor p;
        c.gesture (p.param (c.id));
        EXPECT_EQ (countUndoSteps (p.undoManager), c.expectedSteps) << c.label;
    }
}

TEST (UndoSession, GestureLandsInTheTransactionItsStartOpened)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    FakeInput input;
    input.attach (p.undoSession);
    auto& mix = p.param ("mix");

    // A tree edit, then a knob gesture begun soon after: the gesture starts its own step anyway.
    editGain (p, 0.5);
    input.now += 50;
    // A tree edit at this point, 50 ms after the last, would still have joined the first step; the
    // begin of a gesture does not.
    mix.beginChangeGesture();
    mix.setValueNotifyingHost (0.1f);
    mix.endChangeGesture();
    EXPECT_EQ (countUndoSteps (p.undoManager), 2);

    // An edit within the window after the gesture joins the gesture's step.
    input.now += 50;
    editGain (p, 0.75);
    EXPECT_EQ (countUndoSteps (p.undoManager), 2);

    // One undo takes back both parts of the second step: the gain edit from 0.5 to 0.75 and the
    // gesture that took mix from 1.0 to 0.1. The gain of 0.5 from the first step stays.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (mix.getValue(), 1.0f);
    EXPECT_DOUBLE_EQ ((double) masterOf (p).getProperty ("gain"), 0.5);
}

} // namespace kolvaray
