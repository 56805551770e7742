/*
 * Declares the module that maps a slot's parameters onto a PhaserCore. The enumerators are
 * positions in slot.params, and the cached mode and stage choice are compared with the slot to
 * tell when the structure has to change.
 */
#pragma once

#include "PhaserCore.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

#include <cstdint>

namespace kolvaray
{

// PHASER: the phaser core on the slot's parameters, mixed inside the module. Mode and stage count
// change only through configure, so a change while the phaser sounds goes through the chain's glide.
// Meter: the live sweep frequency in Hz.
class PhaserDsp final : public ComponentDsp
{
public:
    // These values index slot.params directly, so their order must follow the PHASER's parameter
    // table; the static_assert below stops the build when a position and its row name disagree.
    enum Param : int
    {
        modeParam = 0,
        stagesParam,
        shapeParam,
        directionParam,
        rateParam,
        centreParam,
        depthParam,
        feedbackParam,
        spreadParam,
        mixParam,
        attackParam,
        releaseParam
    };
    static_assert (namesEveryRow (moduleParams::phaser, {{modeParam, "Mode"},
                                                         {stagesParam, "Stages"},
                                                         {shapeParam, "Shape"},
                                                         {directionParam, "Dir"},
                                                         {rateParam, "Rate"},
                                                         {centreParam, "Freq"},
                                                         {depthParam, "Depth"},
                                                         {feedbackParam, "Fb"},
                                                         {spreadParam, "Spread"},
                                                         {mixParam, "Mix"},
                                                         {attackParam, "Atk"},
                                                         {releaseParam, "Rel"}}),
                   "the positions must name the rows of the PHASER's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    bool needsGlide (const SlotRecord& slot) override;
    void applyStructural (const SlotRecord& slot) override;
    void applyStructuralIfSilent (const SlotRecord& slot) override;
    float getMeter() override;

    // Discards the filter state of the sections, so a call while the phaser sounds would be heard
    // as a break.
    void configure (const SlotRecord& slot) noexcept;
    bool structureDiffers (const SlotRecord& slot) const noexcept;

    PhaserCore core;
    float meter = 0.0f;
    // The choices the core is running on, not necessarily those now in the slot.
    std::int32_t mode = 0;
    std::int32_t stageChoice = 0;
    // Cleared by reset, which makes the next process call configure again from the slot even if
    // its choices are unchanged.
    bool configured = false;
};

} // namespace kolvaray
