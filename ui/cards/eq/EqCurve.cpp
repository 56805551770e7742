/*
 * Draws an equaliser's response over a grid and a spectrum, and lets the mouse edit its bands.
 * EqCurveCore reads the slot's parameters into a fresh record for each paint or hit test and keeps
 * the grid and the curve as images, rendered again when their keys change. EqCurve turns presses,
 * drags, wheel moves, drops and menu choices into property writes on the same slot tree, then
 * repaints. The band under a press stays in dragPoint after release, while the dragging flag tells
 * whether the button is still held. Points can be edited in style 0; the other styles draw a
 * single curve from shared settings.
 */
#include "ui/cards/eq/EqCurve.h"

#include "dsp/modules/EqCompDsp.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ParamCatalog.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/knob/MacroMenu.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // The position of a letter is the field number used throughout: 0 frequency, 1 gain, 2 Q, 3
    // slope, 4 lane. Changing the order would send reads and writes to other properties.
    constexpr const char* fieldLetters = "fgqsm";
    constexpr juce::uint32 valueColour = 0xFFF2F4F7;
    constexpr juce::uint32 dimColour = 0xFF949DAB;
    // First item ids of the macro menus for frequency, gain and Q. They lie well above the lane
    // ids 1..3 and the follow ids 10..12, since one result number has to tell all of them apart.
    constexpr int menuBases[3] = {1000, 2000, 3000};

    juce::Font monoFont()
    {
        return look::font (house::tokens::readout, 11.0f);
    }
    juce::Font pointFont()
    {
        return look::font (house::tokens::buttonCaption, 13.0f);
    }

    juce::Colour bandColour (const look::Shades& shades, int band)
    {
        // Runs from the base shade at band 0 to the light shade at band 7.
        return shades.base.interpolatedWith (shades.light, (float) band / 7.0f);
    }

    float physicalScale (juce::Graphics& g)
    {
        // Never below 1, so the cached images hold at least one pixel per logical pixel.
        return std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    }

    bool fieldFollowsEye (const juce::ValueTree& tree, int catalogueIndex)
    {
        // A negative index means the parameter is not in the catalogue; it counts as not
        // following, and the tree is not asked.
        return catalogueIndex >= 0 && readFollowsEye (tree, catalogueIndex, 0);
    }
} // namespace

EqCurveCore::EqCurveCore (const Palette* paletteToUse, juce::String slotPrefix)
    : palette (paletteToUse), prefix (std::move (slotPrefix))
{
    setTooltip ("Drag a point: frequency and gain. Wheel over a point: Q (bells) or slope (cuts). Double-click: "
                "park it. Alt+drag: where the eye starts it. Right-click: lane, follow, macros.");
}

EqCurveCore::~EqCurveCore() = default;

juce::String EqCurveCore::pointParamId (int band, int field) const
{
    // Band 2 with field 1 gives the prefix followed by "eq2g". The field is clamped so that a bad
    // number cannot read past the letters; the band is used as given.
    return prefix + "eq" + juce::String (band) + juce::String::charToString (fieldLetters[std::clamp (field, 0, 4)]);
}

int EqCurveCore::pointCatalogIndex (int band, int field) const
{
    return catalogIndexForParam (pointParamId (band, field));
}

SlotRecord EqCurveCore::currentRecord() const
{
    return readSlotRecord (slotState, prefix);
}

int EqCurveCore::currentStyle() const
{
    return (int) currentRecord().params[EqCompDsp::styleParam];
}

juce::Rectangle<float> EqCurveCore::plotRect() const noexcept
{
    return eqplot::plotRect ((float) getWidth(), (float) getHeight());
}

juce::Point<float> EqCurveCore::pointPosition (const SlotRecord& record, int band, bool withLiveOffset) const
{
    const auto plot = plotRect();
    const float* p = record.params + eqplot::bandParam (band, 0);
    // Cut bands have no gain, so their points sit on the 0 dB line. For the other bands the gain
    // follows the frequency directly in the record.
    float gain = eqplot::isCut (band) ? 0.0f : p[1];
    if (withLiveOffset)
        gain += liveGainOffset (band);

    // Points are held inside the plot's edges so that they stay visible and can be grabbed, which
    // means an extreme value is drawn short of its true place. With a plot 400 px wide, x stays
    // within 45..423. The inner maximum keeps the upper limit from falling below the lower one,
    // which std::clamp requires, when the plot is under 22 px wide or high.
    const float x = std::clamp (eqplot::freqToX (plot, p[0]), 45.0f, std::max (45.0f, plot.getWidth() + 23.0f));
    const float y = std::clamp (eqplot::dbToY (plot, gain, (float) eqPlotRangeDb), 13.0f,
                                std::max (13.0f, plot.getHeight() - 9.0f));
    return {x, y};
}

bool EqCurveCore::isBandDynamicsActive (int band) const
{
    auto* module = moduleSource ? moduleSource() : nullptr;
    // Both the source function and the module it returns may be missing, and the band is checked
    // before it indexes the array. A relaxed load is enough because the flag is used for drawing
    // and guards no other data.
    return module != nullptr && band >= 0 && band < EqDynamics::numBands &&
           module->dynamics.bands[band].active.load (std::memory_order_relaxed);
}

float EqCurveCore::liveGainOffset (int band) const
{
    // This test has to come first: a true result means moduleSource is set and has returned a
    // module, which the line below uses without checking again.
    if (eqplot::isCut (band) || !isBandDynamicsActive (band))
        return 0.0f;
    // The offset is part of the curve's cache key, so quantising it spares a new rendering for
    // changes smaller than one step.
    return eqplot::quantiseLiveGain (moduleSource()->dynamics.liveGain[band].load (std::memory_order_relaxed));
}

int EqCurveCore::hitTest (juce::Point<float> position) const
{
    const auto record = currentRecord();
    int best = -1;
    // The reach of a point. The comparison is strict, so a point exactly 14 px away is missed, and
    // of two equally near points the lower band wins.
    float bestDistance = 14.0f;
    for (int band = 0; band < eqplot::numBands; ++band)
    {
        // Measured to the set position without the live offset, so a point does not slip away from
        // the mouse while its dynamics work. Parked bands are tested too, even when they are not
        // drawn.
        const float d = position.getDistanceFrom (pointPosition (record, band, false));
        if (d < bestDistance)
        {
            best = band;
            bestDistance = d;
        }
    }
    return best;
}

juce::String EqCurveCore::pointLabel (int band) const
{
    return eqplot::pointLabel (currentRecord(), band);
}

juce::Colour EqCurveCore::sceneAccent() const
{
    return palette != nullptr ? palette->sceneAccent() : Palette{}.destroy;
}

std::uint64_t EqCurveCore::gridCacheKey (int imageWidth, int imageHeight) const
{
    // These are the values renderGridImage depends on. Anything new that changes the grid's look
    // must be added here, or the old image stays on screen.
    return ViewKey{}
        .add (imageWidth)
        .add (imageHeight)
        .add (eqPlotRangeDb)
        .add (minHz)
        .add (maxHz)
        .add ((float) (palette != nullptr ? palette->ice.getARGB() : 0u))
        .value;
}

double EqCurveCore::curveSampleRate() const
{
    // Without a source the curve is computed for 96 kHz. The lower limit keeps a rate of 0 out of
    // the response formulas; such a source yields 8000.
    return std::max (sampleRateSource ? sampleRateSource() : 96000.0, 8000.0);
}

std::uint64_t EqCurveCore::curveCacheKey (const SlotRecord& record, juce::Rectangle<float> plot, float scale) const
{
    ViewKey key;
    key.add (plot.getWidth())
        .add (plot.getHeight())
        .add (eqPlotRangeDb)
        .add (scale)
        .add (selected)
        .add ((float) curveSampleRate())
        .add ((float) (palette != nullptr ? palette->ice.getARGB() : 0u))
        .add (slotState.isValid() ? 1 : 0);
    // The values go in whole, without picking those that shape the curve, so an edit to one of
    // them gives a new key.
    for (int i = 0; i < 87; ++i)
        key.add (record.params[i]);
    // While a band's dynamics are active these offsets move, and the image is rendered again with
    // them.
    for (int band = 0; band < eqplot::numBands; ++band)
        key.add (liveGainOffset (band));
    return key.value;
}

void EqCurveCore::paint (juce::Graphics& g)
{
    const auto plot = plotRect();
    const float scale = physicalScale (g);
    const auto record = currentRecord();

    // Drawn before the clip is narrowed, because the grid image also holds the labels outside the
    // plot. Everything after it is cut to the plot.
    paintGrid (g, plot, scale);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plot.toNearestInt());

    if (spectrum != nullptr && spectrum->hasFrame())
        paintSpectrum (g);

    paintCurve (g, plot, record, scale);

    const int style = (int) record.params[EqCompDsp::styleParam];
    // These two styles have a pivot frequency instead of band points, shown as a line with a dot
    // at 0 dB.
    if (style == 1 || style == 2)
    {
        const float x = eqplot::freqToX (plot, record.params[EqCompDsp::pivotParam]);
        g.setColour (juce::Colour (0xFFC3C9D2));
        // Cutting x to a whole number keeps the one-pixel line sharp.
        g.fillRect (juce::Rectangle<float> ((float) (int) x, plot.getY(), 1.0f, plot.getHeight()));
        g.fillEllipse (
            juce::Rectangle<float> (9.0f, 9.0f).withCentre ({x, eqplot::dbToY (plot, 0.0f, (float) eqPlotRangeDb)}));
    }
    else
    {
        paintPoints (g, record);
    }

    if (hovered >= 0)
        paintHoverBubble (g, record, plot);
}

void EqCurveCore::paintGrid (juce::Graphics& g, juce::Rectangle<float> plot, float scale)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The image is made in physical pixels, rounded up: 333 px at a scale of 1.25 gives 417. The
    // transform below uses 417 / 333 rather than 1.25, so the drawing fills the image exactly.
    const int iw = std::max ((int) std::ceil (w * scale), 1);
    const int ih = std::max ((int) std::ceil (h * scale), 1);
    const auto key = gridCacheKey (iw, ih);

    // A plain repaint, such as one for a hover, finds the key unchanged and copies the stored
    // image.
    if (!gridImage.isValid() || gridImage.getWidth() != iw || gridImage.getHeight() != ih || key != gridKey)
    {
        gridImage = juce::Image (juce::Image::ARGB, iw, ih, true);
        juce::Graphics ig (gridImage);
        ig.addTransform (
            juce::AffineTransform::scale ((float) iw / std::max (w, 1.0f), (float) ih / std::max (h, 1.0f)));
        renderGridImage (ig, plot);
        gridKey = key;
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (gridImage, juce::Rectangle<float> (w, h), juce::RectanglePlacement::stretchToFit);
}

void EqCurveCore::renderGridImage (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const float range = (float) eqPlotRangeDb;
    drawWell (g, getLocalBounds().toFloat(), 6.0f);

    if (const auto tint = eqplot::bandTint (plot, minHz, maxHz); !tint.isEmpty())
    {
        g.setColour ((palette != nullptr ? palette->ice : Palette{}.ice).withAlpha ((juce::uint8) 0x0F));
        g.fillRect (tint);
    }

    for (const float decade : {10.0f, 100.0f, 1000.0f, 10000.0f})
        for (int k = 1; k <= 9; ++k)
        {
            const float f = (float) k * decade;
            // Drops 10 Hz and the lines at 20 Hz and 20 kHz, which would fall on or outside the
            // plot's edges. The first line drawn is 30 Hz and the last 10 kHz.
            if (f <= 20.5f || f >= 19999.0f)
                continue;
            // The decades 100 Hz, 1 kHz and 10 kHz are drawn brighter than the lines between them.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (k == 1 && decade >= 100.0f ? 51 : 31)));
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (eqplot::freqToX (plot, f)), plot.getY(), 1.0f,
                                                plot.getHeight()));
        }

    g.setFont (monoFont());

    for (const float v : eqplot::dbGridValues (range))
    {
        const float y = eqplot::dbToY (plot, v, range);
        // A tolerance instead of an exact comparison, as the grid values are floats. The zero line
        // and its label stand out from the rest.
        const bool zero = std::abs (v) < 0.01f;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (zero ? 87 : 31)));
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) juce::roundToInt (y), plot.getWidth(), 1.0f));

        const int whole = juce::roundToInt (v);
        g.setColour (juce::Colour (zero ? valueColour : dimColour));
        // The label is 14 px high and centred on its line, but is pushed back inside the plot at
        // the top and bottom. A minus comes with the number; a plus has to be added.
        g.drawText ((whole >= 1 ? "+" : "") + juce::String (whole),
                    juce::Rectangle<float> (
                        plot.getRight() + 4.0f,
                        std::clamp (y - 7.0f, plot.getY(), std::max (plot.getY(), plot.getBottom() - 14.0f)), 30.0f,
                        14.0f),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colour (dimColour));
    // A second scale on the left, from 0 at the top to -80 at the bottom, independent of the gain
    // grid. In a plot 200 px high, -20 lies 50 px below the top.
    for (const int level : {0, -20, -40, -60, -80})
    {
        const float y = std::clamp (-(float) level / 80.0f, 0.0f, 1.0f) * plot.getHeight() + plot.getY() - 7.0f;
        g.drawText (juce::String (level),
                    juce::Rectangle<float> (
                        plot.getX() - 34.0f,
                        std::clamp (y, plot.getY(), std::max (plot.getY(), plot.getBottom() - 14.0f)), 29.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    static const std::pair<float, const char*> freqLabels[] = {
        {20.0f, "20"},   {50.0f, "50"},   {100.0f, "100"}, {200.0f, "200"},   {500.0f, "500"},
        {1000.0f, "1k"}, {2000.0f, "2k"}, {5000.0f, "5k"}, {10000.0f, "10k"}, {20000.0f, "20k"}};
    for (const auto& [f, text] : freqLabels)
        g.drawText (text,
                    juce::Rectangle<float> (eqplot::freqToX (plot, f) - 15.0f, plot.getBottom() + 2.0f, 30.0f, 14.0f),
                    juce::Justification::centred, false);
}

void EqCurveCore::paintCurve (juce::Graphics& g, juce::Rectangle<float> plot, const SlotRecord& record, float scale)
{
    const int iw = std::max ((int) std::ceil (plot.getWidth() * scale), 1);
    const int ih = std::max ((int) std::ceil (plot.getHeight() * scale), 1);
    const double rate = curveSampleRate();
    const auto key = curveCacheKey (record, plot, scale);

    if (!curveImage.isValid() || curveImage.getWidth() != iw || curveImage.getHeight() != ih || key != curveKey)
    {
        curveImage = juce::Image (juce::Image::ARGB, iw, ih, true);
        juce::Graphics ig (curveImage);
        // Moves the plot's corner to the image's origin, so the renderers can work in component
        // coordinates although the image covers just the plot.
        ig.addTransform (juce::AffineTransform::translation (-plot.getX(), -plot.getY())
                             .scaled ((float) iw / std::max (plot.getWidth(), 1.0f),
                                      (float) ih / std::max (plot.getHeight(), 1.0f)));
        // Style 0 is the sum of editable bands; other values draw one curve from the style's
        // settings.
        if ((int) record.params[EqCompDsp::styleParam] == 0)
            renderPointsCurve (ig, plot, record, rate);
        else
            renderStyleCurve (ig, plot, record, rate);
        curveKey = key;
    }

    // A plot without area still has an image of one pixel, which must not be stretched onto the
    // component.
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (curveImage, plot, juce::RectanglePlacement::stretchToFit);
}

juce::Path EqCurveCore::buildLinePath (const std::vector<float>& curve, juce::Rectangle<float> plot) const
{
    juce::Path path;
    const float range = (float) eqPlotRangeDb;
    for (size_t j = 0; j < curve.size(); ++j)
    {
        // Samples lie 2 px apart from the cache's plotX, so sample 50 is 100 px to the right of
        // it. The cache must have been updated for this plot before. Clamping to 60 dB either way
        // keeps very deep cuts from producing extreme coordinates.
        const juce::Point<float> p (cache.plotX + 2.0f * (float) j,
                                    eqplot::dbToY (plot, std::clamp (curve[j], -60.0f, 60.0f), range));
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

juce::Path EqCurveCore::buildAreaPath (const std::vector<float>& curve, juce::Rectangle<float> plot) const
{
    juce::Path path;
    // Needed before the closing line below, where size() - 1 of an empty vector would wrap to a
    // huge number.
    if (curve.empty())
        return path;
    const float range = (float) eqPlotRangeDb;
    const float zeroY = eqplot::dbToY (plot, 0.0f, range);
    // The outline starts on the 0 dB line, follows the curve and returns to that line under the
    // last sample, so boosts fill downwards to it and cuts upwards.
    path.startNewSubPath (plot.getX(), zeroY);
    for (size_t j = 0; j < curve.size(); ++j)
        path.lineTo (cache.plotX + 2.0f * (float) j, eqplot::dbToY (plot, std::clamp (curve[j], -60.0f, 60.0f), range));
    path.lineTo (cache.plotX + 2.0f * (float) (curve.size() - 1), zeroY);
    path.closeSubPath();
    return path;
}

void EqCurveCore::renderPointsCurve (juce::Graphics& g, juce::Rectangle<float> plot, const SlotRecord& record,
                                     double rate)
{
    EqResponseCache::Bands bands;
    EqResponseCache::Lanes lanes;
    EqResponseCache::Offsets offsets;
    for (int band = 0; band < eqplot::numBands; ++band)
    {
        bands[(size_t) band] = EqCompDsp::bandSettings (record, band);
        lanes[(size_t) band] = EqCompDsp::bandLane (record, band);
        offsets[(size_t) band] = liveGainOffset (band);
    }
    // Fills the per-band curves, the main curve, the side curve and plotX. The path builders read
    // these, so the update comes before any drawing.
    cache.update (bands, lanes, offsets, rate, plot);

    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);
    for (int band = 0; band < eqplot::numBands; ++band)
    {
        const auto& entry = cache.entries[(size_t) band];
        // A band that changes nothing would give an area without height.
        if (entry.flat)
            continue;
        // Runs from dark through base to light: band 0 is dark, band 3 is about 86 % of the way
        // from dark to base, and band 7 is light. The point discs use another ramp, which starts
        // at base.
        const float t = (float) band / 7.0f;
        const auto colour = t < 0.5f ? shades.dark.interpolatedWith (shades.base, 2.0f * t)
                                     : shades.base.interpolatedWith (shades.light, 2.0f * (t - 0.5f));
        g.setColour (colour.withAlpha ((juce::uint8) (band == selected ? 71 : 38)));
        g.fillPath (buildAreaPath (entry.db, plot));
    }

    g.setColour (shades.base.withAlpha ((juce::uint8) 0x33));
    g.fillPath (buildAreaPath (cache.mainCurve, plot));
    g.setColour (shades.light.withAlpha ((juce::uint8) 0xF2));
    g.strokePath (buildLinePath (cache.mainCurve, plot),
                  juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (cache.sidePresent)
    {
        juce::Path dashed;
        const float dashes[] = {5.0f, 4.0f};
        // createDashedStroke returns the outline of the dashes, so the result is filled and not
        // stroked.
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, buildLinePath (cache.sideCurve, plot), dashes, 2);
        g.setColour (shades.light.withAlpha ((juce::uint8) 0xB2));
        g.fillPath (dashed);
    }
}

juce::Path EqCurveCore::styleCurvePath (juce::Rectangle<float> plot, const EqStyleSettings& settings, double rate,
                                        bool reciprocal) const
{
    juce::Path path;
    const float range = (float) eqPlotRangeDb;
    const int last = (int) plot.getWidth();
    // One sample every 2 px, each evaluated directly without the band cache.
    for (int offset = 0; offset <= last; offset += 2)
    {
        const float t = std::clamp ((float) offset / std::max (plot.getWidth(), 1.0f), 0.0f, 1.0f);
        // A logarithmic axis over three decades: t = 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives
        // 20 kHz.
        const float f = 20.0f * std::pow (1000.0f, t);
        const float v = styleResponseDb (settings, f, rate, reciprocal);
        const juce::Point<float> p (plot.getX() + (float) offset,
                                    eqplot::dbToY (plot, std::clamp (v, -60.0f, 60.0f), range));
        if (offset == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void EqCurveCore::renderStyleCurve (juce::Graphics& g, juce::Rectangle<float> plot, const SlotRecord& record,
                                    double rate)
{
    const auto settings = styleSettingsOf (record);
    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);

    // With the link on, the reciprocal response is drawn as well, first, so that the main curve
    // lies on top of it.
    if (record.params[EqCompDsp::linkParam] != 0.0f)
    {
        g.setColour (sceneAccent().withAlpha ((juce::uint8) 0x73));
        g.strokePath (styleCurvePath (plot, settings, rate, true), juce::PathStrokeType (1.2f));
    }

    const auto path = styleCurvePath (plot, settings, rate, false);
    if (path.isEmpty())
        return;
    const float zeroY = eqplot::dbToY (plot, 0.0f, (float) eqPlotRangeDb);
    // A copy is closed along the 0 dB line for the fill; the open path is kept for the stroke,
    // which would otherwise trace that line too.
    auto area = path;
    area.lineTo (plot.getRight(), zeroY);
    area.lineTo (plot.getX(), zeroY);
    area.closeSubPath();
    g.setColour (shades.base.withAlpha ((juce::uint8) 0x33));
    g.fillPath (area);
    g.setColour (shades.light.withAlpha ((juce::uint8) 0xF2));
    g.strokePath (path, juce::PathStrokeType (1.8f));
}

void EqCurveCore::paintSpectrum (juce::Graphics& g)
{
    // Nothing of the plot needs painting, so the costly paths are skipped.
    if (g.getClipBounds().isEmpty())
        return;

    const auto fill = [&g] (const juce::Path& path, juce::uint32 colour)
    {
        if (!path.isEmpty())
        {
            g.setColour (juce::Colour (colour));
            g.fillPath (path);
        }
    };
    const auto stroke = [&g] (const juce::Path& path, juce::uint32 colour, float thickness)
    {
        if (!path.isEmpty())
        {
            g.setColour (juce::Colour (colour));
            g.strokePath (path, juce::PathStrokeType (thickness));
        }
    };

    fill (spectrum->inputArea, 0x8C3C3C3C);
    fill (spectrum->outputArea, 0x5C9C9C9C);
    stroke (spectrum->lines[0], 0xCCD6D6D6, 1.0f);
    // The second line is left out while the side has no signal; the two areas and the other lines
    // are skipped when their paths are empty.
    if (spectrum->sideHasSignal)
        stroke (spectrum->lines[1], 0xBFB8B8B8, 0.8f);
    stroke (spectrum->lines[2], 0x99BABABA, 1.0f);
}

void EqCurveCore::paintPoints (juce::Graphics& g, const SlotRecord& record)
{
    // Drawn first, so that the discs cover the ends of the connecting lines.
    paintEyeMarkers (g, record);

    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);
    g.setFont (pointFont());

    for (int band = 0; band < eqplot::numBands; ++band)
    {
        const auto p = pointPosition (record, band, false);
        const bool parked = eqplot::isParked (record, band);
        const bool dynamic = eqplot::isDynamic (record, band);

        // A parked band without dynamics shrinks to a faint ring, visible while the mouse is over
        // the plot, to keep the curve uncluttered. Selecting the band brings back its full disc.
        if (parked && !dynamic && band != selected)
        {
            if (mouseOverPlot)
            {
                g.setColour (juce::Colour (dimColour).withAlpha ((juce::uint8) 0x8C));
                g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (p), 1.2f);
            }
            continue;
        }

        // Comes before the disc, which then covers the foot of the range line.
        if (dynamic)
            paintDynamicRange (g, record, band, p);

        g.setColour (bandColour (shades, band));
        g.fillEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (p));

        if (band == selected || band == hovered)
        {
            g.setColour (juce::Colour (valueColour).withAlpha (band == selected ? 0.95f : 0.6f));
            g.drawEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre (p), 1.4f);
        }

        g.setColour (juce::Colour (0xFF040507));
        g.drawText (eqBandShortName (band), juce::Rectangle<float> (22.0f, 22.0f).withCentre (p),
                    juce::Justification::centred, false);

        const int lane = (int) record.params[eqplot::bandParam (band, 4)];
        // Lane 0 is stereo and carries no mark; mid and side get a letter up and to the right of
        // the disc.
        if (lane == 1 || lane == 2)
        {
            g.setColour (juce::Colour (valueColour));
            g.drawText (lane == 1 ? "M" : "S", juce::Rectangle<float> (p.x + 1.0f, p.y - 21.0f, 22.0f, 22.0f),
                        juce::Justification::centred, false);
        }
    }
}

void EqCurveCore::paintEyeMarkers (juce::Graphics& g, const SlotRecord& record)
{
    const auto plot = plotRect();
    const float range = (float) eqPlotRangeDb;

    for (int band = 0; band < eqplot::numBands; ++band)
    {
        // With the mouse away from the plot, just the selected band shows its marker; with the
        // mouse over it, every band that is not parked can.
        if (eqplot::isParked (record, band) || (band != selected && !mouseOverPlot))
            continue;

        const float* p = record.params + eqplot::bandParam (band, 0);
        const int freqIndex = pointCatalogIndex (band, 0);
        // A field that does not follow the eye starts at its current value. If neither frequency
        // nor gain follows, the start normally falls on the point itself and the distance test
        // below leaves the marker out.
        const float startFreq =
            fieldFollowsEye (slotState, freqIndex) ? readParamStart (slotState, freqIndex, p[0], 0) : p[0];
        float startGain = 0.0f;
        if (!eqplot::isCut (band))
        {
            const int gainIndex = pointCatalogIndex (band, 1);
            startGain = fieldFollowsEye (slotState, gainIndex) ? readParamStart (slotState, gainIndex, p[1], 0) : p[1];
        }

        const float x = std::clamp (eqplot::freqToX (plot, startFreq), plot.getX() + 11.0f,
                                    std::max (plot.getX() + 11.0f, plot.getRight() - 11.0f));
        // A start gain equal to the range lies at the top edge, its negative at the bottom edge,
        // and 0 in the middle.
        const juce::Point<float> start (x, plot.getCentreY() - startGain / range * plot.getHeight() * 0.5f);
        const auto point = pointPosition (record, band, false);
        // A marker this close would vanish behind the point's disc.
        if (start.getDistanceFrom (point) < 3.0f)
            continue;

        g.setColour (sceneAccent().withAlpha ((juce::uint8) 0x8C));
        g.drawLine ({start, point}, 1.0f);
        g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (start), 1.4f);
    }
}

void EqCurveCore::paintDynamicRange (juce::Graphics& g, const SlotRecord& record, int band, juce::Point<float> point)
{
    const auto plot = plotRect();
    const float range = (float) eqPlotRangeDb;
    const float gain = record.params[eqplot::bandParam (band, 1)];
    const float y0 = eqplot::dbToY (plot, gain, range);
    // The range is added to the band's gain: a gain of +2 dB with a range of -6 dB draws the line
    // from +2 to -4, with the cross stroke at -4.
    const float y1 = eqplot::dbToY (plot, gain + record.params[eqplot::dynParam (band, 2)], range);
    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);

    g.setColour (bandColour (shades, band).withAlpha ((juce::uint8) 0xB2));
    g.drawLine (point.x, y0, point.x, y1, 1.2f);
    g.drawLine (point.x - 4.0f, y1, point.x + 4.0f, y1, 1.2f);

    // While the dynamics are active, a small dot shows where the live gain stands now.
    if (isBandDynamicsActive (band))
    {
        g.setColour (juce::Colour (0xFFFFF1D6));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (pointPosition (record, band, true)));
    }
}

void EqCurveCore::paintHoverBubble (juce::Graphics& g, const SlotRecord& record, juce::Rectangle<float> plot)
{
    const auto text = eqplot::pointLabel (record, hovered);
    const auto font = monoFont();
    // Measured with the font that draws the text, so the bubble fits it.
    const float tw = font.getStringWidthFloat (text);
    const auto bubble = eqplot::hoverBubble (plot, pointPosition (record, hovered, false), tw);
    const float width = bubble.getWidth(), height = bubble.getHeight();

    g.setColour (juce::Colour (0xEB07080B));
    g.fillRoundedRectangle (bubble, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x3D));
    g.drawRoundedRectangle (bubble.getX() + 0.5f, bubble.getY() + 0.5f, std::max (width - 1.0f, 0.0f),
                            std::max (height - 1.0f, 0.0f), 4.0f, 1.0f);
    g.setColour (juce::Colour (valueColour));
    g.setFont (font);
    g.drawText (text, bubble, juce::Justification::centred, true);
}

EqCurve::EqCurve (const Palette* paletteToUse, juce::String slotPrefix)
    : EqCurveCore (paletteToUse, std::move (slotPrefix))
{
}

EqCurve::~EqCurve()
{
    // Lets go of the listener before the rest of the component is taken down.
    onPointSelected = nullptr;
}

void EqCurve::selectPoint (int band)
{
    // Set before the callback runs, so a listener that reads the selection already finds the new
    // band.
    selected = band;
    repaint();
    if (onPointSelected)
        onPointSelected (band);
}

// Reports a changed value through the same callback as a selection, so listeners must expect
// repeated calls for one band. It leaves the selection itself alone.
void EqCurve::pointChanged (int band)
{
    repaint();
    if (onPointSelected)
        onPointSelected (band);
}

// Writes through the slot's undo manager. Callers have to check first that slotState is valid.
void EqCurve::writeProperty (const juce::String& id, double value)
{
    slotState.setProperty (juce::Identifier (id), value, undo::undoManagerForEdit (slotState));
}

void EqCurve::updateHover (juce::Point<float> position)
{
    const auto plot = plotRect();
    // The zone is wider than the plot, so points near its edge react as well: a plot of 400 by 200
    // px gives x from 26 up to 442 and y from -6 up to 210.
    const bool over = position.x >= 26.0f && position.x < 26.0f + std::max (plot.getWidth() + 16.0f, 0.0f) &&
                      position.y >= -6.0f && position.y < std::max (plot.getHeight() + 16.0f, 0.0f) - 6.0f;

    int hover = -1;
    // During a drag the dragged band stays hovered even when the mouse leaves the zone, which
    // keeps its bubble on screen.
    if (dragging)
        hover = dragPoint;
    else if (over && slotState.isValid() && currentStyle() == 0)
        hover = hitTest (position);

    // Mouse moves arrive often, so a repaint is asked for when the result differs and not for each
    // move.
    if (hover != hovered || over != mouseOverPlot)
    {
        hovered = hover;
        mouseOverPlot = over;
        repaint();
    }
}

void EqCurve::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
}
void EqCurve::mouseEnter (const juce::MouseEvent& e)
{
    updateHover (e.position);
}

void EqCurve::mouseExit (const juce::MouseEvent&)
{
    // The drag goes on outside the component; mouseUp works out the hover state afterwards.
    if (dragging)
        return;
    hovered = -1;
    mouseOverPlot = false;
    repaint();
}

void EqCurve::mouseDown (const juce::MouseEvent& e)
{
    if (slotState.isValid() && currentStyle() != 0)
    {
        dragPoint = -1; // TILT and BAXANDALL have no points to edit
    }
    else
    {
        dragPoint = hitTest (e.position);
        if (dragPoint >= 0)
            selectPoint (dragPoint);
    }

    if (dragPoint >= 0 && e.mods.isRightButtonDown())
    {
        showPointMenu (dragPoint);
        // Clearing the band here means that a right press starts no drag and that a double-click
        // finds nothing to park. The menu keeps its own copy of the number.
        dragPoint = -1;
    }

    hovered = dragPoint;
    dragging = dragPoint >= 0;
    // Read once at the press, so pressing or releasing alt during the drag does not switch between
    // the value and its start.
    altDrag = e.mods.isAltDown();
}

void EqCurve::mouseDrag (const juce::MouseEvent& e)
{
    if (dragPoint < 0 || !slotState.isValid())
        return;

    const auto plot = plotRect();
    // The values come from the mouse's absolute position, with no offset from where the point was
    // grabbed, so the point centres itself on the mouse at the first move.
    const float f = eqplot::xToFreq (e.position.x, (float) getWidth());
    const float gain = eqplot::yToGain (e.position.y, plot.getHeight(), (float) eqPlotRangeDb);
    const bool cut = eqplot::isCut (dragPoint);

    if (altDrag)
    {
        // With alt the start values are written and the point stays put. A field that does not
        // follow the eye has no start to move, so it is left alone.
        if (fieldFollowsEye (slotState, pointCatalogIndex (dragPoint, 0)))
            writeProperty (startValueId (pointParamId (dragPoint, 0)).toString(), f);
        if (!cut && fieldFollowsEye (slotState, pointCatalogIndex (dragPoint, 1)))
            writeProperty (startValueId (pointParamId (dragPoint, 1)).toString(), gain);
    }
    else
    {
        writeProperty (pointParamId (dragPoint, 0), f);
        if (!cut)
            writeProperty (pointParamId (dragPoint, 1), gain);
    }

    pointChanged (dragPoint);
}

void EqCurve::mouseUp (const juce::MouseEvent& e)
{
    // Has to be cleared first, or updateHover would keep reporting the dragged band instead of
    // testing the position. dragPoint itself is kept.
    dragging = false;
    updateHover (e.position);
}

void EqCurve::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE delivers the second press to mouseDown before this call, so dragPoint is the band under
    // the double-click, or -1 when it missed.
    if (dragPoint < 0 || !slotState.isValid())
        return;

    // Parking moves a cut to the end of the spectrum, 20 Hz or 20 kHz, where it removes next to
    // nothing. Other bands go to 0 dB and keep their frequency and Q.
    if (dragPoint == BandType::lowCut)
        writeProperty (pointParamId (dragPoint, 0), 20.0);
    else if (dragPoint == BandType::highCut)
        writeProperty (pointParamId (dragPoint, 0), 20000.0);
    else
        writeProperty (pointParamId (dragPoint, 1), 0.0);

    pointChanged (dragPoint);
}

void EqCurve::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!slotState.isValid() || currentStyle() != 0)
        return;

    // Over empty space the wheel acts on the selected band. Over another point it selects that one
    // first, so the change and the selection always concern the same band.
    int band = hitTest (e.position);
    if (band < 0)
        band = selected;
    else if (band != selected)
        selectPoint (band);

    const bool up = wheel.deltaY > 0.0f;
    if (isBellBand (band))
    {
        const float q = readSlotParam (slotState, pointParamId (band, 2), 1.0f);
        // Steps are factors, so they feel alike at low and high Q: from 1.0 one step up gives
        // 1.15, and one back down about 1.0005. The result stays within 0.1..18.
        writeProperty (pointParamId (band, 2), std::clamp (q * (up ? 1.15f : 0.87f), 0.1f, 18.0f));
    }
    else if (eqplot::isCut (band))
    {
        // The slope is a choice from 0 to 5, 3 if none is stored. It stops at the ends: a step up
        // from 5 stays at 5.
        const int slope = std::clamp (readSlotChoice (slotState, pointParamId (band, 3), 3), 0, 5);
        writeProperty (pointParamId (band, 3), std::clamp (slope + (up ? 1 : -1), 0, 5));
    }

    pointChanged (band);
}

bool EqCurve::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith ("macro:");
}

void EqCurve::itemDropped (const SourceDetails& details)
{
    const int band = hitTest (details.localPosition.toFloat());
    // "macro:3" gives 3. Text that is no number gives 0, which the range check below rejects.
    const int macro = details.description.toString().fromFirstOccurrenceOf (":", false, false).getIntValue();
    if (band < 0 || macro < 1 || macro > 8 || !slotState.isValid())
        return;

    // A cut has no gain to modulate, so the macro is linked to its frequency; other bands get it
    // on the gain. Macros are numbered from 1 in the drag text but from 0 in the link.
    const int field = eqplot::isCut (band) ? 0 : 1;
    setMacroLink (slotState, macro - 1, getParamCatalogEntry (pointCatalogIndex (band, field)).id, 0.5f);
    repaint();
}

juce::PopupMenu EqCurve::buildPointMenu (int band) const
{
    const auto& names = palette != nullptr && palette->aux != nullptr ? palette->aux->macroNames : fixedMacroNames();
    const int lane = std::clamp (readSlotChoice (slotState, pointParamId (band, 4), 0), 0, 2);

    juce::PopupMenu menu, lanes;
    // The item id is the lane plus one, because a menu reports 0 when it is dismissed.
    // handlePointMenuResult subtracts the one again.
    lanes.addItem (1, "Stereo", true, lane == 0);
    lanes.addItem (2, "Mid", true, lane == 1);
    lanes.addItem (3, "Side", true, lane == 2);
    menu.addSubMenu ("Lane", lanes);

    static const char* fieldNames[] = {"FREQ", "GAIN", "Q"};
    for (int field = 0; field < 3; ++field)
    {
        // Cuts offer no gain, and only bells offer a Q. The ids below follow the field number and
        // not the place in the menu, so leaving one out does not shift the others.
        if ((field == 1 && eqplot::isCut (band)) || (field == 2 && !isBellBand (band)))
            continue;
        const int index = pointCatalogIndex (band, field);
        juce::PopupMenu sub;
        sub.addItem (10 + field, "Follow the eye", true, fieldFollowsEye (slotState, index));
        buildMacroMenu (sub, slotState, index, menuBases[field], names);
        menu.addSubMenu (fieldNames[field], sub);
    }
    return menu;
}

void EqCurve::showPointMenu (int band)
{
    // The call returns at once and the choice arrives later, when the component may be gone. The
    // weak pointer covers that case, and the band is captured by value because mouseDown resets
    // dragPoint right after this.
    buildPointMenu (band).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                         [safe = juce::Component::SafePointer<EqCurve> (this), band] (int result)
                                         {
                                             if (safe != nullptr && result >= 1)
                                                 safe->handlePointMenuResult (band, result);
                                         });
}

void EqCurve::handlePointMenuResult (int band, int result)
{
    // The slot may have changed while the menu was open, so it is checked again here.
    if (!slotState.isValid())
        return;

    if (result >= 1 && result <= 3)
    {
        slotState.setProperty (juce::Identifier (pointParamId (band, 4)), result - 1,
                               undo::undoManagerForEdit (slotState));
    }
    else if (result >= 10 && result <= 12)
    {
        const int index = pointCatalogIndex (band, result - 10);
        // Toggles the state as it is now, not as it was when the menu was built.
        setFollowsEye (slotState, index, !fieldFollowsEye (slotState, index));
    }
    else
    {
        // Each field's base is tried in turn until a handler accepts the result.
        for (int field = 0; field < 3; ++field)
            if (handleMacroMenuResult (result, slotState, pointCatalogIndex (band, field), menuBases[field]))
                break;
    }

    repaint();
}

} // namespace kolvaray::ui
