#pragma once

#include "ModuleTypes.h"
#include "ParamLinks.h"
#include "SlotRecords.h"

#include <cstdint>

namespace kolvaray
{

constexpr int kNumCores = 10;

// One character core: its scene property, its label, its side (1: DESTROY, 0: ENHANCE) and
// its position in a scene's core amounts.
struct CoreTableEntry
{
    const char* key;
    const char* label;
    int side;
    int position;
};

inline constexpr CoreTableEntry kCoreTable[kNumCores] = {
    {"coreDrive", "DRIVE", 1, 0},     {"coreFuzz", "FUZZ", 1, 1},        {"coreFold", "FOLD", 1, 2},
    {"coreOtt", "OTT", 1, 3},         {"coreGrunge", "GRUNGE EQ", 1, 4}, {"coreConsole", "CONSOLE", 0, 5},
    {"coreExciter", "EXCITER", 0, 6}, {"coreAir", "AIR", 0, 7},          {"corePresence", "PRESENCE", 0, 8},
    {"coreGlue", "PUNCH", 0, 9},
};

// A scene's dominant DISTORT as the character core stage receives it. The defaults are the
// "none" record.
struct DominantShaperRecord
{
    bool currentVoicing = false; // the scene's "cv" is 7
    std::int32_t algorithm = -1;
    bool directVoice = false;
    // instance - 1 for a MASTER slot (0..9); 10 * band chain slot + 9 + instance for a band slot (10..209)
    std::int32_t sourceKey = -1;
    bool multiband = false; // left false in a scene record; the renderer sets it from the scene
    float lowCutHz = 20.0f;
    float highCutHz = 20000.0f;
    bool found = false;
    float drive = 0.0f;
    float character = 0.5f;
    float bias = 0.0f;
    float tone = 0.0f;
};

struct BandRecord
{
    float loHz = 100.0f;
    float hiHz = 1000.0f;
    std::int32_t chainSlot = 0; // which of the scene's 20 band chains renders it
    ChannelRecord channel;
    ParamLinkList links;
};

struct SceneRecord
{
    bool multi = false;
    ChannelRecord master;
    ParamLinkList masterLinks;
    std::int32_t bandCount = 0;
    BandRecord bands[kMaxBandsPerScene]; // ascending frequency order
    bool anyBandSolo = false;
    float coreAmount = 1.0f;
    float fizz = 0.0f;
    float coreAmounts[kNumCores] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float coreRevision = 0.0f; // "el"
    DominantShaperRecord dominant;
    bool transparent = false;
    bool masterEndsInLimiter = false;
};

} // namespace kolvaray
