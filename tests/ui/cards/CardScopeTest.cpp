/*
 * Checks the scrolling scope behind the cards and the helpers that feed it. Levels become spans of
 * rows, spans are painted into one column of pixels, and that column goes into an image used as a
 * ring, which is drawn in two parts so that the oldest column stands on the left. The tests read
 * the scope's own fields, such as its column and write position, so most results are exact; where
 * blending or a whole drawing is tested, they check only bounds or that something was painted.
 */
#include "ui/cards/framework/CardScope.h"

#include "ui/UiHarness.h"

#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    class CardScope : public testing::UiTest
    {
    };

    // Leaves the edge, halo and ramp fields at their defaults, so a test sets only what it is
    // about. The bottom row is exclusive: 2 to 6 fills rows 2, 3, 4 and 5. A fill of 0 is fully
    // transparent, which gives a span that shows only its edge and halo.
    ui::ScopeSpan solid (int top, int bottom, std::uint32_t fill)
    {
        ui::ScopeSpan span;
        span.top = top;
        span.bottom = bottom;
        span.fill = fill;
        return span;
    }

    TEST_F (CardScope, TheImageFollowsTheScopesSize)
    {
        ui::ScrollingScope scope;
        scope.pushColumn (nullptr, 0);
        EXPECT_FALSE (scope.image.isValid()) << "no image, no pushes";

        scope.setSize (100, 40);
        ASSERT_TRUE (scope.image.isValid());
        EXPECT_EQ (scope.image.getBounds(), juce::Rectangle<int> (100, 40));
        EXPECT_EQ (scope.column.size(), 40u);

        // The image is 100 columns wide, so 150 pushes go round once and leave the write position
        // at 150 - 100 = 50.
        for (int i = 0; i < 150; ++i)
            scope.pushColumn (nullptr, 0);
        EXPECT_EQ (scope.writeColumn, 50);

        scope.setSize (100, 40);
        EXPECT_EQ (scope.writeColumn, 50) << "the same size keeps the history";
        scope.setSize (0, 40);
        EXPECT_EQ (scope.image.getWidth(), 100) << "no size is ignored";

        // Column 50 is the next to be overwritten and so the oldest, which is why the first part
        // runs from 50 to 100 and the second from 0 to 50. The 200 wide target gives each column 2
        // pixels, so each part is 100 wide and the second starts at 10 + 100 = 110.
        const auto parts = scope.drawParts ({10.0f, 0.0f, 200.0f, 40.0f});
        EXPECT_EQ (parts[0].firstColumn, 50);
        EXPECT_EQ (parts[0].endColumn, 100);
        EXPECT_EQ (parts[0].target, juce::Rectangle<float> (10.0f, 0.0f, 100.0f, 40.0f)) << "oldest on the left";
        EXPECT_EQ (parts[1].firstColumn, 0);
        EXPECT_EQ (parts[1].endColumn, 50);
        EXPECT_EQ (parts[1].target, juce::Rectangle<float> (110.0f, 0.0f, 100.0f, 40.0f));

        scope.setSize (80, 40);
        EXPECT_EQ (scope.writeColumn, 0) << "a new size starts afresh";
    }

    TEST_F (CardScope, SpansFillTheirRowsInOrder)
    {
        ui::ScrollingScope scope;
        scope.setSize (4, 10);

        // The top lies above the image and must be clamped to row 0. Edge 2 puts the line on the
        // last row inside the span, row 3, and the halo on row 4, just outside it. The transparent
        // fill leaves row 2 as the red span painted it.
        ui::ScopeSpan edged = solid (-3, 4, 0);
        edged.edge = 2;
        edged.edgeColour = 0xFF00FF00;
        edged.haloColour = 0x80FFFFFF;
        const ui::ScopeSpan spans[] = {solid (2, 6, 0xFFFF0000), solid (5, 50, 0x800000FF), edged};
        scope.pushColumn (spans, 3);

        // This is a reference to the scope's own column, so after each later push the same name
        // reads the newly painted rows.
        const auto& c = scope.column;
        EXPECT_EQ (c[0], 0u);
        EXPECT_EQ (c[2], 0xFFFF0000u);
        EXPECT_EQ (c[3], 0xFF00FF00u) << "the line at the span's bottom row";
        EXPECT_EQ (juce::Colour (c[4]).getAlpha(), 0xFF) << "the halo lies over the red below the line";
        EXPECT_GT (juce::Colour (c[4]).getGreen(), 0x70);
        // Spans are blended in list order. Row 5 is the only row that both the red and the blue
        // span cover, so about half of each colour must remain there; row 9 has blue alone and
        // keeps its exact value.
        EXPECT_GT (juce::Colour (c[5]).getRed(), 0x60) << "half-transparent blue over red";
        EXPECT_GT (juce::Colour (c[5]).getBlue(), 0x60);
        EXPECT_EQ (c[9], 0x800000FFu) << "a span past the image is clamped";
        EXPECT_EQ (scope.writeColumn, 1);

        ui::ScopeSpan ramp = solid (0, 10, 0xFF000000);
        ramp.fillEnd = 0xFFFFFFFF;
        ramp.fillRows = 10;
        ui::ScopeSpan top = solid (0, 3, 0);
        top.edge = 1;
        top.edgeTo = 2;
        top.edgeColour = 0xFF112233;
        top.haloColour = 0xFFFFFFFF;
        const ui::ScopeSpan second[] = {ramp, top};
        scope.pushColumn (second, 2);

        EXPECT_EQ (c[0], 0xFF112233u) << "an edge line from the top row down to edgeTo";
        EXPECT_EQ (c[2], 0xFF112233u);
        // A row takes the ramp's colour at its centre, so row 9 of 10 lies at (9 + 0.5) / 10 =
        // 0.95 and never quite reaches white.
        EXPECT_EQ (juce::Colour (c[9]).getRed(), (juce::uint8) std::lround (255.0f * 0.95f)) << "the ramp's end";
        // Row 3 is the first below the edge line. The ramp alone gives it about 89 and row 8 about
        // 217, while the opaque white halo would make it 255, so this also shows that a top edge
        // casts no halo downwards.
        EXPECT_LT (juce::Colour (c[3]).getRed(), juce::Colour (c[8]).getRed());

        // With two ramp rows, row 0 sits a quarter of the way and row 1 three quarters; from row 2
        // on the position is held at the end. Row 0 must therefore be painted although the start
        // colour alone is transparent.
        ui::ScopeSpan halfRamp = solid (0, 10, 0);
        halfRamp.fillEnd = 0xFFFFFFFF;
        halfRamp.fillRows = 2;
        scope.pushColumn (&halfRamp, 1);
        EXPECT_EQ (c[5], 0xFFFFFFFFu) << "rows past fillRows keep the end colour";
        EXPECT_NE (juce::Colour (c[0]).getAlpha(), 0) << "a transparent start still fills towards its end";
    }

    TEST_F (CardScope, TheScopeDrawsItsColumns)
    {
        ui::ScrollingScope scope;
        scope.setSize (60, 30);

        for (int i = 0; i < 20; ++i)
        {
            ui::ScopeSpans spans;
            ui::TapFold<3> column;
            column.lanes = {0.5f, 0.1f, 0.0f};
            ui::addEnvelopeSpans (spans, column, scope.image.getHeight());
            scope.pushColumn (spans);
        }

        // The 60 by 30 image is stretched to 120 by 60 and then to 240 by 120. Only 20 of its 60
        // columns have been pushed, so a partly filled scope must show too.
        for (const float scale : {1.0f, 2.0f})
        {
            const auto image = testing::paintToImage ((int) (120 * scale), (int) (60 * scale),
                                                      [&] (juce::Graphics& g) {
                                                          scope.draw (g, {0.0f, 0.0f, 120.0f * scale, 60.0f * scale});
                                                      });
            EXPECT_FALSE (testing::isBlank (image)) << scale;
        }

        // A scope that was never given a size has no image, and drawing it must leave the target
        // untouched.
        ui::ScrollingScope none;
        const auto empty = testing::paintToImage (20, 20, [&] (juce::Graphics& g) { none.draw (g, {0, 0, 20, 20}); });
        EXPECT_TRUE (testing::isBlank (empty));
    }

    TEST_F (CardScope, SlidingMinKeepsTheSmallestOfItsWindow)
    {
        // The default window is three values. At the fourth input it holds 1, 7, 8 and still gives
        // 1; at the fifth it holds 7, 8, 9 and gives 7. The first output is 5, so places not yet
        // filled do not count as zero.
        ui::SlidingMin min;
        const int inputs[] = {5, 1, 7, 8, 9};
        const int outputs[] = {5, 1, 1, 1, 7};

        for (size_t i = 0; i < std::size (inputs); ++i)
            EXPECT_EQ (min.push (inputs[i]), outputs[i]) << i;

        // These are the last two results, not the last two inputs.
        EXPECT_EQ (min.previous, 1);
        EXPECT_EQ (min.current, 7);

        ui::SlidingMin one;
        one.window = 1;
        EXPECT_EQ (one.push (4), 4);
        EXPECT_EQ (one.push (9), 9);

        ui::SlidingMin wide;
        wide.window = 50;
        for (int v = 20; v > 0; --v)
            wide.push (v);
        // The last eight values are 30 and 7 down to 1, so the smallest is 1. A longer window
        // would give the same, so the limit itself shows in the window field, which pushing brings
        // down from 50 to 8.
        EXPECT_EQ (wide.push (30), 1) << "a window is at most eight long";
        EXPECT_EQ (wide.window, 8);
    }

    TEST_F (CardScope, EnvelopeSpansMirrorTheLevelsAboutTheCentre)
    {
        // Each half of the height spans 60 dB, with 0 dB at the outer rows. At height 101 the
        // centre row is 50, and 0.0316228 is -30 dB, which reaches 25 rows either way: 25 to 75,
        // so the exclusive bottom is 76. Levels above 1 are clamped to the full height, and
        // silence still keeps the centre row.
        const struct
        {
            float input, output;
            int height;
            int inTop, inBottom, outTop, outBottom;
        } cases[] = {
            {1.0f, 0.001f, 101, 0, 101, 50, 51},
            {0.0316228f, 0.0f, 101, 25, 76, 50, 51},
            {4.0f, 2.0f, 11, 0, 11, 0, 11},
            {0.0f, 0.0f, 1, 0, 1, 0, 1},
        };

        for (const auto& c : cases)
        {
            ui::ScopeSpans spans;
            ui::TapFold<3> column;
            // The third lane adds no span of its own; the count stays at two, input first and
            // output over it.
            column.lanes = {c.input, c.output, -0.5f};
            ui::addEnvelopeSpans (spans, column, c.height);
            ASSERT_EQ (spans.count, 2);
            EXPECT_EQ (spans.spans[0].top, c.inTop) << c.input;
            EXPECT_EQ (spans.spans[0].bottom, c.inBottom) << c.input;
            EXPECT_EQ (spans.spans[1].top, c.outTop) << c.output;
            EXPECT_EQ (spans.spans[1].bottom, c.outBottom) << c.output;
            EXPECT_EQ (spans.spans[0].fill, 0x806C6C6Cu);
            EXPECT_EQ (spans.spans[1].fill, 0xA3BABABAu);
            EXPECT_EQ (spans.spans[1].edge, 0);
        }

        ui::ScopeSpans full;
        for (int i = 0; i < 20; ++i)
            full.add (solid (0, 1, 0xFFFFFFFF));
        EXPECT_EQ (full.count, ui::ScopeSpans::capacity) << "a full list drops what does not fit";
    }

    TEST_F (CardScope, TheGateThresholdSitsOnTheMirroredScale)
    {
        const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 200.0f);
        // The upper half of the area, 100 pixels, carries 60 dB, so -30 dB lies at 50. Values
        // outside -60 to 0 dB stop at the centre line or at the top.
        const struct
        {
            float db, y;
        } cases[] = {{-60.0f, 100.0f}, {0.0f, 0.0f}, {-30.0f, 50.0f}, {-90.0f, 100.0f}, {12.0f, 0.0f}};

        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (ui::envelopeThresholdY (area, c.db), c.y) << c.db;

        // NaN fails every ordered comparison, so it needs a case of its own; it must land on the
        // centre line like the lowest level.
        EXPECT_FLOAT_EQ (ui::envelopeThresholdY (area, std::numeric_limits<float>::quiet_NaN()), 100.0f);

        ui::HandleState state;
        juce::Rectangle<float> tag;
        const auto image = testing::paintToImage (140, 200,
                                                  [&] (juce::Graphics& g)
                                                  {
                                                      ui::drawEnvelopeGrid (area, g, {100.0f, 0.0f, 40.0f, 200.0f});
                                                      // The tag's rectangle is known only once the paint
                                                      // callback has run, so it is carried out by
                                                      // reference and checked after painting.
                                                      tag = ui::drawEnvelopeThreshold (area, g, -30.0f, state, "-30");
                                                  });
        EXPECT_FALSE (testing::isBlank (image));
        EXPECT_TRUE (area.withHeight (100.0f).contains (tag)) << "the tag stays in the upper half";
        EXPECT_LE (tag.getX(), 8.0f);

        const auto flat = testing::paintToImage (100, 10,
                                                 [&] (juce::Graphics& g)
                                                 {
                                                     ui::drawEnvelopeGrid ({0, 0, 100, 1}, g, {0, 0, 0, 0});
                                                     ui::drawEnvelopeThreshold ({0, 0, 100, 1}, g, -10.0f, state, "x");
                                                 });
        EXPECT_FALSE (testing::isBlank (flat)) << "a scope of one row still draws its lines";
    }

} // namespace
} // namespace kolvaray
