/*
 * Builds a small line figure for each module kind as a path that the caller draws. The figures are
 * written in unit coordinates, and a pen scales them to the box and gathers their strokes in one
 * path. Corner radii and fader knobs are the exception: they have fixed pixel sizes whatever the
 * box.
 */
#include "ui/engine/chain/ComponentGlyph.h"

#include "engine/model/ModuleTypes.h"

#include <initializer_list>

namespace kolvaray::ui::addmenu
{

namespace
{
    // Places in the glyph's unit square, (0, 0) at the box's top left.
    struct Unit
    {
        // v grows downwards, as y does in JUCE, so 0.1 lies near the top and 0.9 near the bottom.
        float u, v;
    };

    struct Bar
    {
        float u, t; // position and height as a fraction of the full bar
    };

    class GlyphPen
    {
    public:
        explicit GlyphPen (juce::Rectangle<float> area) : box (area) {}

        // In a box at (10, 20) that is 40 wide and 20 high, the unit place (0.5, 0.9) becomes (30,
        // 38).
        juce::Point<float> at (Unit p) const
        {
            return {box.getX() + p.u * box.getWidth(), box.getY() + p.v * box.getHeight()};
        }

        void polyline (std::initializer_list<Unit> points)
        {
            bool first = true;

            for (const auto& p : points)
            {
                // Each call opens its own subpath, so separate polylines in a glyph are not joined
                // by a stray line.
                if (first)
                    path.startNewSubPath (at (p));
                else
                    path.lineTo (at (p));

                first = false;
            }
        }

        // start has to come before line and cubic, which both continue from the path's last point.
        void start (Unit p) { path.startNewSubPath (at (p)); }
        void line (Unit p) { path.lineTo (at (p)); }
        void cubic (Unit c1, Unit c2, Unit end) { path.cubicTo (at (c1), at (c2), at (end)); }

        // Vertical strokes rising from near the bottom, as level bars.
        void bars (std::initializer_list<Bar> list)
        {
            // A full bar runs from 0.95 up to 0.05; one of 0.4 stops at 0.59. The margin keeps the
            // ends inside the box.
            for (const auto& b : list)
                polyline ({{b.u, 0.95f}, {b.u, 0.95f - 0.9f * b.t}});
        }

        // The origin is the top left corner of the ellipse, and w and h are fractions of the box's
        // sides.
        void ellipse (Unit origin, float w, float h)
        {
            const auto o = at (origin);
            path.addEllipse (o.x, o.y, w * box.getWidth(), h * box.getHeight());
        }

        // A rectangle of fixed pixel size centred on a unit place: the knob of a fader.
        void knob (Unit centre, float w, float h)
        {
            const auto c = at (centre);
            path.addRectangle (c.x - w * 0.5f, c.y - h * 0.5f, w, h);
        }

        juce::Rectangle<float> box;
        juce::Path path;
    };
} // namespace

juce::Path componentGlyph (int kind, juce::Rectangle<float> box)
{
    GlyphPen pen (box);

    switch (kind)
    {
        case ModuleType::amp:
        {
            const auto topLeft = pen.at ({0.2f, 0.0f});
            pen.path.addRoundedRectangle (topLeft.x, topLeft.y, 0.6f * box.getWidth(), box.getHeight(), 2.0f);
            // The radius comes from the height alone, which keeps the circle round in a box that
            // is not square: a height of 20 gives 4.
            const auto radius = 0.2f * box.getHeight();
            const auto centre = pen.at ({0.5f, 0.5f});
            pen.path.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
            break;
        }
        case ModuleType::clip:
            pen.polyline ({{0.0f, 0.9f}, {0.25f, 0.15f}, {0.75f, 0.15f}, {1.0f, 0.9f}});
            break;
        case ModuleType::comp:
            pen.polyline ({{0.0f, 0.9f}, {0.4f, 0.5f}, {1.0f, 0.3f}});
            break;
        case ModuleType::delay:
            pen.bars ({{0.15f, 1.0f}, {0.5f, 0.68f}, {0.85f, 0.4f}});
            break;
        case ModuleType::distort:
            pen.start ({0.0f, 0.5f});
            // One swing up and one down, both starting and ending on the middle line. The curve
            // does not reach its control points: at 0.0 and 1.0 they give peaks at 0.125 and
            // 0.875.
            pen.cubic ({0.12f, 0.0f}, {0.28f, 0.0f}, {0.4f, 0.5f});
            pen.cubic ({0.52f, 1.0f}, {0.68f, 1.0f}, {0.8f, 0.5f});
            pen.line ({1.0f, 0.5f});
            break;
        case ModuleType::eq:
            pen.start ({0.0f, 0.8f});
            // The two halves mirror each other around 0.5. Control points level with the curve's
            // ends make it leave the base line flat and pass the top without a corner.
            pen.cubic ({0.3f, 0.8f}, {0.32f, 0.1f}, {0.5f, 0.1f});
            pen.cubic ({0.68f, 0.1f}, {0.7f, 0.8f}, {1.0f, 0.8f});
            break;
        case ModuleType::filter:
            pen.start ({0.0f, 0.2f});
            pen.line ({0.5f, 0.2f});
            // The first control point is level with the straight part, so the line bends down
            // without a kink.
            pen.cubic ({0.72f, 0.2f}, {0.78f, 0.85f}, {1.0f, 0.9f});
            break;
        case ModuleType::gate:
            pen.polyline ({{0.0f, 0.85f}, {0.3f, 0.85f}, {0.3f, 0.15f}, {0.7f, 0.15f}, {0.7f, 0.85f}, {1.0f, 0.85f}});
            break;
        case ModuleType::limiter:
            pen.polyline ({{0.0f, 0.9f}, {0.6f, 0.3f}, {1.0f, 0.3f}});
            break;
        case ModuleType::ott:
            pen.bars ({{0.2f, 0.45f}, {0.5f, 1.0f}, {0.8f, 0.7f}});
            break;
        case ModuleType::phaser:
            pen.polyline ({{0.0f, 0.2f}, {0.4f, 0.2f}, {0.5f, 0.9f}, {0.6f, 0.2f}, {1.0f, 0.2f}});
            break;
        case ModuleType::reverb:
            // Six bars at even steps of 0.17, each shorter than the one before, show a decaying
            // tail.
            pen.bars ({{0.08f, 1.0f}, {0.25f, 0.76f}, {0.42f, 0.58f}, {0.59f, 0.42f}, {0.76f, 0.30f}, {0.93f, 0.20f}});
            break;
        case ModuleType::spreader:
            // The ellipses overlap between 0.42 and 0.58 of the width.
            pen.ellipse ({0.08f, 0.1f}, 0.5f, 0.8f);
            pen.ellipse ({0.42f, 0.1f}, 0.5f, 0.8f);
            break;
        case ModuleType::transient:
            pen.polyline ({{0.0f, 0.8f}, {0.3f, 0.8f}, {0.36f, 0.05f}, {0.5f, 0.6f}, {1.0f, 0.7f}});
            break;
        case ModuleType::utility:
            // Three faders where there is room for them, one in a small box.
            if (box.getHeight() >= 20.0f)
            {
                pen.bars ({{0.2f, 1.0f}, {0.5f, 1.0f}, {0.8f, 1.0f}});
                pen.knob ({0.2f, 0.3f}, 5.0f, 3.0f);
                pen.knob ({0.5f, 0.65f}, 5.0f, 3.0f);
                pen.knob ({0.8f, 0.45f}, 5.0f, 3.0f);
            }
            else
            {
                pen.bars ({{0.5f, 1.0f}});
                pen.knob ({0.5f, 0.45f}, 6.0f, 3.0f);
            }
            break;
        case ModuleType::width:
            // A shaft and two arrowheads. Each head is one stroke that turns at the shaft's end,
            // so the tips meet the line exactly.
            pen.polyline ({{0.0f, 0.5f}, {1.0f, 0.5f}});
            pen.polyline ({{0.2f, 0.2f}, {0.0f, 0.5f}, {0.2f, 0.8f}});
            pen.polyline ({{0.8f, 0.2f}, {1.0f, 0.5f}, {0.8f, 0.8f}});
            break;
        default:
            // A kind without a figure returns an empty path, which draws nothing.
            break;
    }

    return pen.path;
}

} // namespace kolvaray::ui::addmenu
