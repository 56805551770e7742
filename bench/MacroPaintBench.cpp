#include "processor/KolvaRayProcessor.h"
#include "ui/editor/macros/MacroStrip.h"
#include "ui/editor/macros/MacrosButton.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include "UiBench.h"

#include <memory>

// What one paint of the macros strip costs: the popover (panel, shadow and large cells) and the docked row, with
// M1 to M4 shown, two of them linked, and the add cell; a single cell; the MACROS button.
namespace
{
using namespace kolvaray;

struct Macros
{
    KolvaRayProcessor processor;
    ui::Palette palette;
    std::unique_ptr<ui::MacroStrip> popover, docked;
    ui::MacrosButton button{&palette};

    Macros()
    {
        auto engine = processor.getEngineTree();
        engine.removeProperty ("macrosAlive", nullptr);

        for (int i = 0; i < kNumMacros; ++i)
            ui::clearMacroLinks (i, engine);

        auto master = processor.getScene (0).getChildWithName ("MASTER");
        ui::setMacroLink (master, 0, "gain", 0.5f);
        ui::setMacroLink (master, 2, "mix", -0.5f);
        processor.parameters.getParameter ("macro1")->setValueNotifyingHost (0.62f);
        processor.parameters.getParameter ("macro3")->setValueNotifyingHost (0.3f);

        const auto getTree = [this] { return processor.getEngineTree(); };
        popover = std::make_unique<ui::MacroStrip> (&palette, processor.parameters, getTree);
        docked = std::make_unique<ui::MacroStrip> (&palette, processor.parameters, getTree);
        popover->setPopoverMode (true);
        popover->setOpen (true);
        popover->anim.stopTimer();
        button.setSize (86, 26);
        button.setLit (true);
    }
};

Macros& macros()
{
    bench::ensureGui();
    // Kept for the process, as JUCE's GUI is: nothing is torn down after the benchmarks end.
    static auto* instance = new Macros();
    return *instance;
}

[[maybe_unused]] const bool registered = bench::registerPainters ({
    {"macro strip popover 404 x 129", 404, 129,
     [] (auto& g, auto) { macros().popover->paintEntireComponent (g, true); }},
    {"macro strip popover 404 x 129 at 1.5x", 606, 194,
     [] (auto& g, auto)
     {
         g.addTransform (juce::AffineTransform::scale (1.5f));
         macros().popover->paintEntireComponent (g, true);
     }},
    {"macro strip docked 280 x 46", 280, 46, [] (auto& g, auto) { macros().docked->paintEntireComponent (g, true); }},
    {"macro cell large 64 x 68", 64, 68,
     [] (auto& g, auto) { macros().popover->getCell (0)->paintEntireComponent (g, true); }},
    {"macros button 86 x 26", 86, 26, [] (auto& g, auto) { macros().button.paintEntireComponent (g, true); }},
});
} // namespace
