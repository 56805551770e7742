#pragma once

#include "dsp/drive/AmpDsp.h"
#include "ui/cards/drive/AmpResponse.h"
#include "ui/cards/drive/HarmonicAnalyzer.h"
#include "ui/cards/drive/HarmonicPopup.h"
#include "ui/cards/framework/CardPlates.h"
#include "ui/cards/framework/HarmonicTapReader.h"
#include "ui/cards/framework/LiveCard.h"
#include "ui/toolkit/controls/Chooser.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace kolvaray::ui
{

// The amp model chooser's texts and menu order.
juce::String ampModelName (int model);
juce::String ampModelGroup (int model);
juce::String ampModelKnobLabel (int model);
int ampModelAtPosition (int position);

// The cabinet chooser's: "DIRECT", "CABINET", "DEVICE", "SPRING" or "SPACE", and the menu grouped so.
juce::String cabinetGroup (int cabinet);
juce::String cabinetName (int cabinet);
int cabinetAtPosition (int position);

// LOW KEEP's value text: "OFF" below 40 Hz, where the stage is off.
juce::String lowKeepText (float hz);

// Where everything of the card goes, from its size, the SPREAD switch, whether the spectrogram is open and the
// width of the SPREAD caption.
struct AmpCardLayout
{
    // GAIN, BASS, MID, TREBLE, CHARACTER, MIX, OUT, LOW KEEP, then SPREAD WIDTH and SPREAD DELAY when spread.
    std::vector<juce::Rectangle<int>> knobs;

    juce::Rectangle<int> header, modelChooser, cabChooser, spreadToggle, randomButton;
    int chooserWidth = 0;

    juce::Rectangle<int> body, popup, spectrogramButton;
    int popupLeftInset = 0;

    juce::Rectangle<float> mainPlot, plotFrame, response, title, scale, frequencyLabels;
    juce::Rectangle<float> inMeter, outMeter, inLabel, outLabel, thd, balance;
};

AmpCardLayout ampCardLayout (int width, int height, bool spreadOn, bool popupShown, float spreadCaptionWidth);

// The tooltip over a part of the card; empty elsewhere.
juce::String ampCardTooltip (const AmpCardLayout& layout, juce::Point<float> point);

// The AMP module's card: model and cabinet, the response of both with the note being played, the level and
// harmonics the stage adds, the spectrogram, RANDOM and the knobs.
class AmpCard final : public LiveCard
{
public:
    AmpCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~AmpCard() override;

    void setSlotState (juce::ValueTree channel);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {layout.title}; }
    juce::Rectangle<float> mainPlotArea() override { return layout.mainPlot; }
    std::vector<juce::Rectangle<float>> plotAreas() override
    {
        return {layout.response, layout.inMeter, layout.outMeter};
    }

    // RANDOM: another model and cabinet at the same loudness, one undo step.
    void randomize();

    // The response plot.
    AmpResponseKey ampResponseKey() const;
    void recomputeResponse();
    float freqToX (float hz) const noexcept { return ampFreqToX (layout.response, hz); }
    AmpLiveDot liveDot() const;

    void showPopup();
    void hidePopup();
    bool isPopupShown() const { return popup.isVisible(); }

    void timerCallback() override;
    // The tick's work after the snapshot was taken into live, at a time in ms.
    void tick (double nowMs);

    const AmpCardLayout& getLayout() const noexcept { return layout; }
    bool isSpreadOn() const;

    juce::Random random;
    double randomLitUntilMs = 0.0;

    Chooser modelChooser, cabChooser;
    Knob gainKnob, bassKnob, midKnob, trebleKnob, characterKnob, mixKnob, outKnob;
    Toggle spreadToggle;
    Knob spreadWidthKnob, spreadDelayKnob, lowKeepKnob;
    TextButton spectrogramButton, randomButton;

    HarmonicTapReader<AmpDsp, HarmonicAnalyzer> reader;
    HarmonicPopup popup;
    AmpVoicing voicing;

    juce::String characterCaption; // CHARACTER's label, the model's own
    AmpCurve responseCurve{};
    bool hasResponse = false;
    AmpResponseKey responseKey{};

private:
    std::vector<Knob*> knobs() noexcept;
    void drawFrequencyGrid (juce::Graphics& g) const;
    void drawResponseCurve (juce::Graphics& g) const;
    void drawLiveDot (juce::Graphics& g, const look::Shades& shades) const;
    juce::AudioBuffer<float> inputHistory() const;
    void relabelCharacter();

    PlateCache plate;
    AmpCardLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpCard)
};

} // namespace kolvaray::ui
