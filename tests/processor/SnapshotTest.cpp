/*
 * Checks that a bulk change run through performSnapshotEdit becomes one undo step, and that
 * Snapshot::capture and Snapshot::apply carry a state over. The tests freeze the sound with
 * soundOf, change it, move with undo and redo, and compare through expectSameSound. The tree edits
 * of a load pass no undo manager, so they record nothing by themselves. "oversample" lies outside
 * the step, so a test that changes it must patch the expected values before comparing.
 */
#include "processor/StateTestProcessor.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using testing::countUndoSteps;
    using testing::HostView;
    using testing::StateTestProcessor;

    // The result is a handle on the live node, so writes to it change the processor's state. If
    // the scene or its MASTER is missing, it is an invalid tree.
    juce::ValueTree sceneMaster (StateTestProcessor& p, const char* scene)
    {
        return p.getEngineTree().getChildWithName (scene).getChildWithName ("MASTER");
    }

    // Stands in for a preset load: most of the sound changes at once.
    void loadCrunch (StateTestProcessor& p)
    {
        p.setPlain ("reactor", 80.0f);
        p.setPlain ("mix", 25.0f);
        p.setPlain ("msMode", 0.0f);
        p.setPlain ("multi", 1.0f);
        p.setPlain ("macro1", 0.5f);

        // Fetched after the parameters are set, since getEngineTree normalises the tree from the
        // reactor and multi values it finds at that moment.
        auto engine = p.getEngineTree();
        engine.setProperty ("edit", 1, nullptr);
        auto master = sceneMaster (p, "SCENE_E");
        master.setProperty ("order", "d1,c1", nullptr);
        master.setProperty ("d1Drive", 71.0, nullptr);
        juce::ValueTree band ("BAND");
        band.setProperty ("lo", 100.0, nullptr);
        band.setProperty ("hi", 900.0, nullptr);
        engine.getChildWithName ("SCENE_D").appendChild (band, nullptr);

        p.parameters.state.setProperty ("presetName", "Crunch", nullptr);
    }

    struct Sound
    {
        juce::ValueTree engine;
        std::vector<float> values; // every parameter, "oversample" too
        juce::String presetName;
    };

    Sound soundOf (StateTestProcessor& p)
    {
        // The copy matters: a ValueTree is a handle on shared data, so without it a sound taken
        // before a load would change along with the load.
        Sound s{p.getEngineTree().createCopy(), {}, p.parameters.state.getProperty ("presetName").toString()};

        for (auto* parameter : p.getParameters())
            s.values.push_back (parameter->getValue());

        return s;
    }

    void expectSameSound (const Sound& actual, const Sound& expected, const char* label)
    {
        EXPECT_TRUE (actual.engine.isEquivalentTo (expected.engine))
            << label << "\n"
            << actual.engine.toXmlString() << expected.engine.toXmlString();
        EXPECT_EQ (actual.values, expected.values) << label;
        EXPECT_EQ (actual.presetName, expected.presetName) << label;
    }

    // Gives the position in getParameters(), which is also the position in Sound::values, as
    // soundOf fills that in the same order. The processor's parameters are all
    // RangedAudioParameters, so the cast yields no null; -1 means that the id was not found.
    int oversampleIndex (StateTestProcessor& p)
    {
        for (int i = 0; i < p.getParameters().size(); ++i)
            if (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i])->paramID == "oversample")
                return i;

        return -1;
    }
} // namespace

TEST (SnapshotEdit, UndoAndRedoMoveBetweenTheSoundsBeforeAndAfterTheLoad)
{
    // Declared before the processor so that it is destroyed after it: JUCE's message system has to
    // outlive the parameters and their listeners.
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    p.setPlain ("reactor", -20.0f);
    p.parameters.state.setProperty ("presetName", "Init", nullptr);
    const auto before = soundOf (p);

    p.undoSession.performSnapshotEdit ([&] { loadCrunch (p); });
    const auto after = soundOf (p);

    ASSERT_EQ (countUndoSteps (p.undoManager), 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load preset");
    EXPECT_EQ (p.switchFadeRequests, 0);

    // "oversample" is no part of the step: it keeps what it has through undo and redo.
    p.setPlain ("oversample", 3.0f);
    const int os = oversampleIndex (p);
    ASSERT_GE (os, 0);

    auto expectedBefore = before;
    auto expectedAfter = after;
    // Both sounds were taken with oversample at its default, index 1 of 0 to 4, stored as 0.25. It
    // now stands at index 3, stored as 0.75, and undo and redo must leave that alone.
    expectedBefore.values[(size_t) os] = expectedAfter.values[(size_t) os] = p.param ("oversample").getValue();

    ASSERT_TRUE (p.undoManager.undo());
    expectSameSound (soundOf (p), expectedBefore, "after undo");
    // The fade request set in the processor's constructor raises this counter: the load asked for
    // no fade, while undo and redo ask for one each.
    EXPECT_EQ (p.switchFadeRequests, 1);

    ASSERT_TRUE (p.undoManager.redo());
    expectSameSound (soundOf (p), expectedAfter, "after redo");
    EXPECT_EQ (p.switchFadeRequests, 2);

    ASSERT_TRUE (p.undoManager.undo());
    expectSameSound (soundOf (p), expectedBefore, "after a second undo");
}

TEST (SnapshotEdit, LoadLeavesOnlyItsOwnStep)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    auto& mix = p.param ("mix");

    // Ten gestures take mix from 0.05 to 0.5, each to a new value, so each leaves a step for the
    // load to clear away.
    for (int i = 0; i < 10; ++i)
    {
        mix.beginChangeGesture();
        mix.setValueNotifyingHost (0.05f * (float) (i + 1));
        mix.endChangeGesture();
    }

    ASSERT_EQ (countUndoSteps (p.undoManager), 10);
    const float beforeLoads = mix.getValue();

    p.undoSession.performSnapshotEdit ([&] { loadCrunch (p); });
    EXPECT_EQ (countUndoSteps (p.undoManager), 1);

    const auto afterFirst = soundOf (p);
    p.undoSession.performSnapshotEdit ([&] { p.setPlain ("mix", 90.0f); });
    EXPECT_EQ (countUndoSteps (p.undoManager), 1);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ("Load preset"));

    // Undo goes back to the first load's result, and no further.
    ASSERT_TRUE (p.undoManager.undo());
    expectSameSound (soundOf (p), afterFirst, "undo of the second load");
    EXPECT_FALSE (p.undoManager.canUndo());
    // The gestures ended at 0.5, while the first load's mix of 25 is stored as 0.25.
    EXPECT_NE (mix.getValue(), beforeLoads);
}

TEST (SnapshotEdit, ApplyingASnapshotRecordsNoGesture)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    p.undoSession.performSnapshotEdit ([&] { loadCrunch (p); });

    // Attached after the load, so it sees only what the undo does: one jump of reactor from 80
    // back to 0, with no gesture around it.
    HostView host (p.param ("reactor"));
    ASSERT_TRUE (p.undoManager.undo());

    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (host.valueChanges, 1);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_TRUE (p.undoManager.canRedo());
}

TEST (SnapshotEdit, StateWithoutEngineTakesOnlyParametersAndName)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StateTestProcessor p;
    p.setPlain ("mix", 30.0f);
    p.parameters.state.setProperty ("presetName", "Kept", nullptr);
    const auto snapshot = Snapshot::capture (p.undoSession);

    ASSERT_TRUE (snapshot.engine.isValid());
    EXPECT_EQ (snapshot.presetName, "Kept");
    for (const auto& entry : snapshot.values)
        EXPECT_NE (entry.parameter->paramID, "oversample");

    p.setPlain ("mix", 80.0f);
    // From here on the test must not call getEngineTree, which would append a new ENGINE and hide
    // whether apply had left it out.
    p.parameters.state.removeChild (p.parameters.state.getChildWithName ("ENGINE"), nullptr);
    p.parameters.state.setProperty ("presetName", "Other", nullptr);

    Snapshot::apply (p.undoSession, snapshot);

    // Near rather than equal, because mix passes through its 0 to 1 form on the way.
    EXPECT_NEAR (p.raw ("mix"), 30.0f, 1.0e-4f);
    EXPECT_EQ (p.parameters.state.getProperty ("presetName").toString(), "Kept");
    EXPECT_FALSE (p.parameters.state.getChildWithName ("ENGINE").isValid());
}

} // namespace kolvaray
