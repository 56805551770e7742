/*
 * Shows a reverb slot as a live view of its wet signal beside a drawn decay curve, with a grid of
 * knobs. The timer drives the wet half: tickAt() pulls columns from the tap, updates the peak and
 * repaints the wet panel. Changed settings drive the decay half: they ask for a repaint, paint()
 * derives the figures afresh from the slot, and renderDecay() runs when their key no longer
 * matches the cached image. setSlotState() connects the knobs and the watch to a slot, and
 * resized() sets the areas that painting, clicks and tips rely on.
 */
#include "ui/cards/space/ReverbCard.h"

#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/ReverbSettings.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr juce::uint32 dimGrey = 0xFF949DAB;
    constexpr juce::uint32 bright = 0xFFF2F4F7;

    juce::Font monoFont()
    {
        return look::font (house::tokens::readout, 11.0f);
    }

    void drawCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                      juce::Justification justification)
    {
        g.setFont (monoFont());
        g.setColour (juce::Colour (dimGrey));
        g.drawText (text, area, justification, true);
    }

    juce::Colour whiteAt (float fraction)
    {
        // The cast to uint8 picks the overload of withAlpha() that takes 0..255 rather than a 0..1
        // float. 0.144 becomes 37 and 0.063 becomes 16.
        return juce::Colours::white.withAlpha ((juce::uint8) std::lround (fraction * 255.0f));
    }
} // namespace

juce::String decayText (float v)
{
    const auto engine = getReverbEngineInfo (1);
    // Same linear mapping as rt60 in reverbDecayFigures(), so change both together or the knob and
    // the RT60 readout disagree.
    return juce::String (engine.rtMin + (engine.rtMax - engine.rtMin) * std::clamp (v, 0.0f, 1.0f), 2) + " s";
}

juce::String widthText (float v)
{
    if (v < 0.005f)
        return "MONO";

    return juce::String ((int) std::lround (v * 100.0f)) + "%";
}

juce::String formatDbOrOff (float v)
{
    if (v <= -24.0f)
        return "OFF";

    return (v > 0.0f ? "+" : "") + juce::String (v, 1) + " dB";
}

ReverbDecayFigures reverbDecayFigures (const SlotRecord& slot) noexcept
{
    const auto engine = getReverbEngineInfo (1);
    const auto* p = slot.params;

    ReverbDecayFigures f;
    // rt60 is in seconds, the times below in milliseconds. The floor of 0.05 s keeps the tail at
    // least 50 ms long, so the span stays above zero.
    f.rt60 =
        std::max (engine.rtMin + (engine.rtMax - engine.rtMin) * std::clamp (p[ReverbParam::decay], 0.0f, 1.0f), 0.05f);
    f.onset = std::max (p[ReverbParam::preDelay], 0.0f) + engine.basePreDelayMs;
    f.spread = std::clamp (p[ReverbParam::size], 0.0f, 1.0f) * 40.0f + 8.0f;
    // The tail starts half a spread after the onset, so this span ends just as it reaches -60 dB.
    // Size 0.5, an onset of 10 ms and an RT60 of 1 s give 14 + 10 + 1000 = 1024 ms.
    f.span = f.spread / 2.0f + f.onset + f.rt60 * 1000.0f;

    const auto gain = earlyLevelToGain (p[ReverbParam::early]);
    // A gain of zero has no logarithm and gets -200, distinct from the -100 that a tiny gain is
    // held to; either leaves no stick above -60 dB.
    f.earlyDb = gain > 0.0f ? std::max (20.0f * std::log10 (gain), -100.0f) : -200.0f;
    return f;
}

float reverbDecayX (juce::Rectangle<float> plot, float ms, float span) noexcept
{
    // With a span of 1000 ms, 10 ms lies at a tenth of the width and 250 ms at half. An empty span
    // puts everything at the left edge.
    const auto fraction = span > 0.0f ? std::clamp (ms / span, 0.0f, 1.0f) : 0.0f;
    return plot.getX() + plot.getWidth() * std::sqrt (fraction);
}

float reverbDecayY (juce::Rectangle<float> plot, float db) noexcept
{
    return plot.getY() + plot.getHeight() * std::clamp (db / -60.0f, 0.0f, 1.0f);
}

namespace
{
    // Has to stay in ascending order: both loops over it stop at the first time beyond the span.
    constexpr float gridTimes[] = {0, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000};
}

std::vector<float> reverbTimeLabels (juce::Rectangle<float> plot, float span)
{
    std::vector<float> kept;
    auto lastX = plot.getX();

    for (const auto t : gridTimes)
    {
        if (t <= 0.0f)
            continue;
        // The 0.1% of slack keeps a time that equals the span from being lost to rounding.
        if (t > span * 1.001f)
            break;

        const auto x = reverbDecayX (plot, t, span);
        // With 400 px and a span of 1024 ms the candidates 10, 25, 50, 100, 250, 500 and 1000 lie
        // near 40, 63, 88, 125, 198, 280 and 395 px: 25, 100, 250 and 500 are kept, the others are
        // too close to the last label or to an edge.
        if (x - lastX >= 50.0f && x - plot.getX() >= 24.0f && plot.getRight() - x >= 22.0f)
        {
            kept.push_back (t);
            lastX = x;
        }
    }

    return kept;
}

std::vector<ReverbStick> reverbEarlySticks (const ReverbDecayFigures& figures)
{
    std::vector<ReverbStick> sticks;
    // A fixed seed and a sequence that wraps in 32 bits give the same pattern on each call, so it
    // does not change between renders. The state moves on for skipped sticks too, so a lower EARLY
    // drops sticks without reshuffling the rest.
    std::uint32_t state = 0x5EED;

    for (int i = 0; i < 28; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const auto position = (float) i / 28.0f;
        // The top 24 bits become a factor of 0.55..1, and the position lowers the later sticks to
        // as little as 0.42 of the first. The product lies between roughly 0.14 and 0.62, so its
        // logarithm is finite and a stick stands about 4 to 17 dB below EARLY.
        const auto a = (1.0f - position * 0.6f) * ((float) (state >> 8) * 0.45f / 16777216.0f + 0.55f) * 0.62f;
        const auto level = std::min (20.0f * std::log10 (a) + figures.earlyDb, 0.0f);

        if (level > -60.0f)
            sticks.push_back ({figures.onset + position * figures.spread, level});
    }

    return sticks;
}

ReverbCard::ReverbCard (const Palette* paletteToUse, LiveSource source, juce::String slotPrefix)
    : SpaceTapCard (paletteToUse, std::move (source), std::move (slotPrefix)), sizeKnob (paletteToUse),
      decayKnob (paletteToUse), preDelayKnob (paletteToUse), dampKnob (paletteToUse), lowCutKnob (paletteToUse),
      mixKnob (paletteToUse), widthKnob (paletteToUse), earlyKnob (paletteToUse),
      // An undo, a preset or the host changes the slot without a knob's callback: the figures follow all the same.
      figuresWatch (prefix, {"Size", "Decay", "Pre", "Early"}, [this] (const juce::String&) { repaintDecayPanel(); })
{
    sizeKnob.setup ("SIZE", paramIdentifier ("Size"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    sizeKnob.textFromValue = percentText;
    decayKnob.setup ("DECAY", paramIdentifier ("Decay"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    decayKnob.textFromValue = decayText;
    preDelayKnob.setup ("PRE-DELAY", paramIdentifier ("Pre"), 0.0f, 200.0f, 0.0f, 0.6f, " ms", 0);
    dampKnob.setup ("DAMP", paramIdentifier ("Damp"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    dampKnob.textFromValue = percentText;
    lowCutKnob.setup ("LOW CUT", paramIdentifier ("LowCut"), 20.0f, 1000.0f, 100.0f, 0.3f, " Hz", 0);
    lowCutKnob.useParameterSpec();
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 0.3f, 1.0f, "", 1);
    mixKnob.textFromValue = percentText;
    widthKnob.setup ("WIDTH", paramIdentifier ("Width"), 0.0f, 1.5f, 1.0f, 1.0f, "", 1);
    widthKnob.textFromValue = widthText;
    earlyKnob.setup ("EARLY", paramIdentifier ("Early"), -24.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    earlyKnob.textFromValue = formatDbOrOff;

    for (auto* knob : {&sizeKnob, &decayKnob, &preDelayKnob, &dampKnob, &lowCutKnob, &mixKnob, &widthKnob, &earlyKnob})
    {
        addAndMakeVisible (*knob);
        knob->onChange = [this] { repaintDecayPanel(); };
    }

    startLiveTimer();
}

std::vector<Knob*> ReverbCard::knobsInGridOrder()
{
    // The layout and setSlotState() both walk this list, so a new knob missing here gets neither a
    // place nor a slot; the constructor has a list of its own.
    return {&sizeKnob, &decayKnob, &preDelayKnob, &dampKnob, &lowCutKnob, &earlyKnob, &widthKnob, &mixKnob};
}

void ReverbCard::setSlotState (juce::ValueTree tree)
{
    slotState = std::move (tree);
    figuresWatch.watch (slotState);

    for (auto* knob : knobsInGridOrder())
        knob->setState (slotState);

    repaint();
}

void ReverbCard::repaintDecayPanel()
{
    // One edit can come here twice, from the knob and from the watch. That costs a repaint request
    // and no extra render, as paint() goes by the key.
    ++decayRepaints;
    repaint (decayPanel.toNearestInt());
}

void ReverbCard::resized()
{
    auto knobArea = getLocalBounds();
    layoutKnobGrid (knobArea, knobsInGridOrder(), 0, 0);

    const auto panels = splitPanels (knobArea.toFloat(), 0.55f);
    bodyArea = panels.body;
    wetPanel = panels.left;
    decayPanel = panels.right;
    decayCaptionArea = panels.rightHeader;

    layoutWetPeakArea (wetView, wetPanel);
    // Reads wetView.plotArea, so it has to follow layoutWetPeakArea(): the caption ends where the
    // plot ends.
    const auto x = knobArea.toFloat().getX();
    const auto r = wetView.plotArea.getRight();
    wetCaptionArea = {std::min (x, r), bodyArea.getY() - panels.headerHeight, std::max (r - x, 0.0f),
                      panels.headerHeight};
    framesPerColumn = wetFramesPerColumn (wetView);

    const auto inside = panelInside (decayPanel);
    const auto right = inside.x + inside.width;
    onsetArea = inside.readoutAt (right, inside.width, 96.0f);
    // The gap is capped by what is left, so rt60Area is not handed a negative width: 300 px leaves
    // 204 and then 198, 90 px leaves 0.
    const auto rest = std::max (inside.width - std::min (inside.width, 96.0f), 0.0f);
    const auto gap = std::min (rest, 6.0f);
    rt60Area = inside.readoutAt (inside.x + rest - gap, rest - gap, 104.0f);

    const auto plot = plotBeside (inside, 28.0f, 6.0f);
    decayLabelArea = plot.column;
    decayPlotArea = plot.plot;
    timeLabelArea = plot.caption;
}

void ReverbCard::renderDecay (juce::Graphics& g, const ReverbDecayFigures& f, juce::Colour light) const
{
    const auto& plot = decayPlotArea;
    auto x = [&] (float ms) { return reverbDecayX (plot, ms, f.span); };
    auto y = [&] (float db) { return reverbDecayY (plot, db); };

    const DbAxis axis{0.0f, -60.0f, plot.getY(), plot.getBottom(), 0.0f, 1e9f};
    drawDbGridLines (g, plot.getX(), plot.getRight(), axis, 6.0f, 12.0f);
    drawDbScaleLabels (g, decayLabelArea, axis, 12.0f, juce::Colour (dimGrey), juce::Justification::right, 13.0f, {});

    for (const auto t : gridTimes)
    {
        if (t > f.span * 1.001f)
            break;

        g.setColour (whiteAt (t == 0.0f ? 0.144f : 0.063f));
        g.fillRect ((float) std::lround (x (t)), plot.getY(), 1.0f, plot.getHeight());
    }

    g.setFont (monoFont());
    g.setColour (juce::Colour (dimGrey));
    for (const auto t : reverbTimeLabels (plot, f.span))
        g.drawText (juce::String ((int) std::lround (t)),
                    juce::Rectangle<float> (x (t) - 22.0f, timeLabelArea.getY(), 44.0f, timeLabelArea.getHeight()),
                    juce::Justification::centred, true);

    // The tail runs from 0 dB at t0 to -60 dB at the span in 96 equal steps of time, with step 48
    // at -30 dB. It is straight in dB over time, but the square-root axis bends it, hence the many
    // points.
    const auto t0 = f.onset + f.spread / 2.0f;
    drawCurveSweep (g, {x (t0), plot.getBottom()}, plot.getBottomRight(), 96,
                    [&] (int i)
                    {
                        const auto t = t0 + (float) i * (f.span - t0) / 96.0f;
                        return juce::Point<float> (x (t), y ((t - t0) * -60.0f / std::max (f.span - t0, 1.0f)));
                    });

    g.setColour (juce::Colour (0xCCD6D6D6));
    for (const auto& stick : reverbEarlySticks (f))
    {
        const auto top = y (stick.levelDb);
        g.fillRect ((float) std::lround (x (stick.timeMs)), top, 1.0f, plot.getBottom() - top);
    }

    g.setColour (juce::Colour (bright));
    g.fillRect (plot.getX(), plot.getY(), 2.0f, plot.getHeight());

    // The accent marks the bottom right corner, where the tail reaches -60 dB.
    g.setColour (light.withAlpha ((juce::uint8) 0xE6));
    g.fillRect (plot.getRight() - 2.0f, plot.getBottom() - 8.0f, 2.0f, 8.0f);
}

void ReverbCard::paint (juce::Graphics& g)
{
    drawCaption (g, wetCaptionArea, "OUTPUT  /  WET", juce::Justification::centredLeft);
    drawCaption (g, wetCaptionArea, "4 s", juce::Justification::centredRight);
    drawCaption (g, decayCaptionArea, "DECAY  (ms)", juce::Justification::centredLeft);

    drawCachedPlate (plateCache, g, bodyArea, 6.0f);
    paintWetPeakArea (wetView, g);

    const auto figures = reverbDecayFigures (currentSlotRecord());
    const auto light = widgetShades (palette).light;

    // Holds what renderDecay() draws from; span is left out because it follows from rt60, onset
    // and spread. A new input to the drawing needs an entry here.
    const auto key = PlotKey{}
                         .add (figures.rt60)
                         .add (figures.onset)
                         .add (figures.spread)
                         .add (figures.earlyDb)
                         .add (rgbKeyOf (light))
                         .add (decayPanel.getWidth())
                         .add (decayPanel.getHeight())
                         .value;
    if (drawPlotImage (decayImage, g, decayPanel, key, [&] (juce::Graphics& ig) { renderDecay (ig, figures, light); }))
        ++decayRenders;

    drawPlotFrame (g, rt60Area, "RT60", juce::String (figures.rt60, 2) + " s", juce::Colour (bright), false);
    drawPlotFrame (g, onsetArea, "ONSET", juce::String ((int) std::lround (figures.onset)) + " ms",
                   juce::Colour (bright), false);
}

void ReverbCard::mouseDown (const juce::MouseEvent& event)
{
    if (wetView.readoutArea.contains (event.position))
    {
        resetWetPeak (wetView);
        repaint (wetPanel.getSmallestIntegerContainer());
    }
}

juce::String ReverbCard::tipTextAt (juce::Point<float> point)
{
    if (wetView.readoutArea.contains (point))
        return "The highest level of the reverb's wet signal since you last clicked here. Click to reset.";
    if (rt60Area.contains (point))
        return "RT60: how long the tail takes to fall by 60 dB. The DECAY knob sets it.";
    if (onsetArea.contains (point))
        return "When the room starts to answer: the room's own 10 ms plus PRE-DELAY.";
    if (decayPlotArea.contains (point))
        return "The room's answer to a single hit: the dry sound at 0, the early reflections (sticks), then the tail "
               "falling a straight line in dB. EARLY moves the sticks, DECAY the tail. The time axis is stretched at "
               "the start so the early part can be seen.";
    if (wetView.plotArea.contains (point) || wetView.meterArea.contains (point))
        return "The output (dark) and the reverb's wet signal alone (light) over the last 4 seconds.";
    return {};
}

std::vector<juce::Rectangle<float>> ReverbCard::resetAreas()
{
    return {wetCaptionArea, decayCaptionArea};
}

juce::Rectangle<float> ReverbCard::mainPlotArea()
{
    return bodyArea;
}

std::vector<juce::Rectangle<float>> ReverbCard::plotAreas()
{
    return {wetView.plotArea, decayPlotArea};
}

void ReverbCard::timerCallback()
{
    if (const auto now = beginTick())
        tickAt (*now);
}

void ReverbCard::tickAt (double nowMs)
{
    // The pull comes first so that the peak is updated with the columns of this tick.
    const auto frames = pullTap ([this] (const TapColumn& column) { pushWetColumn (wetView, column); });

    if (!updateWetPeak (wetView, pulled, frames >= 1, nowMs))
    {
        ++idleTicks;
        // After more than 40 idle ticks, about 1.3 s at 33 ms, the repaints stop, but not before
        // the meter is down at its floor. The negated test also counts a NaN level as down.
        if (idleTicks > 40 && !(wetView.ballistics.shownDb > wetView.ballistics.floorDb))
            return;
    }

    ++wetRepaints;
    repaint (wetPanel.toNearestInt());
}

} // namespace kolvaray::ui
