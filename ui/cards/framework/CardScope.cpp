/*
 * Keeps a scope's history as a ring of image columns, so new data costs one column of pixels and
 * painting only places the image. Spans are collected first, for instance by addEnvelopeSpans;
 * pushColumn composites them in a scratch column, copies that into the image at writeColumn and
 * advances it. From then on writeColumn marks the oldest column, where drawParts splits the image
 * so that draw can show the two pieces in time order. setSize must have made an image before
 * columns are kept. The envelope functions map levels onto two mirrored halves that meet at -60 dB
 * on the centre line.
 */
#include "ui/cards/framework/CardScope.h"

#include "ui/cards/LiveSnapshot.h"
#include "ui/cards/framework/CardAxes.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    std::uint32_t alphaOf (std::uint32_t argb) noexcept
    {
        return argb >> 24;
    }

    std::uint32_t over (std::uint32_t below, std::uint32_t above) noexcept
    {
        // The order of the arguments matters: the second colour is laid on top of the first, using
        // its alpha.
        return juce::Colour (below).overlaidWith (juce::Colour (above)).getARGB();
    }

    // Mixes all four bytes separately, alpha included; t must lie in 0..1, or a channel could
    // leave its byte and spill into its neighbour. Halfway from 0x00 to 0xFF is 127.5, which
    // rounds to 0x80.
    std::uint32_t blend (std::uint32_t a, std::uint32_t b, float t) noexcept
    {
        std::uint32_t result = 0;

        for (int shift = 0; shift < 32; shift += 8)
        {
            const auto from = (float) ((a >> shift) & 0xFF);
            const auto to = (float) ((b >> shift) & 0xFF);
            result |= (std::uint32_t) std::lround (from + (to - from) * t) << shift;
        }

        return result;
    }

    // The scope's dB halves: 0 dB at the edge, -60 dB on the centre line.
    DbAxis envelopeHalf (juce::Rectangle<float> area, bool upper, float bottomDb) noexcept
    {
        const auto centre = area.getY() + area.getHeight() * 0.5f;
        const auto edge = upper ? area.getY() : area.getBottom();
        // The end pixel moves with bottomDb, so the scale stays the same for a shorter range. In
        // an area from 0 to 200, -48 dB lies at 80 in the upper half and at 120 in the lower, just
        // where the full -60 dB axis has it.
        return {0.0f, bottomDb, edge, edge + (centre - edge) * (-bottomDb / 60.0f), 0.0f, 0.0f};
    }
} // namespace

void ScrollingScope::setSize (int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    // An unchanged size must return here, since making a new image would wipe the history on each
    // layout pass.
    if (image.isValid() && image.getWidth() == width && image.getHeight() == height)
        return;

    // A software image has its pixels in ordinary memory, which suits the direct column writes of
    // pushColumn.
    image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // The old position could lie outside a narrower image.
    writeColumn = 0;
    column.assign ((size_t) height, 0u);
}

void ScrollingScope::pushColumn (const ScopeSpan* spans, int count)
{
    if (!image.isValid())
        return;

    const auto h = image.getHeight();
    // Starting from transparent means nothing of the old column at this position survives.
    column.assign ((size_t) h, 0u);

    for (int i = 0; i < count; ++i)
    {
        const auto& s = spans[i];
        const auto top = std::clamp (s.top, 0, h);
        const auto bottom = std::clamp (s.bottom, 0, h);

        // A gradient is skipped only when both of its ends are fully transparent.
        if (alphaOf (s.fill) != 0 || (s.fillRows >= 1 && alphaOf (s.fillEnd) != 0))
            for (int r = top; r < bottom; ++r)
            {
                // The gradient is measured from the image's top row, not the span's, so columns
                // with different tops still match in colour row by row. With fillRows = 100, row
                // 49 is at 0.495, and rows from 100 down have fillEnd.
                const auto colour =
                    s.fillRows > 0
                        ? blend (s.fill, s.fillEnd, std::clamp (((float) r + 0.5f) / (float) s.fillRows, 0.0f, 1.0f))
                        : s.fill;
                column[(size_t) r] = over (column[(size_t) r], colour);
            }

        if (bottom > top && s.edge != 0)
        {
            // bottom is exclusive, so the last filled row is bottom - 1. The check above ensures
            // that this row exists.
            const auto edgeRow = s.edge == 1 ? top : bottom - 1;
            // A negative edgeTo leaves a line of one row. Otherwise the line runs up or down to
            // that row, which can join it to a neighbouring column: a top edge at 20 with edgeTo
            // 35 covers rows 20 to 35.
            const auto to = s.edgeTo < 0 ? edgeRow : std::min (s.edgeTo, h - 1);
            const auto first = std::min (edgeRow, to);
            const auto last = std::max (edgeRow, to);

            for (int r = first; r <= last; ++r)
                column[(size_t) r] = over (column[(size_t) r], s.edgeColour);

            if (alphaOf (s.haloColour) != 0)
                if (const auto halo = s.edge == 1 ? first - 1 : last + 1; halo >= 0 && halo < h)
                    column[(size_t) halo] = over (column[(size_t) halo], s.haloColour);
        }
    }

    {
        // The inner block ends this access to the pixels before the position moves on. Write-only
        // is enough because the loop sets every row.
        juce::Image::BitmapData pixels (image, writeColumn, 0, 1, h, juce::Image::BitmapData::writeOnly);

        for (int r = 0; r < h; ++r)
            pixels.setPixelColour (0, r, juce::Colour (column[(size_t) r]));
    }

    writeColumn = (writeColumn + 1) % image.getWidth();
}

std::array<ScrollingScope::Part, 2> ScrollingScope::drawParts (juce::Rectangle<float> area) const noexcept
{
    if (!image.isValid())
        return {Part{0, 0, {}}, Part{0, 0, {}}};

    const auto width = image.getWidth();
    // The older piece gets its share of the width: with 300 columns, writeColumn 100 and an area
    // 600 wide, columns 100 to 299 take the left 400 and columns 0 to 99 the right 200. At
    // writeColumn 0 the second part is empty.
    const auto oldWidth = area.getWidth() * (float) (width - writeColumn) / (float) width;
    return {Part{writeColumn, width, area.withWidth (oldWidth)}, Part{0, writeColumn, area.withTrimmedLeft (oldWidth)}};
}

void ScrollingScope::draw (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (!image.isValid() || area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);

    const auto scaleX = area.getWidth() / (float) image.getWidth();
    const auto scaleY = area.getHeight() / (float) image.getHeight();

    for (const auto& part : drawParts (area))
    {
        if (part.endColumn <= part.firstColumn)
            continue;

        // Both parts round the same shared boundary, so their clips meet on one pixel without a
        // gap or an overlap.
        const auto left = (int) std::lround (part.target.getX());
        const auto right = (int) std::lround (part.target.getRight());

        if (right <= left)
            continue;

        const juce::Graphics::ScopedSaveState clipped (g);
        // The whole image is drawn for each part, and this clip hides the columns that belong to
        // the other one.
        g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (left, (int) std::floor (area.getY()), right,
                                                                      (int) std::ceil (area.getBottom())));
        // The shift comes first because it counts image columns; after scaling it would be in the
        // wrong unit.
        g.drawImageTransformed (image, juce::AffineTransform::translation ((float) -part.firstColumn, 0.0f)
                                           .scaled (scaleX, scaleY)
                                           .translated (part.target.getX(), area.getY()));
    }
}

int SlidingMin::push (int value) noexcept
{
    // window is a public field, so it is brought into range on each push, and position and filled
    // are then fitted to it in case it shrank.
    window = std::clamp (window, 1, (int) ring.size());
    position %= window;
    filled = std::min (filled, window);

    ring[(size_t) position] = value;
    position = (position + 1) % window;
    filled = std::min (filled + 1, window);

    previous = current;
    // The order inside the ring doesn't matter for a minimum. With a window of 3, pushing 5, 3, 7,
    // 9, 8 returns 5, 3, 3, 3, 7.
    current = *std::min_element (ring.begin(), ring.begin() + filled);
    return current;
}

void addEnvelopeSpans (ScopeSpans& spans, const TapFold<3>& column, int height)
{
    const auto half = (float) (height - 1) / 2.0f;
    const auto centre = (int) std::lround (half);

    // In a column 101 high, 0 dB gives a radius of 50 and fills rows 0 to 100, while -30 dB gives
    // 25 and fills rows 25 to 75. At -60 dB or below the radius is 0, which still leaves the
    // centre row lit.
    const auto radius = [half] (float peak)
    { return (int) std::lround (std::clamp ((levelDb (peak) + 60.0f) / 60.0f, 0.0f, 1.0f) * half); };

    const auto rIn = radius (column[ScopeTap::inputPeakLane]);
    const auto rOut = radius (column[ScopeTap::outputPeakLane]);

    ScopeSpan input;
    input.top = centre - rIn;
    input.bottom = centre + rIn + 1;
    input.fill = 0x806C6C6C;
    spans.add (input);

    ScopeSpan output;
    output.top = centre - rOut;
    output.bottom = centre + rOut + 1;
    output.fill = 0xA3BABABA;
    // Added after the input because later spans go on top; its partial alpha lets the input band
    // show through.
    spans.add (output);
}

float envelopeThresholdY (juce::Rectangle<float> scopeArea, float thresholdDb) noexcept
{
    const auto half = scopeArea.getHeight() / 2.0f;
    const auto t = std::clamp ((thresholdDb + 60.0f) / 60.0f, 0.0f, 1.0f);
    // The result stays in the upper half: from a top of 0 and a half of 100, -30 dB lies at 50.
    // NaN falls back to the centre line.
    return scopeArea.getY() + half - half * (std::isnan (t) ? 0.0f : t);
}

juce::Rectangle<float> drawEnvelopeThreshold (juce::Rectangle<float> scopeArea, juce::Graphics& g, float thresholdDb,
                                              const HandleState& state, const juce::String& text)
{
    const auto centre = scopeArea.getY() + scopeArea.getHeight() / 2.0f;
    const auto y = envelopeThresholdY (scopeArea, thresholdDb);
    const auto upper = scopeArea.withHeight (centre - scopeArea.getY());
    // Passing only the upper half keeps the tag off the mirrored side, and the small maxX holds it
    // near the left edge.
    const auto tag = drawMarkerHandle (state, g, upper, y, text, scopeArea.getX() + 8.0f);

    if (scopeArea.getWidth() > 0.0f)
    {
        static constexpr float dashes[] = {5.0f, 4.0f};
        // Reflects y about the centre: 50 with a centre of 100 becomes 150. This line is only
        // drawn; the returned tag belongs to the upper one.
        const auto mirror = 2.0f * centre - y;
        g.setColour (juce::Colour (0x00F2F4F7).withAlpha ((juce::uint8) 130));
        g.drawDashedLine ({scopeArea.getX(), mirror, scopeArea.getRight(), mirror}, dashes, 2, 1.0f);
    }

    return tag;
}

void drawEnvelopeGrid (juce::Rectangle<float> scopeArea, juce::Graphics& g, juce::Rectangle<float> labelArea)
{
    if (scopeArea.isEmpty())
        return;

    for (const bool upper : {true, false})
    {
        const auto half = envelopeHalf (scopeArea, upper, -60.0f);

        for (int k = 0; k < 5; ++k)
        {
            const auto v = -12.0f * (float) k;
            g.setColour (juce::Colours::white.withAlpha (k % 2 == 0 ? 0.09f : 0.045f));
            // Rounded to a whole coordinate so the thin line isn't smeared over two rows at a
            // scale of 1.
            g.fillRect (scopeArea.getX(), (float) std::lround (dbToPixel (half, v)), scopeArea.getWidth(), 1.0f);
        }

        // -60 dB, the centre line, has no label.
        drawDbScaleLabels (g, labelArea, envelopeHalf (scopeArea, upper, -48.0f), 12.0f, dimGrey,
                           juce::Justification::right, 13.0f, {});
    }

    // Both halves share this line, so it is drawn once after the loop; drawn in each half, its
    // translucent white would add up and look brighter.
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.fillRect (scopeArea.getX(), (float) std::lround (scopeArea.getCentreY()), scopeArea.getWidth(), 1.0f);
}

} // namespace kolvaray::ui
