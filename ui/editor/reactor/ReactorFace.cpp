#include "ui/editor/reactor/ReactorFace.h"

#include "processor/AnalysisRings.h"
#include "ui/editor/reactor/ReactorGlow.h"
#include "ui/editor/reactor/ReactorMask.h"
#include "ui/editor/reactor/ReactorShape.h"
#include "ui/toolkit/paint/OpaqueBlit.h"

#include <cstring>
#include <optional>

namespace
{
using namespace kolvaray::ui;

// 230 px up, or 460 px sideways, turn the eye from one end of its half to the other.
constexpr float dragPixelsPerEye = 230.0f;
constexpr float fineScale = 0.2f;
constexpr float wheelEyePerDelta = 0.08f;

// The grid a part frame's area is rounded out to, in device pixels.
constexpr int tilePixels = 16;

float physicalScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}
} // namespace

ReactorFace::ReactorFace (juce::RangedAudioParameter& reactorParameter)
    : attachment (
          reactorParameter, [this] (float value) { parameterChanged (value); }, nullptr)
{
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
    planFrame (plan, lastDeviceScale);

    if (plan.whole)
    {
        repaint();
    }
    else
    {
        const auto toFace = juce::AffineTransform::scale ((float) getWidth() / (float) plan.keys.pw,
                                                          (float) getHeight() / (float) plan.keys.ph);

        for (const auto& r : plan.windowArea)
            repaint (r.toFloat().transformedBy (toFace).getSmallestIntegerContainer());
    }

    if (onEyeMoved)
        onEyeMoved();
}

void ReactorFace::paint (juce::Graphics& g)
{
    const auto contextScale = physicalScaleOf (g);
    const auto deviceScale = std::max (contextScale, 1.0f);
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto pw = std::max (juce::roundToInt (width * deviceScale), 1);
    const auto ph = std::max (juce::roundToInt (height * deviceScale), 1);

    if (canvas.getWidth() != pw || canvas.getHeight() != ph)
    {
        canvas = juce::Image (juce::Image::ARGB, pw, ph, false);
        shown = juce::Image (juce::Image::ARGB, pw, ph, true);
        staleShown = juce::RectangleList<int> (shown.getBounds());
        canvasCurrent = false;
        drawnValid = false;
    }

    // A repaint between two ticks (a popover moving over the face, say) shows the frame already rendered.
    if (!canvasCurrent)
    {
        const auto plannedWhole = plan.whole;
        lastDeviceScale = deviceScale;
        planFrame (plan, deviceScale);
        renderFrame (plan, width, height, deviceScale);
        canvasCurrent = true;

        // The tick asked for less than this frame changed (the scale or the eye moved since): show the rest too.
        if (plan.whole && !plannedWhole)
            repaint();
    }

    const juce::Graphics::ScopedSaveState saved (g);
    const auto toFace = juce::AffineTransform::scale (width / (float) pw, height / (float) ph);

    // On JUCE's software renderer the frame is composed straight into the window's pixels, within whatever the
    // clip holds; an RGB window gets the copy's rows.
    if (contextScale >= 1.0f)
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        LandingTarget window;

        if (findLandingTarget (g, canvas.getBounds(), toFace, window))
        {
            if (window.clip.isEmpty())
                return;

            if (window.image.getFormat() == juce::Image::ARGB)
                return composeOnto (window.image, window.origin, window.clip);

            composeStaleCopy();

            if (blitOpaqueImage (g, shown, shown.getBounds(), toFace))
                return;
        }
    }

    // Otherwise JUCE draws the frame from the copy.
    composeStaleCopy();

    const auto blitWhole = [&]
    {
        // At device resolution the frame lands pixel for pixel; only a window drawn smaller resamples it.
        g.setImageResamplingQuality (contextScale >= 1.0f ? juce::Graphics::lowResamplingQuality
                                                          : juce::Graphics::mediumResamplingQuality);
        g.drawImage (shown, 0.0f, 0.0f, width, height, 0, 0, pw, ph);
    };

    if (contextScale < 1.0f || plan.whole)
        return blitWhole();

    // A tick's repaint is the frame's own rectangles: JUCE cuts a blit of the whole frame to a clip of many
    // slowly, and blits each of them cheaply. A repaint that reaches beyond them gets the whole frame.
    juce::RectangleList<int> rest (
        g.getClipBounds()
            .toFloat()
            .transformedBy (juce::AffineTransform::scale ((float) pw / width, (float) ph / height))
            .getSmallestIntegerContainer()
            .getIntersection (shown.getBounds()));
    rest.subtract (plan.windowArea);

    for (const auto& r : rest)
        if (g.clipRegionIntersects (r.toFloat().transformedBy (toFace).getSmallestIntegerContainer().reduced (1)))
            return blitWhole();

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (const auto& r : plan.windowArea)
    {
        const auto inFace = r.toFloat().transformedBy (toFace);

        if (g.clipRegionIntersects (inFace.getSmallestIntegerContainer()))
            g.drawImage (shown, inFace.getX(), inFace.getY(), inFace.getWidth(), inFace.getHeight(), r.getX(), r.getY(),
                         r.getWidth(), r.getHeight());
    }
}

void ReactorFace::composeOnto (juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& clip)
{
    // The canvas's opaque pixels, the particles over them, then the vignette and the pointer. Rows that no
    // particle touches are composed in one go, while they are in the processor's cache.
    const juce::Image::BitmapData from (canvas, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::readWrite);
    particleRows.assign ((size_t) canvas.getHeight(), 0);

    for (const auto& area : plan.particleAreas)
        for (int y = std::max (area.getY(), 0); y < std::min (area.getBottom(), canvas.getHeight()); ++y)
            particleRows[(size_t) y] = 1;

    const auto overRows = [&] (bool withParticles)
    {
        for (const auto& r : clip)
        {
            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                const auto cy = y - origin.y;

                if ((particleRows[(size_t) cy] != 0) != withParticles)
                    continue;

                auto* row = to.getPixelPointer (r.getX(), y);

                if (!withParticles)
                    std::memcpy (row, from.getPixelPointer (r.getX() - origin.x, cy), (size_t) (4 * r.getWidth()));

                if (shownVignette > 0.0f)
                    blendOverlayRow (row, vignette.image, vignette.deviceArea.getPosition(), cy, r.getX() - origin.x,
                                     r.getWidth(), shownVignette);

                pointerLayer.blendIntoRow (row, 4, cy, r.getX() - origin.x, r.getWidth(), shownGlow);
            }
        }
    };

    overRows (false);

    if (plan.particleAreas.empty())
        return;

    for (const auto& r : clip)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            if (particleRows[(size_t) (y - origin.y)] != 0)
                std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX() - origin.x, y - origin.y),
                             (size_t) (4 * r.getWidth()));

    targetRegion.setRectangles (clip, target.getBounds());
    drawParticles (target, (float) canvas.getWidth() / (float) getWidth(), state, shownFrame, &targetRegion, origin);
    overRows (true);
}

void ReactorFace::composeStaleCopy()
{
    if (!staleShown.isEmpty())
        composeOnto (shown, {}, staleShown);

    staleShown.clear();
}

juce::RectangleList<int> ReactorFace::pendingArea() const
{
    if (plan.whole)
        return juce::RectangleList<int> ({0, 0, plan.keys.pw, plan.keys.ph});

    return plan.windowArea;
}

void ReactorFace::planFrame (FramePlan& p, float deviceScale) const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    auto& keys = p.keys;
    keys.deviceScale = deviceScale;
    keys.pw = std::max (juce::roundToInt (width * deviceScale), 1);
    keys.ph = std::max (juce::roundToInt (height * deviceScale), 1);

    const juce::Point<float> scale ((float) keys.pw / width, (float) keys.ph / height);
    const auto frame = makeFaceFrame (width, height, eyeValue, state, deviceScale);
    keys.shape = shapeKey (state, width, height, scale);
    keys.eye = eyeValue;
    keys.vignetteLevel = juce::jlimit (0, 256, juce::roundToInt (vignetteShare (frame, state.clock) * 256.0f));
    keys.browAlpha =
        browEdgeBreathes (frame) ? frame.tint.withAlpha (0.1f + 0.25f * frame.destroy * frame.glow).getAlpha() : 0;

    keys.glowLevel = tintGlowLevel (frame);
    const auto restStays = drawnValid && drawnSteady && canvas.getWidth() == keys.pw && canvas.getHeight() == keys.ph &&
                           keys.sameAs (drawnKeys);

    // The glows along the eye's edge, from the coverage kept for the shape: their mitred corners reach well
    // beyond the outline.
    const auto& layers = layerBank.current();
    const auto edgeGlowKept = layers.holds && layers.key == keys.shape && layers.outlineGlow.builds() > 0 &&
                              layers.outlineGlow.key() == keys.shape;

    const auto columns = (keys.pw + tilePixels - 1) / tilePixels, rows = (keys.ph + tilePixels - 1) / tilePixels;
    const auto numTiles = (size_t) (columns * rows);

    if (restStays && glowTileRenders != backdrop.tintGlow.renders)
    {
        glowTileAlpha = tintGlowTileAlpha (backdrop, {keys.pw, keys.ph}, tilePixels);
        glowTileRenders = backdrop.tintGlow.renders;
    }

    p.whole = !(restStays && edgeGlowKept && tileLevels.size() == numTiles && glowTileAlpha.size() == numTiles);
    p.particleAreas.clear();

    for (const auto& particle : state.particles)
        if (particle.life > 0.0f)
            p.particleAreas.push_back (particleArea (particle, scale.x));

    p.area.clear();
    p.windowArea.clear();

    if (p.whole)
        return;

    // The eye, the glows along its edge (the light spilt onto the socket is narrower than the widest of them)
    // and the pointer, which stands out of a narrow eye.
    const auto shape = buildEyeShape (state.shownEye, state.blink, state.clock, state.kickOffset, frame.cx, frame.cy);
    const auto eye =
        juce::Rectangle<float>::findAreaContainingPoints (shape.upperCurve.data(), (int) shape.upperCurve.size())
            .getUnion (juce::Rectangle<float>::findAreaContainingPoints (shape.lowerCurve.data(),
                                                                         (int) shape.lowerCurve.size()))
            .getUnion (juce::Rectangle<float> (frame.cx - 60.0f, frame.cy - 60.0f, 120.0f, 120.0f));
    const auto pointer = juce::Rectangle<float> (frame.cx - 60.0f, frame.cy - 60.0f, 120.0f, 120.0f)
                             .transformedBy (juce::AffineTransform::scale (scale.x, scale.y))
                             .getSmallestIntegerContainer();
    p.eyeArea = eye.transformedBy (juce::AffineTransform::scale (scale.x, scale.y))
                    .getSmallestIntegerContainer()
                    .expanded (1)
                    .getUnion (layers.outlineGlow.coveredArea().expanded (1))
                    .getIntersection ({keys.pw, keys.ph});

    // Of the eye's rectangle only its rows from the glow's left to its right edge (the outline inside them),
    // and the pointer.
    dirtyAreas.clear();
    dirtyAreas.push_back (pointer);

    for (const auto& row : layers.outlineGlow.coveredRows())
        dirtyAreas.push_back (row.expanded (1, 0));

    // The tint glow breathes over most of the face: a tile is drawn again once the glow has moved it by a
    // colour step from the level it shows, the tiles near the glow's centre often, those far out seldom.
    for (size_t t = 0; t < numTiles; ++t)
        if (std::abs (keys.glowLevel - tileLevels[t]) * (int) glowTileAlpha[t] >= 256)
            dirtyAreas.push_back ({(int) (t % (size_t) columns) * tilePixels, (int) (t / (size_t) columns) * tilePixels,
                                   tilePixels, tilePixels});

    // The canvas holds no particles: where they were and are only the window's copy of it changes.
    p.area = coverWithTiles (dirtyAreas, {keys.pw, keys.ph}, tilePixels);
    dirtyAreas.insert (dirtyAreas.end(), drawnParticles.begin(), drawnParticles.end());
    dirtyAreas.insert (dirtyAreas.end(), p.particleAreas.begin(), p.particleAreas.end());
    p.windowArea = coverWithTiles (dirtyAreas, {keys.pw, keys.ph}, tilePixels);
}

void ReactorFace::renderFrame (const FramePlan& p, float width, float height, float deviceScale)
{
    const auto frame = makeFaceFrame (width, height, eyeValue, state, deviceScale);
    const auto shape = buildEyeShape (state.shownEye, state.blink, state.clock, state.kickOffset, frame.cx, frame.cy);
    makeEyeOutline (outline, shape);
    makeSocketPath (socket, shape, outline);

    if (p.whole)
        region.setAll (canvas.getBounds());
    else
        region.setRectangles (p.area, canvas.getBounds());

    const auto* clip = p.whole ? nullptr : &region;
    const juce::Point<float> scale ((float) canvas.getWidth() / width, (float) canvas.getHeight() / height);
    const auto key = shapeKey (state, width, height, scale);

    // A layer that stays with the shape is drawn from its cache once the shape came back.
    // A blink's steps come again at the next blink while the eye stays where it is.
    const auto stillEye = std::abs (state.shownEye - eyeValue) < 1.0e-4f && std::abs (state.kickVelocity) < 1.0e-3f;
    auto& layers = layerBank.follow (key, state.blink > 0.0f && stillEye);

    // Under what the shape's layers cover opaquely the backdrop would only be drawn over.
    const auto hiddenKnown = layers.steady && layers.hiddenBuilt && layers.hiddenKey == key;
    drawBackdrop (backdrop, canvas, frame, deviceScale, clip, p.keys.glowLevel, hiddenKnown ? &layers.hidden : nullptr);

    juce::Graphics g (canvas);

    if (clip != nullptr)
        g.reduceClipRegion (region.getRectangles());

    g.addTransform (juce::AffineTransform::scale (scale.x, scale.y));

    // In a part frame the eye's inside and the pointer keep to the eye's rectangle, which the region holds
    // whole: JUCE clips to one rectangle far faster than to the region's many.
    std::optional<juce::Graphics> eyeOnly;

    if (clip != nullptr)
    {
        eyeOnly.emplace (canvas);
        eyeOnly->reduceClipRegion (p.eyeArea);
        eyeOnly->addTransform (juce::AffineTransform::scale (scale.x, scale.y));
    }

    auto& ge = eyeOnly ? *eyeOnly : g;
    const auto style = metalStyleFor (frame.openness);
    const auto bounds = canvas.getBounds();
    const auto toDevice = juce::AffineTransform::scale (scale.x, scale.y);
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    const auto layer = [&] (FaceLayer& cache, juce::uint64 layerKey, auto&& paint)
    {
        if (layers.steady)
        {
            cache.update (layerKey, bounds, scale, paint);
            cache.blendInto (canvas, clip);
        }
        else
        {
            paint (g);
        }
    };

    const auto browBreathes = browEdgeBreathes (frame);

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

    if (layers.steady)
        fillSocketLight (layers.socketLight, key, canvas, frame, socket, outline, toDevice, physicalScale,
                         state.kickFlash, clip);
    else
        drawSocketLight (g, frame, socket, outline, state.kickFlash);

    layer (layers.details, key,
           [&] (juce::Graphics& target) { drawSocketDetails (target, frame, shape, socket, outline); });

    {
        const juce::Graphics::ScopedSaveState clipped (ge);
        reduceClipToPath (ge, outline);

        // The clip's coverage, for the picture drawn straight onto the canvas.
        std::optional<juce::EdgeTable> eyeArea;

        if (layers.steady)
            layers.eyeArea.update (key, [&] (std::vector<juce::EdgeTable>& tables)
                                   { tables.emplace_back (bounds, outline, toDevice); });
        else
            eyeArea.emplace (bounds, outline, toDevice);

        const CanvasTarget target{canvas, eyeArea ? *eyeArea : layers.eyeArea.table (0), toDevice,
                                  eyeArea ? juce::Rectangle<int>() : layers.eyeArea.coveredArea()};
        drawEyeDepths (images, ge, frame, outline, eyeValue, state.spin, state.clock, deviceScale, &target,
                       !layers.steady);

        if (layers.steady)
        {
            // It reaches 49 px from the centre: 46.8 + 1.8 of the value arc's half width.
            const auto dialArea = juce::Rectangle<float> (frame.cx - 50.0f, frame.cy - 50.0f, 100.0f, 100.0f)
                                      .transformedBy (toDevice)
                                      .getSmallestIntegerContainer()
                                      .expanded (1);
            // Its lit ticks and value arc glow in proportion to the glow, under what does not.
            const auto dialKey =
                mixKey (mixKey (key, juce::uint64 (juce::roundToInt (eyeValue * 1.0e6f))), frame.tint.getARGB());
            layers.dial.update (dialKey, dialArea.getIntersection (bounds), scale,
                                [&] (juce::Graphics& target, float strength)
                                {
                                    reduceClipToPath (target, outline);
                                    drawDialGauge (target, {frame.cx, frame.cy}, eyeValue, frame.tint, strength);
                                });
            layers.dial.blendInto (canvas, frame.glow, clip != nullptr ? p.eyeArea : juce::Rectangle<int>());
        }

        if (layers.steady)
        {
            layers.lidShades.update (key, bounds, scale,
                                     [&] (juce::Graphics& target)
                                     {
                                         reduceClipToPath (target, outline);
                                         drawLidShades (target, frame, shape);
                                     });
            layers.lidShades.blendInto (canvas, clip);
        }
        else
        {
            drawLidShades (ge, frame, shape);
        }
    }

    if (layers.steady)
        fillOutlineGlow (layers.outlineGlow, key, canvas, outline, toDevice, physicalScale, frame.tint, frame.glow,
                         clip);
    else
        drawOutlineGlow (g, outline, frame.tint, frame.glow);

    shownFrame = frame;

    // The vignette and the pointer are laid over the canvas's rows as they go to the window (composeRow).
    shownVignette = prepareDestroyVignette (vignette, frame, state.clock, deviceScale);
    shownGlow = frame.glow;

    {
        // The pointer's tint strokes glow in proportion to the glow; nothing else of it changes while the eye
        // value, the tint and the size stay.
        const auto pointerArea = juce::Rectangle<float> (frame.cx - 60.0f, frame.cy - 60.0f, 120.0f, 120.0f)
                                     .transformedBy (toDevice)
                                     .getSmallestIntegerContainer()
                                     .getIntersection (bounds);
        auto pointerKey = mixKey (juce::uint64 (juce::roundToInt (eyeValue * 1.0e6f)), frame.tint.getARGB());
        pointerKey = mixKey (pointerKey, (juce::uint64) juce::roundToInt (scale.x * 1.0e5f) << 32 |
                                             (juce::uint32) juce::roundToInt (scale.y * 1.0e5f));
        pointerKey = mixKey (pointerKey, (juce::uint64) juce::roundToInt (frame.cx * 64.0f) << 32 |
                                             (juce::uint32) juce::roundToInt (frame.cy * 64.0f));
        pointerLayer.update (pointerKey, pointerArea, scale,
                             [&] (juce::Graphics& target, float strength) {
                                 drawPointer (target, {frame.cx, frame.cy}, eyeValue, frame.tint, strength);
                             });
    }

    // What the copy for JUCE's drawing no longer shows.
    if (p.whole || staleShown.getNumRectangles() > 64)
        staleShown = juce::RectangleList<int> (bounds);
    else
        staleShown.add (p.windowArea);

    if (layers.steady && !(layers.hiddenBuilt && layers.hiddenKey == key))
    {
        layers.hidden.clear();
        layers.plates.addOpaqueTo (layers.hidden);
        layers.socket.addOpaqueTo (layers.hidden);
        layers.hidden.addFullyCovered (layers.eyeArea.table (0));
        layers.hidden.finish();
        layers.hiddenKey = key;
        layers.hiddenBuilt = true;
    }

    // The tiles drawn now show this frame's glow.
    const auto columns = (canvas.getWidth() + tilePixels - 1) / tilePixels;
    const auto rows = (canvas.getHeight() + tilePixels - 1) / tilePixels;

    if (p.whole)
    {
        tileLevels.assign ((size_t) (columns * rows), p.keys.glowLevel);
    }
    else
    {
        for (const auto& r : p.area)
            for (int y = r.getY() / tilePixels; y * tilePixels < r.getBottom(); ++y)
                for (int x = r.getX() / tilePixels; x * tilePixels < r.getRight(); ++x)
                    tileLevels[(size_t) (y * columns + x)] = p.keys.glowLevel;
    }

    drawnKeys = p.keys;
    drawnValid = true;
    drawnSteady = layers.steady;
    drawnParticles = p.particleAreas;
    ++(p.whole ? wholeFrameCount : partFrameCount);
}

void ReactorFace::mouseDown (const juce::MouseEvent& e)
{
    attachment.beginGesture();
    dragStartEye = eyeValue;
    dragStartPos = e.position;
}

void ReactorFace::mouseDrag (const juce::MouseEvent& e)
{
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
