/*
 * Answers questions about a finished scene record without changing it. isChannelNeutral is the
 * base of sceneIsTransparent, which applies it to the master and, in a multi scene, to the bands.
 * The yes/no tests on amounts are written so that a NaN gives the answer false, the one that
 * claims less about the scene.
 */
#include "SceneQueries.h"

#include "ModuleKinds.h"

#include <algorithm>

namespace kolvaray
{
namespace
{
    constexpr int limiterMixParam = 3;
    static_assert (namesRows (moduleParams::limiter, {{limiterMixParam, "Mix"}}));
    constexpr std::uint16_t channelMixIndex = 0;
    constexpr std::uint16_t channelGainIndex = 1;
    // A link with this slot position addresses the channel itself; its catalogue index then picks
    // the mix (0) or the gain (1).
    constexpr std::uint8_t channelPosition = 255;

    bool hasMacroDepth (const ParamLink& link) noexcept
    {
        // Negative depths count too, since a macro can move the value either way.
        return std::any_of (std::begin (link.macroDepth), std::end (link.macroDepth),
                            [] (float depth) { return depth != 0.0f; });
    }

    bool isChannelLink (const ParamLink& link, std::uint16_t catalogIndex) noexcept
    {
        return link.slotPosition == channelPosition && link.catalogIndex == catalogIndex;
    }
} // namespace

bool isChannelNeutral (const ChannelRecord& channel, const ParamLinkList* links) noexcept
{
    // Tested first, as the gain, slots and links of a channel that is off have no say.
    if (!channel.on)
        return true;

    if (channel.gainDb != 0.0f)
        return false;

    for (int i = 0; i < channel.slotCount; ++i)
    {
        const auto& slot = channel.slots[i];

        if (getModuleTypeInfo (slot.typeId).isModule && !slot.bypassed)
            return false;
    }

    // The mix link does not matter: with no active module the wet signal is the dry one.
    if (links != nullptr)
    {
        for (int i = 0; i < links->count; ++i)
        {
            const auto& link = links->links[i];

            // Both ends have to be 0: a link from 0 to 6 fails even while the stored gain is 0 dB.
            if (isChannelLink (link, channelGainIndex) &&
                (link.startValue != 0.0f || link.endValue != 0.0f || hasMacroDepth (link)))
                return false;
        }
    }

    return true;
}

std::int32_t maxBandLatency (const SceneRecord& scene, std::int32_t limiterLatency, std::int32_t distLatency,
                             std::int32_t ampLatency) noexcept
{
    std::int32_t largest = 0;

    for (int b = 0; b < scene.bandCount; ++b)
    {
        const auto& channel = scene.bands[b].channel;

        if (!channel.on)
            continue;

        std::int32_t sum = 0;

        for (int i = 0; i < channel.slotCount; ++i)
        {
            const auto& slot = channel.slots[i];

            // Bypassed slots are counted as well, because a compensated DISTORT or AMP delays its
            // bypassed signal too.
            if (slot.typeId == ModuleType::limiter)
                sum += limiterLatency;
            else if (slot.typeId == ModuleType::distort && slot.behaviour.latencyCompensated)
                sum += distLatency;
            else if (slot.typeId == ModuleType::amp && slot.behaviour.latencyCompensated)
                sum += ampLatency;
        }

        // Slots in a band run in series and add up, while bands run side by side. With 64 for the
        // LIMITER and 30 for a compensated DISTORT, a band holding both gives 94 and one with the
        // LIMITER alone 64, so the result is 94.
        largest = std::max (largest, sum);
    }

    return largest;
}

bool anySlotTakesShortEyeSteps (const SceneRecord& scene) noexcept
{
    const auto channelTakesThem = [] (const ChannelRecord& channel)
    {
        for (int i = 0; i < channel.slotCount; ++i)
            if (channel.slots[i].behaviour.shortEyeSteps)
                return true;

        return false;
    };

    if (channelTakesThem (scene.master))
        return true;

    for (int b = 0; b < scene.bandCount; ++b)
        if (channelTakesThem (scene.bands[b].channel))
            return true;

    return false;
}

bool sceneIsTransparent (const SceneRecord& scene) noexcept
{
    if (!(scene.coreAmount <= 0.0f) || !isChannelNeutral (scene.master, &scene.masterLinks))
        return false;

    if (scene.multi)
    {
        for (int b = 0; b < scene.bandCount; ++b)
        {
            const auto& band = scene.bands[b];

            // Solo and mute change what is heard even when each band on its own is neutral.
            if (band.channel.solo || band.channel.mute || !isChannelNeutral (band.channel, &band.links))
                return false;
        }
    }

    return true;
}

bool masterChainEndsInLimiter (const SceneRecord& scene) noexcept
{
    const auto& master = scene.master;

    if (!(scene.coreAmount <= 0.0f) || !master.on)
        return false;

    int last = master.slotCount - 1;

    // Bypassed slots at the end do not hide the LIMITER: with a LIMITER in slot 0 and a bypassed
    // EQ in slot 1, last goes from 1 to 0.
    while (last >= 0 && master.slots[last].bypassed)
        --last;

    if (last < 0)
        return false;

    const auto& limiter = master.slots[last];

    if (limiter.typeId != ModuleType::limiter || !(limiter.params[limiterMixParam] >= 1.0f))
        return false;

    // A mix below 1 would let unlimited dry signal past the LIMITER, and a gain above 0 dB would
    // lift its output.
    if (!(master.mix >= 1.0f) || !(master.gainDb <= 0.0f))
        return false;

    for (int i = 0; i < scene.masterLinks.count; ++i)
    {
        const auto& link = scene.masterLinks.links[i];

        // Links to slots ahead of the LIMITER only change what goes into it.
        if (link.slotPosition != last && link.slotPosition != channelPosition)
            continue;

        if (hasMacroDepth (link))
            return false;

        if (isChannelLink (link, channelMixIndex) && !(link.startValue >= 1.0f && link.endValue >= 1.0f))
            return false;

        if (isChannelLink (link, channelGainIndex) && !(link.startValue <= 0.0f && link.endValue <= 0.0f))
            return false;
    }

    return true;
}

} // namespace kolvaray
