#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace kolvaray
{

// Every module kind is one row of KOLVARAY_MODULE_KINDS at the end of this file, and its parameters are one
// table in moduleParams above it. The ModuleType enum, the module-type table, the parameter catalogue and the
// module factory are made from the rows. Adding a kind touches this file (its parameter table and its row) and
// the module's own files: its source file instantiates createModule for its class (dsp/base/ModuleCreation.h),
// and its parameter-position enum is checked against its table by a static_assert with namesEveryRow beside it.
// Its card comes in through the card factory like every card.
// Type ids, code letters and short names are stored in states and presets: a new kind takes the next id, and
// none of them is ever renumbered or renamed.

// How a parameter's value is read and moved.
namespace ParamKind
{
    enum : std::uint8_t
    {
        continuous = 0,
        choice = 1,
        toggle = 2
    };
}

struct ParamSpec
{
    const char* name;  // short name, the tail of the parameter id ("Drive" in "d1Drive")
    const char* label; // capital label ("DRIVE")
    float minValue;
    float maxValue;
    float defaultValue;
    bool logScale;     // eye and macro movement in the log domain
    bool followsEye;   // follows the eye unless "_f" says otherwise
    float startValue;  // value at the clean point when following by default without "_s"
    std::uint8_t kind; // ParamKind
    bool clampOnRead;  // clamp to [min, max] when read from the tree
    bool hidden;       // left out of the EYE MAP list
};

// A kind's parameters: constant rows, or rows generated once on first use (the EQ's).
struct ParamTable
{
    const ParamSpec* rows; // nullptr for a generated table
    std::int32_t count;
    const ParamSpec* (*generate)(); // nullptr for constant rows
};

template <std::size_t N> constexpr ParamTable paramTableOf (const ParamSpec (&rows)[N]) noexcept
{
    return {rows, static_cast<std::int32_t> (N), nullptr};
}

constexpr ParamTable paramTableOf (ParamTable table) noexcept
{
    return table;
}

// One entry of a module's parameter-position enum: its position and the short name of the row it means.
struct ParamPosition
{
    int position;
    const char* name;
};

// True when every position names the row of that short name, with rows[0] at position first. The compile-time
// tie between a kind's table and a parameter-position enum that uses only some of its rows.
template <std::size_t N>
constexpr bool namesRows (const ParamSpec (&rows)[N], std::initializer_list<ParamPosition> positions,
                          int first = 0) noexcept
{
    for (const auto& p : positions)
    {
        const int row = p.position - first;

        if (row < 0 || row >= static_cast<int> (N) || std::string_view (rows[row].name) != p.name)
            return false;
    }

    return true;
}

// namesRows, and every row is named exactly once: the tie for a module's own parameter-position enum, so that
// a row added, removed or moved in the table stops the build until the enum follows.
template <std::size_t N>
constexpr bool namesEveryRow (const ParamSpec (&rows)[N], std::initializer_list<ParamPosition> positions,
                              int first = 0) noexcept
{
    if (positions.size() != N || !namesRows (rows, positions, first))
        return false;

    bool named[N] = {};

    for (const auto& p : positions)
    {
        if (named[p.position - first])
            return false;

        named[p.position - first] = true;
    }

    return true;
}

// Position of the row with that short name; -1 when there is none.
template <std::size_t N> constexpr int positionOf (const ParamSpec (&rows)[N], std::string_view name) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].name == name)
            return static_cast<int> (i);

    return -1;
}

// Fills the EQ's generated table; runs once inside the first table build.
const ParamSpec* buildEqParamTable();

namespace moduleParams
{
    namespace columns
    {
        constexpr auto cont = ParamKind::continuous;
        constexpr auto choice = ParamKind::choice;
        constexpr auto toggle = ParamKind::toggle;
        constexpr bool yes = true;
        constexpr bool no = false;
    } // namespace columns

    using namespace columns;

    // clang-format off
    // Columns: name, label, min, max, default, log, eye, start, kind, clamp, hidden.

    inline constexpr ParamSpec amp[] = {
        { "Type",    "CAB",             0.0f,   31.0f,  1.0f,   no, no,  0.0f,   choice, yes, no },
        { "Model",   "MODEL",           0.0f,   14.0f,  0.0f,   no, no,  0.0f,   choice, yes, no },
        { "Gain",    "GAIN",            0.0f,   36.0f,  6.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Bass",    "BASS",            -12.0f, 12.0f,  0.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Mid",     "MID",             -12.0f, 12.0f,  0.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Treble",  "TREBLE",          -12.0f, 12.0f,  0.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Mix",     "MIX",             0.0f,   1.0f,   1.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Out",     "OUT",             -24.0f, 24.0f,  0.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Char",    "CHARACTER",       0.0f,   1.0f,   0.5f,   no, no,  0.5f,   cont,   no,  no },
        { "Spread",  "SPREAD",          0.0f,   1.0f,   0.0f,   no, no,  0.0f,   toggle, no,  no },
        { "SpreadW", "SPREAD WIDTH",    0.0f,   1.0f,   0.5f,   no, no,  0.5f,   cont,   yes, no },
        { "SpreadD", "SPREAD DELAY",    1.0f,   25.0f,  12.0f,  no, no,  12.0f,  cont,   yes, no },
        { "CabOld",  "V0.11 CAB + MIX", 0.0f,   1.0f,   0.0f,   no, no,  0.0f,   toggle, no,  yes },
        { "LowKeep", "LOW KEEP",        0.0f,   250.0f, 0.0f,   no, no,  0.0f,   cont,   no,  no },
        { "ATrim",   "AUTO TRIM",       0.0f,   1.0f,   0.0f,   no, no,  0.0f,   toggle, no,  yes },
    };

    inline constexpr ParamSpec clip[] = {
        { "Input", "INPUT",   0.0f,   36.0f, 0.0f,   no, no, 0.0f,   cont, yes, no },
        { "Ceil",  "CEILING", -24.0f, 0.0f,  -0.3f,  no, no, -0.3f,  cont, yes, no },
        { "Knee",  "KNEE",    0.0f,   1.0f,  0.35f,  no, no, 0.35f,  cont, yes, no },
        { "Mix",   "MIX",     0.0f,   1.0f,  1.0f,   no, no, 1.0f,   cont, no,  no },
    };

    inline constexpr ParamSpec comp[] = {
        { "Mode",   "MODE",    0.0f,   2.0f,    1.0f,   no,  no,  0.0f,   choice, yes, no },
        { "Thr",    "THRESH",  -60.0f, 0.0f,    -18.0f, no,  no,  -18.0f, cont,   no,  no },
        { "Ratio",  "RATIO",   1.0f,   20.0f,   4.0f,   yes, yes, 1.0f,   cont,   no,  no },
        { "Atk",    "ATTACK",  0.1f,   100.0f,  10.0f,  yes, no,  10.0f,  cont,   no,  no },
        { "Rel",    "RELEASE", 10.0f,  1000.0f, 150.0f, yes, no,  150.0f, cont,   no,  no },
        { "Depth",  "DEPTH",   0.0f,   1.0f,    0.5f,   no,  yes, 0.0f,   cont,   no,  yes },
        { "Makeup", "MAKEUP",  0.0f,   24.0f,   0.0f,   no,  yes, 0.0f,   cont,   no,  no },
        { "Mix",    "MIX",     0.0f,   1.0f,    1.0f,   no,  yes, 0.0f,   cont,   no,  no },
    };

    inline constexpr ParamSpec delay[] = {
        { "Time",    "TIME",      1.0f,    2000.0f,  250.0f,  yes, no,  250.0f,  cont,   yes, no },
        { "Sync",    "SYNC",      0.0f,    1.0f,     0.0f,    no,  no,  0.0f,    toggle, no,  no },
        { "Fb",      "FEEDBACK",  0.0f,    0.95f,    0.35f,   no,  no,  0.0f,    cont,   yes, no },
        { "LowCut",  "LOW CUT",   20.0f,   2000.0f,  100.0f,  yes, no,  100.0f,  cont,   yes, no },
        { "HighCut", "HIGH CUT",  1000.0f, 20000.0f, 8000.0f, yes, no,  8000.0f, cont,   yes, no },
        { "Ping",    "PING-PONG", 0.0f,    1.0f,     0.0f,    no,  no,  0.0f,    toggle, no,  no },
        { "Mix",     "MIX",       0.0f,    1.0f,     0.3f,    no,  yes, 0.0f,    cont,   yes, no },
        { "Div",     "DIVISION",  0.0f,    17.0f,    10.0f,   no,  no,  10.0f,   choice, yes, no },
    };

    inline constexpr ParamSpec distort[] = {
        { "Algo",   "ALGORITHM", 0.0f,   43.0f,  0.0f,   no, no,  0.0f,   choice, yes, no },
        { "Drive",  "DRIVE",     0.0f,   48.0f,  12.0f,  no, yes, 0.0f,   cont,   no,  no },
        { "Tone",   "TONE",      -1.0f,  1.0f,   0.0f,   no, no,  0.0f,   cont,   no,  no },
        { "Bias",   "BIAS",      -1.0f,  1.0f,   0.0f,   no, no,  0.0f,   cont,   no,  no },
        { "Char",   "CHARACTER", 0.0f,   1.0f,   0.5f,   no, no,  0.5f,   cont,   no,  no },
        { "Mix",    "MIX",       0.0f,   1.0f,   1.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Out",    "OUT",       -24.0f, 24.0f,  0.0f,   no, yes, 0.0f,   cont,   no,  no },
        { "Hiss",   "HISS",      -90.0f, -50.0f, -90.0f, no, no,  -90.0f, cont,   yes, no },
        { "Motion", "MOTION",    0.0f,   1.0f,   0.0f,   no, no,  0.0f,   toggle, no,  no },
    };

    inline constexpr ParamSpec filter[] = {
        { "Mode",  "TYPE",      0.0f,  3.0f,     0.0f,    no,  no,  0.0f,     choice, yes, no },
        { "Slope", "SLOPE",     0.0f,  3.0f,     1.0f,    no,  no,  0.0f,     choice, yes, no },
        { "Freq",  "CUTOFF",    20.0f, 20000.0f, 4000.0f, yes, yes, 20000.0f, cont,   yes, no },
        { "Reso",  "RESO",      0.0f,  1.0f,     0.2f,    no,  no,  0.2f,     cont,   no,  no },
        { "Drive", "DRIVE",     0.0f,  24.0f,    0.0f,    no,  yes, 0.0f,     cont,   no,  no },
        { "Env",   "ENV",       -4.0f, 4.0f,     0.0f,    no,  yes, 0.0f,     cont,   no,  no },
        { "Atk",   "ENV ATK",   0.5f,  200.0f,   5.0f,    yes, no,  5.0f,     cont,   no,  no },
        { "Rel",   "ENV REL",   10.0f, 2000.0f,  150.0f,  yes, no,  150.0f,   cont,   no,  no },
        { "Mix",   "MIX",       0.0f,  1.0f,     1.0f,    no,  no,  0.0f,     cont,   no,  no },
        { "Char",  "CHARACTER", 0.0f,  3.0f,     0.0f,    no,  no,  0.0f,     choice, yes, no },
    };

    inline constexpr ParamSpec gate[] = {
        { "Thr",   "THRESH",  -80.0f, 0.0f,    -50.0f, no,  no,  -50.0f, cont, no, no },
        { "Range", "RANGE",   0.0f,   80.0f,   40.0f,  no,  yes, 0.0f,   cont, no, no },
        { "Atk",   "ATTACK",  0.1f,   50.0f,   0.5f,   yes, no,  0.5f,   cont, no, no },
        { "Hold",  "HOLD",    0.0f,   500.0f,  20.0f,  no,  no,  20.0f,  cont, no, no },
        { "Rel",   "RELEASE", 5.0f,   2000.0f, 120.0f, yes, no,  120.0f, cont, no, no },
        { "Mix",   "MIX",     0.0f,   1.0f,    1.0f,   no,  no,  1.0f,   cont, no, no },
    };

    inline constexpr ParamSpec limiter[] = {
        { "Mode", "MODE",    0.0f,   1.0f,    0.0f,   no,  no,  0.0f,   choice, yes, yes },
        { "Ceil", "CEILING", -12.0f, 0.0f,    -1.0f,  no,  no,  -1.0f,  cont,   yes, no },
        { "Rel",  "RELEASE", 1.0f,   1000.0f, 100.0f, yes, no,  100.0f, cont,   yes, no },
        { "Mix",  "MIX",     0.0f,   1.0f,    1.0f,   no,  no,  1.0f,   cont,   no,  no },
        { "In",   "INPUT",   0.0f,   36.0f,   0.0f,   no,  yes, 0.0f,   cont,   yes, no },
    };

    inline constexpr ParamSpec ott[] = {
        { "Depth",   "DEPTH",        0.0f,   1.0f,     0.5f,    no,  yes, 0.0f,    cont,   yes, no },
        { "Time",    "TIME",         0.0f,   1.0f,     0.5f,    no,  no,  0.5f,    cont,   yes, no },
        { "Up",      "UP",           0.0f,   2.0f,     1.0f,    no,  no,  1.0f,    cont,   yes, no },
        { "Down",    "DOWN",         0.0f,   2.0f,     1.0f,    no,  no,  1.0f,    cont,   yes, no },
        { "Mix",     "MIX",          0.0f,   1.0f,     1.0f,    no,  yes, 0.0f,    cont,   yes, no },
        { "In",      "IN",           -24.0f, 24.0f,    0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Out",     "OUT",          -24.0f, 24.0f,    0.0f,    no,  yes, 0.0f,    cont,   yes, no },
        { "Lo",      "LOW SPLIT",    30.0f,  600.0f,   88.0f,   yes, no,  88.0f,   cont,   yes, no },
        { "Hi",      "HIGH SPLIT",   600.0f, 12000.0f, 2500.0f, yes, no,  2500.0f, cont,   yes, no },
        { "V8",      "V0.8 VOICING", 0.0f,   1.0f,     0.0f,    no,  no,  0.0f,    toggle, no,  yes },
        { "Atk",     "ATTACK",       0.1f,   100.0f,   10.0f,   yes, no,  10.0f,   cont,   yes, no },
        { "Rel",     "RELEASE",      10.0f,  1000.0f,  150.0f,  yes, no,  150.0f,  cont,   yes, no },
        { "LoGain",  "LOW GAIN",     -12.0f, 12.0f,    0.0f,    no,  yes, 0.0f,    cont,   yes, no },
        { "MidGain", "MID GAIN",     -12.0f, 12.0f,    0.0f,    no,  yes, 0.0f,    cont,   yes, no },
        { "HiGain",  "HIGH GAIN",    -12.0f, 12.0f,    0.0f,    no,  yes, 0.0f,    cont,   yes, no },
    };

    inline constexpr ParamSpec phaser[] = {
        { "Mode",   "MODE",      0.0f,   4.0f,     0.0f,    no,  no,  0.0f,    choice, yes, no },
        { "Stages", "STAGES",    0.0f,   4.0f,     2.0f,    no,  no,  0.0f,    choice, yes, no },
        { "Shape",  "SHAPE",     0.0f,   2.0f,     0.0f,    no,  no,  0.0f,    choice, yes, no },
        { "Dir",    "DIRECTION", 0.0f,   1.0f,     0.0f,    no,  no,  0.0f,    choice, yes, no },
        { "Rate",   "RATE",      0.0f,   10.0f,    0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Freq",   "CENTER",    20.0f,  20000.0f, 1500.0f, yes, no,  1500.0f, cont,   yes, no },
        { "Depth",  "DEPTH",     0.0f,   1.0f,     1.0f,    no,  yes, 0.0f,    cont,   no,  no },
        { "Fb",     "FEEDBACK",  -0.95f, 0.95f,    0.3f,    no,  no,  0.0f,    cont,   yes, no },
        { "Spread", "SPREAD",    0.0f,   180.0f,   0.0f,    no,  no,  0.0f,    cont,   no,  no },
        { "Mix",    "MIX",       0.0f,   1.0f,     1.0f,    no,  yes, 0.0f,    cont,   no,  no },
        { "Atk",    "ENV ATK",   0.5f,   200.0f,   5.0f,    yes, no,  5.0f,    cont,   no,  no },
        { "Rel",    "ENV REL",   10.0f,  2000.0f,  150.0f,  yes, no,  150.0f,  cont,   no,  no },
    };

    inline constexpr ParamSpec reverb[] = {
        { "Size",    "SIZE",       0.0f,    1.0f,     0.5f,    no,  no,  0.5f,    cont,   yes, no },
        { "Decay",   "DECAY",      0.0f,    1.0f,     0.5f,    no,  no,  0.5f,    cont,   yes, no },
        { "Pre",     "PRE-DELAY",  0.0f,    200.0f,   0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Damp",    "DAMP",       0.0f,    1.0f,     0.5f,    no,  no,  0.5f,    cont,   yes, no },
        { "LowCut",  "LOW CUT",    20.0f,   1000.0f,  100.0f,  yes, no,  100.0f,  cont,   yes, no },
        { "Mix",     "MIX",        0.0f,    1.0f,     0.3f,    no,  yes, 0.0f,    cont,   yes, no },
        { "Width",   "WIDTH",      0.0f,    1.5f,     1.0f,    no,  no,  1.0f,    cont,   yes, no },
        { "Early",   "EARLY",      -24.0f,  12.0f,    0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Model",   "ENGINE",     0.0f,    2.0f,     0.0f,    no,  no,  0.0f,    choice, yes, yes },
        { "Dist",    "DISTANCE",   0.5f,    40.0f,    2.0f,    yes, no,  2.0f,    cont,   yes, no },
        { "Dim",     "DIMENSION",  1.0f,    3.99f,    3.0f,    no,  no,  3.0f,    cont,   yes, no },
        { "Direct",  "DIRECT",     -24.0f,  12.0f,    0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Rev",     "REVERB",     -24.0f,  12.0f,    0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Bal",     "BALANCE",    -12.0f,  12.0f,    0.0f,    no,  no,  0.0f,    cont,   yes, no },
        { "Link",    "LINK",       0.0f,    1.0f,     1.0f,    no,  no,  1.0f,    toggle, no,  no },
        { "Dens",    "DENSITY",    0.0f,    1.0f,     0.85f,   no,  no,  0.85f,   cont,   yes, no },
        { "LfHz",    "LF FREQ",    20.0f,   2000.0f,  250.0f,  yes, no,  250.0f,  cont,   yes, no },
        { "LfRatio", "LF RATIO",   0.1f,    2.0f,     1.0f,    no,  no,  1.0f,    cont,   yes, no },
        { "HfHz",    "HF FREQ",    1000.0f, 16000.0f, 6000.0f, yes, no,  6000.0f, cont,   yes, no },
        { "HfRatio", "HF RATIO",   0.1f,    2.0f,     0.5f,    no,  no,  0.5f,    cont,   yes, no },
        { "ShelfHz", "SHELF FREQ", 1000.0f, 16000.0f, 5000.0f, yes, no,  5000.0f, cont,   yes, no },
        { "Shelf",   "REV SHELF",  -18.0f,  0.0f,     -2.0f,   no,  no,  -2.0f,   cont,   yes, no },
        { "Absorb",  "ER ABSORB",  -18.0f,  0.0f,     -3.0f,   no,  no,  -3.0f,   cont,   yes, no },
    };

    inline constexpr ParamSpec spreader[] = {
        { "Delay",   "DELAY",    0.0f,  30.0f,  10.0f,  no,  no,  10.0f,  cont,   yes, no },
        { "Width",   "WIDTH",    0.0f,  1.0f,   1.0f,   no,  yes, 0.0f,   cont,   yes, no },
        { "LowMono", "LOW MONO", 20.0f, 300.0f, 150.0f, yes, no,  150.0f, cont,   yes, no },
        { "Pol",     "INVERT",   0.0f,  1.0f,   0.0f,   no,  no,  0.0f,   toggle, no,  no },
        { "Mix",     "MIX",      0.0f,  1.0f,   1.0f,   no,  no,  1.0f,   cont,   yes, no },
    };

    inline constexpr ParamSpec transient[] = {
        { "Atk", "ATTACK",  -1.0f, 1.0f, 0.3f, no, yes, 0.0f, cont, no, no },
        { "Sus", "SUSTAIN", -1.0f, 1.0f, 0.0f, no, yes, 0.0f, cont, no, no },
        { "Mix", "MIX",     0.0f,  1.0f, 1.0f, no, no,  1.0f, cont, no, no },
    };

    inline constexpr ParamSpec utility[] = {
        { "Gain", "GAIN",      -40.0f, 40.0f,    0.0f,     no,  yes, 0.0f,     cont,   yes, no },
        { "Pan",  "PAN",       -1.0f,  1.0f,     0.0f,     no,  no,  0.0f,     cont,   yes, no },
        { "PolL", "INVERT L",  0.0f,   1.0f,     0.0f,     no,  no,  0.0f,     toggle, no,  no },
        { "PolR", "INVERT R",  0.0f,   1.0f,     0.0f,     no,  no,  0.0f,     toggle, no,  no },
        { "Mono", "MONO BASS", 20.0f,  500.0f,   20.0f,    yes, yes, 20.0f,    cont,   no,  no },
        { "Lpf",  "LPF",       20.0f,  20000.0f, 20000.0f, yes, no,  20000.0f, cont,   yes, no },
        { "Hpf",  "HPF",       20.0f,  20000.0f, 20.0f,    yes, no,  20.0f,    cont,   yes, no },
        { "Mix",  "MIX",       0.0f,   1.0f,     1.0f,     no,  no,  1.0f,     cont,   no,  no },
    };

    inline constexpr ParamSpec width[] = {
        { "Width", "WIDTH",      0.0f,  2.0f,   1.0f,  no,  yes, 1.0f,  cont, no, no },
        { "Mono",  "MONO BELOW", 20.0f, 500.0f, 20.0f, yes, yes, 20.0f, cont, no, no },
        { "Mix",   "MIX",        0.0f,  1.0f,   1.0f,  no,  no,  1.0f,  cont, no, no },
    };
    // clang-format on

    // The EQ's 87 rows are generated from the pieces below (buildEqParamTable): five fields per band for its
    // 8 bands, then its 7 own controls, then five dynamic fields per band.
    inline constexpr int numEqBands = 8;
    inline constexpr int numEqParams = 87;
    inline constexpr int firstEqOwnParam = 5 * numEqBands;      // 40
    inline constexpr int firstEqDynParam = firstEqOwnParam + 7; // 47
    static_assert (firstEqDynParam + 5 * numEqBands == numEqParams);

    inline constexpr const char* eqBandLabels[numEqBands] = {"LC", "LS", "1", "2", "3", "4", "HS", "HC"};
    inline constexpr float eqBandFreqDefaults[numEqBands] = {20.0f,   90.0f,   250.0f,   1000.0f,
                                                             3500.0f, 8000.0f, 12000.0f, 20000.0f};

    // The static band fields; the frequency's default, eye flag and start vary by band.
    struct EqBandField
    {
        const char* letter;
        const char* labelSuffix;
        ParamSpec spec;
    };

    // clang-format off
    inline constexpr EqBandField eqBandFields[5] = {
        { "f", " FREQ",  { nullptr, nullptr, 20.0f,  20000.0f, 0.0f, yes, no,  1.0f, cont,   yes, no } },
        { "g", " GAIN",  { nullptr, nullptr, -18.0f, 18.0f,    0.0f, no,  yes, 0.0f, cont,   no,  no } },
        { "q", " Q",     { nullptr, nullptr, 0.1f,   18.0f,    1.0f, yes, no,  1.0f, cont,   no,  no } },
        { "s", " SLOPE", { nullptr, nullptr, 0.0f,   5.0f,     3.0f, no,  no,  0.0f, choice, no,  no } },
        { "m", " LANE",  { nullptr, nullptr, 0.0f,   2.0f,     0.0f, no,  no,  0.0f, choice, yes, no } },
    };

    // Rows firstEqOwnParam onwards.
    inline constexpr ParamSpec eqOwnParams[7] = {
        { "Mix",    "MIX",    0.0f,   1.0f,    1.0f,   no,  no,  1.0f,   cont,   no,  no },
        { "Style",  "STYLE",  0.0f,   2.0f,    0.0f,   no,  no,  0.0f,   choice, yes, no },
        { "Link",   "LINK",   0.0f,   1.0f,    0.0f,   no,  no,  0.0f,   toggle, no,  no },
        { "Tilt",   "TILT",   -6.0f,  6.0f,    0.0f,   no,  yes, 0.0f,   cont,   no,  no },
        { "Pivot",  "PIVOT",  150.0f, 6000.0f, 800.0f, yes, no,  800.0f, cont,   yes, no },
        { "Bass",   "BASS",   -12.0f, 12.0f,   0.0f,   no,  yes, 0.0f,   cont,   no,  no },
        { "Treble", "TREBLE", -12.0f, 12.0f,   0.0f,   no,  yes, 0.0f,   cont,   no,  no },
    };

    // Dynamic fields start at their default, never follow the eye and clamp on read.
    inline constexpr ParamSpec eqDynFields[5] = {
        { "DynOn",    "DYNAMIC",   0.0f,   1.0f,    0.0f,   no,  no, 0.0f,   toggle, yes, no },
        { "DynThr",   "THRESHOLD", -60.0f, 0.0f,    -24.0f, no,  no, -24.0f, cont,   yes, no },
        { "DynRange", "RANGE",     -18.0f, 18.0f,   -6.0f,  no,  no, -6.0f,  cont,   yes, no },
        { "DynAtk",   "ATTACK",    0.5f,   200.0f,  10.0f,  yes, no, 10.0f,  cont,   yes, no },
        { "DynRel",   "RELEASE",   10.0f,  2000.0f, 150.0f, yes, no, 150.0f, cont,   yes, no },
    };
    // clang-format on

    inline constexpr ParamTable eq{nullptr, numEqParams, &buildEqParamTable};
} // namespace moduleParams

// One row per module kind, in type-id order. Columns: the kind's identifier (ModuleType::amp), its type id,
// name, slot-id code letter, whether the module applies its own Mix (otherwise the slot step cross-fades),
// the position of its Mix parameter, its parameter table and its module class.
// clang-format off
#define KOLVARAY_MODULE_KINDS(KIND)                                                                      \
    KIND (amp,        1, "AMP",       'a', true,  6,  moduleParams::amp,       AmpDsp)                    \
    KIND (clip,       2, "CLIP",      'c', false, 3,  moduleParams::clip,      ClipDsp)                   \
    KIND (comp,       3, "COMP",      'k', true,  7,  moduleParams::comp,      CompDsp)                   \
    KIND (delay,      4, "DELAY",     'y', true,  6,  moduleParams::delay,     DelayCompDsp)              \
    KIND (distort,    5, "DISTORT",   'd', true,  5,  moduleParams::distort,   DistDsp)                   \
    KIND (eq,         6, "EQ",        'e', false, 40, moduleParams::eq,        EqCompDsp)                 \
    KIND (filter,     7, "FILTER",    'f', true,  8,  moduleParams::filter,    FilterDsp)                 \
    KIND (gate,       8, "GATE",      'g', false, 5,  moduleParams::gate,      GateDsp)                   \
    KIND (limiter,    9, "LIMITER",   'l', true,  3,  moduleParams::limiter,   LimiterDsp)                \
    KIND (ott,       10, "OTT",       'o', true,  4,  moduleParams::ott,       OttDsp)                    \
    KIND (phaser,    11, "PHASER",    'p', true,  9,  moduleParams::phaser,    PhaserDsp)                 \
    KIND (reverb,    12, "REVERB",    'r', true,  5,  moduleParams::reverb,    RoomDsp)                   \
    KIND (spreader,  13, "SPREADER",  's', true,  4,  moduleParams::spreader,  SpreaderDsp)               \
    KIND (transient, 14, "TRANSIENT", 't', true,  2,  moduleParams::transient, TransientDsp)              \
    KIND (utility,   15, "UTILITY",   'u', false, 7,  moduleParams::utility,   UtilityDsp)                \
    KIND (width,     16, "WIDTH",     'w', false, 2,  moduleParams::width,     WidthDsp)
// clang-format on

} // namespace kolvaray
