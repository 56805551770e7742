#pragma once

#include "dsp/drive/DistDsp.h"
#include "ui/cards/drive/HarmonicAnalyzer.h"
#include "ui/cards/drive/HarmonicPopup.h"
#include "ui/cards/drive/HarmonicReadouts.h"
#include "ui/cards/drive/TransferPreview.h"
#include "ui/cards/framework/CardPlates.h"
#include "ui/cards/framework/HarmonicTapReader.h"
#include "ui/cards/framework/LiveCard.h"
#include "ui/toolkit/controls/Chooser.h"
#include "ui/toolkit/controls/SegToggle.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

#include <array>
#include <vector>

namespace kolvaray::ui
{

// The ALGORITHM chooser's list: the algorithm at a list position (41 past the end), its text ("  SD" after
// the algorithms that run their own oversampling) and its section.
int distAlgorithmAtPosition (int position) noexcept;
juce::String distAlgorithmItemText (int algorithm);
juce::String distAlgorithmGroupText (int algorithm);

// TAPE 15 IPS and TAPE HYSTERESIS: the algorithms with HISS and MOTION.
bool isTapeAlgorithm (int algorithm) noexcept;

// "OFF" at -89.5 dB and below, else "-72 dB(A)".
juce::String hissValueText (float value);

// The harmonics title: the long form from 140 px on.
juce::String distHarmonicsTitle (float width);

// What the IN/OUT readout column shows: the levels while the dot rides the curve, "--" otherwise.
struct DistLevelTexts
{
    juce::String in, out;
};

DistLevelTexts distLevelTexts (const TransferPreview& preview, float inputDb, bool transferView);

// The card's header above the knob rows and the display area below it.
struct DistHeaderLayout
{
    juce::Rectangle<int> header, chooser, spectrogramButton, motionSpace, motionToggle;
    bool motionShown = false;
    juce::Rectangle<float> display;
};

// space: what the knob grid left; motionWidth: the MOTION toggle's width.
DistHeaderLayout distHeaderLayout (juce::Rectangle<int> space, int motionWidth, bool hissShown, bool popupShown);

// The parts of the display area.
struct DistDisplayLayout
{
    juce::Rectangle<float> display, thd, evenOdd, title, plot, scale, inputAxis, inMeter, outMeter, inCaption,
        outCaption, readouts, harmonics;
    juce::Rectangle<int> viewToggle;
    HarmonicBarsLayout bars;
};

DistDisplayLayout distDisplayLayout (juce::Rectangle<float> display);

// The card of a DISTORT slot: the algorithm, its knobs, the shaper's transfer curve (or one shaped cycle) with
// the live input riding it, IN and OUT meters, and the harmonics the stage adds, with the spectrogram popup.
class DistCard final : public LiveCard
{
public:
    DistCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~DistCard() override;

    void setSlotState (juce::ValueTree channel);

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;
    std::vector<juce::Rectangle<float>> plotAreas() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One tick at a time in ms, after the snapshot was taken.
    void tick (double nowMs);
    void timerCallback() override;

    void onSettingsChanged();
    void recomputeTransfer (double nowMs);
    void setHarmonicPopupShown (bool show);
    bool isTapeCurrent() const;

    const TransferPreview& getPreview() const noexcept { return preview; }
    const DistHeaderLayout& getHeaderLayout() const noexcept { return headerLayout; }
    const DistDisplayLayout& getDisplayLayout() const noexcept { return displayLayout; }
    bool isHissShown() const noexcept { return hissShown; }
    bool isPreviewDirty() const noexcept { return previewDirty; }
    double getLastRebuildMs() const noexcept { return lastRebuildMs; }

    Chooser algorithm;
    Knob drive, character, tone, bias, mix, out, hiss;
    Toggle motion;
    SegToggle viewToggle;
    TextButton spectrogramButton;
    HarmonicTapReader<DistDsp, HarmonicAnalyzer> harmonics;
    HarmonicPopup popup;

private:
    std::vector<Knob*> knobs();
    void layoutMotionToggle();
    void layoutDisplay (juce::Rectangle<float> area);
    void drawLevelReadouts (juce::Graphics& g, juce::Rectangle<float> column);
    bool transferView() const noexcept { return viewToggle.selected == 0; }
    std::array<float, 5> watchedOf (const SlotRecord& record) const noexcept;

    bool hissShown = false;
    TransferPreview preview;
    PlateCache plate;
    DistHeaderLayout headerLayout;
    DistDisplayLayout displayLayout;
    std::array<float, 5> watched{}; // Algo, Drive, Char, Bias, Tone
    bool previewDirty = true;
    double lastRebuildMs = -1.0e9;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistCard)
};

} // namespace kolvaray::ui
