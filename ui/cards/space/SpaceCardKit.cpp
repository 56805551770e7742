/*
 * Caches rendered plots, cuts card rectangles into panels and reports changes of a slot's
 * properties. A layout can run from splitPanels through panelInside to plotBeside and readoutAt,
 * each step cutting up the rectangle the step before gave. The layout functions hold no state and
 * clamp what they cut, so a small card gives empty parts rather than negative ones. drawPlotImage
 * keeps its state in the caller's PlotImageCache, and SlotPropertyWatch hears nothing until watch
 * gives it a tree.
 */
#include "ui/cards/space/SpaceCardKit.h"

#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

PlotKey& PlotKey::add (std::uint32_t bits) noexcept
{
    // Each step mixes in all that came before, so the same inputs added in another order give
    // another key: callers keep one fixed order per plot.
    value = (value ^ bits) * 0x100000001B3ull;
    return *this;
}

PlotKey& PlotKey::add (float v) noexcept
{
    std::uint32_t bits;
    // Copies the bit pattern, so even the smallest change of v alters the key. 0.0 and -0.0 count
    // as different, which costs one extra render at most.
    std::memcpy (&bits, &v, sizeof bits);
    return add (bits);
}

juce::Point<int> plotImageSize (juce::Rectangle<float> area, float scale) noexcept
{
    const auto side = [scale] (float length)
    {
        // Rounds up so the last partial pixel is covered: 100.2 at scale 1.5 is 150.3, so 151. NaN
        // passes through std::max and infinity stays infinite; both end as 1 below, before a cast
        // to int that would be undefined.
        const auto pixels = std::ceil (std::max (length, 0.0f) * scale);
        return std::isfinite (pixels) ? std::max (1, (int) pixels) : 1;
    };

    return {side (area.getWidth()), side (area.getHeight())};
}

bool drawPlotImage (PlotImageCache& cache, juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key,
                    const std::function<void (juce::Graphics&)>& render)
{
    const auto scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto size = plotImageSize (area, scale);
    const bool stale = !cache.image.isValid() || cache.image.getWidth() != size.x ||
                       cache.image.getHeight() != size.y || cache.scale != scale || cache.key != key;

    if (stale)
    {
        cache.image = juce::Image (juce::Image::ARGB, size.x, size.y, true);
        cache.scale = scale;
        cache.key = key;

        // A panel of no width or height still renders, into its one pixel.
        const auto sx = area.getWidth() > 0.0f ? (float) size.x / area.getWidth() : scale;
        const auto sy = area.getHeight() > 0.0f ? (float) size.y / area.getHeight() : scale;

        juce::Graphics ig (cache.image);
        ig.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (sx, sy));
        render (ig);
    }

    const auto target = area.toNearestInt();
    const juce::Graphics::ScopedSaveState saved (g);
    // The image is drawn with the context's current opacity, so one left by earlier painting would
    // fade the plot. The saved state puts it back afterwards.
    g.setOpacity (1.0f);
    g.drawImage (cache.image, target.getX(), target.getY(), target.getWidth(), target.getHeight(), 0, 0,
                 cache.image.getWidth(), cache.image.getHeight());
    return stale;
}

// A 300 x 100 display at the origin with a share of 0.4 gives an 18 px header, a left panel 120
// wide, a right one 180 wide and a right header from x 128, 172 wide. The right panel starts at
// the left one's edge and takes the fraction that floor cut off.
SplitPanels splitPanels (juce::Rectangle<float> display, float leftShare) noexcept
{
    const auto x = display.getX(), y = display.getY(), w = display.getWidth(), h = display.getHeight();
    SplitPanels p;

    p.headerHeight = std::min (h, 18.0f);
    p.body = {x, y + p.headerHeight, w, h - p.headerHeight};
    p.left = {p.body.getX(), p.body.getY(), std::max (std::floor (p.body.getWidth() * leftShare), 0.0f),
              p.body.getHeight()};
    p.right = {p.left.getRight(), p.body.getY(), std::max (p.body.getRight() - p.left.getRight(), 0.0f),
               p.body.getHeight()};
    p.rightHeader = {p.right.getX() + 8.0f, y, std::max (x + w - p.right.getX() - 8.0f, 0.0f), p.headerHeight};
    return p;
}

juce::Rectangle<float> PanelInside::readoutAt (float right, float room, float boxWidth) const noexcept
{
    // The box keeps its full width when room is short and overhangs the slot equally: right 200,
    // room 60 and width 80 give a slot of 140..200 and a box of 130..210.
    const auto slot = std::min (room, boxWidth);
    return {right - slot + (slot - boxWidth) / 2.0f, y + height - strip + (strip - 20.0f) / 2.0f, boxWidth, 20.0f};
}

PanelInside panelInside (juce::Rectangle<float> panel) noexcept
{
    PanelInside inside;
    inside.x = panel.getX() + 8.0f;
    inside.y = panel.getY() + 6.0f;
    inside.width = std::max (panel.getWidth() - 16.0f, 0.0f);
    inside.height = std::max (panel.getHeight() - 12.0f, 0.0f);
    inside.strip = std::min (inside.height, 24.0f);
    return inside;
}

// The width goes to the column first, then the gap, then the right margin, and the plot gets the
// rest: 200 px with a 30 px column and a 10 px margin leaves 156.
PlotBeside plotBeside (const PanelInside& inside, float columnWidth, float rightMargin) noexcept
{
    const auto above = inside.height - inside.strip;
    const auto captionHeight = std::min (above, 14.0f);
    const auto plotHeight = above - captionHeight;
    const auto column = std::min (inside.width, columnWidth);
    const auto rest = inside.width - column;
    const auto gap = std::min (rest, 4.0f);
    const auto plotWidth = rest - gap - std::min (rest - gap, rightMargin);

    PlotBeside p;
    p.column = {inside.x, inside.y, column, std::max (plotHeight, 0.0f)};
    p.plot = {inside.x + column + gap, inside.y, plotWidth, plotHeight};
    p.caption = {p.plot.getX(), inside.y + above - captionHeight, std::max (plotWidth, 0.0f), captionHeight};
    return p;
}

int cardToggleWidth (const juce::String& caption)
{
    const auto font = look::font (house::tokens::toggleLabel, 0.0f);
    return (int) (std::ceil (font.getStringWidthFloat (caption)) + 32.0f) + 30;
}

// names and ids are filled in step, so one index finds both. The ids are built from the member
// prefix, since slotPrefix has been moved from by then.
SlotPropertyWatch::SlotPropertyWatch (juce::String slotPrefix, std::initializer_list<const char*> shortNames,
                                      Callback callback)
    : prefix (std::move (slotPrefix)), onChange (std::move (callback))
{
    for (const auto* name : shortNames)
    {
        names.emplace_back (name);
        ids.emplace_back (prefix + name);
    }
}

SlotPropertyWatch::~SlotPropertyWatch()
{
    channel.removeListener (this);
}

void SlotPropertyWatch::watch (juce::ValueTree newChannel)
{
    if (newChannel == channel)
        return;

    // JUCE keeps listeners on the ValueTree object rather than on the data it refers to, so the
    // watch leaves the old tree before the member is reassigned. onChange isn't called for the
    // values the new tree already holds; the caller reads those itself.
    channel.removeListener (this);
    channel = std::move (newChannel);
    channel.addListener (this);
}

void SlotPropertyWatch::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree also tells its listeners about changes in its children, and those are dropped
    // here even when the property name matches.
    if (tree != channel || !onChange)
        return;

    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == property)
        {
            onChange (names[i]);
            return;
        }
}

} // namespace kolvaray::ui
