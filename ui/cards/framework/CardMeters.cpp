/*
 * Turns level readings into a falling level with a peak hold, and draws them as a bar. The tick
 * feeds a level and a time into the ballistics; painting later reads the shown level and the hold
 * from there and changes neither. The linear and the curved bar share one layout routine and one
 * painter, and differ only in how a dB value becomes a height and a gradient position. Placement
 * is computed apart from drawing, so it can be had without a Graphics.
 */
#include "ui/cards/framework/CardMeters.h"

#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    constexpr float tickDbs[] = {0.0f, -6.0f, -12.0f, -24.0f, -48.0f};

    // A level of -15 in a range of -60 to 0 gives 45 / 60 = 0.75. A range without a positive span
    // gives 0, which avoids dividing by zero.
    float unitOf (float db, DbRange range) noexcept
    {
        const auto span = range.hi - range.lo;
        return span > 0.0f ? std::clamp ((db - range.lo) / span, 0.0f, 1.0f) : 0.0f;
    }

    juce::Rectangle<float> innerBar (juce::Rectangle<float> bounds) noexcept
    {
        return {bounds.getX() + 1.5f, bounds.getY() + 1.5f, std::max (0.0f, bounds.getWidth() - 3.0f),
                std::max (0.0f, bounds.getHeight() - 3.0f)};
    }

    // The layout of both bar forms, from where a dB value sits on the inner bar and in the gradient.
    template <class YOf, class StopOf>
    MeterBarLayout layoutBar (juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb, float topDb,
                              YOf yOf, StopOf stopOf)
    {
        MeterBarLayout layout;
        layout.inner = innerBar (bounds);
        const auto& inner = layout.inner;

        const auto levelY = std::clamp (yOf (levelDb), inner.getY(), inner.getBottom());
        layout.lit = inner.withTop (levelY);

        // The ends of the scale get no mark: from -60 to 0 the ticks are -6, -12, -24 and -48.
        for (const auto tick : tickDbs)
            if (tick > floorDb && tick < topDb)
                layout.tickYs.push_back (yOf (tick) - 0.5f);

        if (peakDb > floorDb + 0.5f)
            layout.peak = {inner.getX(), yOf (peakDb) - 1.0f, inner.getWidth(), 2.0f};

        // The colours change at fixed dB values. On a linear range of -60 to 0, -24 lies at 0.6,
        // -6 at 0.9 and -1.5 at 0.975.
        layout.stops = {{0.0f, 0xFF404040},           {stopOf (-24.0f), 0xFFBABABA}, {stopOf (-6.0f), 0xFFBABABA},
                        {stopOf (-1.5f), 0xFFE4C65B}, {stopOf (0.0f), 0xFFE4595B},   {1.0f, 0xFFE4595B}};
        return layout;
    }

    void paintBar (juce::Graphics& g, juce::Rectangle<float> bounds, const MeterBarLayout& layout)
    {
        drawWell (g, bounds, 2.0f);

        const auto& inner = layout.inner;

        if (!layout.lit.isEmpty())
        {
            // Spans the whole inner bar rather than the lit part, so a colour marks the same dB at
            // any level.
            juce::ColourGradient gradient (juce::Colour (layout.stops.front().argb), inner.getX(), inner.getBottom(),
                                           juce::Colour (layout.stops.back().argb), inner.getX(), inner.getY(), false);

            for (size_t i = 1; i + 1 < layout.stops.size(); ++i)
                gradient.addColour (layout.stops[i].position, juce::Colour (layout.stops[i].argb));

            g.setGradientFill (gradient);
            g.fillRect (layout.lit);
        }

        g.setColour (juce::Colours::white);
        for (const auto y : layout.tickYs)
            g.fillRect (inner.getX(), y, 3.0f, 1.0f);

        if (!layout.peak.isEmpty())
        {
            g.setColour (juce::Colour (0xFFF2F4F7));
            g.fillRect (layout.peak);
        }
    }
} // namespace

// Expects times that do not run backwards, since each fall is a rate times the time passed.
bool CardMeterBallistics::update (float levelDb, double nowMs) noexcept
{
    const auto level = std::isnan (levelDb) ? -90.0f : levelDb;
    // The first call has no earlier time, so nothing falls. Later, a step of 50 ms lets the shown
    // level fall by up to 2 dB.
    const auto dt = lastMs >= 0.0 ? (float) ((nowMs - lastMs) / 1000.0) : 0.0f;
    lastMs = nowMs;

    const auto oldShown = shownDb;
    const auto oldHold = holdDb;
    // A rise shows at once, because the larger of the fallen value and the new level wins.
    const auto falling = std::max (shownDb - 40.0f * dt, level);

    // An equal level counts too, so a steady peak keeps restarting the 2 s wait.
    if (level >= holdDb)
    {
        holdDb = level;
        holdSinceMs = nowMs;
    }
    else if (nowMs - holdSinceMs > 2000.0)
    {
        holdDb = std::max (holdDb - 20.0f * dt, level);
    }

    shownDb = std::max (floorDb, falling);
    // The comparison is exact, so a settled meter returns false and needs no repaint.
    return shownDb != oldShown || holdDb != oldHold;
}

MeterBarLayout meterBarLayout (juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb, float topDb,
                               DbRange bar, DbRange colours)
{
    const auto inner = innerBar (bounds);
    return layoutBar (
        bounds, levelDb, peakDb, floorDb, topDb,
        [&] (float db) { return inner.getBottom() - inner.getHeight() * unitOf (db, bar); },
        [&] (float db) { return unitOf (db, colours); });
}

MeterBarLayout meterBarLayoutOnAxis (juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb,
                                     float topDb, const DbAxis& position, const DbAxis& colours)
{
    // The position axis must already span the inner bar's pixels, as these heights do not come
    // from the bounds. The colour fraction is flipped because stops count from the bottom.
    return layoutBar (
        bounds, levelDb, peakDb, floorDb, topDb, [&] (float db) { return dbToPixel (position, db); },
        [&] (float db) { return 1.0f - axisFraction (colours, db); });
}

void drawMeterBar (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb,
                   float topDb, DbRange bar, DbRange colours)
{
    paintBar (g, bounds, meterBarLayout (bounds, levelDb, peakDb, floorDb, topDb, bar, colours));
}

void drawMeterBarOnAxis (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float peakDb, float floorDb,
                         float topDb, const DbAxis& position, const DbAxis& colours)
{
    paintBar (g, bounds, meterBarLayoutOnAxis (bounds, levelDb, peakDb, floorDb, topDb, position, colours));
}

MeterColumnLayout meterColumnLayout (juce::Rectangle<float> area, bool withLabels) noexcept
{
    if (!withLabels)
        return {{}, {}, area};

    // At a height of 100 each text takes 14 px and the bar 70, with 1 px free above and below it.
    // At 20 the readout keeps 14, the caption gets 6 and the bar none.
    const auto height = std::max (0.0f, area.getHeight());
    const auto peakHeight = std::min (14.0f, height);
    const auto captionHeight = std::min (14.0f, height - peakHeight);

    MeterColumnLayout layout;
    layout.peakText = {area.getX() - 6.0f, area.getY(), area.getWidth() + 12.0f, peakHeight};
    layout.caption = {area.getX(), area.getY() + height - captionHeight, area.getWidth(), captionHeight};
    // A column shorter than its two texts keeps a bar of no height, inside the column.
    layout.bar = {area.getX(), std::min (area.getY() + peakHeight + 1.0f, area.getY() + height), area.getWidth(),
                  std::max (0.0f, height - peakHeight - captionHeight - 2.0f)};
    return layout;
}

juce::String meterPeakText (const CardMeterBallistics& meter)
{
    // The same limit as for the peak line in layoutBar, so the number and the line appear and
    // vanish together.
    return meter.holdDb > meter.floorDb + 0.5f ? juce::String (meter.holdDb, 1) : juce::String ("-inf");
}

juce::Rectangle<float> drawMeterColumn (juce::Graphics& g, juce::Rectangle<float> area,
                                        const CardMeterBallistics& meter, float topDb, const juce::String& caption,
                                        juce::Colour captionColour, bool withLabels)
{
    const auto layout = meterColumnLayout (area, withLabels);

    if (withLabels)
    {
        g.setFont (labelFont());
        // Despite its name, captionColour tints the peak readout, which turns red above 0 dB; the
        // caption stays grey.
        g.setColour (meter.holdDb > 0.0f ? juce::Colour (0xFFE4595B) : captionColour);
        g.drawText (meterPeakText (meter), layout.peakText, juce::Justification::centred, false);
        g.setColour (dimGrey);
        g.drawText (caption, layout.caption, juce::Justification::centred, true);
    }

    if (meter.curve > 0.0f)
    {
        const auto inner = innerBar (layout.bar);
        const DbAxis axis{topDb, meter.floorDb, inner.getY(), inner.getBottom(), meter.curve, meter.kneeDb};
        drawMeterBarOnAxis (g, layout.bar, meter.shownDb, meter.holdDb, meter.floorDb, topDb, axis, axis);
    }
    else
    {
        const DbRange range{meter.floorDb, topDb};
        drawMeterBar (g, layout.bar, meter.shownDb, meter.holdDb, meter.floorDb, topDb, range, range);
    }

    return layout.bar;
}

} // namespace kolvaray::ui
