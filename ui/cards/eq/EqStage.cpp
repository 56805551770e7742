/*
 * Runs the body of an EQ card: the response curve, a header of selectors and eight knobs that are
 * pointed at different parameters as the style and the selected band change. A new slot tree, a
 * style change or a point selection leads through syncStyleControls and the two inspector methods,
 * which set the controls up, bind them to the tree and lay them out again. shownStyle records
 * which style the controls stand for and gates the inspectors. With a live source, a timer follows
 * the running module, feeds its spectrum and gain readings to the curve and law view, and repaints
 * the curve only when something moved.
 */
#include "ui/cards/eq/EqStage.h"

#include "dsp/modules/EqCompDsp.h"
#include "engine/model/Identifiers.h"
#include "ui/cards/framework/CardHelpers.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // The FREQ knob's default for each band, indexed by band number 0..7.
    constexpr float bandDefaultHz[8] = {20.0f, 90.0f, 250.0f, 1000.0f, 3500.0f, 8000.0f, 12000.0f, 20000.0f};

    // The parameter is an index 0..5, not a slope; a knob value of 2.6 rounds to index 3 before
    // the lookup.
    juce::String slopeText (float v)
    {
        return juce::String (slopeDbPerOctave (std::clamp ((int) std::lround (v), 0, 5))) + " dB";
    }

    // One decimal below 10 ms, whole numbers from there: 9.5 gives "9.5 ms", 10.4 gives "10 ms".
    juce::String attackText (float v)
    {
        return (v < 10.0f ? juce::String (v, 1) : juce::String (juce::roundToInt (v))) + " ms";
    }

    juce::String releaseText (float v)
    {
        return juce::String (juce::roundToInt (v)) + " ms";
    }

    const juce::StringArray styleLabels{"POINTS", "TILT", "BAXANDALL"};
    const juce::StringArray linkLabels{"LINK OFF", "LINK ON"};
    const juce::StringArray dynamicsLabels{"STATIC", "DYNAMIC"};
} // namespace

EqStage::EqStage (const Palette* paletteToUse, juce::String slotPrefix, LiveSource source)
    : palette (paletteToUse), prefix (std::move (slotPrefix)), liveSource (std::move (source)),
      curve (paletteToUse, prefix), k1 (paletteToUse), k2 (paletteToUse), k3 (paletteToUse), k4 (paletteToUse),
      k5 (paletteToUse), k6 (paletteToUse), k7 (paletteToUse), k8 (paletteToUse), styleSelector (paletteToUse),
      linkSelector (paletteToUse), dynamicsSelector (paletteToUse), rangePill (paletteToUse), lawView (paletteToUse)
{
    styleSelector.setup (id ("Style"), styleLabels, 0);
    styleSelector.onChange = [this] { syncStyleControls(); };
    linkSelector.setup (id ("Link"), linkLabels, 0);
    linkSelector.onChange = [this] { repaintCurve(); };
    dynamicsSelector.setup (id (eqDynParamName (curve.selected, 0)), dynamicsLabels, 0);
    dynamicsSelector.onChange = [this]
    {
        pullLiveState();
        repaintCurve();
    };

    rangePill.onChange = [this] (int range)
    {
        // The range is one value for the whole process, so it is written to the global and not
        // kept in this stage.
        eqPlotRangeDb = range;
        curve.clearImageKeys();
        repaintCurve();
    };
    // Another editor may have changed the shared range before this stage was built.
    if (rangePill.range != eqPlotRangeDb)
    {
        rangePill.range = eqPlotRangeDb;
        rangePill.repaint();
    }

    // The curve borrows the spectrum and calls back into this stage; the destructor cuts these
    // links again.
    curve.spectrum = &spectrum;
    curve.moduleSource = [this] { return spectrum.attachedModule(); };
    curve.sampleRateSource = [this] { return dspSampleRate(); };
    curve.onPointSelected = [this] (int band) { showPointInspector (band); };

    // MIX is the one knob with a fixed parameter, so its setup is done once here. The others get
    // theirs when a style or band is shown.
    k4.setup ("MIX", id ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    k4.textFromValue = percentText;
    k1.textFromValue = hzText;
    for (auto* knob : {&k1, &k2, &k3, &k5, &k6, &k7, &k8})
        knob->onChange = [this] { repaintCurve(); };

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&styleSelector, &rangePill, &curve, &k1, &k2, &k3, &k4})
        addAndMakeVisible (c);
    // These start hidden, because which of them apply is known only once a slot tree gives the
    // style.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&linkSelector, &dynamicsSelector, &lawView, &k5, &k6, &k7, &k8})
        addChildComponent (c);

    if (liveSource)
        startTimer (LiveCard::tickIntervalMs);
}

EqStage::~EqStage()
{
    // The timer stops and the callbacks holding this stage are cleared before any member goes, so
    // none of them can run on a partly destroyed stage. The detach comes last, after the curve has
    // lost its pointer to the spectrum.
    stopTimer();
    curve.onPointSelected = nullptr;
    curve.moduleSource = nullptr;
    curve.sampleRateSource = nullptr;
    curve.spectrum = nullptr;
    rangePill.onChange = nullptr;
    styleSelector.onChange = linkSelector.onChange = dynamicsSelector.onChange = nullptr;
    spectrum.detach();
}

void EqStage::repaintCurve()
{
    curve.repaint();
}

void EqStage::setSlotState (juce::ValueTree channel, float lowHz, float highHz)
{
    slotState = channel;
    curve.minHz = lowHz;
    curve.maxHz = highHz;
    curve.slotState = channel;
    curve.curveKey = 0;
    curve.repaint();

    k4.setState (slotState);
    styleSelector.setState (slotState);
    linkSelector.setState (slotState);

    // -1 matches no style, so the sync sets the controls up again even when the new slot has the
    // same style as the last one. With an invalid tree it stays -1 and the inspectors do nothing.
    shownStyle = -1;
    syncStyleControls();
}

// Brings the controls in line with the slot's style: 0 POINTS, 1 TILT, 2 BAXANDALL. It is called
// on every tick as well as by the selector, so a style changed elsewhere in the tree is followed
// too; an unchanged style returns early.
void EqStage::syncStyleControls()
{
    if (!slotState.isValid())
        return;

    const auto record = readSlotRecord (slotState, prefix);
    const int style = (int) record.params[EqCompDsp::styleParam];
    if (style == shownStyle)
        return;
    shownStyle = style;

    linkSelector.setVisible (style != 0);
    k3.setVisible (style != 1);

    if (style == 0)
    {
        showPointInspector (curve.selected);
        resized();
        repaintCurve();
        return;
    }

    // The first three knobs are shared with the band inspector. Setup points them at the style's
    // parameters before setState below binds them to the tree.
    k1.setup ("PIVOT", id ("Pivot"), 150.0f, 6000.0f, 800.0f, 1.0f, "", 0);
    k1.useParameterSpec();
    k1.textFromValue = hzText;
    if (style == 1)
        k2.setup ("TILT", id ("Tilt"), -6.0f, 6.0f, 0.0f, 1.0f, " dB", 1);
    else
        k2.setup ("BASS", id ("Bass"), -12.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    k2.textFromValue = nullptr;
    // A cut band may have left this knob marked as not relevant.
    k2.setRelevant (true);
    k3.setup ("TREBLE", id ("Treble"), -12.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    // Clears the slope formatter a cut band leaves on this knob; otherwise a treble gain would be
    // shown as a slope.
    k3.textFromValue = nullptr;
    k3.setRelevant (style == 2);
    k1.setRelevant (true);

    for (auto* knob : {&k1, &k2, &k3})
        knob->setState (slotState);

    setDynamicControlsVisible (false);
    repaintCurve();
}

// Points the first three knobs at one band's parameters, then passes on to the dynamics controls.
// The band should equal curve.selected, because showLawInspector and the layout take the cut
// decision from that member and not from the argument.
void EqStage::showPointInspector (int band)
{
    // Points are inspected in POINTS only; without a tree nothing has been shown yet.
    if (shownStyle != 0)
        return;

    // Keeps the band inside the default table and the parameter names; band 2 uses "eq2f", "eq2g"
    // and "eq2q".
    band = std::clamp (band, 0, 7);
    const bool cut = eqplot::isCut (band);

    k1.setup ("BAND " + juce::String (eqBandShortName (band)) + " FREQ", id ("eq" + juce::String (band) + "f"), 20.0f,
              20000.0f, bandDefaultHz[band], 1.0f, "", 0);
    k1.useParameterSpec();
    k1.textFromValue = hzText;
    k1.setRelevant (true);

    k2.setup ("GAIN", id ("eq" + juce::String (band) + "g"), -18.0f, 18.0f, 0.0f, 1.0f, " dB", 1);
    k2.textFromValue = nullptr;
    // A cut has no gain to set, so the knob keeps its place but is marked as not relevant.
    k2.setRelevant (!cut);

    if (!cut)
    {
        k3.setup ("Q", id ("eq" + juce::String (band) + "q"), 0.1f, 18.0f, 1.0f, 0.35f, "", 2);
        k3.textFromValue = nullptr;
        // Q stays visible on bands that are not bells, marked as not relevant.
        k3.setRelevant (isBellBand (band));
    }
    else
    {
        k3.setup ("SLOPE", id ("eq" + juce::String (band) + "s"), 0.0f, 5.0f, 3.0f, 1.0f, "", 1);
        k3.textFromValue = slopeText;
        k3.setRelevant (true);
    }

    for (auto* knob : {&k1, &k2, &k3})
    {
        knob->setState (slotState);
        knob->updateLayout();
        knob->repaint();
    }

    showLawInspector (band);
}

// Shows the dynamics controls for bands that can have them, in POINTS and not a cut, and points
// them at the band's five dynamics fields.
void EqStage::showLawInspector (int band)
{
    const bool visible = shownStyle == 0 && !eqplot::isCut (curve.selected);
    setDynamicControlsVisible (visible);
    if (!visible)
        return;

    dynamicsSelector.setup (id (eqDynParamName (band, 0)), dynamicsLabels, 0);
    k5.setup ("THRESHOLD", id (eqDynParamName (band, 1)), -60.0f, 0.0f, -24.0f, 1.0f, " dB", 1);
    k6.setup ("RANGE", id (eqDynParamName (band, 2)), -18.0f, 18.0f, -6.0f, 1.0f, " dB", 1);
    k7.setup ("ATTACK", id (eqDynParamName (band, 3)), 0.5f, 200.0f, 10.0f, 1.0f, " ms", 1);
    k7.useParameterSpec();
    k7.textFromValue = attackText;
    k8.setup ("RELEASE", id (eqDynParamName (band, 4)), 10.0f, 2000.0f, 150.0f, 1.0f, " ms", 0);
    k8.useParameterSpec();
    k8.textFromValue = releaseText;

    dynamicsSelector.setState (slotState);
    for (auto* knob : {&k5, &k6, &k7, &k8})
        knob->setState (slotState);

    // Sets the knobs' relevance and the law view for the new band at once, without waiting for a
    // tick.
    pullLiveState();
}

void EqStage::setDynamicControlsVisible (bool visible)
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{&dynamicsSelector, &lawView, &k5, &k6, &k7, &k8})
        c->setVisible (visible);
    resized();
}

// Copies the module's live readings into the stage and refreshes the law view. The result tells
// only whether a band's live gain moved, which the curve draws; the law view repaints itself on
// its own changes.
bool EqStage::pullLiveState()
{
    bool changed = false;
    auto* module = spectrum.attachedModule();

    if (module != nullptr)
        for (int band = 0; band < 8; ++band)
        {
            // An inactive band counts as 0 dB. The gain is compared after quantising, so movement
            // within one step causes no repaint. Relaxed loads are enough, as each value is only
            // shown and orders no other data.
            const float g =
                module->dynamics.bands[band].active.load (std::memory_order_relaxed)
                    ? eqplot::quantiseLiveGain (module->dynamics.liveGain[band].load (std::memory_order_relaxed))
                    : 0.0f;
            changed = changed || g != liveGains[(size_t) band];
            liveGains[(size_t) band] = g;
        }

    const int band = curve.selected;
    if (shownStyle != 0 || eqplot::isCut (band) || !slotState.isValid())
        return changed;

    // The dynamics fields follow one another: for band 2, dynParam gives 57 for on, 58 for the
    // threshold and 59 for the range.
    const auto record = readSlotRecord (slotState, prefix);
    const bool on = record.params[eqplot::dynParam (band, 0)] != 0.0f;
    for (auto* knob : {&k5, &k6, &k7, &k8})
        if (knob->isRelevant() != on)
        {
            knob->setRelevant (on);
            knob->repaint();
        }

    const float threshold = record.params[eqplot::dynParam (band, 1)];
    const float range = record.params[eqplot::dynParam (band, 2)];
    if (threshold != lawView.threshold || range != lawView.range || on != lawView.enabled)
    {
        lawView.threshold = threshold;
        lawView.range = range;
        lawView.enabled = on;
        lawView.repaint();
    }

    float level = -120.0f;
    bool valid = false;
    if (module != nullptr)
    {
        const float raw = module->dynamics.liveLevel[band].load (std::memory_order_relaxed);
        // Whole dB keep the law view from repainting for tiny changes: -23.4 and -22.8 both show
        // as -23. A reading that is not finite becomes -120.
        level = std::isfinite (raw) ? std::round (raw) : -120.0f;
        valid = module->dynamics.bands[band].active.load (std::memory_order_relaxed);
    }
    if (level != lawView.liveLevel || valid != lawView.liveValid)
    {
        lawView.liveLevel = level;
        lawView.liveValid = valid;
        lawView.repaint();
    }

    return changed;
}

// The rate the module publishes for display, or 96 kHz when there is no live source or its module
// is not an EQ.
double EqStage::dspSampleRate() const
{
    if (liveSource)
        if (auto* module = dynamic_cast<EqCompDsp*> (liveSource().module))
            return module->viewSampleRate.load (std::memory_order_relaxed);
    return 96000.0;
}

void EqStage::timerTick()
{
    // The style comes first, since pullLiveState decides by shownStyle whether the law view
    // applies.
    syncStyleControls();

    const auto live = liveSource ? liveSource() : Live{};
    auto* module = dynamic_cast<EqCompDsp*> (live.module);
    if (module != nullptr && module != spectrum.attachedModule())
        spectrum.attach (module);

    double rate = 0.0;
    if (spectrum.attachedModule() != nullptr && spectrum.pull())
    {
        spectrum.buildPaths (curve.plotRect(), (float) eqPlotRangeDb);
        rate = dspSampleRate();
        // The result is not needed here, because a new spectrum frame repaints the curve anyway.
        pullLiveState();
    }
    else
    {
        rate = dspSampleRate();
        // pullLiveState stands on the left so that it runs on every tick, even when the rate has
        // changed.
        if (!pullLiveState() && rate == lastSampleRate)
            return;
    }

    lastSampleRate = rate;
    curve.repaint();
}

// The width a selector needs for its labels: 2 px at each end, 2 px between segments and 16 px
// around each text. Two 50 px labels take 4 + 2 + 2 * 66 = 138.
int EqStage::labelSetWidth (const juce::StringArray& labels)
{
    const auto font = look::font (house::tokens::buttonCaption, 0.0f);
    float width = 4.0f + 2.0f * (float) std::max (labels.size() - 1, 0);
    for (const auto& label : labels)
        width += std::ceil (font.getStringWidthFloat (label)) + 16.0f;
    return (int) std::ceil (width);
}

// Places the knobs at the bottom of the area and takes their share off it, so the caller can give
// the rest to the header and the curve.
void EqStage::layoutKnobs (juce::Rectangle<int>& area)
{
    // Emptied on every layout, so paint draws the message only when the one-row layout of a cut
    // band sets it below.
    messageArea = {};
    const bool cut = eqplot::isCut (curve.selected);

    if (shownStyle != 0)
    {
        layoutKnobGrid (area, std::vector<Knob*>{&k1, &k2, &k3, &k4}, 0, 0);
        return;
    }

    // Too narrow for eight columns in a row: the knobs go into a grid, and a cut leaves out the
    // four dynamics knobs, which are hidden.
    if (area.getWidth() < 640)
    {
        if (cut)
            layoutKnobGrid (area, std::vector<Knob*>{&k1, &k2, &k3, &k4}, 0, 0);
        else
            layoutKnobGrid (area, std::vector<Knob*>{&k1, &k2, &k3, &k5, &k6, &k7, &k8, &k4}, 0, 0);
        return;
    }

    // One row; a card shorter than the row's fixed parts gets a row of no height, never a negative one.
    const int r = std::max (std::min (area.getHeight() - 60, 118), 0);
    // Columns are capped at 132 px and the row is centred: 800 px gives eight of 100 from the left
    // edge, 1200 px gives eight of 132 starting at 72.
    const int c = std::min (area.getWidth() / 8, 132);
    const int left = area.getX() + (area.getWidth() - 8 * c) / 2;
    const int taken = std::min (area.getHeight(), r);
    const int top = area.getY() + (area.getHeight() - taken) + (taken - r) / 2;
    // The hidden dynamics knobs of a cut get bounds too, so the visible ones keep their places
    // from band to band and the gap can hold the message.
    Knob* row[] = {&k1, &k2, &k3, &k5, &k6, &k7, &k8, &k4};
    for (int k = 0; k < 8; ++k)
        row[k]->setBounds (left + k * c, top, c, r);
    area.removeFromBottom (taken);
    area.removeFromBottom (std::min (area.getHeight(), 8));

    if (cut)
    {
        const auto span = k5.getBounds().getUnion (k8.getBounds()).toFloat();
        // Each inset is at most half the span, so the size cannot go negative. Four columns of 100
        // by 118 leave 380 by 58.
        messageArea =
            span.reduced (std::min (10.0f, span.getWidth() * 0.5f), std::min (30.0f, span.getHeight() * 0.5f));
    }
}

// Shares the strip out in order of priority: range pill at the right, style at the left, then
// link, dynamics and law view. r is the width still free; an item takes no more than that, so in a
// narrow card the later ones shrink to nothing instead of overlapping.
void EqStage::layoutHeader (juce::Rectangle<int> strip)
{
    const int x = strip.getX(), y = strip.getY(), w = strip.getWidth();
    const int h = std::max (strip.getHeight() - 2, 0);

    const int p = std::min (w, 182);
    rangePill.setBounds (x + w - p, y + 1, p, h);
    int r = w - p;

    const int styleWidth = std::min (r, labelSetWidth (styleLabels) + 24);
    styleSelector.setBounds (x, y + 1, styleWidth, h);
    int next = x + styleWidth;
    r -= styleWidth;

    if (linkSelector.isVisible())
    {
        const int l = std::min (r, labelSetWidth (linkLabels) + 24);
        // next + r is the left edge of the range pill, so the link selector sits directly against
        // it.
        linkSelector.setBounds (next + r - l, y + 1, l, h);
        r -= l;
    }

    int gap = std::min (r, 8);
    next += gap;
    r -= gap;
    const int dynWidth = std::min (r, labelSetWidth (dynamicsLabels) + 34);
    dynamicsSelector.setBounds (next, y + 1, dynWidth, h);
    next += dynWidth;
    r -= dynWidth;

    gap = std::min (r, 8);
    next += gap;
    r -= gap;
    lawView.setBounds (next, y + 1, std::max (std::min (r - 8, 118), 0), h);
}

// The knobs go first because they take their height from the bottom; the header then gets up to 30
// px from the top and the curve what remains.
void EqStage::resized()
{
    auto area = getLocalBounds();
    layoutKnobs (area);
    const auto header = area.removeFromTop (std::min (area.getHeight(), 30));
    layoutHeader (header);
    area.removeFromTop (std::min (area.getHeight(), 8));
    curve.setBounds (area);

    // The paths hold plot positions, so a new size needs them rebuilt now instead of at the next
    // frame.
    if (spectrum.hasFrame())
        spectrum.buildPaths (curve.plotRect(), (float) eqPlotRangeDb);
}

void EqStage::paint (juce::Graphics& g)
{
    // Empty unless a cut band is shown in the one-row layout, and also when that row has no
    // height.
    if (messageArea.getWidth() <= 0.0f || messageArea.getHeight() <= 0.0f)
        return;

    g.setColour (juce::Colour (0xFF949DAB));
    g.setFont (look::font (house::tokens::hintText, 11.0f));
    g.drawFittedText (noDynamicsText, messageArea.toNearestInt(), juce::Justification::centred, 2, 0.9f);
}

} // namespace kolvaray::ui
