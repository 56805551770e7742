#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kolvaray::ui::addmenu
{

// The outline icon of a module kind (1..16) fitted to the box, for the add menu, the chain tiles and the band
// blocks; an empty path for any other id. The caller strokes it in its own colour.
juce::Path componentGlyph (int kind, juce::Rectangle<float> box);

} // namespace kolvaray::ui::addmenu
