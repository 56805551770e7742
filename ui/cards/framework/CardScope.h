#pragma once

// The cards' scrolling scopes: an image that takes one column of pixels per tap column, so a tick adds columns
// instead of redrawing the history, and the envelope helpers of the GATE and TRANSIENT scopes.
//
//   // resized: the image follows the plot's size (a new size clears it)
//   scope.setSize (scopeArea.getWidth(), scopeArea.getHeight());
//
//   // the column callback of pullTap (TapCards.h):
//   ScopeSpans spans;
//   addEnvelopeSpans (spans, column, scope.image.getHeight());
//   scope.pushColumn (spans);
//
//   // paint: oldest column on the left, newest on the right
//   scope.draw (g, scopeArea);

#include "ui/cards/framework/CardPlates.h"
#include "ui/cards/framework/TapReading.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kolvaray::ui
{

// One run of pixels in a scope column: rows top..bottom - 1 filled (solid, or from fill to fillEnd over the
// first fillRows rows of the image), with an optional line at its top (edge 1) or bottom (other non-zero edge)
// that reaches to row edgeTo, and a halo pixel just beyond that line. Colours are ARGB, not premultiplied.
struct ScopeSpan
{
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::uint32_t fill = 0;
    std::int32_t edge = 0;
    std::uint32_t edgeColour = 0;
    std::uint32_t fillEnd = 0;
    std::int32_t fillRows = 0;
    std::int32_t edgeTo = -1;
    std::uint32_t haloColour = 0;
};

// The spans of one column, without allocating.
struct ScopeSpans
{
    static constexpr int capacity = 8;

    std::array<ScopeSpan, capacity> spans{};
    int count = 0;

    // A span beyond the capacity is dropped.
    void add (const ScopeSpan& span) noexcept
    {
        if (count < capacity)
            spans[(size_t) count++] = span;
    }
};

class ScrollingScope
{
public:
    // A cleared image of the size, when that is a new size; the next column goes to the left.
    void setSize (int width, int height);

    // Writes the column made of the spans (in order, each over the ones before) at writeColumn and moves on.
    // Nothing without an image.
    void pushColumn (const ScopeSpan* spans, int count);
    void pushColumn (const ScopeSpans& spans) { pushColumn (spans.spans.data(), spans.count); }

    // The image scaled into the area, its oldest column (the one after writeColumn) on the left.
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;

    // Where draw puts the image's columns: [firstColumn, endColumn) into target.
    struct Part
    {
        int firstColumn, endColumn;
        juce::Rectangle<float> target;
    };

    std::array<Part, 2> drawParts (juce::Rectangle<float> area) const noexcept;

    juce::Image image;
    std::vector<std::uint32_t> column; // the column being built, ARGB
    int writeColumn = 0;
};

// The minimum of the last few integers (the cards smooth their scope tops through a window of 3).
struct SlidingMin
{
    std::array<int, 8> ring{};
    int window = 3; // 1..8
    int position = 0;
    int filled = 0;
    int previous = 0;
    int current = 0;

    int push (int value) noexcept;
};

// The GATE and TRANSIENT scope column of a tap column: input and output levels as grey bands mirrored about
// the centre row, 0 dB at the edges and -60 dB at the centre.
void addEnvelopeSpans (ScopeSpans& spans, const TapFold<3>& column, int height);

// The GATE's threshold on its mirrored scope: a draggable line in the upper half and its mirror in the lower;
// returns the tag's rectangle.
float envelopeThresholdY (juce::Rectangle<float> scopeArea, float thresholdDb) noexcept;
juce::Rectangle<float> drawEnvelopeThreshold (juce::Rectangle<float> scopeArea, juce::Graphics& g, float thresholdDb,
                                              const HandleState& state, const juce::String& text);

// The mirrored dB grid of those scopes, its labels right-aligned in the label area.
void drawEnvelopeGrid (juce::Rectangle<float> scopeArea, juce::Graphics& g, juce::Rectangle<float> labelArea);

} // namespace kolvaray::ui
