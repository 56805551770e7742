/*
 * Runs the filter core on a slot's parameters while holding back the three choices that shape its
 * structure: response, slope and character. process passes the held copies rather than the slot's
 * values, so a changed choice has no effect until configure takes it over. needsGlide tells the
 * chain whether such a change would be heard, and the two apply methods call configure. After a
 * reset, the first process or applyStructural call configures at once.
 */
#include "FilterDsp.h"

#include "dsp/base/ModuleCreation.h"

namespace kolvaray
{

void FilterDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void FilterDsp::reset()
{
    core.reset();
    meter.store (core.liveCutoff, std::memory_order_relaxed);
    // The held choices count as unset from here, so the next block takes the slot's without
    // waiting for a glide.
    configured = false;
    ComponentDsp::reset();
}

void FilterDsp::configure (const SlotRecord& slot) noexcept
{
    mode = (std::int32_t) slot.params[modeParam];
    slope = (std::int32_t) slot.params[slopeParam];
    character = (std::int32_t) slot.params[characterParam];
    configured = true;
    // Filter memory gathered under the previous structure must not carry into the new one, and its
    // coefficients no longer count as present.
    core.clearSvfStates();
    core.clearCharacterStates();
    core.hasCoefficients = false;
}

bool FilterDsp::structureDiffers (const SlotRecord& slot) const noexcept
{
    if ((std::int32_t) slot.params[characterParam] != character)
        return true;
    // FORMANT ignores the response, and only the SVF has a slope.
    if (character != FilterCharacter::formant && (std::int32_t) slot.params[modeParam] != mode)
        return true;
    // A choice the current character ignores may drift from its held copy. configure reads all
    // three again, so a later change of character picks it up.
    return character == FilterCharacter::svf && (std::int32_t) slot.params[slopeParam] != slope;
}

void FilterDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext&)
{
    if (!configured)
        configure (slot);

    FilterSettings settings;
    settings.mode = mode;
    settings.slope = slope;
    settings.character = character;
    settings.cutoff = slot.params[cutoffParam];
    settings.storedCutoff = slot.params[storedCutoffPlace];
    settings.resonance = slot.params[resonanceParam];
    settings.drive = slot.params[driveParam];
    settings.envelopeAmount = slot.params[envelopeParam];
    settings.attack = slot.params[attackParam];
    settings.release = slot.params[releaseParam];
    settings.mix = slot.params[mixParam];
    settings.exponentialResonance = slot.behaviour.filterExponentialResonance;
    settings.summedEnvelope = slot.behaviour.filterSummedEnvelope;
    core.process (block, settings);

    meter.store (core.liveCutoff, std::memory_order_relaxed);
}

bool FilterDsp::needsGlide (const SlotRecord& slot)
{
    if (configured && !structureDiffers (slot))
        return false;
    // At zero mix the change can't be heard. applyStructuralIfSilent uses the same limit, so it
    // takes over what is turned down here.
    return slot.params[mixParam] > 0.0f;
}

void FilterDsp::applyStructural (const SlotRecord& slot)
{
    if (!configured || structureDiffers (slot))
        configure (slot);
}

void FilterDsp::applyStructuralIfSilent (const SlotRecord& slot)
{
    if (structureDiffers (slot) && slot.params[mixParam] <= 0.0f)
        configure (slot);
}

float FilterDsp::getMeter()
{
    return meter.load (std::memory_order_relaxed);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<FilterDsp>();

} // namespace kolvaray
