/*
 * Turns the settings into the impulse plot without keeping any state. The slot record is reduced
 * to a delay, an amount and a sign, the display is divided into areas, and both become plain
 * rectangles that the render function only has to colour. Because equal inputs give equal
 * pictures, the card can keep the result under spreadImpulseKey. The peak readout text here also
 * serves the UTILITY card.
 */
#include "ui/cards/space/SpreaderImpulse.h"

#include "dsp/modules/SpreaderDsp.h"
#include "ui/cards/space/SpaceCardKit.h"
#include "ui/cards/space/SpaceReadouts.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    // The test is written as "greater than 0" because every comparison with a NaN is false, which
    // sends it to the 0 branch.
    float unitClamp (float v) noexcept
    {
        // A NaN counts as 0.
        return v > 0.0f ? std::min (v, 1.0f) : 0.0f;
    }
} // namespace

SpreadImpulseModel spreadImpulseModel (const SlotRecord& record) noexcept
{
    SpreadImpulseModel model;
    model.delayMs = record.params[SpreaderDsp::delayParam];
    // Clamping each factor first keeps the product within 0..1, so the copy is never drawn taller
    // than the dry hit. WIDTH 0.5 with MIX 0.5 gives 0.25.
    model.amount =
        unitClamp (record.params[SpreaderDsp::widthParam]) * unitClamp (record.params[SpreaderDsp::mixParam]);
    // Only an exact 0 leaves the copy upright; every other value inverts it.
    model.sign = record.params[SpreaderDsp::invertParam] == 0.0f ? 1.0f : -1.0f;
    return model;
}

SpreaderAreas spreaderAreasFor (juce::Rectangle<float> display) noexcept
{
    const auto panels = splitPanels (display, 0.6f);
    SpreaderAreas a;
    a.bodyArea = panels.body;
    a.impulsePanel = panels.left;
    a.imagePanel = panels.right;
    a.imageHeader = panels.rightHeader;

    const auto x = display.getX();
    // The header stops 8 px short of the panel's right edge. On a panel narrower than that, its
    // width becomes 0 instead of negative.
    const auto e = a.impulsePanel.getRight() - 8.0f;
    a.impulseHeader = {std::min (e, x), display.getY(), std::max (e - x, 0.0f), panels.headerHeight};

    // Left: the readout along the bottom, the lanes' labels and the plot with its time labels above.
    const auto left = panelInside (a.impulsePanel);
    a.copyReadout = left.readoutAt (left.x + left.width, left.width, 132.0f);
    const auto plot = plotBeside (left, 18.0f, 8.0f);
    a.laneLabels = plot.column;
    a.impulsePlot = plot.plot;
    a.timeCaption = plot.caption;

    // Right: the stereo image level with the plot and its labels, the peak readout level with the copy's.
    const auto right = panelInside (a.imagePanel);
    a.peakReadout = right.readoutAt (right.x + right.width, right.width, 136.0f);
    a.imageArea = {right.x, left.y, right.width, std::max (a.impulsePlot.getHeight() + 14.0f, 0.0f)};
    return a;
}

// Aims for a line about every 46 px and rounds the step up, so lines never crowd closer than the
// raw figure. A 460 px plot gives 10 steps of 3.2 ms, which becomes 5 ms. The minimum of two steps
// also keeps a zero width from dividing by zero.
float spreadTimeStep (float plotWidth) noexcept
{
    const auto steps = std::max (2, (int) (plotWidth / 46.0f));
    const auto raw = spreadPlotSpanMs / (float) steps;
    const auto base = std::pow (10.0f, std::floor (std::log10 (raw)));

    for (const float multiple : {1.0f, 2.0f, 5.0f})
        if (base * multiple >= raw)
            return base * multiple;

    // Reached when the raw step is above 5 times its power of ten: a 230 px plot asks for 6.4 ms
    // and gets 10.
    return base * 10.0f;
}

// Times outside the span stick to the plot's edges. In a plot 320 px wide, 10 ms lies 100 px from
// the left.
float spreadTimeX (juce::Rectangle<float> plot, float ms) noexcept
{
    return plot.getX() + plot.getWidth() * unitClamp (ms / spreadPlotSpanMs);
}

SpreadImpulsePicture spreadImpulsePicture (const SpreadImpulseModel& model, juce::Rectangle<float> plot,
                                           juce::Rectangle<float> laneLabels)
{
    SpreadImpulsePicture picture;
    picture.stepMs = spreadTimeStep (plot.getWidth());

    // The 0.01 ms of slack keeps a line that belongs at 32 ms from being lost to rounding. The
    // line at 0, where the dry hit stands, is brighter than the rest.
    for (int k = 0; (float) k * picture.stepMs <= spreadPlotSpanMs + 0.01f; ++k)
        picture.grid.push_back (
            {(int) std::lround (spreadTimeX (plot, (float) k * picture.stepMs)), (k == 0 ? 37.0f : 16.0f) / 255.0f});

    const auto laneHeight = plot.getHeight() / 2.0f;
    // In a plot 100 px high each lane has 50 and each half 25, so a full hit reaches (25 - 3) *
    // 0.85 = 18.7 px from the lane's middle.
    const auto half = std::max (laneHeight, 0.0f) / 2.0f;
    // A plot too low for its lanes' margins draws its hits at no height rather than upside down.
    const auto reach = std::max (half - 3.0f, 0.0f) * 0.85f;
    const auto copyX = spreadTimeX (plot, model.delayMs);

    for (int k = 0; k < 2; ++k)
    {
        auto& lane = picture.lanes[(size_t) k];
        const auto top = plot.getY() + (float) k * laneHeight;
        const auto mid = top + half;

        lane.label = k == 0 ? "L" : "R";
        lane.labelBox = {laneLabels.getX(), top, laneLabels.getWidth(), std::max (laneHeight, 0.0f)};
        if (plot.getWidth() > 0.0f)
            lane.baseline = {plot.getX(), (float) std::lround (mid), plot.getWidth(), 1.0f};
        lane.dry = {plot.getX(), mid - reach, 3.0f, reach};

        // Added to the left, taken from the right; INVERT swaps them.
        const auto gain = (k == 0 ? 1.0f : -1.0f) * model.sign * model.amount;
        // With a reach of 18.7 px, an amount of 0.5 and no INVERT, the copy stands 9.35 px up in L
        // and hangs 9.35 px down in R.
        const auto height = std::abs (gain) * reach;
        lane.copyUp = gain > 0.0f;

        // An amount of 0.05 would give 0.94 px, so the rectangle stays empty and the renderer
        // skips it. The bar is 3 px wide, centred on the pixel column at copyX.
        if (height >= 1.0f)
            lane.copy = {copyX - 1.0f, lane.copyUp ? mid - height : mid, 3.0f, height};
    }

    return picture;
}

juce::String spreadCopyText (const SpreadImpulseModel& model)
{
    return juce::String (model.delayMs, 1) + " ms";
}

// The negated comparison makes a NaN hold read "-inf" too. Exactly 0 dB keeps the neutral colour.
PeakReadoutText spreadPeakReadout (float peakHold, float peakFloor)
{
    if (!(peakHold > peakFloor + 0.05f))
        return {"-inf", 0xFFF2F4F7};

    return {formatPeakDb (peakHold) + " dB", peakHold > 0.0f ? 0xFFE4595Bu : 0xFFF2F4F7u};
}

// Has to cover each input that changes the picture. The colour is cut to its 24 RGB bits because a
// float holds integers of that size exactly, so two colours cannot merge into one value. Of the
// panel only the size counts: moving it does not change the key.
std::uint64_t spreadImpulseKey (const SpreadImpulseModel& model, juce::Colour light,
                                juce::Rectangle<float> impulsePanel) noexcept
{
    return PlotKey{}
        .add (model.delayMs)
        .add (model.amount)
        .add (model.sign)
        .add ((float) (light.getARGB() & 0x00FFFFFFu))
        .add (impulsePanel.getWidth())
        .add (impulsePanel.getHeight())
        .value;
}

void renderSpreadImpulse (juce::Graphics& g, const SpreadImpulseModel& model, const SpreaderAreas& areas,
                          juce::Colour light)
{
    const auto& plot = areas.impulsePlot;
    const auto picture = spreadImpulsePicture (model, plot, areas.laneLabels);

    if (plot.getHeight() > 0.0f)
        for (const auto& line : picture.grid)
        {
            g.setColour (juce::Colours::white.withAlpha (line.alpha));
            g.fillRect (juce::Rectangle<float> ((float) line.position, plot.getY(), 1.0f, plot.getHeight()));
        }

    // The labels take the same step and plot edges as the grid, so both follow one time scale.
    drawTimeAxisLabels (g, areas.timeCaption, {spreadPlotSpanMs, plot.getX(), plot.getRight()}, picture.stepMs);

    for (const auto& lane : picture.lanes)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 32));
        g.fillRect (lane.baseline);

        g.setFont (labelFont());
        g.setColour (dimGrey);
        g.drawText (lane.label, lane.labelBox, juce::Justification::centred, true);

        g.setColour (juce::Colour (0xF29C9C9C));
        g.fillRect (lane.dry);

        // Drawn after the dry hit, so at very short delays the copy covers part of it.
        if (!lane.copy.isEmpty())
        {
            g.setColour (light);
            g.fillRect (lane.copy);
        }
    }
}

} // namespace kolvaray::ui
