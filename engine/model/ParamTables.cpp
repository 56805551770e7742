#include "ModuleTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <iterator>
#include <string>
#include <utility>

namespace kolvaray
{

namespace
{
    constexpr auto cont = ParamKind::continuous;
    constexpr auto choice = ParamKind::choice;
    constexpr auto toggle = ParamKind::toggle;
    constexpr bool yes = true;
    constexpr bool no = false;

    // clang-format off
    // Columns: name, label, min, max, default, log, eye, start, kind, clamp, hidden.

    constexpr ParamSpec ampParams[] = {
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

    constexpr ParamSpec clipParams[] = {
        { "Input", "INPUT",   0.0f,   36.0f, 0.0f,   no, no, 0.0f,   cont, yes, no },
        { "Ceil",  "CEILING", -24.0f, 0.0f,  -0.3f,  no, no, -0.3f,  cont, yes, no },
        { "Knee",  "KNEE",    0.0f,   1.0f,  0.35f,  no, no, 0.35f,  cont, yes, no },
        { "Mix",   "MIX",     0.0f,   1.0f,  1.0f,   no, no, 1.0f,   cont, no,  no },
    };

    constexpr ParamSpec compParams[] = {
        { "Mode",   "MODE",    0.0f,   2.0f,    1.0f,   no,  no,  0.0f,   choice, yes, no },
        { "Thr",    "THRESH",  -60.0f, 0.0f,    -18.0f, no,  no,  -18.0f, cont,   no,  no },
        { "Ratio",  "RATIO",   1.0f,   20.0f,   4.0f,   yes, yes, 1.0f,   cont,   no,  no },
        { "Atk",    "ATTACK",  0.1f,   100.0f,  10.0f,  yes, no,  10.0f,  cont,   no,  no },
        { "Rel",    "RELEASE", 10.0f,  1000.0f, 150.0f, yes, no,  150.0f, cont,   no,  no },
        { "Depth",  "DEPTH",   0.0f,   1.0f,    0.5f,   no,  yes, 0.0f,   cont,   no,  yes },
        { "Makeup", "MAKEUP",  0.0f,   24.0f,   0.0f,   no,  yes, 0.0f,   cont,   no,  no },
        { "Mix",    "MIX",     0.0f,   1.0f,    1.0f,   no,  yes, 0.0f,   cont,   no,  no },
    };

    constexpr ParamSpec delayParams[] = {
        { "Time",    "TIME",      1.0f,    2000.0f,  250.0f,  yes, no,  250.0f,  cont,   yes, no },
        { "Sync",    "SYNC",      0.0f,    1.0f,     0.0f,    no,  no,  0.0f,    toggle, no,  no },
        { "Fb",      "FEEDBACK",  0.0f,    0.95f,    0.35f,   no,  no,  0.0f,    cont,   yes, no },
        { "LowCut",  "LOW CUT",   20.0f,   2000.0f,  100.0f,  yes, no,  100.0f,  cont,   yes, no },
        { "HighCut", "HIGH CUT",  1000.0f, 20000.0f, 8000.0f, yes, no,  8000.0f, cont,   yes, no },
        { "Ping",    "PING-PONG", 0.0f,    1.0f,     0.0f,    no,  no,  0.0f,    toggle, no,  no },
        { "Mix",     "MIX",       0.0f,    1.0f,     0.3f,    no,  yes, 0.0f,    cont,   yes, no },
        { "Div",     "DIVISION",  0.0f,    17.0f,    10.0f,   no,  no,  10.0f,   choice, yes, no },
    };

    constexpr ParamSpec distortParams[] = {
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

    constexpr ParamSpec filterParams[] = {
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

    constexpr ParamSpec gateParams[] = {
        { "Thr",   "THRESH",  -80.0f, 0.0f,    -50.0f, no,  no,  -50.0f, cont, no, no },
        { "Range", "RANGE",   0.0f,   80.0f,   40.0f,  no,  yes, 0.0f,   cont, no, no },
        { "Atk",   "ATTACK",  0.1f,   50.0f,   0.5f,   yes, no,  0.5f,   cont, no, no },
        { "Hold",  "HOLD",    0.0f,   500.0f,  20.0f,  no,  no,  20.0f,  cont, no, no },
        { "Rel",   "RELEASE", 5.0f,   2000.0f, 120.0f, yes, no,  120.0f, cont, no, no },
        { "Mix",   "MIX",     0.0f,   1.0f,    1.0f,   no,  no,  1.0f,   cont, no, no },
    };

    constexpr ParamSpec limiterParams[] = {
        { "Mode", "MODE",    0.0f,   1.0f,    0.0f,   no,  no,  0.0f,   choice, yes, yes },
        { "Ceil", "CEILING", -12.0f, 0.0f,    -1.0f,  no,  no,  -1.0f,  cont,   yes, no },
        { "Rel",  "RELEASE", 1.0f,   1000.0f, 100.0f, yes, no,  100.0f, cont,   yes, no },
        { "Mix",  "MIX",     0.0f,   1.0f,    1.0f,   no,  no,  1.0f,   cont,   no,  no },
        { "In",   "INPUT",   0.0f,   36.0f,   0.0f,   no,  yes, 0.0f,   cont,   yes, no },
    };

    constexpr ParamSpec ottParams[] = {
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

    constexpr ParamSpec phaserParams[] = {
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

    constexpr ParamSpec reverbParams[] = {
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

    constexpr ParamSpec spreaderParams[] = {
        { "Delay",   "DELAY",    0.0f,  30.0f,  10.0f,  no,  no,  10.0f,  cont,   yes, no },
        { "Width",   "WIDTH",    0.0f,  1.0f,   1.0f,   no,  yes, 0.0f,   cont,   yes, no },
        { "LowMono", "LOW MONO", 20.0f, 300.0f, 150.0f, yes, no,  150.0f, cont,   yes, no },
        { "Pol",     "INVERT",   0.0f,  1.0f,   0.0f,   no,  no,  0.0f,   toggle, no,  no },
        { "Mix",     "MIX",      0.0f,  1.0f,   1.0f,   no,  no,  1.0f,   cont,   yes, no },
    };

    constexpr ParamSpec transientParams[] = {
        { "Atk", "ATTACK",  -1.0f, 1.0f, 0.3f, no, yes, 0.0f, cont, no, no },
        { "Sus", "SUSTAIN", -1.0f, 1.0f, 0.0f, no, yes, 0.0f, cont, no, no },
        { "Mix", "MIX",     0.0f,  1.0f, 1.0f, no, no,  1.0f, cont, no, no },
    };

    constexpr ParamSpec utilityParams[] = {
        { "Gain", "GAIN",      -40.0f, 40.0f,    0.0f,     no,  yes, 0.0f,     cont,   yes, no },
        { "Pan",  "PAN",       -1.0f,  1.0f,     0.0f,     no,  no,  0.0f,     cont,   yes, no },
        { "PolL", "INVERT L",  0.0f,   1.0f,     0.0f,     no,  no,  0.0f,     toggle, no,  no },
        { "PolR", "INVERT R",  0.0f,   1.0f,     0.0f,     no,  no,  0.0f,     toggle, no,  no },
        { "Mono", "MONO BASS", 20.0f,  500.0f,   20.0f,    yes, yes, 20.0f,    cont,   no,  no },
        { "Lpf",  "LPF",       20.0f,  20000.0f, 20000.0f, yes, no,  20000.0f, cont,   yes, no },
        { "Hpf",  "HPF",       20.0f,  20000.0f, 20.0f,    yes, no,  20.0f,    cont,   yes, no },
        { "Mix",  "MIX",       0.0f,   1.0f,     1.0f,     no,  no,  1.0f,     cont,   no,  no },
    };

    constexpr ParamSpec widthParams[] = {
        { "Width", "WIDTH",      0.0f,  2.0f,   1.0f,  no,  yes, 1.0f,  cont, no, no },
        { "Mono",  "MONO BELOW", 20.0f, 500.0f, 20.0f, yes, yes, 20.0f, cont, no, no },
        { "Mix",   "MIX",        0.0f,  1.0f,   1.0f,  no,  no,  1.0f,  cont, no, no },
    };
    // clang-format on

    static_assert (std::size (ampParams) == 15);
    static_assert (std::size (clipParams) == 4);
    static_assert (std::size (compParams) == 8);
    static_assert (std::size (delayParams) == 8);
    static_assert (std::size (distortParams) == 9);
    static_assert (std::size (filterParams) == 10);
    static_assert (std::size (gateParams) == 6);
    static_assert (std::size (limiterParams) == 5);
    static_assert (std::size (ottParams) == 15);
    static_assert (std::size (phaserParams) == 12);
    static_assert (std::size (reverbParams) == 23);
    static_assert (std::size (spreaderParams) == 5);
    static_assert (std::size (transientParams) == 3);
    static_assert (std::size (utilityParams) == 8);
    static_assert (std::size (widthParams) == 3);

    // Indexed by type id; the EQ's table is generated.
    constexpr const ParamSpec* constantTables[kNumModuleTypes + 1] = {
        nullptr,      ampParams,      clipParams,      compParams,    delayParams, distortParams,
        nullptr,      filterParams,   gateParams,      limiterParams, ottParams,   phaserParams,
        reverbParams, spreaderParams, transientParams, utilityParams, widthParams,
    };

    constexpr int numEqBands = 8;
    constexpr int numEqParams = 87;
    constexpr int firstEqOwnParam = 5 * numEqBands;      // 40
    constexpr int firstEqDynParam = firstEqOwnParam + 7; // 47
    static_assert (firstEqDynParam + 5 * numEqBands == numEqParams);

    constexpr const char* eqBandLabels[numEqBands] = {"LC", "LS", "1", "2", "3", "4", "HS", "HC"};
    constexpr float eqBandFreqDefaults[numEqBands] = {20.0f,   90.0f,   250.0f,   1000.0f,
                                                      3500.0f, 8000.0f, 12000.0f, 20000.0f};

    // The static band fields; the frequency's default, eye flag and start vary by band.
    struct EqBandField
    {
        const char* letter;
        const char* labelSuffix;
        ParamSpec spec;
    };

    // clang-format off
    constexpr EqBandField eqBandFields[5] = {
        { "f", " FREQ",  { nullptr, nullptr, 20.0f,  20000.0f, 0.0f, yes, no,  1.0f, cont,   yes, no } },
        { "g", " GAIN",  { nullptr, nullptr, -18.0f, 18.0f,    0.0f, no,  yes, 0.0f, cont,   no,  no } },
        { "q", " Q",     { nullptr, nullptr, 0.1f,   18.0f,    1.0f, yes, no,  1.0f, cont,   no,  no } },
        { "s", " SLOPE", { nullptr, nullptr, 0.0f,   5.0f,     3.0f, no,  no,  0.0f, choice, no,  no } },
        { "m", " LANE",  { nullptr, nullptr, 0.0f,   2.0f,     0.0f, no,  no,  0.0f, choice, yes, no } },
    };

    constexpr ParamSpec eqOwnParams[7] = {
        { "Mix",    "MIX",    0.0f,   1.0f,    1.0f,   no,  no,  1.0f,   cont,   no,  no },
        { "Style",  "STYLE",  0.0f,   2.0f,    0.0f,   no,  no,  0.0f,   choice, yes, no },
        { "Link",   "LINK",   0.0f,   1.0f,    0.0f,   no,  no,  0.0f,   toggle, no,  no },
        { "Tilt",   "TILT",   -6.0f,  6.0f,    0.0f,   no,  yes, 0.0f,   cont,   no,  no },
        { "Pivot",  "PIVOT",  150.0f, 6000.0f, 800.0f, yes, no,  800.0f, cont,   yes, no },
        { "Bass",   "BASS",   -12.0f, 12.0f,   0.0f,   no,  yes, 0.0f,   cont,   no,  no },
        { "Treble", "TREBLE", -12.0f, 12.0f,   0.0f,   no,  yes, 0.0f,   cont,   no,  no },
    };

    // Dynamic fields start at their default, never follow the eye and clamp on read.
    constexpr ParamSpec eqDynFields[5] = {
        { "DynOn",    "DYNAMIC",   0.0f,   1.0f,    0.0f,   no,  no, 0.0f,   toggle, yes, no },
        { "DynThr",   "THRESHOLD", -60.0f, 0.0f,    -24.0f, no,  no, -24.0f, cont,   yes, no },
        { "DynRange", "RANGE",     -18.0f, 18.0f,   -6.0f,  no,  no, -6.0f,  cont,   yes, no },
        { "DynAtk",   "ATTACK",    0.5f,   200.0f,  10.0f,  yes, no, 10.0f,  cont,   yes, no },
        { "DynRel",   "RELEASE",   10.0f,  2000.0f, 150.0f, yes, no, 150.0f, cont,   yes, no },
    };
    // clang-format on

    struct EqParamTable
    {
        std::array<std::pair<std::string, std::string>, numEqParams> texts; // (name, label), owned here
        std::array<ParamSpec, numEqParams> specs{};

        EqParamTable()
        {
            int n = 0;
            auto add = [&] (const ParamSpec& spec, std::string name, std::string label)
            {
                texts[(size_t) n] = {std::move (name), std::move (label)};
                specs[(size_t) n] = spec;
                ++n;
            };

            for (int b = 0; b < numEqBands; ++b)
            {
                const auto prefix = "eq" + std::to_string (b);
                const auto bandLabel = std::string ("BAND ") + eqBandLabels[b];

                for (int f = 0; f < 5; ++f)
                {
                    auto spec = eqBandFields[f].spec;

                    if (f == 0)
                    {
                        spec.defaultValue = eqBandFreqDefaults[b];
                        spec.followsEye = (b == 0 || b == numEqBands - 1);
                        spec.startValue = b == 0 ? 20.0f : (b == numEqBands - 1 ? 20000.0f : 1.0f);
                    }

                    add (spec, prefix + eqBandFields[f].letter, bandLabel + eqBandFields[f].labelSuffix);
                }
            }

            for (const auto& spec : eqOwnParams)
                add (spec, spec.name, spec.label);

            for (int b = 0; b < numEqBands; ++b)
                for (const auto& field : eqDynFields)
                    add (field, "eq" + std::to_string (b) + field.name,
                         std::string ("BAND ") + eqBandLabels[b] + " " + field.label);

            jassert (n == numEqParams);

            // The texts no longer move, so the rows can point into them.
            for (size_t i = 0; i < specs.size(); ++i)
            {
                specs[i].name = texts[i].first.c_str();
                specs[i].label = texts[i].second.c_str();
            }
        }
    };
} // namespace

const ParamSpec* buildEqParamTable()
{
    static const EqParamTable table;
    return table.specs.data();
}

const ParamSpec* constantParamTable (std::int32_t typeId) noexcept
{
    if (static_cast<std::uint32_t> (typeId) > static_cast<std::uint32_t> (kNumModuleTypes))
        return nullptr;

    return constantTables[typeId];
}

} // namespace kolvaray
