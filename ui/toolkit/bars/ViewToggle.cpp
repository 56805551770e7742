/*
 * A two-segment switch whose whole state is showingEngine, with segment 0 for EYE and 1 for
 * ENGINE. Hit testing, hover tracking and drawing go to the shared segment helpers, all given the
 * same labels.
 */
#include "ui/toolkit/bars/ViewToggle.h"

#include "ui/toolkit/controls/ControlKit.h"

using namespace kolvaray;

ViewToggle::ViewToggle() = default;

ViewToggle::~ViewToggle() = default;

void ViewToggle::mouseMove (const juce::MouseEvent& e)
{
    ui::trackSegmentHover (*this, labels, hovered, e.position);
}

void ViewToggle::mouseExit (const juce::MouseEvent&)
{
    ui::clearSegmentHover (*this, hovered);
}

void ViewToggle::mouseUp (const juce::MouseEvent& e)
{
    const int index = ui::segmentUnder (*this, labels, e.position);

    // A release outside both segments or on the page already showing ends here, so onChange
    // reports only real changes.
    if (index < 0 || (index == 1) == showingEngine)
        return;

    // Stored before the callback, so a handler that reads showingEngine sees the new page.
    showingEngine = index == 1;
    repaint();

    if (onChange)
        onChange (showingEngine);
}

void ViewToggle::paint (juce::Graphics& g)
{
    ui::paintSegmentControl (g, *this, labels, showingEngine ? 1 : 0, hovered, look::accentShades (tint).base, true);
    ui::drawSheen (g, getLocalBounds().toFloat(), 7.0f);
}

juce::String ViewToggle::getTooltip()
{
    return juce::String ("EYE | ENGINE (") + (showingEngine ? "ENGINE" : "EYE") + " showing)\n" +
           "EYE: the one dial that morphs the sound. ENGINE: the bands, the chains and the spectrum behind it. "
           "Click to switch.";
}
