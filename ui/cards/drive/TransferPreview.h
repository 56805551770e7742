#pragma once

#include "engine/model/SlotRecords.h"
#include "ui/toolkit/look/Look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// What a DISTORT slot's shaper does to a sine, computed on the message thread by a private shaper set like the
// slot: the output peak at 45 input levels (the transfer curve) and one shaped period of a -6 dBFS sine (the
// cycle), with the painters of the DISTORT card's TRANSFER and CYCLE views.
namespace kolvaray::ui
{

struct TransferPreview
{
    static constexpr int numLevels = 45;
    static constexpr float lowestDb = -60.0f;
    static constexpr float levelStepDb = 1.5f;
    static constexpr float highestDb = lowestDb + levelStepDb * (numLevels - 1); // +6
    static constexpr float floorDb = -120.0f;
    static constexpr int cycleLength = 480;

    std::array<float, numLevels> outputDb{}; // for inputs -60, -58.5 .. +6 dBFS
    std::vector<float> cycle;                // the fifth period, its largest magnitude scaled to 1
    bool valid = false;

    // The output level at an input level, interpolated between the measured ones; the ends hold outside them.
    float outputAt (float inputDb) const noexcept;
};

// Runs the slot's shaper (at 96 kHz, with the slot's behaviour as its channel gives it, readSlotRecordInChannel)
// over the 45 levels and the cycle. Allocates only the cycle.
void buildTransferPreview (TransferPreview& preview, const SlotRecord& record);

// Input across from -60 dBFS at the plot's left to +6 at its right, output up over the same range.
juce::Point<float> transferPlotPoint (juce::Rectangle<float> plot, float inputDb, float outputDb) noexcept;

// The live dot on the curve at an input level: red-ringed (hot) above 0 dBFS, with 1 px crosshair lines down to
// the plot's bottom and across from its left, each empty where it would have no length.
struct TransferDot
{
    juce::Point<float> centre;
    bool hot = false;
    juce::Rectangle<float> down, across;
};

TransferDot transferDot (juce::Rectangle<float> plot, const TransferPreview& preview, float inputDb) noexcept;

// Grid, the dashed no-change line, the curve and, when shown, the live dot on it with its crosshair.
void drawTransferPlot (juce::Graphics& g, juce::Rectangle<float> plot, const TransferPreview& preview, float inputDb,
                       bool showDot, const look::Shades& shades);

// The points of a trace of n samples across the plot, the value 0 on its middle and +-1 at 40 % of its
// height from there (clamped at +-1.2).
std::vector<juce::Point<float>> cycleTracePoints (int n, juce::Rectangle<float> plot,
                                                  const std::function<float (int)>& sampleAt);
void drawCycleTrace (int n, juce::Rectangle<float> plot, juce::Graphics& g, const std::function<float (int)>& sampleAt,
                     juce::Colour colour, float thickness);

} // namespace kolvaray::ui
