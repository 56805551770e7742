/*
 * Paints the page layer from a filled model, back to front: washed background, heat line, caption
 * strip, section headers, then the spectrum with its curves, bands and messages. paintEnginePage
 * runs the whole sequence and derives the colours once, so the parts agree on accent and liveness.
 * The two backgrounds come from caches found by string keys, and the same wash is painted under
 * both, so whatever the wash depends on has to be in the key. The small text and bounds functions
 * hold no state.
 */
#include "ui/engine/page/EnginePagePaint.h"

#include "engine/model/ModuleTypes.h"
#include "ui/engine/chain/TilePainters.h"
#include "ui/toolkit/paint/OpaqueBlit.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // Ratio of 20 kHz to 20 Hz, the span that counts as 1.0X in the pill's text.
    constexpr float fullRange = 1000.0f;
} // namespace

// The shades come from the palette's ice, not from the scene accent. At liveness 1 the shade's
// base is used unchanged; at 0 the caption keeps 35% of its alpha and the band colour goes 85% of
// the way to grey.
PageColours pageColoursFor (const Palette& palette, float liveness)
{
    PageColours colours;
    colours.accent = palette.sceneAccent();
    colours.shade = look::accentShades (palette.ice);
    colours.caption = colours.shade.base.withMultipliedAlpha (0.35f + 0.65f * liveness);
    colours.band = colours.shade.base.interpolatedWith (juce::Colour (pageColour::grey), (1.0f - liveness) * 0.85f);
    return colours;
}

bool isZoomed (float lo, float hi) noexcept
{
    return lo > 20.5f || hi < 19900.0f;
}

// Compares the ranges as logarithms, since the axis is one of ratios: 200 to 2000 Hz is 10 : 1,
// and log 1000 / log 10 gives "3.0X". Needs hi above lo and lo above zero; equal limits would
// divide by zero.
juce::String zoomPillText (float lo, float hi)
{
    return "ZOOM " + juce::String (std::log (fullRange) / std::log (hi / lo), 1) + "X  -  RESET";
}

// Centres a 140 by 20 pill in the last 150 px of the strip: with x 16 and width 800 it runs from
// 671 to 811, 5 px short of the end. In a strip narrower than 150 px it is centred on the strip
// and may stick out on both sides.
juce::Rectangle<float> zoomPillBounds (juce::Rectangle<int> caption) noexcept
{
    const float w = (float) caption.getWidth();
    const float m = std::min (w, 150.0f);
    return {(float) caption.getX() + w - m + (m - 140.0f) / 2.0f,
            (float) caption.getY() + ((float) caption.getHeight() - 20.0f) / 2.0f, 140.0f, 20.0f};
}

juce::String spectrumCaptionText (bool multi)
{
    return multi ? "BANDS  -  FULL SPECTRUM" : "MASTER  -  FULL SPECTRUM";
}

juce::String spectrumHintText (bool multi, int bandCount)
{
    // The band count matters in MULTI alone; SINGLE gives the same hint whatever it is.
    if (!multi)
        return "Click the spectrum to open the channel  -  wheel zooms, shift+wheel pans";

    if (bandCount > 0)
        return "Drag edges to resize, body to move  -  click a band's name to open it  -  wheel zooms";

    return "Drag across the spectrum to draw a band  -  wheel zooms, shift+wheel pans";
}

juce::Rectangle<float> spectrumHintBounds (juce::Rectangle<int> caption, bool zoomed) noexcept
{
    // The pill starts 145 px from the strip's right end, so 160 leaves 15 px between the hint and
    // the pill. The width stops at zero in a strip narrower than that.
    const float r = zoomed ? 160.0f : 2.0f;
    return caption.toFloat().withWidth (std::max (0.0f, (float) caption.getWidth() - r));
}

juce::String bandsHeaderSubtitle (int bandCount)
{
    return juce::String (bandCount) + (bandCount == 1 ? " band" : " bands") + "  -  click a band or a slot to open it";
}

juce::String masterHeaderSubtitle (int componentCount)
{
    return juce::String (componentCount) + " of " + juce::String (kMaxModulesPerChannel) +
           " slots  -  click a slot to open it, drag to reorder";
}

// Runs as the painter of both cached backgrounds, so a new input here must also go into the page
// key built in paintEnginePage, or an old picture stays on screen. The gradient and the line start
// at x 0, which expects page bounds that begin at the origin.
void paintPageWash (juce::Graphics& g, const EnginePageModel& model, const PageColours& colours)
{
    const auto page = model.bounds.toFloat();
    drawPageBackground (g, page);

    // Weakens the wash with the liveness but does not remove it: at 0 the top alpha is 0.035
    // instead of 0.1.
    const float k = 0.35f + 0.65f * model.liveness;
    g.setGradientFill (juce::ColourGradient (colours.accent.withAlpha (0.1f * k), 0.0f, 0.0f,
                                             colours.accent.withAlpha (0.02f * k), 0.0f, page.getHeight(), false));
    g.fillRect (page);

    // The line takes the last 2 px of the top bar and paintHeatLine the 2 px below it: with a bar
    // 54 high, 52 to 54 and 54 to 56.
    const float lineY = (float) model.topBar.getBottom();
    g.setColour (colours.accent.withAlpha (0.7f));
    g.fillRect (juce::Rectangle<float> (0.0f, lineY - 2.0f, page.getWidth(), 2.0f));
}

juce::String pageBackgroundKey (juce::Colour accent, float liveness)
{
    // Liveness is rounded to three decimals, so changes too small to see do not cause a new
    // rendering.
    return accent.toDisplayString (true) + "|" + juce::String (liveness, 3);
}

void paintHeatLine (juce::Graphics& g, const EnginePageModel& model)
{
    const float t = model.addedAmount * model.liveness;

    // Written as a negated test so that a NaN amount leaves too.
    if (!(t > 0.0f))
        return;

    const auto page = model.bounds.toFloat();
    const float lineY = (float) model.topBar.getBottom();

    // Brightest in the middle and 35% of that at both ends. For t = 0.5 the middle alpha is 0.65
    // and the ends are about 0.23.
    const auto c = heatColour (t, model.editIndex == 0);
    const float a = 0.3f + 0.7f * t;
    juce::ColourGradient heat (c.withAlpha (0.35f * a), 0.0f, lineY, c.withAlpha (0.35f * a), page.getWidth(), lineY,
                               false);
    heat.addColour (0.5, c.withAlpha (a));
    g.setGradientFill (heat);
    g.fillRect (juce::Rectangle<float> (0.0f, lineY, page.getWidth(), 2.0f));
}

void paintCaptionStrip (juce::Graphics& g, const EnginePageModel& model, const PageColours& colours)
{
    const auto strip = model.spectrumCaption;
    const auto captionBox = strip.toFloat().withTrimmedLeft (std::min (2.0f, (float) strip.getWidth()));
    drawPageText (g, pageText::caption, 0.0f, colours.caption, spectrumCaptionText (model.multi), captionBox,
                  juce::Justification::centredLeft);

    const bool zoomed = isZoomed (model.zoomLo, model.zoomHi);
    drawPageText (g, pageText::hint, 0.0f, juce::Colour (pageColour::dim),
                  spectrumHintText (model.multi, (int) model.bands.size()), spectrumHintBounds (strip, zoomed),
                  juce::Justification::centredRight);

    if (!zoomed)
        return;

    const auto pill = zoomPillBounds (strip);
    // withAlpha replaces the alpha that dims the caption colour, so the plate stays half opaque at
    // low liveness.
    drawButtonPlate (g, pill, ButtonState{}, 7.0f, colours.caption.withAlpha ((juce::uint8) 0x80));
    drawPageText (g, pageText::pill, 0.0f, juce::Colour (pageColour::bright), zoomPillText (model.zoomLo, model.zoomHi),
                  pill, juce::Justification::centred);
}

void paintSectionHeader (juce::Graphics& g, juce::Rectangle<int> rect, const juce::String& title,
                         const juce::String& subtitle, bool lampShown, bool lampOn, const PageColours& colours)
{
    auto r = rect.toFloat();

    // The lamp takes 20 px: 1 before it, 14 for itself and 5 after. Without one, the title gets
    // the caption strip's 2 px inset.
    if (lampShown)
    {
        drawRoundLamp (g, {r.getX() + 1.0f, r.getCentreY() - 7.0f, 14.0f, 14.0f}, lampOn, colours.caption,
                       colours.shade.light);
        r.removeFromLeft (std::min (r.getWidth(), 20.0f));
    }
    else
    {
        r.removeFromLeft (std::min (r.getWidth(), 2.0f));
    }

    const auto titleFont = look::font (pageText::caption, 0.0f);
    // The title takes its own width first and the subtitle gets the rest. In a narrow header the
    // title is cut to the width left and shortened with dots, and the subtitle's box becomes
    // empty.
    const float titleWidth = std::min (titleFont.getStringWidthFloat (title) + 4.0f, r.getWidth());
    g.setColour (colours.caption);
    g.setFont (titleFont);
    g.drawText (title, r.removeFromLeft (titleWidth), juce::Justification::centredLeft, true);

    drawPageText (g, pageText::hint, 0.0f, juce::Colour (pageColour::dim), subtitle, r,
                  juce::Justification::centredRight);
}

// Draws in two passes, because a glue mark lies on the edge between two bands and the upper band's
// body would cover it if both were drawn in one loop.
void paintBandLayer (juce::Graphics& g, const EnginePageModel& model, const PageColours& colours)
{
    const auto spectrum = model.spectrumArea.toFloat();
    const auto plot = spectrumPlotArea (spectrum);

    for (size_t i = 0; i < model.bands.size(); ++i)
    {
        const auto& band = model.bands[i];
        paintBandBody (g, band, colours.band);

        // Skips the tab and strip of a band outside the shown range. The index still counts it, so
        // the names of the others do not change while zooming.
        if (!bandInView (band, spectrum))
            continue;

        paintBandTab (g, band, (int) i, colours.band);

        if (model.paintBandStrip)
            model.paintBandStrip (g, (int) i, colours.band);
    }

    for (const auto& band : model.bands)
        if (band.gluedBelow && band.column.getX() >= spectrum.getX() && band.column.getX() <= spectrum.getRight())
            paintBandGlue (g, band, colours.band);

    if (model.paintBandBubbles)
        model.paintBandBubbles (g);

    // A band being drawn takes the place of the empty text, so the first draft is not painted over
    // it.
    if (model.drafting)
        paintDraftBand (g, plot, model.draftFromX, model.draftToX, model.draftText, colours.band);
    else if (model.bands.empty())
        paintNoBandsText (g, plot);
}

namespace
{
    // The spectrum's cached background, opaque over the page's wash, copied by rows while it is what
    // drawCachedSpectrumBackground would draw (its key the one that function gives it): JUCE's image drawing
    // blends each pixel on its own. False when it must be drawn that way (rendered first, or resampled).
    bool blitSpectrumBackground (juce::Graphics& g, const EnginePageModel& model, const EnginePageCaches& caches,
                                 const juce::String& underlayKey)
    {
        const auto& cache = caches.spectrum;
        const float scale = std::max (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto key = spectrumCacheKeyFor (model.spectrumArea, model.zoomLo, model.zoomHi, model.editIndex, scale) +
                         "|on " + underlayKey;

        // A row copy cannot blend, so an image with an alpha channel is refused like one with an
        // old key, and the caller draws it the ordinary way.
        if (key != caches.spectrumKey || !cache.isValid() || cache.hasAlphaChannel())
            return false;

        const auto bounds = model.spectrumArea.toFloat();
        // Scales the image from its own pixels to the page's units: a cache 1600 px wide over an
        // area 800 wide gets the factor 0.5.
        return blitOpaqueImage (g, cache, cache.getBounds(),
                                juce::AffineTransform::scale (bounds.getWidth() / (float) cache.getWidth(),
                                                              bounds.getHeight() / (float) cache.getHeight())
                                    .translated (bounds.getX(), bounds.getY()));
    }
} // namespace

void paintEnginePage (juce::Graphics& g, const EnginePageModel& model, const EnginePageCaches& caches)
{
    if (model.palette == nullptr)
        return;

    const auto colours = pageColoursFor (*model.palette, model.liveness);
    // The wash draws its line at the bar's bottom edge, so the bar's rectangle belongs in the key
    // beside the accent and liveness.
    const auto pageKey = pageBackgroundKey (colours.accent, model.liveness) + "|" + model.topBar.toString();
    const auto paintWash = [&] (juce::Graphics& pg) { paintPageWash (pg, model, colours); };

    {
        // The spectrum's background carries the wash under its own corners: the page's is not drawn there.
        const juce::Graphics::ScopedSaveState save (g);

        if (!model.spectrumArea.isEmpty())
            g.excludeClipRegion (model.spectrumArea);

        caches.page.draw (g, model.bounds, pageKey, true, paintWash);
    }

    paintHeatLine (g, model);

    // Text costs its layout even where the clip leaves none of it: a tick that repaints the spectrum skips it.
    if (g.clipRegionIntersects (model.spectrumCaption))
        paintCaptionStrip (g, model, colours);

    if (model.multi && g.clipRegionIntersects (model.bandsHeader))
        paintSectionHeader (g, model.bandsHeader, "BAND CHAINS", bandsHeaderSubtitle ((int) model.bands.size()), false,
                            false, colours);

    if (g.clipRegionIntersects (model.masterHeader))
        paintSectionHeader (g, model.masterHeader, "MASTER CHAIN", masterHeaderSubtitle (model.masterComponents), true,
                            model.masterOn, colours);

    if (!model.spectrumArea.isEmpty())
    {
        // The grain goes with DESTROY alone. The copying path needs no grain argument, as its key
        // already holds the edited side.
        const bool destroySide = model.editIndex == 0;

        if (!blitSpectrumBackground (g, model, caches, pageKey))
            drawCachedSpectrumBackground (g, model.spectrumArea, model.zoomLo, model.zoomHi, model.editIndex,
                                          destroySide ? model.grain : nullptr, caches.spectrum, caches.spectrumKey,
                                          paintWash, pageKey);

        // Keeps curves, bands and messages inside the spectrum. The clip ends with this block,
        // since the band hint further down is drawn outside that area.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (model.spectrumArea);

        const auto spectrum = model.spectrumArea.toFloat();
        const auto plot = spectrumPlotArea (spectrum);

        // The three curves are painted together or not at all.
        if (model.curves.input != nullptr && model.curves.output != nullptr && model.curves.added != nullptr)
            paintSpectrumCurves (g, plot, model.curves, model.liveness, destroySide);

        if (model.multi)
            paintBandLayer (g, model, colours);

        if (g.clipRegionIntersects (inactiveBadgeBounds (spectrum, plot).getSmallestIntegerContainer().expanded (2)))
            paintInactiveBadge (g, spectrum, plot, model.liveness, model.editIndex);

        if (model.flashText.isNotEmpty())
            paintFlashMessage (g, plot, model.flashText, model.palette->destroy);
    }

    // Fills the block that the layout keeps free for chains while MULTI has no bands.
    if (model.multi && model.bands.empty() && !model.bandBlock.isEmpty() && g.clipRegionIntersects (model.bandBlock))
        drawPageText (g, pageText::hint, 0.0f, juce::Colour (pageColour::dim), bandBlockHint, model.bandBlock.toFloat(),
                      juce::Justification::centred);
}

} // namespace kolvaray::ui
