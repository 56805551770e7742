/*
 * Edits a reverb slot through sixteen knobs, a link toggle and four handles dragged on two plots.
 * The slot's ValueTree holds the settings: handles write to it, and the card listens to it and
 * answers a change with refreshModel(), which works out the response plot's time span and asks for
 * a repaint. handlePosition() turns settings into points and the ForDrag functions turn the
 * pointer back into settings, so the two directions have to keep the same scales. From mouseDown()
 * to mouseUp() the span is frozen, and layoutPanels() has to have run before handles can be placed
 * or hit.
 */
#include "ui/cards/space/RoomCard.h"

#include "engine/model/ModuleTypes.h"
#include "processor/UndoSession.h"
#include "ui/cards/space/ReverbCard.h"
#include "ui/cards/space/RoomPlots.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

namespace
{
    // The names are compared without the slot's prefix. An unknown one gives 0 with found set to
    // false, so a caller can tell it from a default of 0.
    float reverbSpecDefault (const char* suffix, bool& found)
    {
        const auto& info = getModuleTypeInfo (ModuleType::reverb);
        for (int i = 0; i < info.paramCount; ++i)
            if (std::strcmp (info.params[i].name, suffix) == 0)
            {
                found = true;
                return info.params[i].defaultValue;
            }

        found = false;
        return 0.0f;
    }
} // namespace

juce::String volumeText (float v)
{
    // 0..1 covers 20 to 20000 m3 on a logarithmic scale; roomSizeForDrag() is the inverse, so
    // change both together. 0.5 is 632 m3 and reads 630, 0.6 is 1262 m3 and reads 1300, as the
    // rounding step goes from 10 to 100 at 1000 m3.
    const auto volume = 20.0f * std::pow (1000.0f, std::clamp (v, 0.0f, 1.0f));
    const auto rounded = volume >= 1000.0f ? std::lround (volume / 100.0f) * 100 : std::lround (volume / 10.0f) * 10;
    return juce::String ((int) rounded) + " m3";
}

juce::String roomDecayText (float v)
{
    // 0 gives 0.20 s, 0.5 gives 1.10 s and 1 gives 6.00 s.
    return juce::String (0.2f * std::pow (30.0f, std::clamp (v, 0.0f, 1.0f)), 2) + " s";
}

juce::String roomPreDelayText (float v)
{
    return juce::String ((int) std::lround (std::max (v, 10.0f))) + " ms";
}

juce::String twoDecimalsText (float v)
{
    return juce::String (v, 2);
}

float distanceForDrag (float t, float spanMs) noexcept
{
    // t is the fraction of the plot's width. Rounding to 0.1 m comes before the clamp, whose
    // limits are those of the DISTANCE knob: 3.26 m becomes 3.3, 0.2 m becomes 0.5.
    return std::clamp ((float) std::lround (t * spanMs * metresPerMs * 10.0f) / 10.0f, 0.5f, 40.0f);
}

float roomSizeForDrag (float t, float spanMs) noexcept
{
    // The pointer sets a side length, and its cube goes through the inverse of the scale in
    // volumeText(). A side of 10 m is 1000 m3: log10 (1000 / 20) / 3 = 0.57. Sides under about 2.7
    // m give 0 and those over about 27 m give 1.
    const auto side = std::max (t * spanMs * metresPerMs, 1.0f);
    const auto volume = std::max (side * side * side, 1.0f);
    return std::clamp (std::log10 (volume / 20.0f) / 3.0f, 0.0f, 1.0f);
}

float dampingFreqForDrag (float t, float lo, float hi) noexcept
{
    // A pointer halfway across means 20 * sqrt (1000) = 632 Hz. The LF handle keeps that, while
    // the HF handle is held at its lower limit of 1000 Hz.
    return std::clamp (20.0f * std::pow (1000.0f, t), lo, hi);
}

float dampingRatioForDrag (juce::Rectangle<float> plot, float y) noexcept
{
    // The plot's height stands for a ratio of 0 to 2.2, so halfway up is 1.1 and the upper limit
    // of 2 is reached a little below the top. Counting the height as at least 1 avoids a division
    // by zero on an empty plot.
    const auto r = std::clamp ((plot.getBottom() - y) / std::max (plot.getHeight(), 1.0f), 0.0f, 1.0f);
    return std::clamp ((float) std::lround (r * 2.2f * 100.0f) / 100.0f, 0.1f, 2.0f);
}

float roomResetValue (const char* suffix)
{
    // The value a newly inserted reverb gets comes first, the parameter's own default second.
    // found is not passed on, so an unknown suffix gives 0.
    for (const auto& row : eng::insertDefaults())
        if (row.kind == ModuleType::reverb && std::strcmp (row.suffix, suffix) == 0)
            return row.value;

    bool found = false;
    return reverbSpecDefault (suffix, found);
}

RoomCard::RoomCard (const Palette* p, LiveSource source, juce::String slotPrefix)
    : LiveCard (p, std::move (source), std::move (slotPrefix)), distanceKnob (p), roomSizeKnob (p), dimensionKnob (p),
      decayKnob (p), preDelayKnob (p), densityKnob (p), balanceKnob (p), mixKnob (p), directKnob (p), earlyKnob (p),
      reverbKnob (p), absorbKnob (p), shelfKnob (p), shelfFreqKnob (p), lowCutKnob (p), widthKnob (p), linkToggle (p)
{
    distanceKnob.setup ("DISTANCE", paramIdentifier ("Dist"), 0.5f, 40.0f, 2.0f, 1.0f, " m", 1).useParameterSpec();
    roomSizeKnob.setup ("ROOM SIZE", paramIdentifier ("Size"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    roomSizeKnob.textFromValue = volumeText;
    dimensionKnob.setup ("DIMENSION", paramIdentifier ("Dim"), 1.0f, 3.99f, 3.0f, 1.0f, "", 2);
    dimensionKnob.textFromValue = twoDecimalsText;
    decayKnob.setup ("DECAY", paramIdentifier ("Decay"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    decayKnob.textFromValue = roomDecayText;
    preDelayKnob.setup ("PRE-DELAY", paramIdentifier ("Pre"), 0.0f, 200.0f, 0.0f, 0.6f, " ms", 0);
    preDelayKnob.textFromValue = roomPreDelayText;
    densityKnob.setup ("DENSITY", paramIdentifier ("Dens"), 0.0f, 1.0f, 0.85f, 1.0f, "", 2);
    densityKnob.textFromValue = twoDecimalsText;
    balanceKnob.setup ("BALANCE", paramIdentifier ("Bal"), -12.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    mixKnob.textFromValue = percentText;
    directKnob.setup ("DIRECT", paramIdentifier ("Direct"), -24.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    directKnob.textFromValue = formatDbOrOff;
    earlyKnob.setup ("EARLY", paramIdentifier ("Early"), -24.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    earlyKnob.textFromValue = formatDbOrOff;
    reverbKnob.setup ("REVERB", paramIdentifier ("Rev"), -24.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    reverbKnob.textFromValue = formatDbOrOff;
    absorbKnob.setup ("ER ABSORB", paramIdentifier ("Absorb"), -18.0f, 0.0f, -3.0f, 1.0f, " dB", 1);
    shelfKnob.setup ("REV SHELF", paramIdentifier ("Shelf"), -18.0f, 0.0f, -2.0f, 1.0f, " dB", 1);
    shelfFreqKnob.setup ("SHELF FREQ", paramIdentifier ("ShelfHz"), 1000.0f, 16000.0f, 5000.0f, 0.3f, " Hz", 0)
        .useParameterSpec();
    lowCutKnob.setup ("LOW CUT", paramIdentifier ("LowCut"), 20.0f, 1000.0f, 100.0f, 0.3f, " Hz", 0).useParameterSpec();
    widthKnob.setup ("WIDTH", paramIdentifier ("Width"), 0.0f, 1.5f, 1.0f, 1.0f, "", 1);
    widthKnob.textFromValue = widthText;

    linkToggle.setup ("LINK", paramIdentifier ("Link"), true);
    linkToggle.onChange = [this] { refreshModel(); };

    roomCore.prepare (48000.0);

    // LfHz, LfRatio, HfHz and HfRatio have no knob here; the handles on the decay plot write them.
    for (auto* knob : knobsInGridOrder())
    {
        addAndMakeVisible (*knob);
        knob->onChange = [this] { refreshModel(); };
    }

    addAndMakeVisible (linkToggle);
}

RoomCard::~RoomCard()
{
    // Comes off before the members are destroyed, so that no late change calls into a card that is
    // going away.
    slotState.removeListener (this);
}

std::vector<Knob*> RoomCard::knobsInGridOrder()
{
    return {&distanceKnob, &roomSizeKnob,  &dimensionKnob, &decayKnob, &preDelayKnob, &densityKnob,
            &balanceKnob,  &mixKnob,       &directKnob,    &earlyKnob, &reverbKnob,   &absorbKnob,
            &shelfKnob,    &shelfFreqKnob, &lowCutKnob,    &widthKnob};
}

void RoomCard::setSlotState (juce::ValueTree tree)
{
    // JUCE keeps listeners on this ValueTree object and not on the shared data. Taking the card
    // off for the swap avoids a redirect callback while the knobs still hold the old slot.
    slotState.removeListener (this);
    slotState = std::move (tree);
    slotState.addListener (this);

    for (auto* knob : knobsInGridOrder())
        knob->setState (slotState);

    linkToggle.setState (slotState);
    refreshModel();
}

void RoomCard::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees arrive here too, so the tree is compared as well as the name's
    // prefix.
    if (tree == slotState && property.toString().startsWith (prefix))
        refreshModel();
}

RoomParams RoomCard::currentRoomParams() const
{
    return makeRoomParams (currentSlotRecord());
}

void RoomCard::refreshModel()
{
    const auto p = currentRoomParams();

    // While the mouse is down the time axis stays put: a drag that re-spanned the axis under the pointer with
    // every write would chase its own value to the limit.
    if (!spanFrozen)
        responseSpanMs = roomResponseSpan (p, computeReverbTuning (p));

    // With LINK on the pre-delay comes from the link, so its knob is marked as not relevant.
    preDelayKnob.setRelevant (p.link == 0);
    repaint (mainPlotArea().expanded (2.0f).toNearestInt());
}

void RoomCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, knobsInGridOrder(), 8, 100);
    layoutPanels (area.toFloat());
}

void RoomCard::layoutPanels (juce::Rectangle<float> a)
{
    // The caption strip shrinks with the height instead of pushing the panels negative. At a width
    // of 1000 the response panel takes 560, the gap 8 and the decay panel 432.
    const auto c = std::min (a.getHeight(), 22.0f);
    const auto s = std::max (std::floor (0.56f * a.getWidth()), 0.0f);
    responsePanel = {a.getX(), a.getY() + c, s, a.getHeight() - c};
    decayPanel = {a.getX() + s + 8.0f, a.getY() + c, std::max (a.getRight() - (a.getX() + s + 8.0f), 0.0f),
                  a.getHeight() - c};
    responseCaptionArea = {a.getX(), a.getY(), s, c};
    decayCaptionArea = {decayPanel.getX(), a.getY(), decayPanel.getWidth(), c};

    const auto toggleWidth =
        std::ceil (look::font (house::tokens::toggleLabel, 0.0f).getStringWidthFloat ("LINK")) + 54.0f;
    linkToggle.setBounds ((int) std::lround (responseCaptionArea.getRight() - toggleWidth),
                          (int) std::lround (responseCaptionArea.getY() + (c - 20.0f) / 2.0f),
                          (int) std::lround (toggleWidth), 20);
    // Cut after the toggle has been placed against the caption's full right edge; from here on the
    // caption keeps 6 px clear of the toggle.
    responseCaptionArea.setWidth (responseCaptionArea.getWidth() -
                                  std::min (toggleWidth + 6.0f, responseCaptionArea.getWidth()));

    {
        const auto x1 = responsePanel.getX() + 8.0f;
        const auto y1 = responsePanel.getY() + 4.0f;
        const auto w = std::max (responsePanel.getWidth() - 16.0f, 0.0f);
        auto h = std::max (responsePanel.getHeight() - 8.0f, 0.0f);
        // The order of the calls is an order of priority: the readout is served first and the plot
        // gets what is left. 100 px split into 19, 13, 14 and 54; 25 px split into 19 and 6, with
        // nothing for the metres axis or the plot.
        const auto readout = takeUpTo (h, 19.0f);
        const auto time = takeUpTo (h, 13.0f);
        const auto metres = takeUpTo (h, 14.0f);

        auto across = w;
        const auto label = takeUpTo (across, 26.0f);
        const auto gap = takeUpTo (across, 4.0f);
        // Taken and left empty as a margin to the right of the plot: a width of 400 leaves 364 for
        // the plot.
        takeUpTo (across, 6.0f);

        responseReadoutArea = {x1, y1 + metres + h + time, w, readout};
        responsePlotArea = {x1 + label + gap, y1 + metres, across, h};
        metresAxisArea = {responsePlotArea.getX(), y1, across, metres};
        timeAxisArea = {responsePlotArea.getX(), responsePlotArea.getBottom(), across, time};
        responseLabelArea = {x1, responsePlotArea.getY(), label, h};
    }

    const auto x1 = decayPanel.getX() + 8.0f;
    const auto y1 = decayPanel.getY() + 4.0f;
    const auto w = std::max (decayPanel.getWidth() - 16.0f, 0.0f);
    auto h = std::max (decayPanel.getHeight() - 8.0f, 0.0f);
    const auto readout = takeUpTo (h, 19.0f);
    const auto freq = takeUpTo (h, 13.0f);
    const auto margin = takeUpTo (h, 7.0f);

    auto across = w;
    const auto ratio = takeUpTo (across, 26.0f);
    const auto gap = takeUpTo (across, 4.0f);
    // Taken before the plot's width is settled, though the column is placed from the right edge: a
    // width of 300 leaves 242 for the plot.
    const auto shelf = takeUpTo (across, 24.0f);
    takeUpTo (across, 4.0f);

    decayReadoutArea = {x1, y1 + margin + h + freq, w, readout};
    decayPlotArea = {x1 + ratio + gap, y1 + margin, across, h};
    freqAxisArea = {decayPlotArea.getX(), decayPlotArea.getBottom(), across, freq};
    ratioLabelArea = {x1, decayPlotArea.getY(), ratio, h};
    shelfLabelArea = {x1 + w - shelf, decayPlotArea.getY(), shelf, h};
}

float RoomCard::roomResponseX (float ms) const noexcept
{
    return roomTimeToX (responsePlotArea, ms, responseSpanMs);
}

juce::Point<float> RoomCard::handlePosition (int handle) const
{
    // The settings are read afresh, but the areas and responseSpanMs are stored, so layoutPanels()
    // and refreshModel() have to have run for the point to be right.
    const auto p = currentRoomParams();

    switch (handle)
    {
        case distanceHandle:
            // Metres divided by metres per millisecond give the travel time, which the plot's time
            // axis places; distanceForDrag() goes the other way.
            return {roomResponseX (p.dist / metresPerMs), metresAxisArea.getCentreY()};
        case roomSideHandle:
            return {roomResponseX (computeReverbTuning (p)[RoomTankState::cubeRootVolume] / metresPerMs),
                    metresAxisArea.getCentreY()};
        case lfHandle:
            return {freqToX (decayPlotArea, p.lfHz), roomRatioY (decayPlotArea, p.lfRatio)};
        case hfHandle:
            return {freqToX (decayPlotArea, p.hfHz), roomRatioY (decayPlotArea, p.hfRatio)};
        default:
            return {};
    }
}

int RoomCard::hitTestHandle (juce::Point<float> point) const
{
    auto zone = responsePlotArea.isEmpty() ? metresAxisArea
                : metresAxisArea.isEmpty() ? responsePlotArea
                                           : responsePlotArea.getUnion (metresAxisArea);
    // 6 px more at either side, so that a handle at the end of the axis can be caught from just
    // outside.
    zone = zone.expanded (6.0f, 0.0f);

    // A handle has to be nearer than 9 px. The strict comparison below lets the lower-numbered
    // handle win a tie.
    auto best = 9.0f;
    auto result = static_cast<int> (noHandle);

    // Relies on the four handles being numbered in a row, the two of the time axis first.
    for (int handle = distanceHandle; handle <= hfHandle; ++handle)
    {
        const auto at = handlePosition (handle);
        float distance;

        if (handle <= roomSideHandle)
        {
            if (!zone.contains (point))
                continue;
            // Sideways distance alone counts for these two, so they can be caught at any height of
            // the plot or the metres axis.
            distance = std::abs (point.x - at.x);
        }
        else
        {
            distance = point.getDistanceFrom (at);
        }

        if (distance < best)
        {
            best = distance;
            result = handle;
        }
    }

    return result;
}

void RoomCard::setHoverHandle (int handle)
{
    // Mouse moves come in a stream; without this each one would repaint both panels.
    if (handle == hoverHandle)
        return;

    hoverHandle = handle;
    setMouseCursor (handle == noHandle                                     ? juce::MouseCursor::NormalCursor
                    : handle == distanceHandle || handle == roomSideHandle ? juce::MouseCursor::LeftRightResizeCursor
                                                                           : juce::MouseCursor::DraggingHandCursor);
    repaint (mainPlotArea().toNearestInt());
}

void RoomCard::writeParam (const char* suffix, float value)
{
    if (!slotState.isValid())
        return;

    // A changed value calls the card's listener at once, so refreshModel() has run by the time
    // this returns.
    slotState.setProperty (paramIdentifier (suffix), (double) value, undo::undoManagerForEdit (slotState));
}

void RoomCard::resetParamToDefault (const char* suffix)
{
    writeParam (suffix, roomResetValue (suffix));
}

void RoomCard::dragHandleTo (int handle, juce::Point<float> m)
{
    const auto& plot = handle <= roomSideHandle ? responsePlotArea : decayPlotArea;
    // The pointer may leave the plot during a drag; the clamp holds the setting at the end of the
    // axis.
    const auto t = std::clamp ((m.x - plot.getX()) / std::max (plot.getWidth(), 1.0f), 0.0f, 1.0f);

    switch (handle)
    {
        case distanceHandle:
            writeParam ("Dist", distanceForDrag (t, responseSpanMs));
            break;
        case roomSideHandle:
            writeParam ("Size", roomSizeForDrag (t, responseSpanMs));
            break;
        case lfHandle:
            writeParam ("LfHz", dampingFreqForDrag (t, 20.0f, 2000.0f));
            writeParam ("LfRatio", dampingRatioForDrag (plot, m.y));
            break;
        case hfHandle:
            writeParam ("HfHz", dampingFreqForDrag (t, 1000.0f, 16000.0f));
            writeParam ("HfRatio", dampingRatioForDrag (plot, m.y));
            break;
        default:
            return;
    }

    refreshModel();
}

void RoomCard::mouseMove (const juce::MouseEvent& event)
{
    setHoverHandle (hitTestHandle (event.position));
}

void RoomCard::mouseExit (const juce::MouseEvent&)
{
    setHoverHandle (noHandle);
}

void RoomCard::mouseDown (const juce::MouseEvent& event)
{
    // Frozen from the press on, even when no handle is hit; mouseUp() releases it.
    spanFrozen = true;
    dragHandle = hitTestHandle (event.position);
    setHoverHandle (dragHandle);
}

void RoomCard::mouseDrag (const juce::MouseEvent& event)
{
    if (dragHandle != noHandle)
        dragHandleTo (dragHandle, event.position);
}

void RoomCard::mouseUp (const juce::MouseEvent&)
{
    dragHandle = noHandle;
    // Has to be released before refreshModel(), which would otherwise keep the span from before
    // the drag.
    spanFrozen = false;
    refreshModel();
    repaint();
}

void RoomCard::mouseDoubleClick (const juce::MouseEvent& event)
{
    switch (hitTestHandle (event.position))
    {
        case distanceHandle:
        {
            // The tooltip promises the parameter's own default, 2 m, not a fresh REVERB's 6 m.
            bool found = false;
            writeParam ("Dist", reverbSpecDefault ("Dist", found));
            break;
        }
        case roomSideHandle:
            resetParamToDefault ("Size");
            break;
        case lfHandle:
            resetParamToDefault ("LfHz");
            resetParamToDefault ("LfRatio");
            break;
        case hfHandle:
            resetParamToDefault ("HfHz");
            resetParamToDefault ("HfRatio");
            break;
        default:
            break;
    }

    refreshModel();
}

juce::String RoomCard::tipTextAt (juce::Point<float> point)
{
    // Handles lie over the plots, so they are asked first; a plot's own text shows where no handle
    // is near.
    switch (hitTestHandle (point))
    {
        case distanceHandle:
            return "DISTANCE: how far the source stands from you. Drag along the metres axis. Closer: louder direct "
                   "and first reflections, softer tail. Double-click: back to 2 m.";
        case roomSideHandle:
            return "ROOM: the side of the room (its volume is ROOM SIZE). Drag to make the room bigger or smaller; the "
                   "reflections spread with it. Double-click: the default room.";
        case lfHandle:
            return "LF DAMPING: below this frequency the tail lasts RATIO x DECAY. Drag across for the frequency, up "
                   "and down for the ratio (0.1 .. 2). Double-click: the default.";
        case hfHandle:
            return "HF DAMPING: above this frequency the tail lasts RATIO x DECAY. Drag across for the frequency, up "
                   "and down for the ratio (0.1 .. 2). Double-click: the default.";
        default:
            break;
    }

    if (responsePlotArea.contains (point))
        return "The room's answer to one hit: the direct sound at 0 ms (coloured bar), the early reflections "
               "(sticks) and the tail from the pre-delay. Top axis: the same time in metres of travel.";
    if (decayPlotArea.contains (point))
        return "How long the tail lasts at each frequency (left axis, seconds), with the two damping crosshairs. The "
               "lines from the top are REV SHELF (solid) and ER ABSORB (dashed), in dB on the right.";
    if (responseReadoutArea.contains (point))
        return "The direct sound's level, when the tail starts (PRE-DELAY, set by LINK or the knob), and the decay "
               "time.";
    return {};
}

std::vector<juce::Rectangle<float>> RoomCard::resetAreas()
{
    return {responseCaptionArea, decayCaptionArea};
}

juce::Rectangle<float> RoomCard::mainPlotArea()
{
    return responsePanel.getUnion (decayPanel);
}

std::vector<juce::Rectangle<float>> RoomCard::plotAreas()
{
    return {responsePlotArea, decayPlotArea};
}

} // namespace kolvaray::ui
