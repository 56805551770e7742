#pragma once

#include "engine/model/SlotRecords.h"

#include <cstdint>

namespace kolvaray
{

// The room REVERB engines' parameters, read once per block from the slot.
struct RoomParams
{
    float dist = 2.0f;     // source to listener, m
    float volume = 632.0f; // m3
    float dim = 3.0f;      // reflection tiers taken, scatter above 3
    float rt60 = 1.1f;     // s
    float preDelayMs = 20.0f;
    std::int32_t link = 1; // pre-delay follows the reflections; energy normalised at the true distance
    float directDb = 0.0f;
    float earlyDb = 0.0f;
    float revDb = 0.0f;
    float balanceDb = 0.0f;
    std::int32_t model = 1; // 1 shoebox room, 2 measured room
    float density = 0.85f;
    float lfHz = 250.0f;
    float lfRatio = 1.0f;
    float hfHz = 6000.0f;
    float hfRatio = 0.5f;
    float shelfHz = 5000.0f;
    float shelfDb = -2.0f;
    float absorbDb = -3.0f;
    float lowCutHz = 100.0f;
    float width = 1.0f;

    bool operator== (const RoomParams&) const = default;
};

// The designed room: 21 reflections (time, gain, pan), the direct and late levels and what the
// views and the tail estimate read of the design.
struct RoomTankState
{
    static constexpr int numReflections = 21;

    enum Index : int
    {
        times = 0, // ms
        gains = 21,
        pans = 42, // -1 left .. +1 right
        directGain = 63,
        lateGain = 64,
        latePreDelayMs = 65,
        latestReflectionMs = 66, // the latest reflection of the tiers heard
        cubeRootVolume = 67,
        criticalDistance = 68, // m
        directEnergy = 69,
        earlyEnergy = 70,
        lateEnergy = 71,
        size = 72
    };

    RoomTankState() noexcept;

    float& operator[] (int i) noexcept { return values[i]; }
    float operator[] (int i) const noexcept { return values[i]; }

    float values[size];
};

RoomParams makeRoomParams (const SlotRecord& slot) noexcept;

// The shoebox design for model 1, the measured-room design for model 2.
RoomTankState computeReverbTuning (const RoomParams& p) noexcept;

RoomTankState designShoeboxReflections (const RoomParams& p) noexcept;
RoomTankState designMeasuredReflections (const RoomParams& p) noexcept;

// The room a reflection is mirrored in: geometry and absorption of one shoebox design.
struct ShoeboxContext
{
    float lengths[3]; // Lx, Ly, Lz
    float source[3];
    float listener[3];
    float beta; // wall reflection factor
    float rc;   // critical distance, m
    float tmixMs;
    float scatter;
    float cubeRoot;
    float dim;
};

ShoeboxContext makeShoeboxContext (const RoomParams& p) noexcept;

// Gain of image source `row` heard at distance dd; writes its time (ms) and pan.
float imageSourceReflection (const ShoeboxContext& context, int row, float dd, float& timeMs, float& pan) noexcept;

// Weight of a row's tier at a DIMENSION: 1 fully heard, 0 not at all.
float tierWeight (int row, float dim) noexcept;

} // namespace kolvaray
