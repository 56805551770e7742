/*
 * Runs sines through a private shaper, stores the settled results in a TransferPreview and turns
 * these numbers into plot geometry and drawing. buildTransferPreview has to fill the preview
 * first: until valid is set, drawTransferPlot stops after the grid and the dashed line. Curve,
 * live dot and crosshair take their positions from the same mapping, transferPlotPoint, so they
 * stay aligned at any plot size. The cycle trace is independent of the preview and reads its
 * samples through a callback.
 */
#include "ui/cards/drive/TransferPreview.h"

#include "dsp/drive/Shaper.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardPlates.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // Indices into the slot record's params; they have to match the order in which the record
    // holds the values.
    constexpr int algoParam = 0, driveParam = 1, toneParam = 2, biasParam = 3, charParam = 4;
    constexpr int periods = 5;
    // 5 x 480 = 2400 samples a run, with the last period starting at sample 1920.
    constexpr int runLength = periods * TransferPreview::cycleLength;
    constexpr int lastPeriodStart = runLength - TransferPreview::cycleLength;
    // 480 samples a cycle at this rate make the test tone a 200 Hz sine.
    constexpr double previewRate = 96000.0;
    constexpr float plotTopDb = 6.0f, plotBottomDb = -60.0f;

    float gainOfDb (float db) noexcept
    {
        return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
    }

    // Five periods of a sine of this amplitude through the shaper from reset; the fifth, when settled, is what
    // the callback sees.
    template <class OnLastPeriod> void runSine (Shaper& shaper, float amplitude, OnLastPeriod&& onLastPeriod)
    {
        // Clears what the previous run left in the shaper, so a level's result does not depend on
        // the levels measured before it.
        shaper.reset();

        for (int n = 0; n < runLength; ++n)
        {
            // The phase comes from the remainder, not from a running sum, so the five periods get
            // identical input samples and no rounding error builds up.
            const auto phase = (double) (n % TransferPreview::cycleLength) / TransferPreview::cycleLength;
            const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * phase) * amplitude;
            const auto y = shaper.processSampleDirect (x);

            // The callback's index is relative to the last period, 0 to 479, and can be used
            // directly as an index into the cycle.
            if (n >= lastPeriodStart)
                onLastPeriod (n - lastPeriodStart, y);
        }
    }

    DbAxis plotAxis (juce::Rectangle<float> plot) noexcept
    {
        return {plotTopDb, plotBottomDb, plot.getY(), plot.getBottom(), 0.0f, 0.0f};
    }
} // namespace

float TransferPreview::outputAt (float inputDb) const noexcept
{
    // Turns the level into a fractional index: -20.25 dB gives 39.75 / 1.5 = 26.5, halfway between
    // the outputs measured at -21 and -19.5 dB.
    const auto t = std::clamp ((inputDb - lowestDb) / levelStepDb, 0.0f, (float) (numLevels - 1));
    // At +6 dB, t is 44 while i stays at 43, so i + 1 is still the last entry and gets the full
    // weight.
    const auto i = std::min ((int) t, numLevels - 2);
    return outputDb[(size_t) i] + (outputDb[(size_t) i + 1] - outputDb[(size_t) i]) * (t - (float) i);
}

// The shaper is set up completely before the first run and is only reset between runs, so the 45
// levels and the cycle are measured with the same settings.
void buildTransferPreview (TransferPreview& preview, const SlotRecord& record)
{
    Shaper shaper;
    shaper.prepare (previewRate);
    // The tape and iron forms stay at the shaper's defaults: the curve shows the current behaviour.
    shaper.behaviour = record.behaviour.shaper;
    // These switches have to follow the assignment of the whole behaviour, which would otherwise
    // overwrite them with the slot's values.
    shaper.behaviour.softKneeTape = false;
    shaper.behaviour.tapeEmphasis = false;
    shaper.behaviour.softKneeIron = false;

    const auto driveDb = record.params[driveParam];
    shaper.setDriveDb (driveDb);
    shaper.configure ((int) record.params[algoParam], record.params[charParam], record.params[biasParam],
                      record.params[toneParam]);
    // The samples handed to processSampleDirect carry the drive gain, while the curve's input axis
    // stays the level before it: at 12 dB of drive, the -18 dB point is measured with a sine at -6
    // dB, amplitude about 0.5.
    const auto driveGain = gainOfDb (driveDb);

    for (int i = 0; i < TransferPreview::numLevels; ++i)
    {
        const auto level = TransferPreview::lowestDb + TransferPreview::levelStepDb * (float) i;
        float peak = 0.0f;
        // Takes the magnitude, so for a shape that differs between its halves the larger one sets
        // the level.
        runSine (shaper, gainOfDb (level) * driveGain, [&] (int, float y) { peak = std::max (peak, std::abs (y)); });
        // A silent run goes straight to the floor because log10 of 0 is minus infinity.
        preview.outputDb[(size_t) i] =
            peak > 0.0f ? std::max (20.0f * std::log10 (peak), TransferPreview::floorDb) : TransferPreview::floorDb;
    }

    // Sized before the run, because the callback writes by index.
    preview.cycle.assign ((size_t) TransferPreview::cycleLength, 0.0f);
    runSine (shaper, gainOfDb (-6.0f) * driveGain, [&] (int k, float y) { preview.cycle[(size_t) k] = y; });

    // The tiny start value keeps a silent cycle at zero instead of dividing by 0.
    float largest = 1.0e-6f;
    for (const auto v : preview.cycle)
        largest = std::max (largest, std::abs (v));
    for (auto& v : preview.cycle)
        v /= largest;

    preview.valid = true;
}

juce::Point<float> transferPlotPoint (juce::Rectangle<float> plot, float inputDb, float outputDb) noexcept
{
    const auto span = plotTopDb - plotBottomDb;
    // -27 dB lies 33 dB into the 66 dB range, so it lands in the middle of the width. Levels
    // outside the range stick to the plot's edges.
    const auto x = plot.getX() + plot.getWidth() * std::clamp ((inputDb - plotBottomDb) / span, 0.0f, 1.0f);
    return {x, dbToPixel (plotAxis (plot), outputDb)};
}

TransferDot transferDot (juce::Rectangle<float> plot, const TransferPreview& preview, float inputDb) noexcept
{
    TransferDot dot;
    dot.centre = transferPlotPoint (plot, inputDb, preview.outputAt (inputDb));
    dot.hot = inputDb > 0.0f;
    const auto c = dot.centre;

    // Both tests keep a rectangle from getting a negative length. The rounding puts the 1 px line
    // on a whole pixel, while the dot itself keeps its fractional position.
    if (plot.getBottom() > c.y)
        dot.down = {(float) juce::roundToInt (c.x), c.y, 1.0f, plot.getBottom() - c.y};
    if (c.x > plot.getX())
        dot.across = {plot.getX(), (float) juce::roundToInt (c.y), c.x - plot.getX(), 1.0f};

    return dot;
}

void drawTransferPlot (juce::Graphics& g, juce::Rectangle<float> plot, const TransferPreview& preview, float inputDb,
                       bool showDot, const look::Shades& shades)
{
    drawDbGridLines (g, plot.getX(), plot.getRight(), plotAxis (plot), 6.0f, 12.0f);
    drawLinearGridX (g, plot, plotBottomDb, plotTopDb, 6.0f, 12.0f);

    {
        juce::Path unity;
        unity.startNewSubPath (transferPlotPoint (plot, plotBottomDb, plotBottomDb));
        unity.lineTo (transferPlotPoint (plot, plotTopDb, plotTopDb));
        juce::Path dashed;
        const float dashes[] = {3.0f, 4.0f};
        // The result is the outline of the dashes, not a line, which is why it is filled and not
        // stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, unity, dashes, 2);
        g.setColour (juce::Colour (0xFF949DAB).withAlpha ((juce::uint8) 0x80));
        g.fillPath (dashed);
    }

    if (!preview.valid)
        return;

    juce::Path curve;
    for (int i = 0; i < TransferPreview::numLevels; ++i)
    {
        const auto level = TransferPreview::lowestDb + TransferPreview::levelStepDb * (float) i;
        const auto p = transferPlotPoint (plot, level, preview.outputDb[(size_t) i]);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    const auto rounded = [] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
    // The wide, faint stroke goes first so that the narrow one lies on top of its glow.
    g.setColour (shades.light.withAlpha ((juce::uint8) 0x40));
    g.strokePath (curve, rounded (6.0f));
    g.setColour (shades.light);
    g.strokePath (curve, rounded (2.0f));

    if (!showDot)
        return;

    const auto dot = transferDot (plot, preview, inputDb);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
    if (!dot.down.isEmpty())
        g.fillRect (dot.down);
    if (!dot.across.isEmpty())
        g.fillRect (dot.across);

    drawCurveDot (g, dot.centre, shades.light, dot.hot);
}

std::vector<juce::Point<float>> cycleTracePoints (int n, juce::Rectangle<float> plot,
                                                  const std::function<float (int)>& sampleAt)
{
    std::vector<juce::Point<float>> points;
    if (n <= 0)
        return points;

    points.reserve ((size_t) n);
    // A single sample has no interval to spread over; it gets step 0 and sits at the left edge.
    const auto step = n > 1 ? plot.getWidth() / (float) (n - 1) : 0.0f;
    const auto middle = plot.getY() + plot.getHeight() / 2.0f;

    // On a plot 100 px high the value 1 lies 40 px above the middle, and the clamp stops at 48 px,
    // so the points stay inside the plot.
    for (int i = 0; i < n; ++i)
        points.emplace_back (plot.getX() + (float) i * step,
                             middle - std::clamp (sampleAt (i), -1.2f, 1.2f) * plot.getHeight() * 0.4f);

    return points;
}

void drawCycleTrace (int n, juce::Rectangle<float> plot, juce::Graphics& g, const std::function<float (int)>& sampleAt,
                     juce::Colour colour, float thickness)
{
    const auto points = cycleTracePoints (n, plot, sampleAt);
    if (points.empty())
        return;

    juce::Path trace;
    trace.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        trace.lineTo (points[i]);

    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace kolvaray::ui
