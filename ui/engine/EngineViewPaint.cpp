#include "ui/engine/EngineView.h"

#include "ui/toolkit/PaintKit.h"

// Stand-in until the page painting lands.
namespace kolvaray
{

void EngineView::paint (juce::Graphics& g)
{
    ui::drawPageBackground (g, getLocalBounds().toFloat());
}

} // namespace kolvaray
