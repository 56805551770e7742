#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// A layer of a view that changes rarely (a gradient background, a panel body), kept as an image in device
// pixels and drawn again only when what it shows changes: its key, its size or the display scale.
class LayerCache
{
public:
    // Draws the layer into the area, rendering it first when the key, the area's size or the scale changed.
    // An opaque layer covers its whole area and is kept without alpha, which draws faster.
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key, bool opaque,
               const std::function<void (juce::Graphics&)>& render);

    // What the image was last rendered for: the key, the size and the scale.
    const juce::String& getKey() const noexcept { return renderedKey; }

private:
    juce::Image image;
    juce::String renderedKey;
};

} // namespace kolvaray::ui
