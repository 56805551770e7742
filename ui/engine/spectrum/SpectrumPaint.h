#pragma once

#include "ui/toolkit/look/Tokens.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

// The ENGINE page's spectrum as pure parts and painters: the frequency grid and its labels, the cached
// background, the input, output and added-content curves, the band overlay, the inactive-scene badge and the
// flash message. Areas are in page coordinates; nothing is kept between calls.
namespace kolvaray::ui
{

namespace pageText
{
    inline constexpr house::tokens::TypeRole caption{4, 10.5f, 14.0f, 0.12f, 0xFF949DAB, 1};
    inline constexpr house::tokens::TypeRole axisLabel{5, 10.5f, 12.0f, 0.0f, 0xFF949DAB, 0};
    inline constexpr house::tokens::TypeRole hint{2, 11.0f, 14.0f, 0.0f, 0xFF949DAB, 0};
    inline constexpr house::tokens::TypeRole readout{5, 12.0f, 14.0f, 0.0f, 0xFFF2F4F7, 0};
    inline constexpr house::tokens::TypeRole headline{3, 14.0f, 18.0f, 0.0f, 0xFFF2F4F7, 0};
    inline constexpr house::tokens::TypeRole pill{4, 10.5f, 14.0f, 0.08f, 0xFF949DAB, 1};
} // namespace pageText

namespace pageColour
{
    inline constexpr juce::uint32 bright = 0xFFF2F4F7;
    inline constexpr juce::uint32 dim = 0xFF949DAB;
    inline constexpr juce::uint32 labelDecade = 0xFFC3C9D2;
    inline constexpr juce::uint32 grey = 0xFF6F7279;
    inline constexpr juce::uint32 inputFill = 0xFF191A1D;
    inline constexpr juce::uint32 outputFill = 0xFF2D2E32;
    inline constexpr juce::uint32 outputLine = 0xFFBCBFC5;
    inline constexpr juce::uint32 veil = 0xFF0A0B0D;
    inline constexpr juce::uint32 badge = 0xFF14161A;
    inline constexpr juce::uint32 badgeOutline = 0xFF3B3F46;
} // namespace pageColour

// Text in a style at a height (the style's own at 0), in a colour, fitted into the box with an ellipsis.
void drawPageText (juce::Graphics& g, const house::tokens::TypeRole& role, float height, juce::Colour colour,
                   const juce::String& text, juce::Rectangle<float> box, juce::Justification justification);

// The bottom strip of the spectrum that holds the frequency labels.
inline constexpr float spectrumLabelStrip = 20.0f;

// The spectrum without its label strip.
juce::Rectangle<float> spectrumPlotArea (juce::Rectangle<float> spectrum) noexcept;

// x of a frequency across the area between lo and hi (log scale, not clamped).
float spectrumXOf (juce::Rectangle<float> area, float lo, float hi, float frequency) noexcept;

// Axis text: from 1000 Hz in kHz with "k" (one decimal below 10 kHz when not whole), else whole Hz.
juce::String formatFreqShort (float frequency);

struct SpectrumGridLine
{
    float frequency;
    int x;       // the 1 px line's column
    bool decade; // 10, 100, 1000 or 10000 Hz
};

struct SpectrumGridLabel
{
    float frequency;
    juce::Rectangle<float> box;
    juce::String text;
    bool decade;
};

struct SpectrumGrid
{
    std::vector<SpectrumGridLine> lines;
    std::vector<SpectrumGridLabel> labels;
};

// The lines at 1..9 times each decade between lo and hi (only 1, 2 and 5 across more than a factor 40), and
// the labels that fit wholly inside the area at least 34 px apart.
SpectrumGrid spectrumGridFor (juce::Rectangle<float> area, float lo, float hi);

// What the cached background shows: its size, the zoom, the edited side and the pixel scale.
juce::String spectrumCacheKeyFor (juce::Rectangle<int> area, float lo, float hi, int editIndex, float pixelScale);

// The well, the grain (DESTROY side only: pass none for ENHANCE) and the grid.
void paintSpectrumBackground (juce::Graphics& g, juce::Rectangle<float> area, float lo, float hi,
                              const juce::Image* grain);

// Draws the background through the cache, rendering it again when the key differs or there is no image. With
// an underlay (what lies under the area, drawn in the same coordinates, and the key of what it shows) the
// cache holds the two together without alpha, which draws several times faster than a translucent image.
void drawCachedSpectrumBackground (juce::Graphics& g, juce::Rectangle<int> area, float lo, float hi, int editIndex,
                                   const juce::Image* grain, juce::Image& cache, juce::String& cacheKey,
                                   const std::function<void (juce::Graphics&)>& underlay = {},
                                   const juce::String& underlayKey = {});

// The curves of one frame, 240 points each: input and output in dB, added content 0..1.
struct SpectrumCurves
{
    const float* input;
    const float* output;
    const float* added;
};

// Runs of consecutive points with added content, as first and last index.
std::vector<std::pair<int, int>> addedContentRuns (const float* added);

// One run's shape: along the output curve from half a point before its first point to half a point after its
// last, back along the input curve. outputEdge, when given, gets the output part alone (the stroke).
juce::Path addedContentShape (const SpectrumCurves& curves, std::pair<int, int> run, juce::Rectangle<float> plot,
                              juce::Path* outputEdge = nullptr);

// The colours across the plot: a stop per point of every run, in the heat ramp of its amount.
juce::ColourGradient addedContentGradient (const SpectrumCurves& curves, const std::vector<std::pair<int, int>>& runs,
                                           juce::Rectangle<float> plot, float liveness, bool destroySide);

// Where one frame's input and output curves (dB, 240 points each) differ in the plot from the frame before:
// for each stretch of points the band between the highest and the lowest either curve reaches there in either
// frame, with the strokes' reach around it. Above the band both frames show the grid, below it the fills; the
// added content lies between the curves.
std::vector<juce::Rectangle<int>> spectrumCurveChanges (juce::Rectangle<float> plot, const float* inputBefore,
                                                        const float* outputBefore, const float* input,
                                                        const float* output);

// The filled and stroked curves, the added content while the scene is live, and the veil while it is not.
void paintSpectrumCurves (juce::Graphics& g, juce::Rectangle<float> plot, const SpectrumCurves& curves, float liveness,
                          bool destroySide);

// One band over the spectrum: its column and tab from the page's band geometry, its flags and its level.
struct SpectrumBand
{
    juce::Rectangle<float> column, tab;
    bool on = true, solo = false, mute = false;
    float meterLevel = 0.0f; // 0..1 on the -60..0 dB strip
    bool gluedBelow = false; // its low edge is glued to the band below
    bool splitShown = false; // its glue shows the SPLIT handle
    bool rightEdge = true;   // false when the next band draws the shared line

    bool silenced() const noexcept { return mute && !solo; }
};

// "3" on a narrow tab, else "BAND 3" with "  S", "  MUTE" and "  OFF" as they apply.
juce::String bandTabText (const SpectrumBand& band, int index);

// Whether a band shows its tab, meter and strip: in view and with a tab.
bool bandInView (const SpectrumBand& band, juce::Rectangle<float> spectrum) noexcept;

void paintBandBody (juce::Graphics& g, const SpectrumBand& band, juce::Colour colour);
void paintBandTab (juce::Graphics& g, const SpectrumBand& band, int index, juce::Colour colour);
void paintBandGlue (juce::Graphics& g, const SpectrumBand& band, juce::Colour colour);

// The band being drawn between two x positions over the plot, with its range text.
void paintDraftBand (juce::Graphics& g, juce::Rectangle<float> plot, float fromX, float toX, const juce::String& text,
                     juce::Colour colour);

// "120 - 2.50k Hz".
juce::String draftBandText (float fromHz, float toHz);

inline constexpr const char* noBandsHeadline = "No bands yet - the MASTER chain runs over the full spectrum";
inline constexpr const char* noBandsHint = "Click and drag left or right to draw a frequency range";

void paintNoBandsText (juce::Graphics& g, juce::Rectangle<float> plot);

// "Not active - turn the eye to DESTROY to hear this side".
juce::String inactiveBadgeText (int editIndex);
juce::Rectangle<float> inactiveBadgeBounds (juce::Rectangle<float> spectrum, juce::Rectangle<float> plot) noexcept;

// Drawn while the edited side is less than 98 % live.
void paintInactiveBadge (juce::Graphics& g, juce::Rectangle<float> spectrum, juce::Rectangle<float> plot,
                         float liveness, int editIndex);

juce::Rectangle<float> flashBounds (juce::Rectangle<float> plot) noexcept;
void paintFlashMessage (juce::Graphics& g, juce::Rectangle<float> plot, const juce::String& text, juce::Colour colour);

} // namespace kolvaray::ui
