/*
 * Shows and edits one phaser slot: selectors and knobs write to the slot's tree, while the plot
 * draws the response around the sweep's current centre. setSlotState() hands the tree to the
 * controls, and the drawing code reads the settings back through currentSlotRecord(). On each
 * accepted tick updateLive() turns the live snapshot into markerHz, which paint() uses for the
 * curve, the dot and the LIVE chip. resized() stores the rectangles that painting and the tips
 * share, so a layout must come before either is useful. The grid is cached as an image; the curve
 * is drawn afresh over it.
 */
#include "ui/cards/tone/PhaserCard.h"

#include "dsp/modules/PhaserDsp.h"
#include "engine/model/ModuleTypes.h"
#include "processor/UndoSession.h"
#include "ui/cards/tone/FilterResponse.h"
#include "ui/cards/tone/PhaserResponse.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour valueWhite{0xFFF2F4F7};

    // Positions in the record's params array. They have to follow the module's parameter order, or
    // the card reads another setting without any error.
    enum : int
    {
        modeParam = 0,
        stagesParam = 1,
        rateParam = 4,
        centreParam = 5,
        feedbackParam = 7,
        mixParam = 9
    };

    FreqAxis phaserFreqAxis (juce::Rectangle<float> graph) noexcept
    {
        // The grid, the curve, the dot and the centre tick all take their axis from here, which
        // keeps them lined up.
        return {20.0f, 20000.0f, graph.getX(), graph.getRight()};
    }

    // These values are indices into the name table of phaserModeName(), so reordering that table
    // means changing them too.
    constexpr int barberMode = 3;
    constexpr int stereoMode = 4;
    constexpr int staticMode = 1;

    // A chip of a fixed size at the right end of what is left of a row, centred in the row when it is too narrow.
    float chipX (float right, float rest, float width)
    {
        // With 60 px left for a chip of 112, w is 60 and x is right - 86. The chip's middle is
        // then right - 30, the middle of the space left, and it overhangs equally on both sides.
        const float w = std::min (rest, width);
        return right - w + (w - width) / 2.0f;
    }
} // namespace

juce::String phaserRateText (float hz)
{
    // Written as a negated comparison so that NaN reads OFF as well as zero and negative rates.
    if (!(hz > 0.0f))
        return "OFF";

    // Slow rates need the second decimal: 0.25 gives "0.25 Hz", 2.5 gives "2.5 Hz".
    return juce::String (hz, hz < 1.0f ? 2 : 1) + " Hz";
}

juce::String signedPercentText (float value)
{
    // Only the plus has to be added, since a negative number brings its own sign: 0.3 gives
    // "+30%", -0.3 gives "-30%" and 0 gives "0%".
    return (value > 0.0f ? "+" : "") + juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

juce::String phaserCaption (int stageCount)
{
    return "NOTCHES  -  " + juce::String (stageCount) + " STAGES";
}

juce::String phaserModeName (int mode)
{
    static const char* names[] = {"CLASSIC", "STATIC", "ENV", "BARBER", "STEREO"};
    // The clamp keeps a mode outside 0 to 4 from reading past the table.
    return names[std::clamp (mode, 0, 4)];
}

juce::String phaserModeGroup (int mode)
{
    // Same order as the names above: a mode added there needs its group here and a wider clamp in
    // both functions.
    static const char* groups[] = {"SWEEP", "FIXED", "FOLLOW", "SWEEP", "SWEEP"};
    return groups[std::clamp (mode, 0, 4)];
}

double phaserCurveRate (const ComponentDsp* module) noexcept
{
    // dynamic_cast gives null for a null pointer and for another kind of module, so both end at
    // the 96000 fallback, as does a phaser whose rate is below 8000.
    if (const auto* phaser = dynamic_cast<const PhaserDsp*> (module); phaser != nullptr && phaser->sampleRate >= 8000.0)
        return phaser->sampleRate;

    return 96000.0;
}

// Hands out the area piece by piece, each piece taking at most what is left, so a small card
// shrinks or loses parts instead of getting negative sizes. The control column needs 34 + 4 + 24 +
// 4 + 24 = 90 px of height to show everything.
PhaserLayout layoutPhaserCard (juce::Rectangle<int> area)
{
    PhaserLayout l;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The control column.
    const int cw = std::min (w, 200);
    const int ch = std::min (h, 34);
    l.mode = {x, y, cw, ch};
    int rest = h - ch;
    int top = y + ch + std::min (rest, 4);
    rest -= std::min (rest, 4);
    const int r1 = std::min (rest, 24);
    // The selector sits 1 px inside its 24 px row at top and bottom, hence 22 px high; the max
    // covers a row of less than 2 px.
    l.stages = {x, top + 1, cw, std::max (r1 - 2, 0)};
    top += r1;
    rest -= r1;
    top += std::min (rest, 4);
    rest -= std::min (rest, 4);
    l.shape = {x, top + 1, cw, std::max (std::min (rest, 24) - 2, 0)};

    // The plot column: a title row with the caption and two chips, the plate below.
    const int g = std::min (w - cw, 8);
    // An area 600 wide leaves 600 - 200 - 8 = 392 for the plot. At 200 or less the column takes it
    // all, the gap becomes 0 and the plot has no width.
    l.plotRegion = juce::Rectangle<int> (x + cw + g, y, w - cw - g, h).toFloat();
    const auto& region = l.plotRegion;
    const float th = std::min (region.getHeight(), 22.0f);
    l.plot = {region.getX(), region.getY() + th, region.getWidth(), region.getHeight() - th};

    const float chipY = region.getY() + (th - 20.0f) / 2.0f;
    // Width still free in the title row, used up from the right. From 392 the rate chip and its
    // gap leave 274, the live chip leaves 102, and the caption gets those 102.
    float left = region.getWidth();
    l.rateChip = {chipX (region.getRight(), left, 112.0f), chipY, 112.0f, 20.0f};
    left -= std::min (left, 112.0f);
    left -= std::min (left, 6.0f);
    l.liveChip = {chipX (region.getX() + left, left, 172.0f), chipY, 172.0f, 20.0f};
    left -= std::min (left, 172.0f);
    l.caption = {region.getX(), region.getY(), left, th};

    const float iw = std::max (l.plot.getWidth() - 16.0f, 0.0f);
    const float ih = std::max (l.plot.getHeight() - 12.0f, 0.0f);
    const float px = l.plot.getX() + 8.0f, py = l.plot.getY() + 6.0f;
    const float labels = std::min (ih, 14.0f);
    const float graphHeight = ih - labels;
    // The dB scale, its gap and a right margin come off the inner width in turn: a plot 392 wide
    // has 376 inside, and the graph gets 376 - 26 - 4 - 6 = 340.
    const float d = std::min (iw, 26.0f);
    const float dGap = std::min (iw - d, 4.0f);
    l.dbScale = {px, py, d, std::max (graphHeight, 0.0f)};
    l.graph = {px + d + dGap, py, iw - d - dGap - std::min (iw - d - dGap, 6.0f), graphHeight};
    l.freqLabels = {l.graph.getX(), py + graphHeight, std::max (l.graph.getWidth(), 0.0f), labels};
    return l;
}

// The watch repaints the plot when one of the listed settings changes by whatever route, not just
// through this card's knobs. Mode is not in the list; updateLive() catches that one.
PhaserCard::PhaserCard (const Palette* p, LiveSource source, juce::String slot)
    : LiveCard (p, std::move (source), std::move (slot)), modeChooser (p), stagesSelector (p), shapeSelector (p),
      directionSelector (p), rateKnob (p), centerKnob (p), depthKnob (p), feedbackKnob (p), phaseKnob (p), mixKnob (p),
      envAttackKnob (p), envReleaseKnob (p),
      settingsWatch (prefix, {"Stages", "Freq", "Fb", "Mix", "Rate"}, [this] (const juce::String&) { repaintPlot(); })
{
    modeChooser.setup (paramIdentifier ("Mode"), 5, 0, phaserModeName, phaserModeGroup, {}, 0);
    modeChooser.caption = "PHASER MODE";
    stagesSelector.setup (paramIdentifier ("Stages"), {"2", "4", "6", "8", "12"}, 2);
    shapeSelector.setup (paramIdentifier ("Shape"), {"SINE", "TRI", "RANDOM"}, 0);
    directionSelector.setup (paramIdentifier ("Dir"), {"UP", "DOWN"}, 0);

    rateKnob.setup ("RATE", paramIdentifier ("Rate"), 0.0f, 10.0f, 0.0f, 0.3f, " Hz", 2);
    rateKnob.textFromValue = phaserRateText;
    centerKnob.setup ("CENTER", paramIdentifier ("Freq"), 20.0f, 20000.0f, 1500.0f, 1.0f, {}, 1);
    centerKnob.useParameterSpec();
    centerKnob.textFromValue = hzText;
    depthKnob.setup ("DEPTH", paramIdentifier ("Depth"), 0.0f, 1.0f, 1.0f, 1.0f, {}, 1);
    depthKnob.textFromValue = percentText;
    // Feedback has both signs and stops short of 1 either way, so its text shows the sign.
    feedbackKnob.setup ("FEEDBACK", paramIdentifier ("Fb"), -0.95f, 0.95f, 0.3f, 1.0f, {}, 1);
    feedbackKnob.textFromValue = signedPercentText;
    phaseKnob.setup ("PHASE", paramIdentifier ("Spread"), 0.0f, 180.0f, 0.0f, 1.0f, " deg", 0);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, {}, 1);
    mixKnob.textFromValue = percentText;
    envAttackKnob.setup ("ENV ATK", paramIdentifier ("Atk"), 0.5f, 200.0f, 5.0f, 0.4f, " ms", 1);
    envReleaseKnob.setup ("ENV REL", paramIdentifier ("Rel"), 10.0f, 2000.0f, 150.0f, 0.4f, " ms", 0);

    modeChooser.onChange = [this] { modeChanged(); };

    addAndMakeVisible (modeChooser);
    for (auto* s : {&stagesSelector, &shapeSelector, &directionSelector})
        addAndMakeVisible (*s);
    for (auto* k : knobs())
        addAndMakeVisible (*k);
    // The direction selector shares its place with the shape selector and starts hidden;
    // showModeSelectors() swaps the two once a tree is set.
    directionSelector.setVisible (false);

    startLiveTimer();
}

PhaserCard::~PhaserCard() = default;

void PhaserCard::setSlotState (juce::ValueTree tree)
{
    // A ValueTree is a handle to shared data, so the card and its controls all work on the same
    // node. It may be invalid: the record then holds defaults and paint() leaves out the curve.
    slotState = std::move (tree);

    modeChooser.setState (slotState);
    modeChooser.repaint();
    for (auto* s : {&stagesSelector, &shapeSelector, &directionSelector})
        s->setState (slotState);
    for (auto* k : knobs())
        k->setState (slotState);

    // The watch must follow to the new tree as well, or edits there would not redraw the plot.
    settingsWatch.watch (slotState);
    showModeSelectors();
    updateRelevance();
    repaint();
}

int PhaserCard::mode() const
{
    return (int) currentSlotRecord().params[modeParam];
}

float PhaserCard::settingCentre() const
{
    // Without a tree the record holds the parameter's default, 1500 Hz.
    return currentSlotRecord().params[centreParam];
}

void PhaserCard::showModeSelectors()
{
    // Exactly one of the two selectors is visible at a time, as both have the same bounds.
    const bool barber = mode() == barberMode;
    shapeSelector.setVisible (!barber);
    directionSelector.setVisible (barber);
}

void PhaserCard::modeChanged()
{
    // Runs from the chooser's onChange. mode() reads the record, so the new mode has to be in the
    // tree by then.
    const auto spread = paramIdentifier ("Spread");

    // STEREO starts from a 90 degree spread, once: a stored spread is the user's.
    if (slotState.isValid() && mode() == stereoMode && !slotState.hasProperty (spread))
        slotState.setProperty (spread, 90.0, undo::undoManagerForEdit (slotState));

    showModeSelectors();
    repaint();
}

void PhaserCard::updateRelevance()
{
    const auto record = currentSlotRecord();
    updateKnobRelevance (record, knobs());

    const int m = (int) record.params[modeParam];
    // At RATE 0 there is no sweep to shape or steer, so neither selector is relevant, whatever the
    // mode. With a rate set, BARBER uses the direction, STATIC neither, and the other modes the
    // shape.
    const bool running = record.params[rateParam] > 0.0f;
    const bool shapeRelevant = m != staticMode && m != barberMode && running;
    const bool directionRelevant = m == barberMode && running;

    for (auto [selector, relevant] :
         {std::pair{&shapeSelector, shapeRelevant}, std::pair{&directionSelector, directionRelevant}})
        if (selector->relevant != relevant)
        {
            selector->relevant = relevant;
            selector->repaint();
        }
}

void PhaserCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, knobs(), 4, 0);

    const auto l = layoutPhaserCard (area);
    modeChooser.setBounds (l.mode);
    stagesSelector.setBounds (l.stages);
    // Both selectors get the same rectangle, which is why showModeSelectors() must keep one of
    // them hidden.
    shapeSelector.setBounds (l.shape);
    directionSelector.setBounds (l.shape);
    plotRegion = l.plotRegion;
    captionArea = l.caption;
    plotArea = l.plot;
    graphArea = l.graph;
    dbScaleArea = l.dbScale;
    freqLabelArea = l.freqLabels;
    liveChipArea = l.liveChip;
    rateChipArea = l.rateChip;
}

double PhaserCard::curveRate()
{
    // Before the first tick the snapshot member has not been filled, so the source is asked
    // directly. With no source the module is null and the fallback rate applies.
    if (hasTicked)
        return phaserCurveRate (live.module);

    return phaserCurveRate (liveSource ? liveSource().module : nullptr);
}

juce::String PhaserCard::captionText() const
{
    return phaserCaption (phaserStageCount (currentSlotRecord().params[stagesParam]));
}

juce::String PhaserCard::rateChipText() const
{
    return phaserRateText (currentSlotRecord().params[rateParam]);
}

float PhaserCard::curveY (float level) const noexcept
{
    // +12 dB is the top and -36 dB the bottom, so 0 dB lies a quarter of the way down. The range
    // must match the DbAxis in renderGrid(), or the curve no longer fits the grid lines. Levels
    // outside it run along the edge.
    return graphArea.getY() + graphArea.getHeight() * std::clamp ((12.0f - level) / 48.0f, 0.0f, 1.0f);
}

juce::Point<float> PhaserCard::sweepDotPosition()
{
    const auto record = currentSlotRecord();
    // The curve's own formula, evaluated at the marker frequency, so the dot sits on the curve at
    // the sweep's centre.
    const auto level = phaserResponseDb (markerHz, (int) record.params[stagesParam], record.params[feedbackParam],
                                         record.params[mixParam], curveRate(), markerHz);
    return {(float) logAxisPixel (phaserFreqAxis (graphArea), markerHz), curveY ((float) level)};
}

float PhaserCard::centreTickX() const
{
    // Marks the CENTER setting, not the live centre. Rounding down to a whole pixel keeps the 1 px
    // tick sharp: 1500 Hz lies 0.625 along the axis, 212.5 px into a 340 px graph, and moves to
    // 212 when the graph starts on a whole pixel.
    return std::floor ((float) logAxisPixel (phaserFreqAxis (graphArea), settingCentre()));
}

// Drawn into the cached image, so it may depend only on what the key in paint() covers: the accent
// colours and the plot's size. Something that varies otherwise would stay stale here.
void PhaserCard::renderGrid (juce::Graphics& g) const
{
    const auto graph = graphArea;
    const DbAxis axis{12.0f, -36.0f, graph.getY(), graph.getBottom(), 0.0f, 0.0f};
    const auto freq = phaserFreqAxis (graph);

    drawWell (g, plotArea, 6.0f);
    drawDbGridLines (g, graph.getX(), graph.getRight(), axis, 6.0f, 12.0f);
    drawFreqGridLines (g, graph, freq);
    drawDbScaleLabels (g, dbScaleArea, axis, 12.0f, dimGrey, juce::Justification::right, 13.0f, {});
    drawFreqAxisLabels (g, freqLabelArea, freq, 34.0f);
}

void PhaserCard::paint (juce::Graphics& g)
{
    const auto shades = look::accentShades (palette->ice);

    drawSmallText (g, captionArea, captionText(), juce::Justification::centredLeft, dimGrey);

    PlotKey key;
    // The alpha bits are masked off because a float holds whole numbers exactly up to 24 bits;
    // with all 32, nearby colours could give the same key.
    key.add ((float) (shades.base.getARGB() & 0xFFFFFFu)).add ((float) (shades.light.getARGB() & 0xFFFFFFu));
    key.add (plotArea.getWidth()).add (plotArea.getHeight());
    drawPlotImage (responseImage, g, plotArea, key.value, [this] (juce::Graphics& ig) { renderGrid (ig); });

    if (slotState.isValid() && !graphArea.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The wide stroke and the dot would otherwise spill over the scale and labels near the
        // graph's edges.
        g.reduceClipRegion (graphArea.getSmallestIntegerContainer());

        const auto record = currentSlotRecord();
        const int stages = (int) record.params[stagesParam];
        const float feedback = record.params[feedbackParam], mix = record.params[mixParam];
        const double rate = curveRate();
        const int columns = std::max ((int) graphArea.getWidth(), 1);
        juce::Path curve;

        // One point per pixel column and one more to close the range: a graph 340 wide gets 341
        // points. At least one column is used, so the path always has a line.
        for (int i = 0; i <= columns; ++i)
        {
            const float x = graphArea.getX() + (float) i;
            const double f = logAxisValue (phaserFreqAxis (graphArea), x);
            const float y = curveY ((float) phaserResponseDb (markerHz, stages, feedback, mix, rate, f));

            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }

        // The fill is a copy closed along the bottom edge. The curve itself stays open, so the
        // strokes below do not outline the graph's floor.
        auto fill = curve;
        fill.lineTo (graphArea.getRight(), graphArea.getBottom());
        fill.lineTo (graphArea.getX(), graphArea.getBottom());
        fill.closeSubPath();

        g.setColour (juce::Colour (0x529C9C9Cu));
        g.fillPath (fill);
        // A wide stroke at a quarter of full opacity goes first as a glow; the thin bright line
        // must come after it to stay crisp.
        g.setColour (shades.base.withAlpha ((juce::uint8) 0x40));
        g.strokePath (curve, juce::PathStrokeType (4.0f));
        g.setColour (shades.light);
        g.strokePath (curve, juce::PathStrokeType (1.6f));

        drawPlotHandle (g, sweepDotPosition(), shades.light, false);

        g.setColour (dimGrey);
        g.fillRect (juce::Rectangle<float> (centreTickX(), graphArea.getBottom() - 5.0f, 1.0f, 5.0f));
    }

    // The chips are drawn without a tree too, outside the clip used for the curve.
    drawPlotFrame (g, liveChipArea, "LIVE", formatHz (markerHz), valueWhite, false);
    drawPlotFrame (g, rateChipArea, "RATE", rateChipText(), valueWhite, false);
}

void PhaserCard::timerCallback()
{
    if (beginTick())
        updateLive();
}

void PhaserCard::updateLive()
{

    // Set before anything else, so that curveRate() takes the module from the snapshot from now
    // on.
    hasTicked = true;

    if (slotState.isValid())
    {
        // The mode can change without modeChanged(), by an undo for instance, so the visible
        // selector is checked against it on each update.
        if (directionSelector.isVisible() != (mode() == barberMode))
        {
            showModeSelectors();
            repaint();
        }

        updateRelevance();
    }

    const float setting = settingCentre();
    // The live frequency counts only when the snapshot is valid and it is at least 1 Hz; otherwise
    // the knob's setting stands in and the marker rests there.
    const float m = phaserShownCentre (live.valid && live.liveHz >= 1.0f ? live.liveHz : setting, setting,
                                       phaserCurveRate (live.module));

    // The threshold is relative, 0.01 %, to suit a logarithmic axis: at 1000 Hz a move must exceed
    // 0.1 Hz. A sweep at rest therefore costs no repaints.
    if (std::abs (m - markerHz) > 0.0001f * markerHz)
    {
        markerHz = m;
        repaintPlot();
    }
}

juce::String PhaserCard::tipTextAt (juce::Point<float> point)
{
    if (liveChipArea.contains (point))
        return "Where the sweep is right now. The CENTER knob is the middle of its range.";
    if (graphArea.contains (point))
        return "The phaser's response: dips are the notches. It sweeps at the RATE knob's speed; the dot is the "
               "sweep's centre right now.";
    return {};
}

} // namespace kolvaray::ui
