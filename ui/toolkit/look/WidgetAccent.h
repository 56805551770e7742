#pragma once

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Palette.h"

namespace kolvaray::ui
{

// The three shades of the palette's ice colour (the editor's ice without a palette).
inline look::Shades widgetShades (const Palette* palette)
{
    return look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);
}

// The widgets' accent: the base shade of the palette's ice colour.
inline juce::Colour widgetAccent (const Palette* palette)
{
    return widgetShades (palette).base;
}

} // namespace kolvaray::ui
