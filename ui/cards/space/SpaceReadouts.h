#pragma once

// The readouts the space cards share. The stereo image (SPREADER, UTILITY, WIDTH): how wide the output is
// heard, how wide the input was, the output's correlation and balance, as three labelled bars. The wet view
// (REVERB, DELAY): a 4 s scope of the output and of the wet signal alone, a wet meter and a "WET PK" hold that
// a click resets. Both are records the card owns, updated from its tick, laid out in resized and painted in
// paint:
//
//   // tick, right after beginTick
//   const auto frames = pullTap ([this] (const TapColumn& c) { pushWetColumn (wetView, c); });
//   if (updateWetPeak (wetView, pulled, frames > 0, *now)) repaint (...);
//   updateStereoImage (image, pulled, framesRead, dtSeconds);
//
//   // resized
//   layoutWetPeakArea (wetView, panel);
//   framesPerColumn = wetFramesPerColumn (wetView);
//
// The ...View functions are the pure parts the painters draw (texts, colours, bars). Message thread only.

#include "dsp/base/StereoTap.h"
#include "ui/cards/framework/CardMeters.h"
#include "ui/cards/framework/CardScope.h"
#include "ui/cards/framework/TapReading.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kolvaray::ui
{

// A pull's or a column's folds of StereoTap frames: lanes 0..3 maxima, 4..9 summed energies.
using StereoFold = TapFold<StereoTap::numLanes>;

// Width of a pair of channels from their energies: 0 mono, 1 two uncorrelated channels of equal level, above 1
// toward opposite polarity, 4 side without mid.
float stereoWidthFromEnergies (float ll, float rr, float lr) noexcept;

struct StereoImage
{
    float heardWidth = 0.0f;
    float inputWidth = 0.0f;
    float correlation = 1.0f;
    float balanceDb = 0.0f; // right over left, -24..+24
    bool primed = false;
};

// Moves the image toward this pull's figures with a 0.25 s time constant; the first update with output energy
// snaps. No frames, or a silent output, leave it as it is. dt is the time since the previous update in s.
void updateStereoImage (StereoImage& image, const StereoFold& pulled, int framesRead, double dt) noexcept;

// What one row of the stereo image shows.
struct ReadoutRow
{
    juce::String label, value;
    juce::uint32 valueColour = 0xFFF2F4F7;
    juce::Rectangle<float> bar;  // the track
    juce::Rectangle<float> fill; // empty when nothing is filled
    juce::uint32 fillColour = 0;
    juce::Rectangle<float> mark; // the input width marker or the centre line; empty without one
    juce::uint32 markColour = 0;
};

std::array<ReadoutRow, 3> stereoImageView (juce::Rectangle<float> area, const StereoImage& image);

void paintStereoImage (juce::Graphics& g, juce::Rectangle<float> area, const StereoImage& image);
void drawReadoutRow (juce::Graphics& g, juce::Rectangle<float> bar, const juce::String& label,
                     const juce::String& value, juce::Colour valueColour);
void drawReadoutTrack (juce::Graphics& g, juce::Rectangle<float> r);

// "-inf" at -89 dB or below; else one decimal, "+" in front above 0.
juce::String formatPeakDb (float db);

struct WetPeakArea
{
    WetPeakArea();

    juce::Rectangle<float> plotArea, labelArea, meterArea, readoutArea;
    ScrollingScope scope;
    CardMeterBallistics ballistics;
    float peakFloor = -90.0f;
    float peakHold = -90.0f;
};

void layoutWetPeakArea (WetPeakArea& area, juce::Rectangle<float> bounds);

// The tap frames per scope column that make the scope's width show the last 4 s (a frame per 4 ms).
float wetFramesPerColumn (const WetPeakArea& area) noexcept;

// The scope's spans of one tap column: the output level and, over it, the wet level.
ScopeSpans wetColumnSpans (const StereoFold& column, int imageHeight) noexcept;
void pushWetColumn (WetPeakArea& area, const StereoFold& column);

// True when the meter or the hold moved.
bool updateWetPeak (WetPeakArea& area, const StereoFold& pulled, bool framesRead, double nowMs) noexcept;

// The "WET PK" value and its colour.
struct WetPeakReadout
{
    juce::String text;
    juce::uint32 colour = 0xFFF2F4F7;
};

WetPeakReadout wetPeakReadout (const WetPeakArea& area);
void resetWetPeak (WetPeakArea& area) noexcept;

void paintWetPeakArea (WetPeakArea& area, juce::Graphics& g);

} // namespace kolvaray::ui
