#include "ui/engine/page/EngineView.h"

#include "processor/HostParameters.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/editor/macros/MacroModel.h"
#include "ui/engine/spectrum/SpectrumAnalysis.h"
#include "ui/engine/spectrum/SpectrumPaint.h"
#include "ui/toolkit/knob/Knob.h"

#include <cmath>

// The page's 33 ms tick: binding, scene following, then, while the page is visible, the live spectrum, the
// added content and its heat, the tiles' live levels, the modulation snapshot and what all of it repaints.
namespace kolvaray
{

namespace
{
    // Smaller moves of the eye or a macro do not repaint the knobs that follow them.
    constexpr float modulationStep = 0.0005f;
    // The knobs' modulation rings reach this far outside their dials.
    constexpr float modulationRingReach = 35.7f;
} // namespace

void EngineView::timerCallback()
{
    followEngineTree();
    closeChannelOfOtherScene();
    followEyeTick();

    // A hidden page leaves the FIFOs alone; the processor drops what does not fit.
    if (!isVisible())
        return;

    analyseChannel (0);
    analyseChannel (1);
    spectrumReset = false;
    ui::computeAddedContent (addedCurve.data(), addedAmount, inputCurve.data(), outputCurve.data());

    const bool destroySide = editSceneIndex() == 0;
    masterRow.destroySide = bandBlock.destroySide = destroySide;
    masterRow.heatDrive = bandBlock.heatDrive = addedAmount * liveness;

    if (!channelEditor.isVisible())
    {
        masterRow.updateLiveLevels();

        if (multiMode)
            bandBlock.updateLiveLevels();
    }

    const int step = ui::heatStepOf (addedAmount, liveness);

    if (step != heatStep)
    {
        heatStep = step;
        repaint (0, topBar.getBottom(), getWidth(), 2);
    }

    const float eye = miniEye.getEye();
    bool changed = std::abs (eye - modulationSnapshot.eye) > modulationStep;

    for (int i = 0; i < ui::ModulationSnapshot::numMacros; ++i)
    {
        const auto* value = processor.parameters.getRawParameterValue (macroParameterId (i));
        const float v = value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
        auto& shown = modulationSnapshot.macroValues[(size_t) i];
        changed = changed || std::abs (v - shown) > modulationStep;
        shown = v;
        modulationSnapshot.macroNames[(size_t) i] = ui::macroDisplayName (engineTree, i);
    }

    if (changed)
    {
        modulationSnapshot.eye = eye;

        if (channelEditor.isVisible())
            repaintModulatedKnobs (channelEditor);

        if (dialPanel.isVisible())
            dialPanel.repaint();
    }

    if (!channelEditor.isVisible() && !dialPanel.isVisible())
        repaintSpectrumChanges();
    else
        spectrumShown = false; // what shows once they close was painted then, not on a tick
}

void EngineView::repaintSpectrumChanges()
{
    // Bands with their live meters, a glide's changing colours, a flash coming or going: the whole spectrum.
    const bool flashing = now() < flashUntil;
    const bool whole = multiMode || !spectrumShown || liveness != spectrumShownLiveness || flashing || flashShown;
    const auto area = spectrumArea.expanded (2);

    spectrumRepaint.clear();

    if (whole)
    {
        spectrumRepaint.add (area);
    }
    else
    {
        const auto plot = ui::spectrumPlotArea (spectrumArea.toFloat());

        // As one rectangle: JUCE draws the page's images through a clip of many slowly.
        juce::Rectangle<int> changed;

        for (const auto& r : ui::spectrumCurveChanges (plot, shownInput.data(), shownOutput.data(), inputCurve.data(),
                                                       outputCurve.data()))
            changed = changed.isEmpty() ? r : changed.getUnion (r);

        spectrumRepaint.add (changed.getIntersection (area));
    }

    for (const auto& r : spectrumRepaint)
        repaint (r);

    shownInput = inputCurve;
    shownOutput = outputCurve;
    spectrumShown = true;
    spectrumShownLiveness = liveness;
    flashShown = flashing;
}

void EngineView::analyseChannel (int which)
{
    const size_t k = which == 0 ? 0 : 1;
    auto& curve = k == 0 ? inputCurve : outputCurve;
    ui::analyseSpectrumChannel ({k == 0 ? processor.inputFifo : processor.outputFifo, fifoScratch->data(),
                                 history[k]->data(), historyPos[k], fftBuffer->data(), curve.data()},
                                window, fft, processor.getSampleRate(), zoomLo, zoomHi, spectrumReset);
}

void EngineView::repaintModulatedKnobs (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        auto* knob = dynamic_cast<ui::Knob*> (child);

        if (knob == nullptr)
        {
            repaintModulatedKnobs (*child);
            continue;
        }

        if (knob->getCatalogueIndex() < 0 || !knob->getState().isValid() || !knob->isShowing())
            continue;

        const auto& link = knob->getLinkInfo();
        bool moving = link.followsEye && link.startValue != link.endValue;

        for (const float depth : link.macroDepth)
            moving = moving || depth != 0.0f;

        if (moving)
            knob->repaint (knob->getFace().expanded (modulationRingReach).getSmallestIntegerContainer());
    }
}

} // namespace kolvaray
