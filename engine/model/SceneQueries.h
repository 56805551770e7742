#pragma once

#include "SceneRecord.h"

#include <cstdint>

namespace kolvaray
{

// True when the channel leaves its input untouched: it is off, or its gain is exactly 0 dB
// (NaN is not), every real module in it is bypassed, and its "gain" link, if any, stays at
// 0 dB with no macro depth. links may be null (no links).
bool isChannelNeutral (const ChannelRecord& channel, const ParamLinkList* links) noexcept;

// Largest per-band sum of the latencies of the slots that report one; bands that are off count 0.
std::int32_t maxBandLatency (const SceneRecord& scene, std::int32_t limiterLatency, std::int32_t distLatency,
                             std::int32_t ampLatency) noexcept;

// Any slot of the MASTER or of a stored band takes short steps while the eye moves.
bool anySlotTakesShortEyeSteps (const SceneRecord& scene) noexcept;

// The scene changes nothing: no core and only neutral channels (bands unsoloed and unmuted).
bool sceneIsTransparent (const SceneRecord& scene) noexcept;

// The MASTER chain ends in a fully wet LIMITER that nothing after it (core, channel mix or gain,
// macros) can raise.
bool masterChainEndsInLimiter (const SceneRecord& scene) noexcept;

} // namespace kolvaray
