#pragma once

#include "engine/model/SlotRecords.h"
#include "ui/engine/chain/TilePainters.h"

#include <functional>

namespace kolvaray
{
class ChainProcessor;
}

// What the ENGINE page's timer reads from a live chain for the tiles: how loud the chain plays and how hard
// each of its modules works. Message thread; the values are the audio thread's atomics and per-block fields,
// read without locks.
namespace kolvaray::ui
{

// The page's chain accessor: channel 0..19 a band's "slot", 20 the MASTER; null when no chain runs.
using LiveChainFn = std::function<ChainProcessor*(int channel)>;

// A level or heat change smaller than this is not worth a repaint.
inline constexpr float liveLevelStep = 1.0f / 48.0f;

// The chain's output peak on the -60..0 dB strip; 0 without a chain or without signal.
float chainLevelOf (const ChainProcessor* chain);

// One slot's tile: its module's activity (its own meter where it has one, else the chain level scaled by its
// mix), and the drive heat it carries on the DESTROY side.
TileLevels slotTileLevels (const ChainProcessor* chain, const SlotRecord& slot, float chainLevel, bool destroySide,
                           float heatDrive);

// True when either value moved by more than a step.
bool tileLevelsMoved (const TileLevels& shown, const TileLevels& now) noexcept;

} // namespace kolvaray::ui
