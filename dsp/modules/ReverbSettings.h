#pragma once

#include "dsp/modules/RoomModel.h"
#include "engine/model/ModuleKinds.h"
#include "engine/model/SlotRecords.h"

#include <cstdint>

namespace kolvaray
{

// Parameter places of the REVERB slot.
namespace ReverbParam
{
    enum : int
    {
        size = 0,
        decay,
        preDelay,
        damp,
        lowCut,
        mix,
        width,
        early,
        model,
        dist,
        dim,
        direct,
        rev,
        balance,
        link,
        density,
        lfHz,
        lfRatio,
        hfHz,
        hfRatio,
        shelfHz,
        shelf,
        absorb
    };
}

static_assert (namesEveryRow (moduleParams::reverb,
                              {{ReverbParam::size, "Size"},       {ReverbParam::decay, "Decay"},
                               {ReverbParam::preDelay, "Pre"},    {ReverbParam::damp, "Damp"},
                               {ReverbParam::lowCut, "LowCut"},   {ReverbParam::mix, "Mix"},
                               {ReverbParam::width, "Width"},     {ReverbParam::early, "Early"},
                               {ReverbParam::model, "Model"},     {ReverbParam::dist, "Dist"},
                               {ReverbParam::dim, "Dim"},         {ReverbParam::direct, "Direct"},
                               {ReverbParam::rev, "Rev"},         {ReverbParam::balance, "Bal"},
                               {ReverbParam::link, "Link"},       {ReverbParam::density, "Dens"},
                               {ReverbParam::lfHz, "LfHz"},       {ReverbParam::lfRatio, "LfRatio"},
                               {ReverbParam::hfHz, "HfHz"},       {ReverbParam::hfRatio, "HfRatio"},
                               {ReverbParam::shelfHz, "ShelfHz"}, {ReverbParam::shelf, "Shelf"},
                               {ReverbParam::absorb, "Absorb"}}),
               "the positions must name the rows of the REVERB's parameter table");

// What REVERB reads from its slot once per block.
struct ReverbSettings
{
    float size = 0.5f;
    float decay = 0.5f;
    float damp = 0.5f;
    float preDelayMs = 0.0f;
    float lowCut = 20.0f; // Hz
    float mix = 0.3f;
    float width = 1.0f;
    float earlyGain = 1.0f; // linear, from the EARLY level
    std::int32_t model = 0; // 0 algorithmic, 1 shoebox room, 2 measured room
    RoomParams room{};      // filled only for the room engines
};

// EARLY level to a gain: 0 at or below -24 dB and exactly 1 at 0 dB.
float earlyLevelToGain (float dB) noexcept;

// Also read on the message thread by the tail estimate and the REVERB cards.
ReverbSettings makeReverbSettings (const SlotRecord& slot) noexcept;

} // namespace kolvaray
