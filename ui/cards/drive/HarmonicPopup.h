#pragma once

#include "ui/cards/drive/HarmonicReadouts.h"
#include "ui/cards/drive/HarmonicSpectrogram.h"
#include "ui/cards/framework/CardPlates.h"
#include "ui/toolkit/controls/ClickFocus.h"
#include "ui/toolkit/controls/SegToggle.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kolvaray::ui
{

// Where the popup puts its parts, from its size and the header room its card keeps for its own controls.
struct HarmonicPopupLayout
{
    juce::Rectangle<int> closeButton, viewToggle;
    juce::Rectangle<int> thdArea, balanceArea, captionArea, barsPanel;
    juce::Rectangle<int> frequencyLabelArea, imageArea, timeRowArea, legendBarArea, legendLabelArea;
    juce::Rectangle<int> hzCaption, legendCaption; // "Hz" and "dBFS", in the time row
    HarmonicBarsLayout bars;
};

HarmonicPopupLayout harmonicPopupLayout (int width, int height, int headerHeight, int leftInset, int rightInset);

// A mark of the spectrogram's frequency axis: a line across the image (none at its two ends) and a label.
struct SpectrogramMark
{
    float hz = 0.0f;
    int y = 0;
    bool line = false;
    float lineAlpha = 0.0f;
    juce::String label;
    juce::Rectangle<float> labelBox;
};

std::vector<SpectrogramMark> spectrogramMarks (juce::Rectangle<int> imageArea, juce::Rectangle<int> labelArea);

// The legend's labels (-10 .. -100 dB) beside the colour bar.
std::vector<DbLabel> spectrogramLegendLabels (juce::Rectangle<int> legendBar, juce::Rectangle<int> labelArea);

// "LAST 5.5 s": the time the image spans.
juce::String historySpanText (int historyFrames, int hop, double sampleRate);

// The popup's tooltip at a point, by the part under it and the view shown; empty elsewhere.
juce::String harmonicPopupTooltip (const HarmonicPopupLayout& layout, juce::Point<int> point, int view);

// The panel a DISTORT or AMP card opens over its body: the scrolling spectrogram of the analyzer's history
// in three views, the harmonic bars, THD and the even/odd balance. The card owns it, shows and hides it, and
// hands it each new result. It takes the keyboard focus when it opens and when it is clicked, for its Escape.
class HarmonicPopup : public juce::Component, public juce::TooltipClient, public KeepsClickFocus
{
public:
    HarmonicPopup (const Palette* palette, const HarmonicAnalyzer* analyzer);
    ~HarmonicPopup() override;

    void setResult (const HarmonicResult& newResult);
    void refreshSpectrogram();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;

    std::function<void()> onClose;
    int headerHeight = 26;
    int leftInset = 0;
    int rightInset = 0;

    const HarmonicPopupLayout& getLayout() const noexcept { return layout; }
    const HarmonicSpectrogram& getSpectrogram() const noexcept { return spectrogram; }
    const HarmonicResult& getResult() const noexcept { return result; }
    TextButton& getCloseButton() noexcept { return closeButton; }
    SegToggle& getViewToggle() noexcept { return viewToggle; }
    int getView() const noexcept { return viewToggle.selected; }

private:
    look::Shades shades() const;
    void paintSpectrogramPanel (juce::Graphics& g, const look::Shades& accent);

    const Palette* palette;
    const HarmonicAnalyzer* analyzer;
    TextButton closeButton;
    SegToggle viewToggle;
    HarmonicSpectrogram spectrogram;
    HarmonicResult result;
    HarmonicPopupLayout layout;
    PlateCache plate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonicPopup)
};

} // namespace kolvaray::ui
