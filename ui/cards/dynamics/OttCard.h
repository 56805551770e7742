#pragma once

#include "dsp/modules/OttDsp.h"
#include "ui/cards/framework/CardMeters.h"
#include "ui/cards/framework/CardPlates.h"
#include "ui/cards/framework/CardScope.h"
#include "ui/cards/framework/LiveCard.h"
#include "ui/cards/framework/TapReading.h"
#include "ui/toolkit/knob/Knob.h"

#include <array>
#include <vector>

namespace kolvaray::ui
{

// How the OTT tap's eleven lanes fold: the peaks by their maximum, the three band gains by the signed value of
// the largest magnitude (how far each band is being moved).
struct OttTapFolding
{
    using Tap = OttTap;
    static constexpr std::array<LaneFold, 11> folds{
        LaneFold::maximum,          LaneFold::maximum,          LaneFold::maximum,         LaneFold::maximum,
        LaneFold::maximum,          LaneFold::maximum,          LaneFold::maximum,         LaneFold::maximum,
        LaneFold::largestMagnitude, LaneFold::largestMagnitude, LaneFold::largestMagnitude};
};

// Band 0 LO, 1 MID, 2 HI; display row r shows band 2 - r.
inline constexpr int ottBands = 3;

// The band's down threshold as the history marks it; its upward window ends 12 dB below.
float ottDownThresholdDb (int band) noexcept;
const char* ottBandName (int band) noexcept;

// "88", "2.5k", "4k": a band edge, in kHz from 1000 Hz, whole when within 0.05 of a whole number.
juce::String formatSplitFreq (float hz);
// "20-88", "88-2.5k", "2.5k-20k" for band 0, 1, 2 between the splits.
juce::String ottBandRangeText (int band, float lowSplit, float highSplit);

struct OttText
{
    juce::String text;
    juce::Colour colour;
};

// A band's movement in dB: "+0.3" lifted, "-0.3" pressed down, "0.0" grey while still.
OttText ottMovementText (float db);
// A band's GAIN: "+1.5 dB", or a grey "0.0 dB".
OttText ottGainText (float db);

// The gain a slider drag asks for: half the slider's width is 18 dB, a fifth of that with shift or ctrl.
float ottDragGain (float startDb, int dx, float sliderHalfWidth, bool fine) noexcept;
// What a band's GAIN property stores: -12..12 dB on a 0.1 dB step.
double ottStoredGain (float db) noexcept;

// The history row of a level: 0 dB at the top, -48 dB at the bottom.
int ottHistoryRow (float peak, int height) noexcept;
// Frames of 4 ms per history column, so that 1000 frames (4 s) span the history; at least one.
float ottFramesPerColumn (int columns) noexcept;

struct OttRowLayout
{
    juce::Rectangle<float> row, caption, number, history, slider, gainText;

    // Where a press reaches the slider: 6 px above and below it too.
    juce::Rectangle<float> sliderZone() const noexcept { return slider.expanded (0.0f, 6.0f); }
};

struct OttDisplayLayout
{
    juce::Rectangle<float> title, display, inMeter, outMeter;
    std::array<OttRowLayout, ottBands> rows; // display rows, HI on top
};

OttDisplayLayout ottDisplayLayout (juce::Rectangle<float> space);

// The card of an OTT slot: eleven knobs, per band a four-second history of its level in and out with its
// thresholds, how far it is moved and its GAIN slider, dragged on the card; IN and OUT meters frame it.
class OttCard final : public LiveCard, public TapReader<OttDsp, OttTap, &OttDsp::tap, OttTapFolding>
{
public:
    OttCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~OttCard() override;

    void setSlotState (juce::ValueTree channel);
    void updateRelevance();

    float bandGain (int band) const;
    void setBandGain (int band, float db);

    std::vector<Knob*> allKnobs();
    std::vector<Knob*> shownKnobs();

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One tick at a time in ms, after the snapshot was taken.
    void tick (double nowMs);
    void timerCallback() override;

    const OttDisplayLayout& getLayout() const noexcept { return layout; }
    const ScrollingScope& history (int band) const noexcept { return histories[(size_t) band]; }
    float movement (int band) const noexcept { return bandMovement[(size_t) band]; }
    int getDragBand() const noexcept { return dragBand; }
    int getColumnsPushed() const noexcept { return columnsPushed; }

    Knob depth, time, upward, downward, mix, input, output, lowSplit, highSplit, attack, release;
    CardMeterBallistics inMeter{-60.0f, 0.0f, 0.0f, -60.0f, -60.0f};
    CardMeterBallistics outMeter{-60.0f, 0.0f, 0.0f, -60.0f, -60.0f};

private:
    bool voicingV8() const;
    void layoutDisplay (juce::Rectangle<float> space);
    void restartHolds() noexcept;
    void pushHistoryColumns (const TapColumn& column);
    void drawBandRow (juce::Graphics& g, int row);
    void drawGainSlider (juce::Graphics& g, int row, int band);
    int bandAt (juce::Point<float> point) const noexcept;
    juce::Identifier gainId (int band) const;

    int dragBand = -1;
    float dragStartGain = 0.0f;
    bool laidOutV8 = false;
    OttDisplayLayout layout;
    std::array<ScrollingScope, ottBands> histories;
    std::array<SlidingMin, 2 * ottBands> holds; // per band: input row, output row
    PlateCache plate;
    std::array<float, ottBands> bandMovement{};
    int columnsPushed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OttCard)
};

} // namespace kolvaray::ui
