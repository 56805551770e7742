#pragma once

// What the DELAY and SPREADER cards share: a plot rendered into a cached image and re-rendered only when
// what it shows changes, the key over what it shows, the width of a card's lamp toggle, and a watch on the
// slot's properties so a card redraws what undo, presets or other views change behind its widgets.
//
//   PlotImageCache taps;                                     // a card member
//   const auto key = PlotKey{}.add (timeMs).add (repeatDb).value;
//   drawPlotImage (taps, g, tapsPanel, key, [&] (juce::Graphics& ig) { renderTaps (ig); });

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace kolvaray::ui
{

// A plot's rendered image, the display scale it was rendered at and the key of what it shows.
struct PlotImageCache
{
    juce::Image image; // null until the first render
    float scale = 1.0f;
    std::uint64_t key = 0;
};

// A 64-bit key over the 32-bit patterns of a plot's inputs; only the equality of two keys matters.
struct PlotKey
{
    std::uint64_t value = 0x14650FB0739D0383ull;

    PlotKey& add (float v) noexcept;
    PlotKey& add (std::uint32_t bits) noexcept;
};

// The image's size in device pixels for an area at a display scale: at least 1 x 1.
juce::Point<int> plotImageSize (juce::Rectangle<float> area, float scale) noexcept;

// Draws the cached image into the area, rendering it first when its size, scale or key differ. render draws in
// the card's coordinates (the area's origin is taken off and the scale put on). True when it rendered.
bool drawPlotImage (PlotImageCache& cache, juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key,
                    const std::function<void (juce::Graphics&)>& render);

// The display side of a space card: a header strip (18 px at most) over a body split into a left panel of a
// share of its width (whole pixels) and a right panel, with the right panel's header strip.
struct SplitPanels
{
    float headerHeight = 0.0f;
    juce::Rectangle<float> body, left, right, rightHeader;
};

SplitPanels splitPanels (juce::Rectangle<float> display, float leftShare) noexcept;

// A panel's inside, 8 px in at the sides and 6 px at the top and bottom, with the strip along its bottom that
// holds the readouts (24 px at most).
struct PanelInside
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, strip = 0.0f;

    // A readout box boxWidth px wide and 20 px high in the strip, centred in the last min(room, boxWidth) px
    // before right.
    juce::Rectangle<float> readoutAt (float right, float room, float boxWidth) const noexcept;
};

PanelInside panelInside (juce::Rectangle<float> panel) noexcept;

// A plot above the strip with its caption line (14 px at most) below, a label column of up to columnWidth px
// and a 4 px gap on its left, and a margin on its right.
struct PlotBeside
{
    juce::Rectangle<float> column, plot, caption;
};

PlotBeside plotBeside (const PanelInside& inside, float columnWidth, float rightMargin) noexcept;

// The width of a card's lamp toggle for its caption: the caption in the toggle's label font, lamp and margins.
int cardToggleWidth (const juce::String& caption);

// Calls onChange with the short name of a property of the slot ("Time" for "y1Time") whenever one of the named
// properties of the slot changes in the channel tree, however it changed (a widget, undo, a preset).
class SlotPropertyWatch : private juce::ValueTree::Listener
{
public:
    using Callback = std::function<void (const juce::String& shortName)>;

    SlotPropertyWatch (juce::String prefix, std::initializer_list<const char*> shortNames, Callback onChange);
    ~SlotPropertyWatch() override;

    void watch (juce::ValueTree channel);

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::String prefix;
    std::vector<juce::Identifier> ids;
    std::vector<juce::String> names;
    Callback onChange;
    juce::ValueTree channel;

    JUCE_DECLARE_NON_COPYABLE (SlotPropertyWatch)
};

} // namespace kolvaray::ui
