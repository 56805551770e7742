#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

// The bands of a scene as the ENGINE page edits them: "BAND" children with "lo" and "hi" (Hz), a "slot" (their
// engine channel 0..19) and "lkLo" (1 while the low edge is glued to the high edge of the band below). Pure
// functions on trees and on the spectrum's frequency axis; the page does the writing.
namespace kolvaray::eng
{

inline constexpr float minBandHz = 20.0f;
inline constexpr float maxBandHz = 20000.0f;
inline constexpr int maxBands = 20;
inline constexpr float minBandRatio = 1.12f;    // what a drawn or resized band keeps
inline constexpr float minDrawnRatio = 1.1088f; // below this a drawn band is refused
inline constexpr float snapPixels = 8.0f;       // an edge this close to its neighbour's lands on it
inline constexpr float unsnapPixels = 24.0f;    // a split pair snaps again only after parting this far
inline constexpr float edgeGrabPixels = 6.0f;
inline constexpr float labelStripHeight = 20.0f; // the frequency labels at the bottom of the spectrum
inline constexpr const char* noRoomText = "NOT ENOUGH ROOM HERE FOR A BAND";

const juce::Identifier& lkLoId();

juce::String bandCeilingText(); // "20-BAND CEILING REACHED"

struct FreqRange
{
    float lo = minBandHz, hi = maxBandHz;
};

// A band's edges as float, clamped to 20..20000 Hz so that every logarithm of them is finite: missing reads as
// 0 and so as 20, a non-finite low edge as 20 and a non-finite high edge as 20000.
float bandLo (const juce::ValueTree& band);
float bandHi (const juce::ValueTree& band);

// Both valid and |hi(lower) - lo(upper)| <= lo(upper) x 0.0001.
bool bandsTouch (const juce::ValueTree& lower, const juce::ValueTree& upper);
// The upper band has "lkLo" = 1 and the two touch.
bool bandsLinked (const juce::ValueTree& lower, const juce::ValueTree& upper);

// The "BAND" children of a scene, ascending by "lo" (ties keep tree order).
juce::Array<juce::ValueTree> sortBands (const juce::ValueTree& scene);

// The band offset places away from band in the list; invalid outside it or for a band not in it.
juce::ValueTree bandNeighbour (const juce::Array<juce::ValueTree>& bands, const juce::ValueTree& band, int offset);

// The first channel slot 0..19 no band of the scene uses, -1 when all are taken.
int findFreeBandSlot (const juce::ValueTree& scene);

// The gap between the bands (other than the excluded ones) around freq, within 20..20000 Hz.
FreqRange freeRangeAround (const juce::Array<juce::ValueTree>& bands, float freq,
                           std::initializer_list<juce::ValueTree> excluded);

// What a drawn range becomes: at least ratio 1.12 where the room allows, refused below 1.1088.
struct DrawnBand
{
    bool fits = false;
    float lo = 0.0f, hi = 0.0f;
};

DrawnBand drawnBand (float a, float b, FreqRange room);

// The spectrum's logarithmic frequency axis from lo at area's left to hi at its right.
struct SpectrumAxis
{
    juce::Rectangle<float> area;
    float lo = minBandHz, hi = maxBandHz;

    float freqAtX (float x) const noexcept; // clamped to the area
    float xOf (float freq) const noexcept;  // unclamped
    float plotHeight() const noexcept { return juce::jmax (0.0f, area.getHeight() - labelStripHeight); }
};

// The band's column over the plot (unclamped in x) and its name tab: empty when less than 10 px of it shows.
juce::Rectangle<float> bandColumn (const SpectrumAxis& axis, const juce::ValueTree& band);
juce::Rectangle<float> bandTab (const SpectrumAxis& axis, const juce::ValueTree& band);

// The SPLIT handle of a glued edge: 42 x 16 centred on the upper band's left edge at 62 % of its column.
juce::Rectangle<float> splitHandle (juce::Rectangle<float> upperColumn);

// The band's move factor r for a pointer ratio, kept in the free room and at the glued partners' 1.12 limits.
float clampMoveRatio (float r, float startLo, float startHi, FreqRange room, float linkedBelowLo, float linkedAboveHi);

// The shown range after a wheel event at a pointer frequency: zoom about it (no Shift and mostly vertical),
// else pan; never less than a factor 4, never outside 20..20000 Hz.
FreqRange zoomAfterWheel (FreqRange shown, float pointerFreq, float deltaX, float deltaY, bool shift);

} // namespace kolvaray::eng
