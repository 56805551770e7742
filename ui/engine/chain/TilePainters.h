#pragma once

#include "engine/model/SlotRecords.h"
#include "ui/toolkit/look/Palette.h"
#include "ui/toolkit/look/Tokens.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The painters of the chain tiles, shared by the MASTER row, the band blocks and the ENGINE page: heat ramp,
// round lamp, meter strip, tile plate, a component tile and an empty position. They keep nothing between
// calls.
namespace kolvaray::ui
{

// The text styles of tiles and band blocks.
namespace tileText
{
    inline constexpr house::tokens::TypeRole name{4, 10.5f, 15.0f, 0.12f, 0xFFF2F4F7, 1};
    inline constexpr house::tokens::TypeRole number{5, 10.5f, 14.0f, 0.0f, 0xFF949DAB, 0};
    inline constexpr house::tokens::TypeRole summary{5, 11.0f, 12.0f, 0.0f, 0xFF949DAB, 0};
    inline constexpr house::tokens::TypeRole empty{4, 10.5f, 14.0f, 0.08f, 0xFF949DAB, 1};
    inline constexpr house::tokens::TypeRole hint{2, 11.0f, 14.0f, 0.0f, 0xFF949DAB, 0};
    inline constexpr house::tokens::TypeRole compactName{4, 10.0f, 12.0f, 0.12f, 0xFFF2F4F7, 1};
} // namespace tileText

namespace tileColour
{
    inline constexpr juce::uint32 bright = 0xFFF2F4F7;
    inline constexpr juce::uint32 text = 0xFFC3C9D2;
    inline constexpr juce::uint32 dim = 0xFF949DAB;
    inline constexpr juce::uint32 faint = 0xFF5F6670;
    inline constexpr juce::uint32 meter = 0xFF8D9097; // a level without heat
    inline constexpr juce::uint32 emptyOutline = 0xFF3B3F46;
    inline constexpr juce::uint32 veil = 0xFF0A0B0D;
    inline constexpr juce::uint32 track = 0xFF202226;
} // namespace tileColour

// The arguments of the painters, built by a row or block for each paint.
struct TileColours
{
    juce::Colour base, light;           // shades of the palette's current accent
    bool destroySide = true;            // the warm heat ramp
    const juce::Image* grain = nullptr; // the page's grain texture, only while destroySide
};

TileColours tileColoursFor (const Palette* palette, bool destroySide, const juce::Image* grain);

// How hard a tile's module works (the meter strip) and the drive heat that tints it; both 0..1.
struct TileLevels
{
    float level = 0.0f;
    float heat = 0.0f;
};

struct ChainTileLayout
{
    juce::Rectangle<float> numberArea, lampArea, glyphArea, nameArea, subtitleArea, meterArea;
};

// One or two lines and the font, with the kerning chosen, to draw them with.
struct FittedText
{
    juce::StringArray lines;
    juce::Font font;
};

// Heat above this tints lamps, rims and meters; at or below it they stay neutral.
inline constexpr float heatThreshold = 0.02f;

// "+3.5 dB", "-12.0 dB", "0.0 dB".
juce::String signedDbText (float value);

// The heat ramp at t (clamped to 0..1) on the DESTROY side (warm) or the ENHANCE side (cold).
juce::Colour heatColour (float t, bool destroySide);

// The colour a level is drawn in: the heat ramp above the threshold, else neutral grey.
juce::Colour levelColour (float heat, bool destroySide);

// A linear level on a -60..0 dB strip, 0..1; 0 without a level.
float meterFraction (std::optional<float> level);

void drawRoundLamp (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, juce::Colour colour,
                    juce::Colour highlight);
void drawMeterStrip (juce::Graphics& g, juce::Rectangle<float> bounds, float level, juce::Colour colour, float alpha);
void drawTilePlate (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered, juce::Colour rim, float rimAlpha,
                    float alpha, const juce::Image* grain);

// The parts of a tile; extra is 0, or 12 when the summary takes two lines.
ChainTileLayout chainTileLayout (juce::Rectangle<float> bounds, float extra);

// Tightens the font's kerning in steps down to -0.04 until the text fits the width; failing that, and when
// two lines are allowed, breaks it after a blank or a hyphen where the wider line is narrowest.
FittedText fitTextToWidth (const juce::String& text, const juce::Font& font, float width, int maxLines);

// The lines centred in the area, one line height each, in the current colour.
void drawTextLines (juce::Graphics& g, const FittedText& text, juce::Rectangle<float> area, float lineHeight);

// A component tile without its meter strip, which the row draws live over it.
void paintChainTile (juce::Graphics& g, juce::Rectangle<float> bounds, const SlotRecord& slot, int chainIndex,
                     float heat, const TileColours& colours, bool hovered);

// A free position: the add tile ("+  ADD") or its number.
void paintEmptyChainTile (juce::Graphics& g, juce::Rectangle<float> bounds, int position, bool isAddTile);

} // namespace kolvaray::ui
