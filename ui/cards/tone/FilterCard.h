#pragma once

// The FILTER slot's card: MODE, SLOPE and CHARACTER selectors, a caption naming the response, the response plot
// (the setting's curve, the live cutoff's line and, when an envelope moved it, its curve, and a ring at the
// CUTOFF knob that drags the cutoff sideways and the resonance up and down), two chips and seven knobs. In the
// FORMANT character the cutoff is a vowel. The live cutoff comes from the slot's snapshot; there is no tap.

#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/SpaceCardKit.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/knob/Knob.h"

#include <optional>
#include <vector>

namespace kolvaray::ui
{

// "A", "A-E 45%", "E" for a vowel position 0..4; and for a cutoff.
juce::String vowelPositionText (float position);
juce::String filterVowelText (float hz);

// "RESPONSE  -  LP 24 dB/OCT", "RESPONSE  -  LADDER HP", "RESPONSE  -  FORMANT  -  VOWEL".
juce::String filterCaption (int character, int mode, int slope);

// The live cutoff is shown apart from the setting when they differ by more than 1 %.
bool filterLiveDiffers (float liveHz, float settingHz) noexcept;

// "LIVE", "VOWEL" or "CUTOFF".
juce::String filterChipTitle (bool hasSlotTree, int character, float liveHz, float settingHz);

// The width a selector of these labels needs, measured in the selectors' caption face.
int segmentsNeededWidth (const juce::StringArray& labels);

// Where the card's parts go in the area above its knobs.
struct FilterLayout
{
    juce::Rectangle<int> mode, slope;
    std::optional<juce::Rectangle<int>> character; // none when the row is too narrow for it
    juce::Rectangle<float> slopeUnit, caption, plot, graph, dbScale, freqLabels, cutoffChip, resoChip;
};

FilterLayout layoutFilterCard (juce::Rectangle<int> area, int modeNeed, int slopeNeed, int characterNeed);

// The plot's axes over a graph rectangle: +18 dB at the top to -48 dB at the bottom, 20 Hz to 20 kHz.
DbAxis filterDbAxis (juce::Rectangle<float> graph) noexcept;
FreqAxis filterFreqAxis (juce::Rectangle<float> graph) noexcept;

// What a ring drag writes: the cutoff under the pointer and the resonance moved by the rise since the press,
// 0.8 of the graph's height for the whole range.
struct RingDragValues
{
    float cutoff, reso;
};

RingDragValues filterRingDrag (juce::Rectangle<float> graph, float startY, float startReso,
                               juce::Point<float> mouse) noexcept;

class FilterCard final : public LiveCard
{
public:
    FilterCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~FilterCard() override;

    void setSlotState (juce::ValueTree tree);

    // Sets the cutoff control and the mode labels up for the character, when it changed; keeps a LADDER off NOTCH.
    void applyMode();

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {captionArea}; }
    juce::Rectangle<float> mainPlotArea() override { return plotArea; }
    std::vector<juce::Rectangle<float>> plotAreas() override { return {graphArea}; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The settings as numbers: the slot's, or the FILTER defaults without a tree.
    struct Settings
    {
        int character = 0, mode = 0, slope = 1;
        float cutoff = 4000.0f, reso = 0.2f, drive = 0.0f, mix = 1.0f;
        bool expResonance = false;
    };

    Settings currentSettings() const;
    std::uint64_t responseKey() const;
    juce::Point<float> ringPosition() const;
    juce::String captionText() const;
    juce::String chipTitle() const;
    juce::String chipValue() const;

    Segments modeSelector, slopeSelector, characterSelector;
    juce::StringArray modeLabels, slopeLabels, characterLabels;
    juce::StringArray shownModeLabels; // the mode selector's labels now: a LADDER has no NOTCH
    int shownCharacter = 0;
    juce::Rectangle<float> slopeUnitArea, captionArea, plotArea, graphArea, dbScaleArea, freqLabelArea, cutoffChipArea,
        resoChipArea;
    Knob cutoffKnob, resoKnob, driveKnob, envKnob, attackKnob, releaseKnob, mixKnob;
    PlotImageCache responseImage;
    int responseRenders = 0; // how often the image was rendered
    float markerHz = 1000.0f;
    float dragStartY = 0.0f, dragStartReso = 0.0f;
    bool ringHot = false, dragging = false;
    SlotPropertyWatch settingsWatch; // redraws the plot however the curve's settings change (undo, presets)

    // The 33 ms tick: the character's set-up, the knobs' relevance and the live cutoff.
    void timerCallback() override;
    // The tick's work after its snapshot.
    void updateLive();

private:
    void setUpCutoffKnob (int character);
    void renderResponse (juce::Graphics& g, const Settings& s) const;
    bool nearRing (juce::Point<float> p) const;
    void setRingHot (bool hot);
    void applyRingDrag (juce::Point<float> mouse);
    void repaintPlot() { repaint (plotArea.getSmallestIntegerContainer()); }

    std::vector<Knob*> knobs()
    {
        return {&cutoffKnob, &resoKnob, &driveKnob, &envKnob, &attackKnob, &releaseKnob, &mixKnob};
    }

    JUCE_DECLARE_NON_COPYABLE (FilterCard)
};

} // namespace kolvaray::ui
