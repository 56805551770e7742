/*
 * Runs the phaser core on a slot's parameters, keeping its own copy of the mode and stage choice.
 * Each block takes the continuous parameters fresh from the slot, but mode and stages from that
 * copy, so a changed choice is not heard until configure stores it. The first non-empty block also
 * sets up the core's coefficients before audio enters it.
 */
#include "PhaserDsp.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

void PhaserDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void PhaserDsp::reset()
{
    core.reset();
    configured = false;
    ComponentDsp::reset();
}

// Commits the slot's mode and stage choice. The sections are cleared because their state belongs
// to the previous chain; choice 2 means 6 stages, so the code becomes 6, or 106 in BARBER.
void PhaserDsp::configure (const SlotRecord& slot) noexcept
{
    mode = (std::int32_t) slot.params[modeParam];
    stageChoice = (std::int32_t) slot.params[stagesParam];
    configured = true;
    core.clearSections();
    core.stageCode = phaserStageCount ((float) stageChoice) + (mode == PhaserMode::barber ? 100 : 0);
}

bool PhaserDsp::structureDiffers (const SlotRecord& slot) const noexcept
{
    return (std::int32_t) slot.params[modeParam] != mode || (std::int32_t) slot.params[stagesParam] != stageChoice;
}

void PhaserDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext&)
{
    if (!configured)
        configure (slot);

    PhaserSettings settings;
    settings.mode = mode;
    settings.stages = phaserStageCount ((float) stageChoice);
    settings.shape = (std::int32_t) slot.params[shapeParam];
    settings.direction = (std::int32_t) slot.params[directionParam];
    settings.rate = slot.params[rateParam];
    settings.centre = slot.params[centreParam];
    settings.depth = slot.params[depthParam];
    settings.feedback = slot.params[feedbackParam];
    settings.spread = slot.params[spreadParam];
    settings.mix = slot.params[mixParam];
    settings.attack = slot.params[attackParam];
    settings.release = slot.params[releaseParam];
    settings.normalisedSections = slot.behaviour.phaserNormalisedSections;

    const int channels = std::min (2, block.getNumChannels());
    const int n = block.getNumSamples();
    if (channels > 0 && n > 0)
    {
        const float m = std::clamp (settings.mix, 0.0f, 1.0f);
        // A negative smoothedMix means no mix has been taken yet, so the first block starts at the
        // target without a ramp.
        if (core.smoothedMix < 0.0f)
            core.smoothedMix = m;

        const std::int32_t code = std::clamp (settings.stages, 2, 12) + (mode == PhaserMode::barber ? 100 : 0);
        if (!core.initialised)
        {
            // The stage code must be set before updateControl, and snapCoefficients must follow it
            // to start from the fresh targets.
            core.stageCode = code;
            core.updateControl (settings);
            core.snapCoefficients();
            core.initialised = true;
        }

        if (core.stageCode >= 100)
            core.processBlockBarber (block, n, channels, settings);
        else
            core.processBlock (block, n, channels, settings);
    }

    meter.store (std::exp2 (core.liveLog2Frequency), std::memory_order_relaxed);
}

// Asks for a glide only when a structural change would be heard; at zero mix it is not needed.
bool PhaserDsp::needsGlide (const SlotRecord& slot)
{
    if (configured && !structureDiffers (slot))
        return false;
    return slot.params[mixParam] > 0.0f;
}

void PhaserDsp::applyStructural (const SlotRecord& slot)
{
    if (!configured || structureDiffers (slot))
        configure (slot);
}

// At zero mix the switch is made at once, since clearing the sections is then inaudible.
void PhaserDsp::applyStructuralIfSilent (const SlotRecord& slot)
{
    if (structureDiffers (slot) && slot.params[mixParam] <= 0.0f)
        configure (slot);
}

float PhaserDsp::getMeter()
{
    return meter.load (std::memory_order_relaxed);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<PhaserDsp>();

} // namespace kolvaray
