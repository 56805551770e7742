/*
 * Turns pointer input on the spectrum into edits of the band trees and into changes of the visible
 * frequency range. mouseDown picks a dragMode and records where the gesture began, mouseDrag works
 * from those starting values and writes gain or edges, and mouseUp finishes the gesture with a
 * glued edge, a new band or a click action. Tree edits go through the undo manager, while zoom and
 * hover are plain members of the view. A link between two touching bands is stored on the upper
 * one, so the band passed around for a shared edge is the upper one.
 */
#include "ui/engine/page/EngineView.h"

#include "engine/model/EngineTree.h"
#include "processor/UndoSession.h"
#include "ui/engine/bands/BandStrip.h"

#include <cmath>

// Band editing on the spectrum by pointer: draw, resize, move, glue and split, level lines, S/M/X, the zoom.
namespace kolvaray
{

namespace
{
    // An invalid tree is skipped, so callers can pass a neighbour that does not exist. An infinite
    // or NaN frequency is dropped before it reaches the tree.
    void writeEdge (juce::ValueTree band, const juce::Identifier& id, float hz)
    {
        if (band.isValid() && std::isfinite (hz))
            band.setProperty (id, (double) hz, undo::undoManagerForEdit (band));
    }
} // namespace

bool EngineView::isInLabelStrip (juce::Point<float> point) const
{
    // In a spectrum lower than the strip, the strip takes the whole area and isOverSpectrum is
    // false everywhere.
    const int h = juce::jmin (spectrumArea.getHeight(), (int) eng::labelStripHeight);
    return spectrumArea.withTop (spectrumArea.getBottom() - h).contains (point.roundToInt());
}

bool EngineView::isOverSpectrum (juce::Point<float> point) const
{
    return multiMode && spectrumArea.contains (point.roundToInt()) && !isInLabelStrip (point);
}

bool EngineView::isZoomed() const noexcept
{
    // Each end has some slack: a range of 20.3 to 19950 Hz still counts as not zoomed.
    return zoomLo > 20.5f || zoomHi < 19900.0f;
}

juce::Rectangle<float> EngineView::zoomResetBox() const
{
    const auto caption = spectrumCaption.toFloat();
    const float w = juce::jmin (caption.getWidth(), 150.0f);
    // Centres a 140 by 20 box in a slot of at most 150 px at the caption's right end. With a 400
    // px caption the box runs from 145 px to 5 px before the right edge.
    return {caption.getRight() - w + (w - 140.0f) / 2.0f, caption.getY() + (caption.getHeight() - 20.0f) / 2.0f, 140.0f,
            20.0f};
}

juce::Rectangle<float> EngineView::masterLampBox() const
{
    const auto header = masterHeader.toFloat();
    // A 14 px square, 1 px in from the left and centred in height, grown by 4 px on each side: 14
    // + 8 = 22.
    return {header.getX() + 1.0f - 4.0f, header.getY() + (header.getHeight() - 14.0f) / 2.0f - 4.0f, 22.0f, 22.0f};
}

void EngineView::resetZoom()
{
    zoomLo = eng::minBandHz;
    zoomHi = eng::maxBandHz;
    spectrumReset = true;
    repaint();
}

// Returns the upper band of the linked pair whose common edge is under the point, or an invalid
// tree. The search starts at 1 because the first band has nothing below it.
juce::ValueTree EngineView::linkedEdgeAt (juce::Point<float> point) const
{
    const auto bands = sortedBands();

    for (int i = 1; i < bands.size(); ++i)
    {
        const auto& band = bands.getReference (i);

        if (!eng::bandsLinked (bands.getReference (i - 1), band))
            continue;

        const auto column = bandRect (band);

        // The split handle counts wherever it lies; the edge line counts only within the column's
        // height.
        if (eng::splitHandle (column).contains (point) || (std::abs (point.x - column.getX()) < eng::edgeGrabPixels &&
                                                           point.y >= column.getY() && point.y <= column.getBottom()))
            return band;
    }

    return {};
}

juce::MouseCursor EngineView::cursorAt (juce::Point<float> point) const
{
    using Cursor = juce::MouseCursor;

    if ((isZoomed() && zoomResetBox().contains (point)) || masterLampBox().contains (point))
        return Cursor::PointingHandCursor;

    // mouseMove updates hoveredLink before it calls this. The two cursors match pressOnLink: the
    // handle unlinks, the rest of the line drags the shared edge.
    if (hoveredLink.isValid())
        return eng::splitHandle (bandRect (hoveredLink)).contains (point) ? Cursor::PointingHandCursor
                                                                          : Cursor::LeftRightResizeCursor;

    if (isOverSpectrum (point))
    {
        // Small targets are tested before the column behind them, and the first band that is hit
        // decides.
        for (const auto& band : sortedBands())
        {
            const auto column = bandRect (band), tab = bandTabRect (band);

            if (tab.contains (point) || ui::bandStripButtonAt (column, tab, point) >= 0)
                return Cursor::PointingHandCursor;

            if (ui::gainHandleHit (column, tab, ui::bandGainDb (band), point))
                return Cursor::UpDownResizeCursor;

            if (std::abs (point.x - column.getX()) < eng::edgeGrabPixels ||
                std::abs (point.x - column.getRight()) < eng::edgeGrabPixels)
                return Cursor::LeftRightResizeCursor;

            if (column.contains (point))
                return Cursor::DraggingHandCursor;
        }

        return Cursor::CrosshairCursor;
    }

    return !multiMode && spectrumArea.contains (point.roundToInt()) ? Cursor::PointingHandCursor : Cursor::NormalCursor;
}

void EngineView::mouseMove (const juce::MouseEvent& e)
{
    lastMouse = e.position;
    const bool over = isOverSpectrum (lastMouse);
    const int band = over ? bandIndexAt (lastMouse) : -1;

    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint (spectrumArea);
    }

    // Links are looked up only between drags. Comparing two ValueTrees asks whether they are the
    // same node, not whether their contents match, so the repaint comes only when another link is
    // reached.
    const auto link = over && dragMode == idle ? linkedEdgeAt (lastMouse) : juce::ValueTree();

    if (link != hoveredLink)
    {
        hoveredLink = link;
        repaint (spectrumArea);
    }

    setMouseCursor (cursorAt (lastMouse));
}

void EngineView::clearDragPartners()
{
    linkedBelow = linkedAbove = snapTarget = juce::ValueTree();
}

// Returns true when the press is used up, which stops mouseDown before it looks at single bands.
// The partners must have been cleared before this call, since it sets them for the shared drag.
bool EngineView::pressOnLink (juce::Point<float> point)
{
    const auto link = linkedEdgeAt (point);

    if (!link.isValid())
        return false;

    // The handle unlinks only if mouseMove had already made this link the hovered one; otherwise
    // the press starts a shared edge drag.
    if (link == hoveredLink && eng::splitHandle (bandRect (link)).contains (point))
    {
        unlinkBand (link);
        return true;
    }

    linkedBelow = eng::bandNeighbour (sortedBands(), link, -1);
    linkedAbove = link;
    dragMode = sharedEdge;
    dragBand = link;
    dragStartX = dragX = point.x;
    return true;
}

void EngineView::unlinkBand (juce::ValueTree band)
{
    // Only the mark is removed and the two edges still coincide. justUnlinked keeps snapEdge from
    // gluing them again at the first small movement.
    band.removeProperty (eng::lkLoId(), undo::undoManagerForEdit (band));
    justUnlinked = band;
    hoveredLink = {};
    repaint (spectrumArea);
}

void EngineView::mouseDown (const juce::MouseEvent& e)
{
    dragMode = idle;
    const auto p = e.position;

    if (e.mods.isPopupMenu())
    {
        showBandMenu (bandIndexForMenu (p), p);
        return;
    }

    // The mode stays idle here, which lets mouseUp treat the press as a click on the zoom box, the
    // master lamp or the single-mode spectrum.
    if (!multiMode || !spectrumArea.contains (p.roundToInt()) || isInLabelStrip (p))
        return;

    grabbedByTab = false;
    clearDragPartners();

    if (pressOnLink (p))
        return;

    dragBand = {};

    for (const auto& band : sortedBands())
    {
        const auto column = bandRect (band), tab = bandTabRect (band);

        // Strip buttons act on release: mouseUp looks for them only when the mode is idle and the
        // mouse was not dragged.
        if (ui::bandStripButtonAt (column, tab, p) >= 0)
            return;

        const float gain = ui::bandGainDb (band);

        if (ui::gainHandleHit (column, tab, gain, p))
        {
            dragMode = levelLine;
            dragBand = band;
            dragStartY = p.y;
            dragStartGain = gain;
            repaint();
            return;
        }

        // The tab comes before the edges, so a press near its side still moves the band. The edge
        // tests look at x alone, and in a very narrow band the low edge wins.
        if (tab.contains (p))
        {
            dragMode = moving;
            grabbedByTab = true;
        }
        else if (std::abs (p.x - column.getX()) < eng::edgeGrabPixels)
            dragMode = lowEdge;
        else if (std::abs (p.x - column.getRight()) < eng::edgeGrabPixels)
            dragMode = highEdge;
        else if (column.contains (p))
            dragMode = moving;

        if (dragMode != idle)
        {
            dragBand = band;
            break;
        }
    }

    if (dragMode == idle)
        dragMode = drawing;

    dragStartX = dragX = p.x;

    if (dragMode == drawing)
    {
        // The free range is taken once at the press and limits the draft for the whole gesture.
        dragRoom = freeRangeAround (freqAtX (p.x), {});
        return;
    }

    dragStartLo = eng::bandLo (dragBand);
    dragStartHi = eng::bandHi (dragBand);

    // Partners are fixed at the press. A moved band takes the touching edges of its linked
    // neighbours along, so the links hold.
    if (dragMode == moving)
    {
        const auto bands = sortedBands();
        const auto below = eng::bandNeighbour (bands, dragBand, -1);
        const auto above = eng::bandNeighbour (bands, dragBand, 1);

        if (eng::bandsLinked (below, dragBand))
            linkedBelow = below;

        if (eng::bandsLinked (dragBand, above))
            linkedAbove = above;
    }

    // The square root gives the middle by ratio: a band from 100 to 400 Hz is probed at 200 Hz, a
    // factor of 2 from either edge.
    dragRoom = freeRangeAround (std::sqrt (dragStartLo * dragStartHi), dragBand);
}

// Returns otherEdge when the two edges are close enough on screen, else the edge unchanged. The
// distance is in pixels, so snapping feels the same at every zoom. The candidate is the upper band
// of the pair, the one that would carry the link.
float EngineView::snapEdge (float edge, float otherEdge, const juce::ValueTree& candidate, bool noSnap)
{
    const auto shown = axis();
    const float distance = std::abs (shown.xOf (edge) - shown.xOf (otherEdge));

    // A pair just split stays free until its edges are unsnapPixels apart. Then the memory is
    // cleared and normal snapping applies again, starting with this very call.
    if (candidate == justUnlinked)
    {
        if (distance < eng::unsnapPixels)
            return edge;

        justUnlinked = {};
    }

    if (!noSnap && distance < eng::snapPixels)
    {
        snapTarget = candidate;
        return otherEdge;
    }

    return edge;
}

void EngineView::moveSharedEdge (float freq)
{
    // Both bands keep at least the minimum ratio. If that were 2, a pair spanning 100 to 800 Hz
    // could have its common edge between 200 and 400 Hz. Both trees get the same value, so no gap
    // opens.
    const float lowest = eng::bandLo (linkedBelow) * eng::minBandRatio;
    const float edge = freq < lowest ? lowest : juce::jmin (freq, eng::bandHi (linkedAbove) / eng::minBandRatio);
    writeEdge (linkedBelow, EngineIds::hi, edge);
    writeEdge (linkedAbove, EngineIds::lo, edge);
}

void EngineView::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (dragMode == levelLine)
    {
        const auto geometry = ui::bandStripGeometry (bandRect (dragBand), bandTabRect (dragBand));
        const bool fine = e.mods.isShiftDown() || e.mods.isCtrlDown();
        // Gain is worked out from the value at the press and the whole vertical travel, so
        // rounding does not add up over many drag events.
        dragBand.setProperty (EngineIds::gain,
                              ui::gainAfterDrag (dragStartGain, p.y - dragStartY, geometry.trackHeight, fine),
                              undo::undoManagerForEdit (dragBand));
        repaint (spectrumArea);
        return;
    }

    if (dragMode == idle)
        return;

    const auto shown = axis();
    dragX = juce::jlimit (shown.area.getX(), shown.area.getRight(), p.x);
    const float f = freqAtX (dragX);
    const bool noSnap = e.mods.isAltDown();
    // Cleared on each drag step, so only the last pointer position decides whether finishEdgeDrag
    // glues the edge.
    snapTarget = {};
    const auto bands = sortedBands();

    switch (dragMode)
    {
        case drawing:
        {
            // The draft is held inside both the free range and the visible axis. Nothing is
            // written to the trees until mouseUp.
            const float low = juce::jmax (shown.xOf (dragRoom.lo), shown.area.getX());
            const float high = juce::jmin (shown.xOf (dragRoom.hi), shown.area.getRight());
            dragX = juce::jmax (low, juce::jmin (dragX, high));
            repaint();
            break;
        }

        case lowEdge:
        {
            const float top = dragStartHi / eng::minBandRatio;
            float lo = f < dragRoom.lo ? dragRoom.lo : juce::jmin (f, top);
            const auto below = eng::bandNeighbour (bands, dragBand, -1);

            // The neighbour is a snap target only if its edge bounds the free range, give or take
            // 0.001 Hz for rounding, and leaves this band its minimum width. The link would sit on
            // dragBand here; for the high edge it sits on the band above.
            if (below.isValid() && dragRoom.lo - 0.001f <= eng::bandHi (below) && eng::bandHi (below) <= top)
                lo = snapEdge (lo, eng::bandHi (below), dragBand, noSnap);

            writeEdge (dragBand, EngineIds::lo, lo);
            break;
        }

        case highEdge:
        {
            const float bottom = dragStartLo * eng::minBandRatio;
            float hi = f < bottom ? bottom : juce::jmin (f, dragRoom.hi);
            const auto above = eng::bandNeighbour (bands, dragBand, 1);

            if (above.isValid() && bottom <= eng::bandLo (above) && eng::bandLo (above) <= dragRoom.hi + 0.001f)
                hi = snapEdge (hi, eng::bandLo (above), above, noSnap);

            writeEdge (dragBand, EngineIds::hi, hi);
            break;
        }

        case moving:
        {
            // A move multiplies both edges by one ratio, so the band keeps its width in octaves.
            // Pressed at 1000 Hz and dragged to 1500 Hz, a band of 200 to 400 Hz becomes 300 to
            // 600 Hz if the clamp allows 1.5.
            const float r = eng::clampMoveRatio (f / freqAtX (dragStartX), dragStartLo, dragStartHi, dragRoom,
                                                 linkedBelow.isValid() ? eng::bandLo (linkedBelow) : 0.0f,
                                                 linkedAbove.isValid() ? eng::bandHi (linkedAbove) : 0.0f);
            float lo = r * dragStartLo, hi = r * dragStartHi;
            const auto below = eng::bandNeighbour (bands, dragBand, -1);
            const auto above = eng::bandNeighbour (bands, dragBand, 1);

            if (!linkedBelow.isValid() && below.isValid() && eng::bandHi (below) >= dragRoom.lo - 0.001f)
            {
                const float edge = eng::bandHi (below);

                // Snapping shifts the other edge by the same ratio: with lo 105, hi 210 and an
                // edge at 100, hi becomes 200. hi must be computed before lo is overwritten. If lo
                // already equals the edge nothing shifts, yet snapTarget may be set and the bands
                // glued.
                if (snapEdge (lo, edge, dragBand, noSnap) != lo)
                {
                    hi = hi * edge / lo;
                    lo = edge;
                }
            }

            // Tried only when the low side did not snap, so the second snap cannot pull the band
            // off the first.
            if (!linkedAbove.isValid() && !snapTarget.isValid() && above.isValid() &&
                eng::bandLo (above) <= dragRoom.hi + 0.001f)
            {
                const float edge = eng::bandLo (above);

                if (snapEdge (hi, edge, above, noSnap) != hi)
                {
                    lo = lo * edge / hi;
                    hi = edge;
                }
            }

            writeEdge (dragBand, EngineIds::lo, lo);
            writeEdge (dragBand, EngineIds::hi, hi);
            writeEdge (linkedBelow, EngineIds::hi, lo);
            writeEdge (linkedAbove, EngineIds::lo, hi);
            break;
        }

        case sharedEdge:
            moveSharedEdge (f);
            break;

        default:
            break;
    }
}

void EngineView::finishEdgeDrag()
{
    // Touching is checked again on the final trees before the link is written. The partners are
    // cleared last because that also empties snapTarget.
    if (snapTarget.isValid() && eng::bandsTouch (eng::bandNeighbour (sortedBands(), snapTarget, -1), snapTarget))
        snapTarget.setProperty (eng::lkLoId(), 1, undo::undoManagerForEdit (snapTarget));

    clearDragPartners();
}

void EngineView::mouseUp (const juce::MouseEvent& e)
{
    // The mode is reset before anything else, so the early return for the popup button and the
    // calls below leave the view idle.
    const int mode = dragMode;
    dragMode = idle;

    if (e.mods.isPopupMenu())
        return;

    const auto p = e.position;
    const bool clicked = !e.mouseWasDraggedSinceMouseDown();

    if (mode == lowEdge || mode == highEdge || mode == moving)
        finishEdgeDrag();
    else
        clearDragPartners();

    if (mode == sharedEdge)
        repaint (spectrumArea);

    if (mode == drawing)
    {
        // A draft of 4 px or less is taken for a click and adds no band.
        if (std::abs (dragX - dragStartX) > 4.0f)
        {
            const auto band = eng::drawnBand (freqAtX (dragStartX), freqAtX (dragX), dragRoom);

            if (band.fits)
                addBand (band.lo, band.hi);
            else
                flashMessage (eng::noRoomText);
        }

        repaint();
    }

    if (mode == levelLine)
        repaint();

    if (mode == idle && clicked)
    {
        if (isZoomed() && zoomResetBox().contains (p))
        {
            resetZoom();
        }
        else if (masterLampBox().contains (p))
        {
            auto master = editScene().getChildWithName (EngineIds::master);

            // A missing property counts as on, so the first click on an untouched master switches
            // it off.
            if (master.isValid())
                master.setProperty (EngineIds::on, !static_cast<bool> (master.getProperty (EngineIds::on, true)),
                                    undo::undoManagerForEdit (master));
        }
        else if (!multiMode && spectrumArea.contains (p.roundToInt()) && !isInLabelStrip (p))
        {
            openChannelEditor (editScene().getChildWithName (EngineIds::master), kMasterChannelSlot, "MASTER CHANNEL",
                               false);
        }
        else if (multiMode)
        {
            for (const auto& band : sortedBands())
            {
                const int button = ui::bandStripButtonAt (bandRect (band), bandTabRect (band), p);

                if (button == 0)
                    ui::toggleBandFlag (band, EngineIds::solo, false);
                else if (button == 1)
                    ui::toggleBandFlag (band, EngineIds::mute, false);
                else if (button == 2)
                    requestDeleteBand (band);

                if (button >= 0)
                    break;
            }
        }
    }

    // A click on the tab opens the band, while dragging the tab only moves it. A press on the
    // column body needs a double click to open.
    if (mode == moving && grabbedByTab && clicked && dragBand.isValid())
        openBand (indexOfTree (sortedBands(), dragBand));

    grabbedByTab = false;
}

void EngineView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // Tested before the mode, so the label strip resets the zoom in single mode too.
    if (isInLabelStrip (p))
    {
        resetZoom();
        return;
    }

    if (!multiMode)
        return;

    for (const auto& band : sortedBands())
    {
        const auto column = bandRect (band), tab = bandTabRect (band);

        if (ui::gainHandleHit (column, tab, ui::bandGainDb (band), p))
        {
            // The copy refers to the same node, which gives a writable handle from the const loop
            // variable.
            juce::ValueTree (band).setProperty (EngineIds::gain, 0.0, undo::undoManagerForEdit (band));
            return;
        }

        // Two quick clicks on a button have each been handled by mouseUp and must not open the
        // band as well.
        if (ui::bandStripButtonAt (column, tab, p) >= 0)
            return;
    }

    const int index = bandIndexAt (p);

    if (index >= 0)
        openBand (index);
}

void EngineView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!spectrumArea.contains (e.position.roundToInt()))
    {
        // The base class passes the event on to the parent, so the wheel still works for whatever
        // encloses the view.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto range = eng::zoomAfterWheel ({zoomLo, zoomHi}, freqAtX (e.position.x), wheel.deltaX, wheel.deltaY,
                                            e.mods.isShiftDown());
    zoomLo = range.lo;
    zoomHi = range.hi;
    spectrumReset = true;
    repaint();
}

} // namespace kolvaray
