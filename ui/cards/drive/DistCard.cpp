/*
 * Shows a distortion slot: free functions compute texts and layouts, and the card joins them to
 * the slot's state and the live audio. A changed setting, reported by a control or noticed by
 * tick(), passes through onSettingsChanged(), which marks the preview dirty; tick() then rebuilds
 * it through recomputeTransfer(), and paint() draws the stored result. resized() fills
 * headerLayout and displayLayout, which painting, tips and partial repaints read afterwards. While
 * the popup is open it covers the display, and the card's own painting stops.
 */
#include "ui/cards/drive/DistCard.h"

#include "dsp/drive/DriveTables.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardHelpers.h"
#include "ui/cards/framework/CardMeters.h"
#include "ui/toolkit/look/Tokens.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kolvaray::ui
{

namespace
{
    constexpr int algoParam = 0, driveParam = 1, toneParam = 2, biasParam = 3, charParam = 4;
    constexpr int rebuildIntervalMs = 100;
    // The first 40 quiet ticks in a row still repaint; the 41st and later ones do not.
    constexpr std::uint32_t idleTickLimit = 40;
    constexpr float quietDb = -60.0f;
    // One dB above the bottom of the plot's -60 dB axis, so an input resting at the bottom shows
    // neither dot nor numbers.
    constexpr float dotFloorDb = -59.0f;

    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour valueWhite{0xFFF2F4F7};

    // Maps list positions to algorithm indices, so the list can be rearranged without changing
    // what an index means. The 44 entries hold 0 to 43 once apiece. If numDistAlgorithms grows and
    // this list does not, the missing entries silently become 0.
    constexpr int algorithmOrder[numDistAlgorithms]{41, 42, 0,  1,  2,  25, 26, 3,  4,  27, 5,  6,  31, 7,  8,
                                                    28, 29, 9,  10, 43, 34, 37, 38, 39, 11, 12, 13, 30, 14, 15,
                                                    16, 32, 33, 40, 17, 18, 19, 20, 21, 35, 22, 23, 24, 36};

    // Algorithms that run their own oversampling inside the shaper.
    constexpr int ownOversampling[]{13, 14, 15, 16, 20, 22, 24, 32, 34, 36, 37, 38, 39, 40, 43};

    const char* const tapeUpdateNote =
        " This DISTORT was made before the tape update and keeps its old tape: add a new DISTORT to use it.";

    int clampedAlgorithm (float value) noexcept
    {
        return std::clamp ((int) value, 0, numDistAlgorithms - 1);
    }

    juce::Font monoFont()
    {
        return look::font (house::tokens::readout, 11.0f);
    }
} // namespace

int distAlgorithmAtPosition (int position) noexcept
{
    return position >= 0 && position < numDistAlgorithms ? algorithmOrder[position] : 41;
}

juce::String distAlgorithmItemText (int algorithm)
{
    const auto a = std::clamp (algorithm, 0, numDistAlgorithms - 1);
    juce::String text (getDistAlgorithmInfo (a).name);

    if (std::find (std::begin (ownOversampling), std::end (ownOversampling), a) != std::end (ownOversampling))
        text << "  SD";

    return text;
}

juce::String distAlgorithmGroupText (int algorithm)
{
    return getDistAlgorithmInfo (std::clamp (algorithm, 0, numDistAlgorithms - 1)).group;
}

bool isTapeAlgorithm (int algorithm) noexcept
{
    return algorithm == DistAlgorithm::tape15Ips || algorithm == DistAlgorithm::tapeHysteresis;
}

// The cut at -89.5 goes with the rounding: -89.4 reads "-89 dB(A)", and the knob's minimum of -90
// never appears as a number.
juce::String hissValueText (float value)
{
    if (value <= -89.5f)
        return "OFF";

    return juce::String (juce::roundToInt (value)) + " dB(A)";
}

juce::String distHarmonicsTitle (float width)
{
    return width >= 140.0f ? "ADDED HARMONICS  H2 .. H12" : "ADDED";
}

DistLevelTexts distLevelTexts (const TransferPreview& preview, float inputDb, bool transferView)
{
    if (!(preview.valid && inputDb > dotFloorDb && transferView))
        return {"--", "--"};

    return {juce::String (juce::roundToInt (inputDb)) + " dBFS",
            juce::String (juce::roundToInt (preview.outputAt (inputDb))) + " dBFS"};
}

// Widths are cut from what the earlier ones left, so none turns negative on a narrow card. A space
// 600 wide gives a 340 px chooser and rest 260, split into a 130 px slot for the button and 130 px
// of motionSpace.
DistHeaderLayout distHeaderLayout (juce::Rectangle<int> space, int motionWidth, bool hissShown, bool popupShown)
{
    DistHeaderLayout l;
    const int x = space.getX(), y = space.getY(), w = space.getWidth();
    const int hh = std::min (space.getHeight(), 40);
    l.header = {x, y, w, hh};

    const int cw = std::min (w, 340);
    l.chooser = {x, y, cw, hh};

    const int rest = w - cw;
    const int slot = std::min (rest, 130);
    const int buttonWidth = std::min (rest - slot, 130);
    l.spectrogramButton = {x + w - slot + (slot - buttonWidth) / 2, y + (hh - 26) / 2, buttonWidth, 26};
    l.motionSpace = {x + cw, y, rest - slot, hh};

    // With motionSpace 130 px wide, room is 122 and the toggle fits up to a width of 114; a wider
    // one is hidden, not squeezed.
    const int cut = std::min (l.motionSpace.getWidth(), 8);
    const int room = l.motionSpace.getWidth() - cut;
    l.motionShown = hissShown && room >= motionWidth + 8 && !popupShown;
    if (l.motionShown)
        l.motionToggle = {l.motionSpace.getX() + cut, y + (hh - 26) / 2, motionWidth, 26};

    const int below = space.getHeight() - hh;
    const int gap = std::min (below, 8);
    l.display = juce::Rectangle<int> (x, y + hh + gap, w, below - gap).toFloat();
    return l;
}

// Works from left to right: scale, plot, meters and readouts take their widths first and the
// harmonics get what remains. For a 600 by 300 display at the origin, the plot starts at x 38 with
// a side of about 202.7, the columns after it use 146 px, and the harmonics start at about 386.7.
DistDisplayLayout distDisplayLayout (juce::Rectangle<float> display)
{
    DistDisplayLayout d;
    d.display = display;

    const float l = display.getX() + 8.0f, t = display.getY() + 6.0f;
    const float iw = std::max (display.getWidth() - 16.0f, 0.0f), ih = std::max (display.getHeight() - 12.0f, 0.0f);
    const float right = l + iw;

    const float th = std::min (ih, 22.0f);
    const float bh = ih - th, yb = t + th;

    const float sc = std::min (iw, 30.0f);
    const float rw = iw - sc, px = l + sc;
    // The side is the smaller of 42% of the width less 30 and the height less the 16 px axis row,
    // but at least 40. pw is limited by the width once more, so a very narrow plot is taller than
    // wide.
    const float ps = std::max (std::min (0.42f * rw - 30.0f, bh - 16.0f), 40.0f);
    const float pw = std::min (rw, ps);
    d.scale = {l, yb, sc, ps};
    d.plot = {px, yb, pw, ps};
    d.inputAxis = {px, yb + ps, pw, 16.0f};

    // Columns right of the plot, each as wide as what is left allows.
    float x = px + pw;
    // Moves x on by what it hands out, so the calls below must stay in left-to-right order; those
    // whose result is dropped are gaps. Once right is reached, further columns get zero width.
    const auto take = [&] (float width)
    {
        const auto taken = std::min (std::max (right - x, 0.0f), width);
        const juce::Rectangle<float> column (x, yb, taken, ps);
        x += taken;
        return column;
    };

    take (18.0f);
    d.inMeter = take (12.0f);
    take (14.0f);
    d.outMeter = take (12.0f);
    take (10.0f);
    d.readouts = take (66.0f);
    take (14.0f);
    const float hx = x;

    d.inCaption = {d.inMeter.getCentreX() - 13.0f, d.plot.getBottom(), 26.0f, 16.0f};
    d.outCaption = {d.outMeter.getCentreX() - 13.0f, d.plot.getBottom(), 26.0f, 16.0f};

    d.harmonics = {hx, yb + 6.0f, std::max (right - hx, 0.0f), std::max (bh - 6.0f, 0.0f)};
    auto bars = d.harmonics;
    harmonicBarsLayout (bars, d.bars);

    const float sw = std::min (iw, std::min (hx - l - 4.0f, 150.0f));
    d.viewToggle = {juce::roundToInt (l + (sw - 150.0f) / 2.0f), juce::roundToInt (t + (th - 20.0f) / 2.0f), 150, 20};

    // This row is shared out from the right: even/odd, THD, then the title. A span of 400 gives e
    // 190, r 204 after a 6 px gap, tt 100 and a title of 98 px.
    const float span = std::max (right - hx, 0.0f);
    const float rowY = t + (th - 20.0f) / 2.0f;
    const float e = std::min (span, std::min (0.55f * span, 190.0f));
    d.evenOdd = {hx + span - e + (e - 190.0f) / 2.0f, rowY, 190.0f, 20.0f};
    const float r = span - e - std::min (span - e, 6.0f);
    const float tt = std::min (r, std::min (0.6f * r, 100.0f));
    d.thd = {hx + r - tt + (tt - 100.0f) / 2.0f, rowY, 100.0f, 20.0f};
    d.title = {hx, t, std::max (r - tt - 6.0f, 0.0f), th};
    return d;
}

// The popup receives the address of harmonics.analyzer, so harmonics must stay declared before
// popup in the class: it is then built earlier and destroyed later than its user.
DistCard::DistCard (const Palette* p, LiveSource source, juce::String slot)
    : LiveCard (p, std::move (source), std::move (slot)), algorithm (p), drive (p), character (p), tone (p), bias (p),
      mix (p), out (p), hiss (p), motion (p), viewToggle (p, {"TRANSFER", "CYCLE"}),
      spectrogramButton (p, "SPECTROGRAM"), popup (p, &harmonics.analyzer)
{
    // Gives the analyzer its buffers before audio arrives; its pull() prepares it again at the
    // tap's own rate when the tap's generation differs from the remembered one.
    harmonics.analyzer.prepare ({}, 48000.0);

    algorithm.setup (paramIdentifier ("Algo"), numDistAlgorithms, 0, distAlgorithmItemText, distAlgorithmGroupText,
                     distAlgorithmAtPosition, numDistAlgorithms);

    drive.setup ("DRIVE", paramIdentifier ("Drive"), 0.0f, 48.0f, 12.0f, 1.0f, " dB", 1);
    character.setup ("CHARACTER", paramIdentifier ("Char"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    character.textFromValue = percentText;
    tone.setup ("TONE", paramIdentifier ("Tone"), -1.0f, 1.0f, 0.0f, 1.0f, "", 2);
    bias.setup ("BIAS", paramIdentifier ("Bias"), -1.0f, 1.0f, 0.0f, 1.0f, "", 2);
    mix.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    mix.textFromValue = percentText;
    out.setup ("OUT", paramIdentifier ("Out"), -24.0f, 24.0f, 0.0f, 1.0f, " dB", 1);
    hiss.setup ("HISS", paramIdentifier ("Hiss"), -90.0f, -50.0f, -72.0f, 1.0f, " dB(A)", 0);
    hiss.textFromValue = hissValueText;
    motion.setup ("MOTION", paramIdentifier ("Motion"), false);

    addAndMakeVisible (algorithm);
    for (auto* knob : knobs())
        addAndMakeVisible (*knob);
    addAndMakeVisible (motion);
    addAndMakeVisible (viewToggle);
    addAndMakeVisible (spectrogramButton);
    addChildComponent (popup);

    // Without a slot the tape controls are out of the layout.
    hiss.setVisible (false);
    motion.setVisible (false);

    // Goes to the five controls whose parameters watchedOf() returns. MIX and OUT are left out
    // because the curve shown is the shaper's before them.
    const auto changed = [this] { onSettingsChanged(); };
    algorithm.onChange = changed;
    drive.onChange = changed;
    character.onChange = changed;
    tone.onChange = changed;
    bias.onChange = changed;
    viewToggle.onChange = [this] (int) { repaint (displayLayout.display.toNearestInt()); };
    spectrogramButton.onClick = [this] { setHarmonicPopupShown (!popup.isVisible()); };
    popup.onClose = [this] { setHarmonicPopupShown (false); };

    startLiveTimer();
}

DistCard::~DistCard() = default;

// HISS has to stay last: resized() drops it from the grid with pop_back().
std::vector<Knob*> DistCard::knobs()
{
    return {&drive, &character, &tone, &bias, &mix, &out, &hiss};
}

// tick() compares two of these arrays element by element, so the order must match the one stored
// in watched.
std::array<float, 5> DistCard::watchedOf (const SlotRecord& record) const noexcept
{
    return {record.params[algoParam], record.params[driveParam], record.params[charParam], record.params[biasParam],
            record.params[toneParam]};
}

// Hands the new channel to the controls, then brings label, layout and preview in line with it.
// recomputeTransfer() comes second because it clears the previewDirty that onSettingsChanged()
// sets. The far-past time of -1.0e9 spares the next edit the 100 ms wait.
void DistCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);

    for (auto* knob : knobs())
        knob->setState (slotState);
    algorithm.setState (slotState);
    motion.setState (slotState);

    onSettingsChanged();
    recomputeTransfer (-1.0e9);
}

bool DistCard::isTapeCurrent() const
{
    const auto record = currentSlotRecord();
    return record.behaviour.tapeMotionAndHiss && isTapeAlgorithm ((int) record.params[algoParam]);
}

// Leaves the curve itself alone and just marks it dirty, since a dragged knob can call this many
// times between two rebuilds.
void DistCard::onSettingsChanged()
{
    if (!slotState.isValid())
        return;

    const auto record = currentSlotRecord();
    const auto algo = clampedAlgorithm (record.params[algoParam]);
    character.setLabel (getDistAlgorithmInfo (algo).knobLabel);
    updateKnobRelevance (record, knobs());

    const auto tape = isTapeAlgorithm (algo);
    const auto current = record.behaviour.tapeMotionAndHiss && tape;
    const auto alpha = current ? 1.0f : 0.45f;
    // A component keeps its alpha in 8 bits.
    if (std::abs (motion.getAlpha() - alpha) > 0.5f / 255.0f)
        motion.setAlpha (alpha);

    // HISS is visible for tape algorithms alone, so when this tip can be seen, a false current
    // means that the slot lacks the newer tape behaviour.
    hiss.setTooltip (juce::String ("HISS: tape noise added after the tape stage, at a fixed level (dB(A) of a silent "
                                   "input) that does not follow your music, DRIVE or OUT. OFF = silent. MIX scales "
                                   "it. Drag: the value (shift: fine); double-click: -72; right-click: follow the "
                                   "eye, macros.") +
                     (current ? "" : tapeUpdateNote));

    // resized() updates hissShown itself, so the layout is redone once per switch to or from tape
    // and not on each knob move.
    if (tape != hissShown)
    {
        resized();
        repaint();
    }

    previewDirty = true;
}

// Rebuilds now and restarts the interval from nowMs. Storing watched here as well keeps the next
// tick from taking the same values for a new change.
void DistCard::recomputeTransfer (double nowMs)
{
    if (!slotState.isValid())
        return;

    previewDirty = false;
    lastRebuildMs = nowMs;
    const auto record = currentSlotRecord();
    watched = watchedOf (record);
    buildTransferPreview (preview, readSlotRecordInChannel (slotState, prefix));
    repaint (displayLayout.display.toNearestInt());
}

void DistCard::timerCallback()
{
    if (const auto now = beginTick())
        tick (*now);
}

// Settings come first, then a due rebuild, then the audio, so the repaint at the end shows the
// newest of all three.
void DistCard::tick (double nowMs)
{
    if (slotState.isValid())
    {
        const auto seen = watchedOf (currentSlotRecord());

        // A NaN never compares equal, so it counts as a change.
        if (!std::equal (seen.begin(), seen.end(), watched.begin()))
        {
            watched = seen;
            onSettingsChanged();
        }

        // After a rebuild at 1000 ms, edits at 1030 and 1060 ms leave the flag set, and the first
        // tick at 1100 ms or later rebuilds once with the newest values.
        if (previewDirty && nowMs - lastRebuildMs >= rebuildIntervalMs)
            recomputeTransfer (nowMs);
    }

    const auto analysed = harmonics.pull (live, nowMs);

    // The audio was pulled before this point, so the popup gets fresh results while the covered
    // display is not repainted.
    if (popup.isVisible())
    {
        if (analysed)
            popup.setResult (harmonics.analyzer.getResult());
        return;
    }

    // All three must have reached -60 dB, the bottom of the meters, so a bar or dot that is still
    // falling keeps the card painting.
    const auto quiet = harmonics.inputMeter.shownDb <= quietDb && harmonics.outputMeter.shownDb <= quietDb &&
                       harmonics.inputHoldDb <= quietDb;

    if (!analysed && quiet)
    {
        if (++idleTicks > idleTickLimit)
            return;
    }
    else
    {
        // A new analysis or a level above -60 dB restarts the count, and painting resumes on that
        // same tick.
        idleTicks = 0;
    }

    repaint (displayLayout.display.toNearestInt());
}

void DistCard::setHarmonicPopupShown (bool show)
{
    if (popup.isVisible() == show)
        return;

    // Visibility changes first because resized() asks the popup for it: MOTION gives way while the
    // popup is open and can return when it closes.
    popup.setVisible (show);
    if (hissShown)
        resized();
    spectrogramButton.lit = show;
    spectrogramButton.repaint();

    if (show)
    {
        // The popup's bounds include the whole header, so the chooser is raised above it to stay
        // in reach; false leaves the keyboard focus alone.
        algorithm.toFront (false);
        popup.setResult (harmonics.analyzer.getResult());
        popup.grabKeyboardFocus();
    }
    else
    {
        repaint (displayLayout.display.toNearestInt());
    }
}

// The order matters: hissShown decides which knobs enter the grid, the grid decides the space left
// for header and display, and the popup's bounds need the finished displayLayout.
void DistCard::resized()
{
    hissShown = slotState.isValid() && isTapeAlgorithm ((int) currentSlotRecord().params[algoParam]);
    hiss.setVisible (hissShown);

    auto area = getLocalBounds();
    auto grid = knobs();
    if (!hissShown)
        grid.pop_back();
    layoutKnobGrid (area, grid, 0, 0);

    const auto motionWidth =
        (int) std::ceil (look::font (house::tokens::toggleLabel, 10.5f).getStringWidthFloat ("MOTION")) + 62;
    headerLayout = distHeaderLayout (area, motionWidth, hissShown, popup.isVisible());
    algorithm.setBounds (headerLayout.chooser);
    spectrogramButton.setBounds (headerLayout.spectrogramButton);
    layoutMotionToggle();
    layoutDisplay (headerLayout.display);

    const auto leftInset = headerLayout.chooser.getWidth() + 8;
    // setBounds() calls the popup's resized() when its size changes, but not for new insets alone,
    // so that call is made here. A 340 px chooser gives a left inset of 348.
    if (popup.headerHeight != 40 || popup.leftInset != leftInset || popup.rightInset != 0)
    {
        popup.headerHeight = 40;
        popup.leftInset = leftInset;
        popup.rightInset = 0;
        popup.resized();
    }

    const auto& header = headerLayout.header;
    popup.setBounds (header.getX(), header.getY(), header.getWidth(),
                     juce::roundToInt (displayLayout.display.getBottom()) - header.getY());
}

void DistCard::layoutMotionToggle()
{
    motion.setVisible (headerLayout.motionShown);
    if (headerLayout.motionShown)
        motion.setBounds (headerLayout.motionToggle);
}

void DistCard::layoutDisplay (juce::Rectangle<float> area)
{
    displayLayout = distDisplayLayout (area);
    viewToggle.setBounds (displayLayout.viewToggle);
}

juce::Rectangle<float> DistCard::mainPlotArea()
{
    return displayLayout.display;
}

std::vector<juce::Rectangle<float>> DistCard::plotAreas()
{
    return {displayLayout.plot, displayLayout.bars.barsArea, displayLayout.inMeter, displayLayout.outMeter};
}

std::vector<juce::Rectangle<float>> DistCard::resetAreas()
{
    return {displayLayout.title, displayLayout.readouts};
}

// MOTION is tested together with its visibility because a hidden toggle keeps its last bounds. A
// point outside all the areas gives an empty string.
juce::String DistCard::tipTextAt (juce::Point<float> point)
{
    if (motion.isVisible() && motion.getBounds().toFloat().contains (point))
        return juce::String ("MOTION - tape wear: the tape transport's life. Left and right drift a hair apart in "
                             "time and level, with a slow level wobble of a few hundredths of a dB, like a real "
                             "machine's flutter. Fixed depth; off by default.") +
               (isTapeCurrent() ? "" : tapeUpdateNote);

    const auto& d = displayLayout;
    if (d.thd.contains (point))
        return "Total harmonic distortion the stage adds: H2..H12 it creates, against H1. Harmonics already in your "
               "sound are left out.";
    if (d.evenOdd.contains (point))
        return "How much of the harmonic energy THIS stage adds is even (warm, amber) and how much is odd (edgy, "
               "scene colour). Harmonics already in your sound are not counted.";
    if (d.plot.contains (point))
        return transferView()
                   ? "The shaper's transfer curve before LEVEL MATCH, MIX and OUT: input level across, output level "
                     "up, for the algorithm, DRIVE and CHARACTER set. The dot is your input level right now. The "
                     "dashed line is no change."
                   : "One cycle of a sine (faint) and what this algorithm makes of it.";
    if (d.bars.barsArea.contains (point))
        return "H1 is the note you are playing; H2..H12 are the harmonics this stage adds. The tick on a bar is the "
               "same harmonic already in the input (not counted).";
    if (d.inMeter.contains (point) || d.outMeter.contains (point))
        return "Level going into and out of the stage.";

    return {};
}

void DistCard::paint (juce::Graphics& g)
{
    if (popup.isVisible())
        return;

    const auto shades = look::accentShades (palette->ice);
    const auto& d = displayLayout;
    const auto& result = harmonics.analyzer.getResult();

    drawCachedPlate (plate, g, d.display, 6.0f);
    drawThdReadout (g, d.thd, result);
    drawEvenOddBar (g, d.evenOdd, result, shades);

    const auto inputDb = harmonics.inputHoldDb;

    if (transferView())
    {
        // The dot follows the same test as distLevelTexts(), so dot and numbers appear and vanish
        // together.
        drawTransferPlot (g, d.plot, preview, inputDb, preview.valid && inputDb > dotFloorDb, shades);
        const DbAxis axis{6.0f, -60.0f, d.plot.getY(), d.plot.getBottom(), 0.0f, 0.0f};
        drawDbScaleLabels (g, d.scale, axis, 12.0f, dimGrey, juce::Justification::right, 13.0f, {});
        drawLinearXLabels (g, d.inputAxis, d.plot, -60.0f, 6.0f, 24.0f, false);
    }
    else
    {
        // The cast picks the 8-bit overload, where 0x17 means 23 of 255, about 9% opaque; the
        // float overload expects 0 to 1.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x17));
        g.fillRect (juce::Rectangle<float> (d.plot.getX(), std::trunc (d.plot.getY() + d.plot.getHeight() / 2.0f),
                                            d.plot.getWidth(), 1.0f));

        if (!preview.cycle.empty())
        {
            const auto n = (int) preview.cycle.size();
            // The product is formed in double from the left, so no integer division occurs: with n
            // = 256, i = 64 gives sin (pi / 2) = 1. The faint sine goes first so that the shaped
            // cycle lies on top.
            drawCycleTrace (
                n, d.plot, g, [n] (int i) { return (float) std::sin (juce::MathConstants<double>::twoPi * i / n); },
                dimGrey, 1.0f);
            drawCycleTrace (
                n, d.plot, g, [this] (int i) { return preview.cycle[(size_t) i]; }, shades.light, 2.0f);
        }
    }

    const auto& in = harmonics.inputMeter;
    const auto& outMeter = harmonics.outputMeter;
    drawMeterBar (g, d.inMeter, in.shownDb, in.holdDb, -60.0f, 3.0f, {-60.0f, 3.0f}, {-60.0f, 3.0f});
    drawMeterBar (g, d.outMeter, outMeter.shownDb, outMeter.holdDb, -60.0f, 3.0f, {-60.0f, 3.0f}, {-60.0f, 3.0f});

    g.setColour (dimGrey);
    g.setFont (monoFont());
    g.drawText ("IN", d.inCaption, juce::Justification::centred, false);
    g.drawText ("OUT", d.outCaption, juce::Justification::centred, false);

    if (transferView())
        drawLevelReadouts (g, d.readouts);

    // Set again because drawLevelReadouts() leaves its value colour in g; the font can stay, as
    // both places use monoFont().
    g.setColour (dimGrey);
    g.drawText (distHarmonicsTitle (d.title.getWidth()), d.title, juce::Justification::centredLeft, false);

    drawHarmonicBars (g, d.bars, result, shades);
    paintPassThroughNote (g, d.display);
}

// An entry takes 12 px for the label, 16 for the value and 8 of spacing. In a 40 px column IN is
// drawn in full, while the OUT label gets 4 px and its value none.
void DistCard::drawLevelReadouts (juce::Graphics& g, juce::Rectangle<float> column)
{
    const auto texts = distLevelTexts (preview, harmonics.inputHoldDb, transferView());
    g.setFont (monoFont());

    auto rest = column;
    for (const auto& [label, value] : {std::pair{"IN", texts.in}, std::pair{"OUT", texts.out}})
    {
        const auto labelRow = rest.removeFromTop (std::min (rest.getHeight(), 12.0f));
        const auto valueRow = rest.removeFromTop (std::min (rest.getHeight(), 16.0f));
        rest.removeFromTop (std::min (rest.getHeight(), 8.0f));

        g.setColour (dimGrey);
        g.drawText (label, labelRow, juce::Justification::centredLeft, false);
        g.setColour (valueWhite);
        g.drawText (value, valueRow, juce::Justification::centredLeft, false);
    }
}

} // namespace kolvaray::ui
