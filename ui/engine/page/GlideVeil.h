#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::eng
{

// The old scene's picture over the ENGINE page while the chains of the new one glide in: it slides 56 px away
// and fades. It never takes the mouse.
class GlideVeil : public juce::Component
{
public:
    static constexpr float shift = 56.0f;

    GlideVeil();
    ~GlideVeil() override;

    juce::Image snapshot;
    int direction = 1;
    float progress = 0.0f;

    // Where the snapshot is drawn and how opaque, at progress t; nothing from t = 1 on.
    static juce::Rectangle<float> snapshotBounds (juce::Rectangle<float> bounds, int direction, float t) noexcept;
    static float opacityAt (float t) noexcept;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlideVeil)
};

} // namespace kolvaray::eng
