/*
 * Turns a slot's EQ settings into plot geometry, labels and response curves in dB. The eqplot
 * helpers convert between hertz, decibels and pixels and must keep agreeing on the same margins
 * and the same 1000:1 frequency span. EqResponseCache::update redesigns the bands whose settings
 * changed, samples them through cascadeResponseDb and lets sumCurves add them into a main and a
 * side curve. The style response is a separate path: styleSettingsOf collects its settings and
 * styleResponseDb evaluates one frequency at a time, without the cache.
 */
#include "ui/cards/eq/EqResponse.h"

#include "dsp/modules/EqCompDsp.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace kolvaray::ui
{

// A plain global without locking, so all access has to stay on one thread.
int eqPlotRangeDb = 18;

namespace eqplot
{
    namespace
    {
        // The axis covers three decades, each a third of the plot's width. The factor 1000 in
        // xToFreq and columnFreq has to match it.
        const float logSpan = std::log (1000.0f);
    }

    // The margins are 34 px left, 36 right, 2 above and 17 below: a 670 x 219 component gives a
    // 600 x 200 plot. xToFreq and yToGain repeat these offsets, so they must change together.
    juce::Rectangle<float> plotRect (float width, float height) noexcept
    {
        return {34.0f, 2.0f, width - 70.0f, height - 19.0f};
    }

    float freqToX (juce::Rectangle<float> plot, float hz) noexcept
    {
        return plot.getX() + std::log (std::clamp (hz, minHz, maxHz) / minHz) * plot.getWidth() / logSpan;
    }

    // 0 dB lies at mid-height. In a 200 px plot starting at y = 2 with a range of 18, +9 dB gives
    // 52. The result is not clamped, so a value beyond the range lands outside the plot.
    float dbToY (juce::Rectangle<float> plot, float db, float range) noexcept
    {
        const float half = plot.getHeight() * 0.5f;
        return plot.getY() + half - db / std::max (range, 1.0f) * half;
    }

    float xToFreq (float x, float componentWidth) noexcept
    {
        const float t = std::clamp ((x - 34.0f) / std::max (componentWidth - 70.0f, 1.0f), 0.0f, 1.0f);
        return std::clamp (minHz * std::pow (1000.0f, t), minHz, maxHz);
    }

    // Inverse of dbToY for a plot whose top is at 2: y = 52 with height 200 and range 18 gives
    // back +9. The clamp stays at 18 dB even when the plot shows 30, so the outer part of that
    // view yields the limit.
    float yToGain (float y, float plotHeight, float range) noexcept
    {
        const float g = 2.0f * range * (plotHeight * 0.5f + 2.0f - y) / std::max (plotHeight, 1.0f);
        return std::clamp (g, -18.0f, 18.0f);
    }

    bool isCut (int band) noexcept
    {
        return band == BandType::lowCut || band == BandType::highCut;
    }

    bool isParked (const SlotRecord& slot, int band) noexcept
    {
        return EqCompDsp::isBandSilent (slot, band);
    }

    bool isDynamic (const SlotRecord& slot, int band) noexcept
    {
        // The band is checked before it is used to index the slot's parameters.
        if (isCut (band) || band < 0 || band >= numBands)
            return false;
        return slot.params[dynParam (band, 0)] != 0.0f && std::abs (slot.params[dynParam (band, 2)]) >= 0.05f;
    }

    juce::String pointLabel (const SlotRecord& slot, int band)
    {
        const float* p = slot.params + bandParam (band, 0);
        auto text = formatHz (p[0]);

        if (isCut (band))
        {
            // The slope is not clamped on read: a stored 1e30 would not convert to int.
            text << "  " << slopeDbPerOctave ((int) std::clamp (p[3], 0.0f, 5.0f)) << " dB/oct";
        }
        else
        {
            // Only the plus sign is added by hand, as a negative number prints its own minus. A
            // bell at 3 dB with Q 1 reads "+3.0 dB  Q 1.00" after its frequency.
            text << "  " << (p[1] >= 0.0f ? "+" : "") << juce::String (p[1], 1) << " dB";
            if (isBellBand (band))
                text << "  Q " << juce::String (p[2], 2);
        }

        if (isDynamic (slot, band))
            text << "  DYN";

        return text;
    }

    std::vector<float> dbGridValues (float range)
    {
        const float step = range <= 6.5f ? 3.0f : range > 18.5f ? 10.0f : 6.0f;
        std::vector<float> values;
        for (float v = -std::floor (range / step) * step; v <= range + 0.01f; v += step)
            values.push_back (v);
        return values;
    }

    juce::Rectangle<float> bandTint (juce::Rectangle<float> plot, float lowHz, float highHz) noexcept
    {
        // A band that covers practically the whole axis gets an empty rectangle, hence no tint.
        if (!(lowHz > 21.0f || highHz < 19900.0f))
            return {};
        const float x0 = freqToX (plot, lowHz), x1 = freqToX (plot, highHz);
        return {x0, plot.getY(), std::max (x1 - x0, 0.0f), plot.getHeight()};
    }

    juce::Rectangle<float> hoverBubble (juce::Rectangle<float> plot, juce::Point<float> point, float tw) noexcept
    {
        const float innerW = std::max (plot.getWidth() - 4.0f, 0.0f);
        const float innerH = std::max (plot.getHeight() - 4.0f, 0.0f);
        // The bubble is 20 px high, so 34 above leaves a 14 px gap to the point. Near the top it
        // flips to 14 px below: with the plot at y = 2 and a point at 30, the top would be -4 and
        // becomes 44.
        float top = point.y - 34.0f;
        if (top < plot.getY() + 2.0f)
            top = point.y + 14.0f;
        const float left = std::clamp (point.x - (tw + 16.0f) / 2.0f, plot.getX() + 2.0f,
                                       plot.getX() + 2.0f + std::max (innerW - (tw + 16.0f), 0.0f));
        top = std::clamp (top, plot.getY() + 2.0f, plot.getY() + 2.0f + std::max (innerH - 20.0f, 0.0f));
        return {left, top, std::min (innerW, tw + 16.0f), std::min (innerH, 20.0f)};
    }

    float quantiseLiveGain (float db) noexcept
    {
        // This test comes first because clamping does not remove a NaN. Rounding to 0.05 dB steps
        // then makes small movements return an identical float, so a key built from it stays the
        // same: -3.02 becomes -3.0.
        if (!std::isfinite (db))
            return 0.0f;
        return std::round (std::clamp (db, -40.0f, 40.0f) / 0.05f) * 0.05f;
    }
} // namespace eqplot

ViewKey& ViewKey::add (float v) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    value = (value ^ bits) * 0x100000001B3ull;
    return *this;
}

// One column every 2 px plus the one at the left edge: 600 px gives 301, the last at 20 kHz. At
// least two are kept so that a line has both ends.
int EqResponseCache::columnCount (float plotWidth) noexcept
{
    return std::max ((int) std::floor (plotWidth / 2.0f) + 1, 2);
}

float EqResponseCache::columnFreq (int column, float plotWidth) noexcept
{
    const float t = std::clamp (2.0f * (float) column / std::max (plotWidth, 1.0f), 0.0f, 1.0f);
    return 20.0f * std::pow (1000.0f, t);
}

float cascadeResponseDb (const BiquadCascade& cascade, float hz, double sampleRate) noexcept
{
    using C = std::complex<float>;
    // Evaluates each section on the unit circle at this angle, with z1 as the one-sample delay.
    // Magnitudes of sections in series multiply: two at 0.5 give 0.25, about -12 dB. An empty
    // cascade gives 0 dB, and results are floored at -60.
    const float omega = (float) (2.0 * juce::MathConstants<double>::pi * hz / sampleRate);
    const C z1 = std::polar (1.0f, -omega);
    const C z2 = z1 * z1;

    float magnitude = 1.0f;
    for (int i = 0; i < std::clamp ((int) cascade.count, 0, BiquadCascade::maxSections); ++i)
    {
        const auto& s = cascade.sections[i];
        const float num = std::abs (s.b0 + s.b1 * z1 + s.b2 * z2);
        const float den = std::abs (1.0f + s.a1 * z1 + s.a2 * z2);
        magnitude *= num / std::max (den, 1e-30f);
    }

    return magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), -60.0f) : -60.0f;
}

bool EqResponseCache::update (const Bands& bands, const Lanes& newLanes, const Offsets& liveOffsets, double rate,
                              juce::Rectangle<float> plot)
{
    const int n = columnCount (plot.getWidth());
    // Any of these changes the sampled frequencies or the filter design, so every band is rebuilt.
    // The plot's height is left out because the curves are kept in dB, not pixels.
    const bool geometryMoved =
        n != columns || plot.getX() != plotX || plot.getWidth() != plotWidth || rate != sampleRate;
    columns = n;
    plotX = plot.getX();
    plotWidth = plot.getWidth();
    sampleRate = rate;

    bool changed = geometryMoved;

    for (int i = 0; i < eqplot::numBands; ++i)
    {
        auto request = bands[(size_t) i];
        // The live offset goes in before the key is made, so a moving dynamic gain refreshes its
        // band. Cuts take no offset.
        if (!eqplot::isCut (i))
            request.gainDb = std::clamp (request.gainDb + liveOffsets[(size_t) i], -60.0f, 60.0f);

        const auto key =
            ViewKey{}.add (request.frequency).add (request.gainDb).add (request.q).add ((float) request.slope).value;
        auto& entry = entries[(size_t) i];

        if (!geometryMoved && key == entry.key)
        {
            // Moving a band to another lane leaves its own curve valid; only the sums have to be
            // redone.
            if (lanes[(size_t) i] != newLanes[(size_t) i])
            {
                lanes[(size_t) i] = newLanes[(size_t) i];
                changed = true;
            }
            continue;
        }

        lanes[(size_t) i] = newLanes[(size_t) i];
        entry.key = key;
        changed = true;

        if (i == BandType::lowCut)
            entry.flat = request.frequency <= 20.5f;
        else if (i == BandType::highCut)
            entry.flat = request.frequency >= 19999.5f;
        else
            entry.flat = std::abs (request.gainDb) < 0.05f;

        // A flat band still gets a zeroed curve and a stored key, so the next call with the same
        // settings skips it. It is neither designed nor counted in updates.
        entry.db.assign ((size_t) n, 0.0f);
        if (entry.flat)
            continue;

        BiquadCascade cascade;
        designCascade (cascade, i, request, rate);
        for (int j = 0; j < n; ++j)
            entry.db[(size_t) j] = cascadeResponseDb (cascade, columnFreq (j, plotWidth), rate);
        ++updates;
    }

    if (changed)
        sumCurves();

    return changed;
}

void EqResponseCache::sumCurves()
{
    mainCurve.assign ((size_t) columns, 0.0f);
    sideCurve.assign ((size_t) columns, 0.0f);
    sidePresent = false;

    // Bands in series add in dB: +6 and -2 in one column give +4. Lane 2 goes to the side curve
    // and any other value to the main one. A flat band in lane 2 does not set sidePresent.
    for (int i = 0; i < eqplot::numBands; ++i)
    {
        const auto& entry = entries[(size_t) i];
        if (entry.flat || entry.db.size() != mainCurve.size())
            continue;

        const bool side = lanes[(size_t) i] == 2;
        auto& target = side ? sideCurve : mainCurve;
        sidePresent = sidePresent || side;
        for (size_t j = 0; j < target.size(); ++j)
            target[j] += entry.db[j];
    }
}

float styleResponseDb (const EqStyleSettings& settings, float hz, double fs, bool reciprocal) noexcept
{
    using C = std::complex<double>;
    const auto design = designEqBandFilter (settings, fs);
    // The frequency is held below half the sample rate, where the tangent would run to infinity.
    const double t =
        std::tan (juce::MathConstants<double>::pi * std::min (std::max ((double) hz, 1.0), 0.4999 * fs) / fs);

    C product (1.0, 0.0);
    for (int i = 0; i < std::clamp ((int) design.count, 0, 2); ++i)
    {
        const auto& s = design.sections[i];
        // A section y = k (x + m lp (x)) with the trapezoidal one-pole's coefficient g = u / (1 + u).
        const double u = s.g / (1.0 - s.g);
        // Far below the corner the shelf tends to m + 1, far above it to 1. With k = 1 and m = 1
        // that is about +6 dB falling to 0; reciprocal inverts gain and shelf, giving -6 dB rising
        // to 0.
        const C shelf = C ((s.m + 1.0) * u, t) / C (u, t);
        product *= reciprocal ? (1.0 / (double) s.k) / shelf : (double) s.k * shelf;
    }

    return (float) (20.0 * std::log10 (std::max (std::abs (product), 1e-15)));
}

EqStyleSettings styleSettingsOf (const SlotRecord& slot) noexcept
{
    EqStyleSettings s;
    s.type = (std::int32_t) slot.params[EqCompDsp::styleParam];
    s.tilt = slot.params[EqCompDsp::tiltParam];
    s.pivot = slot.params[EqCompDsp::pivotParam];
    s.bass = slot.params[EqCompDsp::bassParam];
    s.treble = slot.params[EqCompDsp::trebleParam];
    return s;
}

} // namespace kolvaray::ui
