/*
 * Keeps one sound in memory to exchange with the live one, and turns that store into a ValueTree
 * and back. write() and read() mirror each other: the slot carries the preset name, one property
 * per parameter id and a copy of the engine tree. swap() moves the live sound in and the stored
 * one out through Snapshot. The flag valid follows the engine tree, and it decides whether write()
 * yields a tree and whether swap() changes the live sound.
 */
#include "ABStore.h"

#include <cmath>
#include <limits>

namespace kolvaray
{

namespace
{
    const juce::Identifier abType{"AB"};
    const juce::Identifier slotType{"SLOT"};
    const juce::Identifier engineType{"ENGINE"};
    const juce::Identifier activeId{"active"};
    const juce::Identifier presetNameId{"presetName"};

    // A value the store could not write back, or hand to the parameter, as a number: NaN, an infinity, or
    // beyond a float, becomes the parameter's default.
    float storedValue (const juce::var& property, const juce::RangedAudioParameter& parameter)
    {
        const auto value = static_cast<double> (property);

        // 1e39 is finite as a double but above the float maximum of about 3.4e38, and casting it
        // to float would be undefined, so the range is tested before the cast.
        if (std::isfinite (value) && std::abs (value) <= std::numeric_limits<float>::max())
            return static_cast<float> (value);

        return juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    }
} // namespace

AbSlots::AbSlots (undo::Session* owner) : session (owner) {}

juce::ValueTree AbSlots::write() const
{
    if (!valid)
        return {};

    juce::ValueTree ab (abType);
    juce::ValueTree slot (slotType);

    ab.setProperty (activeId, active, nullptr);
    slot.setProperty (presetNameId, stored.presetName, nullptr);

    for (const auto& entry : stored.values)
        if (entry.parameter != nullptr)
            slot.setProperty (entry.parameter->paramID, static_cast<double> (entry.value), nullptr);

    if (stored.engine.isValid())
        slot.appendChild (stored.engine.createCopy(), nullptr);

    ab.appendChild (slot, nullptr);
    return ab;
}

void AbSlots::read (const juce::ValueTree& ab)
{
    // Emptied first, so that the early return below leaves no part of the previous content.
    stored = {};
    valid = false;
    active = 0;

    const auto slot = ab.isValid() ? ab.getChildWithName (slotType) : juce::ValueTree();

    if (!slot.isValid())
        return;

    active = juce::jlimit (0, 1, static_cast<int> (ab.getProperty (activeId, 0)));

    const auto engine = slot.getChildWithName (engineType);

    if (engine.isValid())
        stored.engine = engine.createCopy();

    stored.presetName = slot.getProperty (presetNameId).toString();

    if (session != nullptr)
    {
        for (auto* parameter : session->getParameterState().processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr || ranged->paramID.isEmpty())
                continue;

            const juce::Identifier id (ranged->paramID);

            if (slot.hasProperty (id))
                stored.values.push_back ({ranged, storedValue (slot.getProperty (id), *ranged)});
        }
    }

    valid = stored.engine.isValid();
}

void AbSlots::swap()
{
    if (session == nullptr)
        return;

    // Captured before apply() overwrites the live state; taken later, it would hold the stored
    // sound and the old live one would be lost.
    auto live = Snapshot::capture (*session);

    if (valid)
    {
        session->requestSwitchFade();
        Snapshot::apply (*session, stored);
        session->getUndoManager().clearUndoHistory();
    }

    stored = std::move (live);
    valid = stored.engine.isValid();
    active = 1 - active;
}

} // namespace kolvaray
