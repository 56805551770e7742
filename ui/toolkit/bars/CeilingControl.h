#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The header's two-line readout of the adjustable output ceiling ("CEILING" over "-3.0 dB" or "OFF", with a
// lamp dot). It edits "outCeiling" and "outCeilingOn": drag to set, click for on/off, double-click for 0.0 and
// on, wheel to nudge.
namespace kolvaray::ui
{

// The drag works in whole tenths of a dB, the parameter's own step, so that a float slip never moves a
// threshold or a rounding by one step.
namespace ceilingSteps
{
    inline constexpr int minTenths = -120;
    inline constexpr int maxTenths = 0;
    inline constexpr int offStartTenths = 6;       // a drag from off starts at +0.6 dB
    inline constexpr int switchOffHundredths = 30; // a drag above +0.3 dB switches the ceiling off
    inline constexpr int dragThresholdPixels = 3;

    // The nearest tenth of a dB, clamped to -12..0.
    int tenthsOf (float db) noexcept;

    struct DragResult
    {
        bool on = true; // false: only "outCeilingOn" is written, to 0
        int tenths = 0; // the ceiling to write while on
    };

    // Where a drag from startTenths stands after dyPixels (down positive) at 0.1 dB a pixel, 0.02 when fine.
    DragResult dragTo (int startTenths, int dyPixels, bool fine) noexcept;
} // namespace ceilingSteps

class CeilingControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    CeilingControl (const Palette* palette, juce::RangedAudioParameter& ceiling, juce::RangedAudioParameter& ceilingOn);
    ~CeilingControl() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    // The owner sets the flag while the state predates the lookahead limiter, then asks for the tooltip.
    void setLegacyGuard (bool legacy) noexcept { legacyGuard = legacy; }
    void updateTooltip();

    juce::String valueText() const;

    float getCeilingDb() const noexcept { return ceilingDb; }
    bool isCeilingOn() const noexcept { return ceilingOn; }
    bool isDragging() const noexcept { return dragging; }

    static const char* const normalTooltip;
    static const char* const legacyTooltip;

private:
    const Palette* palette;
    juce::ParameterAttachment ceilingAttachment;
    juce::ParameterAttachment onAttachment;
    float ceilingDb = 0.0f;
    int dragStartTenths = 0;
    bool ceilingOn = true;
    bool dragging = false;
    bool legacyGuard = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CeilingControl)
};

} // namespace kolvaray::ui
