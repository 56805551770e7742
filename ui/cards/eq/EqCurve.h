#pragma once

// The EQ plot and point editor at the centre of the EQ card: grid, response curve, live spectrum and the
// eight points. EqCurveCore paints; EqCurve edits the slot's properties with the mouse and takes macro drops.
// Message thread only.

#include "engine/model/SlotRecords.h"
#include "ui/cards/eq/EqResponse.h"
#include "ui/cards/eq/EqSpectrum.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace kolvaray
{
class EqCompDsp;
}

namespace kolvaray::ui
{

class EqCurveCore : public juce::Component, public juce::SettableTooltipClient
{
public:
    EqCurveCore (const Palette* palette, juce::String prefix);
    ~EqCurveCore() override;

    // The id of a band field (0 FREQ "f", 1 GAIN "g", 2 Q "q", 3 SLOPE "s", 4 LANE "m"): e1eq3f.
    juce::String pointParamId (int band, int field) const;
    int pointCatalogIndex (int band, int field) const;

    // The slot's settings, defaults where the tree holds nothing (or there is no tree).
    SlotRecord currentRecord() const;
    int currentStyle() const;

    juce::Rectangle<float> plotRect() const noexcept;
    juce::Point<float> pointPosition (const SlotRecord& record, int band, bool withLiveOffset) const;
    // The module's live dynamic gain of the band when its dynamics run, else 0.
    float liveGainOffset (int band) const;
    // The band whose point lies nearest under 14 px (the lower band on a tie), or -1.
    int hitTest (juce::Point<float> position) const;
    using juce::Component::hitTest;
    juce::String pointLabel (int band) const;

    std::uint64_t gridCacheKey (int imageWidth, int imageHeight) const;
    std::uint64_t curveCacheKey (const SlotRecord& record, juce::Rectangle<float> plot, float scale) const;
    void clearImageKeys() noexcept { gridKey = curveKey = 0; }

    void paint (juce::Graphics& g) override;

    float minHz = 20.0f, maxHz = 20000.0f; // the channel's band, tinted on the grid
    std::function<double()> sampleRateSource;
    std::function<EqCompDsp*()> moduleSource;
    EqSpectrumView* spectrum = nullptr;
    int selected = 2;
    const Palette* palette;
    juce::String prefix;
    juce::ValueTree slotState;
    int hovered = -1;
    bool mouseOverPlot = false;

    juce::Image gridImage, curveImage;
    std::uint64_t gridKey = 0, curveKey = 0;
    EqResponseCache cache;

protected:
    void paintGrid (juce::Graphics& g, juce::Rectangle<float> plot, float scale);
    void renderGridImage (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintCurve (juce::Graphics& g, juce::Rectangle<float> plot, const SlotRecord& record, float scale);
    void renderPointsCurve (juce::Graphics& g, juce::Rectangle<float> plot, const SlotRecord& record, double rate);
    void renderStyleCurve (juce::Graphics& g, juce::Rectangle<float> plot, const SlotRecord& record, double rate);
    juce::Path styleCurvePath (juce::Rectangle<float> plot, const EqStyleSettings& settings, double rate,
                               bool reciprocal) const;
    juce::Path buildAreaPath (const std::vector<float>& curve, juce::Rectangle<float> plot) const;
    juce::Path buildLinePath (const std::vector<float>& curve, juce::Rectangle<float> plot) const;
    void paintSpectrum (juce::Graphics& g);
    void paintPoints (juce::Graphics& g, const SlotRecord& record);
    void paintEyeMarkers (juce::Graphics& g, const SlotRecord& record);
    void paintDynamicRange (juce::Graphics& g, const SlotRecord& record, int band, juce::Point<float> point);
    void paintHoverBubble (juce::Graphics& g, const SlotRecord& record, juce::Rectangle<float> plot);

    double curveSampleRate() const;
    bool isBandDynamicsActive (int band) const;
    juce::Colour sceneAccent() const;

    JUCE_DECLARE_NON_COPYABLE (EqCurveCore)
};

class EqCurve final : public EqCurveCore, public juce::DragAndDropTarget
{
public:
    EqCurve (const Palette* palette, juce::String prefix);
    ~EqCurve() override;

    void selectPoint (int band);
    void updateHover (juce::Point<float> position);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // The right-click menu of a point: lane, and per field the eye and the macros.
    juce::PopupMenu buildPointMenu (int band) const;
    void showPointMenu (int band);
    void handlePointMenuResult (int band, int result);

    std::function<void (int)> onPointSelected;
    int dragPoint = -1;
    bool altDrag = false;
    bool dragging = false;

private:
    void writeProperty (const juce::String& id, double value);
    void pointChanged (int band);

    JUCE_DECLARE_NON_COPYABLE (EqCurve)
};

} // namespace kolvaray::ui
