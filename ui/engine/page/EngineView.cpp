/*
 * Binds the page's controls to one of the two scenes in the engine tree and keeps that choice in
 * step with the eye. Tree changes arrive through the listener: a change of scene or mode goes
 * through refreshScene, a change of bands through syncChains, and both end in new rows, repaints
 * and, where needed, a new layout. followEyeTick watches the reactor parameter and has
 * setEditScene write the new side into the tree, so a switch by the eye and one by hand take the
 * same path back. Liveness and accent shade are derived from the eye, the edited scene and a
 * running glide.
 */
#include "ui/engine/page/EngineView.h"

#include "engine/model/EngineTree.h"
#include "processor/HostParameters.h"
#include "processor/KolvaRayProcessor.h"
#include "processor/UndoSession.h"
#include "ui/engine/chain/ChainOps.h"

#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr int topBarHeight = 54;
    constexpr int margin = 16;
    // In the reactor parameter's own units, as eyeValue returns them.
    constexpr float followDeadZone = 3.0f;
    constexpr juce::uint32 grainColour = 0xFF9C5D38;
    constexpr juce::uint32 shadeGrey = 0xFF8D9097;

    const char* const characterTooltip =
        "CHARACTER: how much of this scene's own sound the reactor adds under your components - DESTROY's drive, "
        "fuzz, fold and grunge; ENHANCE's console, exciter, air and punch. 0% = only your components, 100% = as "
        "designed, 150% = pushed. Drag sideways (shift: fine), double-click: 100%. The individual moves are in EYE "
        "MAP.";
    const char* const gritTooltip =
        "GRIT (DESTROY only): a bright, gritty layer of digital hash (2-5 kHz) that follows how hard you play, like a "
        "crude digital fuzz. 0% = off, which is the default. Drag sideways (shift: fine), double-click: off.";

    // Returns a reference, so the parameter has to be registered with the processor before the
    // page is built.
    juce::RangedAudioParameter& reactorParameter (KolvaRayProcessor& processor)
    {
        auto* parameter = processor.parameters.getParameter (HostParamIds::reactor);
        jassert (parameter != nullptr);
        return *parameter;
    }

    // The side of the eye outside the dead zone: 1 ENHANCE, 0 DESTROY, else the fallback.
    int sideOf (float eye, int fallback) noexcept
    {
        // Both limits are exclusive: 3 and -3 still give the fallback, 3.1 gives 1. With the
        // current side as the fallback the zone acts as hysteresis: from ENHANCE the eye must go
        // below -3 to change sides.
        return eye > followDeadZone ? 1 : (eye < -followDeadZone ? 0 : fallback);
    }
} // namespace

// The children get pointers to the page's palettes, so changing a palette and repainting is enough
// to recolour them. The callbacks look up the chain or name when they are called, so they follow
// the edited scene without being set again.
EngineView::EngineView (KolvaRayProcessor& processorToUse)
    : processor (processorToUse), engineTree (processorToUse.getEngineTree()),
      channelEditor (&editorPalette, [this] (int channel) { return chainAt (channel); }),
      miniEye (&pagePalette, reactorParameter (processorToUse)), bandModeSwitch (&pagePalette),
      sceneSwitch (&pagePalette), characterAmount (&pagePalette), gritAmount (&pagePalette),
      eyeMapButton (&pagePalette, "EYE MAP"),
      dialPanel (&pagePalette, [this] (int slot) { return channelName (slot); }),
      masterRow (&pagePalette, [this] (int channel) { return chainAt (channel); }),
      bandBlock (&pagePalette, [this] (int channel) { return chainAt (channel); })
{
    setOpaque (true); // the paint covers the page, so the window draws nothing under it
    miniEye.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    for (auto& block : history)
        block = std::make_unique<FloatBlock<analysisSize>>();

    fifoScratch = std::make_unique<FloatBlock<2 * analysisSize>>();
    fftBuffer = std::make_unique<FloatBlock<2 * analysisSize>>();

    // Clicks during a glide go through the veil to the controls beneath.
    glideVeil.setInterceptsMouseClicks (false, false);
    pagePalette.aux = &modulationSnapshot;
    editorPalette.aux = &modulationSnapshot;
    // Hears changes in the whole subtree, both scenes and their bands included.
    engineTree.addListener (this);

    buildGrainImage();

    sceneSwitch.setup (EngineIds::edit, {"DESTROY", "ENHANCE"}, 0);
    bandModeSwitch.setup (EngineIds::multi, {"SINGLE", "MULTI"}, 0);
    sceneSwitch.onChange = [this] { refreshScene(); };
    bandModeSwitch.onChange = [this] { refreshScene(); };
    eyeMapButton.onClick = [this] { toggleDialPanel(); };
    dialPanel.onClose = [this] { dialPanel.setVisible (false); };

    addAndMakeVisible (miniEye);
    addAndMakeVisible (bandModeSwitch);
    addAndMakeVisible (sceneSwitch);
    addAndMakeVisible (characterAmount);
    addAndMakeVisible (eyeMapButton);
    addAndMakeVisible (masterRow);
    addAndMakeVisible (bandBlock);

    characterAmount.setup (EngineIds::core, "CHARACTER", 1.5f, 1.0f);
    characterAmount.setTooltip (characterTooltip);
    gritAmount.setup (EngineIds::fizz, "GRIT", 1.0f, 0.0f);
    gritAmount.setTooltip (gritTooltip);

    // These start hidden. They are added last, so the editor, the panel and the veil lie in front
    // of the controls; refreshScene decides whether GRIT is shown.
    addChildComponent (gritAmount);
    addChildComponent (channelEditor);
    addChildComponent (dialPanel);
    addChildComponent (glideVeil);

    channelEditor.onClose = [this]
    {
        channelEditor.setVisible (false);
        repaint();
    };
    masterRow.onOpen = [this] (const juce::String& slotId) { openChannel (-1, slotId); };
    bandBlock.onOpenBand = [this] (int index) { openBand (index); };
    bandBlock.onOpenSlot = [this] (int index, const juce::String& slotId) { openChannel (index, slotId); };
    bandBlock.onBandMenu = [this] (int index, juce::Point<float> point)
    { showBandMenu (index, point + bandBlock.getPosition().toFloat()); };

    // First binds the children to the stored scene. resetEyeFollow may then move to the eye's
    // side, which comes back through the listener as another refreshScene.
    refreshScene();
    resetEyeFollow();
    startTimer (timerMs);
}

EngineView::~EngineView()
{
    // Ticks and tree callbacks both use the children, so they are stopped before the members are
    // destroyed.
    stopTimer();
    engineTree.removeListener (this);
}

void EngineView::buildGrainImage()
{
    grainImage = juce::Image (juce::Image::ARGB, 96, 96, true);
    // A fixed seed gives the same pattern each time. About 11% of the 9216 pixels are set, roughly
    // 1000, and the rest stay transparent.
    juce::Random random (14);

    for (int y = 0; y < grainImage.getHeight(); ++y)
        for (int x = 0; x < grainImage.getWidth(); ++x)
            if (random.nextFloat() < 0.11f)
                grainImage.setPixelAt (x, y, juce::Colour (grainColour));
}

int EngineView::editSceneIndex() const
{
    // A stored 1 means ENHANCE; a missing property or another number reads as DESTROY.
    return readWholeNumber (engineTree.getProperty (EngineIds::edit), 0) == 1 ? 1 : 0;
}

// The returned tree is a handle to the shared data, so edits through it reach the engine tree. It
// is looked up on each call and is invalid when the scene is missing.
juce::ValueTree EngineView::editScene() const
{
    return engineTree.getChildWithName (editSceneIndex() == 1 ? EngineIds::sceneE : EngineIds::sceneD);
}

juce::ValueTree EngineView::otherScene() const
{
    return engineTree.getChildWithName (editSceneIndex() == 1 ? EngineIds::sceneD : EngineIds::sceneE);
}

ChainProcessor* EngineView::chainAt (int channel) const
{
    return chainProcessorFor (processor, editSceneIndex(), channel);
}

ChainProcessor* EngineView::chainProcessorFor (KolvaRayProcessor& processor, int sceneIndex, int channel)
{
    // Before the audio thread has picked an engine, the one the processor syncs into is the one it will play.
    int index = processor.activeOversamplingIndex.load (std::memory_order_acquire);

    // An index out of range counts as not picked yet.
    if (index < 0 || index >= kNumOversamplingFactors)
        index = processor.getOversamplingIndex();

    // The channel is clamped, so -1 would give band slot 0 and not the master; callers pass
    // kMasterChannelSlot for that.
    return processor.liveChain (index, sceneIndex == 1 ? 1 : 0, juce::jlimit (0, kMasterChannelSlot, channel));
}

// A slot is a band's storage place, while the shown number is its position by frequency. If the
// lowest band has slot 2 and the next slot 0, then slot 0 is "BAND 2". A slot without a band gets
// its raw number.
juce::String EngineView::channelName (int slot) const
{
    if (slot == kMasterChannelSlot)
        return "MASTER";

    const auto bands = sortedBands();

    for (int i = 0; i < bands.size(); ++i)
        if (readWholeNumber (bands.getReference (i).getProperty (EngineIds::slot), -1) == slot)
            return "BAND " + juce::String (i + 1);

    return "SLOT " + juce::String (slot);
}

// Built anew on each call. An index into it holds until a band is added, removed or moved past
// another, so code that waits should keep the band's tree instead.
juce::Array<juce::ValueTree> EngineView::sortedBands() const
{
    return eng::sortBands (editScene());
}

eng::SpectrumAxis EngineView::axis() const noexcept
{
    return {spectrumArea.toFloat(), zoomLo, zoomHi};
}

float EngineView::freqAtX (float x) const noexcept
{
    return axis().freqAtX (x);
}

juce::Rectangle<float> EngineView::bandRect (const juce::ValueTree& band) const noexcept
{
    return eng::bandColumn (axis(), band);
}

juce::Rectangle<float> EngineView::bandTabRect (const juce::ValueTree& band) const noexcept
{
    return eng::bandTab (axis(), band);
}

// Gives the position in frequency order, or -1 between bands. A rectangle excludes its right edge,
// so a point on an edge shared by two bands belongs to the upper one.
int EngineView::bandIndexAt (juce::Point<float> point) const
{
    const auto bands = sortedBands();

    for (int i = 0; i < bands.size(); ++i)
        if (bandRect (bands.getReference (i)).contains (point))
            return i;

    return -1;
}

int EngineView::findFreeBandSlot() const
{
    return eng::findFreeBandSlot (editScene());
}

eng::FreqRange EngineView::freeRangeAround (float freq, const juce::ValueTree& exclude) const
{
    return eng::freeRangeAround (sortedBands(), freq, {exclude, linkedBelow, linkedAbove});
}

// The ends may come in either order: a drag from 800 down to 200 Hz gives a band from 200 to 800.
void EngineView::addBand (float f1, float f2)
{
    auto scene = editScene();
    const int slot = findFreeBandSlot();

    if (!scene.isValid())
        return;

    // With no slot free, the tree stays as it is and the page shows the reason.
    if (slot < 0)
    {
        flashMessage (eng::bandCeilingText());
        return;
    }

    // The band is filled before it joins the scene, so listeners see it complete and the append is
    // the single change given to the undo manager.
    juce::ValueTree band (EngineIds::band);
    band.setProperty (EngineIds::lo, (double) juce::jmin (f1, f2), nullptr);
    band.setProperty (EngineIds::hi, (double) juce::jmax (f1, f2), nullptr);
    band.setProperty (EngineIds::slot, slot, nullptr);
    initEmptyChannel (band);

    scene.appendChild (band, undo::undoManagerForEdit (scene));
}

// The editor closes first, as it may be showing this band. The parent test then leaves the tree
// alone if the band has been removed already or belongs to the other scene.
void EngineView::removeBand (juce::ValueTree band)
{
    if (channelEditor.isVisible() && channelEditor.getChannel() == band)
        channelEditor.setVisible (false);

    auto scene = editScene();

    if (scene.isValid() && band.getParent() == scene)
        scene.removeChild (band, undo::undoManagerForEdit (scene));
}

void EngineView::requestDeleteBand (juce::ValueTree band)
{
    // An empty band goes at once; one with components needs an answer first.
    const int count = eng::chainSlotIds (band, true).size();

    if (count == 0)
    {
        removeBand (band);
        return;
    }

    const auto message = "Delete " + channelName (readWholeNumber (band.getProperty (EngineIds::slot), 0)) +
                         " and its " + juce::String (count) + (count == 1 ? " component?" : " components?") +
                         "\nUndo (Ctrl+Z) brings it back.";

    // The answer comes later, when the page may be gone or the band removed. The safe pointer and
    // the parent test cover those cases, and holding the tree instead of an index keeps the right
    // band when the order changes.
    const juce::Component::SafePointer<EngineView> page (this);
    deleteBox.show ("Delete band", message, {"Delete", "Cancel"}, juce::MessageBoxIconType::WarningIcon, this,
                    [page, band] (int result)
                    {
                        if (result == 1 && page != nullptr && band.getParent().isValid())
                            page->removeBand (band);
                    });
}

bool EngineView::isLinkedToPrevious (int index) const
{
    const auto bands = sortedBands();

    // The lowest band has no neighbour below it, so index 0 is not linked.
    if (index < 1 || index >= bands.size())
        return false;

    return eng::bandsLinked (bands.getReference (index - 1), bands.getReference (index));
}

void EngineView::splitFromPrevious (int index)
{
    const auto bands = sortedBands();

    if (index >= 0 && index < bands.size())
        unlinkBand (bands.getReference (index));
}

void EngineView::openChannelEditor (juce::ValueTree channel, int channelNumber, const juce::String& title, bool isBand)
{
    // The panel and the editor have the same bounds, so the panel is hidden before the editor is
    // shown. toFront (false) leaves the keyboard focus where it is.
    dialPanel.setVisible (false);
    channelEditor.open (channel, channelNumber, title, isBand);
    channelEditor.setVisible (true);
    channelEditor.toFront (false);
}

void EngineView::openBand (int index)
{
    const auto bands = sortedBands();

    // Does nothing for an index that no longer matches a band.
    if (index < 0 || index >= bands.size())
        return;

    const auto band = bands.getReference (index);
    openChannelEditor (band, readWholeNumber (band.getProperty (EngineIds::slot), 0),
                       "BAND " + juce::String (index + 1), true);
}

void EngineView::openChannel (int index, const juce::String& slotId)
{
    // A negative index stands for the master, which has no position among the bands.
    if (index < 0)
        openChannelEditor (editScene().getChildWithName (EngineIds::master), kMasterChannelSlot, "MASTER CHANNEL",
                           false);
    else
        openBand (index);

    // openBand may turn the index down without opening the editor.
    if (channelEditor.isVisible())
        channelEditor.selectSlot (slotId);
}

void EngineView::flashMessage (const juce::String& text)
{
    flashText = text;
    flashUntil = now() + flashMs;
    repaint();
}

// The children read the palettes through pointers and are not told of new colours. The editor's
// own children are one level deeper, so they are visited separately.
void EngineView::repaintAll()
{
    repaint();

    for (auto* child : getChildren())
        child->repaint();

    if (channelEditor.isVisible())
        for (auto* child : channelEditor.getChildren())
            child->repaint();
}

int EngineView::indexOfTree (const juce::Array<juce::ValueTree>& trees, const juce::ValueTree& tree)
{
    for (int i = 0; i < trees.size(); ++i)
        if (trees.getReference (i) == tree)
            return i;

    return -1;
}

juce::ValueTree EngineView::treeAt (const juce::Array<juce::ValueTree>& trees, int index)
{
    // An index of -1, as indexOfTree returns for a tree it did not find, gives an invalid tree.
    return juce::isPositiveAndBelow (index, trees.size()) ? trees[index] : juce::ValueTree();
}

float EngineView::eyeValue() const
{
    const auto* value = processor.parameters.getRawParameterValue (HostParamIds::reactor);
    // The value can be written by another thread. Relaxed order is enough, since no other data is
    // read on the strength of it.
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

// ---- layout

void EngineView::resized()
{
    const int W = getWidth(), H = getHeight();
    // Set first, because the helpers below and layoutSections measure from it.
    topBar = {0, 0, W, juce::jmin (H, topBarHeight)};

    auto bar = topBar.reduced (margin, 0);
    const auto centred = [this] (juce::Rectangle<int> r, int h)
    { return r.withY (topBar.getY() + (topBar.getHeight() - h) / 2).withHeight (h); };

    miniEye.setBounds (centred (bar.removeFromLeft (100), 42));
    bar.removeFromLeft (10);
    bandModeSwitch.setBounds (centred (bar.removeFromLeft (120), 26));

    // Cuts a column from the right end of the bar and stacks two boxes in it, at 2 to 25 and 29 to
    // 52. They end where the 2 px accent line at the bottom of a 54 px bar begins.
    const auto column = [&bar] (int width)
    {
        const auto c = bar.removeFromRight (width);
        return std::pair{c.withY (2).withHeight (23), c.withY (29).withHeight (23)};
    };

    const auto [sceneBox, eyeMapBox] = column (150);
    sceneSwitch.setBounds (sceneBox);
    eyeMapButton.setBounds (eyeMapBox);
    bar.removeFromRight (8);
    const auto [characterBox, gritBox] = column (112);
    characterAmount.setBounds (characterBox);
    gritAmount.setBounds (gritBox);

    layoutSections();

    // The editor and the panel cover the page below the top bar, so the bar's controls stay in
    // reach.
    const auto overlay = juce::Rectangle<int> (0, topBar.getBottom(), W, juce::jmax (0, H - topBar.getBottom()));
    channelEditor.setBounds (overlay);
    dialPanel.setBounds (overlay);
}

int EngineView::bandCountForLayout() const
{
    // SINGLE counts no bands even if the scene holds some, so they take no room.
    return multiMode ? sortedBands().size() : 0;
}

// Puts the caption at the top, stacks the chain sections up from the bottom and leaves the rest to
// the spectrum. In SINGLE at height 800 the caption takes 56 to 78, the master row 670 to 790 and
// its header 646 to 670; with a gap of 6 the spectrum gets 78 to 640.
void EngineView::layoutSections()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (0, W - 2 * margin);
    const int y0 = topBar.getBottom() + 2;
    int r = H - y0;

    const int n = bandCountForLayout();
    ui::BandGridShape shape;

    if (multiMode && n > 0)
        shape = ui::BandChainBlock::gridShape (n, (float) w);

    // Records what this layout was made for; syncChains compares against it to decide whether a
    // new one is needed.
    laidOutMulti = multiMode;
    laidOutBandCount = n;

    spectrumCaption = {margin, y0, w, juce::jlimit (0, 22, r)};
    r -= spectrumCaption.getHeight() + 10;
    int bottom = H - 10;

    // r stays equal to the distance from the caption's bottom to bottom, so both shrink by the
    // same h. A section gets at most what is left, so in a low window the ones requested later
    // lose their height first: the master row outlasts the band chains.
    const auto takeBottom = [&] (int wanted)
    {
        const int h = juce::jlimit (0, juce::jmax (0, r), wanted);
        r -= h;
        bottom -= h;
        return juce::Rectangle<int> (margin, bottom, w, h);
    };

    masterRow.setBounds (takeBottom (multiMode ? 76 : 120));
    masterHeader = takeBottom (24);

    juce::Rectangle<int> blockBounds;
    bandsHeader = {};

    if (multiMode)
    {
        // With no bands, 40 px hold the hint. Compact rows are 30 px with 4 between them, so three
        // rows take 98.
        const int blockHeight = n == 0            ? 40
                                : shape.compact   ? shape.rows * 30 + (shape.rows - 1) * 4
                                : shape.rows == 1 ? 76
                                                  : 106;
        blockBounds = takeBottom (blockHeight);
        bandsHeader = takeBottom (shape.compact ? 20 : 24);
    }

    bandBlock.setBounds (blockBounds);

    const int gap = shape.compact ? 4 : 6;
    const int top = spectrumCaption.getBottom();
    // Whatever the sections leave, down to zero.
    spectrumArea = {margin, top, w, juce::jmax (0, bottom - gap - top)};

    chainsArea = masterHeader.getUnion (masterRow.getBounds());

    if (multiMode)
        chainsArea = chainsArea.getUnion (blockBounds).getUnion (bandsHeader);
}

// ---- scene binding

void EngineView::refreshScene()
{
    const int e = editSceneIndex();
    const int oldIndex = lastEditIndex;
    // Stored at once, with the old value kept aside for the comparison below. followEngineTree
    // sets -1 beforehand, so a new tree counts as a new scene even when its index is the same.
    lastEditIndex = e;
    modulationSnapshot.destroySide = e == 0;
    // ice is the accent in use, so both palettes must point it at the new side before the children
    // repaint.
    pagePalette.ice = e == 0 ? pagePalette.destroy : pagePalette.enhance;
    editorPalette.ice = e == 0 ? editorPalette.destroy : editorPalette.enhance;

    const auto scene = editScene();
    // The edited side is a property of the engine tree; the mode and the two amounts belong to the
    // scene.
    sceneSwitch.setState (engineTree);
    bandModeSwitch.setState (scene);
    characterAmount.setState (scene);
    gritAmount.setState (scene);
    sceneSwitch.repaint();
    bandModeSwitch.repaint();
    characterAmount.repaint();
    gritAmount.repaint();

    if (gritAmount.isVisible() != (e == 0))
    {
        gritAmount.setVisible (e == 0);
        // This still lays out by the old mode; syncChains below does it again if the mode or the
        // band count has changed.
        resized();
    }

    dialPanel.setScenes (scene, otherScene());

    const bool multi = static_cast<bool> (scene.getProperty (EngineIds::multi, false));

    if (e != oldIndex || multi != multiMode)
    {
        multiMode = multi;

        // The editor shows a channel of the previous scene or mode, and the added curve and amount
        // describe the previous sound, so none of them carries over.
        if (channelEditor.isVisible())
            channelEditor.setVisible (false);

        addedCurve.fill (0.0f);
        addedAmount = 0.0f;
    }

    // Comes after multiMode is set, because the band list and the layout test both read it.
    syncChains();
    updateLiveness();
    repaintAll();
}

void EngineView::syncChains()
{
    const auto scene = editScene();
    const bool destroySide = editSceneIndex() == 0;
    const float heatDrive = addedAmount * liveness;

    // Hands the rows new handles and marks them dirty. The hover is cleared since another slot may
    // now lie at that place.
    masterRow.channel = scene.getChildWithName (EngineIds::master);
    masterRow.isBand = false;
    masterRow.channelIndex = kMasterChannelSlot;
    masterRow.hover = -1;
    masterRow.dirty = true;

    bandBlock.bands = multiMode ? sortedBands() : juce::Array<juce::ValueTree>();
    bandBlock.dirty = true;
    bandBlock.setVisible (multiMode);

    for (auto* grain : {&masterRow.grain, &bandBlock.grain})
        *grain = destroySide ? &grainImage : nullptr;

    masterRow.destroySide = bandBlock.destroySide = destroySide;
    masterRow.heatDrive = bandBlock.heatDrive = heatDrive;
    masterRow.repaint();
    bandBlock.repaint();

    // Dragging a band's edge comes through here at each step, so the layout runs again only when
    // the mode or the number of bands differs.
    if (bandCountForLayout() != laidOutBandCount || multiMode != laidOutMulti)
        layoutSections();
}

// ---- listener

void EngineView::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    syncChains();
    repaint();
}

void EngineView::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // An undo can take away the band that is open without going through removeBand.
    if (channelEditor.isVisible() && channelEditor.getChannel() == child)
        channelEditor.setVisible (false);

    syncChains();
    repaint();

    if (dialPanel.isVisible())
        dialPanel.repaint();
}

void EngineView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& name)
{
    // A change of side that setEditScene did not write, such as a click on the switch, overrides
    // the eye: a waiting switch is dropped and a running glide ends.
    if (name == EngineIds::edit && !writingEdit)
    {
        switchPending = false;

        if (glide.active)
            endGlide();
    }

    // These change what the page is bound to or what its switches and amounts show, so the page is
    // bound afresh.
    if (name == EngineIds::edit || name == EngineIds::multi || name == EngineIds::core || name == EngineIds::fizz)
    {
        refreshScene();
        return;
    }

    // Edges and slots decide the order and the names of the bands, so the rows get a new list; for
    // other properties marking the present rows dirty is enough.
    if (name == EngineIds::lo || name == EngineIds::hi || name == EngineIds::slot)
    {
        syncChains();
    }
    else
    {
        masterRow.dirty = true;
        bandBlock.dirty = true;
    }

    repaint (spectrumArea.expanded (2));

    if (dialPanel.isVisible())
        dialPanel.repaint();
}

void EngineView::mouseExit (const juce::MouseEvent&)
{
    // Repaints only if something was highlighted.
    if (hoveredBand != -1 || hoveredLink.isValid())
    {
        hoveredBand = -1;
        hoveredLink = {};
        repaint (spectrumArea);
    }
}

void EngineView::toggleDialPanel()
{
    // Done before showing, so the panel opens on the present scenes.
    dialPanel.setScenes (editScene(), otherScene());

    if (dialPanel.isVisible())
    {
        dialPanel.setVisible (false);
        return;
    }

    dialPanel.setVisible (true);
    dialPanel.toFront (false);
}

void EngineView::followEngineTree()
{
    auto tree = processor.getEngineTree();

    // Compares identity, not content: equal trees share the same underlying data, so there is
    // nothing to move.
    if (tree == engineTree)
        return;

    // The listener leaves the old tree before the handle is reassigned and joins the new one
    // after; otherwise the page would go on hearing the wrong tree.
    engineTree.removeListener (this);
    engineTree = tree;
    engineTree.addListener (this);
    lastEditIndex = -1;
    refreshScene();
    resetEyeFollow();
}

void EngineView::closeChannelOfOtherScene()
{
    // A channel taken out of the tree has no parent, so it closes here as well.
    if (channelEditor.isVisible() && channelEditor.getChannel().getParent() != editScene())
        channelEditor.setVisible (false);
}

// ---- following the eye

bool EngineView::EyeFollow::update (float eye, juce::uint32 nowMs, int fallback)
{
    // Returns true once per accepted change of side. The first call after a reset just adopts the
    // eye's side and reports nothing.
    if (current < 0)
    {
        pending = -1;
        current = sideOf (eye, fallback);
        return false;
    }

    const int target = sideOf (eye, current);

    // Coming back before the time is up drops the candidate, so the next crossing waits the full
    // hold again.
    if (target == current)
    {
        pending = -1;
        return false;
    }

    // Starts the hold. If the eye crosses at 1000 ms, the change is accepted at the first call
    // from 1000 + followHoldMs on, provided the eye stays on that side.
    if (pending != target)
    {
        pending = target;
        since = nowMs;
        return false;
    }

    // Unsigned subtraction gives the right span even when the millisecond counter wraps between
    // the two readings.
    if (nowMs - since < followHoldMs)
        return false;

    ++switchCount;
    current = target;
    pending = -1;
    return true;
}

// Takes over the eye's side at once, without hold or animation. In the dead zone the edited scene
// stays.
void EngineView::resetEyeFollow()
{
    if (glide.active)
        endGlide();

    eyeFollow.current = eyeFollow.pending = -1;
    updateAccentShade();
    // Set before setEditScene, whose listener call runs updateLiveness and compares against this
    // side.
    eyeFollow.current = sideOf (eyeValue(), editSceneIndex());
    switchPending = false;

    if (eyeFollow.current != editSceneIndex())
        setEditScene (eyeFollow.current, false);

    updateLiveness();
}

void EngineView::followEyeTick()
{
    if (eyeFollow.current < 0)
        resetEyeFollow();

    const auto t = now();

    if (eyeFollow.update (eyeValue(), t, editSceneIndex()))
        switchPending = true;

    // The switch waits while the channel editor is open, so the eye does not close a channel being
    // edited. It goes to the eye's latest accepted side once the editor is closed.
    if (switchPending && !channelEditor.isVisible())
    {
        switchPending = false;
        setEditScene (eyeFollow.current, isShowing() && getWidth() >= 1);
    }

    if (glide.active)
    {
        const float p = (float) (t - glide.start) / (float) glideMs;

        if (p < 1.0f)
        {
            // Eases out: halfway through the time, 1 - 0.5 cubed puts the glide at 0.875.
            const float e = 1.0f - std::pow (1.0f - juce::jlimit (0.0f, 1.0f, p), 3.0f);
            glide.progress = e;
            setGlideProgress (e);
        }
        else
        {
            endGlide();
        }
    }

    updateLiveness();
    updateAccentShade();
}

void EngineView::setEditScene (int index, bool animate)
{
    if (editSceneIndex() == index)
        return;

    // Before the write, since the snapshot has to show the old scene and setProperty rebinds the
    // page before it returns.
    if (animate)
        startGlide (index);

    // Marks the write as the page's own, so the listener does not cancel the glide just started.
    // Without an undo manager, following the eye adds no undo step.
    writingEdit = true;
    engineTree.setProperty (EngineIds::edit, index, nullptr);
    writingEdit = false;
}

void EngineView::startGlide (int index)
{
    // Puts rows still shifted by an earlier glide back in place before the snapshot is taken.
    if (glide.active)
        endGlide();

    // Starts 2 px above the bar's end, so the accent line changes with the scene.
    const int y = topBar.getBottom() - 2;
    const juce::Rectangle<int> area (0, y, getWidth(), juce::jmax (0, getHeight() - y));

    if (getWidth() < 1 || area.getHeight() < 1)
        return;

    glide = {true, now(), index == 1 ? 1 : -1, 0.0f};
    glideVeil.setBounds (area);
    // At the display's resolution, so that the old scene does not blur as it slides away.
    glideVeil.snapshot =
        createComponentSnapshot (area, true, juce::Component::getApproximateScaleFactorForComponent (this));
    glideVeil.direction = glide.direction;
    glideVeil.progress = 0.0f;
    // Shown after the snapshot, which would otherwise include the veil itself.
    glideVeil.setVisible (true);
    glideVeil.toFront (false);
    setGlideProgress (0.0f);
}

void EngineView::setGlideProgress (float e)
{
    glideVeil.progress = e;
    glideVeil.repaint();

    // At 0 the rows stand glideShift to the side, at 0.875 an eighth of it, at 1 in place. A
    // transform leaves their layout bounds untouched, so layoutSections can run in the middle of a
    // glide.
    const auto shift = juce::AffineTransform::translation ((float) glide.direction * (1.0f - e) * glideShift, 0.0f);
    masterRow.setTransform (shift);
    bandBlock.setTransform (shift);

    const int y = topBar.getBottom() - 2;
    repaint (0, y, getWidth(), juce::jmax (0, getHeight() - y));
}

void EngineView::endGlide()
{
    // Cleared before updateLiveness, which would otherwise keep limiting the liveness by the
    // glide. Emptying the snapshot releases its image.
    glide.active = false;
    glide.progress = 1.0f;
    glideVeil.snapshot = {};
    glideVeil.progress = 1.0f;
    glideVeil.setVisible (false);
    masterRow.setTransform ({});
    bandBlock.setTransform ({});
    updateLiveness();
    repaintAll();
}

void EngineView::setRowsLiveness (float a)
{
    // Each row repaints only when its liveness differs; heat and side are passed on without a
    // repaint.
    if (masterRow.liveness != a)
    {
        masterRow.liveness = a;
        masterRow.repaint();
    }

    if (bandBlock.liveness != a)
    {
        bandBlock.liveness = a;
        bandBlock.repaint();
    }

    masterRow.heatDrive = bandBlock.heatDrive = addedAmount * a;
    masterRow.destroySide = bandBlock.destroySide = editSceneIndex() == 0;
}

void EngineView::updateLiveness()
{
    float target = 1.0f;

    // Outside -1 to 1 the scene the eye is not on counts as inactive: with the eye at 40 and
    // DESTROY chosen by hand, the page dims to 0. Near the centre both scenes count as live.
    if (std::abs (eyeValue()) >= 1.0f && editSceneIndex() != eyeFollow.current)
        target = 0.0f;

    // During a glide the new scene fades in with the progress, but not above its target.
    const float a = glide.active ? juce::jmin (glide.progress, target) : target;

    if (a == liveness)
        return;

    liveness = a;
    setRowsLiveness (a);
    repaint();
}

void EngineView::updateAccentShade()
{
    // Steps the distance from the centre into 33 levels, so small movements do not repaint the
    // page. An eye at 5 or -5 gives level 8, a quarter of the way from grey to the accent; from 20
    // on the accent is full.
    const int level = juce::roundToInt (juce::jmin (std::abs (eyeValue()) / 20.0f, 1.0f) * 32.0f);

    if (level == shadeLevel)
        return;

    shadeLevel = level;
    const float t = (float) level / 32.0f;
    // Mixes from the stored full accents, not from the palette's present colours, which are shaded
    // already and would fade further each time.
    pagePalette.destroy = juce::Colour (shadeGrey).interpolatedWith (fullAccents.destroy, t);
    pagePalette.enhance = juce::Colour (shadeGrey).interpolatedWith (fullAccents.enhance, t);
    // Copies the new shade into the accent in use, which does not follow the two side colours by
    // itself. The editor's palette is left unshaded here.
    pagePalette.ice = editSceneIndex() == 1 ? pagePalette.enhance : pagePalette.destroy;
    repaintAll();
}

} // namespace kolvaray
