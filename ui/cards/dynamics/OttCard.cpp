/*
 * Draws and edits a three-band dynamics display: per band a scrolling level history, a readout of
 * how far the band is moved and a draggable gain slider, with IN and OUT meters beside them. Free
 * functions hold the geometry, scaling and text; the card adds state and drawing. Each timer tick
 * pulls tap columns into the histories, refreshes the meters and repaints, while mouse edits go to
 * the slot's tree through an undo manager and are read back when painting. Bands are indexed low
 * to high but rows run high to low, so code crossing between them flips the index. Layout must
 * precede history pushes, since it sizes the images.
 */
#include "ui/cards/dynamics/OttCard.h"

#include "processor/UndoSession.h"
#include "ui/cards/LiveSnapshot.h"
#include "ui/cards/framework/CardAxes.h"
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
    // Position of the voicing switch in the slot record's params; it must follow that record's
    // parameter order, or the card would lay itself out by another parameter.
    constexpr int v8Param = 9;
    // Quiet ticks that still repaint; from the 41st on, a quiet tick may be skipped.
    constexpr std::uint32_t idleTickLimit = 40;
    constexpr float historyBottomDb = -48.0f;
    // The slider's half width stands for 18 dB while stored gains stop at 12, so the thumb travels
    // at most two thirds of the way to either end.
    constexpr float sliderScaleDb = 18.0f;
    constexpr float gainLimitDb = 12.0f;
    constexpr float voicingOpacity = 0.4f;

    const juce::Colour valueWhite{0xFFF2F4F7};
    const juce::Colour captionGrey{0xFFC3C9D2};
    const juce::Colour dimGrey{0xFF949DAB};

    // Ordered by band index, low band first, like the thresholds and names below; reordering one
    // table alone would pair a band with another's gain.
    const char* const gainIds[ottBands]{"LoGain", "MidGain", "HiGain"};

    // Values within 0.05 of zero become a plain "0.0", which keeps a tiny negative from printing
    // as "-0.0". For example 1.26 gives "+1.3" and -3 gives "-3.0".
    juce::String signedTenths (float db)
    {
        if (std::abs (db) < 0.05f)
            return "0.0";

        return (db > 0.05f ? "+" : "") + juce::String (db, 1);
    }

    juce::Font mono (float height)
    {
        return look::font (house::tokens::readout, height);
    }

    // Puts 0 dB on the top edge and -48 dB on the bottom one, the same span ottHistoryRow uses, so
    // grid lines agree with the drawn levels.
    DbAxis historyAxis (juce::Rectangle<float> history) noexcept
    {
        return {0.0f, historyBottomDb, history.getY(), history.getBottom(), 0.0f, 0.0f};
    }
} // namespace

// The band is clamped, so an index outside 0 to 2 reads the nearest entry instead of running off
// the table.
float ottDownThresholdDb (int band) noexcept
{
    constexpr float thresholds[ottBands]{-22.0f, -24.0f, -27.0f};
    return thresholds[std::clamp (band, 0, ottBands - 1)];
}

const char* ottBandName (int band) noexcept
{
    constexpr const char* names[ottBands]{"LO", "MID", "HI"};
    return names[std::clamp (band, 0, ottBands - 1)];
}

juce::String formatSplitFreq (float hz)
{
    return formatFrequency (hz, {.hertzSuffix = "",
                                 .kiloSuffix = "k",
                                 .decimals = 1,
                                 .decimalsFrom10k = 1,
                                 .wholeWithin = 0.05f,
                                 .singlePrecision = true,
                                 .halvesToEven = true});
}

// Band b lies between edges b and b + 1, with 20 Hz and 20 kHz as the outer ends. With splits at
// 88 and 2500, band 1 spans 88 to 2500 and band 2 spans 2500 to 20000.
juce::String ottBandRangeText (int band, float lowSplit, float highSplit)
{
    const float edges[ottBands + 1]{20.0f, lowSplit, highSplit, 20000.0f};
    const auto b = (size_t) std::clamp (band, 0, ottBands - 1);
    return formatSplitFreq (edges[b]) + "-" + formatSplitFreq (edges[b + 1]);
}

// The colour tells direction as well: white when lifted, grey when pressed down, dim when the text
// reads "0.0".
OttText ottMovementText (float db)
{
    const auto colour = std::abs (db) < 0.05f ? dimGrey : (db > 0.0f ? valueWhite : captionGrey);
    return {signedTenths (db), colour};
}

// Unlike the movement readout, a cut and a boost share one colour here; dim is kept for a gain of
// about zero.
OttText ottGainText (float db)
{
    return {signedTenths (db) + " dB", std::abs (db) > 0.05f ? valueWhite : dimGrey};
}

// Scales the whole distance from the press, not a step since the last event. With a half width of
// 44, a drag of 22 pixels adds 9 dB, or 1.8 dB when fine. The result may pass the 12 dB limit;
// ottStoredGain clamps it.
float ottDragGain (float startDb, int dx, float sliderHalfWidth, bool fine) noexcept
{
    // The negated test also catches a NaN width, which a plain "<= 0" would let through to the
    // division.
    if (!(sliderHalfWidth > 0.0f))
        return startDb;

    return startDb + (float) dx / sliderHalfWidth * sliderScaleDb * (fine ? 0.2f : 1.0f);
}

// Clamps to 12 dB either way, then rounds to tenths: 3.14 becomes 3.1 and 15 becomes 12. The
// rounding runs in double, so the tree gets the closest double to 3.1 and not a widened float.
double ottStoredGain (float db) noexcept
{
    return std::round ((double) std::clamp (db, -gainLimitDb, gainLimitDb) * 10.0) / 10.0;
}

// Rows count down from the top: 0 dB or louder is row 0, -48 dB or quieter is row height. At a
// height of 40, -12 dB lands on row 10.
int ottHistoryRow (float peak, int height) noexcept
{
    const auto db = levelDb (peak);
    return juce::roundToInt ((float) height * std::clamp (-db / -historyBottomDb, 0.0f, 1.0f));
}

// Spreads about 1000 frames over the image's width: 250 columns take just under 4 frames each.
// Above 1000 columns the result stays at 1, so a wider history reaches further back in time. Zero
// columns count as one.
float ottFramesPerColumn (int columns) noexcept
{
    // The float just below 1000, so a history of exactly 1000 columns takes one frame each.
    return std::max (999.99994f / (float) std::max (columns, 1), 1.0f);
}

// Takes the title strip off the top, then divides the display from its right edge inwards: OUT
// meter, IN meter, and the band rows in what is left. Widths and heights are cut to the room
// remaining, so a cramped card shrinks parts to zero instead of giving them negative sizes.
OttDisplayLayout ottDisplayLayout (juce::Rectangle<float> space)
{
    OttDisplayLayout d;
    const float th = std::min (space.getHeight(), 18.0f);
    d.title = {space.getX(), space.getY(), space.getWidth(), th};
    d.display = {space.getX(), space.getY() + th, space.getWidth(), space.getHeight() - th};

    const auto& D = d.display;
    const float l = D.getX() + 8.0f, t = D.getY() + 4.0f;
    const float iw = std::max (D.getWidth() - 16.0f, 0.0f), ih = std::max (D.getHeight() - 8.0f, 0.0f);

    // Width still free, spent from the right. A space 600 wide gives 584 inside the margins; the
    // meters and their gaps take 24 + 12 + 24 + 10, leaving 514 for the rows.
    float rest = iw;
    const float outW = std::min (rest, 24.0f);
    rest -= outW;
    d.outMeter = {l + rest, t, outW, ih};
    rest -= std::min (rest, 12.0f);
    const float inW = std::min (rest, 24.0f);
    rest -= inW;
    d.inMeter = {l + rest, t, inW, ih};
    rest -= std::min (rest, 10.0f);
    const float bw = rest;

    const float rh = ih / 3.0f;
    // Leaves 2 pixels above and below each row, which is why y starts 2 below the row's third of
    // the height.
    const float rowH = std::max (std::max (rh, 0.0f) - 4.0f, 0.0f);

    for (int r = 0; r < ottBands; ++r)
    {
        auto& row = d.rows[(size_t) r];
        const float y = t + (float) r * rh + 2.0f;
        row.row = {l, y, bw, rowH};

        float x = l, left = bw;
        // Cuts the next column off the left and moves x and left along with it, so the order of
        // the calls is the order on screen.
        const auto take = [&] (float width)
        {
            const auto taken = std::min (left, width);
            const juce::Rectangle<float> column (x, y, taken, rowH);
            x += taken;
            left -= taken;
            return column;
        };

        row.caption = take (96.0f);
        row.number = take (46.0f);

        // The gain area is set aside before the history, which gets the remainder less a gap of up
        // to 8. In a row of 514, caption and number leave 372, the gain area takes 150 and the
        // history is 214 wide.
        const float ga = std::min (left, 150.0f);
        const float between = left - ga;
        row.history = {x, y, between - std::min (between, 8.0f), rowH};

        const float gaX = x + between;
        const float sliderRoom = std::min (ga, 88.0f);
        // The slider keeps its 88 by 14 size even where there is less room, centred on that room
        // and overhanging it. The drag scale in dB per pixel therefore stays the same at any card
        // width.
        row.slider = {gaX + (sliderRoom - 88.0f) / 2.0f, y + (rowH - 14.0f) / 2.0f, 88.0f, 14.0f};
        row.gainText = {gaX + sliderRoom + 6.0f, y, std::max (ga - sliderRoom - 6.0f, 0.0f), rowH};
    }

    return d;
}

OttCard::OttCard (const Palette* p, LiveSource source, juce::String slot)
    : LiveCard (p, std::move (source), std::move (slot)), depth (p), time (p), upward (p), downward (p), mix (p),
      input (p), output (p), lowSplit (p), highSplit (p), attack (p), release (p)
{
    depth.setup ("DEPTH", paramIdentifier ("Depth"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    time.setup ("TIME", paramIdentifier ("Time"), 0.0f, 1.0f, 0.5f, 1.0f, "", 1);
    upward.setup ("UPWARD", paramIdentifier ("Up"), 0.0f, 2.0f, 1.0f, 1.0f, "", 1);
    downward.setup ("DOWNWARD", paramIdentifier ("Down"), 0.0f, 2.0f, 1.0f, 1.0f, "", 1);
    mix.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    input.setup ("IN", paramIdentifier ("In"), -24.0f, 24.0f, 0.0f, 1.0f, " dB", 1);
    output.setup ("OUT", paramIdentifier ("Out"), -24.0f, 24.0f, 0.0f, 1.0f, " dB", 1);
    lowSplit.setup ("LOW SPLIT", paramIdentifier ("Lo"), 30.0f, 600.0f, 88.0f, 0.4f, " Hz", 0).useParameterSpec();
    highSplit.setup ("HIGH SPLIT", paramIdentifier ("Hi"), 600.0f, 12000.0f, 2500.0f, 0.4f, "", 1).useParameterSpec();
    highSplit.textFromValue = hzText;
    attack.setup ("ATTACK", paramIdentifier ("Atk"), 0.1f, 100.0f, 10.0f, 0.4f, " ms", 1);
    release.setup ("RELEASE", paramIdentifier ("Rel"), 10.0f, 1000.0f, 150.0f, 0.4f, " ms", 0);

    for (auto* knob : {&depth, &time, &upward, &downward, &mix})
        knob->textFromValue = percentText;

    // This shows every knob, ATTACK and RELEASE included; resized() then hides those two unless
    // the voicing calls for them.
    for (auto* knob : allKnobs())
        addAndMakeVisible (*knob);

    // Gives the holds their window and start values before the timer can bring in a first column.
    restartHolds();
    startLiveTimer();
}

OttCard::~OttCard() = default;

// Includes knobs the current voicing hides, so that they too get the slot's state and relevance
// and are up to date when they appear.
std::vector<Knob*> OttCard::allKnobs()
{
    return {&depth, &time, &upward, &downward, &mix, &input, &output, &lowSplit, &highSplit, &attack, &release};
}

// The knobs in grid order for the current voicing: eleven with ATTACK and RELEASE, otherwise nine.
std::vector<Knob*> OttCard::shownKnobs()
{
    if (voicingV8())
        return {&input, &depth, &time, &attack, &release, &upward, &downward, &lowSplit, &highSplit, &output, &mix};

    return {&input, &depth, &time, &upward, &downward, &lowSplit, &highSplit, &output, &mix};
}

// False without a tree; the validity test comes first so no record is read from an empty slot.
bool OttCard::voicingV8() const
{
    return slotState.isValid() && currentSlotRecord().params[v8Param] != 0.0f;
}

juce::Identifier OttCard::gainId (int band) const
{
    return paramIdentifier (gainIds[std::clamp (band, 0, ottBands - 1)]);
}

// The tree is stored before anything else because relevance, voicing and gains are read from it.
// The new slot may use the other voicing, hence the full layout and not just a repaint.
void OttCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);

    for (auto* knob : allKnobs())
        knob->setState (slotState);

    updateRelevance();
    resized();
    repaint();
}

void OttCard::updateRelevance()
{
    if (slotState.isValid())
        updateKnobRelevance (currentSlotRecord(), allKnobs());
}

float OttCard::bandGain (int band) const
{
    if (!slotState.isValid())
        return 0.0f;

    return paramValue (gainIds[std::clamp (band, 0, ottBands - 1)]);
}

// Does nothing without a tree. The thumb has no position of its own: painting reads the stored
// value back, so it shows the clamped and rounded gain.
void OttCard::setBandGain (int band, float db)
{
    if (!slotState.isValid())
        return;

    slotState.setProperty (gainId (band), ottStoredGain (db), undo::undoManagerForEdit (slotState));
    repaint (layout.display.toNearestInt());
}

void OttCard::resized()
{
    // Remembers which voicing this layout was made for; tick() compares it with the current one to
    // notice a switch.
    laidOutV8 = voicingV8();
    attack.setVisible (laidOutV8);
    release.setVisible (laidOutV8);

    auto area = getLocalBounds();
    const auto shown = shownKnobs();
    // Half the knob count, rounded up: 5 for nine knobs, 6 for eleven.
    layoutKnobGrid (area, shown, ((int) shown.size() + 1) / 2, 106);
    layoutDisplay (area.toFloat());
}

void OttCard::layoutDisplay (juce::Rectangle<float> space)
{
    layout = ottDisplayLayout (space);

    // The three rows have equal sizes, so row 0 stands in for all of them. Sizes of at least 1
    // keep the images from being empty on a collapsed card.
    const auto& history = layout.rows[0].history;
    const auto columns = std::max ((int) history.getWidth(), 1);
    const auto rows = std::max ((int) layout.rows[0].row.getHeight(), 1);

    for (auto& h : histories)
        h.setSize (columns, rows);

    framesPerColumn = ottFramesPerColumn (columns);
    // Held values are pixel rows of the old image height and would mean other levels in the new
    // one.
    restartHolds();
}

// A minimum over three columns holds peaks, because a smaller row is a louder level. The -1 cannot
// be mistaken for a pushed row, as ottHistoryRow gives 0 or more.
void OttCard::restartHolds() noexcept
{
    for (auto& hold : holds)
    {
        hold = SlidingMin{};
        hold.window = 3;
        hold.previous = -1;
        hold.current = -1;
    }
}

juce::Rectangle<float> OttCard::mainPlotArea()
{
    return layout.display;
}

std::vector<juce::Rectangle<float>> OttCard::resetAreas()
{
    return {layout.title};
}

juce::String OttCard::tipTextAt (juce::Point<float> point)
{
    for (const auto& row : layout.rows)
    {
        if (row.sliderZone().contains (point))
            return "Band GAIN after its up / down stage: drag sideways (shift for fine), double-click for 0 dB.";

        if (row.history.contains (point))
            return "This band's level over the last 4 seconds: what comes in (dim) and what goes out (light). The "
                   "dashed ticks are the band's down threshold and the floor of its upward window. The number is how "
                   "far the band is being moved: + lifted, - pressed down.";
    }

    return {};
}

// Returns the band, not the row: the top row is band 2, the bottom one band 0. Gives -1 away from
// the sliders.
int OttCard::bandAt (juce::Point<float> point) const noexcept
{
    for (int r = 0; r < ottBands; ++r)
        if (layout.rows[(size_t) r].sliderZone().contains (point))
            return ottBands - 1 - r;

    return -1;
}

void OttCard::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the voicing test, so a press that may not drag cannot carry on with an
    // earlier band.
    dragBand = -1;

    // The older voicing has no band gains of its own.
    if (voicingV8())
        return;

    dragBand = bandAt (e.position);
    // The gain at the press is the base for the whole drag; starting from the last stored value
    // instead would add up the rounding to tenths.
    if (dragBand >= 0)
        dragStartGain = bandGain (dragBand);
}

void OttCard::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand < 0)
        return;

    // In whole pixels, each worth about 0.41 dB on the 88 pixel slider, or 0.08 dB when fine.
    const auto dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const auto fine = e.mods.isShiftDown() || e.mods.isCtrlDown();
    setBandGain (dragBand, ottDragGain (dragStartGain, dx, layout.rows[0].slider.getWidth() / 2.0f, fine));
}

void OttCard::mouseUp (const juce::MouseEvent&)
{
    // The repaint returns the thumb from its lighter drag colour to the normal one.
    dragBand = -1;
    repaint (layout.display.toNearestInt());
}

void OttCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const auto band = bandAt (e.position); band >= 0)
        setBandGain (band, 0.0f);
}

// No work is done on a tick for which beginTick() hands back no time.
void OttCard::timerCallback()
{
    if (const auto now = beginTick())
        tick (*now);
}

// Layout is brought up to date before the pull, so new columns go into images of the right size.
// The pull pushes history columns through the callback; the lanes left in pulled then feed the
// movement readouts and meters.
void OttCard::tick (double nowMs)
{
    updateRelevance();

    // The voicing switch moves ATTACK and RELEASE in or out of the knob rows, whoever changed it.
    if (voicingV8() != laidOutV8)
    {
        resized();
        repaint();
    }

    const auto frames = pullFrom (live.module, [this] (const TapColumn& column) { pushHistoryColumns (column); });

    if (frames > 0)
    {
        for (int k = 0; k < ottBands; ++k)
            bandMovement[(size_t) k] = pulled[OttTap::bandGainLane + k];

        inMeter.update (levelDb (pulled[OttTap::inputPeakLane]), nowMs);
        outMeter.update (levelDb (pulled[OttTap::outputPeakLane]), nowMs);
    }
    else
    {
        // Without new frames the meters are fed -90 dB so they can fall, while the histories and
        // movement numbers stay as they were.
        inMeter.update (-90.0f, nowMs);
        outMeter.update (-90.0f, nowMs);

        // The count is never reset: once past the limit, every quiet tick with the IN meter down skips at once.
        if (++idleTicks > idleTickLimit && !(inMeter.shownDb > inMeter.floorDb))
            return;
    }

    repaint (layout.display.toNearestInt());
}

// Adds one column to every band's history: a grey area under the output level, then the input
// edge, then the brighter output edge over both.
void OttCard::pushHistoryColumns (const TapColumn& column)
{
    const auto grey = juce::Colour (0xFF9C9C9C);

    for (int k = 0; k < ottBands; ++k)
    {
        auto& scope = histories[(size_t) k];
        const auto height = scope.image.getHeight();
        // Two holds per band, input at 2k and output at 2k + 1; band 1 uses 2 and 3.
        auto& inHold = holds[(size_t) (2 * k)];
        auto& outHold = holds[(size_t) (2 * k + 1)];

        // Both pushes come before the spans are built, since those need the new held rows and each
        // hold's previous row.
        const auto heldIn = inHold.push (ottHistoryRow (column[OttTap::bandInputPeakLane + k], height));
        const auto heldOut = outHold.push (ottHistoryRow (column[OttTap::bandOutputPeakLane + k], height));

        ScopeSpans spans;
        ScopeSpan area;
        area.top = heldOut;
        area.bottom = height;
        area.fill = grey.withAlpha (0.32f).getARGB();
        area.fillEnd = grey.withAlpha (0.2f).getARGB();
        area.fillRows = height;
        spans.add (area);

        ScopeSpan in;
        in.top = heldIn;
        in.bottom = height;
        in.edge = 1;
        in.edgeColour = 0x6BB8B8B8;
        // Joins the edge to the previous column's held row, so a jump in level is drawn as a
        // connected line and not as loose dots.
        in.edgeTo = inHold.previous;
        spans.add (in);

        ScopeSpan out;
        out.top = heldOut;
        out.bottom = height;
        out.edge = 1;
        out.edgeColour = juce::Colour (0xFFD6D6D6).withAlpha (0.95f).getARGB();
        out.edgeTo = outHold.previous;
        spans.add (out);

        scope.pushColumn (spans);
    }

    ++columnsPushed;
}

void OttCard::paint (juce::Graphics& g)
{
    g.setFont (mono (11.0f));
    g.setColour (dimGrey);
    g.drawText ("BAND LEVEL", layout.title, juce::Justification::centredLeft, false);
    const auto& slider = layout.rows[0].slider;
    // Takes its x and width from the slider, so the caption stays above the sliders at any card
    // width.
    g.drawText (
        "GAIN",
        juce::Rectangle<float> (slider.getX(), layout.title.getY(), slider.getWidth(), layout.title.getHeight()),
        juce::Justification::centred, false);

    drawCachedPlate (plate, g, layout.display, 6.0f);

    const auto dimmed = voicingV8();
    // The layer covers the band rows alone; the plate and meters keep full strength. Begin and end
    // hang on the same stored flag, so they stay paired.
    if (dimmed)
        g.beginTransparencyLayer (voicingOpacity);

    for (int r = 0; r < ottBands; ++r)
        drawBandRow (g, r);

    if (dimmed)
        g.endTransparencyLayer();

    drawMeterColumn (g, layout.inMeter, inMeter, 3.0f, "IN", valueWhite, true);
    drawMeterColumn (g, layout.outMeter, outMeter, 3.0f, "OUT", valueWhite, true);
    paintPassThroughNote (g, layout.display);
}

void OttCard::drawBandRow (juce::Graphics& g, int row)
{
    const auto band = ottBands - 1 - row;
    const auto& r = layout.rows[(size_t) row];

    auto caption = r.caption;
    g.setColour (captionGrey);
    g.setFont (look::font (house::tokens::sectionHeading, 10.5f));
    // Cuts the name's 28 pixels off the local copy of the caption; the frequency range below is
    // drawn in what remains.
    g.drawText (ottBandName (band), caption.removeFromLeft (std::min (caption.getWidth(), 28.0f)),
                juce::Justification::centredLeft, false);

    const auto lo = paramValue ("Lo");
    const auto hi = paramValue ("Hi");
    g.setColour (dimGrey);
    g.setFont (mono (11.0f));
    g.drawText (ottBandRangeText (band, lo, hi), caption, juce::Justification::centredLeft, false);

    const auto moved = ottMovementText (bandMovement[(size_t) band]);
    g.setColour (moved.colour);
    g.setFont (mono (13.0f));
    g.drawText (moved.text, r.number, juce::Justification::centredLeft, false);

    const auto axis = historyAxis (r.history);
    drawDbGridLines (g, r.history.getX(), r.history.getRight(), axis, 12.0f, 24.0f);
    histories[(size_t) band].draw (g, r.history);

    const float dashes[] = {3.0f, 4.0f};
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    // Marks the down threshold and a level 12 dB under it. For the middle band these are -24 and
    // -36 dB, at 0.5 and 0.75 of the height, by the same mapping as the history's rows.
    for (const auto level : {ottDownThresholdDb (band), ottDownThresholdDb (band) - 12.0f})
    {
        const auto y = r.history.getY() + r.history.getHeight() * std::clamp (-level / -historyBottomDb, 0.0f, 1.0f);
        g.drawDashedLine ({r.history.getX(), y, r.history.getRight(), y}, dashes, 2, 1.0f);
    }

    drawGainSlider (g, row, band);
}

// Paints from the back forwards: track, shaded ends, bar from the centre, centre line, thumb, then
// the text. The row gives the position and the band gives the value.
void OttCard::drawGainSlider (juce::Graphics& g, int row, int band)
{
    const auto& r = layout.rows[(size_t) row];
    const auto s = r.slider;
    const auto half = s.getWidth() / 2.0f;
    const auto cx = s.getX() + half;
    const auto gain = bandGain (band);
    const auto shades = look::accentShades (palette->ice);

    g.setColour (juce::Colour (0xFF040507));
    g.fillRoundedRectangle (s, 3.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x17));
    g.drawRoundedRectangle (s.getX() + 0.5f, s.getY() + 0.5f, std::max (s.getWidth() - 1.0f, 0.0f),
                            std::max (s.getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);

    // Beyond 12 dB of an 18 dB half scale lies outside the GAIN's range.
    const auto a = cx - half * 2.0f / 3.0f, c = cx + half * 2.0f / 3.0f;
    // Shading stays a pixel inside the track's outline; with a half width of 44 each end zone is
    // 14.67 wide, of which 12.67 is filled.
    const auto zoneH = std::max (s.getHeight() - 2.0f, 0.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillRect (juce::Rectangle<float> (std::min (a, s.getX()) + 1.0f, s.getY() + 1.0f,
                                        std::max (std::max (a - s.getX(), 0.0f) - 2.0f, 0.0f), zoneH));
    g.fillRect (juce::Rectangle<float> (c + 1.0f, s.getY() + 1.0f,
                                        std::max (std::max (s.getRight() - c, 0.0f) - 2.0f, 0.0f), zoneH));

    // Clamped so the thumb's centre stays on the track whatever the tree holds. A gain of +6 dB
    // puts it a third of the half width, 14.67 pixels, right of the centre.
    const auto p = cx + std::clamp (gain / sliderScaleDb, -1.0f, 1.0f) * half;
    if (std::abs (gain) > 0.05f)
    {
        g.setColour (shades.base.withAlpha ((juce::uint8) 0x59));
        // Ordering the two ends lets the bar grow left for a cut and right for a boost without a
        // negative width.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (p, cx), s.getY() + 2.0f, std::max (p, cx),
                                                                s.getBottom() - 2.0f));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x17));
    // Rounded to a whole pixel so the one-pixel line is not smeared over two.
    g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (cx), s.getY(), 1.0f, s.getHeight()));

    g.setColour (dragBand == band ? shades.light : shades.base);
    g.fillRoundedRectangle (juce::Rectangle<float> (p - 1.5f, s.getY() - 2.0f, 3.0f, s.getHeight() + 4.0f), 1.5f);

    const auto text = ottGainText (gain);
    g.setColour (text.colour);
    g.setFont (mono (11.0f));
    g.drawText (text.text, r.gainText, juce::Justification::centredLeft, false);
}

} // namespace kolvaray::ui
