/*
 * Copies the view's state into a page model on each paint and hands it to paintEnginePage, which
 * also receives the caches kept in the view between paints. Band rectangles and flags are worked
 * out here, while strips and gain bubbles are drawn through two callbacks in the model. Those
 * callbacks hold references to locals of paint, so they must not be called after it returns.
 */
#include "ui/engine/page/EngineView.h"

#include "engine/model/EngineTree.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/engine/bands/BandStrip.h"
#include "ui/engine/chain/TileLiveLevels.h"
#include "ui/engine/page/EnginePagePaint.h"

#include <cmath>

// What the page draws under its children: it fills the page model from its state and paints it.
namespace kolvaray
{

namespace
{
    // A band whose right edge is this close to the next band's left edge leaves the line to that band.
    constexpr float sharedLineReach = 2.0f;
    // The tab meter shows only on bands at least this wide.
    constexpr float meterMinWidth = 16.0f;
} // namespace

void EngineView::paint (juce::Graphics& g)
{
    ui::EnginePageModel model;
    model.bounds = getLocalBounds();
    model.topBar = topBar;
    model.spectrumCaption = spectrumCaption;
    model.spectrumArea = spectrumArea;
    model.bandsHeader = bandsHeader;
    model.masterHeader = masterHeader;
    model.bandBlock = multiMode ? bandBlock.getBounds() : juce::Rectangle<int>();
    model.palette = &pagePalette;
    model.grain = &grainImage;
    model.editIndex = editSceneIndex();
    model.multi = multiMode;
    model.liveness = liveness;
    model.zoomLo = zoomLo;
    model.zoomHi = zoomHi;
    // These are pointers into the view's own arrays, which must stay in place while the page is
    // painted.
    model.curves = {inputCurve.data(), outputCurve.data(), addedCurve.data()};
    model.addedAmount = addedAmount;

    const auto scene = editScene();
    model.masterOn = scene.getChildWithName (EngineIds::master).getProperty (EngineIds::on, true);
    // Refreshed first, so that the slot count read next is current.
    masterRow.refreshRecord();
    model.masterComponents = masterRow.record.slotCount;

    if (now() < flashUntil)
        model.flashText = flashText;

    // Empty in single mode, which leaves the loop and both callbacks without bands.
    const auto bands = multiMode ? sortedBands() : juce::Array<juce::ValueTree>();

    for (int i = 0; i < bands.size(); ++i)
    {
        const auto& band = bands.getReference (i);
        ui::SpectrumBand b;
        b.column = bandRect (band);
        b.tab = bandTabRect (band);
        b.on = band.getProperty (EngineIds::on, true);
        b.solo = band.getProperty (EngineIds::solo, false);
        b.mute = band.getProperty (EngineIds::mute, false);

        // Narrow bands skip the processor lookup as well as the meter.
        if (b.column.getWidth() >= meterMinWidth)
            b.meterLevel = ui::chainLevelOf (chainProcessorFor (
                processor, model.editIndex, readWholeNumber (band.getProperty (EngineIds::slot), 0)));

        b.gluedBelow = i > 0 && eng::bandsLinked (bands.getReference (i - 1), band);
        // The handle stays visible during a shared edge drag, because pressOnLink makes the upper
        // band of the pair dragBand.
        b.splitShown = b.gluedBelow && (hoveredLink == band || (dragMode == sharedEdge && dragBand == band));

        // A gap of 1.5 px leaves the line to the next band; a gap of 5 px draws it here. The last
        // band keeps the default of SpectrumBand.
        if (i + 1 < bands.size())
            b.rightEdge =
                std::abs (bandRect (bands.getReference (i + 1)).getX() - b.column.getRight()) > sharedLineReach;

        model.bands.push_back (b);
    }

    if (dragMode == drawing)
    {
        // Sorted for the text only, so a draft drawn leftwards from x 500 to 300 still names the
        // lower frequency first.
        const float left = juce::jmin (dragStartX, dragX), right = juce::jmax (dragStartX, dragX);
        model.drafting = true;
        model.draftFromX = dragStartX;
        model.draftToX = dragX;
        model.draftText = ui::draftBandText (freqAtX (left), freqAtX (right));
    }

    model.paintBandStrip = [this, &bands, &model] (juce::Graphics& gc, int i, juce::Colour colour)
    {
        // One index serves both lists, because the loop above pushed one entry per band in the
        // same order.
        const auto& b = model.bands[(size_t) i];
        const auto& band = bands.getReference (i);
        ui::drawBandStrip (gc, b.column, b.tab, band, colour, dragMode == levelLine && dragBand == band,
                           hoveredBand == i);
    };

    model.paintBandBubbles = [this, &bands] (juce::Graphics& gc)
    {
        // During a level drag the bubble stays with the dragged band, even when the pointer has
        // left its handle.
        if (dragMode == levelLine)
        {
            if (dragBand.isValid())
                ui::drawGainBubble (gc, bandRect (dragBand), bandTabRect (dragBand), ui::bandGainDb (dragBand));

            return;
        }

        if (dragMode != idle)
            return;

        for (const auto& band : bands)
        {
            const auto column = bandRect (band), tab = bandTabRect (band);
            const float gain = ui::bandGainDb (band);

            // Uses the position stored by mouseMove; the first handle hit gets the only bubble.
            if (ui::gainHandleHit (column, tab, gain, lastMouse))
            {
                ui::drawGainBubble (gc, column, tab, gain);
                return;
            }
        }
    };

    ui::paintEnginePage (g, model, {pageCache, spectrumCache, spectrumCacheKey});
}

} // namespace kolvaray
