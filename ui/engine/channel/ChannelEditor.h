#pragma once

#include "ui/engine/chain/ChainList.h"
#include "ui/engine/channel/SelectedPane.h"
#include "ui/engine/page/LayerCache.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray
{
class ChainProcessor;
}

namespace kolvaray::ui
{

// The live chain of a channel number (0..19 a band's "slot", 20 the MASTER) in the running engine, or null.
using ChainAccessor = std::function<ChainProcessor*(int channel)>;

// Where the channel editor's parts lie for its size. The widths of SOLO and CHANNEL ON come from their
// captions.
struct ChannelEditorLayout
{
    int headerHeight = 0;
    juce::Rectangle<int> title, subtitle;
    juce::Rectangle<int> close, solo, channelOn;
    juce::Rectangle<int> listArea, blend, gain, chainList;
    juce::Rectangle<int> pane;
};

ChannelEditorLayout layoutChannelEditor (int width, int height, int soloWidth, int channelOnWidth);

// A header toggle's width: its caption in the toggle style, rounded up, and 36 px for the lamp and margins.
int headerToggleWidth (const juce::String& caption);

// "Master channel" for "MASTER CHANNEL".
juce::String channelTitleText (const juce::String& name);
// "120 - 2.50k Hz" for a band, "Full spectrum" for the MASTER.
juce::String channelSubtitleText (bool isBand, float bandLo, float bandHi);
// "Full spectrum   -   3 of 10 slots used".
juce::String channelSlotsLine (const juce::String& subtitle, int count);
// "slot 2 of 3", with "  -  OFF (bypassed in the chain)" when the component is off; empty when the slot is
// not in the chain.
juce::String paneCaptionText (const juce::StringArray& ids, const juce::String& slotId, bool on);

// The editor of one channel of the edited scene, over the ENGINE page: a header with the channel's name and
// switches, the channel's BLEND and GAIN above its chain list, and the selected component's card on the
// right. Built once and opened for one channel after another; it listens to the channel it shows.
class ChannelEditor : public juce::Component, private juce::ValueTree::Listener
{
public:
    ChannelEditor (const Palette* palette, ChainAccessor chainFor);
    ~ChannelEditor() override;

    std::function<void()> onClose;

    // Binds the editor to a channel and selects its first component.
    void open (juce::ValueTree channelTree, int channelNumber, const juce::String& channelName, bool band);
    // Shows a component of the chain; an id not in the chain shows none.
    void selectSlot (const juce::String& slotId);

    const juce::ValueTree& getChannel() const noexcept { return channel; }
    int getChannelIndex() const noexcept { return channelIndex; }
    bool isBandChannel() const noexcept { return isBand; }
    const juce::String& getCardId() const noexcept { return cardId; }
    juce::String titleText() const { return channelTitleText (name); }
    juce::String slotsLineText() const;

    ChainList& getChainList() noexcept { return chainList; }
    SelectedPane& getPane() noexcept { return pane; }
    Toggle& getChannelOnToggle() noexcept { return channelOn; }
    Toggle& getSoloToggle() noexcept { return solo; }
    Knob& getBlendKnob() noexcept { return blend; }
    Knob& getGainKnob() noexcept { return gain; }
    TextButton& getCloseButton() noexcept { return close; }
    const LayerCache& getBackgroundCache() const noexcept { return backgroundCache; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void refreshPaneCaption();
    void scheduleCardRebuild();
    void runCardRebuild();
    LiveSource liveSourceFor (const juce::String& slotId);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    const Palette* palette;
    ChainAccessor chainFor;
    juce::ValueTree channel;
    int channelIndex = 20;
    int selectedPos = 0;
    bool isBand = false;
    float bandLo = 20.0f, bandHi = 20000.0f;
    juce::String name, subtitle;
    juce::String cardId;
    juce::String pendingRebuildId;
    bool rebuildPending = false;

    ChainList chainList;
    SelectedPane pane;
    Toggle channelOn;
    Toggle solo;
    Knob blend;
    Knob gain;
    TextButton close;
    juce::Rectangle<int> listArea;
    LayerCache backgroundCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelEditor)
};

} // namespace kolvaray::ui
