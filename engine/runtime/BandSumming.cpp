/*
 * Plans where a scene's band edges cut the spectrum, names the band each resulting region belongs
 * to, and delays rendered buffers before they are copied or summed. The plan carries over from one
 * block to the next, so an edge that moves is approached step by step; BandLines likewise keeps
 * samples that a later call plays out.
 */
#include "BandSumming.h"

#include "engine/runtime/ChainProcessor.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr float lowestEdge = 21.0f;
    constexpr float highestEdge = 19900.0f;
    constexpr float minimumRatio = 1.01f;
    constexpr float glideExponent = 0.35f;
    constexpr float redesignStep = 0.01f;
} // namespace

CrossoverChange buildCrossoverPlan (CrossoverPlan& plan, const SceneRecord& scene) noexcept
{
    const int bandCount = juce::jlimit (0, kMaxBandsPerScene, (int) scene.bandCount);

    std::array<float, kMaxCrossovers> targets{};
    int count = 0;

    const auto consider = [&] (float edge)
    {
        // The ratio is taken to the last edge kept and nothing is sorted, so touching bands share
        // a crossover: 20 to 200 and 200 to 20000 give 200 once, as 200 / 200 is 1. An edge below
        // the last one kept is dropped too.
        if (count == 0 || edge / targets[(size_t) count - 1] > minimumRatio)
            targets[(size_t) count++] = edge;
    };

    for (int b = 0; b < bandCount; ++b)
    {
        const auto& band = scene.bands[b];

        if (band.loHz > lowestEdge)
            consider (band.loHz);

        if (band.hiHz < highestEdge)
            consider (band.hiHz);
    }

    CrossoverChange change;

    if (count != plan.count)
    {
        plan.count = count;
        change.restarted = true;

        for (int i = 0; i < count; ++i)
        {
            plan.current[(size_t) i] = plan.designed[(size_t) i] = targets[(size_t) i];
            change.redesign |= std::uint64_t{1} << i;
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            auto& current = plan.current[(size_t) i];
            // An edge covers the same share of the remaining pitch distance on each call: from 100
            // toward 1000 Hz it goes to about 224, then 378.
            current = current > 0.0f ? current * std::pow (targets[(size_t) i] / current, glideExponent)
                                     : targets[(size_t) i];

            // The comparison is with the last designed frequency, so slow moves add up until they
            // pass the step.
            if (std::abs (current - plan.designed[(size_t) i]) > redesignStep)
            {
                plan.designed[(size_t) i] = current;
                change.redesign |= std::uint64_t{1} << i;
            }
        }
    }

    for (int r = 0; r <= count; ++r)
    {
        const float lower = r == 0 ? 20.0f : plan.current[(size_t) r - 1];
        const float upper = r == count ? 20000.0f : plan.current[(size_t) r];
        // The geometric mean decides: a crossover at 200 Hz gives centres of about 63 and 2000 Hz.
        // The first band in stored order that contains it wins, and a region in a gap between
        // bands keeps -1.
        const float centre = std::sqrt (lower * upper);

        plan.regionBand[(size_t) r] = -1;

        for (int b = 0; b < bandCount; ++b)
        {
            if (scene.bands[b].loHz <= centre && centre <= scene.bands[b].hiHz)
            {
                plan.regionBand[(size_t) r] = b;
                break;
            }
        }
    }

    return change;
}

void BandLines::prepare (double sampleRate)
{
    const int capacity = std::max (0, maxChainLatency (sampleRate) + 2);

    for (auto& line : lines)
        line.prepare (capacity, capacity + 256);
}

void BandLines::reset() noexcept
{
    for (auto& line : lines)
        line.reset();
}

void delayAndSumBand (BandLines& lines, juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                      int channels, int samples, int delay, bool copy) noexcept
{
    const bool inPlace = &source == &destination;
    const int c = std::min ({channels, 2, source.getNumChannels(), destination.getNumChannels()});
    const int n = std::min ({samples, source.getNumSamples(), destination.getNumSamples()});
    if (n <= 0)
        return;

    for (int ch = 0; ch < c; ++ch)
    {
        // The line writes a chunk only as far as it has read the delayed samples back, so a block
        // longer than the ring leaves nothing overwritten before it is read.
        lines.lines[(size_t) ch].process (source.getWritePointer (ch), n, delay);

        // The source itself is now delayed, so with one shared buffer the copy is already done.
        if (copy)
        {
            if (!inPlace)
                destination.copyFrom (ch, 0, source, ch, 0, n);
        }
        else
        {
            destination.addFrom (ch, 0, source, ch, 0, n);
        }
    }
}

} // namespace kolvaray
