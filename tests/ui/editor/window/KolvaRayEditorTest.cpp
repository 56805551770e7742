/*
 * Checks the plugin window through its own accessors: an editor is built on a processor,
 * parameters or state properties are changed, and the layout, texts, tints and painted pixels are
 * compared with fixed values. The fixture builds the editor straight from the constructor, and
 * many tests call the refresh methods themselves, such as syncOutputStage and updateEyeTint, so
 * their results do not hang on a timer. Sizes are worked out from a 1000 x 620 design scaled by
 * the window's width. The editor refers to its processor, so it has to be created after it and
 * destroyed before it.
 */
#include "ui/ProcessorWidgetRig.h"

#include "engine/model/EngineTree.h"
#include "ui/editor/window/KolvaRayEditor.h"

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;
    using ui::FooterDial;

    class EditorOnAProcessor : public testing::ProcessorWidgetTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up runs first because the next line dereferences processor.
            ProcessorWidgetTest::SetUp();
            editor = std::make_unique<KolvaRayEditor> (*processor);
        }

        void TearDown() override
        {
            // The editor's destructor still reaches its processor through the JUCE base class, so
            // the editor is destroyed before the base fixture is torn down.
            editor.reset();
            ProcessorWidgetTest::TearDown();
        }

        // The scene index held in the engine tree. A missing property reads as 0, because an empty
        // juce::var converts to 0.
        int editScene() { return processor->getEngineTree().getProperty (EngineIds::edit); }

        // A state saved by a build before the current output stage: restored as a host would.
        void restoreWithoutMarks (std::initializer_list<const char*> marks)
        {
            // copyState returns a deep copy, so taking marks off it leaves the live tree alone
            // until setStateInformation runs.
            auto state = processor->parameters.copyState();

            // Removing a property that is not there does nothing, so a caller may name a mark that
            // an earlier restore already dropped.
            for (const auto* mark : marks)
                state.removeProperty (mark, nullptr);

            juce::MemoryBlock block;
            // Wraps the XML in JUCE's binary form, which is the one getXmlFromBinary can read
            // back.
            processor->copyXmlToBinary (*state.createXml(), block);
            processor->setStateInformation (block.getData(), (int) block.getSize());
            // Handles whatever the restore posted to the message queue before a test looks at the
            // editor.
            testing::dispatchPendingMessages();
        }

        std::unique_ptr<KolvaRayEditor> editor;
    };

    TEST_F (EditorOnAProcessor, TheProcessorMakesItAtItsDesignSize)
    {
        // The fixture's editor was made by its constructor and is not registered as the
        // processor's active editor, so this call makes a new one. The caller owns the result.
        std::unique_ptr<juce::AudioProcessorEditor> made (processor->createEditorIfNeeded());
        EXPECT_NE (dynamic_cast<KolvaRayEditor*> (made.get()), nullptr);
        // Clears the processor's record of its active editor. It must come before the reset, or
        // the processor would keep a pointer to a deleted editor.
        processor->editorBeingDeleted (made.get());
        made.reset();

        // These values are read from the fixture's editor, since the one made above is gone by
        // now.
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 620);
        EXPECT_TRUE (editor->isResizable());
        EXPECT_FALSE (editor->isEnginePageShown());
        EXPECT_TRUE (editor->getReactorFace().isVisible());
        EXPECT_FALSE (editor->getEngineView().isVisible());
    }

    TEST_F (EditorOnAProcessor, HostResizingKeepsTheAspectWithinTheLimits)
    {
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // Both height limits follow from the width limits: 720 x 0.62 = 446.4, kept as 446, and
        // 3200 x 0.62 = 1984.
        EXPECT_EQ (constrainer->getMinimumWidth(), 720);
        EXPECT_EQ (constrainer->getMinimumHeight(), 446);
        EXPECT_EQ (constrainer->getMaximumWidth(), 3200);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1984);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1000.0 / 620.0);

        struct Case
        {
            int width, height;
        };

        // The requests cover squares too large and too small, shapes wider and narrower than the
        // design, and both limits exactly.
        for (const auto asked : {Case{5000, 5000}, Case{100, 100}, Case{1200, 700}, Case{1500, 1500}, Case{800, 400},
                                 Case{3200, 1984}, Case{720, 446}})
        {
            editor->setBoundsConstrained ({0, 0, asked.width, asked.height});
            const int w = editor->getWidth();
            const int h = editor->getHeight();
            // Names the request and the resulting size in a failure message, since all cases share
            // the same checks.
            SCOPED_TRACE (juce::String (asked.width) + " x " + juce::String (asked.height) + " -> " + juce::String (w) +
                          " x " + juce::String (h));

            EXPECT_GE (w, 720);
            EXPECT_LE (w, 3200);
            EXPECT_GE (h, 446);
            EXPECT_LE (h, 1984);
            // Whole pixels cannot hit the ratio exactly: 720 / 446 is 1.6143 against 1.6129. The
            // tolerance leaves room for about one pixel of height at the smallest size.
            EXPECT_NEAR ((double) w / (double) h, 1000.0 / 620.0, 0.005);
        }

        editor->setBoundsConstrained ({0, 0, 5000, 5000});
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 3200, 1984));
        editor->setBoundsConstrained ({0, 0, 10, 10});
        EXPECT_EQ (editor->getWidth(), 720);
    }

    TEST_F (EditorOnAProcessor, AtAnotherWidthScaledChildrenRoundAndTransformedOnesKeepTheirDesignSize)
    {
        editor->setSize (720, 446);
        // The scale comes from the width alone: 720 / 1000 = 0.72, while 446 / 620 would give
        // about 0.719.
        EXPECT_FLOAT_EQ (editor->scale(), 0.72f);

        // Scaled children get whole-pixel bounds. The design bounds 768, 568, 48, 48 times 0.72
        // are 552.96, 408.96, 34.56, 34.56, which round to these.
        EXPECT_EQ (editor->getDial (FooterDial::in).getBounds(), juce::Rectangle<int> (553, 409, 35, 35));
        EXPECT_EQ (editor->getDial (FooterDial::mix).getBounds(), juce::Rectangle<int> (488, 409, 35, 35));
        EXPECT_EQ (editor->getViewToggle().getBounds(), juce::Rectangle<int> (320, 416, 79, 20));

        auto& face = editor->getReactorFace();
        // The face keeps its design bounds and is scaled by a transform, so its own layout does
        // not change with the window.
        EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 1000, 520));
        // getLocalArea applies the child's transform, so this is where the face really lands in
        // the window: design y 44 x 0.72 = 31.68, not rounded to a pixel row.
        const auto pageArea = editor->getLocalArea (&face, face.getLocalBounds().toFloat());
        EXPECT_FLOAT_EQ (pageArea.getY(), 31.68f);
        EXPECT_FLOAT_EQ (pageArea.getWidth(), 720.0f);

        auto& gear = editor->getGearButton();
        // The gear is placed by a transform too: its bounds start at 0, 0, and its design position
        // 952, 9 shows only after mapping to the window.
        EXPECT_EQ (gear.getBounds(), juce::Rectangle<int> (0, 0, 32, 26));
        const auto gearArea = editor->getLocalArea (&gear, gear.getLocalBounds().toFloat());
        EXPECT_NEAR (gearArea.getX(), 952.0f * 0.72f, 1e-3f);
        EXPECT_NEAR (gearArea.getY(), 9.0f * 0.72f, 1e-3f);
        EXPECT_NEAR (gearArea.getWidth(), 32.0f * 0.72f, 1e-3f);

        editor->setSize (2000, 1240);
        // At scale 2 the same design bounds double without rounding: 768 becomes 1536 and 48
        // becomes 96.
        EXPECT_EQ (editor->getDial (FooterDial::in).getBounds(), juce::Rectangle<int> (1536, 1136, 96, 96));
        EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 1000, 520));
    }

    TEST_F (EditorOnAProcessor, ARestoredStateWithoutTheCurrentOutputStageBringsBackTheCeiling)
    {
        EXPECT_TRUE (editor->usesCurrentOutputStage());
        EXPECT_TRUE (editor->getLimiterToggle().isVisible());
        EXPECT_FALSE (editor->getCeilingControl().isVisible());
        EXPECT_EQ (editor->getDial (FooterDial::out).getX(), 920);
        EXPECT_TRUE (editor->getDial (FooterDial::out).getTooltip().startsWith ("OUT: the last thing"));
        EXPECT_TRUE (editor->getOutMeter().description.startsWith ("After OUT: exactly"));

        restoreWithoutMarks ({"v144out"});
        editor->syncOutputStage (false); // what the next 100 ms tick does

        EXPECT_FALSE (editor->usesCurrentOutputStage());
        EXPECT_FALSE (editor->getLimiterToggle().isVisible());
        EXPECT_TRUE (editor->getCeilingControl().isVisible());
        // With the ceiling control showing, the OUT dial stands 49 pixels further left than at
        // 920, and its value area starts 44 pixels left of the dial.
        EXPECT_EQ (editor->getDial (FooterDial::out).getX(), 871);
        EXPECT_TRUE (editor->getDial (FooterDial::out).getTooltip().startsWith ("OUT: gain after the chain"));
        EXPECT_TRUE (editor->getOutMeter().description.startsWith ("After LEVEL MATCH, OUT and the OUTPUT CEILING"));
        EXPECT_EQ (editor->getCeilingControl().getTooltip(), ui::CeilingControl::normalTooltip);
        EXPECT_EQ (editor->dialValueArea (editor->getDial (FooterDial::out)).getX(), 827.0f);

        // Two marks decide separate things: without v144out alone the ceiling has its normal
        // tooltip, and without v13lim as well it has the legacy one.
        restoreWithoutMarks ({"v144out", "v13lim"});
        editor->syncOutputStage (false);
        EXPECT_EQ (editor->getCeilingControl().getTooltip(), ui::CeilingControl::legacyTooltip);

        // A later state with the marks puts the limiter back.
        processor->parameters.state.setProperty ("v144out", true, nullptr);
        processor->parameters.state.setProperty ("v13lim", true, nullptr);
        editor->syncOutputStage (false);
        EXPECT_TRUE (editor->getLimiterToggle().isVisible());
        EXPECT_EQ (editor->getDial (FooterDial::out).getX(), 920);
    }

    // One row of the table: the eye's value, the scene being edited before the ENGINE page opens,
    // and the scene expected after.
    struct PageCase
    {
        float reactor;
        int editBefore;
        int editAfter;
    };

    class EnginePageSwitch : public EditorOnAProcessor, public ::testing::WithParamInterface<PageCase>
    {
    };

    TEST_P (EnginePageSwitch, FollowsTheEyesSideWithoutAnUndoStep)
    {
        const auto& c = GetParam();
        // The null undo manager keeps this preparation out of the history, so the later check for
        // zero undo steps speaks for the page switch.
        processor->getEngineTree().setProperty (EngineIds::edit, c.editBefore, nullptr);
        editor->getEngineView().refreshScene();
        setPlainWithoutHistory ("reactor", c.reactor);
        // Written again after the eye has moved, so the case starts from editBefore even if that
        // move changed the edited scene.
        processor->getEngineTree().setProperty (EngineIds::edit, c.editBefore, nullptr);

        editor->showEnginePage (true);

        EXPECT_EQ (editScene(), c.editAfter);
        // The view has to be bound to the same scene as the tree, or its controls would edit the
        // other side.
        EXPECT_EQ (editor->getEngineView().getBoundSceneIndex(), c.editAfter);
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_TRUE (editor->isEnginePageShown());
        EXPECT_TRUE (editor->getEngineView().isVisible());
        EXPECT_FALSE (editor->getReactorFace().isVisible());
        EXPECT_FALSE (editor->getMacrosButton().isVisible());
        EXPECT_TRUE (editor->getViewToggle().showingEngine);

        // Back to the EYE page: nothing written; the page follows the tree while hidden too.
        processor->getEngineTree().setProperty (EngineIds::edit, 1 - c.editAfter, nullptr);
        editor->showEnginePage (false);
        // The flipped scene must survive leaving the page. With an eye at 0.6, opening gives scene
        // 1, the test flips it to 0, and closing must leave 0 although the eye still favours 1.
        EXPECT_EQ (editScene(), 1 - c.editAfter);
        EXPECT_EQ (editor->getEngineView().getBoundSceneIndex(), 1 - c.editAfter);
        EXPECT_TRUE (editor->getReactorFace().isVisible());
        EXPECT_FALSE (editor->getEngineView().isVisible());
        EXPECT_TRUE (editor->getMacrosButton().isVisible());
        EXPECT_FALSE (editor->getViewToggle().showingEngine);
        EXPECT_EQ (undoSteps(), 0);
    }

    // Close to the centre the edited scene stays as it was: 0.4 keeps both 0 and 1. Further out
    // the eye decides: 0.6 moves 0 to 1, and -30 moves 1 to 0.
    INSTANTIATE_TEST_SUITE_P (Table, EnginePageSwitch,
                              ::testing::Values (PageCase{0.4f, 0, 0}, PageCase{0.4f, 1, 1}, PageCase{0.6f, 0, 1},
                                                 PageCase{-30.0f, 1, 0}, PageCase{100.0f, 1, 1}));

    TEST_F (EditorOnAProcessor, TheMacrosStripIsAPopoverOnTheEyePageAndDockedOnTheEnginePage)
    {
        auto& strip = editor->getMacroStrip();
        EXPECT_TRUE (strip.popoverMode);
        EXPECT_TRUE (strip.getCell (0)->isLarge());
        EXPECT_FALSE (strip.isVisible());

        editor->setMacrosOpen (true);
        EXPECT_TRUE (strip.open);
        EXPECT_TRUE (editor->getMacrosButton().isLit());
        EXPECT_TRUE (strip.isVisible());
        // As a popover the strip opens over time, so the timer is running here and the page change
        // below interrupts it midway.
        EXPECT_TRUE (strip.anim.isTimerRunning());

        // Changing page ends the animation where its state points.
        editor->showEnginePage (true);
        EXPECT_FALSE (strip.popoverMode);
        EXPECT_FALSE (strip.getCell (0)->isLarge());
        EXPECT_FALSE (strip.anim.isTimerRunning());
        EXPECT_FLOAT_EQ (strip.progress, 1.0f);

        editor->setMacrosOpen (false);
        // Docked, the strip reaches its end value at once, with no messages dispatched in between.
        EXPECT_FLOAT_EQ (strip.progress, 0.0f);
        EXPECT_FALSE (editor->getMacrosButton().isLit());
        EXPECT_TRUE (strip.isVisible()); // docked: always there
    }

    TEST_F (EditorOnAProcessor, TheEyeTintsTheAccentsAndTheLabels)
    {
        setPlainWithoutHistory ("reactor", -34.0f);
        editor->updateEyeTint();
        // The red is already complete at -34: another test expects the same colour at -60.
        EXPECT_EQ (editor->getPalette().ice, juce::Colour (0xFFFF2D3E));
        EXPECT_EQ (editor->getViewToggle().tint, juce::Colour (0xFFFF2D3E));

        setPlainWithoutHistory ("reactor", 0.0f);
        editor->updateEyeTint();
        EXPECT_EQ (editor->getPalette().ice, juce::Colour (0xFFEAF2FF));
    }

    TEST_F (EditorOnAProcessor, TheStatusLinesFollowTheStoredChoiceAndTheRate)
    {
        // The bytes are UTF-8, and juce::String takes plain char text as ASCII only, so they go in
        // through CharPointer_UTF8.
        const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        setPlainWithoutHistory ("levelMatch", 1.0f);
        setPlainWithoutHistory ("oversample", 4.0f);

        // Sets the rate without preparing the processor, so the text must follow the reported rate
        // alone.
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        EXPECT_EQ (editor->statusText(), "LEVEL MATCHED\n2X OVERSAMPLED" + dot + "4X SHAPERS");

        processor->setRateAndBufferSizeDetails (96000.0, 512);
        // The stored choice is still 4, and only the rate has changed: at 44.1 kHz it gave 2X with
        // 4X shapers, at 96 kHz none with 2X shapers.
        EXPECT_EQ (editor->statusText(), "LEVEL MATCHED\nOVERSAMPLING OFF" + dot + "2X SHAPERS");

        setPlainWithoutHistory ("levelMatch", 0.0f);
        setPlainWithoutHistory ("oversample", 3.0f);
        EXPECT_EQ (editor->statusText(), "LEVEL MATCH OFF\n8X OVERSAMPLED" + dot + "4X SHAPERS");
    }

    TEST_F (EditorOnAProcessor, TheDialsShowTheirParametersAndResetOnDoubleClick)
    {
        setPlainWithoutHistory ("inGain", -3.26f);
        setPlainWithoutHistory ("mix", 100.0f);
        // Gain is shown with one decimal, rounded: -3.26 becomes -3.3. The mix is shown as a whole
        // percentage.
        EXPECT_EQ (editor->dialValueText (editor->getDial (FooterDial::in)), "-3.3");
        EXPECT_EQ (editor->dialValueText (editor->getDial (FooterDial::mix)), "100%");

        EXPECT_TRUE (editor->getDial (FooterDial::in).isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (editor->getDial (FooterDial::in).getDoubleClickReturnValue(), 0.0);
        EXPECT_DOUBLE_EQ (editor->getDial (FooterDial::mix).getDoubleClickReturnValue(), 100.0);
        EXPECT_EQ (editor->getDial (FooterDial::in).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    }

    TEST_F (EditorOnAProcessor, TheSettingsVersionIsTheOneTheBuildReportsToItsHost)
    {
        EXPECT_EQ (KolvaRayEditor::versionText(), juce::String (KOLVARAY_VERSION_STRING));
        // The pattern matches only text with at least two dots in it.
        EXPECT_TRUE (KolvaRayEditor::versionText().matchesWildcard ("*.*.*", true));
    }

    // Stops at the first pixel whose alpha is below 255, so even a faint see-through seam counts
    // as a hole.
    bool everyPixelOpaque (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0xFF)
                    return false;

        return true;
    }

    TEST_F (EditorOnAProcessor, PaintsTheWholeWindowAtEveryScaleAndOnBothPagesWithoutHoles)
    {
        // The window draws no background under an opaque page: the page must cover that area itself, also
        // where it lies between pixel rows. The window says it is opaque, so what holds it draws nothing under it.
        EXPECT_TRUE (editor->isOpaque());

        // The two scaled widths put the page's top edge between pixel rows: 44 x 0.72 = 31.68 and
        // 44 x 1.37 = 60.28.
        for (const int width : {1000, 720, 1370})
        {
            editor->setSize (width, juce::roundToInt ((float) width * 0.62f));

            for (const bool engine : {false, true})
            {
                editor->showEnginePage (engine);
                const auto image = paintToImage (*editor);
                EXPECT_FALSE (isBlank (image)) << width << (engine ? " engine" : " eye");
                EXPECT_TRUE (everyPixelOpaque (image)) << width << (engine ? " engine" : " eye");
            }
        }

        editor->setSize (1000, 620);
        editor->showEnginePage (false);
        EXPECT_FALSE (isBlank (paintToImage (*editor, 2.0f)));
    }

    TEST_F (EditorOnAProcessor, DrawsItsBandsFromImagesMadeOncePerSize)
    {
        paintToImage (*editor);
        // The key holds the window size and the pixel scale. The eye's tint is not part of it,
        // which is why the repaints below must reuse the images.
        EXPECT_EQ (editor->getChromeKey().toString(), "1000x620@1.00");
        const int renders = editor->getChromeRenders();

        setPlainWithoutHistory ("reactor", -50.0f);
        editor->updateEyeTint();
        paintToImage (*editor);
        paintToImage (*editor);
        EXPECT_EQ (editor->getChromeRenders(), renders);

        editor->setSize (720, 446);
        paintToImage (*editor);
        EXPECT_EQ (editor->getChromeKey().toString(), "720x446@1.00");
        paintToImage (*editor, 2.0f);
        EXPECT_EQ (editor->getChromeKey().toString(), "720x446@2.00");
        // Two more renders: one for the new window size, one for the same size at twice the pixel
        // scale.
        EXPECT_EQ (editor->getChromeRenders(), renders + 2);
    }

    // The labels over the face come from images kept for what they say: a repaint draws none anew, a new
    // reading or status line does, and the reading shows in the new tint (a stale image would keep the last).
    TEST_F (EditorOnAProcessor, TheEyeLabelsAreDrawnAgainOnlyWhenTheyChange)
    {
        // Finds the pixel in the reading's area where red exceeds green the most. The channels
        // widen to int before subtracting, so a green pixel gives a negative number and not a
        // wrapped one. If no pixel is redder than green, the default transparent black comes back.
        const auto reddest = [] (const juce::Image& image)
        {
            juce::Colour best;

            for (int y = 78; y < 126; ++y)
                for (int x = 26; x < 150; ++x)
                    if (const auto c = image.getPixelAt (x, y);
                        c.getRed() - c.getGreen() > best.getRed() - best.getGreen())
                        best = c;

            return best;
        };

        paintToImage (*editor);
        // Counted after a first paint, so the images already exist and later differences come from
        // changes alone.
        const int renders = editor->getEyeLabelRenders();
        EXPECT_LT (reddest (paintToImage (*editor)).getRed() - reddest (paintToImage (*editor)).getGreen(), 60);
        EXPECT_EQ (editor->getEyeLabelRenders(), renders);

        setPlainWithoutHistory ("reactor", -100.0f);
        const auto red = reddest (paintToImage (*editor));
        EXPECT_GT (red.getRed(), 200);
        EXPECT_LT (red.getGreen(), 90);
        // The eye's move changes both the reading and its colour but costs one render. The status
        // line has its own image, which adds the second one below.
        EXPECT_EQ (editor->getEyeLabelRenders(), renders + 1);

        setPlainWithoutHistory ("levelMatch", 1.0f);
        paintToImage (*editor);
        EXPECT_EQ (editor->getEyeLabelRenders(), renders + 2);
    }

    TEST_F (EditorOnAProcessor, OpensAndClosesManyTimesAndTwoInstancesLiveSideBySide)
    {
        // Widths run from 720 to 1480, and odd rounds use the ENGINE page. Each editor dies at the
        // end of its round just after its strip was opened, while the fixture's editor stays alive
        // on the same processor.
        for (int round = 0; round < 20; ++round)
        {
            auto another = std::make_unique<KolvaRayEditor> (*processor);
            another->setSize (720 + 40 * round, juce::roundToInt ((720.0f + 40.0f * (float) round) * 0.62f));
            another->showEnginePage (round % 2 == 1);
            another->setMacrosOpen (true);
            EXPECT_FALSE (isBlank (paintToImage (*another)));
            testing::dispatchPendingMessages();
        }

        auto secondProcessor = std::make_unique<KolvaRayProcessor>();
        auto second = std::make_unique<KolvaRayEditor> (*secondProcessor);

        setPlainWithoutHistory ("reactor", -60.0f);
        editor->updateEyeTint();
        second->updateEyeTint();
        EXPECT_EQ (editor->getPalette().ice, juce::Colour (0xFFFF2D3E));
        EXPECT_EQ (second->getPalette().ice, juce::Colour (0xFFEEF4FF)); // its own processor, its own eye

        EXPECT_FALSE (isBlank (paintToImage (*editor)));
        EXPECT_FALSE (isBlank (paintToImage (*second)));

        // The first processor's editor goes first, then the second pair in the other order.
        editor.reset();
        secondProcessor->getEngineTree();
        EXPECT_FALSE (isBlank (paintToImage (*second)));
        // This editor goes before the processor it refers to. The fixture's pointer is already
        // empty, so the reset in TearDown does nothing.
        second.reset();
        secondProcessor.reset();
        // Runs what is still queued now that both editors are gone, so a message that outlived its
        // editor would be delivered within this test.
        testing::dispatchPendingMessages();
    }

} // namespace
} // namespace kolvaray
