/*
 * Polls up to four getters and shows the result as two right-aligned texts on one line. Timer
 * ticks, the constructor and a restart of polling go through refresh(), which formats a new
 * StatusTexts and compares it with the one on show, so only a visible difference causes a repaint.
 * paint() draws the stored texts and does not call the getters.
 */
#include "ui/toolkit/bars/StatusStrip.h"

#include "ui/toolkit/look/Look.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr house::tokens::TypeRole stripText{3, 11.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};

    template <typename Value> Value read (const std::function<Value()>& getter, Value fallback)
    {
        // Calling an empty std::function throws, so a source the owner left out yields its
        // fallback instead.
        return getter ? getter() : fallback;
    }
} // namespace

juce::Colour StatusTexts::cpuColour() const noexcept
{
    return juce::Colour (cpuWarning ? 0xFFE4C65B : look::textColours::text);
}

StatusTexts statusTextsFor (double cpuLoad, int factor, int latencySamples, double sampleRate)
{
    // A getter that reads nonsense shows nothing alarming rather than a garbage figure.
    if (!std::isfinite (cpuLoad))
        cpuLoad = 0.0;

    StatusTexts texts;
    texts.cpuText = "CPU " + juce::String (juce::roundToInt (cpuLoad * 100.0)) + "%";

    const auto oversampling = factor != 1 ? juce::String (factor) + "X" : juce::String ("OFF");
    // 64 samples at 48000 Hz are 64 * 1000 / 48000 = 1.33, shown as "1.3 MS". A rate that is zero,
    // negative or not finite falls back to the raw sample count, which also avoids a division by
    // zero.
    const auto latency = sampleRate > 0.0 && std::isfinite (sampleRate)
                             ? juce::String ((double) latencySamples * 1000.0 / sampleRate, 1) + " MS"
                             : juce::String (latencySamples) + " SMP";

    texts.detailText = oversampling + "  " + latency;
    // Tested on the raw load, not the rounded figure: 0.696 reads "CPU 70%" without the warning.
    texts.cpuWarning = cpuLoad >= 0.7;
    return texts;
}

StatusStrip::StatusStrip (Sources sourcesToUse) : sources (std::move (sourcesToUse))
{
    setTooltip ("CPU: this instance's share of one processor core (over 100 % the host drops out - try fewer bands, "
                "OVERSAMPLING AUTO or OFF, or a bigger buffer). Then the oversampling factor the chain runs at and "
                "the latency the plug-in reports to the host.");
    refresh();
    startTimer (timerMs);
}

StatusStrip::~StatusStrip()
{
    stopTimer();
}

void StatusStrip::setPolling (bool on)
{
    if (!on)
    {
        stopTimer();
    }
    else if (!isTimerRunning())
    {
        // Reached only from a stopped timer, so a repeated setPolling (true) doesn't restart the
        // interval.
        refresh();
        startTimer (timerMs);
    }
}

bool StatusStrip::refresh()
{
    const auto next = statusTextsFor (read (sources.cpuLoad, 0.0), read (sources.oversamplingFactor, 2),
                                      read (sources.latencySamples, 0), read (sources.sampleRate, 0.0));

    if (next == texts)
        return false;

    texts = next;
    repaint();
    return true;
}

void StatusStrip::paint (juce::Graphics& g)
{
    const auto font = look::font (stripText, 0.0f);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setFont (font);
    g.setColour (juce::Colour (look::textColours::dim));
    g.drawText (texts.detailText, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centredRight, true);

    // Capped at the strip's width, so the room left for the CPU text can shrink to zero but not
    // below.
    const auto detailWidth = juce::jmin (w, font.getStringWidthFloat (texts.detailText) + 6.0f);
    g.setColour (texts.cpuColour());
    g.drawText (texts.cpuText, juce::Rectangle<float> (0.0f, 0.0f, w - detailWidth, h),
                juce::Justification::centredRight, true);
}

} // namespace kolvaray::ui
