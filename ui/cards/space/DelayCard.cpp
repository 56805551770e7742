/*
 * Runs the delay's card along two paths. Settings live in the slot's tree: the widgets are bound
 * to it, and a watched change repaints the taps side or, for SYNC, the whole card, with paint
 * reading the settings afresh. Live audio comes by the timer: a tick pulls the tap's new frames
 * into wetArea and, unless idle, repaints the wet panel. Both draw into rectangles that resized
 * computes, which also sets how many frames make a column.
 */
#include "ui/cards/space/DelayCard.h"

#include "ui/cards/NoteDivisions.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour bright{0xFFF2F4F7};
    const juce::Colour dimGrey{0xFF949DAB};

    void drawHeaderText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                         juce::Justification justification)
    {
        g.setFont (look::font (house::tokens::readout, 11.0f));
        g.setColour (dimGrey);
        g.drawText (text, area, justification, true);
    }
} // namespace

// The watch takes the base's prefix because slot has already been moved from. It is declared after
// the widgets its callback touches, so it is built after them and destroyed before them.
DelayCard::DelayCard (const Palette* p, LiveSource source, juce::String slot)
    : SpaceTapCard (p, std::move (source), std::move (slot)), timeKnob (p), feedbackKnob (p), lowCutKnob (p),
      highCutKnob (p), mixKnob (p), syncToggle (p), pingToggle (p), noteChooser (p),
      watch (prefix, {"Time", "Sync", "Fb", "Ping", "Div"},
             [this] (const juce::String& name)
             {
                 // However the setting changed (a widget, undo, a preset), what shows it follows.
                 if (name == "Sync")
                     return updateSyncControls();
                 if (name == "Ping")
                     pingToggle.repaint();
                 if (name == "Div")
                     noteChooser.repaint();
                 // Time, Fb, Ping and Div reach this repaint; Sync has returned by then, as
                 // updateSyncControls repaints the whole card.
                 repaint (tapsSide());
             })
{
    timeKnob.setup ("TIME", paramIdentifier ("Time"), 1.0f, 2000.0f, 250.0f, 0.4f, " ms", 0);
    feedbackKnob.setup ("FEEDBACK", paramIdentifier ("Fb"), 0.0f, 0.95f, 0.35f, 1.0f, "", 1);
    feedbackKnob.textFromValue = percentText;
    lowCutKnob.setup ("LOW CUT", paramIdentifier ("LowCut"), 20.0f, 2000.0f, 100.0f, 0.3f, " Hz", 0).useParameterSpec();
    highCutKnob.setup ("HIGH CUT", paramIdentifier ("HighCut"), 1000.0f, 20000.0f, 8000.0f, 0.3f, "", 1)
        .useParameterSpec();
    highCutKnob.textFromValue = hzText;
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 0.3f, 1.0f, "", 1);
    mixKnob.textFromValue = percentText;

    noteChooser.setup (
        paramIdentifier ("Div"), numNoteDivisions, 10,
        [] (int index) { return juce::String (noteDivisionName (index)); }, [] (int) { return juce::String ("NOTE"); },
        {}, 0);
    noteChooser.caption = "SYNC";
    syncToggle.setup ("SYNC", paramIdentifier ("Sync"), false);
    pingToggle.setup ("PING-PONG", paramIdentifier ("Ping"), false);

    for (auto* knob : knobs())
        addAndMakeVisible (*knob);

    addAndMakeVisible (syncToggle);
    addAndMakeVisible (pingToggle);
    addAndMakeVisible (noteChooser);

    startLiveTimer();
}

// Rounds outwards so that a fractional edge is fully repainted: a right edge at 300.4 becomes 301.
juce::Rectangle<int> DelayCard::tapsSide() const
{
    // The header strip names the division and the ping-pong sides: it changes with the plot.
    return areas.tapsPanel.getUnion (areas.tapsHeader).getSmallestIntegerContainer();
}

std::vector<Knob*> DelayCard::knobs()
{
    // This one list serves adding the children, binding the state, relevance and layout, so a knob
    // added here takes part in all four; its setup stays separate.
    return {&timeKnob, &feedbackKnob, &lowCutKnob, &highCutKnob, &mixKnob};
}

void DelayCard::setSlotState (juce::ValueTree channel)
{
    // Stored first, since the calls below pass it on or read it. A ValueTree is a shared handle,
    // so the widgets work on the channel's own node, and the last call matches the SYNC display to
    // it without waiting for a change.
    slotState = std::move (channel);

    for (auto* knob : knobs())
        knob->setState (slotState);

    syncToggle.setState (slotState);
    pingToggle.setState (slotState);
    noteChooser.setState (slotState);
    watch.watch (slotState);
    updateSyncControls();
}

void DelayCard::updateSyncControls()
{
    const auto record = currentSlotRecord();
    // Without a valid tree SYNC counts as off, whatever default the record holds.
    const bool sync = slotState.isValid() && record.params[DelayCompDsp::syncParam] != 0.0f;

    noteChooser.setVisible (sync);
    updateKnobRelevance (record, knobs()); // TIME dims under SYNC, and stays editable
    repaint();
}

void DelayCard::resized()
{
    auto a = getLocalBounds();
    // Takes the knobs' strip off a, so it must run before the measurements below.
    layoutKnobGrid (a, knobs(), 0, 0);

    const int x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    const int row = std::min (h, 26);

    // SYNC, PING-PONG and the division from the left, each cut to what is left.
    int left = w;
    // Hands out width until none is left: with 120 px left, a request for 200 gets 120 and later
    // ones get 0. The gaps are taken the same way, so the row does not run past the card's right
    // edge.
    const auto take = [&left] (int wanted)
    {
        const int taken = std::min (left, wanted);
        left -= taken;
        return taken;
    };

    const int syncWidth = take (cardToggleWidth ("SYNC"));
    syncToggle.setBounds (x, y, syncWidth, row);
    const int gap1 = take (8);
    const int pingX = x + syncWidth + gap1;
    const int pingWidth = take (cardToggleWidth ("PING-PONG"));
    pingToggle.setBounds (pingX, y, pingWidth, row);
    const int gap2 = take (8);
    // At 34 px against a full row's 26, the chooser stands out 4 px above and below it, which
    // keeps the two centred.
    noteChooser.setBounds (pingX + pingWidth + gap2, y - 4, take (200), 34);

    // The gap shrinks before the display height could go negative: with h at 30, the row takes 26,
    // the gap 4 and the displays 0.
    const int gap = std::min (h - row, 8);
    layoutAreas (juce::Rectangle<int> (x, y + row + gap, w, h - row - gap).toFloat());
}

void DelayCard::layoutAreas (juce::Rectangle<float> displayArea)
{
    // Each step needs the one before: the panels place the wet area, whose plot edge ends the
    // header and whose size sets framesPerColumn for the next pull.
    display = displayArea;
    areas = delayAreasFor (displayArea);
    layoutWetPeakArea (wetArea, areas.wetPanel);
    wetHeader = delayWetHeader (displayArea, wetArea.plotArea.getRight());
    framesPerColumn = wetFramesPerColumn (wetArea);
}

void DelayCard::paint (juce::Graphics& g)
{
    const auto record = currentSlotRecord();
    const auto model = delayTapsModel (record);
    const auto division = delayDivisionIndex (record);

    drawHeaderText (g, wetHeader, "OUTPUT  /  WET", juce::Justification::centredLeft);
    drawHeaderText (g, wetHeader, "4 s", juce::Justification::centredRight);
    drawHeaderText (g, areas.tapsHeader, delayTapsTitle (model, division), juce::Justification::centredLeft);
    drawHeaderText (g, areas.tapsHeader, delayTapsNote (model), juce::Justification::centredRight);

    drawCachedPlate (plotPlate, g, areas.bodyArea, 6.0f);
    paintWetPeakArea (wetArea, g);

    const auto light = look::accentShades (palette->ice).light;
    // The key is made from the model, the accent shade and the panel; anything new that the
    // drawing depends on belongs in it too, or a cached image could hide the change.
    drawPlotImage (tapsImage, g, areas.tapsPanel, delayTapsKey (model, light, areas.tapsPanel),
                   [&] (juce::Graphics& ig) { renderDelayTaps (ig, model, areas, light); });

    const auto time = delayTimeReadout (model, division);
    drawPlotFrame (g, areas.timeReadout, time.title, time.value, bright, false);
    const auto repeat = delayRepeatReadout (model);
    drawPlotFrame (g, areas.repeatReadout, repeat.title, repeat.value, bright, false);
}

void DelayCard::mouseDown (const juce::MouseEvent& e)
{
    if (wetArea.readoutArea.contains (e.position))
    {
        // Repaints at once, because an idle tick may skip its own repaint and leave the old peak
        // on screen.
        resetWetPeak (wetArea);
        repaint (areas.wetPanel.toNearestInt());
    }
}

void DelayCard::timerCallback()
{
    if (const auto now = beginTick())
        updateLive (*now);
}

void DelayCard::updateLive (double nowMs)
{
    // Comes first because it refills pulled, which the peak update reads. The first pull after
    // attaching only synchronises and returns 0 frames, so that tick counts as having no new
    // audio.
    const auto frames = pullTap ([this] (const TapColumn& column) { pushWetColumn (wetArea, column); });

    if (!updateWetPeak (wetArea, pulled, frames >= 1, nowMs))
    {
        ++idleTicks;

        if (idleTicks > idleTickLimit && !(wetArea.ballistics.shownDb > wetArea.ballistics.floorDb))
            return;
    }

    repaint (areas.wetPanel.toNearestInt());
}

juce::String DelayCard::tipTextAt (juce::Point<float> p)
{
    // The first match wins, so the readouts are tested before the plots they might overlap.
    if (wetArea.readoutArea.contains (p))
        return "The highest level of the delay's wet signal since you last clicked here. Click to reset.";
    if (areas.timeReadout.contains (p))
        return "The time between repeats.";
    if (areas.repeatReadout.contains (p))
        return "How much quieter each repeat is than the one before it, in dB. The FEEDBACK knob sets it as a "
               "percentage.";
    if (areas.tapsPlot.contains (p))
        return "Every repeat at its real time and level; the line through the tops is the feedback decay.";
    if (wetArea.plotArea.contains (p) || wetArea.meterArea.contains (p))
        return "The output (dark) and the delay's wet signal alone (light) over the last 4 seconds.";

    return {};
}

std::vector<juce::Rectangle<float>> DelayCard::resetAreas()
{
    return {wetHeader, areas.tapsHeader};
}

juce::Rectangle<float> DelayCard::mainPlotArea()
{
    return areas.bodyArea;
}

std::vector<juce::Rectangle<float>> DelayCard::plotAreas()
{
    // Names the two plots themselves, where the base's default would give the whole body.
    return {wetArea.plotArea, areas.tapsPlot};
}

} // namespace kolvaray::ui
