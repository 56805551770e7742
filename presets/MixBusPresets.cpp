/*
 * Builds nine presets, one function each, by writing into the PresetBuild it is given. Each
 * function sets the global parameters, names its macros and then fills SCENE_D followed by SCENE_E
 * with channels, module settings and macro links. The functions do not call each other and share
 * no state. Links join a macro number to a parameter by its text id, so the names at the top of a
 * function only make sense together with the links further down, and a misspelt id is not caught
 * by the compiler.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// SCENE_D works on its master channel alone, while SCENE_E splits into three bands that meet at
// 200 and 5000 Hz. Moving one of those edges means changing both neighbours, or a gap or overlap
// appears. The master of SCENE_D takes 5 off at 6000 Hz, whereas the top band of SCENE_E adds 2 at
// 10000 Hz.
void buildCleanDoor (PresetBuild& build)
{
    setParam (build, "reactor", 40.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "TRANSFORMER IRON", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (master, 1, 120.0f, 3.0f, 0.7f);
    legacyEqBand (master, 6, 6000.0f, -5.0f, 0.7f);
    legacyDynamics (master, "GLUE", -22.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    // DRIVE raises dsDrive and lowers dsOut through links of opposite sign, 0.2 against -0.05, so
    // the output comes down as the drive goes up. Change the two amounts together to keep that 4
    // to 1 ratio.
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.65f);
    addMacroLink (master, 3, "dsChar", 0.5f);
    addMacroLink (master, 3, "gain", 0.08f);
    setCore (d, 0.6f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 200.0f);
    legacyDistA (low, "TRANSFORMER IRON", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 90.0f, 1.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 200.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 3.0f, 0.4f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 5000.0f, 20000.0f);
    // This band is left with EQ only, so DRIVE has no link here and AIR acts on the gain of EQ
    // band 6.
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 10000.0f, 2.0f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCore (e, 0.7f);
}

// The layout is the reverse of buildCleanDoor: here SCENE_D is split into three bands and SCENE_E
// works on its master channel. DRIVE is linked in all three bands of SCENE_D, AIR only in the top
// one and BODY only in the low one.
void buildFirstLight (PresetBuild& build)
{
    setParam (build, "reactor", 60.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 30.0f, 250.0f);
    legacyDistA (low, "TRIODE WARM", 8.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 1, "dsOut", -0.05f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto mid = addBand (d, 250.0f, 4000.0f);
    legacyDistA (mid, "OP-AMP CLIP", 10.0f, 0.5f, 0.5f, -0.2f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 1, "dsOut", -0.05f);

    auto top = addBand (d, 4000.0f, 20000.0f);
    legacyDistA (top, "HALF WAVE", 6.0f, 0.25f, 0.4f, -0.3f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 1, "dsOut", -0.05f);
    addMacroLink (top, 2, "dsTone", 0.4f);
    addMacroLink (top, 2, "gain", 0.08f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto master = masterOf (e);
    // The string lists the slots of the chain in order, and each setSlot call below fills one of
    // them. An id must be spelled the same in the order, in setSlot and in the links.
    withOrder (master, "d1,e1,c1");
    // Slot parameters are numbers, so the algorithm name has to go through algorithmValue first.
    setSlot (master, "d1", {{"Algo", algorithmValue ("CONSOLE GLOW")}, {"Drive", 4}, {"Char", 0.4}, {"Mix", 0.5}});
    setSlot (master, "e1", {{"eq1f", 100}, {"eq1g", 2}, {"eq1q", 0.7}, {"eq6f", 10000}, {"eq6g", 3}, {"eq6q", 0.7}});
    setSlot (master, "c1", {{"Input", 5}, {"Ceil", -2}, {"Knee", 0.6}, {"Mix", 1}});
    addMacroLink (master, 1, "d1Drive", 0.325f);
    // The id joins the slot and the parameter, so "e1eq6g" is eq6g inside slot e1. The plain
    // "eq6g" used on the band channels elsewhere is a different property.
    addMacroLink (master, 2, "e1eq6g", 0.15f);
    addMacroLink (master, 3, "e1eq1g", 0.2f);
    setCoreAmount (e, "corePresence", 1.2f);
    setCoreAmount (e, "coreGlue", 1.0f);
}

// The mix parameter is 35 here. DRIVE has no dsOut link to hold the level back; it moves dyDepth
// together with dsDrive instead. SCENE_E has only two bands, which meet at 200 Hz.
void buildVelvetLid (PresetBuild& build)
{
    setParam (build, "reactor", 30.0f);
    setParam (build, "mix", 35.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "TAPE CRUSH", 14.0f, 1.0f, 0.7f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (master, "OTT", -28.0f, 6.0f, 0.6f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (master, 1, "dsDrive", 0.3f);
    addMacroLink (master, 1, "dyDepth", 0.2f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    addMacroLink (master, 3, "dsChar", 0.5f);
    addMacroLink (master, 3, "gain", 0.06f);
    setCore (d, 0.8f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 200.0f);
    legacyDistA (low, "TAPE 15 IPS", 6.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 90.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto high = addBand (e, 200.0f, 20000.0f);
    legacyDistA (high, "TAPE 15 IPS", 6.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (high, "GLUE", -18.0f, 2.5f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    legacyEqBand (high, 6, 9000.0f, 1.5f, 0.7f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    // AIR has two targets on this band, the gain of EQ band 6 and dsTone, so a change to one
    // amount shifts the balance of the macro.
    addMacroLink (high, 2, "eq6g", 0.25f);
    addMacroLink (high, 2, "dsTone", 0.4f);
    setCore (e, 0.7f);
}

// SCENE_D uses its master channel and SCENE_E has three bands meeting at 180 and 5000 Hz. Both
// scenes set named core amounts through setCoreAmount, where buildCleanDoor makes a single setCore
// call for each scene.
void buildConsoleLift (PresetBuild& build)
{
    setParam (build, "reactor", 35.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "CONSOLE GLOW", 14.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (master, 0, 40.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    // BODY goes to the gain of EQ band 1, while the call above configures band 0, so this link
    // does not start from a gain set in this function.
    addMacroLink (master, 3, "eq1g", 0.2f);
    setCoreAmount (d, "coreDrive", 1.1f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 180.0f);
    legacyDistA (low, "TRANSFORMER IRON", 10.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 90.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 180.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 5000.0f, 20000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreConsole", 1.3f);
    setCoreAmount (e, "coreExciter", 1.0f);
}

// Both scenes work on their master channels, and a fourth macro, GLUE, is added. It acts on the
// dynamics of SCENE_D through dyThr and on slot k1 of SCENE_E through k1Thr.
void buildBusGluePlus (PresetBuild& build)
{
    setParam (build, "reactor", 40.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "GLUE");

    auto d = sceneD (build);
    auto dMaster = masterOf (d);
    legacyDistA (dMaster, "JFET BOOST", 22.0f, 1.0f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (dMaster, "GLUE", -28.0f, 10.0f, 1.0f, 1.0f, 3.0f, 150.0f, 0.0f, false);
    addMacroLink (dMaster, 1, "dsDrive", 0.4f);
    addMacroLink (dMaster, 1, "dsOut", -0.1f);
    addMacroLink (dMaster, 1, "dsChar", 0.4f);
    addMacroLink (dMaster, 2, "dsTone", 0.4f);
    addMacroLink (dMaster, 3, "dsBias", 0.48f);
    addMacroLink (dMaster, 4, "dyThr", -0.16f);
    setCore (d, 0.6f);

    auto e = sceneE (build);
    auto eMaster = masterOf (e);
    // This order fixes the chain; the setSlot calls below may come in any sequence, and c1 is
    // indeed filled first though it stands last. The Bus Glue Plus row in the master additions
    // continues from this list: its "d" module finds d1 taken and becomes d2 if the limits allow,
    // and its trim becomes u1.
    withOrder (eMaster, "d1,e1,k1,c1");
    setSlot (eMaster, "c1", {{"Input", 5}, {"Ceil", -3}, {"Knee", 0.6}, {"Mix", 1}});
    setSlot (eMaster, "d1", {{"Algo", algorithmValue ("CONSOLE GLOW")}, {"Drive", 4}, {"Char", 0.4}, {"Mix", 0.5}});
    setSlot (eMaster, "e1", {{"eq1f", 90}, {"eq1g", 1.5}, {"eq1q", 0.7}, {"eq6f", 10000}, {"eq6g", 2}, {"eq6q", 0.7}});
    setSlot (eMaster, "k1", {{"Mode", 1}, {"Thr", -24}, {"Ratio", 3}, {"Atk", 14}, {"Rel", 160}, {"Makeup", 4}});
    addMacroLink (eMaster, 1, "d1Drive", 0.9f);
    addMacroLink (eMaster, 2, "e1eq6g", 0.2f);
    addMacroLink (eMaster, 3, "e1eq1g", 0.2f);
    // The amount is negative because a lower threshold means more compression: turning GLUE up
    // moves Thr down from -24.
    addMacroLink (eMaster, 4, "k1Thr", -0.15f);
    // GLUE also pulls down the gain of EQ band 4, a band the e1 settings above leave out, since
    // they cover only bands 1 and 6.
    addMacroLink (eMaster, 4, "e1eq4g", -0.35f);
    setCoreAmount (e, "coreGlue", 0.6f);
}

// SCENE_D is one master channel without an EQ or dynamics call, so its three macros act on the
// distortion stage and the channel gain. SCENE_E has three bands meeting at 200 and 6000 Hz, with
// distortion in the lower two.
void buildMasteringDust (PresetBuild& build)
{
    setParam (build, "reactor", 15.0f);
    setParam (build, "mix", 35.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "TRANSFORMER IRON", 18.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.3f);
    // With no EQ on this channel, AIR works through dsTone alone, at 0.7 where buildCleanDoor uses
    // 0.4.
    addMacroLink (master, 2, "dsTone", 0.7f);
    addMacroLink (master, 3, "dsBias", 0.5f);
    addMacroLink (master, 3, "dsChar", 0.5f);
    addMacroLink (master, 3, "gain", 0.08f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 200.0f);
    legacyDistA (low, "TRANSFORMER IRON", 3.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 90.0f, 1.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 200.0f, 6000.0f);
    legacyDistA (mid, "TRANSFORMER IRON", 3.0f, 0.8f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 6000.0f, 20000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 12000.0f, 2.0f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.3f);
    setCoreAmount (e, "coreAir", 0.8f);
}

// The reactor is negative and mix is 25, the lowest mix set in these functions. The three bands of
// SCENE_E meet at 200 and 5000 Hz.
void buildParallelHeat (PresetBuild& build)
{
    setParam (build, "reactor", -40.0f);
    setParam (build, "mix", 25.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "RECTIFIER SAG", 12.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (master, "GLUE", -26.0f, 4.0f, 0.5f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (master, 1, "dsDrive", 0.3f);
    // AIR and part of BODY are scaled by 1.3 against buildWideWarmth: 0.4 becomes 0.52 for dsTone,
    // 0.5 becomes 0.65 for dsChar and 0.08 becomes 0.104 for gain. Scale them together to keep
    // their balance.
    addMacroLink (master, 2, "dsTone", 0.52f);
    addMacroLink (master, 3, "dsBias", 0.78f);
    addMacroLink (master, 3, "dsChar", 0.65f);
    addMacroLink (master, 3, "gain", 0.104f);
    setCore (d, 0.8f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 200.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 100.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 200.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 5000.0f, 20000.0f);
    legacyDistA (top, "HALF WAVE", 5.0f, 0.4f, 0.3f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (top, 6, 10000.0f, 3.0f, 0.7f);
    // The top band keeps its distortion stage in this preset, so it takes a DRIVE link as well as
    // the AIR link.
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.0f);
}

// msMode is set here and in no other function of this group. SCENE_E has two bands meeting at 250
// Hz, and both answer DRIVE with the same amount, 0.26, so the macro moves them evenly.
void buildWideWarmth (PresetBuild& build)
{
    setParam (build, "reactor", 35.0f);
    setParam (build, "msMode", 1.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "GERMANIUM", 12.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.5f);
    addMacroLink (master, 3, "dsChar", 0.5f);
    addMacroLink (master, 3, "gain", 0.08f);
    setCore (d, 0.6f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 250.0f);
    legacyDistA (low, "TRIODE WARM", 10.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 110.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto high = addBand (e, 250.0f, 20000.0f);
    legacyDistA (high, "TRIODE WARM", 8.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (high, 6, 9000.0f, 2.0f, 0.7f);
    addMacroLink (high, 1, "dsDrive", 0.26f);
    addMacroLink (high, 2, "eq6g", 0.2f);
    // Only the high band receives slot s1; the band below 250 Hz is left without it. The channel
    // therefore carries a slot chain in addition to the settings made by the legacy calls above.
    withOrder (high, "s1");
    setSlot (high, "s1", {{"Delay", 12}, {"Width", 1}, {"LowMono", 160}, {"Mix", 0.8}});
    setCoreAmount (e, "coreAir", 1.0f);
}

// The reactor is negative and mix is 60. Both scenes raise coreConsole to 1.1, and SCENE_D adds
// coreDrive at 0.9.
void buildIronSmile (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);
    setParam (build, "mix", 60.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "TRIODE WARM", 10.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    // BODY has its strongest links of this group here: 1.0 on dsBias and dsChar and 0.12 on gain,
    // against 0.5, 0.5 and 0.08 in buildWideWarmth. A small turn of the knob therefore moves this
    // channel further.
    addMacroLink (master, 3, "dsBias", 1.0f);
    addMacroLink (master, 3, "dsChar", 1.0f);
    addMacroLink (master, 3, "gain", 0.12f);
    setCoreAmount (d, "coreDrive", 0.9f);
    setCoreAmount (d, "coreConsole", 1.1f);

    auto e = sceneE (build);
    auto low = addBand (e, 30.0f, 200.0f);
    legacyDistA (low, "TRANSFORMER IRON", 6.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 90.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 200.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (mid, "GLUE", -18.0f, 2.5f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 5000.0f, 20000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 11000.0f, 3.0f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreConsole", 1.1f);
}

} // namespace kolvaray::presets
