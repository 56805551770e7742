#pragma once

// The card of a REVERB slot on a room engine ("Model" 1 or 2), the one a fresh REVERB shows. It draws what the
// room model does, not what it meters: the room's answer to one hit over time (direct sound, reflections, tail)
// with a metres axis, and the tail's decay time across frequency with the damping crosshairs and the shelf
// curves (RoomPlots.h). Four handles on the plots drag DISTANCE, ROOM SIZE and the LF and HF damping; sixteen
// knobs and LINK edit the rest. No tap and no timer: nothing here is live.

#include "dsp/modules/RoomModel.h"
#include "dsp/modules/RoomNetwork.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/ReverbPlotKit.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

#include <vector>

namespace kolvaray::ui
{

// "630 m3" for a ROOM SIZE of 0.5.
juce::String volumeText (float v);
// "0.20 s" .. "6.00 s".
juce::String roomDecayText (float v);
// Below 10 ms reads "10 ms": the room's own gap.
juce::String roomPreDelayText (float v);
juce::String twoDecimalsText (float v);

// The drags' maths: the value a handle writes for a pointer at fraction t (0..1) across its plot.
float distanceForDrag (float t, float spanMs) noexcept;
float roomSizeForDrag (float t, float spanMs) noexcept;
float dampingFreqForDrag (float t, float lo, float hi) noexcept;
float dampingRatioForDrag (juce::Rectangle<float> plot, float y) noexcept;

// The value a double-click puts back: a fresh REVERB's, else the parameter's default, else 0.
float roomResetValue (const char* suffix);

class RoomCard final : public LiveCard, private juce::ValueTree::Listener
{
public:
    enum Handle
    {
        noHandle = 0,
        distanceHandle,
        roomSideHandle,
        lfHandle,
        hfHandle
    };

    RoomCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~RoomCard() override;

    void setSlotState (juce::ValueTree tree);

    void resized() override;
    void paint (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;
    std::vector<juce::Rectangle<float>> plotAreas() override;

    juce::Point<float> handlePosition (int handle) const;
    int hitTestHandle (juce::Point<float> p) const;
    void dragHandleTo (int handle, juce::Point<float> m);
    void refreshModel();
    void writeParam (const char* suffix, float value);
    void resetParamToDefault (const char* suffix);

    std::vector<Knob*> knobsInGridOrder();

    Knob distanceKnob, roomSizeKnob, dimensionKnob, decayKnob, preDelayKnob, densityKnob, balanceKnob, mixKnob,
        directKnob, earlyKnob, reverbKnob, absorbKnob, shelfKnob, shelfFreqKnob, lowCutKnob, widthKnob;
    Toggle linkToggle;
    RoomCore roomCore;

    juce::Rectangle<float> responsePlotArea, metresAxisArea, timeAxisArea, responseLabelArea;
    float responseSpanMs = 150.0f;
    juce::Rectangle<float> decayPlotArea, freqAxisArea, ratioLabelArea, shelfLabelArea;
    juce::Rectangle<float> responsePanel, decayPanel, responseCaptionArea, decayCaptionArea;
    juce::Rectangle<float> responseReadoutArea, decayReadoutArea;
    PlateCache responsePlate, decayPlate;
    PlotImageCache responseImage, decayImage;
    int responseRenders = 0, decayRenders = 0; // the paints that rendered each image anew
    int hoverHandle = noHandle, dragHandle = noHandle;
    bool spanFrozen = false; // from a press on the card to its release

private:
    void timerCallback() override {}
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void layoutPanels (juce::Rectangle<float> area);
    void setHoverHandle (int handle);
    float roomResponseX (float ms) const noexcept;
    RoomParams currentRoomParams() const;

    // The plots (RoomPlots.cpp).
    void renderResponse (juce::Graphics& g, const RoomParams& p, const RoomTankState& t, juce::Colour light) const;
    void renderDecay (juce::Graphics& g, const RoomParams& p, juce::Colour light) const;
    juce::Rectangle<float> drawDistanceMarker (juce::Graphics& g, float metres, const juce::String& label,
                                               juce::Colour colour, bool hot, juce::Rectangle<float> avoid) const;
    void drawDampingCrosshair (juce::Graphics& g, float hz, float ratio, const juce::String& label, juce::Colour colour,
                               bool hot) const;

    JUCE_DECLARE_NON_COPYABLE (RoomCard)
};

} // namespace kolvaray::ui
