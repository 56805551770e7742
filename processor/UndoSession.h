#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

namespace kolvaray
{

struct Snapshot;

namespace undo
{

    // Decides how the edits of one processor become undo history: tree edits through
    // undoManagerForEdit, host parameter gestures as ParamActions, preset loads as one SnapshotAction.
    // Every session registers itself process-wide, so an edited tree leads back to its processor.
    class Session : private juce::AudioProcessorParameter::Listener
    {
    public:
        class ParamAction;
        class SnapshotAction;

        // Where undoManagerForEdit reads the time and the mouse; the default reads JUCE's millisecond
        // counter and the desktop's main mouse source. Tests drive it by hand.
        struct InputClock
        {
            std::function<juce::uint32()> now;
            std::function<juce::int64()> lastMouseDownTime;
            std::function<bool()> anyButtonHeld;
        };

        static InputClock systemClock();

        Session (juce::AudioProcessorValueTreeState& parameterState, juce::UndoManager& undoManager);
        ~Session() override;

        juce::AudioProcessorValueTreeState& getParameterState() const noexcept { return *parameterState; }
        juce::UndoManager& getUndoManager() const noexcept { return *undoManager; }

        // Opens a new, unnamed transaction and stamps the edit time.
        void beginGesture();

        // Runs the change as the one undoable step "Load preset"; the change must be set.
        void performSnapshotEdit (const std::function<void()>& change);

        // The processor's switch-fade request: called before undo or redo puts a snapshot back, so the
        // swap of the whole sound fades as a preset load does.
        void setSwitchFadeRequest (std::function<void()> request) { switchFadeRequest = std::move (request); }
        void requestSwitchFade() const;

        void setInputClock (InputClock newClock);

        bool isApplying() const noexcept { return applying; }

        // Process-wide list of live sessions, guarded by registryLock.
        static std::vector<Session*>& registry();
        static juce::CriticalSection& registryLock();

    private:
        friend struct kolvaray::Snapshot;
        friend juce::UndoManager* undoManagerForEdit (const juce::ValueTree& tree);

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

        // Sets a value as an ordinary host gesture that the session does not record again.
        void applyValue (juce::RangedAudioParameter& parameter, float normalisedValue);

        juce::AudioProcessorValueTreeState* parameterState;
        juce::UndoManager* undoManager;
        std::vector<juce::RangedAudioParameter*> watched;
        std::map<juce::RangedAudioParameter*, float> gestureStarts;
        juce::int64 lastMouseDownTime = 0;
        juce::uint32 lastEditTime = 0;
        bool applying = false;
        InputClock clock = systemClock();
        std::function<void()> switchFadeRequest;

        JUCE_DECLARE_NON_COPYABLE (Session)
    };

    class Session::ParamAction : public juce::UndoableAction
    {
    public:
        ParamAction (Session& session, juce::RangedAudioParameter& parameter, float oldValue, float newValue);

        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 4; }

    private:
        Session* session;
        juce::RangedAudioParameter* parameter;
        float oldValue;
        float newValue;
        bool skipFirst = true;
    };

    // The session whose parameter state holds the tree (any node of it), or null.
    Session* findSession (const juce::ValueTree& tree);

    // Call once right before each edit of a state tree and hand the result to that edit. Opens a new
    // transaction unless the edit continues the current mouse gesture; null for a tree no processor owns.
    juce::UndoManager* undoManagerForEdit (const juce::ValueTree& tree);

    // Gestures on these parameters never become undo steps.
    bool isUnrecordedParameter (const juce::String& parameterId);

    // Equal within the smallest normal float or one float epsilon of the larger magnitude; values that
    // are not finite match only exactly.
    bool valuesMatch (float a, float b) noexcept;

    // Two edits without a new press join one transaction when at most this far apart.
    constexpr juce::uint32 kGestureWindowMs = 400;

} // namespace undo
} // namespace kolvaray
