#pragma once

// The cards' level meters: a meter's ballistics (a falling level and a peak hold) and its bar.
//
//   CardMeterBallistics input{-60.0f, 0.0f, 0.0f, -60.0f, -60.0f};   // floor, curve, knee, shown, hold
//
//   // in the tick, with the time beginTick returned:
//   if (input.update (live.inputDb, now))
//       repaint (inputBar.toNearestInt());
//
//   // in paint:
//   drawMeterColumn (g, inputColumn, input, 6.0f, "IN", dimGrey, true);
//
// The ...Layout functions are the pure placements the painters use.

#include "ui/cards/framework/CardAxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kolvaray::ui
{

// One card meter's state (the header's level meter keeps its own ui::MeterBallistics). The shown level falls by
// 40 dB/s; the hold stays 2 s after it was last raised, then falls
// by 20 dB/s, never below the level.
struct CardMeterBallistics
{
    float floorDb = -60.0f;
    float curve = 0.0f; // the bar's axis shape, as in DbAxis
    float kneeDb = 0.0f;
    float shownDb = -60.0f;
    float holdDb = -60.0f;
    double lastMs = -1.0; // negative: never updated
    double holdSinceMs = 0.0;

    // A new level at a time in ms; true when the shown level or the hold changed. A level that is not a number
    // counts as silence.
    bool update (float levelDb, double nowMs) noexcept;
};

struct DbRange
{
    float lo = -60.0f;
    float hi = 0.0f;
};

// What a meter bar draws: the inner bar, the lit part, the tick marks, the peak line and the gradient's stops
// (0 at the bar's bottom, 1 at its top).
struct MeterBarLayout
{
    struct Stop
    {
        float position;
        juce::uint32 argb;
    };

    juce::Rectangle<float> inner;
    juce::Rectangle<float> lit;
    std::vector<float> tickYs;
    juce::Rectangle<float> peak; // empty without a peak to show
    std::vector<Stop> stops;
};

MeterBarLayout meterBarLayout (juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb, float topDb,
                               DbRange bar, DbRange colours);
// The same on curved axes: heights from the position axis (over the inner bar), stops from the colour axis.
MeterBarLayout meterBarLayoutOnAxis (juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb,
                                     float topDb, const DbAxis& position, const DbAxis& colours);

void drawMeterBar (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb,
                   float topDb, DbRange bar, DbRange colours);
void drawMeterBarOnAxis (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb,
                         float topDb, const DbAxis& position, const DbAxis& colours);

// A meter bar with, optionally, its peak readout above and its caption below.
struct MeterColumnLayout
{
    juce::Rectangle<float> peakText, caption, bar;
};

MeterColumnLayout meterColumnLayout (juce::Rectangle<float> area, bool withLabels) noexcept;
// The hold with one decimal, or "-inf" while it is not above the floor.
juce::String meterPeakText (const CardMeterBallistics& meter);

// Returns the bar's rectangle.
juce::Rectangle<float> drawMeterColumn (juce::Graphics& g, juce::Rectangle<float> area,
                                        const CardMeterBallistics& meter, float topDb, const juce::String& caption,
                                        juce::Colour captionColour, bool withLabels);

} // namespace kolvaray::ui
