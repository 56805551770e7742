/*
 * Arranges, fills and draws the panel with a stage's spectrogram, harmonic bars and distortion
 * figures. The free functions compute geometry and text only and need no component. resized turns
 * the current size into one HarmonicPopupLayout, from which painting and tooltips take their
 * positions. setResult stores the newest result and refreshSpectrogram brings the image up to date
 * from the analyzer, so paint draws what those two left behind. Closing is left to the owner: the
 * button and Escape just call onClose.
 */
#include "ui/cards/drive/HarmonicPopup.h"

#include "ui/cards/framework/CardAxes.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour outline = juce::Colours::white.withAlpha ((juce::uint8) 0x29);
    constexpr float markHz[] = {20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f};
    constexpr int legendDb[] = {-10, -40, -70, -100};
    constexpr int timeRowHeight = 12;

    // A box `height` high centred on y, kept within top .. bottom.
    float keptBoxY (float y, float height, float top, float bottom)
    {
        // The top limit is applied last, so in a range shorter than the box the box starts at top
        // and overhangs the bottom. In 40 .. 394, a box 10 high centred on 394 moves from 389 up
        // to 384.
        return std::max (top, std::min (y - 0.5f * height, bottom - height));
    }

    // The part of a run from y of height h that lies above the limit.
    juce::Rectangle<int> above (int x, int y, int w, int h, int limit)
    {
        // Capping the start keeps the clamp's upper bound at zero or more, as std::clamp requires;
        // a start past the limit gives an empty rectangle lying on it.
        const int top = std::min (y, limit);
        return {x, top, std::max (0, w), std::clamp (h, 0, limit - top)};
    }
} // namespace

// Widths and body heights are cut to the room still left, so a small popup gets empty parts
// instead of negative sizes. Example for the steps below: 900 x 400, header 26, no insets gives iw
// 880, bodyTop 28 and bodyBottom 394.
HarmonicPopupLayout harmonicPopupLayout (int width, int height, int headerHeight, int leftInset, int rightInset)
{
    HarmonicPopupLayout l;
    const int iw = std::max (width - 20, 0);
    const int header = std::clamp (headerHeight, 0, std::max (height, 0));
    const int bodyTop = header + 2;
    const int bh = std::max (height - header - 2 - 6, 0);
    const int bodyBottom = bodyTop + bh;

    // Header: CLOSE at the right end of the room the card leaves, the view toggle left of it.
    const int roomX = leftInset + 10;
    // CLOSE takes up to 64 pixels first and the toggle gets the rest after a 12 pixel gap, at most
    // 190. In the example CLOSE starts at 826 and the toggle covers 624 .. 814; in a tight header
    // the toggle vanishes before CLOSE shrinks.
    const int roomW = std::max (0, width - 10 - rightInset - roomX);
    const int buttonY = juce::roundToInt ((float) (header - 24) * 0.5f);
    const int closeW = std::min (64, roomW);
    l.closeButton = {roomX + roomW - closeW, buttonY, closeW, 24};
    const int toggleW = std::clamp (l.closeButton.getX() - roomX - 12, 0, 190);
    l.viewToggle = {l.closeButton.getX() - 12 - toggleW, buttonY, toggleW, 24};

    // Right column: THD and balance tiles, the caption, the bars.
    const int cw = std::min (iw, juce::roundToInt (std::clamp (0.32f * (float) iw, 230.0f, 320.0f)));
    const int columnX = width - 10 - cw;
    const int tileH = std::min (bh, 24);
    l.thdArea = {columnX, bodyTop, std::min (cw, 96), tileH};
    const int balanceX = l.thdArea.getRight() + 6;
    l.balanceArea = {balanceX, bodyTop, std::max (0, columnX + cw - balanceX), tileH};
    l.captionArea = above (columnX, l.thdArea.getBottom() + 4, cw, 14, bodyBottom);
    l.barsPanel = above (columnX, l.captionArea.getBottom() + 6, cw, bodyBottom, bodyBottom);
    // harmonicBarsLayout shrinks the rectangle it is given to the bars' own area, so it gets a
    // copy and barsPanel keeps the whole panel for the tooltip.
    auto barsArea = l.barsPanel.toFloat();
    harmonicBarsLayout (barsArea, l.bars);

    // Left part: the time row on top, then the frequency labels, the image and the legend.
    const int sw = iw - cw - std::min (iw - cw, 12);
    const int x = 10;
    const int labelsW = std::min (sw, 34);
    const int plotTop = std::min (bodyTop + timeRowHeight, bodyBottom);
    const int plotH = bodyBottom - plotTop;
    const int rest = sw - labelsW;
    const int legendW = std::min (rest, 50);
    l.frequencyLabelArea = {x, plotTop, std::max (0, labelsW - 4), plotH};
    l.imageArea = {x + labelsW, plotTop, rest - legendW, plotH};

    // A full strip of 50 is an 8 pixel gap, the bar of 10, a gap of 4 and 28 for labels. Capping
    // at legendEnd makes a narrower one lose its labels before its bar.
    const int legendX = l.imageArea.getRight(), legendEnd = legendX + legendW;
    const int barX = legendX + std::min (8, legendW);
    l.legendBarArea = {barX, plotTop, std::clamp (legendEnd - barX, 0, 10), plotH};
    const int labelX = std::min (l.legendBarArea.getRight() + 4, legendEnd);
    l.legendLabelArea = {labelX, plotTop, legendEnd - labelX, plotH};

    const int rowH = std::min (timeRowHeight, bh);
    l.timeRowArea = {l.imageArea.getX(), bodyTop, l.imageArea.getWidth(), rowH};
    l.hzCaption = {x, bodyTop, l.frequencyLabelArea.getWidth(), rowH};
    l.legendCaption = {barX, bodyTop, l.legendLabelArea.getRight() - barX, rowH};
    return l;
}

std::vector<SpectrogramMark> spectrogramMarks (juce::Rectangle<int> imageArea, juce::Rectangle<int> labelArea)
{
    std::vector<SpectrogramMark> marks;
    const auto top = (float) imageArea.getY(), bottom = (float) imageArea.getBottom();

    for (const float hz : markHz)
    {
        SpectrogramMark m;
        m.hz = hz;
        // A logarithmic axis over three decades: 20 Hz lies on the bottom edge, 20 kHz on the top
        // edge and 200 Hz a third of the way up. In an image 354 high that ends at 394, 200 Hz
        // gives y = 276.
        const float y = bottom - std::log (hz / 20.0f) / std::log (1000.0f) * (float) imageArea.getHeight();
        m.y = juce::roundToInt (y);
        // The image's outline already marks both ends. Exact float comparison works because hz
        // comes unchanged from the literals in markHz; another value there gets the fainter line
        // unless it is listed below.
        m.line = hz > 20.0f && hz < 20000.0f;
        m.lineAlpha = (hz == 100.0f || hz == 1000.0f || hz == 10000.0f) ? 0.3f : 0.16f;
        m.label = formatFreqShort (hz);
        m.labelBox = {(float) labelArea.getX(), keptBoxY (y, 10.0f, top, bottom), (float) labelArea.getWidth(), 10.0f};
        marks.push_back (m);
    }

    return marks;
}

std::vector<DbLabel> spectrogramLegendLabels (juce::Rectangle<int> legendBar, juce::Rectangle<int> labelArea)
{
    std::vector<DbLabel> labels;
    const auto top = (float) legendBar.getY(), bottom = (float) legendBar.getBottom();

    for (const int db : legendDb)
    {
        // The bar spans 90 dB, from -100 at the bottom to -10 at the top, so -40 dB lies 60 / 90
        // or two thirds of the way up.
        const float y = bottom - (float) (db + 100) * (float) legendBar.getHeight() / 90.0f;
        labels.push_back (
            {juce::String (db),
             (float) db,
             {(float) labelArea.getX(), keptBoxY (y, 10.0f, top, bottom), (float) labelArea.getWidth(), 10.0f}});
    }

    return labels;
}

juce::String historySpanText (int historyFrames, int hop, double sampleRate)
{
    // The cast comes before the product, so it cannot overflow int. 256 frames of 1024 samples at
    // 48000 Hz are 5.46 s, shown as 5.5; a rate of zero gives 0.0 instead of a division by zero.
    const double seconds = sampleRate > 0.0 ? (double) historyFrames * hop / sampleRate : 0.0;
    return "LAST " + juce::String (seconds, 1) + " s";
}

juce::String harmonicPopupTooltip (const HarmonicPopupLayout& layout, juce::Point<int> point, int view)
{
    if (layout.viewToggle.contains (point))
        return "INPUT: what goes in. OUTPUT: what comes out. ADDED: only the energy the stage made (output minus "
               "input).";

    if (layout.imageArea.contains (point))
    {
        if (view == HarmonicSpectrogram::inputView)
            return "The input's spectrum over time, 20 Hz at the bottom to 20 kHz at the top, louder = brighter.";
        if (view == HarmonicSpectrogram::outputView)
            return "The output's spectrum over time, 20 Hz at the bottom to 20 kHz at the top, louder = brighter.";
        return "ADDED: the energy the stage makes, output minus input, at each frequency over time. A clean "
               "pass-through stays dark.";
    }

    if (layout.barsPanel.contains (point))
        return "H1 is the playing note; H2..H12 are the harmonics the stage adds. The tick on a bar is the same "
               "harmonic already in the input (not counted).";

    if (layout.thdArea.contains (point))
        return "Total harmonic distortion the stage adds: H2..H12 it creates, against H1.";

    if (layout.balanceArea.contains (point))
        return "How much of the harmonic energy the stage adds is even (warm) and how much is odd (edgy).";

    return {};
}

HarmonicPopup::HarmonicPopup (const Palette* paletteToUse, const HarmonicAnalyzer* analyzerToShow)
    : palette (paletteToUse), analyzer (analyzerToShow), closeButton (paletteToUse, "CLOSE"),
      viewToggle (paletteToUse, {"INPUT", "OUTPUT", "ADDED"})
{
    setWantsKeyboardFocus (true);
    viewToggle.selected = HarmonicSpectrogram::addedView;
    addAndMakeVisible (closeButton);
    addAndMakeVisible (viewToggle);

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    // The index passed in is ignored: refreshSpectrogram reads viewToggle.selected, which has to
    // hold the new view by the time this runs.
    viewToggle.onChange = [this] (int)
    {
        refreshSpectrogram();
        repaint();
    };
}

HarmonicPopup::~HarmonicPopup() = default;

look::Shades HarmonicPopup::shades() const
{
    return look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);
}

void HarmonicPopup::setResult (const HarmonicResult& newResult)
{
    result = newResult;
    refreshSpectrogram();
    repaint();
}

void HarmonicPopup::refreshSpectrogram()
{
    // This does not repaint, so setResult and the toggle do so themselves. The area's width is not
    // passed on; paintSpectrogramPanel stretches the image across it.
    if (analyzer != nullptr)
        spectrogram.refresh (*analyzer, layout.imageArea.getHeight(), viewToggle.selected, shades().base);
}

void HarmonicPopup::resized()
{
    // headerHeight and the insets are plain fields read only here, so a change to them has no
    // effect until the next resized call.
    layout = harmonicPopupLayout (getWidth(), getHeight(), headerHeight, leftInset, rightInset);
    closeButton.setBounds (layout.closeButton);
    viewToggle.setBounds (layout.viewToggle);
    refreshSpectrogram(); // the image follows the area's height
}

void HarmonicPopup::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto accent = shades();
    g.setColour (juce::Colour (0xFF07080B));
    g.fillRoundedRectangle (bounds, 6.0f);
    drawCachedPlate (plate, g, bounds, 6.0f);

    paintSpectrogramPanel (g, accent);

    g.setFont (labelFont());
    g.setColour (dimGrey);
    g.drawText ("Hz", layout.hzCaption, juce::Justification::centredRight, true);
    const int frames = analyzer != nullptr ? analyzer->getHistoryFrames() : 0;
    const double rate = analyzer != nullptr ? analyzer->getSampleRate() : 0.0;
    const int hop = analyzer != nullptr ? analyzer->getConfig().hop : 0;
    g.drawText (historySpanText (frames, hop, rate), layout.timeRowArea, juce::Justification::centredLeft, true);
    g.drawText ("NOW", layout.timeRowArea.withTrimmedRight (4), juce::Justification::centredRight, true);
    g.drawText ("dBFS", layout.legendCaption, juce::Justification::centredLeft, true);
    g.drawText ("H1 .. H12  ADDED   (TICK = INPUT)", layout.captionArea, juce::Justification::centredLeft, true);

    drawHarmonicBars (g, layout.bars, result, accent);
    drawThdReadout (g, layout.thdArea.toFloat(), result);
    drawEvenOddBar (g, layout.balanceArea.toFloat(), result, accent);
}

void HarmonicPopup::paintSpectrogramPanel (juce::Graphics& g, const look::Shades& accent)
{
    const auto& area = layout.imageArea;
    g.setColour (juce::Colour (0xFF0A0C10));
    g.fillRect (area);

    if (spectrogram.getImage().isValid() && !area.isEmpty())
    {
        // drawImage uses the context's current opacity, so it is set here instead of being
        // inherited from the last colour.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (spectrogram.getImage(), area.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    g.setFont (labelFont());
    for (const auto& mark : spectrogramMarks (area, layout.frequencyLabelArea))
    {
        if (mark.line)
        {
            g.setColour (juce::Colours::white.withAlpha (mark.lineAlpha));
            g.fillRect (area.getX(), mark.y, area.getWidth(), 1);
        }
        g.setColour (dimGrey);
        g.drawText (mark.label, mark.labelBox, juce::Justification::centredRight, false);
    }

    g.setColour (outline);
    g.drawRect (area, 1);

    // The legend: the map from its brightest entry at the top down to black.
    const auto& bar = layout.legendBarArea;
    std::array<juce::PixelARGB, HarmonicSpectrogram::mapSize> fallback{}; // before the first refresh
    // Without an analyzer no refresh ever runs, so the legend then takes its colours from this map
    // in every paint.
    if (!spectrogram.hasMap())
        fallback = HarmonicSpectrogram::buildMap (HarmonicSpectrogram::warmMapFor (accent.base));

    for (int row = 0; row < bar.getHeight(); ++row)
    {
        // Row 0 gives t = 1 and entry 255, the last row entry 0; in a bar 354 high, row 100 gives
        // entry 183. The max avoids dividing by zero when the bar is one pixel high.
        const float t = 1.0f - (float) row / (float) std::max (1, bar.getHeight() - 1);
        const int entry = std::clamp (juce::roundToInt (255.0f * t), 0, HarmonicSpectrogram::mapSize - 1);
        g.setColour (spectrogram.hasMap() ? spectrogram.mapEntry (entry)
                                          : juce::Colour (fallback[(size_t) entry].getInARGBMaskOrder()));
        g.fillRect (bar.getX(), bar.getY() + row, bar.getWidth(), 1);
    }
    g.setColour (outline);
    g.drawRect (bar, 1);

    g.setColour (dimGrey);
    for (const auto& label : spectrogramLegendLabels (bar, layout.legendLabelArea))
        g.drawText (label.text, label.bounds, juce::Justification::centredLeft, false);
}

bool HarmonicPopup::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (onClose)
        onClose();
    // Escape counts as handled even when onClose is empty, so JUCE does not offer it to the parent
    // components.
    return true;
}

juce::String HarmonicPopup::getTooltip()
{
    return harmonicPopupTooltip (layout, getMouseXYRelative(), viewToggle.selected);
}

} // namespace kolvaray::ui
