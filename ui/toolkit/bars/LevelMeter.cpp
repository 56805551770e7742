/*
 * Shows a sample peak as a bar with a hold line and a clip lamp. Each tick reads the level getter
 * and the clock, passes both to the ballistics, and repaints only if something visible changed.
 * Painting and the tooltip read the same ballistics state but ask the clock again for the lamp, so
 * it is judged at the moment of use. The layout is pure arithmetic on the size, which keeps the
 * bar, the zero line and the hold line on one scale.
 */
#include "ui/toolkit/bars/LevelMeter.h"

#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}

// Zero, negative and NaN peaks all fail the comparison and give the floor, so the logarithm only
// sees positive input. A peak of 0.5 gives about -6.0 dB.
float MeterBallistics::toDb (float linearPeak) noexcept
{
    return linearPeak > 0.0f ? juce::jmax (20.0f * std::log10 (linearPeak), floorDb) : floorDb;
}

// The unsigned difference stays correct when the millisecond counter wraps to 0. The lamp goes
// dark by age alone; the latch stays set until a click.
bool MeterBallistics::lampLit (juce::uint32 nowMs) const noexcept
{
    return clipLatched && nowMs - clipTimeMs < lampMs;
}

bool MeterBallistics::tick (juce::uint32 nowMs, float linearPeak) noexcept
{
    // What the last tick showed: the lamp may have gone dark since then without a new reading.
    const auto levelBefore = levelDb;
    const auto holdBefore = holdDb;
    const auto litBefore = lampLit (lastTickMs);

    const auto db = toDb (linearPeak);
    // A last tick time of 0 means there was none yet, so no fall is applied. Otherwise the fall
    // follows the elapsed time and not the number of ticks, which keeps its speed the same at an
    // uneven timer rate.
    const auto fall = lastTickMs != 0 ? (float) (nowMs - lastTickMs) * fallDbPerMs : 0.0f;
    // Rises at once and falls at a steady rate: with the bar at -10, a reading of -30 and a fall
    // of 2 dB, it moves to -12.
    levelDb = juce::jmax (levelDb - fall, db);

    // An expired hold drops to the bar, which may still be above the reading, and starts a new
    // period. With the hold at -6 and the bar at -20, it waits at -20 next. The hold therefore
    // never lies below the bar.
    if (db >= holdDb || nowMs - holdStartMs > holdMs)
    {
        holdDb = levelDb;
        holdStartMs = nowMs;
    }

    // Each clipping reading restarts the lamp's time, so it stays lit through continuous clipping.
    if (linearPeak >= clipThreshold)
    {
        clipTimeMs = nowMs;
        clipLatched = true;
    }

    lastTickMs = nowMs;
    return levelDb != levelBefore || holdDb != holdBefore || lampLit (nowMs) != litBefore;
}

// Levels outside the scale stick to its ends, so the bar cannot leave the well.
float MeterLayout::yFor (float db) const noexcept
{
    const auto span = MeterBallistics::topDb - MeterBallistics::floorDb;
    return bottom - travel * juce::jlimit (0.0f, 1.0f, (db - MeterBallistics::floorDb) / span);
}

// At a height of 100 the lamp section takes 6 px and the gap 2; the well starts at 8, and the bar
// travels 89 px up from 98.5, leaving 1.5 px free at both ends. The minimums and maximums keep
// sizes from going negative in a tiny component.
MeterLayout meterLayoutFor (float w, float h)
{
    const auto lampHeight = juce::jmin (h, 0.14f * h, 6.0f);
    const auto gap = juce::jmin (h - lampHeight, 2.0f);

    MeterLayout layout;
    layout.lampGlow = {-2.0f, -1.0f, juce::jmax (w + 4.0f, 0.0f), juce::jmax (lampHeight + 2.0f, 0.0f)};
    layout.lamp = {0.0f, 0.5f, w, juce::jmax (lampHeight - 1.0f, 0.0f)};
    layout.well = {0.0f, lampHeight + gap, w, h - lampHeight - gap};
    layout.travel = juce::jmax (h - lampHeight - gap - 3.0f, 0.0f);
    layout.barWidth = juce::jmax (w - 3.0f, 0.0f);
    layout.bottom = lampHeight + gap + 1.5f + layout.travel;
    return layout;
}

juce::String meterTooltip (const juce::String& label, const juce::String& description, float holdDb, bool lampLit)
{
    const auto value = holdDb <= MeterBallistics::floorDb ? juce::String ("-inf") : juce::String (holdDb, 1);
    return label + " level: " + value + " dBFS sample peak. " + description +
           (lampLit ? " CLIPPED - click to clear the lamp." : " Click to clear the lamp.");
}

LevelMeter::LevelMeter (juce::String labelToUse, juce::String descriptionToUse, std::function<float()> getter)
    : description (std::move (descriptionToUse)), label (std::move (labelToUse)), getLevel (std::move (getter))
{
    startTimer (timerMs);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

// A running timer is left alone, as starting it again would restart its interval. After a pause
// the next tick applies the fall for the whole time away.
void LevelMeter::setPolling (bool on)
{
    if (!on)
        stopTimer();
    else if (!isTimerRunning())
        startTimer (timerMs);
}

// An empty clock is replaced by the system one, because the callers invoke it unchecked.
void LevelMeter::setClock (MillisecondClock newClock)
{
    clock = newClock ? std::move (newClock) : systemMillisecondClock();
}

bool LevelMeter::tick()
{
    const auto changed = ballistics.tick (clock(), getLevel ? getLevel() : 0.0f);

    if (changed)
        repaint();

    return changed;
}

void LevelMeter::mouseDown (const juce::MouseEvent&)
{
    // Only the lamp is cleared; the hold line stays, and the next clipping reading lights the lamp
    // again.
    ballistics.clipLatched = false;
    repaint();
}

juce::String LevelMeter::getTooltip()
{
    return meterTooltip (label, description, ballistics.holdDb, ballistics.lampLit (clock()));
}

void LevelMeter::paint (juce::Graphics& g)
{
    struct Zone
    {
        float fromDb, toDb;
        juce::uint32 colour;
    };

    // Each zone ends where the next begins, so the coloured parts join without a gap.
    static constexpr Zone zones[] = {{-60.0f, -6.0f, 0xFF4AD07A}, {-6.0f, 0.0f, 0xFFE4C65B}, {0.0f, 3.0f, 0xFFE4595B}};

    const auto layout = meterLayoutFor ((float) getWidth(), (float) getHeight());
    auto lampColour = juce::Colour (0x29E4595B);

    if (ballistics.lampLit (clock()))
    {
        g.setColour (juce::Colour (0x47E4595B));
        g.fillRoundedRectangle (layout.lampGlow, 3.0f);
        lampColour = juce::Colour (0xFFE4595B);
    }

    g.setColour (lampColour);
    g.fillRoundedRectangle (layout.lamp, 1.5f);

    drawWell (g, layout.well, 2.0f);

    const auto barTop = layout.yFor (ballistics.levelDb);

    for (const auto& zone : zones)
    {
        const auto zoneBottom = layout.yFor (zone.fromDb);

        // At -3 dB the green zone is filled whole, the yellow one from -6 up to -3, and the red
        // one is skipped because the bar ends below it.
        if (barTop < zoneBottom)
        {
            const auto top = juce::jmax (barTop, layout.yFor (zone.toDb));
            g.setColour (juce::Colour (zone.colour));
            g.fillRect (juce::Rectangle<float> (1.5f, top, layout.barWidth, zoneBottom - top));
        }
    }

    // Drawn after the bar, so the 0 dB mark stays visible when the level passes it.
    g.setColour (juce::Colour (0xCC949DAB));
    g.fillRect (juce::Rectangle<float> (1.5f, layout.yFor (0.0f) - 0.5f, layout.barWidth, 1.0f));

    // Near the bottom of the scale the hold line is left out, so a silent meter shows an empty
    // well.
    if (ballistics.holdDb > -59.0f)
    {
        g.setColour (juce::Colour (0xFFF2F4F7));
        g.fillRect (juce::Rectangle<float> (1.5f, layout.yFor (ballistics.holdDb) - 0.75f, layout.barWidth, 1.5f));
    }
}

} // namespace kolvaray::ui
