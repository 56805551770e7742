#pragma once

// The page's code lives in five files:
//   EngineView.cpp          structure, layout, scene binding, band model, channels, eye following, glide;
//   EngineViewBands.cpp     band editing by pointer;
//   EngineViewBandMenu.cpp  the band menu and the tooltips;
//   EngineViewAnalysis.cpp  timerCallback, analyseChannel, repaintModulatedKnobs (the live analysis);
//   EngineViewPaint.cpp     paint (everything of the page that is not a child).
// The analysis and paint files belong with the live analysis and the painting: their helpers go there as free
// functions or in files of their own, so that this header does not change with them. The tick calls, from
// EngineView.cpp: followEngineTree (step 1), closeChannelOfOtherScene (step 2), followEyeTick (step 3). Time
// comes from now(), never from the millisecond counter directly, so that tests can drive it. The band strip
// painters (drawBandStrip, drawGainBubble) are in BandStrip.h, the band geometry and glue in BandModel.h.

#include "ui/engine/bands/BandChainBlock.h"
#include "ui/engine/bands/BandModel.h"
#include "ui/engine/chain/ChainTileRow.h"
#include "ui/engine/channel/ChannelEditor.h"
#include "ui/engine/dial/CoreAmount.h"
#include "ui/engine/dial/DialPanel.h"
#include "ui/engine/dial/MiniEye.h"
#include "ui/engine/page/GlideVeil.h"
#include "ui/engine/page/LayerCache.h"
#include "ui/engine/page/ScopedMessageBox.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class KolvaRayProcessor;

namespace kolvaray
{

class ChainProcessor;

// The ENGINE page: the top bar (mini eye, SINGLE / MULTI, CHARACTER and GRIT, DESTROY / ENHANCE, EYE MAP),
// the spectrum with the edited scene's bands, the band chains (MULTI) over the MASTER row, and the channel
// editor and dial panel over everything under the top bar. It edits the scene ENGINE "edit" names and follows
// the eye from one scene to the other with a glide. Message thread only.
class EngineView : public juce::Component,
                   public juce::DragAndDropContainer,
                   public juce::TooltipClient,
                   private juce::Timer,
                   private juce::ValueTree::Listener
{
public:
    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 520;
    static constexpr int timerMs = 33;
    static constexpr int analysisSize = 8192; // FFT of order 13
    static constexpr int displayPoints = 240;
    static constexpr juce::uint32 flashMs = 2200;
    static constexpr juce::uint32 followHoldMs = 200;
    static constexpr juce::uint32 glideMs = 300;
    static constexpr float glideShift = 56.0f;

    explicit EngineView (KolvaRayProcessor& processor);
    ~EngineView() override;

    // Rebinds the page to the edited scene; the editor calls it whenever the page opens.
    void refreshScene();

    // The scene index of the last refresh, -1 before the first.
    int getBoundSceneIndex() const noexcept { return lastEditIndex; }

    // 1 when ENGINE "edit" is 1, else 0; the scene tree of it (invalid when missing).
    int editSceneIndex() const;
    juce::ValueTree editScene() const;
    juce::ValueTree otherScene() const;

    // The live chain of a channel (0..19 a band's "slot", 20 the MASTER) in the edited scene, or null.
    ChainProcessor* chainAt (int channel) const;
    // The same for a scene given explicitly (1 SCENE_E, else SCENE_D).
    static ChainProcessor* chainProcessorFor (KolvaRayProcessor& processor, int sceneIndex, int channel);

    // "MASTER" for 20, "BAND n" by the band's place in frequency order, else "SLOT n".
    juce::String channelName (int slot) const;

    // Band model of the edited scene.
    juce::Array<juce::ValueTree> sortedBands() const;
    eng::SpectrumAxis axis() const noexcept;
    float freqAtX (float x) const noexcept;
    juce::Rectangle<float> bandRect (const juce::ValueTree& band) const noexcept;
    juce::Rectangle<float> bandTabRect (const juce::ValueTree& band) const noexcept;
    int bandIndexAt (juce::Point<float> point) const;
    int findFreeBandSlot() const;
    eng::FreqRange freeRangeAround (float freq, const juce::ValueTree& exclude) const;
    void addBand (float f1, float f2);
    void removeBand (juce::ValueTree band);
    void requestDeleteBand (juce::ValueTree band);
    bool isLinkedToPrevious (int index) const;
    void splitFromPrevious (int index);

    // Channels. openChannel: index < 0 is the MASTER.
    void openChannel (int index, const juce::String& slotId);
    void openBand (int index);
    void openChannelEditor (juce::ValueTree channel, int channelNumber, const juce::String& title, bool isBand);

    void syncChains();
    void layoutSections();
    void repaintAll();
    void flashMessage (const juce::String& text);

    // Helpers over arrays of band trees.
    static int indexOfTree (const juce::Array<juce::ValueTree>& trees, const juce::ValueTree& tree);
    static juce::ValueTree treeAt (const juce::Array<juce::ValueTree>& trees, int index);

    // Following the eye. EyeFollow::update returns true when a switch is due.
    struct EyeFollow
    {
        int current = -1; // -1 unset
        int pending = -1; // -1 none
        juce::uint32 since = 0;
        juce::uint32 switchCount = 0;

        bool update (float eye, juce::uint32 now, int fallback);
    };

    struct Glide
    {
        bool active = false;
        juce::uint32 start = 0;
        int direction = 1; // +1 toward SCENE_E
        float progress = 0.0f;
    };

    void resetEyeFollow();
    void followEyeTick();
    void setEditScene (int index, bool animate);
    void startGlide (int index);
    void setGlideProgress (float e);
    void endGlide();
    void updateLiveness();
    void updateAccentShade();
    void toggleDialPanel();

    // Steps 1 and 2 of the tick: take a replaced ENGINE tree, close a channel that left the edited scene.
    void followEngineTree();
    void closeChannelOfOtherScene();

    // The eye, -100..100 ("reactor").
    float eyeValue() const;

    // The page's clock in ms; tests set their own.
    std::function<juce::uint32()> clock;
    juce::uint32 now() const { return clock != nullptr ? clock() : juce::Time::getMillisecondCounter(); }

    // Pointer editing of the bands.
    juce::ValueTree linkedEdgeAt (juce::Point<float> point) const;
    bool pressOnLink (juce::Point<float> point);
    void unlinkBand (juce::ValueTree band);
    void moveSharedEdge (float freq);
    float snapEdge (float edge, float otherEdge, const juce::ValueTree& candidate, bool noSnap);
    void finishEdgeDrag();
    void clearDragPartners();
    bool isOverSpectrum (juce::Point<float> point) const;
    bool isInLabelStrip (juce::Point<float> point) const;
    bool isZoomed() const noexcept;
    juce::Rectangle<float> zoomResetBox() const;
    juce::Rectangle<float> masterLampBox() const;
    juce::MouseCursor cursorAt (juce::Point<float> point) const;
    void resetZoom();

    // The band menu and the tooltips.
    int bandIndexForMenu (juce::Point<float> point) const;
    void showBandMenu (int index, juce::Point<float> point);
    juce::PopupMenu buildBandMenu (int index) const;
    void handleBandMenuResult (int slot, int result);
    void applyBandMenuItem (int index, int item);
    juce::String getTooltip() override;

    // The live analysis (EngineViewAnalysis.cpp).
    void analyseChannel (int which);
    static void repaintModulatedKnobs (juce::Component& parent);
    // Repaints what the tick's curves changed of the spectrum against the last tick's.
    void repaintSpectrumChanges();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void timerCallback() override;

    // Children, reached by the editor, the tests and the benchmarks.
    ui::ChannelEditor& getChannelEditor() noexcept { return channelEditor; }
    ui::MiniEye& getMiniEye() noexcept { return miniEye; }
    ui::Segments& getBandModeSwitch() noexcept { return bandModeSwitch; }
    ui::Segments& getSceneSwitch() noexcept { return sceneSwitch; }
    ui::CoreAmount& getCharacterAmount() noexcept { return characterAmount; }
    ui::CoreAmount& getGritAmount() noexcept { return gritAmount; }
    ui::TextButton& getEyeMapButton() noexcept { return eyeMapButton; }
    ui::DialPanel& getDialPanel() noexcept { return dialPanel; }
    ui::ChainTileRow& getMasterRow() noexcept { return masterRow; }
    ui::BandChainBlock& getBandBlock() noexcept { return bandBlock; }
    eng::GlideVeil& getGlideVeil() noexcept { return glideVeil; }
    juce::AlertWindow* getDeleteBox() const noexcept { return deleteBox.get(); }
    const juce::String& getDeleteMessage() const noexcept { return deleteBox.getMessage(); }

    // Pointer modes.
    enum DragMode
    {
        idle = 0,
        drawing = 1,
        lowEdge = 2,
        highEdge = 3,
        moving = 4,
        levelLine = 5,
        sharedEdge = 6
    };

    // Fixed buffers of the analysis, allocated once, 32-byte aligned.
    template <size_t N> struct alignas (32) FloatBlock
    {
        std::array<float, N> values{};

        float* data() noexcept { return values.data(); }
        const float* data() const noexcept { return values.data(); }
        float& operator[] (size_t i) noexcept { return values[i]; }
        float operator[] (size_t i) const noexcept { return values[i]; }
    };

    // The page's state. Public for the tests and benchmarks; written only by the page.
    KolvaRayProcessor& processor;
    juce::ValueTree engineTree;

    ui::Palette pagePalette, editorPalette, fullAccents;
    int shadeLevel = -1;
    ui::ModulationSnapshot modulationSnapshot;

private:
    ui::ChannelEditor channelEditor;
    ui::MiniEye miniEye;
    ui::Segments bandModeSwitch;
    ui::Segments sceneSwitch;
    ui::CoreAmount characterAmount;
    ui::CoreAmount gritAmount;
    ui::TextButton eyeMapButton;
    ui::DialPanel dialPanel;
    ui::ChainTileRow masterRow;
    ui::BandChainBlock bandBlock;

public:
    bool multiMode = false;
    int lastEditIndex = -1;

    juce::Rectangle<int> topBar, spectrumArea, chainsArea, spectrumCaption, bandsHeader, masterHeader;
    int laidOutBandCount = -1;
    bool laidOutMulti = false;

    int dragMode = idle;
    juce::ValueTree dragBand, linkedBelow, linkedAbove, snapTarget, justUnlinked, hoveredLink;
    int hoveredBand = -1;
    bool grabbedByTab = false;
    float dragStartLo = 0.0f, dragStartHi = 0.0f;
    float dragStartX = 0.0f, dragX = 0.0f, dragStartY = 0.0f, dragStartGain = 0.0f;
    eng::FreqRange dragRoom;
    juce::Point<float> lastMouse;

    juce::String flashText;
    juce::uint32 flashUntil = 0;

    juce::Image grainImage;
    juce::Image spectrumCache;
    juce::String spectrumCacheKey;
    ui::LayerCache pageCache; // the page background with its accent wash and top-bar line

    float zoomLo = 20.0f, zoomHi = 20000.0f;

    bool spectrumReset = true;
    juce::dsp::FFT fft{13};
    juce::dsp::WindowingFunction<float> window{(size_t) analysisSize, juce::dsp::WindowingFunction<float>::hann};
    std::array<std::unique_ptr<FloatBlock<analysisSize>>, 2> history;
    std::array<int, 2> historyPos{};
    std::unique_ptr<FloatBlock<2 * analysisSize>> fifoScratch, fftBuffer;
    std::array<float, displayPoints> inputCurve{}, outputCurve{}, addedCurve{};
    // The curves, the liveness and the flash of the last tick that repainted the spectrum.
    std::array<float, displayPoints> shownInput{}, shownOutput{};
    bool spectrumShown = false, flashShown = false;
    float spectrumShownLiveness = 1.0f;
    // What the last tick repainted of the spectrum, in the page's pixels.
    juce::RectangleList<int> spectrumRepaint;
    float addedAmount = 0.0f;
    int heatStep = 0;

    EyeFollow eyeFollow;

private:
    eng::GlideVeil glideVeil;

public:
    Glide glide;
    float liveness = 1.0f;
    bool switchPending = false;
    bool writingEdit = false;

private:
    eng::ScopedMessageBox deleteBox;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    void buildGrainImage();
    void setRowsLiveness (float a);
    int bandCountForLayout() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineView)
};

} // namespace kolvaray
