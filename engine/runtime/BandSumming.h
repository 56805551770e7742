#pragma once

#include "dsp/drive/AlignDelay.h"
#include "engine/model/SceneRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace kolvaray
{

// Two edges per band at most, so 41 regions.
constexpr int kMaxCrossovers = 2 * kMaxBandsPerScene;

// The planning part of a multiband scene's band splitter: where its crossovers are, where they
// glide to, and which band each region between them belongs to.
struct CrossoverPlan
{
    std::int32_t count = -1;                      // -1: not planned since the last reset
    std::array<float, kMaxCrossovers> current{};  // Hz, gliding toward the band edges
    std::array<float, kMaxCrossovers> designed{}; // Hz, what the crossover filters are designed at
    std::array<std::int32_t, kMaxCrossovers + 1> regionBand = noBands(); // band index or -1

    static constexpr std::array<std::int32_t, kMaxCrossovers + 1> noBands() noexcept
    {
        std::array<std::int32_t, kMaxCrossovers + 1> bands{};
        for (auto& b : bands)
            b = -1;
        return bands;
    }
};

// What the splitter has to do with its filters after a plan.
struct CrossoverChange
{
    bool restarted = false;     // the count changed: clear every crossover's filter states first
    std::uint64_t redesign = 0; // bit i: design crossover i at designed[i]

    bool needsDesign (int crossover) const noexcept
    {
        return crossover >= 0 && crossover < 64 && ((redesign >> crossover) & 1u) != 0;
    }
};

// Once per multiband block, audio thread. Edges above 21 Hz (low) and below 19900 Hz (high) in the
// bands' stored order become crossovers when more than 1 % above the last one taken. A new count
// restarts every crossover at its edge; otherwise each glides by the power 0.35 per block toward
// its edge and is redesigned when it moved by more than 0.01 Hz.
CrossoverChange buildCrossoverPlan (CrossoverPlan& plan, const SceneRecord& scene) noexcept;

// The scene's per-channel rings that bring a rendered buffer to the bands' alignment.
struct BandLines
{
    std::array<AlignDelay, 2> lines;

    // Message thread: room for the longest chain at the rate, as the chains' own lines have.
    void prepare (double sampleRate);
    void reset() noexcept;

    int getMaxDelay() const noexcept { return lines[0].getMaxDelay(); }
};

// Delays the source in place by min(delay, the lines' largest delay) samples, then copies it into
// the destination (copy) or adds it. Source and destination may be the same buffer when copying.
void delayAndSumBand (BandLines& lines, juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                      int channels, int samples, int delay, bool copy) noexcept;

} // namespace kolvaray
