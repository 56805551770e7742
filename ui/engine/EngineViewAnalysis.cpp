#include "ui/engine/EngineView.h"

// Stand-in until the live analysis lands: the tick keeps the page bound and following the eye.
namespace kolvaray
{

void EngineView::timerCallback()
{
    followEngineTree();
    closeChannelOfOtherScene();
    followEyeTick();
}

void EngineView::analyseChannel (int) {}

void EngineView::repaintModulatedKnobs (juce::Component&) {}

} // namespace kolvaray
