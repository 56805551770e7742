/*
 * Turns a delay slot's settings into the geometry, texts and drawing of a plot of its repeats.
 * delayTapsModel() reads the raw settings, and the picture, the texts and the key work from that
 * model: delayTapsPicture() places one mark per repeat plus the dry sound, and renderDelayTaps()
 * paints the marks over the dB grid. Nothing is stored between calls, so the same input gives the
 * same output. Whatever renderDelayTaps() comes to depend on has to go into delayTapsKey() too, or
 * a picture cached under that key goes stale.
 */
#include "ui/cards/space/DelayTaps.h"

#include "dsp/modules/DelayCompDsp.h"
#include "ui/cards/NoteDivisions.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardHelpers.h"
#include "ui/cards/space/SpaceCardKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    // Bottom of the plot's axis, shared by delayTapY() and the grid so that bars and lines agree;
    // the cut-off of -47.99 dB in delayTapsPicture() has to move with it.
    constexpr float floorDb = -48.0f;

    float param (const SlotRecord& record, int index) noexcept
    {
        return record.params[index];
    }
} // namespace

float delayRepeatDb (float feedback) noexcept
{
    // A NaN fails both tests below as it fails every comparison: it is treated as no feedback.
    if (!(feedback >= 0.0f) || std::min (feedback, 0.98f) < 0.01f)
        return -40.0f;

    // The cap of 0.98 gives about -0.18 dB, so the result stays below 0; at 0.01 the formula gives
    // -40 dB, which joins the fixed value above without a jump.
    return 20.0f * std::log10 (std::min (feedback, 0.98f));
}

int delayTapCount (float repeatDb) noexcept
{
    // The 0.45 dB minimum keeps the division finite for a change of 0 dB. A feedback of 0.35 falls
    // 9.12 dB a repeat: 48 / 9.12 = 5.3, rounded up to 6, plus 1 makes 7 taps; -40 dB gives 3 and
    // is raised to 4.
    const auto fall = std::max (-repeatDb, 0.45f);
    return std::clamp ((int) std::ceil (48.0f / fall) + 1, 4, 12);
}

int delayDivisionIndex (const SlotRecord& record) noexcept
{
    const auto div = param (record, DelayCompDsp::divisionParam);

    // A NaN would pass through the clamp below, and converting it to int is undefined, so any
    // non-finite value becomes division 0.
    if (!std::isfinite (div))
        return 0;

    return (int) std::clamp (std::trunc (div), 0.0f, 17.0f);
}

DelayTapsModel delayTapsModel (const SlotRecord& record) noexcept
{
    DelayTapsModel model;
    model.repeatDb = delayRepeatDb (param (record, DelayCompDsp::feedbackParam));
    model.taps = delayTapCount (model.repeatDb);
    model.timeMs = param (record, DelayCompDsp::timeParam);
    model.sync = param (record, DelayCompDsp::syncParam) != 0.0f;
    model.pingPong = param (record, DelayCompDsp::pingParam) != 0.0f;
    return model;
}

DelayAreas delayAreasFor (juce::Rectangle<float> display) noexcept
{
    const auto panels = splitPanels (display, 0.55f);
    DelayAreas a;
    a.bodyArea = panels.body;
    a.wetPanel = panels.left;
    a.tapsPanel = panels.right;
    a.tapsHeader = panels.rightHeader;

    // The readouts along the bottom, REPEAT on the right with TIME 6 px left of it; the plot with its dB
    // column and tap labels above.
    const auto inside = panelInside (a.tapsPanel);
    a.repeatReadout = inside.readoutAt (inside.x + inside.width, inside.width, 128.0f);
    // Both subtractions are capped so that a narrow panel gives 0 and not a negative width: 300 px
    // leaves 172 beside REPEAT and 166 after the gap, 100 px leaves 0 and 0.
    const auto beside = inside.width - std::min (inside.width, 128.0f);
    const auto room = beside - std::min (beside, 6.0f);
    a.timeReadout = inside.readoutAt (inside.x + room, room, 120.0f);

    const auto plot = plotBeside (inside, 28.0f, 6.0f);
    a.dbColumn = plot.column;
    a.tapsPlot = plot.plot;
    a.tapsCaption = plot.caption;
    return a;
}

juce::Rectangle<float> delayWetHeader (juce::Rectangle<float> display, float wetPlotRight) noexcept
{
    const auto x = display.getX();
    return {std::min (wetPlotRight, x), display.getY(), std::max (wetPlotRight - x, 0.0f),
            std::min (display.getHeight(), 18.0f)};
}

float delayTapY (juce::Rectangle<float> plot, float levelDb) noexcept
{
    // -12 dB lies a quarter of the way down; levels above 0 dB or under the floor stick to the
    // edges.
    return plot.getY() + plot.getHeight() * std::clamp (-levelDb / -floorDb, 0.0f, 1.0f);
}

DelayTapsPicture delayTapsPicture (const DelayTapsModel& model, juce::Rectangle<float> plot,
                                   juce::Rectangle<float> caption)
{
    DelayTapsPicture picture;
    picture.marks.reserve ((size_t) model.taps + 1);

    const auto labelBounds = caption.withX (caption.getX() - 10.0f).withWidth (caption.getWidth() + 20.0f);
    auto lastLabelX = plot.getX();

    for (int i = 0; i <= model.taps; ++i)
    {
        DelayTapMark mark;
        mark.index = i;
        // The extra 0.4 of a step keeps the last tap off the right edge: 4 taps over 440 px stand
        // 100 px apart, the last at 400.
        mark.x = plot.getX() + (float) i * plot.getWidth() / ((float) model.taps + 0.4f);
        mark.gridX = (int) std::lround (mark.x);
        mark.gridAlpha = (i == 0 ? 37.0f : 16.0f) / 255.0f;

        // The distance runs from the last tap that got a label, so crowded taps are skipped until
        // 48 px are free, which leaves room for the 46 px boxes.
        if (i > 0 && mark.x - lastLabelX >= 48.0f && plot.getRight() - mark.x >= 22.0f)
        {
            mark.label = model.sync ? juce::String (i) : juce::String ((int) std::lround ((float) i * model.timeMs));
            mark.labelBox = fitRectInside ({mark.x - 23.0f, caption.getY(), 46.0f, caption.getHeight()}, labelBounds);
            lastLabelX = mark.x;
        }

        mark.levelDb = i == 0 ? 0.0f : (float) i * model.repeatDb;
        // Just above the floor, so that a bar of no height is left out. At -9.12 dB a repeat, tap
        // 5 at -45.6 dB is drawn and tap 6 at -54.7 dB is not, though it keeps its grid column and
        // any label.
        mark.drawn = mark.levelDb > -47.99f;

        if (mark.drawn)
        {
            mark.colour = i == 0 ? 0xFFF2F4F7u : (model.pingPong && i % 2 == 1 ? 0xD9D6D6D6u : 0xE69C9C9Cu);
            const auto top = delayTapY (plot, mark.levelDb);
            mark.bar = {mark.x - 2.0f, top, 4.0f, plot.getBottom() - top};
            mark.cap = {mark.x - 2.0f, top, 4.0f, 1.0f};

            // The dry mark at 0 dB passes the test above, so the path has its start before the
            // first lineTo().
            if (i == 0)
                picture.decay.startNewSubPath (mark.x, top);
            else
            {
                picture.decay.lineTo (mark.x, top);
                ++picture.decaySegments;
            }
        }

        picture.marks.push_back (std::move (mark));
    }

    return picture;
}

juce::String delayTapsTitle (const DelayTapsModel& model, int divisionIndex)
{
    return model.sync ? juce::String ("TAPS  EVERY ") + noteDivisionName (divisionIndex) : juce::String ("TAPS  (ms)");
}

juce::String delayTapsNote (const DelayTapsModel& model)
{
    return model.pingPong ? "ODD TAPS ON THE RIGHT" : "";
}

DelayReadoutText delayTimeReadout (const DelayTapsModel& model, int divisionIndex)
{
    if (model.sync)
        return {"NOTE", noteDivisionName (divisionIndex)};

    return {"TIME", juce::String ((double) model.timeMs, 0) + " ms"};
}

DelayReadoutText delayRepeatReadout (const DelayTapsModel& model)
{
    return {"REPEAT", juce::String (model.repeatDb, 1) + " dB"};
}

std::uint64_t delayTapsKey (const DelayTapsModel& model, juce::Colour light, juce::Rectangle<float> tapsPanel) noexcept
{
    // The colour loses its alpha, which the renderer replaces anyway; the 24 bits left fit a float
    // exactly.
    return PlotKey{}
        .add ((float) model.taps)
        .add (model.timeMs)
        .add (model.repeatDb)
        .add (model.sync ? 1.0f : 0.0f)
        .add (model.pingPong ? 1.0f : 0.0f)
        .add ((float) (light.getARGB() & 0x00FFFFFFu))
        .add (tapsPanel.getWidth())
        .add (tapsPanel.getHeight())
        .value;
}

void renderDelayTaps (juce::Graphics& g, const DelayTapsModel& model, const DelayAreas& areas, juce::Colour light)
{
    const auto& plot = areas.tapsPlot;
    const DbAxis axis{0.0f, floorDb, plot.getY(), plot.getBottom(), 0.0f, 1e9f};

    drawDbGridLines (g, plot.getX(), plot.getRight(), axis, 6.0f, 12.0f);
    drawDbScaleLabels (g, areas.dbColumn, axis, 12.0f, dimGrey, juce::Justification::right, 13.0f, {});

    const auto picture = delayTapsPicture (model, plot, areas.tapsCaption);
    g.setFont (labelFont());

    for (const auto& mark : picture.marks)
    {
        if (plot.getHeight() > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (mark.gridAlpha));
            g.fillRect (juce::Rectangle<float> ((float) mark.gridX, plot.getY(), 1.0f, plot.getHeight()));
        }

        if (mark.label.isNotEmpty())
        {
            g.setColour (dimGrey);
            g.drawText (mark.label, mark.labelBox, juce::Justification::centred, true);
        }

        if (mark.drawn)
        {
            g.setColour (juce::Colour (mark.colour));
            g.fillRect (mark.bar);
            g.setColour (juce::Colour (0xF2D6D6D6));
            g.fillRect (mark.cap);
        }
    }

    if (picture.decaySegments > 0)
    {
        g.setColour (light.withAlpha ((juce::uint8) 0xCC));
        g.strokePath (picture.decay,
                      juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

} // namespace kolvaray::ui
