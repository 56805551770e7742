#pragma once

// The EQ plot's geometry, its point model and the response it draws: per-band curves cached by their own
// settings (POINTS) and the broadband TILT / BAXANDALL curve. Pure; message thread.

#include "dsp/base/BiquadCascade.h"
#include "dsp/modules/EqBandFilter.h"
#include "engine/model/SlotRecords.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kolvaray::ui
{

// The plot's range in dB either side of 0, shared by every EQ editor of the process. A view setting only.
extern int eqPlotRangeDb;

namespace eqplot
{
    constexpr int numBands = 8;
    constexpr float minHz = 20.0f;
    constexpr float maxHz = 20000.0f;

    // 34 px left for the level labels, 36 px right for the dB labels, 17 px below for the frequency labels.
    juce::Rectangle<float> plotRect (float width, float height) noexcept;

    float freqToX (juce::Rectangle<float> plot, float hz) noexcept;
    float dbToY (juce::Rectangle<float> plot, float db, float range) noexcept;
    // The absolute drag mapping: where the cursor is, clamped to the band's limits (GAIN +-18 dB).
    float xToFreq (float x, float componentWidth) noexcept;
    float yToGain (float y, float plotHeight, float range) noexcept;

    bool isCut (int band) noexcept;

    // Index of a band field (0 FREQ .. 4 LANE) and of a band's dynamics field (0 DynOn .. 4 DynRel).
    constexpr int bandParam (int band, int field) noexcept
    {
        return 5 * band + field;
    }
    constexpr int dynParam (int band, int field) noexcept
    {
        return 47 + 5 * band + field;
    }

    // No audible effect: a cut at its end of the range, any other band within 0.05 dB of 0.
    bool isParked (const SlotRecord& slot, int band) noexcept;
    // Dynamics asked for on a band that is not a cut, with a range of at least 0.05 dB.
    bool isDynamic (const SlotRecord& slot, int band) noexcept;

    // The hover text: "1.00 kHz  -2.5 dB  Q 0.70", "120 Hz  24 dB/oct", with "  DYN" on dynamic bands.
    juce::String pointLabel (const SlotRecord& slot, int band);

    // The dB lines of the grid for a range: every 3 dB up to 6.5, every 10 above 18.5, else every 6.
    std::vector<float> dbGridValues (float range);
    // The grid's tint of the channel's band, empty when the band is the whole range.
    juce::Rectangle<float> bandTint (juce::Rectangle<float> plot, float lowHz, float highHz) noexcept;
    // Where the hover text of a point goes: above it, or below when that leaves the plot, kept inside.
    juce::Rectangle<float> hoverBubble (juce::Rectangle<float> plot, juce::Point<float> point,
                                        float textWidth) noexcept;

    // A live dynamic gain as the view shows it: clamped to +-40 dB, on a 0.05 dB step.
    float quantiseLiveGain (float db) noexcept;
} // namespace eqplot

// A 64-bit key over 32-bit words: an image is rebuilt exactly when one of its inputs changed.
struct ViewKey
{
    std::uint64_t value = 0x14650FB0739D0383ull;

    ViewKey& add (float v) noexcept;
    ViewKey& add (int v) noexcept { return add ((float) v); }
};

// One band's share of the POINTS curve, at every second pixel of the plot.
struct EqBandCurve
{
    std::uint64_t key = 0;
    bool flat = true;
    std::vector<float> db;
};

class EqResponseCache
{
public:
    using Bands = std::array<CascadeRequest, eqplot::numBands>;
    using Lanes = std::array<int, eqplot::numBands>;
    using Offsets = std::array<float, eqplot::numBands>;

    // Re-evaluates the bands whose settings (with their live offset) moved, or all of them when the
    // geometry or the rate did; true when anything changed.
    bool update (const Bands& bands, const Lanes& lanes, const Offsets& liveOffsets, double sampleRate,
                 juce::Rectangle<float> plot);
    void sumCurves();

    static int columnCount (float plotWidth) noexcept;
    // The frequency of column j of a plot of this width.
    static float columnFreq (int column, float plotWidth) noexcept;

    std::array<EqBandCurve, eqplot::numBands> entries;
    Lanes lanes{};
    int columns = 0;
    float plotX = 0.0f, plotWidth = 0.0f;
    double sampleRate = 0.0;
    int updates = 0; // band evaluations so far
    std::vector<float> mainCurve, sideCurve;
    bool sidePresent = false;
};

// The response of a band's design in dB at a frequency, as the cache evaluates it.
float cascadeResponseDb (const BiquadCascade& cascade, float hz, double sampleRate) noexcept;

// The TILT or BAXANDALL filter's response (reciprocal: the linked inverse the chain runs after the next
// DISTORT), in dB.
float styleResponseDb (const EqStyleSettings& settings, float hz, double sampleRate, bool reciprocal) noexcept;

EqStyleSettings styleSettingsOf (const SlotRecord& slot) noexcept;

} // namespace kolvaray::ui
