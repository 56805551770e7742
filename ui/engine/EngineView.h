#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KolvaRayProcessor;

namespace kolvaray
{

// Placeholder for the ENGINE page until the chain and band editing arrives: the page background with its
// caption. It keeps the page's interface to the window: made with the processor, placed at 1000 x 520 design
// pixels, and told to follow the edited scene when it opens.
class EngineView : public juce::Component
{
public:
    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 520;

    explicit EngineView (KolvaRayProcessor& processor);
    ~EngineView() override;

    // Rebinds the page to the scene ENGINE "edit" names (0 SCENE_D, 1 SCENE_E).
    void refreshScene();

    // The scene index of the last refresh, -1 before the first.
    int getBoundSceneIndex() const noexcept { return lastEditIndex; }

    static const char* const caption;

    void paint (juce::Graphics& g) override;

private:
    KolvaRayProcessor& processor;
    int lastEditIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineView)
};

} // namespace kolvaray
