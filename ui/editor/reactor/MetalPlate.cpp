/*
 * Paints the parts of the reactor face that look like metal: plates, screws, round heads and
 * cables. A plate takes its colours from a style blended by openness and lays over them a brushed
 * texture that is generated on first use and then shared. The shared tile sits behind an atomic
 * pointer, with a lock for its creation; a plate drawn while no tile can be had simply goes
 * without the texture.
 */
#include "ui/editor/reactor/MetalPlate.h"

#include <array>

namespace kolvaray::metal
{

namespace
{
    std::atomic<BrushTileHolder*> instance{nullptr};

    juce::CriticalSection& creationLock()
    {
        // Never destroyed: a late call during static destruction must still find a working lock.
        static auto* lock = new juce::CriticalSection();
        return *lock;
    }
} // namespace

BrushTileHolder::BrushTileHolder() : tile (generateTile()) {}

BrushTileHolder::~BrushTileHolder()
{
    auto* self = this;
    // Clears the pointer only while it still names this object. compare_exchange_strong writes
    // into its first argument on failure, hence the local copy of this.
    instance.compare_exchange_strong (self, nullptr);
    tile = {};
}

BrushTileHolder* BrushTileHolder::getInstance()
{
    if (auto* holder = instance.load (std::memory_order_acquire))
        return holder;

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return nullptr;

    const juce::ScopedLock lock (creationLock());

    // Another thread may have made the holder while this one waited for the lock.
    if (auto* holder = instance.load (std::memory_order_acquire))
        return holder;

    // Published only once the tile is complete.
    auto* holder = new BrushTileHolder();
    // Pairs with the acquire loads: a thread that sees the pointer also sees the finished image.
    instance.store (holder, std::memory_order_release);
    return holder;
}

BrushTileHolder* BrushTileHolder::getInstanceWithoutCreating() noexcept
{
    return instance.load (std::memory_order_acquire);
}

juce::Image BrushTileHolder::generateTile()
{
    juce::Image image (juce::Image::ARGB, tileWidth, tileHeight, true);
    juce::Random random (4242);
    std::array<float, tileWidth> walk{};

    for (int y = 0; y < tileHeight; ++y)
    {
        // The order of the draws fixes the texture: each row takes its base grey, the start of its
        // walk, then one step per column.
        const auto base = random.nextFloat();
        auto w = random.nextFloat();

        for (auto& step : walk)
        {
            w = juce::jlimit (0.0f, 1.0f, w + (random.nextFloat() - 0.5f) * 0.25f);
            step = w;
        }

        // Without its drift the row's two ends meet, so the tile repeats sideways without a seam.
        const auto drift = walk.back() - walk.front();

        for (int x = 0; x < tileWidth; ++x)
        {
            // At x = 255 the whole drift is taken off, so the last column matches the first.
            // Taking it off can push the mix of walk and row grey outside 0 to 1, hence the limit.
            const auto v = juce::jlimit (
                0.0f, 1.0f, 0.5f * (walk[(size_t) x] - (float) x * drift / (float) (tileWidth - 1)) + 0.5f * base);
            // The distance from 0.5 becomes opacity: 0.75 gives white at 0.5, 0.25 gives black at
            // 0.5.
            const auto colour = v > 0.5f ? juce::Colours::white.withAlpha (2.0f * (v - 0.5f))
                                         : juce::Colours::black.withAlpha (2.0f * (0.5f - v));
            image.setPixelAt (x, y, colour);
        }
    }

    return image;
}

} // namespace kolvaray::metal

namespace kolvaray::ui
{

namespace
{
    struct StyleColours
    {
        // The positions have to rise from 0 to 1: drawMetalPlate puts the first and last colours
        // at the ends of its gradient without reading their positions.
        float position;
        juce::uint32 base, enhance;
    };

    // A bright sheen line with a sharp dark edge under it at about 40 % of the face's height.
    constexpr std::array<StyleColours, 7> styleStops{{
        {0.0f, 0xFF23262C, 0xFF10141B},
        {0.34f, 0xFF2E323A, 0xFF161B24},
        {0.395f, 0xFF5A606B, 0xFF42536B},
        {0.425f, 0xFF07080A, 0xFF050608},
        {0.62f, 0xFF15171C, 0xFF0B0E13},
        {0.70f, 0xFF0C0D10, 0xFF080A0E},
        {1.0f, 0xFF050506, 0xFF050608},
    }};

    constexpr float baseTileOpacity = 0.05f, enhanceTileOpacity = 0.07f;
    constexpr float baseHighlight = 0.65f, enhanceHighlight = 0.8f;
} // namespace

MetalStyle metalStyleFor (float openness)
{
    MetalStyle style{};

    for (size_t i = 0; i < styleStops.size(); ++i)
    {
        const auto& stop = styleStops[i];
        const auto colour =
            openness > 0.0f
                ? juce::Colour (stop.base).interpolatedWith (juce::Colour (stop.enhance), openness).getARGB()
                : stop.base;
        style.stops[i] = {stop.position, colour};
    }

    style.tileOpacity = baseTileOpacity;
    style.highlight = baseHighlight;

    if (openness > 0.0f)
    {
        // Half open gives a tile opacity of 0.06 and a highlight of 0.725.
        style.tileOpacity += (enhanceTileOpacity - style.tileOpacity) * openness;
        style.highlight += (enhanceHighlight - style.highlight) * openness;
    }

    return style;
}

void drawMetalPlate (juce::Graphics& g, const juce::Path& path, float height, float shadowDepth, float tileAngle,
                     const MetalStyle& style)
{
    if (shadowDepth > 0.0f)
    {
        g.setColour (juce::Colour (0x38000000));

        // A depth of 6 puts the copies 2, 4 and 6 lower; where all three overlap, their alphas of
        // 0.22 build up to about 0.53.
        for (int i = 1; i <= 3; ++i)
            g.fillPath (path, juce::AffineTransform::translation (0.0f, (float) i * shadowDepth / 3.0f));
    }

    // Fixed to the face, not to the plate: all plates show one continuous band structure.
    juce::ColourGradient body (juce::Colour (style.stops.front().colour), 0.0f, 0.0f,
                               juce::Colour (style.stops.back().colour), 0.0f, height, false);

    for (size_t i = 1; i + 1 < style.stops.size(); ++i)
        body.addColour (style.stops[i].position, juce::Colour (style.stops[i].colour));

    {
        const juce::Graphics::ScopedSaveState clipped (g);
        reduceClipToPath (g, path);

        // Filled through the clip, which covers the path's pixels as a fill of it would.
        g.setGradientFill (body);
        g.fillAll();

        if (auto* holder = metal::BrushTileHolder::getInstance())
        {
            // Unlike the gradient, the texture starts at the plate's own corner and is turned
            // about it.
            const auto corner = path.getBounds().getTopLeft();
            juce::FillType texture (holder->tile, juce::AffineTransform::rotation (tileAngle).translated (corner));
            texture.setOpacity (style.tileOpacity);
            // Faint noise: nearest pixels look the same as smoothed ones and cost far less.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.setFillType (texture);
            g.fillAll();
        }

        // Both strokes are cut by the clip. The dark one, moved up, shows mainly inside lower
        // edges, and the light one, moved down, inside upper edges, so the plate looks raised.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        g.strokePath (path, juce::PathStrokeType (3.0f), juce::AffineTransform::translation (0.0f, -1.2f));
        g.setColour (juce::Colours::white.withAlpha (0.55f * style.highlight));
        g.strokePath (path, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0.0f, 1.3f));
    }

    // Drawn after the clip is restored, so that the outline keeps its outer half.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xD9));
    g.strokePath (path, juce::PathStrokeType (1.1f));
}

void reduceClipToPath (juce::Graphics& g, const juce::Path& path)
{
    g.reduceClipRegion (path.getBounds().getSmallestIntegerContainer().expanded (1));
    g.reduceClipRegion (path);
}

void drawRoundHead (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour light, juce::Colour dark)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
    const auto shadow = r + 1.5f;
    g.fillEllipse (c.x - shadow, c.y + 0.5f - shadow, 2.0f * shadow, 2.0f * shadow);

    // The light's centre lies up and to the left, and the dark end is about 2.05 r from it; the
    // far rim is 1.64 r away, so the head gets about 80 % of the way to `dark`.
    g.setGradientFill (juce::ColourGradient (light, c.x - 0.4f * r, c.y - 0.5f * r, dark, c.x + r, c.y + r, true));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
}

void drawScrew (juce::Graphics& g, juce::Point<float> c, float r)
{
    drawRoundHead (g, c, r, juce::Colour (0xFF9AA1AD), juce::Colour (0xFF15171C));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xBF));
    g.drawLine (c.x - 0.6f * r, c.y + 0.35f * r, c.x + 0.6f * r, c.y - 0.35f * r, 1.3f);
}

void drawCable (juce::Graphics& g, float x1, float y1, float x2, float y2)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xBF));
    g.drawLine (x1, y1, x2, y2, 1.8f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    // The highlight is shifted straight down, so it shows below a level wire but runs along an
    // upright one.
    g.drawLine (x1, y1 + 1.6f, x2, y2 + 1.6f, 1.0f);
}

} // namespace kolvaray::ui
