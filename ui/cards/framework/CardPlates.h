#pragma once

// The boxes, handles and markers of the cards' plots: the cached plot well, readout boxes, plot handles, the
// live dot on a transfer curve, the draggable threshold line with its tag, and the grey ramp of the scopes.
//
//   PlateCache plate;                                        // a card member, one per well
//   HandleState threshold;                                   // hovered / dragging, from the card's mouse code
//
//   void paint (juce::Graphics& g) override
//   {
//       drawCachedPlate (plate, g, plot, 6.0f);              // re-rendered only for a new size or scale
//       const auto tag = drawMarkerHandle (threshold, g, plot, dbToPixel (axis, thr), "-18", plot.getRight());
//       drawPlotFrame (g, readout, "GR", "-3.2 dB", palette->text, false);
//   }
//
// The ...Rect / ...Layout functions are the pure placements the painters use; tests and hit-testing too.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

// The plot well of drawWell, rendered once per size and display scale.
struct PlateCache
{
    juce::Image image;
    float scale = 0.0f; // the physical pixel scale the image was rendered for
};

void drawCachedPlate (PlateCache& cache, juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

// Where drawPlotFrame puts its caption (of a width measured in the label font) and its value.
struct PlotFrameLayout
{
    juce::Rectangle<float> caption, value;
};

PlotFrameLayout plotFrameLayout (juce::Rectangle<float> area, float captionTextWidth) noexcept;

// A readout box: a caption on the left in grey, the value on the right in its colour.
void drawPlotFrame (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption,
                    const juce::String& valueText, juce::Colour valueColour, bool highlighted);

// A draggable point of a plot: a dark disc with a ring in the colour, larger while active.
void drawPlotHandle (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool active);

// The live level dot on a transfer curve; its ring turns red when hot.
void drawCurveDot (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool hot);

// The pointer's relation to a draggable line or handle.
struct HandleState
{
    bool hovered = false;
    bool dragging = false;

    bool isActive() const noexcept { return hovered || dragging; }
};

// A dashed line across the area at y.
void drawMarkerLine (const HandleState& state, juce::Graphics& g, juce::Rectangle<float> area, float y);

// A small value tag at the area's left, centred on y; returns its rectangle.
juce::Rectangle<float> valueTagRect (juce::Rectangle<float> area, float y) noexcept;
juce::Rectangle<float> drawValueTag (const HandleState& state, juce::Graphics& g, juce::Rectangle<float> area, float y,
                                     const juce::String& text);

// The line of drawMarkerLine with a grip tag just below it, at most at maxX and kept inside the area; returns
// the tag's rectangle (the card's hit area for the drag).
juce::Rectangle<float> markerHandleRect (juce::Rectangle<float> area, float y, float textWidth, float maxX) noexcept;
juce::Rectangle<float> drawMarkerHandle (const HandleState& state, juce::Graphics& g, juce::Rectangle<float> area,
                                         float y, const juce::String& text, float maxX);

// The grey ramp of the scopes: t = 0 is a dark grey, 1 nearly white.
juce::Colour rampColour (float t, float alpha);

} // namespace kolvaray::ui
