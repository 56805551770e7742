#include "engine/model/EngineTree.h"
#include "ui/engine/channel/ChannelEditor.h"

#include "UiBench.h"

// What one paint of the channel editor costs at the ENGINE page's overlay size, with a chain of five
// components, a switched-off one and the first one selected: its background, header, BLEND and GAIN, the
// chain list and the selected pane.
namespace
{
using namespace kolvaray;

// Made once, after JUCE's GUI, and never destroyed, like the GUI itself.
struct OpenChannel
{
    OpenChannel()
    {
        initEmptyChannel (master);
        scene.appendChild (master, nullptr);
        master.setProperty ("order", "d1,k1,e1,r1,u1", nullptr);
        master.setProperty ("k1Power", false, nullptr);
        master.setProperty ("r1Mix", 0.4, nullptr);
        editor.setSize (1000, 466);
        editor.open (master, kMasterChannelSlot, "MASTER CHANNEL", false);
    }

    ui::Palette palette;
    juce::ValueTree scene{"SCENE_D"};
    juce::ValueTree master{"MASTER"};
    ui::ChannelEditor editor{&palette, nullptr};
};

OpenChannel& openChannel()
{
    bench::ensureGui();
    static auto* channel = new OpenChannel();
    return *channel;
}

const bool registered = bench::registerPainters ({
    {"channelEditor", 1000, 466,
     [] (juce::Graphics& g, juce::Rectangle<float>) { openChannel().editor.paintEntireComponent (g, true); }},
    {"chainList", 212, 313,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     { openChannel().editor.getChainList().paintEntireComponent (g, true); }},
});

} // namespace
