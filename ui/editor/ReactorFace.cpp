/*
 * Animates the eye from a timer and turns mouse gestures into parameter changes. A gesture writes
 * through the attachment, whose callback stores the value in eyeValue; the tick then advances the
 * motion state and asks for a repaint, and paint calls renderFrame only while canvasCurrent is
 * false. Code that changes what the face shows has to clear that flag, or the old frame is drawn
 * again. renderFrame stacks its layers in code order, some through a Graphics and some straight
 * into the canvas's pixels, so moving a call changes what covers what.
 */
#include "ui/editor/ReactorFace.h"

#include "processor/AnalysisRings.h"
#include "ui/editor/ReactorGlow.h"
#include "ui/editor/ReactorMask.h"
#include "ui/editor/ReactorShape.h"

#include <optional>

namespace
{
using namespace kolvaray::ui;

// 230 px up, or 460 px sideways, turn the eye from one end of its half to the other.
constexpr float dragPixelsPerEye = 230.0f;
constexpr float fineScale = 0.2f;
constexpr float wheelEyePerDelta = 0.08f;

float physicalScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}
} // namespace

ReactorFace::ReactorFace (juce::RangedAudioParameter& reactorParameter)
    : attachment (
          reactorParameter, [this] (float value) { parameterChanged (value); }, nullptr)
{
    // The initial update calls parameterChanged, which fills eyeValue; only then can shownEye
    // start from it, so that the first frame does not ease in from another value.
    attachment.sendInitialUpdate();
    state.shownEye = eyeValue;
    startTimer (tickMs);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ReactorFace::~ReactorFace()
{
    stopTimer();
}

void ReactorFace::parameterChanged (float value)
{
    eyeValue = value / 100.0f;
    canvasCurrent = false;

    // While the face animates, the tick reports the eye.
    if (!isTimerRunning() && onEyeMoved)
        onEyeMoved();
}

void ReactorFace::visibilityChanged()
{
    if (isVisible())
    {
        if (!isTimerRunning())
            startTimer (tickMs);
    }
    else
    {
        // A hidden face holds its motion where it is; parameterChanged then calls onEyeMoved
        // itself, since no tick will.
        stopTimer();
    }
}

void ReactorFace::timerCallback()
{
    tick();
}

void ReactorFace::tick()
{
    const FeelLevels* heard = nullptr;
    FeelLevels levels;

    if (outputScope != nullptr)
    {
        feel.update (*outputScope, sampleRateSource ? sampleRateSource() : 48000.0, ReactorMotion::dt);
        levels = {feel.full, feel.pulse, feel.low};
        heard = &levels;
    }

    state.tick (eyeValue, {(float) getWidth() / 2.0f, (float) getHeight() / 2.0f}, heard);
    canvasCurrent = false;
    repaint();

    if (onEyeMoved)
        onEyeMoved();
}

void ReactorFace::paint (juce::Graphics& g)
{
    const auto contextScale = physicalScaleOf (g);
    // The frame is not rendered below one pixel per face pixel: at a context scale of 0.75 an 800
    // px wide face still gets an 800 px canvas, which the blit shrinks to 600.
    const auto deviceScale = std::max (contextScale, 1.0f);
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto pw = std::max (juce::roundToInt (width * deviceScale), 1);
    const auto ph = std::max (juce::roundToInt (height * deviceScale), 1);

    if (canvas.getWidth() != pw || canvas.getHeight() != ph)
    {
        canvas = juce::Image (juce::Image::ARGB, pw, ph, false);
        shown = juce::Image (juce::Image::RGB, pw, ph, true);
        canvasCurrent = false;
    }

    // A repaint between two ticks (a popover moving over the face, say) shows the frame already rendered.
    if (!canvasCurrent)
    {
        renderFrame (width, height, deviceScale);
        copyOpaquePixels (shown, canvas);
        canvasCurrent = true;
    }

    const juce::Graphics::ScopedSaveState state (g);
    // At device resolution the frame lands pixel for pixel; only a window drawn smaller resamples it.
    g.setImageResamplingQuality (contextScale >= 1.0f ? juce::Graphics::lowResamplingQuality
                                                      : juce::Graphics::mediumResamplingQuality);
    g.drawImage (shown, 0.0f, 0.0f, width, height, 0, 0, pw, ph);
}

void ReactorFace::renderFrame (float width, float height, float deviceScale)
{
    const auto frame = makeFaceFrame (width, height, eyeValue, state, deviceScale);
    const auto shape = buildEyeShape (state.shownEye, state.blink, state.clock, state.kickOffset, frame.cx, frame.cy);
    makeEyeOutline (outline, shape);
    makeSocketPath (socket, shape, outline);

    // The backdrop comes first: the canvas still holds the last frame, or unset pixels after a
    // resize, and the layers that follow are laid over what is there.
    drawBackdrop (backdrop, canvas, frame, deviceScale);

    // Rounding to whole pixels moves the true scale a little away from deviceScale: 301 px at 1.25
    // is 376.25, so the canvas gets 376 and scale.x is 376 / 301, about 1.249. With it the face's
    // edges land on the canvas's.
    const juce::Point<float> scale ((float) canvas.getWidth() / width, (float) canvas.getHeight() / height);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (scale.x, scale.y));

    const auto style = metalStyleFor (frame.openness);
    const auto key = shapeKey (state, width, height, scale);
    const auto bounds = canvas.getBounds();
    const auto toDevice = juce::AffineTransform::scale (scale.x, scale.y);
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A layer that stays with the shape is drawn from its cache once the shape came back.
    auto& layers = layerBank.follow (key);
    // While the shape moves, its key keeps changing and a cached image would serve a single frame,
    // so paint draws straight to g. Both routes run the same paint in face pixels, so the layer
    // shows the same picture either way.
    const auto layer = [&] (FaceLayer& cache, juce::uint64 layerKey, auto&& paint)
    {
        if (layers.steady)
        {
            cache.update (layerKey, bounds, scale, paint);
            cache.blendInto (canvas);
        }
        else
        {
            paint (g);
        }
    };

    const auto browBreathes = browEdgeBreathes (frame);

    // The tint enters the key only when the brow's edge is part of the layer. The 64-bit cast
    // keeps the colour's top bit through the shift, and the low 1 sets even a zero colour apart
    // from the 0 used while the edge breathes.
    layer (layers.plates, mixKey (key, browBreathes ? 0 : (juce::uint64) frame.tint.getARGB() << 1 | 1),
           [&] (juce::Graphics& target)
           {
               drawCablesAndPlates (target, frame, shape, style);

               if (!browBreathes)
                   drawBrowEdge (target, frame, shape);
           });

    if (browBreathes)
        drawBrowEdge (g, frame, shape);

    layer (layers.socket, key, [&] (juce::Graphics& target) { drawSocketPlate (target, frame, socket, style); });

    // The light takes each frame's kickFlash, which the layer keys leave out, so it is drawn anew
    // between the cached socket and details.
    if (layers.steady)
        fillSocketLight (layers.socketLight, key, canvas, frame, socket, outline, toDevice, physicalScale,
                         state.kickFlash);
    else
        drawSocketLight (g, frame, socket, outline, state.kickFlash);

    layer (layers.details, key,
           [&] (juce::Graphics& target) { drawSocketDetails (target, frame, shape, socket, outline); });

    {
        const juce::Graphics::ScopedSaveState clipped (g);
        reduceClipToPath (g, outline);

        // The clip's coverage, for the picture drawn straight onto the canvas.
        std::optional<juce::EdgeTable> eyeArea;

        if (layers.steady)
            layers.eyeArea.update (key, [&] (std::vector<juce::EdgeTable>& tables)
                                   { tables.emplace_back (bounds, outline, toDevice); });
        else
            eyeArea.emplace (bounds, outline, toDevice);

        // table (0) exists because the update just above has built it; in the other case eyeArea
        // holds the table and must live until drawEyeDepths returns.
        const CanvasTarget target{canvas, eyeArea ? *eyeArea : layers.eyeArea.table (0), toDevice};
        drawEyeDepths (images, g, frame, outline, eyeValue, state.spin, state.clock, deviceScale, &target);

        if (layers.steady)
        {
            // blendInto writes past g and its clip, so the outline has to clip the layer's own
            // image while it is rendered.
            layers.lidShades.update (key, bounds, scale,
                                     [&] (juce::Graphics& target)
                                     {
                                         reduceClipToPath (target, outline);
                                         drawLidShades (target, frame, shape);
                                     });
            layers.lidShades.blendInto (canvas);
        }
        else
        {
            drawLidShades (g, frame, shape);
        }
    }

    if (layers.steady)
        fillOutlineGlow (layers.outlineGlow, key, canvas, outline, toDevice, physicalScale, frame.tint, frame.glow);
    else
        drawOutlineGlow (g, outline, frame.tint, frame.glow);

    drawParticles (canvas, scale.x, state, frame);
    drawDestroyVignette (vignette, canvas, frame, state.clock, deviceScale);
    drawPointer (g, {frame.cx, frame.cy}, eyeValue, frame.tint, frame.glow);
}

void ReactorFace::mouseDown (const juce::MouseEvent& e)
{
    attachment.beginGesture();
    dragStartEye = eyeValue;
    dragStartPos = e.position;
}

void ReactorFace::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the start of the drag, 46 px up add 46 / 230 = 0.2 to the eye, or 20 to the
    // parameter; with Shift or Ctrl held it is 0.04, or 4.
    const auto scale = e.mods.isShiftDown() || e.mods.isCtrlDown() ? fineScale : 1.0f;
    // Upward movement counts fully, sideways at half weight; always from the start of the drag.
    const auto delta =
        ((e.position.x - dragStartPos.x) * 0.5f + (dragStartPos.y - e.position.y)) / dragPixelsPerEye * scale;
    attachment.setValueAsPartOfGesture (juce::jlimit (-1.0f, 1.0f, dragStartEye + delta) * 100.0f);
}

void ReactorFace::mouseUp (const juce::MouseEvent&)
{
    attachment.endGesture();
}

void ReactorFace::mouseDoubleClick (const juce::MouseEvent&)
{
    attachment.setValueAsCompleteGesture (0.0f);
}

void ReactorFace::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    attachment.setValueAsCompleteGesture (juce::jlimit (-1.0f, 1.0f, eyeValue + wheel.deltaY * wheelEyePerDelta) *
                                          100.0f);
}
