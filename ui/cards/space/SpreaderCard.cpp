/*
 * Joins four knobs and a toggle to the slot's settings and turns the module's tap into a peak hold
 * and a stereo image. Two paths meet in paint: the impulse plot and COPY AT are worked out afresh
 * from the current settings, while the image box and OUT PK show what updateLive stored on the
 * last tick. A watched setting repaints only the impulse panel and a tick only the image panel.
 * Those repaints, the painting and the hit tests all use the areas that resized filled in.
 */
#include "ui/cards/space/SpreaderCard.h"

#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour bright{0xFFF2F4F7};
    const juce::Colour dimGrey{0xFF949DAB};
} // namespace

// LOW MONO is not among the watched names because spreadImpulseModel does not read it, so the plot
// cannot change with it. The watch is the last member declared, so it is built after the toggle
// and areas its callback uses and destroyed before them.
SpreaderCard::SpreaderCard (const Palette* p, LiveSource source, juce::String slot)
    : SpaceTapCard (p, std::move (source), std::move (slot)), delayKnob (p), widthKnob (p), lowMonoKnob (p),
      mixKnob (p), invertToggle (p), watch (prefix, {"Delay", "Width", "Pol", "Mix"},
                                            [this] (const juce::String& name)
                                            {
                                                // However the setting changed (a widget, undo, a preset), the plot
                                                // follows.
                                                if (name == "Pol")
                                                    invertToggle.repaint();
                                                repaint (areas.impulsePanel.toNearestInt());
                                            })
{
    delayKnob.setup ("DELAY", paramIdentifier ("Delay"), 0.0f, 30.0f, 10.0f, 1.0f, " ms", 1);
    widthKnob.setup ("WIDTH", paramIdentifier ("Width"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    widthKnob.textFromValue = percentText;
    lowMonoKnob.setup ("LOW MONO", paramIdentifier ("LowMono"), 20.0f, 300.0f, 150.0f, 0.4f, " Hz", 0)
        .useParameterSpec();
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    mixKnob.textFromValue = percentText;
    invertToggle.setup ("INVERT", paramIdentifier ("Pol"), false);

    for (auto* knob : knobs())
        addAndMakeVisible (*knob);

    addAndMakeVisible (invertToggle);
    startLiveTimer();
}

// One list drives visibility, slot state and grid order. A knob added here gets all three, but its
// setup call stays in the constructor.
std::vector<Knob*> SpreaderCard::knobs()
{
    return {&delayKnob, &widthKnob, &lowMonoKnob, &mixKnob};
}

// The widgets get the new tree before the watch does. The full repaint covers settings that differ
// between the two slots without relying on the watch to report them.
void SpreaderCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);

    for (auto* knob : knobs())
        knob->setState (slotState);

    invertToggle.setState (slotState);
    watch.watch (slotState);
    invertToggle.repaint();
    repaint();
}

void SpreaderCard::resized()
{
    auto a = getLocalBounds();
    layoutKnobGrid (a, knobs(), 0, 0);

    const int x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    const int row = std::min (h, 26);
    invertToggle.setBounds (x, y, std::min (w, cardToggleWidth ("INVERT")), row);

    // The gap comes out of what the toggle row left, so the display's height never goes negative:
    // with 30 px, the row takes 26, the gap 4 and the display 0.
    const int gap = std::min (h - row, 8);
    layoutAreas (juce::Rectangle<int> (x, y + row + gap, w, h - row - gap).toFloat());
}

void SpreaderCard::layoutAreas (juce::Rectangle<float> display)
{
    areas = spreaderAreasFor (display);
}

void SpreaderCard::paint (juce::Graphics& g)
{
    const auto model = spreadImpulseModel (currentSlotRecord());

    g.setFont (look::font (house::tokens::readout, 11.0f));
    g.setColour (dimGrey);
    g.drawText ("SIDE COPY  -  MONO UNTOUCHED", areas.impulseHeader, juce::Justification::centredLeft, true);
    g.drawText ("STEREO IMAGE", areas.imageHeader, juce::Justification::centredLeft, true);

    drawCachedPlate (plotPlate, g, areas.bodyArea, 6.0f);

    // The accent colour is used inside the rendered image, so it goes into the key as well.
    // Whatever else the render callback comes to read has to be added to the key too, or a stale
    // picture could stay up.
    const auto light = look::accentShades (palette->ice).light;
    drawPlotImage (impulseImage, g, areas.impulsePanel, spreadImpulseKey (model, light, areas.impulsePanel),
                   [&] (juce::Graphics& ig) { renderSpreadImpulse (ig, model, areas, light); });

    const auto box = areas.imageArea;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 32));
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, std::max (box.getWidth() - 1.0f, 0.0f),
                            std::max (box.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
    paintStereoImage (g, box, stereo);

    drawPlotFrame (g, areas.copyReadout, "COPY AT", spreadCopyText (model), bright, false);
    const auto peak = spreadPeakReadout (peakHold, peakFloor);
    drawPlotFrame (g, areas.peakReadout, "OUT PK", peak.text, juce::Colour (peak.colour), false);
}

void SpreaderCard::mouseDown (const juce::MouseEvent& e)
{
    if (areas.peakReadout.contains (e.position))
    {
        peakHold = peakFloor;
        repaint (areas.imagePanel.toNearestInt());
    }
}

void SpreaderCard::timerCallback()
{
    if (const auto now = beginTick())
        updateLive (*now);
}

// Needs the pull made here: the hold and the image both read the folds it leaves in pulled. The
// louder channel sets the peak.
void SpreaderCard::updateLive (double nowMs)
{
    const auto frames = pullTap();

    if (frames > 0)
    {
        const auto peak = std::max (pulled[StereoTap::outputPeakLeft], pulled[StereoTap::outputPeakRight]);
        peakHold = std::max (peakHold, levelDb (peak));
    }

    // The first tick has no predecessor and passes 0 s; after that, ticks at 1000 and 1040 ms give
    // 0.04 s. The time moves on even when no frames came, so dt spans one tick and not the whole
    // pause.
    const auto dt = lastTickMs < 0.0 ? 0.0 : (nowMs - lastTickMs) * 0.001;
    lastTickMs = nowMs;

    const auto before = stereo;
    updateStereoImage (stereo, pulled, framesRead, dt);

    // Frames alone are enough for a repaint, since the hold may have risen, or a first mono
    // measurement may have landed on the image's starting figures, which these comparisons would
    // miss.
    if (frames > 0 || stereo.heardWidth != before.heardWidth || stereo.correlation != before.correlation ||
        stereo.balanceDb != before.balanceDb)
        repaint (areas.imagePanel.toNearestInt());
}

juce::String SpreaderCard::tipTextAt (juce::Point<float> p)
{
    if (areas.peakReadout.contains (p))
        return "The highest level coming out since you last clicked here. Click to reset.";
    if (areas.copyReadout.contains (p))
        return "How long after the sound the delayed copy arrives. The DELAY knob sets it.";
    if (areas.impulsePlot.contains (p))
        return "One hit through the spreader: the dry sound at 0 in both channels, then a delayed copy that is "
               "added to the left and taken from the right. Left plus right (mono) stays exactly as it was.";
    if (areas.imageArea.contains (p))
        return "What comes out: width (side against middle), correlation (+1 is mono) and which side is louder.";

    return {};
}

std::vector<juce::Rectangle<float>> SpreaderCard::resetAreas()
{
    return {areas.impulseHeader, areas.imageHeader};
}

juce::Rectangle<float> SpreaderCard::mainPlotArea()
{
    return areas.bodyArea;
}

std::vector<juce::Rectangle<float>> SpreaderCard::plotAreas()
{
    return {areas.impulsePlot, areas.imageArea};
}

} // namespace kolvaray::ui
