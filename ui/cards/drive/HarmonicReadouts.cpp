/*
 * Turns a HarmonicResult into a bar chart, a THD figure and an even/odd balance bar. Geometry and
 * text are worked out apart from the drawing: harmonicBarsLayout fixes the areas and the dB axis,
 * harmonicBars and evenOddBar derive what to show, and the draw functions paint it. The result's
 * valid flag decides whether there are figures at all, and somethingAdded whether the stage
 * contributed any.
 */
#include "ui/cards/drive/HarmonicReadouts.h"

#include "ui/cards/framework/CardPlates.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour amber{0xFFE4A05B};
    const juce::Colour valueWhite{0xFFF2F4F7};
    constexpr juce::uint8 barAlpha = 0xD9;
    constexpr float scaleWidth = 30.0f, namesHeight = 14.0f;
    constexpr float balanceTextWidth = 52.0f;

    float slotWidthOf (const HarmonicBarsLayout& layout)
    {
        // The 12 has to match HarmonicResult::harmonics, because the bars and names place that
        // many slots side by side.
        return layout.barsArea.getWidth() / 12.0f;
    }
} // namespace

// On entry area is the whole panel, on return only the bars' part. The dB scale takes up to 30
// pixels on the right and the names up to 14 at the bottom, so a 282 x 318 panel leaves 252 x 304
// for bars, or 21 per slot. The axis runs from 0 dB at the top to -80 at the bottom.
void harmonicBarsLayout (juce::Rectangle<float>& area, HarmonicBarsLayout& layout)
{
    const float w = area.getWidth(), h = area.getHeight();
    const float scaleW = std::min (w, scaleWidth), namesH = std::min (h, namesHeight);
    layout.barsArea = {area.getX(), area.getY(), w - scaleW, h - namesH};
    layout.scaleArea = {area.getX() + w - scaleW, area.getY(), scaleW, layout.barsArea.getHeight()};
    layout.labelArea = {area.getX(), layout.barsArea.getBottom(), std::max (layout.barsArea.getWidth(), 0.0f), namesH};
    layout.axis = {0.0f, -80.0f, layout.barsArea.getY(), layout.barsArea.getBottom(), 0.0f, 0.0f};
    area = layout.barsArea;
}

std::array<HarmonicBar, HarmonicResult::harmonics> harmonicBars (const HarmonicBarsLayout& layout,
                                                                 const HarmonicResult& result)
{
    std::array<HarmonicBar, HarmonicResult::harmonics> bars{};
    if (!result.valid)
        return bars;

    const auto& area = layout.barsArea;
    const float sw = slotWidthOf (layout);
    // For a slot of 21 the padding is 2.94 on each side, which leaves a bar about 15 wide.
    const float pad = std::clamp (0.14f * sw, 1.5f, 5.0f);
    const float bottom = area.getBottom();

    for (size_t i = 0; i < bars.size(); ++i)
    {
        const float v = std::clamp (result.addedDb[i], -80.0f, 0.0f);
        const float top = dbToPixel (layout.axis, v);
        const float height = bottom - top;
        auto& bar = bars[i];
        // Bars under half a pixel stay hidden, and this also skips their input tick.
        if (height < 0.5f)
            continue;

        bar.shown = true;
        bar.bar = {area.getX() + (float) i * sw + pad, top, sw - 2.0f * pad, height};

        // Element 0 of addedDb is the output's H1 and not something the stage added, so it gets no
        // input tick to compare with.
        if (i > 0)
        {
            const float mark = dbToPixel (layout.axis, result.inputDb[i]);
            if (bottom - mark > 0.5f)
            {
                bar.tick = true;
                bar.tickArea = {bar.bar.getX() - 1.0f, mark - 0.5f, bar.bar.getWidth() + 2.0f, 1.5f};
            }
        }
    }

    return bars;
}

juce::String harmonicName (int harmonic, float slotWidth)
{
    // Slots under 24 pixels drop the letter to leave room for the number: at 21 the seventh
    // harmonic reads "7", at 24 "H7".
    return (slotWidth >= 24.0f ? "H" : "") + juce::String (harmonic);
}

juce::Colour harmonicNameColour (int harmonic, const look::Shades& shades)
{
    if (harmonic == 1)
        return dimGrey;
    return harmonic % 2 == 0 ? juce::Colour (0xFFF0C08A) : shades.light;
}

void drawHarmonicBars (juce::Graphics& g, const HarmonicBarsLayout& layout, const HarmonicResult& result,
                       const look::Shades& shades)
{
    const auto& area = layout.barsArea;
    const float sw = slotWidthOf (layout);

    drawDbGridLines (g, area.getX(), area.getRight(), layout.axis, 20.0f, 20.0f);
    drawDbScaleLabels (g, layout.scaleArea, layout.axis, 20.0f, dimGrey, juce::Justification::centredRight, 12.0f, {});

    // The names are drawn before the validity check, so axis and names stay in place while there
    // is no signal.
    g.setFont (labelFont());
    for (int h = 1; h <= HarmonicResult::harmonics; ++h)
    {
        g.setColour (harmonicNameColour (h, shades));
        g.drawText (harmonicName (h, sw),
                    juce::Rectangle<float> (area.getX() + (float) (h - 1) * sw, layout.labelArea.getY(), sw,
                                            layout.labelArea.getHeight()),
                    juce::Justification::centred, true);
    }

    if (!result.valid)
    {
        g.setColour (dimGrey);
        g.drawText ("NO SIGNAL", area, juce::Justification::centred, true);
        return;
    }

    const auto bars = harmonicBars (layout, result);
    for (size_t i = 0; i < bars.size(); ++i)
    {
        const auto& bar = bars[i];
        if (!bar.shown)
            continue;

        const int h = (int) i + 1;
        // H1 has its own grey with the 0xD9 alpha already in the literal; the other bars get the
        // same alpha from barAlpha.
        const auto fill = h == 1 ? juce::Colour (0xD99C9C9C) : (h % 2 == 0 ? amber : shades.base).withAlpha (barAlpha);
        g.setColour (fill);
        g.fillRoundedRectangle (bar.bar, 1.5f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        // The highlight covers the top two pixels, or the whole bar when it is shorter than that.
        g.fillRect (bar.bar.withHeight (std::min (bar.bar.getHeight(), 2.0f)));

        if (bar.tick)
        {
            g.setColour (juce::Colour (0xCCB8B8B8));
            g.fillRect (bar.tickArea);
        }
    }

    if (!result.somethingAdded)
    {
        g.setColour (dimGrey);
        g.setFont (labelFont());
        // The text starts at the second slot, so it does not cover the H1 bar, which is still
        // drawn in this case.
        g.drawText ("NOTHING ADDED",
                    juce::Rectangle<float> (area.getX() + sw, area.getY(), std::max (0.0f, area.getWidth() - sw),
                                            area.getHeight()),
                    juce::Justification::centred, true);
    }
}

juce::String thdText (const HarmonicResult& result)
{
    if (!result.valid)
        return "--";
    if (!result.somethingAdded)
        return "0.00 %";
    // One decimal from 10 % up, two below: 12.34 gives "12.3 %" and 3.456 gives "3.46 %". The
    // choice is made before rounding, so 9.996 reads "10.00 %".
    return juce::String (result.addedThd, result.addedThd >= 10.0f ? 1 : 2) + " %";
}

void drawThdReadout (juce::Graphics& g, juce::Rectangle<float> area, const HarmonicResult& result)
{
    drawPlotFrame (g, area, "THD", thdText (result), valueWhite, false);
}

EvenOddBar evenOddBar (juce::Rectangle<float> area, const HarmonicResult& result)
{
    EvenOddBar model;
    model.hasNumbers = result.valid && result.somethingAdded;

    if (model.hasNumbers)
    {
        // The even part of the added energy.
        model.evenShare = 1.0f / (std::pow (10.0f, -result.addedBalanceDb / 10.0f) + 1.0f);
        // The share inverts a power ratio in dB: a balance of 0 gives 50 and +3 gives 1 / (0.501 +
        // 1), shown as 67. Taking the odd figure as 100 - even makes the two add up to 100
        // whatever the rounding.
        const int even = juce::roundToInt (model.evenShare * 100.0f);
        model.evenText = "EVEN " + juce::String (even);
        model.oddText = juce::String (100 - even) + " ODD";
    }
    else
    {
        model.evenText = "EVEN --";
        model.oddText = "-- ODD";
    }

    const float innerX = area.getX() + 8.0f, innerW = std::max (area.getWidth() - 16.0f, 0.0f);
    // The even text claims its room first, then the odd text, and the bar gets what is left less a
    // 4 pixel gap on each side. In an area 180 wide, innerW is 164, both texts get 52 and the bar
    // also 52.
    const float evenW = std::min (innerW, balanceTextWidth);
    const float rest = innerW - evenW;
    const float oddW = std::min (rest, balanceTextWidth);
    model.evenArea = {innerX, area.getY(), evenW, area.getHeight()};
    model.oddArea = {innerX + innerW - oddW, area.getY(), oddW, area.getHeight()};

    const float barW = std::max (rest - oddW - 8.0f, 0.0f);
    model.barArea = {model.evenArea.getRight() + 4.0f, area.getCentreY() - 3.0f, barW, 6.0f};
    model.shareArea = model.barArea.withWidth (model.hasNumbers ? std::max (barW * model.evenShare, 0.0f) : 0.0f);
    return model;
}

void drawEvenOddBar (juce::Graphics& g, juce::Rectangle<float> area, const HarmonicResult& result,
                     const look::Shades& shades)
{
    g.setColour (juce::Colour (0xD907080B));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x29));
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

    const auto model = evenOddBar (area, result);
    g.setFont (labelFont());
    g.setColour (juce::Colour (0xFFF0C08A));
    g.drawText (model.evenText, model.evenArea, juce::Justification::centredLeft, true);
    g.setColour (shades.light);
    g.drawText (model.oddText, model.oddArea, juce::Justification::centredRight, true);

    // The whole bar is filled in the odd colour first and the even share is painted over its left
    // part, so the edge between them marks the split. Without numbers only the dark track shows.
    g.setColour (model.hasNumbers ? shades.base : juce::Colour (0xFF20232A));
    g.fillRoundedRectangle (model.barArea, 3.0f);
    if (!model.shareArea.isEmpty())
    {
        g.setColour (amber);
        g.fillRoundedRectangle (model.shareArea, 3.0f);
    }
}

} // namespace kolvaray::ui
