/*
 * Paints the editor window from rectangles given in a 1000-unit-wide design and multiplied by
 * scale(). paint() works beneath the child components: it lays down the background and the header
 * and footer bands, directly or from two images kept by updateChrome, then the subtitle and dial
 * captions. paintOverChildren() runs after the children and puts the eye labels and status lines
 * over the reactor face, again from kept images. Both caches compare a key before reuse, so
 * whatever is drawn into an image must follow from what its key holds.
 */
#include "ui/editor/window/KolvaRayEditor.h"

#include "processor/KolvaRayProcessor.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
namespace layout = kolvaray::ui::editorlayout;
using kolvaray::ui::EditorTextStyle;
using kolvaray::ui::FooterDial;

constexpr auto leftCentred = juce::Justification::centredLeft;
constexpr auto rightCentred = juce::Justification::centredRight;

juce::Font styleFont (EditorTextStyle style, float s)
{
    return kolvaray::look::font (kolvaray::ui::editorTextRole (style, s), 0.0f);
}

juce::Rectangle<float> scaled (juce::Rectangle<float> design, float s)
{
    return design * s;
}

// A band of the header or footer: the faint fill, the edge line, the toolkit's shading.
void paintBand (juce::Graphics& g, juce::Rectangle<float> band, float edgeY, int width, bool isFooter)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 5));
    g.fillRect (band);

    if (width > 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        // The edge stays one logical pixel thick whatever the scale; only its position scales and
        // is rounded: 44 units at scale 1.26 give 55.44, so row 55.
        g.fillRect (0, juce::roundToInt (edgeY), width, 1);
    }

    kolvaray::ui::drawEditorBackground (g, band, isFooter);
}

// Where the glyphs of text drawn into a box may land: the box and its own height around it.
juce::Rectangle<int> inkArea (juce::Rectangle<float> box)
{
    // A 200 x 16 box at (26, 62) grows by 16 on each side to 232 x 48 at (10, 46); fractions then
    // round outwards.
    return box.expanded (box.getHeight()).getSmallestIntegerContainer();
}

// Reads the parameter's atomic value in its own range, not normalised to 0..1. An id the processor
// does not have gives the fallback.
float parameterValue (const KolvaRayProcessor& processor, const char* id, float fallback)
{
    const auto* value = processor.parameters.getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}
} // namespace

// Rounds the pixel scale to two decimals, so different keys can give the same text; updateChrome
// compares the keys themselves.
juce::String KolvaRayEditor::ChromeKey::toString() const
{
    return juce::String (width) + "x" + juce::String (height) + "@" + juce::String (pixelScale, 2);
}

// The layers of the window that change only with its size: the background, the two bands and the title.
void KolvaRayEditor::paintChrome (juce::Graphics& g) const
{
    const float s = scale();
    const int w = getWidth();
    const int h = getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0C0C11), 0.0f, 0.0f, juce::Colour (0xFF07070A),
                                             (float) w, (float) h, false));
    g.fillAll();

    paintBand (g, scaled ({0.0f, 0.0f, 1000.0f, 44.0f}, s), 44.0f * s, w, false);

    g.setColour (juce::Colour (0xFFE8E6EA));
    g.setFont (styleFont (EditorTextStyle::title, s));
    g.drawText ("K O L V A   R A Y", scaled ({18.0f, 0.0f, 180.0f, 44.0f}, s), leftCentred, true);

    paintBand (g, scaled ({0.0f, 564.0f, 1000.0f, 56.0f}, s), 564.0f * s, w, true);
}

// Renders the two strips again only when width, height or pixel scale differ from the last call.
// chromeRenders counts the real renders, not the calls.
void KolvaRayEditor::updateChrome (float pixelScale)
{
    const ChromeKey key{getWidth(), getHeight(), pixelScale};

    if (key == chromeKey)
        return;

    chromeKey = key;
    ++chromeRenders;

    const auto interior = pageInterior();
    // Moves logical row `top` to image row 0, then enlarges: with top 564 and pixel scale 2, row
    // 600 lands on image row 72. The lower limit of 1 keeps the image valid when the strip has no
    // rows.
    const auto render = [this, pixelScale] (int top, int rows)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale)),
                           juce::jmax (1, juce::roundToInt ((float) rows * pixelScale)), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) -top).scaled (pixelScale));
        paintChrome (g);
        return image;
    };

    headerChrome = render (0, interior.getY());
    footerChrome = render (interior.getBottom(), getHeight() - interior.getBottom());
}

// The cast gives both branches one type, so the choice stays a reference to the component itself.
// A hidden or translucent page would let the background show, hence both conditions.
bool KolvaRayEditor::pageCoversInterior() const
{
    const auto& page = enginePageShown ? (const juce::Component&) engineView : reactorFace;
    return page.isVisible() && page.isOpaque();
}

void KolvaRayEditor::paint (juce::Graphics& g)
{
    const float s = scale();
    const int w = getWidth();
    const int h = getHeight();

    // An opaque page covers its area, apart from the rows and columns it only partly covers: nothing is drawn
    // under it, and the bands around it come from images made once per size.
    if (pageCoversInterior() && w > 0 && h > 0)
    {
        const auto interior = pageInterior();
        // The scale comes from the context being painted, so a display with another pixel density
        // leads to new images instead of stretched ones.
        updateChrome (g.getInternalContext().getPhysicalPixelScaleFactor());

        g.drawImage (headerChrome, 0, 0, w, interior.getY(), 0, 0, headerChrome.getWidth(), headerChrome.getHeight());
        g.drawImage (footerChrome, 0, interior.getBottom(), w, h - interior.getBottom(), 0, 0, footerChrome.getWidth(),
                     footerChrome.getHeight());

        // The narrowed clip must end with this block: the subtitle and captions below are drawn
        // under the same context and would otherwise be cut off.
        const juce::Graphics::ScopedSaveState saved (g);
        // After these two calls the clip holds at most column 0 and column w - 1, the edges that
        // pageInterior leaves out.
        g.reduceClipRegion (0, interior.getY(), w, interior.getHeight());
        g.excludeClipRegion (interior);

        if (!g.isClipEmpty())
            paintChrome (g);
    }
    else
    {
        paintChrome (g);
    }

    // Text is laid out even where the clip leaves none of it: a meter's or a page's repaint skips what it
    // does not reach (with room around each box for glyphs that stand out of it).
    const auto subtitle = scaled (kolvaray::ui::subtitleRect(), s);

    if (g.clipRegionIntersects (inkArea (subtitle)))
    {
        // The tint follows the eye, so this text cannot be part of the strips, whose key knows
        // only size and pixel scale.
        g.setColour (kolvaray::ui::eyeTint (reactorFace.eye()).withAlpha ((juce::uint8) 0xCC));
        g.setFont (styleFont (EditorTextStyle::label, s));
        g.drawText ("DISTORTION REACTOR", subtitle, leftCentred, true);
    }

    paintDialCaption (g, "DRY/WET", mixDial, dialValueArea (mixDial), {});
    paintDialCaption (g, "IN", inDial, dialValueArea (inDial), " dB");
    paintDialCaption (g, "OUT", outDial, dialValueArea (outDial), " dB");
}

// Rounds inwards, so only fully covered rows count: edges at 55.4 and 707.6 give rows 56 to 706.
// One column on each side is left out as well, and a tiny window gives an empty area rather than a
// negative one.
juce::Rectangle<int> KolvaRayEditor::pageInterior() const
{
    const float s = scale();
    const int top = (int) std::ceil (layout::headerHeight * s);
    const int bottom = (int) std::floor (layout::footerTop * s);
    return {1, top, juce::jmax (0, getWidth() - 2), juce::jmax (0, bottom - top)};
}

void KolvaRayEditor::paintOverChildren (juce::Graphics& g)
{
    paintEyeLabels (g);
}

// Dials are told apart by address, so pass the editor's own members; a slider that is neither
// mixDial nor inDial counts as the output dial.
juce::String KolvaRayEditor::dialValueText (const juce::Slider& dial) const
{
    const auto kind = &dial == &mixDial ? FooterDial::mix : &dial == &inDial ? FooterDial::in : FooterDial::out;
    return kolvaray::ui::dialValueTextFor (kind, dial.getValue());
}

// Uses the same address test as dialValueText. The result is in design units, since
// paintDialCaption does the scaling.
juce::Rectangle<float> KolvaRayEditor::dialValueArea (const juce::Slider& dial) const
{
    const auto kind = &dial == &mixDial ? FooterDial::mix : &dial == &inDial ? FooterDial::in : FooterDial::out;
    return kolvaray::ui::dialValueAreaFor (kind, usesV144Output);
}

void KolvaRayEditor::paintDialCaption (juce::Graphics& g, const juce::String& label, const juce::Slider& dial,
                                       juce::Rectangle<float> area, const juce::String& unit) const
{
    const float s = scale();
    const auto r = scaled (area, s);

    if (!g.clipRegionIntersects (inkArea (r)))
        return;

    // Label and value share a block of at most 30 design units, centred in the area: at scale 1 an
    // area 40 high starts the block 5 down and gives each text 15.
    const float blockHeight = juce::jmin (30.0f * s, r.getHeight());
    const float top = r.getY() + (r.getHeight() - blockHeight) * 0.5f;
    const float half = blockHeight * 0.5f;

    g.setFont (styleFont (EditorTextStyle::caption, s));

    g.setColour (juce::Colour (0xFF8A8794));
    g.drawText (label, juce::Rectangle<float> (r.getX(), top, r.getWidth(), half), rightCentred, true);

    g.setColour (juce::Colour (0xFFE8E6EA));
    g.drawText (dialValueText (dial) + unit, juce::Rectangle<float> (r.getX(), top + half, r.getWidth(), half),
                rightCentred, true);
}

void KolvaRayEditor::paintEyeLabels (juce::Graphics& g)
{
    // The labels belong to the reactor face, and painting after the children would put them on top
    // of the engine page.
    if (enginePageShown)
        return;

    const juce::Graphics::ScopedSaveState saved (g);

    // Labels are painted after the children, so without this they would run across the box. The
    // pointer is null when there is no box.
    if (auto* box = oversampleBox.getComponent())
        g.excludeClipRegion (box->getBounds());

    // The column tested below ends at 62 + 484 = 546, the bottom of the last status line (532 +
    // 14). A line moved outside it could be skipped in a partial repaint.
    const float s = scale();

    // The labels' column: most of the face's repaints (the eye, its particles) do not reach it.
    if (!g.clipRegionIntersects (inkArea (scaled ({26.0f, 62.0f, 260.0f, 484.0f}, s))))
        return;

    const float eye = reactorFace.eye();
    const auto labels = kolvaray::ui::eyeLabelsFor (eye);
    const auto label = styleFont (EditorTextStyle::label, s);
    const auto hint = styleFont (EditorTextStyle::hint, s);
    // StringArray returns an empty string for an index past its end, so a status text of one line
    // is fine below.
    const auto lines = juce::StringArray::fromLines (statusText());

    // Areas are in design units. Text and colour enter the cache key; the fonts depend only on the
    // style and scale, and the scale is in the key too.
    struct Line
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::uint32 colour;
        juce::Font font;
    };

    // The eye's readings and the status lines are separate blocks, so dragging the eye does not
    // render the status text again.
    const std::array<std::vector<Line>, 2> blocks{
        std::vector<Line>{{labels.headline, {26.0f, 62.0f, 200.0f, 16.0f}, 0xFF8A8794, label},
                          {labels.reading,
                           {26.0f, 78.0f, 220.0f, 48.0f},
                           kolvaray::ui::eyeTint (eye).getARGB(),
                           styleFont (EditorTextStyle::eyeValue, s)},
                          {labels.mood, {26.0f, 128.0f, 200.0f, 16.0f}, 0xFF84818B, label},
                          {"DRAG THE EYE", {26.0f, 156.0f, 260.0f, 14.0f}, 0xFF8A8794, hint},
                          {"UP = ENHANCE   DOWN = DESTROY", {26.0f, 170.0f, 260.0f, 14.0f}, 0xFF8A8794, hint}},
        std::vector<Line>{{lines[0], {26.0f, 516.0f, 260.0f, 14.0f}, 0xFF84818B, hint},
                          {lines[1], {26.0f, 532.0f, 260.0f, 14.0f}, 0xFF84818B, hint}}};

    // The lower limit protects the division by `physical` when the image is drawn back.
    const auto physical = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& block = eyeLabelBlocks[b];
        juce::Rectangle<int> area;
        juce::String key = juce::String (s) + "@" + juce::String (physical);

        for (const auto& line : blocks[b])
        {
            // At scale 1 the first block joins up to x -22..300 and y 30..198, because the 48-high
            // reading gets 48 of room on each side; its image is 322 x 168 at pixel scale 1.
            const auto ink = inkArea (scaled (line.area, s));
            area = area.isEmpty() ? ink : area.getUnion (ink);
            key << "|" << line.text << "#" << juce::String::toHexString ((int) line.colour);
        }

        // A block out of reach keeps its old image; its key is compared again when a repaint does
        // reach it.
        if (!g.clipRegionIntersects (area))
            continue;

        if (key != block.key || area != block.area || !block.image.isValid())
        {
            block.image =
                juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) area.getWidth() * physical)),
                             std::max (1, juce::roundToInt ((float) area.getHeight() * physical)), true);
            juce::Graphics target (block.image);
            // Puts the area's top left corner on pixel (0, 0), so the lines can be drawn at their
            // window positions.
            target.addTransform (
                juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (physical));

            for (const auto& line : blocks[b])
            {
                target.setColour (juce::Colour (line.colour));
                target.setFont (line.font);
                target.drawText (line.text, scaled (line.area, s), leftCentred, true);
            }

            block.key = key;
            block.area = area;
            ++block.renders;
        }

        // Undoes the transform used for rendering: shrinks by the pixel scale, then moves back to
        // the area's corner, so image pixels match device pixels.
        g.drawImageTransformed (
            block.image,
            juce::AffineTransform::scale (1.0f / physical).translated ((float) area.getX(), (float) area.getY()));
    }
}

juce::String KolvaRayEditor::statusText() const
{
    // Presence is passed separately because the fallback of 0 looks the same as a real setting of
    // 0.
    const bool hasOversample = processor.parameters.getParameter (kolvaray::HostParamIds::oversample) != nullptr;

    return kolvaray::ui::statusTextFor (
        parameterValue (processor, kolvaray::HostParamIds::levelMatch, 0.0f), hasOversample,
        parameterValue (processor, kolvaray::HostParamIds::oversample, 0.0f), processor.getSampleRate());
}
