#pragma once

// The card bases that read their module's tap (TapReading.h): DynTapCard over COMP, CLIP and LIMITER (six lanes
// folded by their maximum), ScopeCard over GATE and TRANSIENT (three lanes, the last by its largest magnitude;
// with the card's scrolling scope), SpaceTapCard over the space modules (ten lanes: four maxima, six summed
// energies). A card attaches on its first tick that sees its module and detaches when destroyed or when the
// engine hands the slot another module object; its tick reads the frames since the last one.
//
//   class GateCard final : public ScopeCard<GateDsp>
//   {
//   public:
//       GateCard (const Palette* p, LiveSource source, juce::String slot)
//           : ScopeCard (p, std::move (source), std::move (slot))
//       {
//           framesPerColumn = 2.0f;                          // a scope column per 8 ms of audio
//           startLiveTimer();
//       }
//
//       void resized() override
//       {
//           auto area = getLocalBounds().toFloat();
//           headerArea = area.removeFromTop (24.0f);         // removeFrom... never goes negative
//           plotArea = area;
//           scopeArea = plotArea.reduced (8.0f);
//           scope.setSize ((int) scopeArea.getWidth(), (int) scopeArea.getHeight());
//       }
//
//   private:
//       void timerCallback() override
//       {
//           if (!beginTick())
//               return;
//
//           const auto frames = pullTap ([this] (const TapColumn& column)
//           {
//               ScopeSpans spans;
//               addEnvelopeSpans (spans, column, scope.image.getHeight());
//               scope.pushColumn (spans);
//           });
//
//           idleTicks = frames > 0 ? 0u : idleTicks + 1;
//           if (frames > 0)
//               repaint (scopeArea.toNearestInt());
//           // pulled[ScopeTap::outputPeakLane]: this tick's output peak
//       }
//   };
//
// TapColumn, pulled, framesRead, framesPerColumn, attachedModule and tap are the card's own members. The card
// includes its module's header (dsp/modules/GateDsp.h here).

#include "ui/cards/framework/CardScope.h"
#include "ui/cards/framework/LiveCard.h"
#include "ui/cards/framework/TapReading.h"

#include <utility>

namespace kolvaray::ui
{

// A card over the DynTap of a COMP, CLIP or LIMITER.
template <class Module>
class DynTapCard : public LiveCard, public TapReader<Module, DynTap, &Module::tap, DynTapFolding>
{
public:
    using Reader = TapReader<Module, DynTap, &Module::tap, DynTapFolding>;
    using TapColumn = typename Reader::TapColumn;

    DynTapCard (const Palette* palette, LiveSource liveSource, juce::String prefix)
        : LiveCard (palette, std::move (liveSource), std::move (prefix))
    {
    }

    // The frames since the last tick, at most 1024; onColumn (const TapColumn&) gets each full column. Call it
    // right after beginTick.
    template <class OnColumn> int pullTap (OnColumn&& onColumn)
    {
        return this->pullFrom (live.module, std::forward<OnColumn> (onColumn));
    }

    int pullTap() { return this->pullFrom (live.module); }
};

// A card over the ScopeTap of a GATE or TRANSIENT, with its scrolling scope.
template <class Module>
class ScopeCard : public LiveCard, public TapReader<Module, ScopeTap, &Module::tap, ScopeTapFolding>
{
public:
    using Reader = TapReader<Module, ScopeTap, &Module::tap, ScopeTapFolding>;
    using TapColumn = typename Reader::TapColumn;

    ScopeCard (const Palette* palette, LiveSource liveSource, juce::String prefix)
        : LiveCard (palette, std::move (liveSource), std::move (prefix))
    {
    }

    template <class OnColumn> int pullTap (OnColumn&& onColumn)
    {
        return this->pullFrom (live.module, std::forward<OnColumn> (onColumn));
    }

    int pullTap() { return this->pullFrom (live.module); }

    juce::Rectangle<float> headerArea, plotArea, scopeArea; // set by the card's resized
    ScrollingScope scope;
};

// A card over the StereoTap of a space module (DELAY, REVERB, SPREADER, WIDTH, UTILITY); TapMember names the
// module's member that holds it.
template <class Module, StereoTap Module::*TapMember = &Module::tap>
class SpaceTapCard : public LiveCard, public TapReader<Module, StereoTap, TapMember, StereoTapFolding>
{
public:
    using Reader = TapReader<Module, StereoTap, TapMember, StereoTapFolding>;
    using TapColumn = typename Reader::TapColumn;

    SpaceTapCard (const Palette* palette, LiveSource liveSource, juce::String prefix)
        : LiveCard (palette, std::move (liveSource), std::move (prefix))
    {
    }

    template <class OnColumn> int pullTap (OnColumn&& onColumn)
    {
        return this->pullFrom (live.module, std::forward<OnColumn> (onColumn));
    }

    int pullTap() { return this->pullFrom (live.module); }

    // The mean of a summed energy lane over this pull's frames (0 without frames).
    float meanOf (int lane) const noexcept
    {
        return this->framesRead > 0 ? this->pulled[lane] / (float) this->framesRead : 0.0f;
    }
};

} // namespace kolvaray::ui
