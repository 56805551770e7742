#pragma once

// How a card reads the capture ring (the tap) of its slot's module. The audio thread fills a tap only while a
// reader is attached to it (its atomic reader count is above 0), so a card attaches when it first sees its
// module in the snapshot and detaches when it is destroyed or the snapshot's module changes. Cards use this
// through DynTapCard, ScopeCard and SpaceTapCard (TapCards.h); the reading itself goes through the rings' own
// readers, which refuse a frame the writer has reached while it was copied (dsp/base/CaptureRing.h).
//
//   TapReader<CompDsp, DynTap, &CompDsp::tap, DynTapFolding> reader;    // or a card over DynTapCard<CompDsp>
//   reader.framesPerColumn = 2.5f;                           // a scope column every 10 ms of audio
//   reader.pullFrom (live.module, [&] (const auto& column) { scope.push (column); });
//   reader.pulled[DynTap::gainReductionLane];                // this pull's largest gain reduction
//
// The module a reader is attached to must outlive the attachment: the engine keeps its modules for as long as
// the processor lives, and the editor, with its cards, goes first.

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/StereoTap.h"
#include "dsp/modules/DynamicsTaps.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace kolvaray::ui
{

// How the frames of one lane fold into a value: the largest, the sum, or the signed value of the largest
// magnitude. Every fold starts from 0.
enum class LaneFold : std::uint8_t
{
    maximum,
    sum,
    largestMagnitude
};

constexpr float foldValue (LaneFold fold, float folded, float value) noexcept
{
    switch (fold)
    {
        case LaneFold::sum:
            return folded + value;
        case LaneFold::largestMagnitude:
            return (value < 0.0f ? -value : value) > (folded < 0.0f ? -folded : folded) ? value : folded;
        case LaneFold::maximum:
        default:
            return value > folded ? value : folded;
    }
}

// One value per lane, folded over some frames: a pull's or a scope column's.
template <int Lanes> struct TapFold
{
    static constexpr int numLanes = Lanes;

    std::array<float, Lanes> lanes{};

    float operator[] (int lane) const noexcept { return lanes[(size_t) lane]; }
    void clear() noexcept { lanes.fill (0.0f); }

    void add (const std::array<LaneFold, Lanes>& folds, const float (&frame)[Lanes]) noexcept
    {
        for (size_t k = 0; k < (size_t) Lanes; ++k)
            lanes[k] = foldValue (folds[k], lanes[k], frame[k]);
    }
};

// What the cards know of each kind of tap: its lanes, its frame count and its frame reader.
template <int Lanes> std::uint32_t framesPublished (const DynamicsTapRing<Lanes>& tap) noexcept
{
    return tap.framesWritten();
}

inline std::uint32_t framesPublished (const StereoTap& tap) noexcept
{
    return tap.writeCount.load (std::memory_order_acquire);
}

// Lane folds of the three tap-reading card bases.
struct DynTapFolding
{
    using Tap = DynTap;
    static constexpr std::array<LaneFold, 6> folds{LaneFold::maximum, LaneFold::maximum, LaneFold::maximum,
                                                   LaneFold::maximum, LaneFold::maximum, LaneFold::maximum};
};

struct ScopeTapFolding
{
    using Tap = ScopeTap;
    static constexpr std::array<LaneFold, 3> folds{LaneFold::maximum, LaneFold::maximum, LaneFold::largestMagnitude};
};

struct StereoTapFolding
{
    using Tap = StereoTap;
    static constexpr std::array<LaneFold, 10> folds{
        LaneFold::maximum, LaneFold::maximum, LaneFold::maximum, LaneFold::maximum, LaneFold::sum,
        LaneFold::sum,     LaneFold::sum,     LaneFold::sum,     LaneFold::sum,     LaneFold::sum};
};

// The attachment of a card to the tap of one module class: while attached, the tap's reader count holds the
// card's 1, so the audio thread captures. Message thread.
template <class Module, class Tap, Tap Module::*TapMember> class TapAttachment
{
public:
    TapAttachment() = default;
    ~TapAttachment() { detachTap(); }

    // Follows the snapshot's module: attaches to the tap of a module of the class that is not the attached one
    // (leaving the old tap first); a null module or one of another class leaves the attachment as it is.
    // True when it attached now.
    bool followModule (ComponentDsp* module) noexcept
    {
        auto* candidate = dynamic_cast<Module*> (module);

        if (candidate == nullptr || candidate == attachedModule)
            return false;

        detachTap();
        attachedModule = candidate;
        tap = &(candidate->*TapMember);
        tap->readers.fetch_add (1);
        justAttached = true;
        return true;
    }

    // Leaves the attached tap; its audio thread stops capturing once no reader is left.
    void detachTap() noexcept
    {
        if (tap != nullptr)
            tap->readers.fetch_sub (1);

        tap = nullptr;
        attachedModule = nullptr;
    }

    Module* attachedModule = nullptr; // not owned
    Tap* tap = nullptr;               // the attached module's tap, or null
    bool justAttached = false;        // the last pull attached, so it only synchronised

    JUCE_DECLARE_NON_COPYABLE (TapAttachment)
};

// The frames of an attached tap since the last pull, folded per lane. A pull allocates nothing and takes no lock.
template <class Module, class Tap, Tap Module::*TapMember, class Folding>
class TapReader : public TapAttachment<Module, Tap, TapMember>
{
public:
    static constexpr int numLanes = Tap::numLanes;
    static constexpr std::uint32_t maxFramesPerPull = 1024;

    using TapColumn = TapFold<numLanes>;

    TapReader() = default;

    // Reads the frames published since the last pull, at most the newest 1024, folding them into `pulled` and
    // into the column, which goes to onColumn (const TapColumn&) every framesPerColumn frames (at least one).
    // A fractional count spreads the columns evenly. The first pull after an attachment only notes where the
    // tap stands. Returns the frames read.
    template <class OnColumn> int pullFrom (ComponentDsp* module, OnColumn&& onColumn)
    {
        pulled.clear();
        framesRead = 0;
        this->justAttached = false;
        this->followModule (module);

        auto* const ring = this->tap;

        if (ring == nullptr)
            return 0;

        if (this->justAttached)
        {
            lastCount = framesPublished (*ring);
            return 0;
        }

        // A column of less than one frame would let the phase run away.
        const auto columnLength = std::max (1.0f, framesPerColumn);
        const auto written = framesPublished (*ring);
        const auto first = written - lastCount <= maxFramesPerPull ? lastCount : written - maxFramesPerPull;
        lastCount = written;

        for (auto frame = first; frame != written; ++frame)
        {
            float values[numLanes];

            // A frame the writer reached meanwhile is left out rather than shown torn.
            if (!ring->readFrame (frame, values))
                continue;

            pulled.add (Folding::folds, values);
            column.add (Folding::folds, values);
            ++framesRead;

            if (++columnPhase >= columnLength)
            {
                columnPhase -= columnLength;
                onColumn (static_cast<const TapColumn&> (column));
                column.clear();
            }
        }

        return framesRead;
    }

    int pullFrom (ComponentDsp* module)
    {
        return pullFrom (module, [] (const TapColumn&) {});
    }

    std::uint32_t lastCount = 0; // the frame count read up to
    TapColumn column;            // the frames since the last column
    float framesPerColumn = 1.0f;
    float columnPhase = 0.0f;
    TapColumn pulled; // this pull's frames
    int framesRead = 0;
};

} // namespace kolvaray::ui
