/*
 * Paints the spectrum display: a cached background with its frequency grid, the input and output
 * curves with the added content between them, and the bands, badges and messages on top.
 * Frequencies are placed on a log scale and levels on a linear dB scale, the same scales the
 * analysis uses for its 240 points, so grid and curves line up when they get the same edges and
 * zoom range. The functions keep no state of their own; the background's cache image and key
 * belong to the caller. Geometry and texts are worked out in separate functions that the painters
 * call.
 */
#include "ui/engine/spectrum/SpectrumPaint.h"

#include "ui/engine/chain/TilePainters.h"
#include "ui/engine/spectrum/SpectrumAnalysis.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr float gridDecades[] = {10.0f, 100.0f, 1000.0f, 10000.0f};
    constexpr float labelHalfWidth = 20.0f;
    // The least distance between two label centres. It is less than the 40 px box width, so
    // neighbouring boxes may overlap by up to 6 px while their centred texts stay apart if they
    // are short.
    constexpr float labelSpacing = 34.0f;
    constexpr float wellRadius = 8.0f;
    constexpr float grainOpacity = 0.07f;

    // Maps 6 dB to the plot's top and -84 dB to its bottom, with -39 dB halfway. Values outside
    // are held at the edges, so a shape cannot leave the plot vertically.
    float curveY (juce::Rectangle<float> plot, float db) noexcept
    {
        return plot.getY() + plot.getHeight() * std::clamp ((spectrum::topDb - db) / spectrum::spanDb, 0.0f, 1.0f);
    }

    float pointX (juce::Rectangle<float> plot, int i) noexcept
    {
        return plot.getX() + (float) i * plot.getWidth() / (float) (spectrum::numPoints - 1);
    }

    // At a run's outer edge the curve meets its neighbour halfway; the ends of the array stand alone.
    float edgeValue (const float* curve, int end, int outward) noexcept
    {
        // outward is -1 at a run's first point and 1 at its last. With -40 dB at the end and -50
        // dB beside it the edge is at -45 dB, which fits the half step that runEdges adds
        // sideways.
        const int neighbour = end + outward;

        if (neighbour < 0 || neighbour >= spectrum::numPoints)
            return curve[end];

        return 0.5f * (curve[end] + curve[neighbour]);
    }

    struct RunEdges
    {
        float x0, x1;
    };

    // Widens a run by half a point step on each side, so that a run of a single point still has a
    // width. In a plot 478 px wide from x = 0 the step is 2 px: points 3..5 give 5..11, and point
    // 0 alone gives 0..1 because the plot's edge cuts it.
    RunEdges runEdges (std::pair<int, int> run, juce::Rectangle<float> plot) noexcept
    {
        const float step = plot.getWidth() / (float) (spectrum::numPoints - 1);
        return {std::max (pointX (plot, run.first) - 0.5f * step, plot.getX()),
                std::min (pointX (plot, run.second) + 0.5f * step, plot.getRight())};
    }
} // namespace

// The last argument of drawText shortens a text that does not fit its box with an ellipsis.
void drawPageText (juce::Graphics& g, const house::tokens::TypeRole& role, float height, juce::Colour colour,
                   const juce::String& text, juce::Rectangle<float> box, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (look::font (role, height));
    g.drawText (text, box, justification, true);
}

// Takes the label strip off the bottom. An area lower than the strip gives a plot of height 0, not
// a negative one.
juce::Rectangle<float> spectrumPlotArea (juce::Rectangle<float> spectrum) noexcept
{
    return spectrum.withHeight (std::max (0.0f, spectrum.getHeight() - spectrumLabelStrip));
}

// Equal ratios take equal widths: between 20 Hz and 20 kHz, 632 Hz lies in the middle. lo and
// frequency must be above 0, and hi must differ from lo. Frequencies outside the range land
// outside the area, as nothing is clamped here.
float spectrumXOf (juce::Rectangle<float> area, float lo, float hi, float frequency) noexcept
{
    return area.getX() + area.getWidth() * std::log (frequency / lo) / std::log (hi / lo);
}

juce::String formatFreqShort (float frequency)
{
    // A tenth that rounds to zero reads as a whole number: 1005 Hz is "1k", not "1.0k".
    return formatFrequency (frequency, {.hertzSuffix = "",
                                        .kiloSuffix = "k",
                                        .decimals = 1,
                                        .decimalsFrom10k = 0,
                                        .wholeWithin = 0.05f,
                                        .singlePrecision = true});
}

SpectrumGrid spectrumGridFor (juce::Rectangle<float> area, float lo, float hi)
{
    SpectrumGrid grid;
    // Over a wide range only the 1, 2 and 5 of each decade get a line. 20 Hz to 20 kHz is a ratio
    // of 1000 and so sparse; 100 Hz to 1 kHz is a ratio of 10 and shows all nine.
    const bool sparse = hi / lo > 40.0f;
    const auto strip = area.withTop (area.getBottom() - std::min (area.getHeight(), spectrumLabelStrip));
    // Far enough to the left that the first label always passes the spacing test.
    float lastLabelX = -1.0e9f;

    for (const float decade : gridDecades)
    {
        for (int k = 1; k <= 9; ++k)
        {
            if (sparse && k != 1 && k != 2 && k != 5)
                continue;

            const float f = (float) k * decade;

            if (f < lo || f > hi)
                continue;

            const float x = spectrumXOf (area, lo, hi, f);
            grid.lines.push_back ({f, (int) std::floor (x), k == 1});

            const juce::Rectangle<float> box (x - labelHalfWidth, strip.getY(), 2.0f * labelHalfWidth,
                                              strip.getHeight());

            // The whole box must fit in the area, so a line on the very edge gets no label: with
            // 20 Hz to 20 kHz, 20 and 20k go without. The spacing test relies on the frequencies
            // coming in rising order, and lastLabelX moves only when a label is placed.
            if (box.getX() >= area.getX() && box.getRight() <= area.getRight() && x > lastLabelX + labelSpacing)
            {
                grid.labels.push_back ({f, box, formatFreqShort (f), k == 1});
                lastLabelX = x;
            }
        }
    }

    return grid;
}

// Holds the size but not the position, so moving the area alone does not force a new image. The
// zoom edges count to two decimals: a change too small to show there keeps the old image.
juce::String spectrumCacheKeyFor (juce::Rectangle<int> area, float lo, float hi, int editIndex, float pixelScale)
{
    return juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "|" + juce::String (lo, 2) + "|" +
           juce::String (hi, 2) + "|" + juce::String (editIndex) + "|" + juce::String (pixelScale, 2);
}

void paintSpectrumBackground (juce::Graphics& g, juce::Rectangle<float> area, float lo, float hi,
                              const juce::Image* grain)
{
    drawWell (g, area, wellRadius);

    if (grain != nullptr && grain->isValid())
    {
        g.setTiledImageFill (*grain, 0, 0, grainOpacity);
        g.fillRoundedRectangle (area, wellRadius);
    }

    // The clip comes after the well and grain, which need their own rounded edge, and confines the
    // grid and labels to the area.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    const auto grid = spectrumGridFor (area, lo, hi);
    const float stripTop = area.getBottom() - std::min (area.getHeight(), spectrumLabelStrip);

    for (const auto& line : grid.lines)
    {
        g.setColour (juce::Colours::white.withAlpha (line.decade ? 0.07f : 0.035f));
        // The lines stop where the label strip begins, so they do not run through the texts.
        g.fillRect (juce::Rectangle<float> ((float) line.x, area.getY(), 1.0f, stripTop - area.getY()));
    }

    g.setFont (look::font (pageText::axisLabel, 0.0f));

    for (const auto& label : grid.labels)
    {
        g.setColour (juce::Colour (label.decade ? pageColour::labelDecade : pageColour::dim));
        g.drawText (label.text, label.box, juce::Justification::centred, false);
    }

    // The cast picks the overload that takes 0..255, so this is 13 of 255, about 5 % white.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
    g.fillRect (juce::Rectangle<float> (area.getX(), stripTop, area.getWidth(), 1.0f));
}

// Repaints the image only when the key changes or the image is invalid, and otherwise just draws
// it. cache and cacheKey must live on between calls and be kept as a pair. Whatever the underlay's
// look depends on has to be in underlayKey, since nothing else tells this function that it
// changed.
void drawCachedSpectrumBackground (juce::Graphics& g, juce::Rectangle<int> area, float lo, float hi, int editIndex,
                                   const juce::Image* grain, juce::Image& cache, juce::String& cacheKey,
                                   const std::function<void (juce::Graphics&)>& underlay,
                                   const juce::String& underlayKey)
{
    // An empty area would also mean a division by zero in the transform below.
    if (area.isEmpty())
        return;

    const float scale = std::max (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto key = spectrumCacheKeyFor (area, lo, hi, editIndex, scale) + (underlay ? "|on " + underlayKey : "");
    const auto bounds = area.toFloat();

    if (key != cacheKey || !cache.isValid())
    {
        cacheKey = key;
        const int w = std::max (1, (int) std::ceil (bounds.getWidth() * scale));
        const int h = std::max (1, (int) std::ceil (bounds.getHeight() * scale));
        // An underlay is painted into an image without an alpha channel. Without one the image
        // stays transparent outside the well's rounded corners, so what is already behind it shows
        // through.
        cache = juce::Image (underlay ? juce::Image::RGB : juce::Image::ARGB, w, h, true);

        juce::Graphics ig (cache);
        // Moves the area's corner to the image's origin, then scales by the rounded-up size and
        // not by scale itself, so that the area fills the image exactly. An 801 px width at 1.25
        // needs 1001.25 pixels, gets 1002 and is scaled by 1002 / 801. The underlay can draw in
        // the same coordinates as g.
        ig.addTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled ((float) w / bounds.getWidth(), (float) h / bounds.getHeight()));

        if (underlay)
        {
            // The saved state drops the underlay's clip, colours and fonts again before the
            // background is painted.
            const juce::Graphics::ScopedSaveState save (ig);
            ig.reduceClipRegion (area);
            underlay (ig);
        }

        paintSpectrumBackground (ig, bounds, lo, hi, grain);
    }

    g.drawImage (cache, bounds);
}

// Returns one rectangle for each stretch of the curves, 30 in all, whether or not its values
// changed. Each takes in the old and the new curves, so a repaint also removes the old lines.
// Below the lowest of the four curves the fills are the same before and after, so that part is
// left out.
std::vector<juce::Rectangle<int>> spectrumCurveChanges (juce::Rectangle<float> plot, const float* inputBefore,
                                                        const float* outputBefore, const float* input,
                                                        const float* output)
{
    // Points a stretch; the 3 px stroke of the added content's edge reaches furthest, and the lines run to
    // the neighbouring points.
    constexpr int stretch = 8;
    constexpr float reach = 3.0f;
    constexpr int last = spectrum::numPoints - 1;
    const auto xOf = [&plot] (int i) { return plot.getX() + (float) i * plot.getWidth() / (float) last; };
    const auto yOf = [&plot] (float db)
    { return plot.getY() + plot.getHeight() * std::clamp ((spectrum::topDb - db) / spectrum::spanDb, 0.0f, 1.0f); };

    std::vector<juce::Rectangle<int>> changes;

    for (int first = 0; first <= last; first += stretch)
    {
        // One point more on each side takes in the line segments that cross into the neighbouring
        // stretch: the stretch from 8 covers points 7..16, and the last one, from 232, ends at
        // 239.
        const auto from = std::max (0, first - 1), to = std::min (last, first + stretch);
        // Starts inside out, so the first value sets both edges.
        auto top = plot.getBottom(), bottom = plot.getY();

        for (int i = from; i <= to; ++i)
        {
            for (const auto* curve : {inputBefore, outputBefore, input, output})
            {
                const auto y = yOf (curve[i]);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }

        changes.push_back (juce::Rectangle<float>::leftTopRightBottom (xOf (from) - reach, top - reach,
                                                                       xOf (to) + reach, bottom + reach)
                               .getSmallestIntegerContainer());
    }

    return changes;
}

// Gathers neighbouring marked points into runs with both ends included, in rising order: marks at
// 3, 4, 5 and 9 give (3, 5) and (9, 9). With no marks the result is empty.
std::vector<std::pair<int, int>> addedContentRuns (const float* added)
{
    std::vector<std::pair<int, int>> runs;

    for (int i = 0; i < spectrum::numPoints; ++i)
    {
        // Written as a negation so that NaN is skipped along with zero.
        if (!(added[i] > 0.0f))
            continue;

        if (!runs.empty() && runs.back().second == i - 1)
            runs.back().second = i;
        else
            runs.emplace_back (i, i);
    }

    return runs;
}

// Builds the outline between the two curves: left to right along the output, then back along the
// input. outputEdge may be null; otherwise it receives the open output side alone, for the stroke.
juce::Path addedContentShape (const SpectrumCurves& curves, std::pair<int, int> run, juce::Rectangle<float> plot,
                              juce::Path* outputEdge)
{
    const auto [x0, x1] = runEdges (run, plot);
    const auto [first, last] = run;

    juce::Path edge;
    edge.startNewSubPath (x0, curveY (plot, edgeValue (curves.output, first, -1)));

    for (int i = first; i <= last; ++i)
        edge.lineTo (pointX (plot, i), curveY (plot, curves.output[i]));

    edge.lineTo (x1, curveY (plot, edgeValue (curves.output, last, 1)));

    // Copied before the way back is added, so edge keeps only the output side.
    juce::Path shape (edge);
    shape.lineTo (x1, curveY (plot, edgeValue (curves.input, last, 1)));

    for (int i = last; i >= first; --i)
        shape.lineTo (pointX (plot, i), curveY (plot, curves.input[i]));

    shape.lineTo (x0, curveY (plot, edgeValue (curves.input, first, -1)));
    shape.closeSubPath();

    if (outputEdge != nullptr)
        *outputEdge = std::move (edge);

    return shape;
}

// Builds one gradient across the whole plot for all runs, so that they can be filled in a single
// pass. The runs must be in rising order. Between two runs the colours blend, but no shape is
// filled there.
juce::ColourGradient addedContentGradient (const SpectrumCurves& curves, const std::vector<std::pair<int, int>>& runs,
                                           juce::Rectangle<float> plot, float liveness, bool destroySide)
{
    juce::ColourGradient gradient;
    gradient.point1 = {plot.getX(), plot.getY()};
    gradient.point2 = {plot.getRight(), plot.getY()};
    gradient.isRadial = false;

    const auto colourOf = [&] (float amount)
    { return heatColour (amount, destroySide).withAlpha ((0.72f + 0.23f * amount) * liveness); };

    const auto stop = [&] (float x, float amount)
    {
        // In a plot without width all stops fall on 0 instead of dividing by zero.
        const float at = plot.getWidth() > 0.0f ? std::clamp ((x - plot.getX()) / plot.getWidth(), 0.0f, 1.0f) : 0.0f;
        gradient.addColour ((double) at, colourOf (amount));
    };

    // JUCE spreads its first stop from the start of the gradient: without a stop at 0 the first run's colours
    // would stretch back to the plot's left edge instead of changing where the run does.
    if (!runs.empty())
        gradient.addColour (0.0, colourOf (curves.added[runs.front().first]));

    for (const auto& run : runs)
    {
        const auto edges = runEdges (run, plot);
        stop (edges.x0, curves.added[run.first]);

        for (int i = run.first; i <= run.second; ++i)
            stop (pointX (plot, i), curves.added[i]);

        stop (edges.x1, curves.added[run.second]);
    }

    return gradient;
}

// The order makes the layers: both fills, the added content, the two lines over it so that they
// stay readable, and last the veil that dims them all.
void paintSpectrumCurves (juce::Graphics& g, juce::Rectangle<float> plot, const SpectrumCurves& curves, float liveness,
                          bool destroySide)
{
    const auto input = spectrumPath (curves.input, plot, false);
    const auto output = spectrumPath (curves.output, plot, false);

    g.setColour (juce::Colour (pageColour::inputFill));
    g.fillPath (spectrumPath (curves.input, plot, true));
    g.setColour (juce::Colour (pageColour::outputFill));
    g.fillPath (spectrumPath (curves.output, plot, true));

    if (liveness > 0.01f)
    {
        const auto runs = addedContentRuns (curves.added);

        if (!runs.empty())
        {
            juce::Path shapes, edges;

            for (const auto& run : runs)
            {
                juce::Path edge;
                shapes.addPath (addedContentShape (curves, run, plot, &edge));
                edges.addPath (edge);
            }

            g.setGradientFill (addedContentGradient (curves, runs, plot, liveness, destroySide));
            g.fillPath (shapes);

            // Changes the opacity of the current fill, so the stroke keeps the gradient's colours.
            g.setOpacity (0.55f);
            g.strokePath (edges, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved));
            g.setOpacity (1.0f);
        }
    }

    g.setColour (juce::Colour (pageColour::grey));
    g.strokePath (input, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (pageColour::outputLine));
    g.strokePath (output, juce::PathStrokeType (1.4f));

    if (liveness < 0.999f)
    {
        // At a liveness of 0.5 the veil has an alpha of 0.31, and at 0 it reaches 0.62.
        g.setColour (juce::Colour (pageColour::veil).withAlpha ((1.0f - liveness) * 0.62f));
        g.fillRect (plot);
    }
}

// A tab under 56 px has room for the number only. Otherwise a solo mark takes the place of a mute
// mark, while OFF can join either: index 1, soloed and off, reads "BAND 2  S  OFF".
juce::String bandTabText (const SpectrumBand& band, int index)
{
    if (band.tab.getWidth() < 56.0f)
        return juce::String (index + 1);

    juce::String text = "BAND " + juce::String (index + 1);

    if (band.solo)
        text << "  S";
    else if (band.silenced())
        text << "  MUTE";

    if (!band.on)
        text << "  OFF";

    return text;
}

// A column that only touches the spectrum's edge counts as in view; a band with an empty tab does
// not.
bool bandInView (const SpectrumBand& band, juce::Rectangle<float> spectrum) noexcept
{
    return band.column.getRight() >= spectrum.getX() && band.column.getX() <= spectrum.getRight() &&
           !band.tab.isEmpty();
}

void paintBandBody (juce::Graphics& g, const SpectrumBand& band, juce::Colour colour)
{
    const auto& r = band.column;
    // Off or silenced is tested before solo, so a soloed band that is off still gets the faintest
    // fill.
    const float bodyAlpha = !band.on || band.silenced() ? 0.03f : (band.solo ? 0.17f : 0.09f);
    g.setColour (colour.withAlpha (bodyAlpha));
    g.fillRect (r);

    g.setColour (colour.withAlpha (band.on ? 0.5f : 0.22f));
    // Rounded down to a whole coordinate so that the 1 px line is not smeared over two. The right
    // edge goes one pixel further in, which keeps it inside the column: 300.4 draws from 299 to
    // 300.
    g.fillRect (juce::Rectangle<float> (std::floor (r.getX()), r.getY(), 1.0f, r.getHeight()));

    if (band.rightEdge)
        g.fillRect (juce::Rectangle<float> (std::floor (r.getRight()) - 1.0f, r.getY(), 1.0f, r.getHeight()));
}

void paintBandTab (juce::Graphics& g, const SpectrumBand& band, int index, juce::Colour colour)
{
    const auto& tab = band.tab;
    drawButtonPlate (g, tab, ButtonState{}, 7.0f, colour.withAlpha (0.55f));

    const bool narrow = tab.getWidth() < 56.0f;
    // A narrow tab cannot spell out MUTE or OFF, so the dim number has to show it.
    const bool dimmed = narrow && (!band.on || band.silenced());
    drawPageText (g, pageText::caption, 10.5f, juce::Colour (dimmed ? pageColour::dim : pageColour::bright),
                  bandTabText (band, index), tab, juce::Justification::centred);

    if (band.column.getWidth() < 16.0f || tab.getWidth() - 10.0f <= 0.0f)
        return;

    const juce::Rectangle<float> track (tab.getX() + 5.0f, tab.getBottom() - 5.0f, tab.getWidth() - 10.0f, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (track);

    const float level = band.meterLevel;

    if (!(level > 0.0f))
        return;

    // The level is a place on a 60 dB scale, where 0.9 is -6 dB. The first colour marks full
    // scale, the second the last 6 dB below it, and the third everything lower.
    const juce::uint32 fill = level >= 0.999f ? 0xFFE4595B : (level * 60.0f - 60.0f >= -6.0f ? 0xFFE4C65B : 0xFF8D9097);
    g.setColour (juce::Colour (fill));
    g.fillRect (track.withWidth (track.getWidth() * std::clamp (level, 0.0f, 1.0f)));
}

// Draws the seam on the band's left edge, with a grip on it whose centre is 62 % of the way down.
// In a column from 0 to 200 the grip runs from 116 to 132, and the SPLIT handle takes the same
// height.
void paintBandGlue (juce::Graphics& g, const SpectrumBand& band, juce::Colour colour)
{
    const auto& r = band.column;
    const float gripY = r.getY() + 0.62f * r.getHeight() - 8.0f;

    g.setColour (colour.withAlpha ((juce::uint8) 0xF2));
    g.fillRect (juce::Rectangle<float> (r.getX() - 1.0f, r.getY(), 2.0f, r.getHeight()));
    g.setColour (juce::Colour (pageColour::bright));
    g.fillRect (juce::Rectangle<float> (r.getX() - 2.5f, gripY, 5.0f, 16.0f));

    if (!band.splitShown)
        return;

    const juce::Rectangle<float> handle (r.getX() - 21.0f, gripY, 42.0f, 16.0f);
    g.setColour (juce::Colour (pageColour::badge));
    g.fillRoundedRectangle (handle, 4.0f);
    g.setColour (juce::Colour (pageColour::bright));
    // Half a pixel in on each side, hence 41 by 15 in a 42 by 16 handle, so that the 1 px outline
    // stays inside it.
    g.drawRoundedRectangle (handle.getX() + 0.5f, handle.getY() + 0.5f, 41.0f, 15.0f, 4.0f, 1.0f);
    drawPageText (g, pageText::caption, 10.0f, juce::Colour (pageColour::bright), "SPLIT", handle,
                  juce::Justification::centred);
}

juce::String draftBandText (float fromHz, float toHz)
{
    return formatHzShort (fromHz) + " - " + formatHzShort (toHz) + " Hz";
}

void paintDraftBand (juce::Graphics& g, juce::Rectangle<float> plot, float fromX, float toX, const juce::String& text,
                     juce::Colour colour)
{
    // The drag may run either way, so the smaller x is the left edge.
    const float left = std::min (fromX, toX);
    const float width = std::abs (toX - fromX);
    const juce::Rectangle<float> r (left, plot.getY(), width, plot.getHeight());

    g.setColour (colour.withAlpha ((juce::uint8) 0x29));
    g.fillRect (r);
    g.setColour (colour);
    g.drawRect (r, 1.0f);

    // The text box reaches 60 px past the band on both sides, so the range can be read even when
    // the band is still only a few pixels wide.
    drawPageText (g, pageText::readout, 11.0f, juce::Colour (pageColour::bright), text,
                  {left - 60.0f, plot.getY() + 6.0f, std::max (0.0f, width + 120.0f), 22.0f},
                  juce::Justification::centred);
}

void paintNoBandsText (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const float top = plot.getY() + 0.3f * plot.getHeight();
    drawPageText (g, pageText::headline, 0.0f, juce::Colour (pageColour::bright), noBandsHeadline,
                  {plot.getX(), top, plot.getWidth(), std::min (0.7f * plot.getHeight(), 22.0f)},
                  juce::Justification::centred);

    const float hintTop = top + 26.0f;
    // A low plot squeezes the hint out: at 40 px high it starts at 38 and keeps 2 px, and at 30 px
    // high it would start below the plot and gets a height of 0.
    const float hintHeight = std::clamp (plot.getBottom() - hintTop, 0.0f, 16.0f);
    drawPageText (g, pageText::hint, 0.0f, juce::Colour (pageColour::dim), noBandsHint,
                  {plot.getX(), hintTop, plot.getWidth(), hintHeight}, juce::Justification::centred);
}

juce::String inactiveBadgeText (int editIndex)
{
    return juce::String ("Not active - turn the eye to ") + (editIndex == 1 ? "ENHANCE" : "DESTROY") +
           " to hear this side";
}

// Centred on the whole spectrum but placed by the plot's bottom, which it clears by 11 px.
juce::Rectangle<float> inactiveBadgeBounds (juce::Rectangle<float> spectrum, juce::Rectangle<float> plot) noexcept
{
    return {spectrum.getCentreX() - 220.0f, plot.getBottom() - 33.0f, 440.0f, 22.0f};
}

void paintInactiveBadge (juce::Graphics& g, juce::Rectangle<float> spectrum, juce::Rectangle<float> plot,
                         float liveness, int editIndex)
{
    const float a = 1.0f - liveness;

    // The badge fades in as liveness falls, and above 0.98 it is not drawn at all.
    if (a < 0.02f)
        return;

    const auto box = inactiveBadgeBounds (spectrum, plot);
    g.setColour (juce::Colour (pageColour::badge).withAlpha (0.9f * a));
    g.fillRoundedRectangle (box, 11.0f);
    g.setColour (juce::Colour (pageColour::badgeOutline).withAlpha (a));
    // 439 by 21 follows from the badge's fixed 440 by 22 less the half pixel on each side, so
    // these numbers must change together with inactiveBadgeBounds.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 439.0f, 21.0f, 11.0f, 1.0f);
    drawPageText (g, pageText::hint, 0.0f, juce::Colour (pageColour::bright).withAlpha (a),
                  inactiveBadgeText (editIndex), box, juce::Justification::centred);
}

juce::Rectangle<float> flashBounds (juce::Rectangle<float> plot) noexcept
{
    return {plot.getX(), plot.getBottom() - 24.0f, plot.getWidth(), 24.0f};
}

void paintFlashMessage (juce::Graphics& g, juce::Rectangle<float> plot, const juce::String& text, juce::Colour colour)
{
    drawPageText (g, pageText::caption, 11.0f, colour, text, flashBounds (plot), juce::Justification::centred);
}

} // namespace kolvaray::ui
