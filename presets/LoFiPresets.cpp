/*
 * Builds eight presets by writing parameters, modules and macro links into a PresetBuild. Each
 * function sets the global values and names macros 1 to 3, then fills scene D and scene E in turn,
 * closing each scene with a core setting. Scene D works on the master channel except in
 * buildCrushedSunday, which splits it into bands; scene E is split into bands in every preset.
 * Neighbouring bands share an edge, so a new crossover has to be changed in both addBand calls.
 * Macro 4 is left unnamed, which lets fillEmptyMacros give it a knob from its assignment table.
 */
#include "presets/PresetBodies.h"

#include "engine/model/Identifiers.h"

namespace kolvaray::presets
{

// The assignment table gives "Broken Radio" the MIDS knob at 0.5 on macro 4. Its 1100 Hz point
// falls in the 400 to 4000 band of scene E, where the link depth becomes 0.5 * 0.25 = 0.125.
void buildBrokenRadio (PresetBuild& build)
{
    setParam (build, "reactor", -70.0f);
    setParam (build, "mix", 80.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "BIT CRUSH", 8.0f, 0.6f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "AM RADIO", 10.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyAmpModel (master, "SOLID STATE", 0.5f);
    // CRUSH moves drive and mix together, with the mix depth 1.5 times the drive depth (0.39
    // against 0.26). The other two CRUSH presets with a master channel keep the same ratio, so
    // scale both links together.
    addMacroLink (master, 1, "dsDrive", 0.26f);
    addMacroLink (master, 1, "dsMix", 0.39f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    withOrder (master, "f1,f2");
    setSlot (master, "f1", {{"Mode", 1.0f}, {"Slope", 1.0f}, {"Freq", 350.0f}});
    setSlot (master, "f2", {{"Mode", 0.0f}, {"Slope", 2.0f}, {"Freq", 2800.0f}});
    // These ids join the slot name to the parameter, so they must follow the slot names in the
    // order string. The signs are opposite: BODY moves f1Freq down from 350 while TONE moves
    // f2Freq up from 2800, so raising both widens the gap between them.
    addMacroLink (master, 3, "f1Freq", -0.2f);
    addMacroLink (master, 2, "f2Freq", 0.2f);
    setCore (d, 0.0f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 80.0f, 400.0f);
    legacyDistA (low, "TAPE 15 IPS", 6.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 180.0f, 5.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.15f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    // In scene E, TONE is linked only in this band and BODY only in the low one, while CRUSH
    // reaches both. Dropping the BODY link below or the TONE links here would leave that knob
    // without effect in this scene.
    const auto mid = addBand (e, 400.0f, 4000.0f);
    legacyAmp (mid, "AM RADIO", 3.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 2, "dsTone", 0.8f);
    addMacroLink (mid, 2, "gain", 0.06f);
    setCore (e, 0.6f);
}

// The table row for "Cardboard Cab" puts SCOOP at 0.5 on macro 4. Its 700 Hz point falls in the
// 400 to 6000 band of scene E, with a link depth of 0.5 * -0.3 = -0.15.
void buildCardboardCab (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "BLUES BREAK", 12.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "CARDBOARD BOX", 6.0f, 0.0f, 2.0f, 0.0f, 0.9f, 0.0f);
    legacyAmpModel (master, "PRACTICE AMP", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    // The negative depth lowers the output as DRIVE goes up, by a quarter of the drive link's
    // depth, so the level rises less than it would from drive alone.
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.26f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 400.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 160.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 400.0f, 6000.0f);
    legacyAmp (mid, "CARDBOARD BOX", 2.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f);
    legacyDistA (mid, "CONSOLE GLOW", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 2, "dsTone", 0.8f);
    addMacroLink (mid, 2, "gain", 0.06f);
    setCoreAmount (e, "coreAir", 0.9f);
}

// WARMTH at 1.0 is the table's knob for macro 4 of "Dusty Cassette". Its 220 Hz point falls in the
// 40 to 250 band of scene E, and it cannot displace the preset's own band 1 because the bell
// search tries only bands 2 to 5.
void buildDustyCassette (PresetBuild& build)
{
    setParam (build, "reactor", -15.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "TAPE 15 IPS", 5.0f, 0.9f, 0.3f, 0.0f, 0.0f, 0.0f);
    // Band 1 starts with zero gain and exists for the BODY link to eq1g below, so the master stays
    // flat at 150 until that macro moves.
    legacyEqBand (master, 1, 150.0f, 0.0f, 0.7f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "eq1g", 0.3f);
    withOrder (master, "f2");
    // No macro is linked to f2Freq in this preset, so 3200 stays put while AIR works through
    // dsTone.
    setSlot (master, "f2", {{"Mode", 0.0f}, {"Slope", 2.0f}, {"Freq", 3200.0f}});
    setCore (d, 0.0f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 40.0f, 250.0f);
    legacyDistA (low, "TAPE 15 IPS", 6.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 110.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto high = addBand (e, 250.0f, 20000.0f);
    legacyDistA (high, "TAPE 15 IPS", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (high, 6, 9000.0f, 2.0f, 0.7f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 2, "eq6g", 0.2f);
    setCore (e, 0.6f);
}

void buildPillowTalk (PresetBuild& build)
{
    setParam (build, "reactor", 35.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "RECTIFIER SAG", 12.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "PILLOW", 6.0f, 0.0f, 0.0f, 0.0f, 0.8f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.25f);
    addMacroLink (master, 1, "amGain", 0.1f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.2f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 40.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    // The top band stops at 12000, so an EQ point at or above that frequency would find no channel
    // in scene E.
    const auto mid = addBand (e, 300.0f, 12000.0f);
    legacyAmp (mid, "PILLOW", 2.0f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f);
    legacyDistA (mid, "TAPE 15 IPS", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 2, "dsTone", 0.8f);
    addMacroLink (mid, 2, "gain", 0.06f);
    setCoreAmount (e, "coreConsole", 1.0f);
}

// AIR works on amTreble and f2Freq in scene D, then on eq6g in the high band of scene E. The two
// scenes share macro names but not parameters, so a change to one knob has to be made in each
// scene.
void buildLaptopSpeaker (PresetBuild& build)
{
    setParam (build, "reactor", -25.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyAmp (master, "LAPTOP SPEAKER", 6.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyAmpModel (master, "SOLID STATE", 0.5f);
    legacyDistA (master, "RATE CRUSH", 6.0f, 0.4f, 0.3f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsMix", 0.3f);
    addMacroLink (master, 2, "amTreble", 0.2f);
    addMacroLink (master, 3, "amBass", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    withOrder (master, "f1,f2");
    setSlot (master, "f1", {{"Mode", 1.0f}, {"Slope", 1.0f}, {"Freq", 250.0f}});
    setSlot (master, "f2", {{"Mode", 0.0f}, {"Slope", 1.0f}, {"Freq", 3800.0f}});
    // The flag is kept per parameter, so each filter frequency needs its own call; turning it off
    // for f1Freq leaves f2Freq as it was.
    setProp (master, followsEyeId ("f1Freq"), false);
    setProp (master, followsEyeId ("f2Freq"), false);
    addMacroLink (master, 3, "f1Freq", -0.2f);
    addMacroLink (master, 2, "f2Freq", 0.2f);
    setCore (d, 0.0f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 300.0f);
    legacyDistA (low, "TRANSFORMER IRON", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 3.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto high = addBand (e, 300.0f, 20000.0f);
    legacyDistA (high, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (high, 6, 8000.0f, 2.0f, 0.7f);
    addMacroLink (high, 1, "dsDrive", 0.26f);
    addMacroLink (high, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreConsole", 1.0f);
}

// Scene E has three bands, with the macros divided among them: CRUSH in low and mid, BODY in low,
// AIR in high. The MIDS point at 1100 Hz falls in the 400 to 5000 band.
void buildTinCanTelephone (PresetBuild& build)
{
    setParam (build, "reactor", -35.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyAmp (master, "TIN CAN", 8.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyDistA (master, "RATE CRUSH", 6.0f, 0.4f, 0.3f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.32f);
    addMacroLink (master, 1, "dsMix", 0.48f);
    addMacroLink (master, 2, "amTreble", 0.2f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.5f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    withOrder (master, "f1,f2");
    setSlot (master, "f1", {{"Mode", 1.0f}, {"Slope", 1.0f}, {"Freq", 320.0f}});
    setSlot (master, "f2", {{"Mode", 0.0f}, {"Slope", 1.0f}, {"Freq", 3400.0f}});
    setProp (master, followsEyeId ("f1Freq"), false);
    setProp (master, followsEyeId ("f2Freq"), false);
    // Only f1Freq gets a macro link; f2Freq stays at 3400, and AIR acts on amTreble and dsTone
    // instead.
    addMacroLink (master, 3, "f1Freq", -0.3f);
    setCore (d, 0.0f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 80.0f, 400.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 180.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.26f);

    const auto mid = addBand (e, 400.0f, 5000.0f);
    legacyAmp (mid, "TIN CAN", 2.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    const auto high = addBand (e, 5000.0f, 18000.0f);
    // The distortion is switched off here, so this band is shaped by EQ band 6, whose gain AIR
    // raises.
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 9000.0f, 2.5f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.26f);
    setCoreAmount (e, "corePresence", 0.9f);
}

// Both scenes are split into bands, so the SHIMMER point at 7500 Hz is placed twice: in the 1000
// to 12000 band of scene D and the 250 to 20000 band of scene E.
void buildCrushedSunday (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);
    setParam (build, "mix", 60.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto body = addBand (d, 100.0f, 1000.0f);
    legacyDistA (body, "RATE CRUSH", 8.0f, 0.7f, 0.35f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (body, "GLUE", -20.0f, 4.0f, 0.5f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (body, 1, "dsDrive", 0.32f);
    // BODY raises the gain of the lower band and AIR that of the upper one, so in scene D the two
    // knobs set the balance around 1000.
    addMacroLink (body, 3, "gain", 0.104f);

    const auto top = addBand (d, 1000.0f, 12000.0f);
    legacyDistA (top, "DAC MELT", 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.32f);
    addMacroLink (top, 2, "dsTone", 0.4f);
    addMacroLink (top, 2, "gain", 0.08f);
    setCore (d, 0.4f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 40.0f, 250.0f);
    legacyDistA (low, "TAPE 15 IPS", 6.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 110.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto high = addBand (e, 250.0f, 20000.0f);
    legacyDistA (high, "TAPE 15 IPS", 5.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (high, "GLUE", -20.0f, 2.5f, 0.3f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    legacyEqBand (high, 6, 9000.0f, 1.5f, 0.7f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 2, "eq6g", 0.2f);
    setCore (e, 0.6f);
}

// DRIVE moves four master parameters at once, three up and dsOut down. WARMTH at 1.3 gives macro 4
// a depth of 1.3 * 0.25 = 0.325 at 220 Hz, just inside the 40 to 250 band of scene E.
void buildBasementDemo (PresetBuild& build)
{
    setParam (build, "reactor", -25.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "TAPE HYSTERESIS", 4.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "SMALL ROOM", 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.25f);
    addMacroLink (master, 1, "dsMix", 0.2f);
    addMacroLink (master, 1, "amGain", 0.15f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.2f);
    // This is the one scene D here that sets a named core parameter instead of calling setCore.
    setCoreAmount (d, "coreGrunge", 0.2f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 40.0f, 250.0f);
    legacyDistA (low, "TRANSFORMER IRON", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 110.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 250.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (mid, "GLUE", -18.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (mid, 1, "dsDrive", 0.26f);

    const auto high = addBand (e, 5000.0f, 20000.0f);
    // With distortion off, DRIVE has no link in this band; AIR acts here alone, through eq6g.
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 10000.0f, 3.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.32f);
    setCore (e, 0.7f);
}

} // namespace kolvaray::presets
