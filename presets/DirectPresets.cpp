/*
 * Writes nine factory presets in the slot format, one function each, filling in the PresetBuild
 * passed to it. Each function sets the reactor parameter and three macro names, then builds sceneD
 * and after it sceneE. The first three presets split sceneD into a low band that has just a gain
 * and one or more processed bands above it; the others, and sceneE throughout, use the MASTER
 * alone. A slot is named in an order string, filled by setSlot and moved by macro links under the
 * name slot id plus key, so the three must agree.
 */
#include "presets/PresetBodies.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"

namespace kolvaray::presets
{

namespace
{
    // The three bands "Saw Ripper" splits its DESTROY side into above the clean sub.
    constexpr float sawRipperEdges[4] = {93.0f, 479.0f, 2326.0f, 20000.0f};

    // One row per processed band. The rows are filled by position, so a field added or moved here
    // shifts the numbers in the table below; buildSawRipper then copies each field into its slot
    // by name.
    struct SawRipperBand
    {
        // The ceiling comes before the knee and u1 before u2, which is neither the order of the
        // setSlot calls nor the order of the chain.
        float c1Input, c1Ceil, c1Knee, u1Gain, u2Gain;
        // The four EQ bands come as pairs of frequency and gain. Their q values are the same for
        // all rows and stand in buildSawRipper.
        float eq1f, eq1g, eq3f, eq3g, eq4f, eq4g, eq6f, eq6g;
    };

    // Row 0 reads as c1 input 36, ceiling -11, knee 0, u1 gain 3.3, u2 gain 5.2, then EQ band 1 at
    // 666 Hz with -4.8 dB. Frequencies need not rise with the band number: in this row band 4 sits
    // at 4228 Hz and band 6 at 1729 Hz.
    constexpr SawRipperBand sawRipperBands[3] = {
        {36.0f, -11.0f, 0.0f, 3.3f, 5.2f, 666.0f, -4.8f, 1493.0f, -7.7f, 4228.0f, -5.9f, 1729.0f, 5.0f},
        {28.8f, -12.1f, 0.03f, 3.8f, -1.7f, 347.0f, -8.9f, 872.0f, 6.0f, 3454.0f, -10.0f, 3001.0f, 9.4f},
        {34.2f, -14.7f, 0.0f, 6.2f, -2.9f, 464.0f, -8.9f, 318.0f, 7.1f, 6757.0f, -7.4f, 2170.0f, 6.6f},
    };
} // namespace

void buildPhasedRiddim (PresetBuild& build)
{
    setParam (build, "reactor", -60.0f);
    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "SWEEP");
    setMacroName (build, 3, "SUB");

    auto d = sceneD (build);
    // The low band ends at 120 Hz and the fold band starts there, so the two figures have to
    // change together.
    auto sub = addGainBand (d, 120.0f, 11.0f);
    addMacroLink (sub, 3, "gain", 0.26f);

    // c1 is last in the chain, so its ceiling acts on what d1, o1 and p1 have produced. The
    // setSlot calls below fill it first, which has no bearing on the order.
    auto fold = withOrder (addModernBand (d, 120.0f, 20000.0f), "d1,o1,p1,c1");
    setSlot (fold, "c1", {{"Input", 8.0f}, {"Ceil", -3.0f}, {"Knee", 0.6f}, {"Mix", 1.0f}});
    setSlot (fold, "d1", {{"Algo", algorithmValue ("SINE FOLD")}, {"Drive", 34.0f}, {"Char", 0.75f}, {"Mix", 1.0f}});
    setSlot (fold, "o1", {{"Depth", 0.9f}, {"Time", 0.45f}, {"Down", 1.3f}, {"Mix", 1.0f}});
    setSlot (fold, "p1",
             {{"Mode", 0.0f},
              {"Stages", 2.0f},
              {"Rate", 1.1f},
              {"Freq", 700.0f},
              {"Depth", 0.95f},
              {"Fb", 0.6f},
              {"Mix", 0.95f}});
    // Depth and Mix are set to 0.95 but start from 0.8, so the effect is already strong at its
    // starting point.
    setProp (fold, startValueId ("p1Depth"), 0.8);
    setProp (fold, startValueId ("p1Mix"), 0.8);
    addMacroLink (fold, 1, "d1Drive", 0.2f);
    addMacroLink (fold, 2, "p1Freq", 0.15f);
    setCore (d, 0.0f);

    auto e = sceneE (build);
    auto master = withOrder (masterOf (e), "d1,p1");
    setSlot (master, "d1", {{"Algo", algorithmValue ("TAPE HYSTERESIS")}, {"Drive", 11.0f}, {"Mix", 0.8f}});
    setSlot (master, "p1",
             {{"Mode", 0.0f},
              {"Stages", 1.0f},
              {"Rate", 0.5f},
              {"Freq", 900.0f},
              {"Depth", 0.5f},
              {"Fb", 0.3f},
              {"Mix", 0.5f}});
    addMacroLink (master, 1, "d1Drive", 0.2f);
    addMacroLink (master, 2, "p1Freq", 0.15f);
    // There is no separate low band in this scene, so SUB moves the mix of d1, which starts at
    // 0.8.
    addMacroLink (master, 3, "d1Mix", 0.4f);
    setCore (e, 0.6f);
}

// The low band stays out of the distortion and the three bands above it are built from the table
// in one loop. CLIP moves u2Gain on all three, SUB moves the gain of the low band, and FIZZ
// reaches only the top band in this scene.
void buildSawRipper (PresetBuild& build)
{
    setParam (build, "reactor", -80.0f);
    setMacroName (build, 1, "CLIP");
    setMacroName (build, 2, "FIZZ");
    setMacroName (build, 3, "SUB");

    auto d = sceneD (build);
    // The upper edge must equal sawRipperEdges[0], or a gap or overlap opens between the low band
    // and the first processed one.
    auto sub = addGainBand (d, 93.0f, 7.5f);
    addMacroLink (sub, 3, "gain", 0.16f);

    for (int k = 0; k < 3; ++k)
    {
        const auto& row = sawRipperBands[k];
        const bool top = k == 2;

        // Band k runs from edge k to edge k + 1: 93 to 479 Hz, 479 to 2326 Hz and 2326 to 20000
        // Hz. Three bands therefore need four edges.
        auto band = addModernBand (d, sawRipperEdges[k], sawRipperEdges[k + 1]);
        // The phaser slots are listed for the top band alone and are filled under the same
        // condition further down; both tests have to stay alike.
        setProp (band, EngineIds::order, top ? "u2,c1,e1,u1,p1,p2" : "u2,c1,e1,u1");
        setSlot (band, "u2", {{"Gain", row.u2Gain}});
        setSlot (band, "c1", {{"Input", row.c1Input}, {"Knee", row.c1Knee}, {"Ceil", row.c1Ceil}, {"Mix", 0.92f}});
        // The input of c1 has its follow flag set and starts from 0.0, whatever the row holds: in
        // band 0 the setting itself is 36.
        setProp (band, followsEyeId ("c1Input"), true);
        setProp (band, startValueId ("c1Input"), 0.0);
        setSlot (band, "e1",
                 {{"eq1f", row.eq1f},
                  {"eq1g", row.eq1g},
                  {"eq1q", 0.7f},
                  {"eq3f", row.eq3f},
                  {"eq3g", row.eq3g},
                  {"eq3q", 0.64f},
                  {"eq4f", row.eq4f},
                  {"eq4g", row.eq4g},
                  {"eq4q", 0.56f},
                  {"eq6f", row.eq6f},
                  {"eq6g", row.eq6g},
                  {"eq6q", 0.7f},
                  {"eq7f", 12000.0f}});
        setSlot (band, "u1", {{"Gain", row.u1Gain}});

        if (top)
        {
            setStaticPhaser (band, "p1", 2500.0f, 4);
            setStaticPhaser (band, "p2", 800.0f, 2);
        }

        // u2 is first in the chain, so CLIP changes the level that arrives at c1 and with it how
        // hard c1 clips.
        addMacroLink (band, 1, "u2Gain", 0.15f);

        if (top)
            addMacroLink (band, 2, "e1eq6g", 0.2f);
    }

    setFizz (d, 0.0f);
    setCore (d, 0.0f);

    auto e = sceneE (build);
    auto master = withOrder (masterOf (e), "d1,e1");
    setSlot (master, "d1", {{"Algo", algorithmValue ("SOFT CLIP")}, {"Drive", 30.0f}, {"Mix", 1.0f}});
    setSlot (master, "e1",
             {{"eq1f", 90.0f}, {"eq1g", 0.9f}, {"eq1q", 0.7f}, {"eq6f", 6500.0f}, {"eq6g", 8.0f}, {"eq6q", 0.7f}});
    addMacroLink (master, 1, "d1Drive", 0.25f);
    addMacroLink (master, 2, "e1eq6g", 0.12f);
    addMacroLink (master, 3, "e1eq1g", 0.12f);
    setCore (e, 0.5f);
}

void buildNeuroReese (PresetBuild& build)
{
    setParam (build, "reactor", -60.0f);
    setMacroName (build, 1, "GROWL");
    setMacroName (build, 2, "FOLD");
    setMacroName (build, 3, "SUB");

    auto d = sceneD (build);
    // The low band meets the growl band at 110 Hz, and SUB changes its gain without touching the
    // distorted part.
    auto sub = addGainBand (d, 110.0f, 10.0f);
    addMacroLink (sub, 3, "gain", 0.16f);

    // The amp comes before the folder, so GROWL, which raises a1Gain, also changes the level that
    // d1 folds. FOLD moves the drive of d1 itself.
    auto growl = withOrder (addModernBand (d, 110.0f, 20000.0f), "a1,d1,o1");
    setSlot (growl, "a1",
             {{"Type", cabinetValue ("4x10 BASS + HORN")},
              {"Model", ampModelValue ("GRIT BASS")},
              {"Gain", 22.0f},
              {"Treble", 3.0f},
              {"Mix", 1.0f},
              {"Char", 0.6f}});
    setSlot (growl, "d1", {{"Algo", algorithmValue ("LINEAR FOLD")}, {"Drive", 12.0f}, {"Char", 0.5f}, {"Mix", 0.7f}});
    setSlot (growl, "o1", {{"Depth", 0.8f}, {"Time", 0.5f}, {"Mix", 1.0f}});
    addMacroLink (growl, 1, "a1Gain", 0.2f);
    addMacroLink (growl, 2, "d1Drive", 0.2f);
    setCore (d, 0.0f);

    auto e = sceneE (build);
    auto master = withOrder (masterOf (e), "a1,e1");
    // Cabinets and amp models are looked up by name, as the algorithms are, so the strings have to
    // match the names in those lists.
    setSlot (master, "a1",
             {{"Type", cabinetValue ("1x15 BASS + HORN")},
              {"Model", ampModelValue ("BASS STACK")},
              {"Gain", 8.0f},
              {"Mix", 0.7f}});
    setSlot (master, "e1",
             {{"eq1f", 80.0f}, {"eq1g", 0.5f}, {"eq1q", 0.7f}, {"eq6f", 4500.0f}, {"eq6g", 4.5f}, {"eq6q", 0.7f}});
    addMacroLink (master, 1, "a1Gain", 0.2f);
    addMacroLink (master, 2, "e1eq6g", 0.2f);
    addMacroLink (master, 3, "e1eq1g", 0.2f);
    setCore (e, 0.5f);
}

void buildTubeVocalSheen (PresetBuild& build)
{
    setParam (build, "reactor", 50.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto hot = withOrder (masterOf (d), "d1,e1");
    setSlot (hot, "d1",
             {{"Algo", algorithmValue ("SINGLE-ENDED TRIODE")}, {"Drive", 28.0f}, {"Char", 0.7f}, {"Mix", 1.0f}});
    // Bands 0 and 7 get a frequency and no gain. Band 1 is written with a gain of 0, so it is flat
    // until BODY moves it through e1eq1g.
    setSlot (hot, "e1", {{"eq0f", 120.0f}, {"eq7f", 9000.0f}, {"eq1f", 160.0f}, {"eq1g", 0.0f}, {"eq1q", 0.7f}});
    addMacroLink (hot, 1, "d1Drive", 0.4f);
    addMacroLink (hot, 2, "d1Tone", 0.4f);
    addMacroLink (hot, 3, "e1eq1g", 0.3f);
    setCore (d, 0.4f);

    auto e = sceneE (build);
    auto sheen = withOrder (masterOf (e), "d1,e1,c1,k1");
    setSlot (sheen, "d1",
             {{"Algo", algorithmValue ("SINGLE-ENDED TRIODE")}, {"Drive", 15.0f}, {"Char", 0.5f}, {"Mix", 1.0f}});
    setSlot (sheen, "e1",
             {{"eq1f", 200.0f}, {"eq1g", 3.0f}, {"eq1q", 0.7f}, {"eq6f", 7000.0f}, {"eq6g", 7.5f}, {"eq6q", 0.7f}});
    setSlot (sheen, "c1", {{"Input", 1.5f}, {"Ceil", -4.0f}, {"Knee", 0.6f}, {"Mix", 1.0f}});
    setSlot (sheen, "k1", {{"Mode", 2.0f}, {"Thr", -20.0f}, {"Ratio", 2.5f}, {"Atk", 12.0f}, {"Rel", 150.0f}});
    // DRIVE goes deeper here than in sceneD, 0.52 against 0.4, but from a lower drive of 15
    // against 28.
    addMacroLink (sheen, 1, "d1Drive", 0.52f);
    addMacroLink (sheen, 2, "e1eq6g", 0.2f);
    addMacroLink (sheen, 3, "e1eq1g", 0.2f);
    setCoreAmount (e, "coreConsole", 0.2f);
    setCoreAmount (e, "coreAir", 0.3f);
}

void buildTapeGlueDrums (PresetBuild& build)
{
    setParam (build, "reactor", 30.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "GLUE");
    setMacroName (build, 3, "BUMP");

    auto d = sceneD (build);
    auto crush = withOrder (masterOf (d), "k1,d1,c1");
    setSlot (crush, "c1", {{"Input", 16.0f}, {"Ceil", -4.0f}, {"Knee", 0.6f}, {"Mix", 1.0f}});
    setSlot (crush, "d1", {{"Algo", algorithmValue ("TAPE CRUSH")}, {"Drive", 20.0f}, {"Char", 0.8f}, {"Mix", 1.0f}});
    setSlot (crush, "k1",
             {{"Mode", 0.0f}, {"Thr", -30.0f}, {"Ratio", 12.0f}, {"Atk", 0.8f}, {"Rel", 80.0f}, {"Makeup", 8.0f}});
    addMacroLink (crush, 1, "d1Drive", 0.4f);
    // The depth is negative: GLUE lowers the threshold, so more of the signal lies above it and is
    // compressed. Together with the rising c1Input the drums get denser in two places at once.
    addMacroLink (crush, 2, "k1Thr", -0.416f);
    addMacroLink (crush, 2, "c1Input", 0.25f);
    addMacroLink (crush, 3, "d1Bias", 0.3f);
    setCoreAmount (d, "coreGrunge", 0.6f);

    auto e = sceneE (build);
    auto glue = withOrder (masterOf (e), "d1,k1,t1,c1,e1");
    setSlot (glue, "d1", {{"Algo", algorithmValue ("TAPE HYSTERESIS")}, {"Drive", 2.5f}, {"Mix", 0.9f}});
    setSlot (glue, "k1",
             {{"Mode", 1.0f}, {"Thr", -20.0f}, {"Ratio", 1.8f}, {"Atk", 0.5f}, {"Rel", 220.0f}, {"Makeup", 3.0f}});
    setSlot (glue, "t1", {{"Atk", -1.0f}, {"Sus", 1.0f}, {"Mix", 1.0f}});
    // The follow flags of Atk and Sus are cleared and no macro is linked to t1, while Mix keeps
    // the flag it has.
    setProp (glue, followsEyeId ("t1Atk"), false);
    setProp (glue, followsEyeId ("t1Sus"), false);
    setSlot (glue, "c1", {{"Input", 2.0f}, {"Ceil", -3.0f}, {"Knee", 0.6f}, {"Mix", 1.0f}});
    setSlot (glue, "e1",
             {{"eq1f", 70.0f}, {"eq1g", 2.5f}, {"eq1q", 0.8f}, {"eq6f", 8000.0f}, {"eq6g", -10.0f}, {"eq6q", 0.7f}});
    addMacroLink (glue, 1, "d1Drive", 0.2f);
    addMacroLink (glue, 2, "k1Thr", -0.2f);
    // Band 6 is already cut by 10 dB and the depth is negative, so GLUE darkens the sound further
    // while it lowers the threshold.
    addMacroLink (glue, 2, "e1eq6g", -0.25f);
    addMacroLink (glue, 3, "e1eq1g", 0.32f);
    setCoreAmount (e, "coreGlue", 0.8f);
}

void buildAirLift (PresetBuild& build)
{
    setParam (build, "reactor", 50.0f);
    setMacroName (build, 1, "LIFT");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto dark = withOrder (masterOf (d), "d1,e1,f1");
    setSlot (dark, "e1", {{"eq1f", 150.0f}, {"eq1g", 0.0f}, {"eq1q", 0.7f}});
    setSlot (dark, "f1", {{"Mode", 0.0f}, {"Slope", 3.0f}, {"Freq", 600.0f}, {"Reso", 0.2f}, {"Mix", 1.0f}});
    // The start value lies above the setting, 1500 against 600, so this frequency moves downwards
    // from its start. The other start values in this file lie below their settings.
    setProp (dark, startValueId ("f1Freq"), 1500.0);
    setSlot (dark, "d1", {{"Algo", algorithmValue ("TAPE 15 IPS")}, {"Drive", 18.0f}, {"Mix", 1.0f}});
    addMacroLink (dark, 1, "d1Drive", 0.4f);
    addMacroLink (dark, 2, "f1Freq", 0.12f);
    addMacroLink (dark, 3, "e1eq1g", 0.3f);
    setCore (d, 0.0f);

    auto e = sceneE (build);
    auto lift = withOrder (masterOf (e), "d1,e1,u1");
    setSlot (lift, "d1", {{"Algo", algorithmValue ("CHEBYSHEV")}, {"Drive", 14.0f}, {"Char", 0.6f}, {"Mix", 0.55f}});
    setSlot (lift, "e1",
             {{"eq1f", 120.0f},
              {"eq1g", 2.0f},
              {"eq1q", 0.7f},
              {"eq4f", 3000.0f},
              {"eq4g", 3.0f},
              {"eq4q", 0.8f},
              {"eq6f", 5500.0f},
              {"eq6g", 11.5f},
              {"eq6q", 0.7f}});
    // u1 is last in the chain, after EQ boosts of 2, 3 and 11.5 dB, so its -6.7 takes back part of
    // the level they add.
    setSlot (lift, "u1", {{"Gain", -6.7f}});
    addMacroLink (lift, 1, "d1Drive", 0.1f);
    addMacroLink (lift, 2, "e1eq6g", 0.2f);
    addMacroLink (lift, 3, "e1eq1g", 0.2f);
    setCoreAmount (e, "coreExciter", 1.0f);
    setCoreAmount (e, "coreAir", 0.9f);
}

void buildWideSaturator (PresetBuild& build)
{
    setParam (build, "reactor", 40.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "WIDTH");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto smear = withOrder (masterOf (d), "d1,e1,s1");
    // Both gains are written as 0, so the EQ is flat at rest and the WIDTH and BODY macros have a
    // gain to move from.
    setSlot (smear, "e1",
             {{"eq1f", 150.0f}, {"eq1g", 0.0f}, {"eq1q", 0.7f}, {"eq6f", 8000.0f}, {"eq6g", 0.0f}, {"eq6q", 0.7f}});
    setSlot (smear, "d1", {{"Algo", algorithmValue ("GERMANIUM")}, {"Drive", 32.0f}, {"Mix", 1.0f}});
    setSlot (smear, "s1", {{"Delay", 8.0f}, {"Width", 0.5f}, {"LowMono", 150.0f}, {"Mix", 1.0f}});
    addMacroLink (smear, 1, "d1Drive", 0.2f);
    addMacroLink (smear, 1, "d1Char", 0.4f);
    addMacroLink (smear, 2, "s1Delay", 0.2f);
    addMacroLink (smear, 2, "s1Width", 0.5f);
    addMacroLink (smear, 2, "e1eq6g", 0.2f);
    addMacroLink (smear, 3, "e1eq1g", 0.3f);
    setCore (d, 0.3f);

    auto e = sceneE (build);
    auto wide = withOrder (masterOf (e), "d1,e1,s1,w1");
    setSlot (wide, "e1",
             {{"eq1f", 150.0f}, {"eq1g", 0.0f}, {"eq1q", 0.7f}, {"eq6f", 8000.0f}, {"eq6g", 0.0f}, {"eq6q", 0.7f}});
    setSlot (wide, "d1", {{"Algo", algorithmValue ("CONSOLE GLOW")}, {"Drive", 16.0f}, {"Mix", 1.0f}});
    setSlot (wide, "s1", {{"Delay", 8.0f}, {"Width", 0.46f}, {"LowMono", 200.0f}, {"Mix", 1.0f}});
    setSlot (wide, "w1", {{"Width", 1.15f}, {"Mono", 200.0f}});
    addMacroLink (wide, 1, "d1Drive", 0.3f);
    addMacroLink (wide, 1, "d1Bias", 0.4f);
    // WIDTH moves four parameters in this scene: the delay and width of s1, the width of w1 and
    // the gain of EQ band 6. The sceneD version has no w1 and moves three.
    addMacroLink (wide, 2, "s1Delay", 0.2f);
    addMacroLink (wide, 2, "s1Width", 0.5f);
    addMacroLink (wide, 2, "w1Width", 0.2f);
    addMacroLink (wide, 2, "e1eq6g", 0.2f);
    addMacroLink (wide, 3, "e1eq1g", 0.3f);
    setCore (e, 0.4f);
}

void buildSpaceIntoFuzz (PresetBuild& build)
{
    setParam (build, "reactor", -60.0f);
    setMacroName (build, 1, "FUZZ");
    setMacroName (build, 2, "SPACE");
    setMacroName (build, 3, "TONE");

    auto d = sceneD (build);
    // The position of d1 matters: the tail from r1 runs into the drive and is distorted with the
    // signal, while r2 adds its space after it.
    auto wall = withOrder (masterOf (d), "r1,d1,r2");
    setSlot (wall, "r1", {{"Size", 1.0f}, {"Decay", 1.0f}, {"Pre", 20.0f}, {"Damp", 0.3f}, {"Mix", 0.7f}});
    setSlot (wall, "d1", {{"Algo", algorithmValue ("DIODE CLIPPER")}, {"Drive", 34.0f}, {"Char", 0.6f}, {"Mix", 1.0f}});
    setSlot (wall, "r2", {{"Size", 0.9f}, {"Decay", 1.0f}, {"Pre", 0.0f}, {"Damp", 0.35f}, {"Mix", 0.5f}});
    setProp (wall, startValueId ("r1Mix"), 0.6);
    // Drive starts at 22 and is set to 34, and the two mixes start 0.1 under their settings.
    setProp (wall, startValueId ("d1Drive"), 22.0);
    setProp (wall, startValueId ("r2Mix"), 0.4);
    addMacroLink (wall, 1, "d1Drive", 0.32f);
    addMacroLink (wall, 2, "r1Mix", 0.3f);
    addMacroLink (wall, 2, "r2Mix", 0.3f);
    addMacroLink (wall, 3, "d1Tone", 0.4f);
    setCore (d, 0.0f);

    auto e = sceneE (build);
    // The repeats of y1 pass through d1, so feedback and mix change what gets driven as well as
    // how much echo is heard.
    auto dub = withOrder (masterOf (e), "y1,d1");
    setSlot (dub, "y1",
             {{"Time", 375.0f}, {"Fb", 0.6f}, {"LowCut", 150.0f}, {"HighCut", 5000.0f}, {"Ping", 1.0f}, {"Mix", 0.6f}});
    setSlot (dub, "d1", {{"Algo", algorithmValue ("TAPE 15 IPS")}, {"Drive", 12.0f}, {"Mix", 1.0f}});
    addMacroLink (dub, 1, "d1Drive", 0.2f);
    addMacroLink (dub, 2, "y1Mix", 0.3f);
    addMacroLink (dub, 3, "d1Tone", 0.4f);
    setCore (e, 0.3f);
}

void buildGatedCrush (PresetBuild& build)
{
    setParam (build, "reactor", -45.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "SNAP");
    setMacroName (build, 3, "GATE");

    auto d = sceneD (build);
    // g1 stands before d1, so its threshold of -15.5 is compared with the undriven signal, and a
    // change to the drive does not shift when the gate opens.
    auto crush = withOrder (masterOf (d), "g1,d1,t1");
    setSlot (crush, "g1", {{"Thr", -15.5f}, {"Range", 80.0f}, {"Atk", 0.3f}, {"Hold", 12.0f}, {"Rel", 90.0f}});
    setSlot (crush, "t1", {{"Atk", 0.3f}, {"Sus", -0.1f}, {"Mix", 1.0f}});
    setSlot (crush, "d1", {{"Algo", algorithmValue ("DAC MELT")}, {"Drive", 16.0f}, {"Char", 0.6f}, {"Mix", 0.9f}});
    addMacroLink (crush, 1, "d1Drive", 0.2f);
    addMacroLink (crush, 2, "t1Atk", 0.5f);
    // SNAP lowers the sustain while it raises the attack, which widens the contrast between a hit
    // and its tail.
    addMacroLink (crush, 2, "t1Sus", -0.4f);
    addMacroLink (crush, 2, "d1Tone", 0.5f);
    addMacroLink (crush, 3, "g1Thr", 0.17f);
    // GATE raises the threshold and shortens the release, so less gets through and it closes
    // sooner.
    addMacroLink (crush, 3, "g1Rel", -0.2f);
    setCore (d, 0.3f);

    auto e = sceneE (build);
    auto room = withOrder (masterOf (e), "g1,t1,k1");
    setSlot (room, "g1", {{"Thr", -38.0f}, {"Range", 25.0f}, {"Atk", 1.0f}, {"Hold", 40.0f}, {"Rel", 180.0f}});
    setSlot (room, "t1", {{"Atk", 0.2f}, {"Sus", 0.0f}, {"Mix", 1.0f}});
    setSlot (room, "k1", {{"Mode", 0.0f}, {"Thr", -22.0f}, {"Ratio", 4.0f}, {"Atk", 8.0f}, {"Rel", 110.0f}});
    // This scene has no d1, so CRUSH works on the compressor instead: its threshold starts at -22
    // and is pulled down, and more of the signal is reduced.
    addMacroLink (room, 1, "k1Thr", -0.8f);
    addMacroLink (room, 2, "t1Atk", 0.8f);
    addMacroLink (room, 2, "t1Sus", -0.6f);
    addMacroLink (room, 2, "k1Atk", 0.2f);
    addMacroLink (room, 3, "g1Thr", 0.5f);
    // The range is just 25 here against 80 in sceneD, so GATE moves it too, along with the
    // threshold and the release.
    addMacroLink (room, 3, "g1Range", 0.3f);
    addMacroLink (room, 3, "g1Rel", -0.2f);
    setCoreAmount (e, "coreGlue", 0.8f);
}

} // namespace kolvaray::presets
