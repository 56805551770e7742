/*
 * Fills one PresetBuild with the starting sound by naming three macros and then writing the sceneE
 * and sceneD MASTER chains. In each chain the order string lists the slots, setSlot fills them by
 * id, a limiter is added through the scene, and the macro links come last. The two scenes share
 * the macro numbers, so one macro moves parameters in both.
 */
#include "presets/PresetBodies.h"

// The sound every new instance starts on: both sides live on the MASTER channels alone, written
// directly in the current channel format.

namespace kolvaray::presets
{

namespace
{
    void buildDefaultEnhance (PresetBuild& build)
    {
        auto scene = sceneE (build);
        auto master = masterOf (scene);

        // The chain follows this list and not the order of the calls below, where e1 is filled
        // before d1. A slot id has to match here, in setSlot and in the links.
        withOrder (master, "u1,d1,e1,k1,p1,p2");
        setSlot (master, "u1", {{"Gain", 8.9}});
        setSlot (master, "e1",
                 {{"eq1f", 250},
                  {"eq1g", -6},
                  {"eq1q", 0.7},
                  {"eq3f", 1200},
                  {"eq3g", 2.5},
                  {"eq3q", 0.4},
                  {"eq6f", 4000},
                  {"eq6g", 6},
                  {"eq6q", 0.6}});
        // Algo is given as a plain number, so it depends on the numbering of the algorithm list;
        // DirectPresets.cpp looks its values up by name.
        setSlot (master, "d1",
                 {{"Algo", 41}, {"Drive", 13.2}, {"Mix", 1}, {"Out", -5}, {"Tone", 0.3}, {"Bias", 0}, {"Char", 0.5}});
        setSlot (master, "k1",
                 {{"Mode", 1},
                  {"Thr", -18},
                  {"Ratio", 4},
                  {"Atk", 10},
                  {"Rel", 150},
                  {"Depth", 0.5},
                  {"Makeup", 0},
                  {"Mix", 1}});
        setStaticPhaser (master, "p1", 3000, 4);
        setStaticPhaser (master, "p2", 1500, 4);

        addMasterLimiter (scene, -0.6f);
        setCore (scene, 0);

        addMacroLink (master, 1, "d1Drive", 0.45f);
        addMacroLink (master, 2, "e1eq6g", 0.2f);
        // The link name is slot id plus key, e1 and eq1g. That gain starts at -6, so BODY first
        // eases the cut.
        addMacroLink (master, 3, "e1eq1g", 0.2f);
    }

    void buildDefaultDestroy (PresetBuild& build)
    {
        auto scene = sceneD (build);
        auto master = masterOf (scene);

        withOrder (master, "c1,e1,u1,p1,p2");
        setSlot (master, "c1", {{"Input", 20}, {"Knee", 0}, {"Ceil", -6}, {"Mix", 0.7}});
        // These two suffixed keys belong to c1Input alone. The second one is 0.0 while Input
        // itself is 20, so the two values are far apart.
        setProp (master, "c1Input_f", true);
        setProp (master, "c1Input_s", 0.0);
        setSlot (master, "e1",
                 {{"eq1f", 80},
                  {"eq1g", -8.5},
                  {"eq1q", 0.7},
                  {"eq3f", 900},
                  {"eq3g", 4.5},
                  {"eq3q", 0.5},
                  {"eq6f", 3800},
                  {"eq6g", 3},
                  {"eq6q", 0.7}});
        setSlot (master, "u1", {{"Gain", 4.45}});
        // The frequency and last argument of both calls match the pair on the top band of
        // buildSawRipper.
        setStaticPhaser (master, "p1", 2500, 4);
        setStaticPhaser (master, "p2", 800, 2);

        addMasterLimiter (scene, -0.3f);
        setCore (scene, 0);

        // DRIVE moves two parameters here, the input of c1 and its mix, which starts at 0.7 and so
        // has room to rise.
        addMacroLink (master, 1, "c1Input", 0.3f);
        addMacroLink (master, 1, "c1Mix", 0.3f);
        addMacroLink (master, 2, "e1eq6g", 0.15f);
        addMacroLink (master, 3, "e1eq1g", 0.2f);
    }
} // namespace

void buildDefault (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", 0);

    buildDefaultEnhance (build);
    buildDefaultDestroy (build);
}

} // namespace kolvaray::presets
