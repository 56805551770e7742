#pragma once

#include "ui/editor/reactor/ReactorMotion.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kolvaray::ui
{

// The eye's accent for an eye value -1..1: ice at the clean point, the DESTROY red or the ENHANCE cyan in
// full from a third of the travel. The editor colours its accents with it too.
juce::Colour eyeTint (float eye);

// The values every layer of one frame of the reactor face shares.
struct FaceFrame
{
    float cx = 0.0f, cy = 0.0f;
    float width = 0.0f, height = 0.0f;
    float unit = 118.0f; // the radius that scales the lid tables and the interior
    float eyeAbs = 0.0f;
    float destroy = 0.0f, enhance = 0.0f;
    float bright = 0.0f;
    float glow = 0.0f;     // breathing strength of the tint glows
    float openness = 0.0f; // how far the face has turned to its ENHANCE look
    float hairline = 1.0f; // one device pixel in face pixels
    float loud = 0.0f, hit = 0.0f;
    juce::Colour tint;
};

// The face's size, the eye value, the animated state and the context's physical pixel scale.
FaceFrame makeFaceFrame (float width, float height, float eye, const ReactorMotion& motion, float physicalScale);

// The eye's geometry for one frame.
struct EyeShape
{
    static constexpr int numLidPoints = 7;
    static constexpr int numCurvePoints = 37;

    using Points7 = std::array<juce::Point<float>, numLidPoints>;
    using Points9 = std::array<juce::Point<float>, 9>;
    using Curve = std::array<juce::Point<float>, numCurvePoints>;

    Points7 upperLid{}, lowerLid{};
    Points7 upperRim{}, lowerRim{}; // the socket's edge above and below the lids
    Points9 brow{}, spikes{};       // the brow plate and its tips
    float halfWidth = 248.0f;
    float bright = 0.0f;
    float tension = 0.0f; // share of spline smoothing in the lid curves
    float plateRight = 0.0f, plateLeft = 0.0f;
    float kick = 0.0f;
    Curve upperCurve{}, lowerCurve{};
};

EyeShape buildEyeShape (float shownEye, float blink, float clock, float kickOffset, float cx, float cy);

// The deep DESTROY shake trembles 7.5 times a second; its phase is taken in eighths of that period, so the
// shaken shapes come back and the face's layer caches serve them as they serve a still eye. The step, 0..7.
int shakeStep (float clock) noexcept;

// 37 points through the 7 lid points: straight segments blended toward a Catmull-Rom spline by tension.
EyeShape::Curve lidCurve (const EyeShape::Points7& points, float tension);

// Adds a closed sub-path through the points of `forth` in order and back through those of `back` from the
// last to the first.
template <class Forth, class Back> void addThereAndBack (juce::Path& path, const Forth& forth, const Back& back)
{
    path.startNewSubPath (forth[0]);

    for (size_t i = 1; i < forth.size(); ++i)
        path.lineTo (forth[i]);

    for (auto i = back.size(); i > 0; --i)
        path.lineTo (back[i - 1]);

    path.closeSubPath();
}

// The closed eye outline: along the upper lid and back along the lower one. Reuses the path's storage.
void makeEyeOutline (juce::Path& outline, const EyeShape& shape);

// An open path through a lid curve.
void makeLidPath (juce::Path& path, const EyeShape::Curve& curve);

} // namespace kolvaray::ui
