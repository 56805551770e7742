/*
 * Renders a layer into an image in device pixels and reuses it while the full key and the alpha
 * kind stay the same. A reuse skips the callback, so the caller's key must reflect everything else
 * the drawing depends on.
 */
#include "ui/engine/page/LayerCache.h"

#include "ui/toolkit/paint/OpaqueBlit.h"

#include <cmath>

namespace kolvaray::ui
{

void LayerCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& key, bool opaque,
                       const std::function<void (juce::Graphics&)>& render)
{
    if (area.isEmpty())
        return;

    // The lower limit keeps the division by scale further down valid.
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto fullKey = key + " " + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "@" +
                         juce::String (scale, 3);

    if (fullKey != renderedKey || !image.isValid() || image.hasAlphaChannel() == opaque)
    {
        const auto w = juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale));
        const auto h = juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale));
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, w, h, true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        render (ig);
        renderedKey = fullKey;
    }

    const auto place =
        juce::AffineTransform::scale (1.0f / scale).translated ((float) area.getX(), (float) area.getY());

    // Opaque, it lands by rows where it lands pixel for pixel.
    if (!(opaque && blitOpaqueImage (g, image, image.getBounds(), place)))
        g.drawImageTransformed (image, place);
}

} // namespace kolvaray::ui
