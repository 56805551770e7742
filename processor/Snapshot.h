#pragma once

#include "UndoSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace kolvaray
{

struct ParamValue
{
    juce::RangedAudioParameter* parameter = nullptr;
    float value = 0.0f; // normalised, 0..1
};

// The sound of a processor at one moment: its ENGINE tree, its host parameters but "oversample", and
// the preset name. Copies share the engine tree, which is never edited after capture.
struct Snapshot
{
    juce::ValueTree engine; // invalid when the state had no ENGINE child
    std::vector<ParamValue> values;
    juce::String presetName;

    static Snapshot capture (undo::Session& session);

    // Puts the snapshot's state into the session's processor, without undo and without recording
    // gestures. The processor hears the changes through its listeners and syncs the engine itself.
    static void apply (undo::Session& session, const Snapshot& snapshot);
};

namespace undo
{

    class Session::SnapshotAction : public juce::UndoableAction
    {
    public:
        SnapshotAction (Session& session, Snapshot before, Snapshot after);

        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 400; }

    private:
        Session* session;
        Snapshot before;
        Snapshot after;
        bool skipFirst = true;
    };

} // namespace undo
} // namespace kolvaray
