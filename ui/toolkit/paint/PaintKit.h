#pragma once

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Palette.h"
#include "ui/toolkit/paint/SegmentGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing functions every view shares: plates, lamps, segmented selectors, sheens, wells, panel headers
// and small text helpers. They keep nothing between calls and draw only into the graphics they are given.
namespace kolvaray::ui
{

// Widgets fill hover from isMouseOver (false), down from isMouseButtonDown (buttons) or false (toggles,
// choosers).
struct ButtonState
{
    bool hover = false;
    bool down = false;
    bool enabled = true;
};

struct ValueLineTexts
{
    juce::String value, unit;
};

struct ValueLineFonts
{
    juce::Font value, unit;
};

// Per-channel blend of red, green and blue, rounded and clamped to 0..255, opaque. t is not clamped.
juce::Colour mixColour (juce::Colour a, juce::Colour b, float t);

void drawButtonPlate (juce::Graphics& g, juce::Rectangle<float> r, const ButtonState& state, float cornerRadius,
                      juce::Colour outline);
void drawLitButton (juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour accent,
                    const ButtonState& state);
void drawLampButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, const juce::Font& font,
                     bool on, juce::Colour accent, const ButtonState& state);
void drawLamp (juce::Graphics& g, juce::Rectangle<float> r, bool on, juce::Colour accent, juce::Colour centre,
               const ButtonState& state);

void drawSheen (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);
void drawDomeSheen (juce::Graphics& g, juce::Point<float> centre, float radius);
void drawEditorBackground (juce::Graphics& g, juce::Rectangle<float> band, bool isFooter);
void drawPageBackground (juce::Graphics& g, juce::Rectangle<float> r);
void drawWell (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

// Paints a panel's body and header strip; returns the panel's content area.
juce::Rectangle<float> drawPanelHeader (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, bool on,
                                        const look::Shades& shades, bool showLamp);

// Segmented selectors: the captions are measured and drawn as given (owners store them upper-cased).
std::vector<float> captionWidths (const juce::Font& font, const juce::StringArray& labels);
float measureSegments (const juce::Font& font, const juce::StringArray& labels, const segmentLayout& layout);
int segmentAt (juce::Rectangle<float> r, const juce::Font& font, const juce::StringArray& labels,
               juce::Point<float> point, const segmentLayout& layout);
void drawSegments (juce::Graphics& g, juce::Rectangle<float> r, const juce::StringArray& labels, const juce::Font& font,
                   int selected, int hover, juce::Colour accent, const segmentLayout& layout, bool relevant);

void drawStepArrow (juce::Graphics& g, juce::Rectangle<float> r, bool pointsRight, juce::Colour colour);
void drawPresetChevron (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour);

// One line of text whose bounding box is centred on cx, its baseline at baselineY, in the current colour.
void drawCentredText (juce::Graphics& g, const juce::Font& font, const juce::String& text, float cx, float baselineY);

// Four strokes of the path from wide and faint to the core width.
void drawGlowStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float coreWidth, float spread,
                     float intensity);

// A knob's value line: the value, a 2 px gap, the unit, centred and squeezed to fit. Draws nothing when the
// value is empty or the rectangle leaves no room.
void drawValueLine (juce::Graphics& g, juce::Rectangle<float> r, const ValueLineTexts& texts,
                    const ValueLineTexts& fallback, const ValueLineFonts& fonts, bool dimmed);

// How far, 0..1, a value points toward the side being viewed: below 0 while down, above 0 otherwise.
float eyeMapAmount (bool down, float value);
// The same for a snapshot's eye on its edited side; 0 without a snapshot.
float eyeMapAmount (const ModulationSnapshot* snapshot);

// How a frequency text reads: whole Hz below 1 kHz, else kHz with some decimals below 10 kHz and some from there
// on, where a figure close enough to a whole number may read whole. The unit and the decimals follow the rounded
// figure, not the raw value: 999.6 Hz reads as 1 kHz does ("1.00 kHz"), and 9996 Hz as 10 kHz does ("10.0 kHz").
struct FrequencyStyle
{
    const char* hertzSuffix = " Hz";
    const char* kiloSuffix = " kHz";
    int decimals = 2;          // of the kHz figure below 10 kHz
    int decimalsFrom10k = 1;   // of the kHz figure from 10 kHz on
    float wholeWithin = -1.0f; // a kHz figure closer than this to a whole number reads whole; never when below 0
    // How the figures round: the kHz figure in single or double precision, whole Hz with halves to even or away
    // from zero; each text has its own.
    bool singlePrecision = false;
    bool halvesToEven = false;
};

// Every frequency text that changes its unit: a non-finite value reads as 0 Hz.
juce::String formatFrequency (float hz, const FrequencyStyle& style);

// "1.50 kHz" / "440 Hz"; the short form drops " Hz" and writes "k" for " kHz".
juce::String formatHz (float hz);
juce::String formatHzShort (float hz);

} // namespace kolvaray::ui
