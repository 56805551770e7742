/*
 * Estimates how long a scene rings on by going from the scene to its channels and their slots and
 * adding the tails that follow each other. The 30 s cap in delayTailSeconds holds per slot, not
 * for the sums, so two such delays in one channel give 60 s. Nothing is kept between calls.
 */
#include "TailEstimate.h"

#include "dsp/modules/ReverbTailEstimate.h"
#include "engine/model/ModuleKinds.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    namespace delayParam
    {
        constexpr int time = 0;
        constexpr int sync = 1;
        constexpr int feedback = 2;
        constexpr int pingPong = 5;
        constexpr int mix = 6;
        constexpr int division = 7;
    } // namespace delayParam

    static_assert (namesRows (moduleParams::delay, {{delayParam::time, "Time"},
                                                    {delayParam::sync, "Sync"},
                                                    {delayParam::feedback, "Fb"},
                                                    {delayParam::pingPong, "Ping"},
                                                    {delayParam::mix, "Mix"},
                                                    {delayParam::division, "Div"}}),
                   "the positions must name the rows of the DELAY's parameter table");

    constexpr float minAudibleMix = 0.001f;
    constexpr double maxTailSeconds = 30.0;
    constexpr double maxRepeats = 60.0;

    double channelTailSeconds (const ChannelRecord& channel) noexcept
    {
        if (!channel.on)
            return 0.0;

        double sum = 0.0;

        for (int i = 0; i < channel.slotCount; ++i)
            sum += slotTailSeconds (channel.slots[i]);

        return sum;
    }
} // namespace

double delayTailSeconds (const SlotRecord& slot) noexcept
{
    // Written as a negated test so that a NaN mix also returns 0.
    if (!(slot.params[delayParam::mix] > minAudibleMix))
        return 0.0;

    double delay = slot.params[delayParam::time] / 1000.0;

    if (slot.params[delayParam::sync] >= 0.5f)
    {
        // The clamp keeps the truncated parameter inside the 18 table entries; 10 picks half a
        // beat, which is used as 0.5 s.
        const auto division = std::clamp (static_cast<int> (slot.params[delayParam::division]), 0, 17);
        delay = kDelayDivisionBeats[division];
    }

    double tail = delay;
    const float feedback = slot.params[delayParam::feedback];

    if (feedback >= 0.01f)
    {
        const double level = std::max (static_cast<double> (feedback), 0.01);
        // Counts the repeats until the level has dropped by 60 dB: feedback 0.5 loses about 6.02
        // dB each time and needs about 9.97 repeats, while 0.9 would need about 65.9 and is held
        // at 60.
        auto repeats = std::min (-60.0 / (20.0 * std::log10 (level)), maxRepeats);

        if (slot.params[delayParam::pingPong] >= 0.5f)
            repeats *= 2.0;

        tail = std::min (delay * repeats, maxTailSeconds);
    }

    return std::min (1.5 * tail, maxTailSeconds);
}

double slotTailSeconds (const SlotRecord& slot) noexcept
{
    if (slot.bypassed)
        return 0.0;

    switch (slot.typeId)
    {
        case ModuleType::delay:
            return delayTailSeconds (slot);
        case ModuleType::reverb:
            return reverbTailSeconds (slot);
        default:
            return 0.0;
    }
}

double sceneTailSeconds (const SceneRecord& scene) noexcept
{
    double bands = 0.0;

    if (scene.multi)
        for (int b = 0; b < scene.bandCount; ++b)
            bands = std::max (bands, channelTailSeconds (scene.bands[b].channel));

    // Bands sound side by side, so the longest one counts, and the master comes after them: bands
    // of 4 s and 7 s with a master of 3 s give 10 s.
    return channelTailSeconds (scene.master) + bands;
}

} // namespace kolvaray
