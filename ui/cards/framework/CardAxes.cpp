/*
 * Maps dB, frequency, time and plain linear values to pixels and builds the grid lines and labels
 * that sit on them. Values go through axisFraction or freqToX, or a clamped proportion for time
 * and linear axes, then into vectors of GridLine or DbLabel, which drawGridLines and drawLabels
 * paint. The dB layouts take their values from candidatesOf, so grid and labels fall on multiples
 * of the step rather than on offsets from the axis end. Nothing is kept between calls: a result
 * depends only on its arguments, and a drag must pass pixelToDb the same axis that placed the
 * marker.
 */
#include "ui/cards/framework/CardAxes.h"

#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    // Grids and label lists stop here whatever the step: a card never shows more.
    constexpr int maxMarks = 512;

    float clampUnit (float x) noexcept
    {
        return std::clamp (x, 0.0f, 1.0f);
    }

    // Rounds through an integer, so -0.4 reads "0" and not "-0". NaN and infinity also read "0",
    // because lround has no defined result for them.
    juce::String wholeNumber (float value)
    {
        return juce::String (std::isfinite (value) ? std::lround (value) : 0L);
    }

    void drawLabels (juce::Graphics& g, const std::vector<DbLabel>& labels, juce::Colour colour,
                     juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (labelFont());

        for (const auto& label : labels)
            g.drawText (label.text, label.bounds, justification, false);
    }

    // Candidate values of a dB scale from the top down by step: k x step for k from first down to last.
    struct Candidates
    {
        // The defaults describe an empty run: loops count down while k >= last, so 0 and 1 give no
        // pass at all.
        long first = 0, last = 1;
    };

    // With 0 to -60 dB and a step of 12, first is 0 and last is ceil(-60.01 / 12) = -5, giving 0,
    // -12 ... -60. With 5 dB on top and a step of 12, first is floor(0.42) = 0, so the run starts
    // at the highest multiple inside the axis.
    Candidates candidatesOf (const DbAxis& axis, float step) noexcept
    {
        // Written as negated comparisons so that NaN also takes the empty result.
        if (!(step > 0.0f) || !(axis.topDb > axis.bottomDb))
            return {};

        const auto first = (long) std::floor (axis.topDb / step);
        // The 0.01 dB of slack keeps the mark on the bottom end when the division rounds slightly.
        // The max bounds the loop when the step is tiny compared with the range.
        const auto last = std::max (first - maxMarks, (long) std::ceil ((axis.bottomDb - 0.01f) / step));
        return {first, last};
    }

    // For horizontal lines from and to are x positions, for vertical ones y positions. Lines are
    // one pixel thick and start at their rounded position.
    void drawGridLines (juce::Graphics& g, const std::vector<GridLine>& lines, bool horizontal, float from, float to)
    {
        if (to <= from)
            return;

        for (const auto& line : lines)
        {
            g.setColour (juce::Colours::white.withAlpha (line.alpha));

            if (horizontal)
                g.fillRect (from, (float) line.position, to - from, 1.0f);
            else
                g.fillRect ((float) line.position, from, 1.0f, to - from);
        }
    }
} // namespace

// Example with 0 to -60 dB, knee -20 and curve 4: the knee sits at 20 / 60 = 0.333. At -40 dB the
// logarithmic part is ln(1 + 20 x 4 / 40) / ln(5) = 0.683 of the remaining 0.667, so the result is
// 0.788, where a linear axis gives 0.667. pixelToDb inverts this formula, so the two must change
// together.
float axisFraction (const DbAxis& axis, float db) noexcept
{
    const auto range = axis.topDb - axis.bottomDb;

    if (!(range > 0.0f))
        return 0.0f;

    // NaN is replaced before the clamp, which would let it through; it lands on the bottom of the
    // axis.
    const auto v = std::clamp (std::isnan (db) ? axis.bottomDb : db, axis.bottomDb, axis.topDb);
    const auto linear = (axis.topDb - v) / range;

    if (axis.curve <= 0.0f)
        return linear;

    // A knee outside the axis moves to its nearer end. At the bottom end the test below accepts
    // every clamped value, so the division by knee - bottomDb is never reached with zero.
    const auto knee = std::clamp (axis.kneeDb, axis.bottomDb, axis.topDb);

    if (v >= knee)
        return linear;

    // The logarithmic ratio is 0 at the knee and 1 at bottomDb, so the curve joins the linear part
    // without a jump and still ends at fraction 1.
    const auto kneeFraction = (axis.topDb - knee) / range;
    return kneeFraction + (1.0f - kneeFraction) * std::log1p ((knee - v) * axis.curve / (knee - axis.bottomDb)) /
                              std::log1p (axis.curve);
}

float dbToPixel (const DbAxis& axis, float db) noexcept
{
    // Interpolates from topPx towards bottomPx, whichever is larger. Values beyond the axis stop
    // at its ends, so a marker stays on the plot.
    return axis.topPx + (axis.bottomPx - axis.topPx) * clampUnit (axisFraction (axis, db));
}

float pixelToDb (const DbAxis& axis, float pixel, float step, float lo, float hi) noexcept
{
    const auto f = clampUnit ((pixel - axis.topPx) / std::max (0.001f, axis.bottomPx - axis.topPx));
    const auto range = axis.topDb - axis.bottomDb;
    auto db = axis.topDb - f * range;

    // Undoes the compression of axisFraction, with expm1 reversing log1p: on the axis of its
    // example, fraction 0.788 returns to -40 dB. Down to the knee the linear value computed above
    // already holds.
    if (axis.curve > 0.0f && range > 0.0f)
    {
        const auto knee = std::clamp (axis.kneeDb, axis.bottomDb, axis.topDb);
        const auto kneeFraction = (axis.topDb - knee) / range;

        if (f > kneeFraction)
            db = knee - (knee - axis.bottomDb) *
                            std::expm1 (std::log1p (axis.curve) * (f - kneeFraction) / (1.0f - kneeFraction)) /
                            axis.curve;
    }

    // Snaps to multiples counted from 0 dB, not from lo: with a step of 0.1, -17.34 becomes -17.3.
    if (step > 0.0f)
        db = std::round (db / step) * step;

    // Clamping comes after snapping, so a limit that is no multiple of the step still holds. The
    // min and max accept the limits in either order, since std::clamp requires ordered ones.
    return std::clamp (db, std::min (lo, hi), std::max (lo, hi));
}

bool hitMarkerLine (const DbAxis& axis, float db, juce::Point<float> point, juce::Rectangle<float> area,
                    float tolerance) noexcept
{
    // The tolerance widens the area only vertically, so a line at the very top or bottom can be
    // grabbed from just outside, while the sides stay strict.
    const bool inside = point.x >= area.getX() && point.x < area.getRight() && point.y >= area.getY() - tolerance &&
                        point.y < area.getBottom() + tolerance;
    return inside && std::abs (point.y - dbToPixel (axis, db)) <= tolerance;
}

std::vector<GridLine> dbGridLines (const DbAxis& axis, float step, float majorStep)
{
    std::vector<GridLine> lines;
    const auto c = candidatesOf (axis, step);

    for (auto k = c.first; k >= c.last; --k)
    {
        const auto v = (float) k * step;
        // Measures the distance to the nearest multiple, so a rounding error on either side still
        // counts as major. With steps of 6 and 24, the lines at 0, -24 and -48 are the brighter
        // ones. A majorStep of 0 or less leaves every line faint.
        const bool major = majorStep > 0.0f && std::abs (v - std::round (v / majorStep) * majorStep) < 0.01f;
        lines.push_back ({(int) std::lround (dbToPixel (axis, v)), major ? 0.09f : 0.045f});
    }

    return lines;
}

void drawDbGridLines (juce::Graphics& g, float x0, float x1, const DbAxis& axis, float step, float majorStep)
{
    drawGridLines (g, dbGridLines (axis, step, majorStep), true, x0, x1);
}

std::vector<GridLine> linearGridX (juce::Rectangle<float> area, float lo, float hi, float step, float majorStep)
{
    std::vector<GridLine> lines;

    if (!(step > 0.0f) || !(hi > lo))
        return lines;

    // Starts at the first multiple of step at or above lo: from -50 to 0 by 20 the lines are -40,
    // -20 and 0. Multiplying k avoids the drift of repeated addition, and the 0.01 keeps a line on
    // hi despite rounding.
    for (auto k = (long) std::ceil (lo / step); (float) k * step <= hi + 0.01f && (int) lines.size() < maxMarks; ++k)
    {
        const auto v = (float) k * step;
        const auto x = area.getX() + area.getWidth() * clampUnit ((v - lo) / (hi - lo));
        const bool major = majorStep > 0.0f && std::abs (std::fmod (v, majorStep)) < 0.01f;
        lines.push_back ({(int) std::lround (x), major ? 0.09f : 0.045f});
    }

    return lines;
}

void drawLinearGridX (juce::Graphics& g, juce::Rectangle<float> area, float lo, float hi, float step, float majorStep)
{
    drawGridLines (g, linearGridX (area, lo, hi, step, majorStep), false, area.getY(), area.getBottom());
}

// Equal ratios take equal widths: from 20 Hz to 20 kHz over 300 px each decade is 100 px, so 200
// Hz lies 100 px from x0. An unusable axis or a frequency that is not positive gives x0, which
// keeps the logarithms defined. Unlike dbToPixel the result is not clamped, so callers filter
// frequencies outside the axis themselves.
float freqToX (const FreqAxis& axis, float hz) noexcept
{
    if (!(axis.loHz > 0.0f) || !(axis.hiHz > axis.loHz) || !(hz > 0.0f))
        return axis.x0;

    return axis.x0 + (axis.x1 - axis.x0) * std::log (hz / axis.loHz) / std::log (axis.hiHz / axis.loHz);
}

std::vector<GridLine> freqGridLines (const FreqAxis& axis)
{
    std::vector<GridLine> lines;

    for (const float decade : {10.0f, 100.0f, 1000.0f, 10000.0f})
        for (int m = 1; m <= 9; ++m)
        {
            const auto f = (float) m * decade;

            // The margins leave out lines on the ends of the axis: from 20 Hz to 20 kHz the first
            // line is 30 Hz and the last 10 kHz.
            if (f >= axis.loHz * 1.001f && f <= axis.hiHz * 0.999f)
                lines.push_back ({(int) std::lround (freqToX (axis, f)), m == 1 ? 0.09f : 0.045f});
        }

    return lines;
}

void drawFreqGridLines (juce::Graphics& g, juce::Rectangle<float> area, const FreqAxis& axis)
{
    drawGridLines (g, freqGridLines (axis), false, area.getY(), area.getBottom());
}

juce::Font labelFont()
{
    return look::font (house::tokens::readout, 11.0f);
}

float labelWidth (const juce::String& text)
{
    // Rounded up with 2 px to spare, so a box of this width holds the whole text.
    return std::ceil (labelFont().getStringWidthFloat (text)) + 2.0f;
}

std::vector<DbLabel> makeFreqAxisLabels (juce::Rectangle<float> labelArea, const FreqAxis& axis, float minGap)
{
    std::vector<DbLabel> labels;
    const auto width = std::min (34.0f, labelArea.getWidth());
    bool any = false;
    float lastX = 0.0f;

    for (const float f : {20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f})
    {
        // Here the tolerance widens the range, so frequencies on the ends, such as 20 Hz and 20
        // kHz, keep their labels although they get no grid line.
        if (f < axis.loHz * 0.999f || f > axis.hiHz * 1.001f)
            continue;

        const auto x = freqToX (axis, f);

        // The gap is measured from the last label kept, not the last one tried. At 100 px per
        // decade and a gap of 35, 100 Hz is dropped for lying 30 px after 50 Hz, and 200 Hz, 60 px
        // after it, is kept. The flag lets the first label through wherever it lies.
        if (any && x - lastX < minGap)
            continue;

        // A box may reach 8 px past either side of the area. A 34 px label for a frequency at the
        // left edge therefore sits 9 px right of centre instead of 17.
        const auto left = std::clamp (x - width * 0.5f, labelArea.getX() - 8.0f,
                                      std::max (labelArea.getX() - 8.0f, labelArea.getRight() + 8.0f - width));
        labels.push_back ({formatFreqShort (f), f, {left, labelArea.getY(), width, labelArea.getHeight()}});
        any = true;
        lastX = x;
    }

    return labels;
}

void drawFreqAxisLabels (juce::Graphics& g, juce::Rectangle<float> labelArea, const FreqAxis& axis, float minGap)
{
    drawLabels (g, makeFreqAxisLabels (labelArea, axis, minGap), dimGrey, juce::Justification::centred);
}

juce::String formatTimeLabel (float ms)
{
    if (ms >= 1000.0f)
    {
        const auto s = ms / 1000.0f;

        // Within 0.01 s of a whole second the decimal is dropped, so 1995 ms reads "2 s".
        if (std::abs (s - std::round (s)) <= 0.01f)
            return wholeNumber (s) + " s";

        return juce::String (s, 1) + " s";
    }

    if (ms >= 100.0f)
        return wholeNumber (ms);

    return wholeNumber (ms) + " ms";
}

std::vector<DbLabel> makeTimeAxisLabels (juce::Rectangle<float> area, const TimeRange& range, float stepMs)
{
    std::vector<DbLabel> labels;

    if (!(stepMs > 0.0f))
        return labels;

    const auto width = std::min (44.0f, area.getWidth());

    // Counts from zero and includes the end: a span of 1000 with a step of 250 gives five labels.
    // Labels are not tested against each other, so the caller's step must leave them room.
    for (int k = 0; (float) k * stepMs <= range.spanMs + 0.001f && k < maxMarks; ++k)
    {
        const auto t = (float) k * stepMs;
        // The lower limit on the span avoids dividing by zero; a span of 0 gives a single label at
        // xStart. With xStart right of xEnd the times run leftwards.
        const auto x = range.xStart + (range.xEnd - range.xStart) * clampUnit (t / std::max (range.spanMs, 0.001f));
        const auto left = std::clamp (x - 22.0f, area.getX(), std::max (area.getX(), area.getRight() - width));
        labels.push_back ({formatTimeLabel (t), t, {left, area.getY(), width, area.getHeight()}});
    }

    return labels;
}

void drawTimeAxisLabels (juce::Graphics& g, juce::Rectangle<float> area, const TimeRange& range, float stepMs)
{
    drawLabels (g, makeTimeAxisLabels (area, range, stepMs), dimGrey, juce::Justification::centred);
}

DbLabel makeDbLabel (juce::Rectangle<float> area, const DbAxis& axis, float db, juce::Justification justification)
{
    DbLabel label;
    label.text = wholeNumber (db);
    label.value = db;

    const auto width = std::min (labelWidth (label.text), area.getWidth());
    auto x = area.getCentreX() - width * 0.5f;

    if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;
    else if (justification.testFlags (juce::Justification::left))
        x = area.getX();

    // Not held inside the area: a label at the end of the axis reaches 5.5 px past it.
    label.bounds = {x, dbToPixel (axis, db) - 5.5f, width, 11.0f};
    return label;
}

// Takes even multiples of the step first, then fits odd ones into the gaps left. On the axis of
// axisFraction's example, 120 px high, with a step of 12 and a gap of 14, the first pass keeps 0,
// -24 and -48. The second adds -12 and -36 but drops -60, which is only 13.6 px from -48.
std::vector<DbLabel> layoutDbLabelsCurved (juce::Rectangle<float> area, const DbAxis& axis, float step,
                                           juce::Justification justification, float minGap)
{
    std::vector<float> accepted;
    const auto c = candidatesOf (axis, step);

    for (const int pass : {0, 1})
        for (auto k = c.first; k >= c.last; --k)
        {
            // Compared with 0 because the remainder of a negative odd k is -1, not 1.
            if ((k % 2 == 0) != (pass == 0))
                continue;

            const auto v = (float) k * step;
            const auto y = dbToPixel (axis, v);

            if (std::all_of (accepted.begin(), accepted.end(),
                             [&] (float u) { return std::abs (dbToPixel (axis, u) - y) >= minGap; }))
                accepted.push_back (v);
        }

    // The passes leave the values interleaved; sorting restores the order from the top down.
    std::sort (accepted.begin(), accepted.end(), std::greater<float>());

    std::vector<DbLabel> labels;

    for (const auto v : accepted)
        labels.push_back (makeDbLabel (area, axis, v, justification));

    return labels;
}

std::vector<DbLabel> dbLabelsFor (juce::Rectangle<float> area, const DbAxis& axis, float step,
                                  juce::Justification justification, float minGap, juce::Rectangle<float> avoid)
{
    std::vector<DbLabel> labels;

    if (axis.curve > 0.0f)
    {
        labels = layoutDbLabelsCurved (area, axis, step, justification, minGap);
    }
    else if (step > 0.0f && axis.topDb > axis.bottomDb)
    {
        const auto pxPerDb = std::abs (axis.bottomPx - axis.topPx) / (axis.topDb - axis.bottomDb);
        // Widens the step by a whole factor until neighbours keep the gap. At 2 px per dB a step
        // of 6 covers 12 px, so a gap of 14 needs ceil(1.17) = 2 steps, and labels come every 12
        // dB.
        const auto stride = step * std::max (1.0f, std::ceil (minGap / std::max (0.01f, pxPerDb * step)));

        const auto c = candidatesOf (axis, stride);

        for (auto k = c.first; k >= c.last; --k)
            if (const auto v = (float) k * stride; v <= axis.topDb + 0.01f)
                labels.push_back (makeDbLabel (area, axis, v, justification));
    }

    // Tests the narrow text boxes, so a label goes only when its own box meets the rectangle.
    if (!avoid.isEmpty())
        labels.erase (std::remove_if (labels.begin(), labels.end(),
                                      [&] (const DbLabel& l) { return l.bounds.intersects (avoid); }),
                      labels.end());

    return labels;
}

void drawDbScaleLabels (juce::Graphics& g, juce::Rectangle<float> area, const DbAxis& axis, float step,
                        juce::Colour colour, juce::Justification justification, float minGap,
                        juce::Rectangle<float> avoid)
{
    // The avoid test must run before the boxes are widened below, or labels whose text is clear of
    // the rectangle would go too. Moving the top up 1.5 px and growing the height from 11 to 14
    // keeps the centre on the value's pixel.
    auto labels = dbLabelsFor (area, axis, step, justification, minGap, avoid);

    // Each in a box across the area, so that right-justified labels line up on its right edge.
    for (auto& label : labels)
        label.bounds = {area.getX(), label.bounds.getY() - 1.5f, area.getWidth(), 14.0f};

    drawLabels (g, labels, colour,
                juce::Justification (justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred));
}

std::vector<DbLabel> makeLinearXLabels (juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea, float lo,
                                        float hi, float step, bool skipLo)
{
    std::vector<DbLabel> labels;

    if (!(step > 0.0f) || !(hi > lo))
        return labels;

    const auto height = std::min (11.0f, labelArea.getHeight());
    const auto y = labelArea.getY() + (labelArea.getHeight() - height) * 0.5f;

    // x comes from the plot and y from the label strip, so labels stay under their grid lines when
    // the two differ in width. Boxes are neither clamped nor tested for overlap. From -60 to 0 by
    // 20 with skipLo, the labels are -40, -20 and 0.
    for (auto k = (long) std::ceil (lo / step); (float) k * step <= hi + 0.01f && (int) labels.size() < maxMarks; ++k)
    {
        const auto v = (float) k * step;

        if (skipLo && std::abs (v - lo) < 0.01f)
            continue;

        const auto text = wholeNumber (v);
        const auto width = labelWidth (text);
        const auto x = plotArea.getX() + plotArea.getWidth() * clampUnit ((v - lo) / (hi - lo));
        labels.push_back ({text, v, {x - width * 0.5f, y, width, height}});
    }

    return labels;
}

void drawLinearXLabels (juce::Graphics& g, juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea, float lo,
                        float hi, float step, bool skipLo)
{
    drawLabels (g, makeLinearXLabels (labelArea, plotArea, lo, hi, step, skipLo), dimGrey,
                juce::Justification::centred);
}

std::vector<DbLabel> makeInputAxisLabelsOnAxis (juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea,
                                                const DbAxis& axis, float step)
{
    std::vector<DbLabel> labels;
    const auto height = std::min (11.0f, labelArea.getHeight());
    const auto y = labelArea.getY() + (labelArea.getHeight() - height) * 0.5f;
    const auto c = candidatesOf (axis, step);

    // Even multiples claim their places first, as in layoutDbLabelsCurved, but the test uses text
    // widths because the labels lie side by side.
    for (const int pass : {0, 1})
        for (auto k = c.first; k >= c.last; --k)
        {
            if ((k % 2 == 0) != (pass == 0))
                continue;

            const auto v = (float) k * step;
            const auto text = wholeNumber (v);
            const auto width = labelWidth (text);
            // Reverses the fraction so that levels rise to the right. Only the dB fields of the
            // axis matter here; its pixel fields are not read.
            const auto x = plotArea.getX() + plotArea.getWidth() * (1.0f - axisFraction (axis, v));
            const juce::Rectangle<float> box (x - width * 0.5f, y, width, height);
            // Only the new box is widened, which keeps about 4 px between neighbours.
            const auto widened = box.expanded (4.0f, 0.0f);

            if (std::none_of (labels.begin(), labels.end(),
                              [&] (const DbLabel& l) { return l.bounds.intersects (widened); }))
                labels.push_back ({text, v, box});
        }

    std::sort (labels.begin(), labels.end(),
               [] (const DbLabel& a, const DbLabel& b) { return a.bounds.getX() < b.bounds.getX(); });
    return labels;
}

void drawInputAxisLabelsOnAxis (juce::Graphics& g, juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea,
                                const DbAxis& axis, float step)
{
    drawLabels (g, makeInputAxisLabelsOnAxis (labelArea, plotArea, axis, step), dimGrey, juce::Justification::centred);
}

void drawSmallText (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                    juce::Justification justification, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (labelFont());
    g.drawText (text, r, justification, true);
}

} // namespace kolvaray::ui
