#pragma once

#include "ui/editor/reactor/ReactorBackdrop.h"
#include "ui/editor/reactor/ReactorFeel.h"
#include "ui/editor/reactor/ReactorInterior.h"
#include "ui/editor/reactor/ReactorLayers.h"
#include "ui/editor/reactor/ReactorMotion.h"
#include "ui/editor/reactor/ReactorShape.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray
{
struct OutputScopeRing;
}

// The EYE page's animated eye. It shows and sets the processor's "reactor" parameter: pulled up or to the
// right it turns toward ENHANCE, down or to the left toward DESTROY.
//
// Use:
//   ReactorFace face (*processor.parameters.getParameter ("reactor"));
//   face.outputScope = &processor.outputScope;                          // the audio it reacts to
//   face.sampleRateSource = [&processor] { return processor.getSampleRate(); };
//   face.onEyeMoved = [this] { updateEyeTint(); };                      // after each tick, or each change while hidden
//   addAndMakeVisible (face);
//   face.setBounds (0, 0, 1000, 520);                                   // its design size; scale it with a transform
//
// The parameter must outlive the face, and so must the ring while it is set. The face takes no palette: its
// colours are its own, and kolvaray::ui::eyeTint (face.eye()) is the tint it paints in, for the window's
// accents. It animates on its own 33 ms timer while visible; hiding it (the ENGINE page) stops the timer,
// and showing it starts it again. It writes the parameter through an attachment without an undo manager:
// each drag, wheel step and double-click is one parameter gesture, which the processor's undo session
// records as one step. Each tick's frame is rendered once into an image of the face's device size (the canvas),
// without the particles, DESTROY's vignette and the pointer: those are laid over it as the frame goes to the
// window, straight into a software-rendered window's pixels, so that a repaint before the next tick (a popover
// over the face) shows the same frame again. While the eye keeps its shape, the mask, the socket and the lids'
// shadows come from layers cached for that shape, and a tick draws only what moves into the canvas: the eye
// with its glows, dial and pointer, and the tiles of the backdrop that the breathing tint glow has moved by a
// colour step since they were drawn (so a tile may show the glow less than a step from the frame's own); it
// repaints those and the particles where they were and are. The whole face is drawn when anything that
// spreads over it changes: the shape, the eye value, the size, the vignette or the breathing brow. The dial and
// the pointer are mixed for each frame's glow from images rendered at no glow and at full glow, and a picture
// that turns by less than half a device pixel at its rim a frame is drawn at whole such steps.
class ReactorFace : public juce::Component, private juce::Timer
{
public:
    static constexpr int tickMs = 33;

    explicit ReactorFace (juce::RangedAudioParameter& reactorParameter);
    ~ReactorFace() override;

    // Called after each animation tick and, while the timer is stopped, on each change of the parameter.
    std::function<void()> onEyeMoved;

    // The processor's output scope ring, null for none: then the face animates without audio reaction.
    const kolvaray::OutputScopeRing* outputScope = nullptr;
    // The processor's current sample rate; 48000 when empty.
    std::function<double()> sampleRateSource;

    // The parameter divided by 100: -1 full DESTROY .. +1 full ENHANCE, 0 the clean point.
    float eye() const noexcept { return eyeValue; }

    // One animation step of 1/30 s, as the timer makes it: eases the eye, blinks, kicks, listens to the
    // output, spawns and moves the particles, repaints and calls onEyeMoved.
    void tick();

    bool isAnimating() const noexcept { return isTimerRunning(); }

    const kolvaray::ui::ReactorMotion& motion() const noexcept { return state; }
    const kolvaray::ui::BackdropCache& backdropCache() const noexcept { return backdrop; }
    const kolvaray::ui::ReactorImages& reactorImages() const noexcept { return images; }
    const kolvaray::ui::GlowCache& vignetteCache() const noexcept { return vignette; }
    const kolvaray::ui::BreathingLayer& pointerCache() const noexcept { return pointerLayer; }
    const kolvaray::ui::ShapeLayers& shapeLayers() const noexcept { return layerBank.current(); }
    const kolvaray::ui::ShapeLayerBank& shapeLayerBank() const noexcept { return layerBank; }

    // What the frame after the last tick shows anew, in the face's device pixels (the whole face before the
    // first frame), and how many frames have been drawn whole and in part.
    juce::RectangleList<int> pendingArea() const;
    int wholeFrames() const noexcept { return wholeFrameCount; }
    int partFrames() const noexcept { return partFrameCount; }

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    // What a frame depends on beyond the eye's surroundings and the particles: while all of it stays, a
    // frame draws only those.
    struct FrameKeys
    {
        int pw = 0, ph = 0;
        float deviceScale = 0.0f;
        juce::uint64 shape = 0;
        float eye = 0.0f;
        int glowLevel = 0; // what the tiles drawn now show of the tint glow, in 256ths of its breath
        int vignetteLevel = 0;
        int browAlpha = 0;

        bool sameAs (const FrameKeys& o) const noexcept
        {
            // The tint glow's level is kept per tile.
            return pw == o.pw && ph == o.ph && deviceScale == o.deviceScale && shape == o.shape && eye == o.eye &&
                   vignetteLevel == o.vignetteLevel && browAlpha == o.browAlpha;
        }
    };

    struct FramePlan
    {
        FrameKeys keys;
        bool whole = true;
        juce::RectangleList<int> area;       // device pixels of the canvas, when not whole
        juce::RectangleList<int> windowArea; // the same with the particles where they were and are
        juce::Rectangle<int> eyeArea;        // the part of it all that the eye, its glows and the pointer may touch
        std::vector<juce::Rectangle<int>> particleAreas;
    };

    void timerCallback() override;
    void parameterChanged (float value);
    void planFrame (FramePlan& plan, float deviceScale) const;
    void renderFrame (const FramePlan& plan, float width, float height, float deviceScale);
    // Composes the frame into an ARGB image that holds the canvas's pixel (0, 0) at origin, within clip (in
    // the image's pixels); the copy for JUCE where the canvas changed since it was composed last.
    void composeOnto (juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& clip);
    void composeStaleCopy();

    float dragStartEye = 0.0f;
    juce::Point<float> dragStartPos;
    juce::ParameterAttachment attachment;
    kolvaray::ui::ReactorImages images;
    float eyeValue = 0.0f;
    kolvaray::ui::ReactorMotion state;
    kolvaray::ui::BackdropCache backdrop;
    kolvaray::ui::GlowCache vignette;
    kolvaray::ui::BreathingLayer pointerLayer;
    kolvaray::ui::ShapeLayerBank layerBank;
    kolvaray::ui::AudioFeel feel;

    // Reused by every paint: the frame as rendered since the last tick, without the particles, the vignette
    // and the pointer, and its paths. The window's pixels are composed from it with those three over it; for a
    // window that JUCE must draw the frame onto, into a copy (shown) first, where the frame changed since that
    // copy was made.
    juce::Image canvas, shown;
    juce::RectangleList<int> staleShown;
    bool canvasCurrent = false;
    float shownVignette = 0.0f, shownGlow = 0.0f;
    kolvaray::ui::FaceFrame shownFrame;
    std::vector<juce::uint8> particleRows;
    kolvaray::ui::FrameRegion targetRegion;
    juce::Path outline, socket;

    // The frame the canvas holds: its keys, whether its layers came from the shape's caches, and where its
    // particles lay. Valid once a frame is drawn at the canvas's size.
    FrameKeys drawnKeys;
    bool drawnValid = false, drawnSteady = false;
    std::vector<juce::Rectangle<int>> drawnParticles;
    mutable std::vector<juce::Rectangle<int>> dirtyAreas;
    // Per tile of the region's grid: the tint glow's level it shows, and the glow's strongest alpha in it (for
    // the glow image drawn glowTileRenders-th).
    std::vector<int> tileLevels;
    mutable std::vector<juce::uint8> glowTileAlpha;
    mutable int glowTileRenders = -1;
    float lastDeviceScale = 1.0f;
    FramePlan plan;
    kolvaray::ui::FrameRegion region;
    int wholeFrameCount = 0, partFrameCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReactorFace)
};
