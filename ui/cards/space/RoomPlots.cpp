/*
 * Turns the room settings into two plots, a level-against-time response and a
 * decay-against-frequency curve, with their axes, handles and readouts. The free functions hold
 * the mapping between values and pixels, the steps and the label texts, and RoomCard's methods
 * draw with them. A paint reads the parameters, derives the tuning, settles the time span and
 * fills roomCore; the later drawing uses these results, so that order matters. Both plots go
 * through image caches, while markers, crosshairs and readouts are drawn anew over them, so a
 * hover change needs no new plot image.
 */
#include "ui/cards/space/RoomPlots.h"
#include "dsp/base/DspMath.h"

#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/ReverbPlotKit.h"
#include "ui/cards/space/RoomCard.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <complex>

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

    // Takes an opacity from 0 to 1 and rounds it to the nearest 8-bit alpha: 0.063 becomes 16.
    juce::Colour whiteAt (float fraction)
    {
        return juce::Colours::white.withAlpha ((juce::uint8) std::lround (fraction * 255.0f));
    }

    // Linear gain to dB. Zero and tiny gains give -200 instead of minus infinity, far below the
    // -48 dB floor of the response plot, so the callers' level tests drop them.
    float levelOf (float gain) noexcept
    {
        return gain > 1e-6f ? 20.0f * std::log10 (gain) : -200.0f;
    }

    // Labels along an axis: kept at least 40 px right of the last one and 16 px left of the plot's right edge.
    template <class XOf> std::vector<float> spacedLabels (juce::Rectangle<float> plot, float step, float end, XOf x)
    {
        std::vector<float> kept;
        // Starting at the left edge holds the first label back by 40 px as well. With ticks 25 px
        // apart, those at 50 and 100 px are kept and those at 25 and 75 are dropped.
        auto last = plot.getX();

        // Counting from 1 leaves the origin without a label. A zero step yields no labels, and the
        // cap on k bounds the loop when the step is tiny against the end.
        for (int k = 1; step > 0.0f && (float) k * step <= end && k < 400; ++k)
        {
            const auto value = (float) k * step;
            const auto at = x (value);
            if (at - last >= 40.0f && plot.getRight() - at >= 16.0f)
            {
                kept.push_back (value);
                last = at;
            }
        }

        return kept;
    }

} // namespace

juce::String formatFreqCompact (float f)
{
    return formatFrequency (
        f, {.hertzSuffix = "", .kiloSuffix = "k", .decimals = 1, .decimalsFrom10k = 1, .singlePrecision = true});
}

// Logarithmic axis from 20 Hz to 20 kHz, a ratio of 1000, hence the divisor. 1 kHz lies at log 50
// / log 1000, about 57% across; frequencies outside the range stick to the edges.
float freqToX (juce::Rectangle<float> plot, float f) noexcept
{
    return plot.getX() + plot.getWidth() * std::log (std::clamp (f, 20.0f, 20000.0f) / 20.0f) / std::log (1000.0f);
}

// Inverse of freqToX within the plot: the middle gives 20 * sqrt(1000), about 632 Hz. The width
// floor of 1 avoids a division by zero before the card has a layout.
float xToFreq (juce::Rectangle<float> plot, float x) noexcept
{
    return 20.0f * std::pow (1000.0f, std::clamp ((x - plot.getX()) / std::max (plot.getWidth(), 1.0f), 0.0f, 1.0f));
}

// Ratio 0 is the bottom edge and 2.2 the top, so the highest grid line, 2.0, still has room above
// it. Ratio 1 lies about 45% of the way up.
float roomRatioY (juce::Rectangle<float> plot, float ratio) noexcept
{
    return plot.getBottom() - plot.getHeight() * std::clamp (ratio / 2.2f, 0.0f, 1.0f);
}

// Decay time in seconds at f, averaged over the lines. It reads whatever core holds, so
// computeRoomDecay must have filled it for the current settings first.
float roomDecayAt (const RoomCore& core, float f) noexcept
{
    // The negative angle makes z a delay of one sample at f, the same convention shelfResponsePath
    // uses for its z1.
    const auto w = -twoPi * (double) f / core.sampleRate;
    const std::complex<double> z (std::cos (w), std::sin (w));
    double sum = 0.0;

    for (int k = 0; k < RoomCore::numLines; ++k)
    {
        // The clamp keeps the logarithm finite and nonzero: a gain of 0 has no logarithm, and a
        // gain of 1 would divide by zero.
        const auto g = std::clamp (std::abs (RoomModel::responseAt (core, k, z)), 1e-9, 0.999999);
        // Time to fall 60 dB when each trip round the loop multiplies the level by g. A
        // 4800-sample loop at 48 kHz lasts 0.1 s; losing 3 dB a trip it needs 20 trips, so 2 s.
        sum += -3.0 * (double) core.loopLength[k] / (core.sampleRate * std::log10 (g));
    }

    return (float) (sum / RoomCore::numLines);
}

// The time axis length in ms, long enough for the farther distance marker and for the later of
// tail start and last reflection, each with headroom. With 8.6 m and 40 ms: 8.6 / 0.343 * 1.15 is
// about 29, 40 * 1.3 is 52, plus 20 gives 72 ms.
float roomResponseSpan (const RoomParams& p, const RoomTankState& t) noexcept
{
    const auto travel = std::max (t[RoomTankState::cubeRootVolume], p.dist) / metresPerMs * 1.15f;
    const auto echoes = std::max (t[RoomTankState::latePreDelayMs], t[RoomTankState::latestReflectionMs]) * 1.3f;
    return std::clamp (std::max (travel, echoes) + 20.0f, 60.0f, 360.0f);
}

// Times past the span land on the right edge, and negative ones on the left, so nothing drawn at
// this x leaves the plot sideways.
float roomTimeToX (juce::Rectangle<float> plot, float ms, float spanMs) noexcept
{
    return plot.getX() + plot.getWidth() * std::clamp (ms / std::max (spanMs, 1e-3f), 0.0f, 1.0f);
}

float roomTimeStep (float spanMs) noexcept
{
    return spanMs > 200.0f ? 50.0f : spanMs > 90.0f ? 20.0f : 10.0f;
}

// Chosen from the distance sound covers in the span: 150 ms is about 51 m, which gives steps of 10
// m.
float roomMetresStep (float spanMs) noexcept
{
    const auto metres = spanMs * metresPerMs;
    return metres > 60.0f ? 20.0f : metres > 25.0f ? 10.0f : 5.0f;
}

std::vector<float> roomTimeLabels (juce::Rectangle<float> plot, float spanMs)
{
    return spacedLabels (plot, roomTimeStep (spanMs), spanMs + 0.01f,
                         [&] (float ms) { return roomTimeToX (plot, ms, spanMs); });
}

std::vector<float> roomMetresLabels (juce::Rectangle<float> plot, float spanMs)
{
    // Compared in time, as the axis runs: m / 0.343 <= span.
    std::vector<float> kept;
    for (const auto m : spacedLabels (plot, roomMetresStep (spanMs), spanMs * metresPerMs * 1.0001f,
                                      [&] (float metres) { return roomTimeToX (plot, metres / metresPerMs, spanMs); }))
        if (m / metresPerMs <= spanMs)
            kept.push_back (m);

    return kept;
}

juce::String roomRatioLabel (float rt60, float ratio)
{
    const auto seconds = rt60 * ratio;
    return seconds < 10.0f ? juce::String (seconds, 1) : juce::String (seconds);
}

juce::String roomDirectText (float directGain)
{
    if (directGain <= 0.0f)
        return "OFF";

    return juce::String (directGain > 1e-6f ? 20.0f * std::log10 (directGain) : -200.0f, 1) + " dB";
}

juce::Rectangle<float> distanceChipRect (juce::Rectangle<float> plot, juce::Rectangle<float> metresAxis, float x,
                                         float chipWidth, juce::Rectangle<float> avoid) noexcept
{
    // The chip may overhang the plot by 6 px on either side, so a marker at the very edge can keep
    // its label nearly centred.
    const juce::Rectangle<float> bounds (plot.getX() - 6.0f, metresAxis.getY(),
                                         std::max (plot.getWidth() + 12.0f, 0.0f), metresAxis.getHeight());
    auto chip = fitRectInside ({x - chipWidth / 2.0f, metresAxis.getY(), chipWidth, metresAxis.getHeight()}, bounds);

    // An empty avoid rectangle means there is nothing to dodge, as for the first marker drawn.
    if (avoid.getWidth() > 0.0f && avoid.getHeight() > 0.0f && avoid.intersects (chip))
    {
        // Tries the right side first, then the left. With bounds ending at 306 and avoid spanning
        // 200 to 250, a 60 px chip at 254 would end at 314, so it moves to 136.
        chip.setX (avoid.getRight() + 4.0f);
        if (chip.getRight() > bounds.getRight())
            chip.setX (avoid.getX() - 4.0f - chip.getWidth());
        chip = fitRectInside (chip, bounds);
    }

    return chip;
}

// The label goes on the side facing the middle of the plot, which keeps it inside near the left
// and right edges. Either way it starts 8 px from the centre, clear of the 6 px ring radius, and
// its box ends 6 px above the centre.
CrosshairLabel crosshairLabel (juce::Rectangle<float> plot, juce::Point<float> centre) noexcept
{
    if (centre.x <= plot.getCentreX())
        return {{centre.x + 8.0f, centre.y - 18.0f, 24.0f, 12.0f}, juce::Justification::centredLeft};

    return {{centre.x - 32.0f, centre.y - 18.0f, 24.0f, 12.0f}, juce::Justification::centredRight};
}

// 0 dB is the top edge and -24 dB the bottom, so -6 dB lies a quarter of the way down. Boosts
// stick to the top.
float shelfLevelY (juce::Rectangle<float> plot, float db) noexcept
{
    return plot.getY() + plot.getHeight() * std::clamp (db / -24.0f, 0.0f, 1.0f);
}

// Traces the magnitude of the designed filter at 65 evenly spaced x positions, which are
// logarithmically spaced frequencies.
juce::Path shelfResponsePath (juce::Rectangle<float> plot, float shelfHz, float gainDb)
{
    // At -100 dB or less the shelf gain becomes exactly 0. The 48000 here must match the rate in
    // the angle below, or the curve would shift along the frequency axis.
    const auto c = designRbjShelf (true, 48000.0, shelfHz, gainDb <= -100.0f ? 0.0 : std::pow (10.0, gainDb / 20.0));

    juce::Path path;
    for (int i = 0; i <= 64; ++i)
    {
        const auto x = plot.getX() + (float) i * plot.getWidth() / 64.0f;
        const auto w = -twoPi * (double) xToFreq (plot, x) / 48000.0;
        const std::complex<double> z1 (std::cos (w), std::sin (w));
        // The coefficients are used as b0, b1, b2, a1, a2 with a0 taken as 1.
        const auto h = std::abs ((c[0] + c[1] * z1 + c[2] * z1 * z1) / (1.0 + c[3] * z1 + c[4] * z1 * z1));
        // A full cut can reach magnitude 0, whose logarithm is not finite; the -100 floor keeps
        // such a point valid and shelfLevelY then puts it on the bottom edge.
        const auto level = h > 0.0 ? std::max (20.0 * std::log10 (h), -100.0) : -100.0;
        const juce::Point<float> point (x, shelfLevelY (plot, (float) level));

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    return path;
}

// A distance equal to the room side still counts as inside; beyond it the marker changes to a
// fixed yellow.
juce::Colour distanceMarkerColour (float distance, float roomSide, juce::Colour light) noexcept
{
    return distance <= roomSide ? light : juce::Colour (0xFFE4C65B);
}

// The pre-delay shown is the one the tuning arrived at, not the raw parameter. The values fill
// RoomReadouts by position, so their order must follow its fields.
RoomReadouts roomReadouts (const RoomParams& p, const RoomTankState& t)
{
    return {roomDirectText (t[RoomTankState::directGain]),
            juce::String ((int) std::lround (t[RoomTankState::latePreDelayMs])) + " ms",
            juce::String (p.rt60, 2) + " s", formatFreqCompact (p.lfHz) + " x" + juce::String (p.lfRatio, 2),
            formatFreqCompact (p.hfHz) + " x" + juce::String (p.hfRatio, 2)};
}

// ---------------------------------------------------------------------------------------------------------------
// The room card's paint.

void RoomCard::renderResponse (juce::Graphics& g, const RoomParams& p, const RoomTankState& t, juce::Colour light) const
{
    const auto& plot = responsePlotArea;
    const auto span = responseSpanMs;
    auto x = [&] (float ms) { return roomTimeToX (plot, ms, span); };
    const DbAxis axis{0.0f, -48.0f, plot.getY(), plot.getBottom(), 0.0f, 1e9f};
    auto y = [&] (float db) { return dbToPixel (axis, db); };

    drawDbGridLines (g, plot.getX(), plot.getRight(), axis, 6.0f, 12.0f);
    drawDbScaleLabels (g, responseLabelArea, axis, 12.0f, juce::Colour (dimGrey), juce::Justification::right, 13.0f,
                       {});

    const auto step = roomTimeStep (span);
    // The small slack keeps a grid line that falls exactly on the end of the span despite
    // rounding. The line at time 0 is brighter.
    for (int k = 0; (float) k * step <= span + 0.01f; ++k)
    {
        g.setColour (whiteAt (k == 0 ? 0.144f : 0.063f));
        g.fillRect ((float) std::lround (x ((float) k * step)), plot.getY(), 1.0f, plot.getHeight());
    }

    g.setFont (monoFont());
    g.setColour (juce::Colour (dimGrey));
    for (const auto ms : roomTimeLabels (plot, span))
        g.drawText (juce::String ((int) std::lround (ms)),
                    juce::Rectangle<float> (x (ms) - 20.0f, timeAxisArea.getY(), 40.0f, timeAxisArea.getHeight()),
                    juce::Justification::centred, true);

    for (const auto m : roomMetresLabels (plot, span))
        g.drawText (juce::String ((int) m) + " m",
                    juce::Rectangle<float> (x (m / metresPerMs) - 20.0f, metresAxisArea.getY(), 40.0f,
                                            metresAxisArea.getHeight()),
                    juce::Justification::centred, true);

    const auto tailStart = t[RoomTankState::latePreDelayMs];
    const auto l0 = levelOf (t[RoomTankState::lateGain]);

    if (l0 > -48.0f)
        drawCurveSweep (g, {x (tailStart), plot.getBottom()}, plot.getBottomRight(), 64,
                        [&] (int i)
                        {
                            const auto ms = tailStart + (span - tailStart) * (float) i / 64.0f;
                            // A straight line in dB, falling 60 dB per decay time: at 1 s, a tail
                            // starting at -12 dB reads -18 dB 100 ms later.
                            return juce::Point<float> (x (ms), y (l0 - (ms - tailStart) * 60.0f / (p.rt60 * 1000.0f)));
                        });

    g.setColour (juce::Colour (0xD9F2F4F7));
    for (int i = 0; i < RoomTankState::numReflections; ++i)
    {
        // Gains and times are parallel runs in the tuning, paired by i. The sign of a gain does
        // not show, since the bar height uses its magnitude.
        const auto gain = std::abs (t[RoomTankState::gains + i]);
        const auto level = levelOf (gain);
        if (gain > 1e-6f && level > -48.0f)
        {
            const auto top = y (level);
            g.fillRect (x (t[RoomTankState::times + i]) - 0.75f, top, 1.5f, plot.getBottom() - top);
        }
    }

    // The direct sound stands at the left edge, time 0, whatever the distance. It is drawn last,
    // so it covers the grid and any early bar there.
    const auto direct = t[RoomTankState::directGain];
    if (direct > 1e-6f && levelOf (direct) > -48.0f)
    {
        const auto top = y (levelOf (direct));
        g.setColour (light);
        g.fillRect (plot.getX(), top, 3.0f, plot.getBottom() - top);
    }
}

void RoomCard::renderDecay (juce::Graphics& g, const RoomParams& p, juce::Colour light) const
{
    const auto& plot = decayPlotArea;

    g.setFont (monoFont());
    for (const auto f : {50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f})
    {
        const auto x = freqToX (plot, f);
        // Exact comparison works because f is taken from the same float literals.
        const auto decade = f == 100.0f || f == 1000.0f || f == 10000.0f;
        g.setColour (whiteAt (decade ? 0.09f : 0.045f));
        g.fillRect ((float) std::lround (x), plot.getY(), 1.0f, plot.getHeight());

        if (decade || f == 500.0f || f == 5000.0f)
        {
            g.setColour (juce::Colour (dimGrey));
            g.drawText (formatFreqShort (f),
                        juce::Rectangle<float> (x - 18.0f, freqAxisArea.getY(), 36.0f, freqAxisArea.getHeight()),
                        juce::Justification::centred, true);
        }
    }

    for (const auto r : {0.5f, 1.0f, 1.5f, 2.0f})
    {
        const auto y = roomRatioY (plot, r);
        g.setColour (whiteAt (r == 1.0f ? 0.09f : 0.045f));
        g.fillRect (plot.getX(), (float) std::lround (y), plot.getWidth(), 1.0f);
        g.setColour (juce::Colour (dimGrey));
        g.drawText (roomRatioLabel (p.rt60, r),
                    juce::Rectangle<float> (ratioLabelArea.getX(), y - 7.0f, ratioLabelArea.getWidth(), 14.0f),
                    juce::Justification::centredRight, true);
    }

    for (const auto db : {0.0f, -12.0f, -24.0f})
    {
        // Centres the 12 px box on its level, then holds it inside the plot, so the 0 and -24
        // texts are not half outside. Colour and font carry over from the loops above.
        const auto y = std::clamp (shelfLevelY (plot, db) - 6.0f, plot.getY(), plot.getBottom() - 12.0f);
        g.drawText (juce::String ((int) db),
                    juce::Rectangle<float> (shelfLabelArea.getX(), y, shelfLabelArea.getWidth(), 12.0f),
                    juce::Justification::centredLeft, true);
    }

    // The floor guards the division that turns seconds back into a ratio; a curve point at the set
    // decay time lands on the ratio 1 line.
    const auto rt60 = std::max (p.rt60, 0.05f);
    drawCurveSweep (g, plot.getBottomLeft(), plot.getBottomRight(), 96,
                    [&] (int i)
                    {
                        const auto x = plot.getX() + (float) i * plot.getWidth() / 96.0f;
                        return juce::Point<float> (x,
                                                   roomRatioY (plot, roomDecayAt (roomCore, xToFreq (plot, x)) / rt60));
                    });

    if (const auto shelf = shelfResponsePath (plot, p.shelfHz, p.shelfDb); !shelf.isEmpty())
    {
        g.setColour (light.withAlpha ((juce::uint8) 0xE6));
        g.strokePath (shelf, juce::PathStrokeType (1.3f));
    }

    // The absorb curve shares the shelf's corner frequency and differs in gain; dashes tell the
    // two apart.
    const auto absorb = shelfResponsePath (plot, p.shelfHz, p.absorbDb);
    juce::Path dashed;
    static constexpr float dashes[] = {4.0f, 3.0f};
    // The dashed stroke comes back as an outline, so it is filled rather than stroked. The last
    // argument is the number of entries in dashes.
    juce::PathStrokeType (1.3f).createDashedStroke (dashed, absorb, dashes, 2);
    g.setColour (juce::Colour (0xCCF2F4F7));
    g.fillPath (dashed);
}

juce::Rectangle<float> RoomCard::drawDistanceMarker (juce::Graphics& g, float metres, const juce::String& label,
                                                     juce::Colour colour, bool hot, juce::Rectangle<float> avoid) const
{
    const auto& plot = responsePlotArea;
    // Metres become ms of travel, so the marker agrees with the metres axis: 3.43 m stands at 10
    // ms.
    const auto x = roomResponseX (metres / metresPerMs);

    juce::Path line, dashed;
    line.startNewSubPath (x, plot.getY());
    line.lineTo (x, plot.getBottom());
    static constexpr float dashes[] = {4.0f, 3.0f};
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);
    g.setColour (colour.withAlpha ((juce::uint8) (hot ? 0xFF : 0xBF)));
    g.fillPath (dashed);

    const auto font = monoFont();
    const auto chip = distanceChipRect (plot, metresAxisArea, x, font.getStringWidthFloat (label) + 12.0f, avoid);

    g.setColour (juce::Colour (0xFF07080B));
    g.fillRoundedRectangle (chip, 3.0f);
    const auto edge = colour.withAlpha ((juce::uint8) (hot ? 0xFF : 0xB2));
    g.setColour (edge);
    g.drawRoundedRectangle (chip.reduced (0.5f), 3.0f, 1.0f);
    g.setFont (font);
    g.drawText (label, chip, juce::Justification::centred, true);
    // Returned so that the caller can keep the next marker's chip clear of this one.
    return chip;
}

void RoomCard::drawDampingCrosshair (juce::Graphics& g, float hz, float ratio, const juce::String& label,
                                     juce::Colour colour, bool hot) const
{
    const auto& plot = decayPlotArea;
    const juce::Point<float> centre (freqToX (plot, hz), roomRatioY (plot, ratio));

    g.setColour (colour.withAlpha ((juce::uint8) std::lround ((hot ? 0.55f : 0.3f) * 255.0f)));
    g.fillRect ((float) std::lround (centre.x), plot.getY(), 1.0f, plot.getHeight());
    g.fillRect (plot.getX(), (float) std::lround (centre.y), plot.getWidth(), 1.0f);

    const auto ring = juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre);
    // The dark fill hides the crossing lines inside the ring, so it has to follow them.
    g.setColour (juce::Colour (0xFF07080B));
    g.fillEllipse (ring);
    const auto edge = colour.withAlpha ((juce::uint8) (hot ? 0xFF : 0xD9));
    g.setColour (edge);
    g.drawEllipse (ring, 1.5f);

    const auto text = crosshairLabel (plot, centre);
    g.setFont (monoFont());
    g.drawText (label, text.box, text.justification, true);
}

void RoomCard::paint (juce::Graphics& g)
{
    const auto p = currentRoomParams();
    const auto t = computeReverbTuning (p);
    // The span depends on distance and volume, which the handles change. Holding it during a press
    // keeps the axis from rescaling under the pointer.
    if (!spanFrozen)
        responseSpanMs = roomResponseSpan (p, t);
    // The decay curve reads roomCore through roomDecayAt, so this has to run before the decay
    // image is rendered.
    computeRoomDecay (roomCore, roomSizeScale (p.volume), p.rt60, p.lfHz, p.lfRatio, p.hfHz, p.hfRatio, p.density);
    const auto light = widgetShades (palette).light;

    g.setFont (monoFont());
    g.setColour (juce::Colour (dimGrey));
    g.drawText ("TIME  ms  /  m", responseCaptionArea, juce::Justification::centredLeft, true);
    g.drawText ("DECAY  s", decayCaptionArea, juce::Justification::centredLeft, true);
    g.drawText ("SHELVES  dB", decayCaptionArea, juce::Justification::centredRight, true);

    drawCachedPlate (responsePlate, g, responsePanel, 6.0f);
    drawCachedPlate (decayPlate, g, decayPanel, 6.0f);

    PlotKey responseKey;
    responseKey.add (p.dist)
        .add (p.volume)
        .add (p.dim)
        .add (p.rt60)
        .add (p.preDelayMs)
        .add (p.link != 0 ? 1.0f : 0.0f)
        .add (p.directDb)
        .add (p.earlyDb)
        .add (p.revDb)
        .add (p.balanceDb)
        .add (rgbKeyOf (light))
        .add (responsePanel.getWidth())
        .add (responsePanel.getHeight());
    if (drawPlotImage (responseImage, g, responsePanel, responseKey.value,
                       [&] (juce::Graphics& ig) { renderResponse (ig, p, t, light); }))
        ++responseRenders;

    const auto roomSide = t[RoomTankState::cubeRootVolume];
    const auto hot = [this] (int handle) { return hoverHandle == handle || dragHandle == handle; };
    // The distance chip is placed first and keeps its spot; the ROOM chip gives way to it when
    // both fall close together.
    const auto distanceChip =
        drawDistanceMarker (g, p.dist, juce::String (p.dist, 1) + " m", distanceMarkerColour (p.dist, roomSide, light),
                            hot (distanceHandle), {});
    drawDistanceMarker (g, roomSide, "ROOM " + juce::String (roomSide, 1), juce::Colour (bright), hot (roomSideHandle),
                        distanceChip);

    // Values that decide whether the decay image is rendered again. Anything new that renderDecay
    // reads belongs here too, or the old picture stays until another value changes.
    PlotKey decayKey;
    decayKey.add (p.rt60)
        .add (p.volume)
        .add (p.lfHz)
        .add (p.lfRatio)
        .add (p.hfHz)
        .add (p.hfRatio)
        .add (p.density)
        .add (p.shelfHz)
        .add (p.shelfDb)
        .add (p.absorbDb)
        .add (rgbKeyOf (light))
        .add (decayPanel.getWidth())
        .add (decayPanel.getHeight());
    if (drawPlotImage (decayImage, g, decayPanel, decayKey.value,
                       [&] (juce::Graphics& ig) { renderDecay (ig, p, light); }))
        ++decayRenders;

    drawDampingCrosshair (g, p.lfHz, p.lfRatio, "LF", juce::Colour (bright), hot (lfHandle));
    drawDampingCrosshair (g, p.hfHz, p.hfRatio, "HF", light, hot (hfHandle));

    const auto texts = roomReadouts (p, t);
    const auto value = juce::Colour (bright);
    {
        auto r = responseReadoutArea;
        // Three equal chips with two 6 px gaps: a width of 312 gives 100 each, and the third takes
        // what is left. The floor avoids negative widths in a very narrow card.
        const auto chip = std::max ((r.getWidth() - 12.0f) / 3.0f, 0.0f);
        const auto first = r.removeFromLeft (chip);
        r.removeFromLeft (6.0f);
        const auto second = r.removeFromLeft (chip);
        r.removeFromLeft (6.0f);
        drawPlotFrame (g, first, "DIRECT", texts.direct, value, false);
        drawPlotFrame (g, second, "PRE", texts.pre, value, false);
        drawPlotFrame (g, r, "RT60", texts.rt60, value, false);
    }

    auto r = decayReadoutArea;
    const auto first = r.removeFromLeft (std::max ((r.getWidth() - 6.0f) / 2.0f, 0.0f));
    r.removeFromLeft (6.0f);
    drawPlotFrame (g, first, "LF", texts.lf, value, false);
    drawPlotFrame (g, r, "HF", texts.hf, value, false);
}

} // namespace kolvaray::ui
