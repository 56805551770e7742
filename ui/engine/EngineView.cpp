/*
 * Fills its bounds with the page background and one caption, and remembers the edited scene read
 * at construction or at the latest refreshScene() call.
 */
#include "ui/engine/EngineView.h"

#include "processor/KolvaRayProcessor.h"
#include "ui/toolkit/Look.h"
#include "ui/toolkit/PaintKit.h"

namespace kolvaray
{

const char* const EngineView::caption = "ENGINE";

EngineView::EngineView (KolvaRayProcessor& processorToUse) : processor (processorToUse)
{
    // Promises that paint() covers the whole bounds; the editor window relies on it to draw
    // nothing underneath.
    setOpaque (true);
    refreshScene();
}

EngineView::~EngineView() = default;

void EngineView::refreshScene()
{
    lastEditIndex = processor.getEditScene();
    repaint();
}

void EngineView::paint (juce::Graphics& g)
{
    ui::drawPageBackground (g, getLocalBounds().toFloat());

    g.setColour (juce::Colour (look::textColours::dim));
    g.setFont (look::font (house::tokens::sectionHeading, 0.0f));
    g.drawText (caption, 16, 16, 300, 22, juce::Justification::centredLeft, true);
}

} // namespace kolvaray
