#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

// The look of the window's two call-out boxes: a dark body with a faint rim, no shadow.
class SettingsBoxLnF : public juce::LookAndFeel_V4
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;
};

// What the settings call-out says: the maker's web address, the product line and the version line.
struct SettingsTexts
{
    juce::String address, product, version;
};

SettingsTexts settingsTextsFor (const juce::String& versionText);

// The settings call-out's content, made for one showing at the window's scale and drawn in design pixels.
class SettingsPanel : public juce::Component
{
public:
    static constexpr int designWidth = 300;
    static constexpr int designHeight = 196;

    SettingsPanel (const Palette* palette, float scale, juce::String versionText);
    ~SettingsPanel() override;

    const juce::String& getVersionText() const noexcept { return versionText; }

    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;
    float scale;
    juce::String versionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

} // namespace kolvaray::ui
