/*
 * Draws a picture that slides and fades as progress goes from 0 to 1, using only the public fields
 * set from outside.
 */
#include "ui/engine/page/GlideVeil.h"

namespace kolvaray::eng
{

GlideVeil::GlideVeil()
{
    setInterceptsMouseClicks (false, false);
}

GlideVeil::~GlideVeil() = default;

juce::Rectangle<float> GlideVeil::snapshotBounds (juce::Rectangle<float> bounds, int direction, float t) noexcept
{
    // With direction 1 and t 0.5, x is -28; direction -1 mirrors it.
    return {-(float) direction * t * shift, 0.0f, bounds.getWidth(), bounds.getHeight()};
}

float GlideVeil::opacityAt (float t) noexcept
{
    // Squared, so half way only 0.25 is left.
    return t < 1.0f ? (1.0f - t) * (1.0f - t) : 0.0f;
}

void GlideVeil::paint (juce::Graphics& g)
{
    if (!snapshot.isValid() || progress >= 1.0f)
        return;

    g.setOpacity (opacityAt (progress));
    g.drawImage (snapshot, snapshotBounds (getLocalBounds().toFloat(), direction, progress),
                 juce::RectanglePlacement::stretchToFit);
}

} // namespace kolvaray::eng
