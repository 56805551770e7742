/*
 * Turns stereo tap values into two displays: a three-row stereo image, and a wet level scope with
 * a meter and a held peak. For the first, updateStereoImage smooths the measurements into a
 * StereoImage, and paintStereoImage draws the rows that stereoImageView derives from it. For the
 * second, layoutWetPeakArea comes first because it sizes the scope image that pushWetColumn and
 * wetFramesPerColumn measure against. updateWetPeak then feeds the meter and the held peak, and
 * paintWetPeakArea draws it all. The caller owns both states and passes them in.
 */
#include "ui/cards/space/SpaceReadouts.h"

#include "ui/cards/LiveSnapshot.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardPlates.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr juce::uint32 bright = 0xFFF2F4F7;
    constexpr juce::uint32 dimGrey = 0xFF949DAB;
    constexpr juce::uint32 barGrey = 0xB89C9C9C;
    constexpr juce::uint32 warnRed = 0xFFE4595B;
    constexpr float tiny = 1e-12f;

    // Moves value the fraction k of the way to target: 0 leaves it where it is, 1 lands on the
    // target.
    float approach (float value, float target, float k) noexcept
    {
        return value + (target - value) * k;
    }

    juce::Font readoutFont (float height)
    {
        return look::font (house::tokens::readout, height);
    }

    // The scope's rows: +3 dB at the top to -60 dB at the bottom.
    int wetRow (float levelDbValue, int height) noexcept
    {
        // The range is 63 dB, so at a height of 126 a level of -18 dB lands on row 42. Louder than
        // +3 dB stays on row 0, and -60 dB or less gives height itself, one past the last row.
        return (int) std::lround ((float) height * std::clamp ((3.0f - levelDbValue) / 63.0f, 0.0f, 1.0f));
    }

    juce::String balanceText (float db)
    {
        // Under half a dB either way reads as centred. Negative means the left is louder: -3.2
        // gives "L 3.2 dB".
        if (std::abs (db) < 0.5f)
            return "C";

        return juce::String (db < 0.0f ? "L " : "R ") + juce::String (std::abs (db), 1) + " dB";
    }
} // namespace

// The width is the RMS of the side signal over that of the mid, worked out from the channel
// energies and their cross sum alone. Equal channels (1, 1, 1) give 0, unrelated ones (1, 1, 0)
// give 1. With almost no mid the ratio would blow up, so 4 stands for pure side and 0 for silence.
// Rounding can push side just below zero, hence the clamp before the root.
float stereoWidthFromEnergies (float ll, float rr, float lr) noexcept
{
    const auto side = (ll + rr - 2.0f * lr) / 4.0f;
    const auto mid = (ll + rr + 2.0f * lr) / 4.0f;

    if (!(mid > tiny))
        return side > tiny ? 4.0f : 0.0f;

    return std::sqrt (std::max (side, 0.0f) / mid);
}

void updateStereoImage (StereoImage& image, const StereoFold& t, int framesRead, double dt) noexcept
{
    const auto ll = t[StereoTap::outputLeftEnergy];
    const auto rr = t[StereoTap::outputRightEnergy];
    const auto lr = t[StereoTap::outputCrossEnergy];

    // Without new frames, or in silence, the last values stay as they are rather than drifting.
    // The negated test also turns away a NaN sum.
    if (framesRead <= 0 || !(ll + rr > tiny))
        return;

    // The smoothing has a time constant of 0.25 s whatever the update rate: a dt of 0.05 s gives k
    // of about 0.18. The first measurement is taken whole, so the display doesn't glide up from
    // the defaults.
    const auto k = image.primed ? (float) (1.0 - std::exp (-4.0 * dt)) : 1.0f;

    image.heardWidth = approach (image.heardWidth, stereoWidthFromEnergies (ll, rr, lr), k);

    const auto inL = t[StereoTap::inputLeftEnergy];
    const auto inR = t[StereoTap::inputRightEnergy];
    // With a silent input, as while a tail rings out, the input width heads for the heard width.
    // That one has to be updated first, as it is above.
    const auto inputTarget =
        inL + inR > tiny ? stereoWidthFromEnergies (inL, inR, t[StereoTap::inputCrossEnergy]) : image.heardWidth;
    image.inputWidth = approach (image.inputWidth, inputTarget, k);

    const auto g = std::sqrt (std::max (ll, 0.0f) * std::max (rr, 0.0f));
    // The cross energy over the geometric mean of the two energies: 4, 1 and -1 give -0.5. A
    // silent channel leaves nothing to compare and counts as 1; the clamp catches rounding beyond
    // the range.
    const auto c = g > tiny ? std::clamp (lr / g, -1.0f, 1.0f) : 1.0f;
    image.correlation = approach (image.correlation, c, k);

    const auto n = (float) framesRead;
    // The frame count cancels out of the ratio, but it matters for the floor, which keeps the
    // division and the logarithm finite when one channel is silent. Twice the level on the right
    // gives about +6 dB.
    const auto rmsL = std::max (std::sqrt (std::max (ll, 0.0f) / n), 1e-6f);
    const auto rmsR = std::max (std::sqrt (std::max (rr, 0.0f) / n), 1e-6f);
    const auto b = std::clamp (20.0f * std::log10 (rmsR / rmsL), -24.0f, 24.0f);
    image.balanceDb = approach (image.balanceDb, b, k);

    image.primed = true;
}

// Builds geometry, texts and colours without drawing. Until the image is primed the values read
// "--" and no fills are set, while the tracks and centre lines are already in place.
std::array<ReadoutRow, 3> stereoImageView (juce::Rectangle<float> area, const StereoImage& image)
{
    std::array<ReadoutRow, 3> rows;

    const auto x0 = area.getX() + 10.0f;
    const auto w = std::max (area.getWidth() - 20.0f, 0.0f);
    const auto h = std::max (area.getHeight() - 16.0f, 0.0f);
    auto top = area.getY() + 8.0f;
    auto left = h;

    for (auto& row : rows)
    {
        // Each row gets a third of the height, with 15 px for its text and up to 14 px for its
        // bar. An area 136 high leaves 120, so rows of 40, and each bar starts 20.5 px below its
        // row's top.
        const auto r = std::min (left, h / 3.0f);
        const auto l = std::min (r, 15.0f);
        // A very low area leaves no room for the bar: it shrinks to nothing rather than below.
        const auto b = std::max (std::min (r - l - 4.0f, 14.0f), 0.0f);
        row.bar = {x0, top + l + std::max (r - l - b, 0.0f) / 2.0f, w, b};
        top += r;
        left -= r;
    }

    // The length a fill can have, with 1.5 px kept free at each end of the track.
    const auto f = std::max (w - 3.0f, 0.0f);
    const auto primed = image.primed;

    // Grows a fill from the centre towards either side for an amount of -1..1. With f = 97 and a
    // bar at x 0 the centre is 50, and -0.5 fills 25.75..50; taking the smaller end and the
    // absolute length keeps the rectangle's width positive.
    auto centreBar = [f] (ReadoutRow& row, float amount, juce::uint32 colour)
    {
        const auto& bar = row.bar;
        const auto bh = std::max (bar.getHeight() - 3.0f, 0.0f);
        const auto cx = bar.getX() + 1.5f + f / 2.0f;
        const auto e = cx + amount * f / 2.0f;
        row.fill = {std::min (cx, e), bar.getY() + 1.5f, std::abs (e - cx), bh};
        row.fillColour = colour;
    };

    auto centreLine = [f] (ReadoutRow& row)
    {
        const auto cx = row.bar.getX() + 1.5f + f / 2.0f;
        row.mark = {cx - 0.5f, row.bar.getY(), 1.0f, row.bar.getHeight()};
        row.markColour = 0x2EFFFFFF;
    };

    auto& width = rows[0];
    width.label = "WIDTH HEARD";
    // The text can go past the bar: a width of 1.3 reads "130%" while the fill stops at its full
    // length.
    width.value = primed ? juce::String ((int) std::lround (std::clamp (image.heardWidth * 100.0f, 0.0f, 999.0f))) + "%"
                         : juce::String ("--");

    if (primed)
    {
        const auto& bar = width.bar;
        const auto bh = std::max (bar.getHeight() - 3.0f, 0.0f);
        width.fill = {bar.getX() + 1.5f, bar.getY() + 1.5f, f * std::clamp (image.heardWidth, 0.0f, 1.0f), bh};
        width.fillColour = barGrey;
        // A 1 px line at the input's width over the fill of the heard width, so the distance
        // between them shows how much the stereo width changed. The half pixel off centres the
        // line on its value.
        width.mark = {bar.getX() + 1.5f + f * std::clamp (image.inputWidth, 0.0f, 1.0f) - 0.5f, bar.getY(), 1.0f,
                      bar.getHeight()};
        width.markColour = 0xFFD6D6D6;
    }

    auto& corr = rows[1];
    corr.label = "CORR";
    corr.value =
        primed ? (image.correlation >= 0.0f ? "+" : "") + juce::String (image.correlation, 2) : juce::String ("--");
    // The text turns red later than the bar: at -0.05 the fill below is already red while the
    // number stays bright, so small swings around zero don't flash it.
    corr.valueColour = primed && image.correlation < -0.1f ? warnRed : bright;

    if (primed)
        centreBar (corr, image.correlation, image.correlation < 0.0f ? 0xCCE4595B : barGrey);
    centreLine (corr);

    auto& balance = rows[2];
    balance.label = "BALANCE";
    balance.value = primed ? balanceText (image.balanceDb) : juce::String ("--");

    if (primed)
        centreBar (balance, std::clamp (image.balanceDb / 12.0f, -1.0f, 1.0f), barGrey);
    centreLine (balance);

    return rows;
}

void drawReadoutTrack (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0xD907080B));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (0x29FFFFFF));
    // Inset by half a pixel so that the 1 px outline lies inside the track's edge.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                            std::max (r.getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);
}

void drawReadoutRow (juce::Graphics& g, juce::Rectangle<float> bar, const juce::String& label,
                     const juce::String& value, juce::Colour valueColour)
{
    // The text line is placed from the bar upwards and ends 1 px above it, so the caller has to
    // leave 15 px free there, as stereoImageView does in its rows.
    const juce::Rectangle<float> line (bar.getX(), bar.getY() - 15.0f, bar.getWidth(), 14.0f);

    g.setFont (readoutFont (11.0f));
    g.setColour (juce::Colour (dimGrey));
    g.drawText (label, line, juce::Justification::centredLeft, true);

    g.setFont (readoutFont (11.5f));
    g.setColour (valueColour);
    g.drawText (value, line, juce::Justification::centredRight, true);
}

void paintStereoImage (juce::Graphics& g, juce::Rectangle<float> area, const StereoImage& image)
{
    for (const auto& row : stereoImageView (area, image))
    {
        drawReadoutTrack (g, row.bar);
        drawReadoutRow (g, row.bar, row.label, row.value, juce::Colour (row.valueColour));

        if (!row.fill.isEmpty())
        {
            g.setColour (juce::Colour (row.fillColour));
            g.fillRect (row.fill);
        }

        // Drawn after the fill, which would otherwise cover the mark.
        if (!row.mark.isEmpty())
        {
            g.setColour (juce::Colour (row.markColour));
            g.fillRect (row.mark);
        }
    }
}

juce::String formatPeakDb (float db)
{
    // Written as a negated comparison so that NaN reads "-inf" too.
    if (!(db > -89.0f))
        return "-inf";

    return (db > 0.0f ? "+" : "") + juce::String (db, 1);
}

WetPeakArea::WetPeakArea() : ballistics{-60.0f, 0.0f, 1e9f, -60.0f, -60.0f, -1.0, 0.0} {}

// The readout strip and the caption line are cut from the height first, then the meter, labels and
// gaps from the width, and the plot gets what is left. Bounds of 200 x 120 at the origin give a
// plot 134 x 70 at (40, 6), the meter at x 180 and the readout at (42, 92). Below 150 px of inner
// width the readout keeps its size and overhangs both sides equally.
void layoutWetPeakArea (WetPeakArea& area, juce::Rectangle<float> bounds)
{
    const auto x1 = bounds.getX() + 8.0f;
    const auto y1 = bounds.getY() + 6.0f;
    const auto w = std::max (bounds.getWidth() - 16.0f, 0.0f);
    const auto h = std::max (bounds.getHeight() - 12.0f, 0.0f);

    const auto strip = std::min (h, 24.0f);
    const auto readoutSpan = std::min (w, 150.0f);
    area.readoutArea = {x1 + w - readoutSpan + (readoutSpan - 150.0f) / 2.0f, y1 + h - strip + (strip - 20.0f) / 2.0f,
                        150.0f, 20.0f};

    const auto caption = std::min (h - strip, 14.0f);
    const auto plotHeight = std::max (h - strip - caption, 0.0f);

    auto rest = w;
    const auto meterWidth = std::min (rest, 12.0f);
    rest -= meterWidth;
    rest -= std::min (rest, 6.0f);
    const auto labelWidth = std::min (rest, 28.0f);
    rest -= labelWidth;
    const auto labelGap = std::min (rest, 4.0f);
    rest -= labelGap;

    area.meterArea = {x1 + w - meterWidth, y1, meterWidth, plotHeight};
    area.labelArea = {x1, y1, labelWidth, plotHeight};
    area.plotArea = {x1 + labelWidth + labelGap, y1, rest, plotHeight};

    // The scope gets at least one pixel each way, even when the plot area is empty.
    area.scope.setSize (std::max (1, (int) area.plotArea.getWidth()), std::max (1, (int) area.plotArea.getHeight()));
}

// An image 134 px wide takes about 7.5 frames per column. A column never stands for less than one
// frame, so an image 1500 px wide covers 6 s instead.
float wetFramesPerColumn (const WetPeakArea& area) noexcept
{
    // 4 s of 4 ms frames across the image.
    return std::max (999.99994f / (float) std::max (1, area.scope.image.getWidth()), 1.0f);
}

// Both spans reach from their level's row down to the bottom of the image, the output's first and
// the wet level's second. The output counts with the louder of its two channels. At -60 dB or less
// a span starts at imageHeight and is empty.
ScopeSpans wetColumnSpans (const StereoFold& column, int imageHeight) noexcept
{
    const auto outDb = levelDb (std::max (column[StereoTap::outputPeakLeft], column[StereoTap::outputPeakRight]));
    const auto wetDb = levelDb (column[StereoTap::moduleLevel]);

    ScopeSpans spans;
    spans.add ({wetRow (outDb, imageHeight), imageHeight, 0xE63C3C3C, 1, 0xD9B8B8B8, 0, 0, -1, 0});
    spans.add ({wetRow (wetDb, imageHeight), imageHeight, 0x859C9C9C, 1, 0xE6D6D6D6, 0, 0, -1, 0});
    return spans;
}

void pushWetColumn (WetPeakArea& area, const StereoFold& column)
{
    const auto height = area.scope.image.isValid() ? area.scope.image.getHeight() : 0;
    area.scope.pushColumn (wetColumnSpans (column, height));
}

// Without frames the meter is fed -90 dB, the held peak stays, and the result is what the
// ballistics report. With frames the held peak can only rise, and the result is true whatever the
// ballistics say.
bool updateWetPeak (WetPeakArea& area, const StereoFold& pulled, bool framesRead, double nowMs) noexcept
{
    if (!framesRead)
        return area.ballistics.update (-90.0f, nowMs);

    const auto level = levelDb (pulled[StereoTap::moduleLevel]);
    area.ballistics.update (level, nowMs);
    area.peakHold = std::max (area.peakHold, level);
    return true;
}

WetPeakReadout wetPeakReadout (const WetPeakArea& area)
{
    // The margin of 0.05 dB keeps a peak sitting on the floor, as after resetWetPeak, at "-inf".
    // Exactly 0 dB is still bright; red starts above it.
    if (!(area.peakHold > area.peakFloor + 0.05f))
        return {"-inf", bright};

    return {formatPeakDb (area.peakHold) + " dB", area.peakHold > 0.0f ? warnRed : bright};
}

// Clears the number alone: the meter's ballistics, with their own hold, carry on.
void resetWetPeak (WetPeakArea& area) noexcept
{
    area.peakHold = area.peakFloor;
}

void paintWetPeakArea (WetPeakArea& area, juce::Graphics& g)
{
    const auto& plot = area.plotArea;
    // The same +3..-60 dB range as wetRow uses; the two have to change together, or the grid and
    // labels no longer match the scope's columns.
    const DbAxis axis{3.0f, -60.0f, plot.getY(), plot.getBottom(), 0.0f, 1e9f};

    drawDbGridLines (g, plot.getX(), plot.getRight(), axis, 6.0f, 12.0f);
    area.scope.draw (g, plot);
    drawDbScaleLabels (g, area.labelArea, axis, 12.0f, juce::Colour (dimGrey), juce::Justification::right, 13.0f, {});

    const auto& meter = area.ballistics;
    const auto& strip = area.meterArea;

    // A meter with a curve gets an axis of its own, 1.5 px inside the strip, that carries the
    // curve and knee. Without one the plain bar is drawn.
    if (meter.curve > 0.0f)
    {
        const auto top = strip.getY() + 1.5f;
        const DbAxis bar{3.0f,        meter.floorDb, top, top + std::max (strip.getHeight() - 3.0f, 0.0f),
                         meter.curve, meter.kneeDb};
        drawMeterBarOnAxis (g, strip, meter.shownDb, meter.holdDb, meter.floorDb, 3.0f, bar, bar);
    }
    else
    {
        drawMeterBar (g, strip, meter.shownDb, meter.holdDb, -60.0f, 3.0f, {meter.floorDb, 3.0f},
                      {meter.floorDb, 3.0f});
    }

    g.setFont (readoutFont (11.0f));
    g.setColour (juce::Colour (dimGrey));
    // The text box reaches 6 px past the strip on each side, as 12 px is narrow for the word, and
    // fits the 14 px caption line that the layout keeps below the plot.
    g.drawText ("WET",
                juce::Rectangle<float> (strip.getX() - 6.0f, plot.getBottom() + 2.0f,
                                        std::max (strip.getWidth() + 12.0f, 0.0f), 12.0f),
                juce::Justification::centred, true);

    const auto readout = wetPeakReadout (area);
    drawPlotFrame (g, area.readoutArea, "WET PK", readout.text, juce::Colour (readout.colour), false);
}

} // namespace kolvaray::ui
