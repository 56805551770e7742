#include "ReverbTailEstimate.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    namespace reverbParam
    {
        constexpr int decay = 1;
        constexpr int preDelay = 2;
        constexpr int mix = 5;
        constexpr int engine = 8;
        constexpr int lfRatio = 17;
        constexpr int hfRatio = 19;
    } // namespace reverbParam

    // The algorithmic engine's built-in delay and decay range.
    constexpr double algorithmicDelayMs = 10.0;
    constexpr double algorithmicDecayMin = 0.25;
    constexpr double algorithmicDecayMax = 1.2;

    // Stands in for the later of the room's late onset (at most 200 ms) and its longest audible
    // reflection until the room design can be asked for them.
    constexpr double roomOnsetAllowanceMs = 1000.0;

    constexpr double releaseMarginSeconds = 0.25;
} // namespace

double reverbTailSeconds (const SlotRecord& slot) noexcept
{
    if (!(slot.params[reverbParam::mix] > 0.001f))
        return 0.0;

    const double decay = std::clamp (static_cast<double> (slot.params[reverbParam::decay]), 0.0, 1.0);

    if (static_cast<int> (slot.params[reverbParam::engine]) == 0)
    {
        const double seconds = algorithmicDecayMin + (algorithmicDecayMax - algorithmicDecayMin) * decay;
        const double preDelayMs = std::max (static_cast<double> (slot.params[reverbParam::preDelay]), 0.0);
        return 1.5 * seconds + (preDelayMs + algorithmicDelayMs) / 1000.0 + releaseMarginSeconds;
    }

    const double roomDecay = 0.2 * std::pow (30.0, decay);
    const double ratio = std::max ({1.0, static_cast<double> (slot.params[reverbParam::lfRatio]),
                                    static_cast<double> (slot.params[reverbParam::hfRatio])});
    return roomDecay * (ratio + 0.5) + roomOnsetAllowanceMs / 1000.0 + releaseMarginSeconds;
}

} // namespace kolvaray
