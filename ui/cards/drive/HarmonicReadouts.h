#pragma once

#include "ui/cards/drive/HarmonicAnalyzer.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/toolkit/look/Look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The readouts of a harmonic analysis that the DISTORT and AMP cards and the spectrogram popup share: the
// harmonic bars, the THD tile and the even/odd balance bar. Each is a pure layout or model and a painter.
namespace kolvaray::ui
{

// Bars over 0 .. -80 dB with their dB scale at the right and the harmonic names below.
struct HarmonicBarsLayout
{
    juce::Rectangle<float> barsArea, scaleArea, labelArea;
    DbAxis axis;
};

// Fills the layout from the area and shrinks the area to the bars.
void harmonicBarsLayout (juce::Rectangle<float>& area, HarmonicBarsLayout& layout);

// One harmonic's bar: the added level from the plot bottom up, and the input's level of the same harmonic as
// a tick (H2 and up). A bar shorter than half a pixel is not drawn.
struct HarmonicBar
{
    bool shown = false;
    juce::Rectangle<float> bar;
    bool tick = false;
    juce::Rectangle<float> tickArea;
};

std::array<HarmonicBar, HarmonicResult::harmonics> harmonicBars (const HarmonicBarsLayout& layout,
                                                                 const HarmonicResult& result);

// "H7", or "7" alone when the bar slots are narrower than 24 px.
juce::String harmonicName (int harmonic, float slotWidth);
// H1 grey, even harmonics amber, odd ones the accent's light shade.
juce::Colour harmonicNameColour (int harmonic, const look::Shades& shades);

void drawHarmonicBars (juce::Graphics& g, const HarmonicBarsLayout& layout, const HarmonicResult& result,
                       const look::Shades& shades);

// "--" without a note, "0.00 %" when nothing was added, else the THD with two decimals below 10 %, one above.
juce::String thdText (const HarmonicResult& result);
void drawThdReadout (juce::Graphics& g, juce::Rectangle<float> area, const HarmonicResult& result);

// The even/odd balance of the added harmonics: texts at both ends, a bar between them with the even share
// from the left. Without a note or anything added: "EVEN --", "-- ODD" and no share.
struct EvenOddBar
{
    bool hasNumbers = false;
    float evenShare = 0.5f;
    juce::String evenText, oddText;
    juce::Rectangle<float> evenArea, oddArea, barArea, shareArea;
};

EvenOddBar evenOddBar (juce::Rectangle<float> area, const HarmonicResult& result);
void drawEvenOddBar (juce::Graphics& g, juce::Rectangle<float> area, const HarmonicResult& result,
                     const look::Shades& shades);

} // namespace kolvaray::ui
