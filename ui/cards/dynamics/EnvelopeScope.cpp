/*
 * Splits a card's plot area into a title row, a plate and the rectangles inside it, and adds the
 * scope's column span, a peak ratio and the title. A layout starts at envelopeFrameFor, whose
 * interior envelopeRowsFor then divides. Nothing here keeps state, so a card can work its layout
 * out afresh on each resize.
 */
#include "ui/cards/dynamics/EnvelopeScope.h"

#include "ui/cards/LiveSnapshot.h"
#include "ui/cards/framework/CardAxes.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

EnvelopeFrame envelopeFrameFor (juce::Rectangle<float> area) noexcept
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto h = std::max (0.0f, area.getHeight());
    const auto hh = std::min (h, 18.0f);

    EnvelopeFrame frame;
    frame.header = {x, y, w, hh};
    frame.plot = {x, y + hh, w, h - hh};
    // A plate too small for the margins keeps an empty interior inside it, not below the card.
    frame.interior =
        juce::Rectangle<float> (x + 8.0f, y + hh + 6.0f, std::max (w - 16.0f, 0.0f), std::max (h - hh - 12.0f, 0.0f))
            .constrainedWithin (frame.plot);
    return frame;
}

EnvelopeRows envelopeRowsFor (juce::Rectangle<float> interior, float laneHeight, float maxGap) noexcept
{
    const auto x = interior.getX(), top = interior.getY();
    const auto iw = interior.getWidth(), ih = interior.getHeight();
    // The interior's height must not be negative, or this clamp would have its bounds the wrong
    // way round; envelopeFrameFor sees to that.
    const auto lh = std::clamp (laneHeight, 0.0f, ih);
    // The lane takes its height first, then the gap, and the scope gets what is left: of 100 px, a
    // 10 px lane and a 9 px gap leave 81 px.
    const auto gap = std::min (ih - lh, maxGap);
    const auto sh = ih - lh - gap;
    const auto sw = std::min (iw, 30.0f);
    const auto g = std::min (iw - sw, 4.0f);

    EnvelopeRows rows;
    rows.scale = {x, top, sw, std::max (sh, 0.0f)};
    rows.scope = {x + sw + g, top, iw - sw - g, sh};
    rows.laneRow = {x, top + ih - lh, iw, lh};
    rows.laneLabel = {x, rows.laneRow.getY(), sw, lh};
    rows.lane = {rows.scope.getX(), rows.laneRow.getY(), std::max (rows.scope.getWidth(), 0.0f), lh};
    return rows;
}

// An image 400 px wide takes about 2.5 frames per column. Past 1000 px the floor of one applies,
// and the image spans more than 4 s.
float envelopeFramesPerColumn (int imageWidth) noexcept
{
    // 4 s of 4 ms frames, as the single-precision quotient 4 / 0.004.
    return std::max (999.99994f / (float) std::max (1, imageWidth), 1.0f);
}

float envelopePeakRatioDb (float out, float in) noexcept
{
    const auto ratio = out / in;
    // A silent output gives a ratio of 0, and 0 / 0 is NaN; both fail this test and end at -90.
    return ratio > 0.0f ? levelDb (ratio) : -90.0f;
}

void drawEnvelopeTitle (juce::Graphics& g, juce::Rectangle<float> header, const juce::String& title)
{
    drawSmallText (g, header, title, juce::Justification::centredLeft, juce::Colour (0xFF949DAB));
}

} // namespace kolvaray::ui
