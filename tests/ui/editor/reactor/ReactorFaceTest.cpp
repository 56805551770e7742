#include "ui/UiHarness.h"

#include "processor/AnalysisRings.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/editor/reactor/ReactorFace.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    // A face on a real processor's "reactor", at its design size as the editor places it.
    struct FaceRig
    {
        KolvaRayProcessor processor;
        juce::RangedAudioParameter& reactor = *processor.parameters.getParameter ("reactor");
        std::unique_ptr<ReactorFace> face;

        FaceRig() { open(); }

        // A new face, as a reopened editor makes one: it starts on the parameter without easing.
        void open()
        {
            face = std::make_unique<ReactorFace> (reactor);
            face->setBounds (0, 0, 1000, 520);
            face->setVisible (true);
        }

        // The host parameter's value, -100 .. 100.
        float hostValue() const { return reactor.convertFrom0to1 (reactor.getValue()); }

        void setHostValue (float value) { reactor.setValueNotifyingHost (reactor.convertTo0to1 (value)); }

        // Eases the shown eye most of the way to the parameter.
        void settle (int ticks = 40)
        {
            for (int i = 0; i < ticks; ++i)
                face->tick();
        }
    };

    class ReactorFacePaint : public testing::UiTest
    {
    };

    TEST_F (ReactorFacePaint, PaintsAtTheCleanPointAndOnBothSidesAtTwoScales)
    {
        // The tint cache holds the picture in the colours drawn: the base tint at the clean point; only the
        // ENHANCE tint from a third of the travel, where it covers the base one.
        const struct
        {
            float eye;
            juce::uint32 tint; // 0 for none
            bool destroyCopies, enhancePanel;
        } cases[] = {{0.0f, 0xFFEAF2FF, false, false}, {-60.0f, 0, true, false}, {60.0f, 0xFF3FE3FF, false, true}};

        for (const auto& c : cases)
        {
            FaceRig rig;
            rig.setHostValue (c.eye);
            rig.settle();
            ASSERT_NEAR (rig.face->eye(), c.eye / 100.0f, 1.0e-4f);

            // The editor's window at its design width and at 1440 x 893.
            for (const auto scale : {1.0f, 1.44f})
            {
                SCOPED_TRACE (juce::String (c.eye) + " at " + juce::String (scale));
                const auto image = paintToImage (*rig.face, scale);
                EXPECT_EQ (image.getWidth(), juce::roundToInt (1000 * scale));
                EXPECT_FALSE (isBlank (image));
            }

            // What the paint drew from: the DESTROY copies only on the left, the worn panel only once the
            // face opens toward ENHANCE.
            const auto& images = rig.face->reactorImages();
            ASSERT_EQ (images.tints.entries().size(), c.tint != 0 ? 1u : 0u);

            if (c.tint != 0)
                EXPECT_EQ (images.tints.entries()[0].colour, c.tint);

            EXPECT_EQ (images.destroyBase.isValid(), c.destroyCopies);
            EXPECT_EQ (images.destroyTint.getWidth(), c.destroyCopies ? 512 : 0);
            EXPECT_EQ (rig.face->backdropCache().enhanceBackdrop.isValid(), c.enhancePanel);
            EXPECT_EQ (rig.face->backdropCache().basePlate[1].isValid(), c.enhancePanel);
        }
    }

    // Later frames draw from the caches: the backdrop and tint renders stay where the first frame left
    // them until the device size changes.
    TEST_F (ReactorFacePaint, LaterFramesReuseTheCachesUntilTheDeviceSizeChanges)
    {
        FaceRig rig;
        rig.setHostValue (60.0f);
        rig.settle();

        paintToImage (*rig.face);
        const auto& backdrop = rig.face->backdropCache();
        const auto& tints = rig.face->reactorImages().tints;
        const auto backdropKey = backdrop.key;
        const auto backdropRenders = backdrop.renders;
        const auto tintRenders = tints.renders();
        ASSERT_EQ (tints.entries().size(), 1u);
        const auto tintKey = ui::TintCache::keyOf (tints.entries()[0]);
        const auto glowKey = backdrop.tintGlow.key;
        const auto glowRenders = backdrop.tintGlow.renders;

        EXPECT_EQ (backdropKey, (juce::uint64) 1000 << 32 | 520u);
        EXPECT_EQ (backdropRenders, 2); // base panel without the top-left screw, and the ENHANCE panel
        EXPECT_EQ (tintKey, (juce::uint64) 0xFF3FE3FF << 32 | 256u);

        for (int frame = 0; frame < 5; ++frame)
        {
            rig.face->tick();
            paintToImage (*rig.face);
        }

        EXPECT_EQ (backdrop.key, backdropKey);
        EXPECT_EQ (backdrop.renders, backdropRenders);
        EXPECT_EQ (tints.renders(), tintRenders);
        EXPECT_EQ (ui::TintCache::keyOf (tints.entries()[0]), tintKey);
        EXPECT_EQ (backdrop.tintGlow.key, glowKey);
        EXPECT_EQ (backdrop.tintGlow.renders, glowRenders);

        // A window twice as large renders each once more, at the new size.
        paintToImage (*rig.face, 2.0f);
        paintToImage (*rig.face, 2.0f);
        EXPECT_EQ (backdrop.key, (juce::uint64) 2000 << 32 | 1040u);
        EXPECT_EQ (backdrop.renders, backdropRenders + 2);
        EXPECT_EQ (tints.renders(), tintRenders + 1);
        EXPECT_EQ (ui::TintCache::keyOf (tints.entries()[0]), (juce::uint64) 0xFF3FE3FF << 32 | 512u);
        EXPECT_EQ (backdrop.tintGlow.renders, glowRenders + 1);
    }

    // Whatever the side, a steady eye renders each cache once: the panels, the tinted pictures, the tint
    // glow and, on the DESTROY side, the vignette.
    TEST_F (ReactorFacePaint, ASteadyEyeRendersEachCacheOnce)
    {
        const struct
        {
            float eye;
            juce::uint64 vignetteTint;
        } cases[] = {{-60.0f, 0xFFFF2D3E}, {-100.0f, 0xFFFF2D3E}, {30.0f, 0}, {0.0f, 0}};

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.eye);
            FaceRig rig;
            rig.setHostValue (c.eye);
            rig.settle();
            paintToImage (*rig.face);

            const auto& backdrop = rig.face->backdropCache();
            const auto& vignette = rig.face->vignetteCache();
            const auto renders = backdrop.renders + backdrop.tintGlow.renders + vignette.renders +
                                 rig.face->reactorImages().tints.renders();

            for (int frame = 0; frame < 6; ++frame)
            {
                rig.face->tick();
                paintToImage (*rig.face);
            }

            EXPECT_EQ (backdrop.renders + backdrop.tintGlow.renders + vignette.renders +
                           rig.face->reactorImages().tints.renders(),
                       renders);
            EXPECT_EQ (backdrop.tintGlow.renders, 1);
            EXPECT_EQ (vignette.renders, c.vignetteTint != 0 ? 1 : 0);

            if (c.vignetteTint != 0)
                EXPECT_EQ (vignette.key >> 32, c.vignetteTint);
        }
    }

    // Renders of the shape layers, over all the face's sets.
    int shapeLayerRenders (const ReactorFace& face)
    {
        int renders = 0;

        for (const auto& layers : face.shapeLayerBank().allSets())
            renders += layers.plates.renders() + layers.socket.renders() + layers.details.renders() +
                       layers.lidShades.renders() + layers.outlineGlow.builds();

        return renders;
    }

    // While the eye holds its shape, its mask, socket, lids' shadows and edge glows come from layers rendered
    // once for its shape.
    TEST_F (ReactorFacePaint, ASettledEyeDrawsItsShapeFromLayersRenderedOnce)
    {
        for (const auto eye : {0.0f, 60.0f, -60.0f})
        {
            SCOPED_TRACE (eye);
            FaceRig rig;
            rig.setHostValue (eye);
            rig.open();
            paintToImage (*rig.face);

            for (int frame = 0; frame < 6; ++frame)
            {
                rig.face->tick();
                paintToImage (*rig.face);
            }

            ASSERT_EQ (rig.face->motion().blink, 0.0f);
            EXPECT_TRUE (rig.face->shapeLayers().steady);
            EXPECT_EQ (shapeLayerRenders (*rig.face), 5);

            // A new display scale is a new shape of pixels.
            paintToImage (*rig.face, 1.44f);
            rig.face->tick();
            paintToImage (*rig.face, 1.44f);
            EXPECT_EQ (shapeLayerRenders (*rig.face), 10);
        }
    }

    // Deep on the DESTROY side the eye shakes: its shape changes every frame, but the shake's phases come
    // round again, and once each has come back it is drawn from layers of its own; nothing renders after that.
    TEST_F (ReactorFacePaint, AShakingEyeDrawsEachPhaseOfTheShakeFromItsOwnLayers)
    {
        FaceRig rig;
        rig.setHostValue (-100.0f);
        rig.open();
        paintToImage (*rig.face);

        juce::uint64 lastKey = 0;
        int changedKeys = 0, steadyFrames = 0;

        // The phase moves on by about a quarter of a turn a frame, and drifts through all eight steps.
        for (int frame = 0; frame < 240; ++frame)
        {
            rig.face->tick();
            paintToImage (*rig.face);
            const auto key = rig.face->shapeLayers().key;
            changedKeys += frame >= 40 && rig.face->shapeLayers().steady && key != lastKey ? 1 : 0;
            steadyFrames += frame >= 40 && rig.face->shapeLayers().steady ? 1 : 0;
            lastKey = key;
        }

        ASSERT_EQ (rig.face->motion().blink, 0.0f);
        EXPECT_GT (steadyFrames, 190) << "all but the first sight of a phase";
        EXPECT_GT (changedKeys, 150) << "the shape moves from frame to frame";

        const auto renders = shapeLayerRenders (*rig.face);
        EXPECT_GT (renders, 5);
        EXPECT_LE (renders, 5 * ui::ShapeLayerBank::numSets);

        for (int frame = 0; frame < 30; ++frame)
        {
            rig.face->tick();
            paintToImage (*rig.face);
            EXPECT_TRUE (rig.face->shapeLayers().steady);
        }

        EXPECT_EQ (shapeLayerRenders (*rig.face), renders);
    }

    // While the eye blinks its shape changes every frame; at a still eye each step of the blink is kept in
    // layers of its own for the next blink, and when the lids are back, so is the shape the layers held
    // before, and nothing is rendered again.
    TEST_F (ReactorFacePaint, ABlinkKeepsItsStepsAndTheLayersServeAgainAfterIt)
    {
        FaceRig rig;
        rig.settle (30);
        paintToImage (*rig.face);
        rig.face->tick();
        paintToImage (*rig.face);
        ASSERT_TRUE (rig.face->shapeLayers().steady);
        const auto renders = shapeLayerRenders (*rig.face);
        ASSERT_EQ (renders, 5);

        int blinkFrames = 0, steadyFrames = 0;

        for (int frame = 0; frame < 60; ++frame)
        {
            rig.face->tick();
            paintToImage (*rig.face);
            blinkFrames += rig.face->motion().blink > 0.0f ? 1 : 0;
            steadyFrames += rig.face->shapeLayers().steady ? 1 : 0;
        }

        EXPECT_GT (blinkFrames, 2) << "the first blink comes after two seconds";
        EXPECT_EQ (steadyFrames, 60);
        EXPECT_EQ (shapeLayerRenders (*rig.face), renders + 5 * blinkFrames);

        // The next frames render nothing.
        const auto afterBlink = shapeLayerRenders (*rig.face);
        rig.face->tick();
        paintToImage (*rig.face);
        EXPECT_EQ (shapeLayerRenders (*rig.face), afterBlink);
    }

    // While the eye moves, its shapes do not come back and are drawn directly, also when it blinks.
    TEST_F (ReactorFacePaint, AMovingEyeIsDrawnDirectly)
    {
        FaceRig rig;
        paintToImage (*rig.face);
        rig.settle (60); // the first blink starts after two seconds
        rig.setHostValue (40.0f);

        for (int frame = 0; frame < 12; ++frame)
        {
            rig.face->tick();
            paintToImage (*rig.face);
            EXPECT_FALSE (rig.face->shapeLayers().steady) << frame;
        }
    }

    // The panels a frame starts from are the cached panels themselves, whatever the display scale: at the
    // clean point the base panel, from full ENHANCE the ENHANCE panel.
    TEST_F (ReactorFacePaint, ThePanelsAreTheCachedPanelsAtEveryScale)
    {
        for (const auto eye : {0.0f, 100.0f})
        {
            FaceRig rig;
            rig.setHostValue (eye);
            rig.settle();

            for (const auto scale : {1.0f, 1.44f})
            {
                SCOPED_TRACE (juce::String (eye) + " at " + juce::String (scale));
                paintToImage (*rig.face, scale);
                const auto& backdrop = rig.face->backdropCache();
                const auto& panel = eye == 0.0f ? backdrop.basePlate[0] : backdrop.enhanceBackdrop;
                ASSERT_EQ (backdrop.panels.getBounds(), panel.getBounds());
                EXPECT_EQ (panel.getWidth(), juce::roundToInt (1000 * scale));

                int differing = 0;

                for (int y = 0; y < panel.getHeight(); y += 7)
                    for (int x = 0; x < panel.getWidth(); x += 7)
                        differing += backdrop.panels.getPixelAt (x, y) != panel.getPixelAt (x, y) ? 1 : 0;

                EXPECT_EQ (differing, 0);
            }
        }
    }

    TEST_F (ReactorFacePaint, StartsOnTheParameterAndAnimatesOnlyWhileVisible)
    {
        FaceRig rig;
        rig.setHostValue (-30.0f);

        ReactorFace fresh (rig.reactor);
        EXPECT_NEAR (fresh.eye(), -0.3f, 1.0e-4f);
        EXPECT_NEAR (fresh.motion().shownEye, -0.3f, 1.0e-4f) << "no easing in from 0 on opening";
        EXPECT_TRUE (fresh.isAnimating()) << "the timer starts with the face";

        auto& face = *rig.face;
        int moved = 0;
        face.onEyeMoved = [&] { ++moved; };

        face.tick();
        EXPECT_EQ (moved, 1) << "every tick reports the eye";

        // While the animation runs, a change waits for the tick.
        rig.setHostValue (10.0f);
        EXPECT_EQ (moved, 1);
        EXPECT_NEAR (face.eye(), 0.1f, 1.0e-4f);

        face.setVisible (false);
        EXPECT_FALSE (face.isAnimating());

        // Hidden: host automation still moves the eye, and reports each change at once.
        const auto clock = face.motion().clock;
        rig.setHostValue (20.0f);
        rig.setHostValue (-40.0f);
        EXPECT_EQ (moved, 3);
        EXPECT_NEAR (face.eye(), -0.4f, 1.0e-4f);
        EXPECT_EQ (face.motion().clock, clock);

        face.setVisible (true);
        EXPECT_TRUE (face.isAnimating());
    }

    TEST_F (ReactorFacePaint, HearsTheProcessorsOutput)
    {
        FaceRig rig;
        auto& face = *rig.face;
        auto& ring = rig.processor.outputScope;
        face.outputScope = &ring;
        face.sampleRateSource = [] { return 48000.0; };

        // Not prepared yet: the ring is empty and the face stays quiet.
        rig.settle (5);
        EXPECT_EQ (face.motion().levels.full, 0.0f);

        rig.processor.setRateAndBufferSizeDetails (48000.0, 512);
        rig.processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> block (2, 1600);
        juce::MidiBuffer midi;

        for (int tick = 0; tick < 15; ++tick)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto s = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 60.0f * (float) i / 48000.0f);
                block.setSample (0, i, s);
                block.setSample (1, i, s);
            }

            rig.processor.processBlock (block, midi);
            face.tick();
        }

        EXPECT_GT (face.motion().levels.full, 0.3f);
        EXPECT_GT (face.motion().levels.low, 0.3f) << "a 60 Hz tone is bass";
    }

    // A face hearing a loud bass line with a hit every half second, as the processor's output would give it:
    // the glows react and the particles spawn fast enough to take over slots still alive.
    struct LoudRig : FaceRig
    {
        OutputScopeRing ring;
        std::vector<float> block = std::vector<float> (1600); // a tick's worth at 48 kHz
        int sample = 0;

        LoudRig()
        {
            ring.prepare();
            listen();
        }

        void listen()
        {
            face->outputScope = &ring;
            face->sampleRateSource = [] { return 48000.0; };
        }

        void tick()
        {
            for (auto& s : block)
            {
                const auto hit = sample % 24000 < 1200;
                s = (hit ? 0.9f : 0.5f) *
                    std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * (float) sample / 48000.0f);
                ++sample;
            }

            ring.write (block.data(), block.data(), (int) block.size());
            face->tick();
        }
    };

    // Ticks the face, painting each frame as the window does, or not at all.
    void run (LoudRig& rig, int ticks, bool paintEach)
    {
        for (int i = 0; i < ticks; ++i)
        {
            rig.tick();

            if (paintEach)
                paintToImage (*rig.face);
        }
    }

    // The largest difference of a channel between two pictures of the face, at a grid of points and at the
    // extra points (face pixels).
    int largestDifference (const juce::Image& a, const juce::Image& b, const std::vector<juce::Point<int>>& extra)
    {
        std::vector<juce::Point<int>> points = extra;

        for (int y = 5; y < a.getHeight(); y += 40)
            for (int x = 5; x < a.getWidth(); x += 40)
                points.push_back ({x, y});

        int largest = 0;

        for (const auto& p : points)
        {
            if (!a.getBounds().contains (p) || !b.getBounds().contains (p))
                continue;

            const auto pa = a.getPixelAt (p.x, p.y), pb = b.getPixelAt (p.x, p.y);

            for (const auto [ca, cb] : {std::pair{pa.getRed(), pb.getRed()}, std::pair{pa.getGreen(), pb.getGreen()},
                                        std::pair{pa.getBlue(), pb.getBlue()}})
                largest = std::max (largest, std::abs ((int) ca - (int) cb));
        }

        return largest;
    }

    // A tick draws and repaints what moved: the eye and its surroundings, the particles where they were and
    // are, the tiles the breathing glow has moved a colour step. A face painted after every tick must look
    // like a face that painted this state whole, also where a particle was and is gone, after the eye moved
    // and after a resize. The glow's tiles may lag by less than a colour step: one step is the tolerance.
    TEST_F (ReactorFacePaint, FramesDrawnInPartLookLikeAWholeFrame)
    {
        for (const auto eye : {0.0f, 100.0f})
        {
            SCOPED_TRACE (eye);
            LoudRig painted, whole;

            for (auto* rig : {&painted, &whole})
            {
                rig->setHostValue (eye);
                rig->open();
                rig->listen();
            }

            // The other face draws the same state whole: the frame after its first comes from its layers.
            const auto drawWhole = [&whole] (int ticks)
            {
                run (whole, ticks - 1, false);
                paintToImage (*whole.face);
                run (whole, 1, false);
                return paintToImage (*whole.face);
            };

            paintToImage (*painted.face);
            run (painted, 40, true);

            // Where each particle was drawn along the way: a stale speck would stay at one of these.
            std::vector<juce::Point<int>> spots{{500, 260}}; // the eye's centre

            for (int i = 0; i < 50; ++i)
            {
                for (const auto& p : painted.face->motion().particles)
                    if (p.life > 0.0f)
                        spots.push_back ({juce::roundToInt (p.x), juce::roundToInt (p.y)});

                run (painted, 1, true);
            }
            EXPECT_GT (painted.face->partFrames(), 30);
            EXPECT_LE (largestDifference (paintToImage (*painted.face), drawWhole (90), spots), 1);

            // The eye moves: the tint and the shape change over the whole face.
            painted.setHostValue (eye - 40.0f);
            whole.setHostValue (eye - 40.0f);
            run (painted, 30, true);
            EXPECT_LE (largestDifference (paintToImage (*painted.face), drawWhole (30), spots), 1);

            // A smaller window: the caches are of the old size.
            for (auto* rig : {&painted, &whole})
                rig->face->setBounds (0, 0, 800, 416);

            run (painted, 10, true);
            EXPECT_LE (largestDifference (paintToImage (*painted.face), drawWhole (10), {{400, 208}}), 1);
        }
    }

    // The frame goes to a software-rendered window by its rows; a window that JUCE must draw it onto (here one
    // clipped to a path) gets it from a copy of the frame composed where the frame changed since the copy was
    // made. After frames that went to rows only, in part and whole, the copy shows what the rows show, the
    // particles, the pointer and DESTROY's vignette included.
    TEST_F (ReactorFacePaint, TheCopyForJuceShowsTheFrameTheRowsShow)
    {
        for (const auto eye : {0.0f, -100.0f})
        {
            SCOPED_TRACE (eye);
            LoudRig rig;
            rig.setHostValue (eye);
            rig.open();
            rig.listen();

            const auto throughPathClip = [&rig]
            {
                juce::Image image (juce::Image::ARGB, rig.face->getWidth(), rig.face->getHeight(), true);
                juce::Graphics g (image);
                juce::Path round;
                round.addEllipse (-200.0f, -200.0f, 1400.0f, 920.0f); // holds the whole face
                g.reduceClipRegion (round);
                rig.face->paintEntireComponent (g, false);
                return image;
            };

            throughPathClip();
            run (rig, 20, true);
            std::vector<juce::Point<int>> spots{{500, 260}, {440, 240}, {3, 3}, {996, 516}};

            for (int i = 0; i < 20; ++i)
            {
                for (const auto& p : rig.face->motion().particles)
                    if (p.life > 0.0f)
                        spots.push_back ({juce::roundToInt (p.x), juce::roundToInt (p.y)});

                run (rig, 1, true);
            }

            // At the clean point, six frames in part after the copy was last made (a kick draws whole frames:
            // then the copy is made again).
            for (int inPart = 0, i = 0; eye == 0.0f && inPart < 6 && i < 300; ++i)
            {
                if (inPart == 0)
                    throughPathClip();

                const auto whole = rig.face->wholeFrames();
                run (rig, 1, true);
                inPart = rig.face->wholeFrames() == whole ? inPart + 1 : 0;
            }

            // The same frame both ways: a repaint before the next tick draws nothing anew.
            const auto rows = paintToImage (*rig.face);
            EXPECT_EQ (largestDifference (rows, throughPathClip(), spots), 0);
            EXPECT_GT (eye < 0.0f ? rig.face->wholeFrames() : rig.face->partFrames(), 30);
        }
    }

    // While the eye stays, a blink comes again with the same steps: the second is drawn from the layers the
    // first left, rendering nothing, and each of its frames looks as a new face's first frame of that moment:
    // no step is drawn from the layers of another.
    TEST_F (ReactorFacePaint, ABlinkThatComesAgainIsDrawnFromTheLayersTheFirstLeft)
    {
        FaceRig rig, fresh;
        paintToImage (*rig.face);

        int blinks = 0, ticks = 0, secondBlinkFrames = 0, steadyInSecond = 0, rendersBefore = -1;
        int midBlinkTick = 0;
        float midBlinkValue = 0.0f;
        juce::Image midBlink;
        bool wasBlinking = false;

        for (; ticks < 400; ++ticks)
        {
            rig.face->tick();
            const auto blinking = rig.face->motion().blink > 0.0f;
            blinks += blinking && !wasBlinking ? 1 : 0;

            if (!blinking && blinks == 1)
                rendersBefore = shapeLayerRenders (*rig.face);

            const auto image = paintToImage (*rig.face);

            if (blinking && blinks == 2)
            {
                ++secondBlinkFrames;
                steadyInSecond += rig.face->shapeLayers().steady ? 1 : 0;

                if (secondBlinkFrames == 3)
                {
                    midBlink = image;
                    midBlinkTick = ticks + 1;
                    midBlinkValue = rig.face->motion().blink;
                }
            }

            if (wasBlinking && !blinking && blinks == 2)
                break;

            wasBlinking = blinking;
        }

        ASSERT_EQ (blinks, 2) << "a blink every 3.5 to 7.5 seconds at the clean point";
        ASSERT_GT (secondBlinkFrames, 3);
        EXPECT_EQ (steadyInSecond, secondBlinkFrames);
        EXPECT_EQ (shapeLayerRenders (*rig.face), rendersBefore) << "the first blink left every step";

        fresh.settle (midBlinkTick);
        ASSERT_EQ (fresh.face->motion().blink, midBlinkValue) << "the same moment of the same blink";
        const auto direct = paintToImage (*fresh.face);
        EXPECT_LE (largestDifference (midBlink, direct, {{500, 200}, {500, 320}, {300, 262}, {700, 262}, {500, 150}}),
                   1);
    }

    // What a tick asks the window to repaint: at a still eye a part of the face that holds the eye and every
    // live particle; after the eye moves, all of it.
    TEST_F (ReactorFacePaint, ATickAsksToRepaintWhatMovedOnly)
    {
        LoudRig rig;
        paintToImage (*rig.face);
        run (rig, 40, true); // the first blink comes after two seconds
        rig.tick();
        ASSERT_EQ (rig.face->motion().blink, 0.0f);

        const auto area = rig.face->pendingArea();
        const auto face = rig.face->getLocalBounds();
        juce::int64 pixels = 0;

        for (const auto& r : area)
            pixels += (juce::int64) r.getWidth() * r.getHeight();

        EXPECT_LT (pixels, (juce::int64) face.getWidth() * face.getHeight() / 2);
        EXPECT_TRUE (area.containsPoint ({500, 260})) << "the eye's centre";
        EXPECT_TRUE (area.containsPoint ({500, 260 - 90})) << "the upper lid";

        for (const auto& p : rig.face->motion().particles)
            if (p.life > 0.0f && face.contains (juce::Point<float> (p.x, p.y).toInt()))
                EXPECT_TRUE (area.containsPoint (juce::Point<float> (p.x, p.y).toInt())) << p.x << ", " << p.y;

        paintToImage (*rig.face);
        rig.setHostValue (20.0f);
        rig.tick();
        EXPECT_TRUE (rig.face->pendingArea().containsRectangle (face));
    }

    // The drag, wheel and double-click maths, through JUCE's own mouse paths, as values of the real
    // processor's host parameter; every gesture is one undo step.
    class ReactorFaceDesktop : public testing::UiTest
    {
    protected:
        FaceRig rig;
        testing::DesktopHost host{*rig.face, 1000, 520};
        Pointer pointer{*rig.face};
    };

    TEST_F (ReactorFaceDesktop, DragsMoveTheEyeFromWhereTheyStarted)
    {
        const auto shift = juce::ModifierKeys::shiftModifier;
        const auto ctrl = juce::ModifierKeys::ctrlModifier;

        const struct
        {
            const char* name;
            juce::Point<float> from, to;
            int mods;
            float start, expected;
        } cases[] = {
            {"230 px up", {500, 400}, {500, 170}, 0, 0.0f, 100.0f},
            {"230 px down", {500, 100}, {500, 330}, 0, 0.0f, -100.0f},
            {"460 px right", {200, 260}, {660, 260}, 0, 0.0f, 100.0f},
            {"460 px left", {700, 260}, {240, 260}, 0, 0.0f, -100.0f},
            {"115 px up from -30", {500, 300}, {500, 185}, 0, -30.0f, 20.0f},
            {"230 px up with Shift", {500, 400}, {500, 170}, shift, 0.0f, 20.0f},
            {"230 px up with Ctrl", {500, 400}, {500, 170}, ctrl, 0.0f, 20.0f},
            {"460 right and 230 up with Shift", {200, 400}, {660, 170}, shift, 0.0f, 40.0f},
            {"past the top end", {500, 500}, {500, 10}, 0, 50.0f, 100.0f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            rig.setHostValue (c.start);
            rig.processor.undoManager.clearUndoHistory();

            pointer.drag (c.from, c.to, juce::ModifierKeys (c.mods), 6);
            EXPECT_NEAR (rig.hostValue(), c.expected, 0.051f);
            EXPECT_NEAR (rig.face->eye(), c.expected / 100.0f, 0.00051f);

            // One drag, one undo step back to where it started.
            EXPECT_TRUE (rig.processor.undoManager.undo());
            EXPECT_NEAR (rig.hostValue(), c.start, 0.051f);
            EXPECT_FALSE (rig.processor.undoManager.canUndo());
        }
    }

    TEST_F (ReactorFaceDesktop, AClampedDragMovesAgainOnlyBackOverTheClampedRange)
    {
        pointer.down ({500, 400});
        pointer.dragTo ({500, 100}, 3); // 300 px up: clamped at +100
        EXPECT_NEAR (rig.hostValue(), 100.0f, 0.051f);
        pointer.dragTo ({500, 140}, 2); // still 260 px above the start
        EXPECT_NEAR (rig.hostValue(), 100.0f, 0.051f);
        pointer.dragTo ({500, 193}, 2); // 207 px above the start: 0.9 of the way
        EXPECT_NEAR (rig.hostValue(), 90.0f, 0.051f);
        pointer.up();
    }

    TEST_F (ReactorFaceDesktop, WheelStepsAndDoubleClickIsTheCleanPoint)
    {
        // One X11 notch is 50/256 of wheel delta: 0.08 of the eye per unit.
        pointer.wheel ({500, 260}, 1);
        const auto oneNotch = 100.0f * 0.08f * Pointer::notch;
        EXPECT_NEAR (rig.hostValue(), oneNotch, 0.051f);

        pointer.smoothWheel ({500, 260}, -2.0f);
        EXPECT_NEAR (rig.hostValue(), oneNotch - 16.0f, 0.051f);

        rig.setHostValue (95.0f);
        pointer.smoothWheel ({500, 260}, 1.0f);
        EXPECT_NEAR (rig.hostValue(), 100.0f, 0.051f) << "clamped at the end";

        rig.setHostValue (-73.4f);
        rig.processor.undoManager.clearUndoHistory();
        pointer.doubleClick ({500, 260});
        EXPECT_EQ (rig.hostValue(), 0.0f);
        EXPECT_EQ (rig.face->eye(), 0.0f);

        EXPECT_TRUE (rig.processor.undoManager.undo());
        EXPECT_NEAR (rig.hostValue(), -73.4f, 0.051f);
    }
} // namespace
} // namespace kolvaray
