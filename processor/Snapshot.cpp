/*
 * Copies a processor's sound out and back, and makes a preset load one undo step from two such
 * copies. performSnapshotEdit captures the state, runs the change, captures again and gives both
 * snapshots to a SnapshotAction; undo applies the first and redo the second. Applying bypasses the
 * undo manager, so it adds nothing to the history.
 */
#include "Snapshot.h"

#include <cmath>

namespace kolvaray
{

namespace
{
    const juce::Identifier engineType{"ENGINE"};
    const juce::Identifier presetNameId{"presetName"};
} // namespace

Snapshot Snapshot::capture (undo::Session& session)
{
    const auto& state = session.getParameterState().state;
    Snapshot snapshot;

    const auto liveEngine = state.getChildWithName (engineType);

    // A ValueTree is a shared handle, so without a deep copy the snapshot would follow later
    // edits.
    if (liveEngine.isValid())
        snapshot.engine = liveEngine.createCopy();

    for (auto* parameter : session.getParameterState().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID != "oversample")
                snapshot.values.push_back ({ranged, ranged->getValue()});

    snapshot.presetName = state.getProperty (presetNameId).toString();
    return snapshot;
}

void Snapshot::apply (undo::Session& session, const Snapshot& snapshot)
{
    // While this is set, the session ignores parameter gestures.
    const juce::ScopedValueSetter<bool> applyingNow (session.applying, true);
    auto& state = session.getParameterState().state;

    auto liveEngine = state.getChildWithName (engineType);

    if (liveEngine.isValid())
    {
        // The node is emptied and refilled, not replaced, so handles to it stay attached to the
        // live state.
        liveEngine.removeAllProperties (nullptr);
        liveEngine.removeAllChildren (nullptr);

        if (snapshot.engine.isValid())
        {
            for (int i = 0; i < snapshot.engine.getNumProperties(); ++i)
            {
                const auto name = snapshot.engine.getPropertyName (i);
                liveEngine.setProperty (name, snapshot.engine.getProperty (name), nullptr);
            }

            // A node can have just one parent, and the snapshot must stay whole for the next undo
            // or redo.
            for (const auto& child : snapshot.engine)
                liveEngine.appendChild (child.createCopy(), nullptr);
        }
    }

    // Captured values are always finite and in range; a slot read back from a stored state may not be.
    for (const auto& entry : snapshot.values)
        if (entry.parameter != nullptr && std::isfinite (entry.value))
            entry.parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, entry.value));

    state.setProperty (presetNameId, snapshot.presetName, nullptr);
}

namespace undo
{

    Session::SnapshotAction::SnapshotAction (Session& owner, Snapshot stateBefore, Snapshot stateAfter)
        : session (&owner), before (std::move (stateBefore)), after (std::move (stateAfter))
    {
    }

    bool Session::SnapshotAction::perform()
    {
        // The undo manager calls perform as soon as it receives the action, when the change has
        // already run; later calls are redos.
        if (skipFirst)
        {
            skipFirst = false;
            return true;
        }

        session->requestSwitchFade();
        Snapshot::apply (*session, after);
        return true;
    }

    bool Session::SnapshotAction::undo()
    {
        session->requestSwitchFade();
        Snapshot::apply (*session, before);
        return true;
    }

    void Session::performSnapshotEdit (const std::function<void()>& change)
    {
        jassert (change != nullptr);

        if (change == nullptr)
            return;

        auto before = Snapshot::capture (*this);
        change();
        auto after = Snapshot::capture (*this);

        // Clearing must come before perform, or the new step would go too. It also drops whatever
        // the change itself recorded.
        undoManager->clearUndoHistory();
        undoManager->beginNewTransaction ("Load preset");
        undoManager->perform (new SnapshotAction (*this, std::move (before), std::move (after)));
    }

} // namespace undo
} // namespace kolvaray
