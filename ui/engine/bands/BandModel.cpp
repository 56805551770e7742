/*
 * Turns the band children of a scene tree into clamped edges, ordered lists and free gaps, and
 * works out the geometry and limits for drawing, moving and zooming them. The functions keep no
 * state between calls and write nothing to the trees. Edges pass through bandLo and bandHi, so
 * sorting, touching, gap search and drawing agree on the same clamped floats. A list from
 * sortBands feeds bandNeighbour and freeRangeAround, and the resulting gap then bounds drawnBand
 * and clampMoveRatio. Frequencies are compared as ratios or logarithms, because the axis is
 * logarithmic.
 */
#include "ui/engine/bands/BandModel.h"

#include "engine/model/EngineTree.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::eng
{

namespace
{
    float readEdge (const juce::ValueTree& band, const juce::Identifier& id, float nonFinite)
    {
        // Read and tested as a double, so the clamp comes before the narrowing to float.
        const auto value = static_cast<double> (band.getProperty (id, 0.0));

        if (!std::isfinite (value))
            return nonFinite;

        return (float) juce::jlimit ((double) minBandHz, (double) maxBandHz, value);
    }

    // Equality of ValueTrees means the same underlying node, not equal contents. Invalid entries
    // are skipped, so a caller can pass a neighbour that does not exist.
    bool isExcluded (const juce::ValueTree& band, std::initializer_list<juce::ValueTree> excluded)
    {
        return std::any_of (excluded.begin(), excluded.end(),
                            [&band] (const juce::ValueTree& other) { return other.isValid() && other == band; });
    }
} // namespace

const juce::Identifier& lkLoId()
{
    static const juce::Identifier id ("lkLo");
    return id;
}

juce::String bandCeilingText()
{
    return juce::String (maxBands) + "-BAND CEILING REACHED";
}

float bandLo (const juce::ValueTree& band)
{
    return readEdge (band, EngineIds::lo, minBandHz);
}

float bandHi (const juce::ValueTree& band)
{
    return readEdge (band, EngineIds::hi, maxBandHz);
}

bool bandsTouch (const juce::ValueTree& lower, const juce::ValueTree& upper)
{
    if (!lower.isValid() || !upper.isValid())
        return false;

    const float upperLo = bandLo (upper);
    // The tolerance is relative to the upper band's low edge: at 1000 Hz the edges may differ by
    // 0.1 Hz, at 100 Hz by 0.01 Hz.
    return std::abs (bandHi (lower) - upperLo) <= upperLo * 0.0001f;
}

bool bandsLinked (const juce::ValueTree& lower, const juce::ValueTree& upper)
{
    // The flag alone does not link: once the edges have parted, a leftover "lkLo" of 1 counts for
    // nothing.
    return upper.isValid() && readWholeNumber (upper.getProperty (lkLoId()), 0) == 1 && bandsTouch (lower, upper);
}

juce::Array<juce::ValueTree> sortBands (const juce::ValueTree& scene)
{
    std::vector<juce::ValueTree> bands;

    for (const auto& child : scene)
        if (child.hasType (EngineIds::band))
            bands.push_back (child);

    // Compares clamped edges, so bands stored with "lo" 5 and 20 tie at 20 and keep their tree
    // order.
    std::stable_sort (bands.begin(), bands.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b) { return bandLo (a) < bandLo (b); });

    juce::Array<juce::ValueTree> sorted;

    for (auto& band : bands)
        sorted.add (band);

    return sorted;
}

juce::ValueTree bandNeighbour (const juce::Array<juce::ValueTree>& bands, const juce::ValueTree& band, int offset)
{
    if (!band.isValid())
        return {};

    // Finds the band by node identity, so offset 0 returns the band itself, -1 the entry before it
    // and 1 the one after.
    for (int i = 0; i < bands.size(); ++i)
        if (bands.getReference (i) == band)
            return juce::isPositiveAndBelow (i + offset, bands.size()) ? bands[i + offset] : juce::ValueTree();

    return {};
}

int findFreeBandSlot (const juce::ValueTree& scene)
{
    for (int s = 0; s < maxBands; ++s)
    {
        // Slots may be taken in any order, so each candidate is checked against every band child.
        // The fallback -1 equals no candidate.
        const bool used = std::any_of (scene.begin(), scene.end(),
                                       [s] (const juce::ValueTree& child) {
                                           return child.hasType (EngineIds::band) &&
                                                  readWholeNumber (child.getProperty (EngineIds::slot), -1) == s;
                                       });

        if (!used)
            return s;
    }

    return -1;
}

// With bands at 100..200 and 800..1600 Hz, a freq of 400 gives 200..800. A freq exactly on an edge
// counts as outside that band. A band that has freq strictly inside it limits neither side, so
// exclude the band being edited and test for overlap separately.
FreqRange freeRangeAround (const juce::Array<juce::ValueTree>& bands, float freq,
                           std::initializer_list<juce::ValueTree> excluded)
{
    FreqRange room;

    for (const auto& band : bands)
    {
        if (isExcluded (band, excluded))
            continue;

        if (freq >= bandHi (band))
            room.lo = juce::jmax (room.lo, bandHi (band));

        if (bandLo (band) >= freq)
            room.hi = juce::jmin (room.hi, bandLo (band));
    }

    // Keeps hi from falling below lo; with no gap the range has zero width.
    room.hi = juce::jmax (room.hi, room.lo);
    return room;
}

// The two ends may come in either order but must be above 0, as they are divided. Only the high
// edge is widened: 1000..1050 becomes 1000..1120 in a wide room. With room.hi at 1115 it ends
// there and still fits (1.115), while at 1100 it is refused (1.1).
DrawnBand drawnBand (float a, float b, FreqRange room)
{
    DrawnBand band{false, juce::jmin (a, b), juce::jmax (a, b)};

    if (band.hi / band.lo < minBandRatio)
        band.hi = juce::jmin (band.lo * minBandRatio, room.hi);

    band.fits = band.hi / band.lo >= minDrawnRatio;
    return band;
}

float SpectrumAxis::freqAtX (float x) const noexcept
{
    // An area without width maps to the low end instead of dividing by zero. Halfway across
    // 20..20000 Hz gives about 632 Hz, the geometric middle.
    const float t = area.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - area.getX()) / area.getWidth()) : 0.0f;
    return lo * std::pow (hi / lo, t);
}

float SpectrumAxis::xOf (float freq) const noexcept
{
    // Inverse of freqAtX inside the area. Needs freq above 0 and hi different from lo, otherwise
    // the result is not finite.
    return area.getX() + area.getWidth() * std::log (freq / lo) / std::log (hi / lo);
}

juce::Rectangle<float> bandColumn (const SpectrumAxis& axis, const juce::ValueTree& band)
{
    const float left = axis.xOf (bandLo (band));
    const float right = axis.xOf (bandHi (band));
    return {left, axis.area.getY(), right - left, axis.plotHeight()};
}

juce::Rectangle<float> bandTab (const SpectrumAxis& axis, const juce::ValueTree& band)
{
    const auto column = bandColumn (axis, band);
    // The column can run past the area when zoomed in, so the tab is centred on the part that
    // shows.
    const float left = juce::jmax (column.getX(), axis.area.getX());
    const float right = juce::jmin (column.getRight(), axis.area.getRight());
    const float visible = right - left;

    if (visible < 10.0f)
        return {};

    // 50 px showing gives a tab of 46 and 200 px gives 84. From 10 to 24 px the minimum of 20
    // applies, so the tab may be wider than what shows.
    const float width = juce::jlimit (20.0f, 84.0f, visible - 4.0f);
    return {(left + right) * 0.5f - width * 0.5f, axis.area.getY() + 8.0f, width, 20.0f};
}

juce::Rectangle<float> splitHandle (juce::Rectangle<float> upperColumn)
{
    return {upperColumn.getX() - 21.0f, upperColumn.getY() + 0.62f * upperColumn.getHeight() - 8.0f, 42.0f, 16.0f};
}

// Both edges are multiplied by the same r, which keeps the band's width on the logarithmic axis. A
// linked argument of 0 means no partner on that side.
float clampMoveRatio (float r, float startLo, float startHi, FreqRange room, float linkedBelowLo, float linkedAboveHi)
{
    float minR = room.lo / startLo;
    float maxR = room.hi / startHi;

    // The partner below gives up room as this band moves down. With startLo 400, room.lo 100 and
    // linkedBelowLo 200, the limit rises from 0.25 to 224 / 400 = 0.56.
    if (linkedBelowLo > 0.0f)
        minR = juce::jmax (minR, linkedBelowLo * minBandRatio / startLo);

    if (linkedAboveHi > 0.0f)
        maxR = juce::jmin (maxR, linkedAboveHi / minBandRatio / startHi);

    return r < minR ? minR : juce::jmin (r, maxR);
}

FreqRange zoomAfterWheel (FreqRange shown, float pointerFreq, float deltaX, float deltaY, bool shift)
{
    const double lowest = std::log ((double) minBandHz), highest = std::log ((double) maxBandHz);
    const double minSpan = std::log (4.0);
    // Zoom and pan work on logarithms, where scaling the range is a multiplication and shifting it
    // an addition. The shown edges and the pointer frequency must therefore be above 0.
    double a = std::log ((double) shown.lo), b = std::log ((double) shown.hi);

    if (!shift && std::abs (deltaX) <= std::abs (deltaY))
    {
        const double c = std::log ((double) pointerFreq);
        // A positive deltaY gives k below 1 and zooms in: 0.1 shrinks the span to about 82 %.
        // Scaling both ends about c leaves the pointer's frequency at the same x.
        const double k = std::exp (-2.0 * (double) deltaY);
        a = c + (a - c) * k;
        b = c + (b - c) * k;

        // Only zooming can narrow the span, so the minimum is enforced here and not for panning.
        if (b - a < minSpan)
        {
            const double middle = (a + b) * 0.5;
            a = middle - minSpan * 0.5;
            b = middle + minSpan * 0.5;
        }
    }
    else
    {
        // A full unit of wheel movement pans by half the shown span. The larger axis decides, so
        // Shift with a vertical wheel pans by deltaY.
        const double step = (b - a) * 0.5 * (std::abs (deltaX) > std::abs (deltaY) ? -deltaX : deltaY);
        a -= step;
        b -= step;
    }

    // The span is fixed before the ends are pushed inside, so a pan that hits a limit stops there
    // without changing the zoom.
    const double span = juce::jmin (highest - lowest, b - a);

    if (a < lowest)
    {
        a = lowest;
        b = a + span;
    }

    if (b > highest)
    {
        b = highest;
        a = b - span;
    }

    return {(float) std::exp (a), (float) std::exp (b)};
}

} // namespace kolvaray::eng
