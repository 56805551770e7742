/*
 * Draws a chain tile from its plate up: plate, number, lamp, icon, name and summary, all placed by
 * one layout function that divides the tile's height. Heat drives the colours: above a threshold
 * the rim and the lamp leave their neutral shades for a warm or cold ramp. Text is measured before
 * it is placed, since a summary that needs two lines changes the layout of everything above it.
 * All state arrives as arguments, so the same inputs give the same tile, and the colours,
 * including the pointer to the grain image, must stay valid for the length of the call.
 */
#include "ui/engine/chain/TilePainters.h"

#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/chain/ComponentGlyph.h"
#include "ui/engine/chain/TileSummary.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kolvaray::ui
{

namespace
{
    constexpr float plateRadius = 8.0f;
    constexpr float kerningFloor = -0.04f;
    constexpr float kerningStep = 0.03f;
    constexpr float kerningSlack = 1.0e-5f; // float steps of 0.03 land a hair off -0.04

    // Each ramp has four stops and so three segments; heatColour's factor 3 and its highest
    // segment 2 depend on that count.
    constexpr juce::uint32 destroyRamp[] = {0xFF5C170E, 0xFFD1301A, 0xFFFF7E1E, 0xFFFFE6A6};
    constexpr juce::uint32 enhanceRamp[] = {0xFF17406F, 0xFF2C86D9, 0xFF58D7FF, 0xFFE3F8FF};

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        return font.getStringWidthFloat (text);
    }
} // namespace

TileColours tileColoursFor (const Palette* palette, bool destroySide, const juce::Image* grain)
{
    // Without a palette the accent of a default-built one is used.
    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);
    return {shades.base, shades.light, destroySide, destroySide ? grain : nullptr};
}

juce::String signedDbText (float value)
{
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}

juce::Colour heatColour (float t, bool destroySide)
{
    const auto& ramp = destroySide ? destroyRamp : enhanceRamp;
    const float scaled = (t > 0.0f ? std::min (t, 1.0f) : 0.0f) * 3.0f; // NaN reads as 0
    // At t = 1 the scaled value is 3; capping the segment at 2 keeps segment + 1 inside the ramp
    // and leaves a fraction of 1, the last stop itself. At t = 0.5 it is 1.5: halfway between the
    // second and third stops.
    const int segment = std::min ((int) std::floor (scaled), 2);
    return mixColour (juce::Colour (ramp[segment]), juce::Colour (ramp[segment + 1]), scaled - (float) segment);
}

juce::Colour levelColour (float heat, bool destroySide)
{
    // Starting at 0.3 skips the darkest part of the ramp, so heat just over the threshold is
    // already visible: 0.02 lands at about 0.31.
    return heat > heatThreshold ? heatColour (0.7f * heat + 0.3f, destroySide) : juce::Colour (tileColour::meter);
}

float meterFraction (std::optional<float> level)
{
    if (!level.has_value())
        return 0.0f;

    // NaN fails the comparison and counts as silence.
    const float db = *level > 0.0f ? std::max (20.0f * std::log10 (*level), -90.0f) : -90.0f;
    // A level of 0.1 is -20 dB and fills two thirds of the strip.
    return std::clamp ((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}

void drawRoundLamp (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, juce::Colour colour,
                    juce::Colour highlight)
{
    if (on)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x38));
        g.fillEllipse (bounds.expanded (2.5f));

        const float cx = bounds.getCentreX();
        const float cy = bounds.getY() + 0.35f * bounds.getHeight();
        // The radial highlight sits a little above the centre, at 35% of the height, and fades
        // into the lamp's colour over 55% of the width.
        g.setGradientFill (juce::ColourGradient (highlight, cx, cy, colour, cx + 0.55f * bounds.getWidth(), cy, true));
        g.fillEllipse (bounds);
        return;
    }

    g.setColour (juce::Colour (0xFF040507));
    g.fillEllipse (bounds);
    g.setColour (juce::Colour (tileColour::faint));
    g.drawEllipse (bounds.reduced (0.5f), 1.0f);
}

void drawMeterStrip (juce::Graphics& g, juce::Rectangle<float> bounds, float level, juce::Colour colour, float alpha)
{
    g.setColour (juce::Colour (tileColour::track).withAlpha (alpha));
    g.fillRoundedRectangle (bounds, 2.0f);

    const float filled = std::clamp (level, 0.0f, 1.0f) * bounds.getWidth();

    // A fill narrower than one pixel is left out, so a near-silent level shows the bare track.
    if (filled >= 1.0f)
    {
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.fillRoundedRectangle (bounds.withWidth (filled), 2.0f);
    }
}

void drawTilePlate (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered, juce::Colour rim, float rimAlpha,
                    float alpha, const juce::Image* grain)
{
    juce::Path plate;
    plate.addRoundedRectangle (bounds, plateRadius);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF191B20).withAlpha (alpha), 0.0f, bounds.getY(),
                                             juce::Colour (0xFF111317).withAlpha (alpha), 0.0f, bounds.getBottom(),
                                             false));
    g.fillPath (plate);

    if (grain != nullptr && grain->isValid())
    {
        // The tiles are anchored at the graphics origin and not at the plate, so plates drawn in
        // one context share a continuous grain.
        g.setTiledImageFill (*grain, 0, 0, 0.07f);
        g.fillPath (plate);
    }

    if (hovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0A));
        g.fillPath (plate);
    }

    g.setColour (rim.withAlpha (std::clamp (rimAlpha * alpha, 0.0f, 1.0f)));
    // The half-pixel inset keeps the one-pixel line inside the bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), plateRadius, 1.0f);
}

ChainTileLayout chainTileLayout (juce::Rectangle<float> bounds, float extra)
{
    // Below 100 pixels of height the tile is compact: tighter spacing and no icon.
    const bool compact = bounds.getHeight() < 100.0f;
    const float pad = compact ? 5.0f : 6.0f;
    const float x = bounds.getX() + 7.0f;
    const float y = bounds.getY() + pad;
    const float innerW = std::max (bounds.getWidth() - 14.0f, 0.0f);
    const float innerH = std::max (bounds.getHeight() - 2.0f * pad, 0.0f);

    ChainTileLayout layout;
    const float hh = std::min (innerH, 14.0f);
    const float c = std::min (innerW, 12.0f);
    layout.numberArea = {x, y, innerW - c, hh};
    layout.lampArea = {x + innerW - c + (c - 10.0f) / 2.0f, y + (hh - 10.0f) / 2.0f, 10.0f, 10.0f};

    // From the bottom up, each part taking what it can of the height still free.
    float rest = innerH - hh;
    // At a height of 120 with no extra, 108 remain inside the padding and 94 below the header.
    // Meter, gap, summary and name take 4, 5, 14 and 15, which leaves 56 for the icon. In a tile
    // too low for all of them the parts served last, the name first among them, shrink to nothing
    // instead of overlapping.
    float bottom = y + innerH;
    const auto takeBottom = [&] (float wanted)
    {
        const float h = std::min (rest, wanted);
        rest -= h;
        bottom -= h;
        return juce::Rectangle<float> (x, bottom, innerW, h);
    };

    layout.meterArea = takeBottom (4.0f);
    takeBottom (compact ? 3.0f : 5.0f);
    layout.subtitleArea = takeBottom (extra + 14.0f);
    layout.nameArea = takeBottom (15.0f);

    // A compact tile keeps the empty default glyphArea, which paintChainTile reads as the sign to
    // skip the icon.
    if (!compact)
    {
        const float gw = std::min (innerW, 30.0f);
        const float gh = std::min (rest, 20.0f);
        layout.glyphArea = {x + (innerW - gw) / 2.0f, y + hh + (rest - gh) / 2.0f, gw, gh};
    }

    return layout;
}

FittedText fitTextToWidth (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    const float k0 = font.getExtraKerningFactor();
    // Candidates run from loosest to tightest. A factor of 0.12 gives 0.12, 0.09, 0.06, 0.03, 0
    // and then the floor, -0.04; a factor of 0 gives 0, -0.03 and -0.04. A font that starts below
    // the floor keeps its own kerning as the only candidate.
    std::vector<float> kernings{k0};

    for (int i = 1; i <= 4; ++i)
        if (const float k = k0 - kerningStep * (float) i; k >= kerningFloor - kerningSlack)
            kernings.push_back (k);

    if (kernings.back() > kerningFloor + kerningSlack)
        kernings.push_back (kerningFloor);

    // The first candidate that fits wins, so the text is tightened no more than it has to be.
    for (const float k : kernings)
    {
        const auto candidate = font.withExtraKerningFactor (k);

        if (textWidth (candidate, text) <= width)
            return {juce::StringArray (text), candidate};
    }

    const auto tightest = font.withExtraKerningFactor (kernings.back());

    if (maxLines <= 1)
        return {juce::StringArray (text), tightest};

    juce::String first, second;
    float narrowest = 0.0f;
    bool found = false;

    for (int p = 1; p < text.length(); ++p)
    {
        const auto before = text[p - 1];

        if (before != ' ' && before != '-')
            continue;

        // A blank at the break is dropped, while a hyphen stays at the end of the first line:
        // "LOW-CUT" becomes "LOW-" and "CUT".
        const auto line1 = text.substring (0, before == ' ' ? p - 1 : p);
        const auto line2 = text.substring (p);
        const float wider = std::max (textWidth (tightest, line1), textWidth (tightest, line2));

        // The strict comparison keeps the earliest break when two are equally wide.
        if (!found || wider < narrowest)
        {
            first = line1;
            second = line2;
            narrowest = wider;
            found = true;
        }
    }

    // If even the best break is too wide, the text goes back to one line at the tightest kerning,
    // and drawTextLines shortens it with an ellipsis.
    if (found && narrowest <= width)
        return {juce::StringArray (first, second), tightest};

    return {juce::StringArray (text), tightest};
}

void drawTextLines (juce::Graphics& g, const FittedText& text, juce::Rectangle<float> area, float lineHeight)
{
    g.setFont (text.font);
    const int n = text.lines.size();
    // Two 12-pixel lines in the 26-pixel summary area start one pixel below its top.
    const float top = area.getY() + (area.getHeight() - (float) n * lineHeight) / 2.0f;

    for (int i = 0; i < n; ++i)
        g.drawText (text.lines[i],
                    juce::Rectangle<float> (area.getX(), top + (float) i * lineHeight, area.getWidth(), lineHeight),
                    juce::Justification::centred, true);
}

void paintChainTile (juce::Graphics& g, juce::Rectangle<float> bounds, const SlotRecord& slot, int chainIndex,
                     float heat, const TileColours& colours, bool hovered)
{
    const bool bypassed = slot.bypassed;
    // Bypass dims only the texts by this factor; the plate is drawn at full strength, and the lamp
    // and the icon have their own off colours.
    const float alpha = bypassed ? 0.42f : 1.0f;
    const bool active = !bypassed && heat > heatThreshold;

    if (active)
        drawTilePlate (g, bounds, hovered, heatColour (0.7f * heat + 0.3f, colours.destroySide),
                       (0.6f * heat + 0.4f) * 0.55f, 1.0f, colours.grain);
    else
        drawTilePlate (g, bounds, hovered, juce::Colours::white, 0.085f, 1.0f, colours.grain);

    const auto summary = bypassed ? juce::String ("off") : chainTileSubtitle (slot);
    auto layout = chainTileLayout (bounds, 0.0f);
    // The text is measured against the layout without extra height. That holds for the second
    // layout too, because extra moves parts vertically and leaves their widths alone.
    const auto summaryText = fitTextToWidth (summary, look::font (tileText::summary, 0.0f),
                                             layout.subtitleArea.getWidth(), bounds.getHeight() >= 100.0f ? 2 : 1);

    if (summaryText.lines.size() == 2)
        layout = chainTileLayout (bounds, 12.0f);

    g.setColour (juce::Colour (tileColour::dim).withMultipliedAlpha (alpha));
    g.setFont (look::font (tileText::number, 0.0f));
    g.drawText (juce::String (chainIndex + 1), layout.numberArea, juce::Justification::centredLeft, true);

    if (active)
        drawRoundLamp (g, layout.lampArea, true, heatColour (0.7f * heat + 0.3f, colours.destroySide),
                       heatColour (0.2f * heat + 0.8f, colours.destroySide));
    else
        drawRoundLamp (g, layout.lampArea, !bypassed, colours.base, colours.light);

    if (!layout.glyphArea.isEmpty())
    {
        const auto glyph = addmenu::componentGlyph (slot.typeId, layout.glyphArea);
        g.setColour (bypassed ? juce::Colour (tileColour::faint).withAlpha (0.8f) : juce::Colour (tileColour::text));
        g.strokePath (glyph, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto name = fitTextToWidth (eng::slotLabel (slot.typeId, slot.instance).toUpperCase(),
                                      look::font (tileText::name, 0.0f), layout.nameArea.getWidth(), 1);
    g.setColour (juce::Colour (tileColour::bright).withMultipliedAlpha (alpha));
    drawTextLines (g, name, layout.nameArea, layout.nameArea.getHeight());

    g.setColour (juce::Colour (tileColour::dim).withMultipliedAlpha (alpha));
    drawTextLines (g, summaryText, layout.subtitleArea, 12.0f);
}

void paintEmptyChainTile (juce::Graphics& g, juce::Rectangle<float> bounds, int position, bool isAddTile)
{
    juce::Path outline, dashed;
    outline.addRoundedRectangle (bounds.reduced (0.5f), plateRadius);
    const float dashes[] = {4.0f, 3.0f};
    // createDashedStroke returns the outlines of the dashes as a shape, hence fillPath and not
    // strokePath.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (juce::Colour (tileColour::emptyOutline));
    g.fillPath (dashed);

    g.setFont (look::font (tileText::empty, 0.0f));

    if (isAddTile)
    {
        g.setColour (juce::Colour (tileColour::text));
        g.drawText ("+  ADD", bounds, juce::Justification::centred, true);
    }
    else
    {
        g.setColour (juce::Colour (tileColour::dim).withAlpha (0.82f));
        g.drawText (juce::String (position + 1), bounds, juce::Justification::centred, true);
    }
}

} // namespace kolvaray::ui
