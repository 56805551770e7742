/*
 * Groups the edits of a processor into undo transactions. A parameter gesture stores its starting
 * value and, at its end, becomes a ParamAction if the value moved. A tree edit asks
 * undoManagerForEdit, which climbs to the root, finds the owning session in the process-wide list
 * and opens a new transaction unless the edit continues the last one. Actions hold plain pointers
 * to session and parameter, so both must still exist when an undo or redo runs.
 */
#include "UndoSession.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolvaray::undo
{

namespace
{
    juce::int64 mainMouseDownTime()
    {
        const auto& sources = juce::Desktop::getInstance().getMouseSources();

        for (const auto& source : sources)
            if (source.getType() == juce::MouseInputSource::InputSourceType::mouse)
                return source.getLastMouseDownTime().toMilliseconds();

        // Without a mouse source the first source stands in; with no source at all the time is 0.
        return sources.isEmpty() ? 0 : sources.getReference (0).getLastMouseDownTime().toMilliseconds();
    }
} // namespace

bool isUnrecordedParameter (const juce::String& parameterId)
{
    return parameterId == "oversample" || parameterId == "msMode" || parameterId == "multi";
}

bool valuesMatch (float a, float b) noexcept
{
    // Subtracting two equal infinities gives NaN, so they need a direct comparison; a NaN matches
    // nothing, not even itself.
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;

    const float difference = std::abs (a - b);
    // The absolute limit serves values around zero, where the relative one shrinks to nothing.
    // Near 1.0 the relative limit is about 1.2e-7.
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

Session::InputClock Session::systemClock()
{
    return {[] { return juce::Time::getMillisecondCounter(); }, [] { return mainMouseDownTime(); },
            [] { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }};
}

std::vector<Session*>& Session::registry()
{
    static std::vector<Session*> sessions;
    return sessions;
}

juce::CriticalSection& Session::registryLock()
{
    static juce::CriticalSection lock;
    return lock;
}

Session::Session (juce::AudioProcessorValueTreeState& state, juce::UndoManager& manager)
    : parameterState (&state), undoManager (&manager)
{
    {
        const juce::ScopedLock lock (registryLock());
        registry().push_back (this);
    }

    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || isUnrecordedParameter (ranged->paramID))
            continue;

        // Kept in watched so that the destructor removes the listener from the same parameters.
        ranged->addListener (this);
        watched.push_back (ranged);
    }
}

Session::~Session()
{
    for (auto* parameter : watched)
        parameter->removeListener (this);

    const juce::ScopedLock lock (registryLock());
    auto& sessions = registry();
    sessions.erase (std::remove (sessions.begin(), sessions.end(), this), sessions.end());
}

void Session::setInputClock (InputClock newClock)
{
    clock = std::move (newClock);
}

void Session::requestSwitchFade() const
{
    if (switchFadeRequest)
        switchFadeRequest();
}

void Session::beginGesture()
{
    undoManager->beginNewTransaction();
    lastEditTime = clock.now();
}

void Session::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // applyValue sends a full gesture of its own, which would otherwise become a new step during
    // undo or redo.
    if (applying)
        return;

    const auto& parameters = parameterState->processor.getParameters();

    if (!juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[parameterIndex]);

    if (parameter == nullptr)
        return;

    if (gestureIsStarting)
    {
        // Keyed by parameter, so overlapping gestures each keep their own start.
        gestureStarts[parameter] = parameter->getValue();
        beginGesture();
        return;
    }

    const auto entry = gestureStarts.find (parameter);

    // An end without a stored start has no old value to return to, so it records nothing.
    if (entry == gestureStarts.end())
        return;

    const float startValue = entry->second;
    const float endValue = parameter->getValue();
    gestureStarts.erase (entry);

    if (valuesMatch (startValue, endValue))
        return;

    // A drag from 0.25 to 0.75 leaves one action with these two values, however many lay between.
    undoManager->perform (new ParamAction (*this, *parameter, startValue, endValue));
}

void Session::applyValue (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    const juce::ScopedValueSetter<bool> applyingNow (applying, true);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

Session::ParamAction::ParamAction (Session& owner, juce::RangedAudioParameter& param, float before, float after)
    : session (&owner), parameter (&param), oldValue (before), newValue (after)
{
}

bool Session::ParamAction::perform()
{
    // The gesture has already set the value when the action is first performed, so only a redo
    // applies it.
    if (skipFirst)
    {
        skipFirst = false;
        return true;
    }

    session->applyValue (*parameter, newValue);
    return true;
}

bool Session::ParamAction::undo()
{
    session->applyValue (*parameter, oldValue);
    return true;
}

Session* findSession (const juce::ValueTree& tree)
{
    auto root = tree;

    while (root.getParent().isValid())
        root = root.getParent();

    // An invalid tree would compare equal to a session whose state is invalid too.
    if (!root.isValid())
        return nullptr;

    const juce::ScopedLock lock (Session::registryLock());

    // This compares node identity, not content, so two processors with identical states stay
    // distinct.
    for (auto* session : Session::registry())
        if (session->getParameterState().state == root)
            return session;

    return nullptr;
}

juce::UndoManager* undoManagerForEdit (const juce::ValueTree& tree)
{
    auto* session = findSession (tree);

    if (session == nullptr)
        return nullptr;

    const juce::uint32 now = session->clock.now();
    const juce::int64 down = session->clock.lastMouseDownTime();
    const bool held = session->clock.anyButtonHeld();

    // While a button is held, edits under the same press join even after a long pause. Without
    // one, edits 300 ms apart join and edits 500 ms apart do not. The unsigned subtraction
    // survives the counter's wrap: from 4294967200 to 104 is 200 ms.
    const bool continues =
        down == session->lastMouseDownTime && (held || now - session->lastEditTime <= kGestureWindowMs);

    if (!continues)
        session->undoManager->beginNewTransaction();

    // Stamped for joined edits too, so the window slides: wheel steps every 300 ms remain one
    // transaction however long they go on.
    session->lastMouseDownTime = down;
    session->lastEditTime = now;
    return session->undoManager;
}

} // namespace kolvaray::undo
