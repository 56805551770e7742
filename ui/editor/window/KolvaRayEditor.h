#pragma once

#include <array>

#include "ui/editor/callouts/GearButton.h"
#include "ui/editor/callouts/OversamplePanel.h"
#include "ui/editor/callouts/SettingsPanel.h"
#include "ui/editor/macros/MacroStrip.h"
#include "ui/editor/macros/MacrosButton.h"
#include "ui/editor/presets/PresetBar.h"
#include "ui/editor/reactor/ReactorFace.h"
#include "ui/editor/reactor/ReactorShape.h"
#include "ui/editor/window/EditorLayout.h"
#include "ui/editor/window/EditorTexts.h"
#include "ui/engine/page/EngineView.h"
#include "ui/toolkit/bars/CeilingControl.h"
#include "ui/toolkit/bars/IconToggles.h"
#include "ui/toolkit/bars/LevelMeter.h"
#include "ui/toolkit/bars/StatusStrip.h"
#include "ui/toolkit/bars/UndoButtons.h"
#include "ui/toolkit/bars/ViewToggle.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/knob/BarDialLnF.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KolvaRayProcessor;

namespace kolvaray::ui
{

// The header's SAVE button.
class SaveButton : public TextButton, public juce::SettableTooltipClient
{
public:
    using TextButton::TextButton;
};

} // namespace kolvaray::ui

// The plug-in window: a header with the title, status strip, preset bar, undo, save and settings; the EYE or
// ENGINE page; a footer with level match, oversampling, the MACROS button, the page switch, the DRY/WET, IN and
// OUT dials, the meters and the output stage. Drawn in a design of 1000 x 620 scaled as a whole by the window
// width. Message thread only.
class KolvaRayEditor : public juce::AudioProcessorEditor, public juce::DragAndDropContainer, private juce::Timer
{
public:
    static constexpr int timerMs = 100;

    explicit KolvaRayEditor (KolvaRayProcessor& processor);
    ~KolvaRayEditor() override;

    void showEnginePage (bool engine);
    void setMacrosOpen (bool open);
    void openOversamplingCallout();
    void openSettingsCallout();

    // Follows the state's output-stage marks: the ceiling control or the limiter toggle, the OUT dial's place
    // and the OUT tooltips. Without force it does nothing while the marks are unchanged.
    void syncOutputStage (bool force);
    void updateEyeTint();

    juce::String statusText() const;
    juce::String dialValueText (const juce::Slider& dial) const;
    juce::Rectangle<float> dialValueArea (const juce::Slider& dial) const;

    // The version the build carries, the one the plug-in reports to its host.
    static juce::String versionText();

    enum class KeyCommand
    {
        none,
        escape,
        undo,
        redo
    };

    // Escape with no modifier, Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z; anything else is none.
    static KeyCommand commandFor (const juce::KeyPress& key);

    float scale() const noexcept { return (float) getWidth() / (float) kolvaray::ui::editorlayout::designWidth; }
    bool isEnginePageShown() const noexcept { return enginePageShown; }
    bool usesCurrentOutputStage() const noexcept { return usesV144Output; }
    const kolvaray::ui::Palette& getPalette() const noexcept { return palette; }

    ReactorFace& getReactorFace() noexcept { return reactorFace; }
    kolvaray::EngineView& getEngineView() noexcept { return engineView; }
    ViewToggle& getViewToggle() noexcept { return viewToggle; }
    kolvaray::ui::PresetBar& getPresetBar() noexcept { return presetBar; }
    kolvaray::ui::GearButton& getGearButton() noexcept { return gearButton; }
    kolvaray::ui::MacroStrip& getMacroStrip() noexcept { return macroStrip; }
    kolvaray::ui::MacrosButton& getMacrosButton() noexcept { return macrosButton; }
    kolvaray::ui::CeilingControl& getCeilingControl() noexcept { return *ceilingControl; }
    kolvaray::ui::LimiterToggle& getLimiterToggle() noexcept { return *limiterToggle; }
    kolvaray::ui::OversampleSelector* getOversampleSelector() noexcept { return oversampleSelector.get(); }
    juce::Slider& getDial (kolvaray::ui::FooterDial dial) noexcept;
    kolvaray::ui::LevelMeter& getOutMeter() noexcept { return outMeter; }
    kolvaray::ui::LevelMeter& getInMeter() noexcept { return inMeter; }
    kolvaray::ui::StatusStrip& getStatusStrip() noexcept { return statusStrip; }
    juce::CallOutBox* getOversampleBox() const noexcept { return oversampleBox.getComponent(); }
    juce::CallOutBox* getSettingsBox() const noexcept { return settingsBox.getComponent(); }
    kolvaray::ui::OversamplePanel* getOversamplePanel() const noexcept { return oversamplePanel.getComponent(); }
    bool isPolling() const noexcept { return isTimerRunning(); }

    // What the cached header and footer bands depend on: the window's size and its device pixels per pixel.
    struct ChromeKey
    {
        int width = 0, height = 0;
        float pixelScale = 0.0f;

        bool operator== (const ChromeKey& other) const noexcept
        {
            return width == other.width && height == other.height && pixelScale == other.pixelScale;
        }

        juce::String toString() const;
    };

    const ChromeKey& getChromeKey() const noexcept { return chromeKey; }
    // How often the eye's label blocks have been drawn anew.
    int getEyeLabelRenders() const noexcept { return eyeLabelBlocks[0].renders + eyeLabelBlocks[1].renders; }
    int getChromeRenders() const noexcept { return chromeRenders; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    class OsBoxWatch : public juce::ComponentListener
    {
    public:
        std::function<void()> onGone;

        void componentBeingDeleted (juce::Component&) override
        {
            if (onGone)
                onGone();
        }
    };

    // Tells the window when it stops or starts showing: hidden by the host, minimised, or taken off the desktop.
    class ShowingWatch : public juce::ComponentMovementWatcher
    {
    public:
        explicit ShowingWatch (KolvaRayEditor& owner);

        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override;
        void componentVisibilityChanged() override;

    private:
        KolvaRayEditor& editor;
    };

    void timerCallback() override;

    void setupDial (juce::Slider& dial, const char* parameterId, std::unique_ptr<SliderAttachment>& slot);
    void paintDialCaption (juce::Graphics& g, const juce::String& label, const juce::Slider& dial,
                           juce::Rectangle<float> area, const juce::String& unit) const;
    void paintEyeLabels (juce::Graphics& g);
    juce::Rectangle<int> pageInterior() const;
    bool pageCoversInterior() const;
    void paintChrome (juce::Graphics& g) const;
    void updateChrome (float pixelScale);
    juce::Rectangle<int> subtitleArea() const;

    kolvaray::ui::editorlayout::Inputs layoutInputs() const noexcept;
    void place (juce::Component& child, kolvaray::ui::editorlayout::Child which, float s,
                const kolvaray::ui::editorlayout::Inputs& inputs);
    void applyPageVisibility();
    void followShowing();

    KolvaRayProcessor& processor;
    ReactorFace reactorFace;
    kolvaray::EngineView engineView;
    ViewToggle viewToggle;
    kolvaray::ui::Palette palette;
    kolvaray::ui::PresetBar presetBar;
    kolvaray::ui::SaveButton saveButton;
    kolvaray::ui::GearButton gearButton;
    juce::Component::SafePointer<juce::CallOutBox> settingsBox, oversampleBox;
    juce::Component::SafePointer<kolvaray::ui::OversamplePanel> oversamplePanel;
    OsBoxWatch osBoxWatch;
    kolvaray::ui::SettingsBoxLnF settingsBoxLnF;
    kolvaray::ui::MacroStrip macroStrip;
    kolvaray::ui::MacrosButton macrosButton;
    std::unique_ptr<kolvaray::ui::ParamIconToggle> levelMatchToggle;
    std::unique_ptr<kolvaray::ui::OversampleSelector> oversampleSelector;
    std::unique_ptr<kolvaray::ui::CeilingControl> ceilingControl;
    std::unique_ptr<kolvaray::ui::LimiterToggle> limiterToggle;
    juce::Slider mixDial, inDial, outDial;
    kolvaray::ui::UndoButtons undoButtons;
    kolvaray::ui::LevelMeter inMeter, outMeter;
    bool usesV144Output = true;
    bool legacyCeilingGuard = false;
    kolvaray::ui::StatusStrip statusStrip;
    std::unique_ptr<SliderAttachment> mixAttachment, inAttachment, outAttachment;
    kolvaray::ui::BarDialLnF barDialLnF;
    juce::TooltipWindow tooltipWindow{this};
    bool enginePageShown = false;
    bool windowShowing = true;
    juce::Image headerChrome, footerChrome;
    ChromeKey chromeKey;

    // The eye's labels over the face, in two blocks (the reading at the top, the status at the bottom), kept
    // as images at device resolution for what they say and the scale: the face repaints its page many times
    // a second, and laying the text out and filling its glyphs costs several times laying the image.
    struct LabelBlock
    {
        juce::Image image;
        juce::Rectangle<int> area; // where it lands, in window pixels
        juce::String key;
        int renders = 0;
    };
    std::array<LabelBlock, 2> eyeLabelBlocks;
    int chromeRenders = 0;
    ShowingWatch showingWatch{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KolvaRayEditor)
};
