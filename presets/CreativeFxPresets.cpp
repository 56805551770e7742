/*
 * Writes six factory presets, one function each, by filling in the PresetBuild passed to it. Every
 * function sets the global parameters and macro names first, then works through sceneD and sceneE,
 * either splitting a scene into frequency bands or writing to its MASTER. Most stages come from
 * the legacy helpers, whose parameters carry plain names such as dsDrive or eq1g, and a few
 * channels also get slots listed in an order string. Links refer to macros by number, so a macro's
 * name and its links in both scenes have to be changed together.
 */
#include "presets/PresetBodies.h"

#include "engine/model/Identifiers.h"

namespace kolvaray::presets
{

// Both scenes split at 1200 Hz, so macro 1 reaches four separate dsDrive values, with depth 0.2 on
// the sceneD bands and 0.26 on the sceneE bands. Macro 2 touches just the upper bands and macro 3
// just the lower ones, so no two macros move the same parameter.
void buildWireChoir (PresetBuild& build)
{
    setParam (build, "reactor", -50.0f);
    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 100.0f, 1200.0f);
    legacyDistA (dLow, "SINE FOLD", 10.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    // This band has no EQ band to move, so BODY works on the gain of the whole band; in sceneE the
    // same macro moves eq1g instead.
    addMacroLink (dLow, 3, "gain", 0.08f);

    const auto dHigh = addBand (d, 1200.0f, 12000.0f);
    legacyDistA (dHigh, "LINEAR FOLD", 12.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 100.0f, 1200.0f);
    legacyDistA (eLow, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    // The band number passed here is the digit in the link name: band 1 is moved as eq1g, and band
    // 6 further down as eq6g. Renumbering one without the other leaves the macro pointing at a
    // different band.
    legacyEqBand (eLow, 1, 200.0f, 2.0f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.26f);
    addMacroLink (eLow, 3, "eq1g", 0.26f);

    const auto eHigh = addBand (e, 1200.0f, 14000.0f);
    legacyDistA (eHigh, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHigh, 6, 9000.0f, 3.0f, 0.7f);
    addMacroLink (eHigh, 1, "dsDrive", 0.26f);
    addMacroLink (eHigh, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.0f);
}

void buildStairwellEcho (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "SPACE");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "BLUES BREAK", 10.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "STAIRWELL", 5.0f, 0.0f, 0.0f, 0.0f, 0.7f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.26f);
    // DRIVE lowers the output while it raises the drive, at a quarter of the depth: -0.065 against
    // 0.26. Scale both together to keep that balance.
    addMacroLink (master, 1, "dsOut", -0.065f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.26f);
    addMacroLink (master, 4, "amMix", 0.39f);
    setFollowsEye (master, "amMix", false);
    // The starting values sit a little under the settings above, 9.0 against a drive of 10.0 and
    // 4.5 against an amp gain of 5.0.
    setStartValue (master, "dsDrive", 9.0f);
    setStartValue (master, "amGain", 4.5f);

    // This is a second handle from masterOf (d). The order string names just r1 and k1; the ds and
    // am stages were set up through the legacy helpers above.
    const auto room = masterOf (d);
    withOrder (room, "r1,k1");
    setSlot (room, "r1", {{"Size", 0.8f}, {"Decay", 0.9f}, {"Pre", 8.0f}, {"Damp", 0.4f}, {"Mix", 0.6f}});
    // Slot parameters are addressed by slot id plus key, so Mix of r1 becomes r1Mix, and their
    // start values and flags go through setProp with an id helper. The legacy names above use
    // setStartValue and setFollowsEye instead.
    setProp (room, startValueId ("r1Mix"), 0.55f);
    addMacroLink (room, 4, "r1Mix", 0.4f);
    setSlot (room, "k1",
             {{"Mode", 0.0f},
              {"Thr", -28.0f},
              {"Ratio", 3.5f},
              {"Atk", 6.0f},
              {"Rel", 260.0f},
              {"Makeup", 7.0f},
              {"Mix", 1.0f}});
    // Ratio, Makeup and Mix have their follow flag cleared one by one; the flags of the other k1
    // parameters are not written here.
    setProp (room, followsEyeId ("k1Ratio"), false);
    setProp (room, followsEyeId ("k1Makeup"), false);
    setProp (room, followsEyeId ("k1Mix"), false);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 400.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 2, 140.0f, 3.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq2g", 0.2f);

    const auto high = addBand (e, 400.0f, 14000.0f);
    legacyAmp (high, "STAIRWELL", 2.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f);
    // The gain starts at a cut of 2 dB and AIR has a positive depth, so the macro first takes the
    // cut away before it can become a boost.
    legacyEqBand (high, 6, 9000.0f, -2.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.32f);
    addMacroLink (high, 4, "amMix", 0.52f);
    setStartValue (high, "amMix", 0.3f);
    setCoreAmount (e, "coreAir", 0.3f);
}

// The global mix is set to 50 here; a preset that does not write it, such as buildWireChoir,
// leaves it as the build has it.
void buildHalfWaveHush (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);
    setParam (build, "mix", 50.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 150.0f, 1500.0f);
    legacyDistA (dLow, "HALF WAVE", 10.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    // DRIVE also moves dsMix, so turning it up brings in more of the shaped signal as well as
    // pushing it harder. The low sceneE band gets the drive link alone.
    addMacroLink (dLow, 1, "dsMix", 0.3f);
    addMacroLink (dLow, 3, "gain", 0.104f);

    const auto dHigh = addBand (d, 1500.0f, 12000.0f);
    legacyDistA (dHigh, "FULL WAVE", 12.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 1, "dsMix", 0.3f);
    addMacroLink (dHigh, 2, "dsTone", 0.52f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 300.0f, 5000.0f);
    legacyDistA (mid, "HALF WAVE", 5.0f, 0.3f, 0.3f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 1, "dsMix", 0.3f);

    const auto high = addBand (e, 5000.0f, 20000.0f);
    // This band gets no legacyDistA call and its dsOn flag is cleared, which leaves EQ band 6 to
    // shape it.
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 11000.0f, 3.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.2f);
}

void buildGapTeeth (PresetBuild& build)
{
    setParam (build, "reactor", -35.0f);
    setMacroName (build, 1, "GRIT");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "CROSSOVER GAP", 14.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    // The same four-to-one balance as in buildStairwellEcho: drive rises by 0.2 while the output
    // falls by 0.05.
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    // With no EQ band on this MASTER, BODY moves the bias of the distortion; in sceneE it moves
    // eq1g.
    addMacroLink (master, 3, "dsBias", 0.3f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 50.0f, 300.0f);
    legacyDistA (low, "TRANSFORMER IRON", 8.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto high = addBand (e, 300.0f, 20000.0f);
    legacyDistA (high, "CONSOLE GLOW", 8.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (high, 6, 10000.0f, 3.0f, 0.7f);
    addMacroLink (high, 1, "dsDrive", 0.26f);
    addMacroLink (high, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreExciter", 1.2f);
}

// Macro 1 moves dsMix on the OCTAVE UP bands it is linked to, and dsDrive on the SINE FOLD band.
// The low sceneE band also runs OCTAVE UP but has no macro 1 link, so its amount stays put when
// OCTAVE is turned.
void buildOctaveShimmer (PresetBuild& build)
{
    setParam (build, "reactor", 30.0f);
    setParam (build, "mix", 60.0f);
    setMacroName (build, 1, "OCTAVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 150.0f, 1000.0f);
    legacyDistA (dLow, "OCTAVE UP", 16.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsMix", 0.3f);
    addMacroLink (dLow, 3, "gain", 0.104f);

    const auto dHigh = addBand (d, 1000.0f, 9000.0f);
    legacyDistA (dHigh, "SINE FOLD", 14.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    setCore (d, 0.4f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 400.0f);
    legacyDistA (low, "OCTAVE UP", 8.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 160.0f, 1.5f, 0.7f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 400.0f, 6000.0f);
    legacyDistA (mid, "OCTAVE UP", 14.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsMix", 0.3f);

    const auto high = addBand (e, 6000.0f, 20000.0f);
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 12000.0f, 3.5f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreAir", 1.3f);
}

void buildSideways (PresetBuild& build)
{
    setParam (build, "reactor", 10.0f);
    // msMode is set on the build, not on a scene, and this is the one preset in the file that
    // writes it.
    setParam (build, "msMode", 1.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "PENTODE PUSH", 14.0f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (master, 0, 100.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.4f);
    addMacroLink (master, 1, "dsMix", 0.3f);
    // Here DRIVE raises both drive and mix, and the output link of -0.125 pulls against the two of
    // them.
    addMacroLink (master, 1, "dsOut", -0.125f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    addMacroLink (master, 3, "eq2g", 0.25f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 40.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 5.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.338f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto high = addBand (e, 300.0f, 20000.0f);
    legacyDistA (high, "PENTODE PUSH", 14.0f, 0.85f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (high, 6, 10000.0f, 5.0f, 0.6f);
    addMacroLink (high, 1, "dsDrive", 0.338f);
    addMacroLink (high, 2, "eq6g", 0.26f);
    // The band keeps its legacy distortion and EQ and gains one slot, c1, which has to be named in
    // the order as well as filled by setSlot.
    withOrder (high, "c1");
    setSlot (high, "c1", {{"Input", 10.0f}, {"Ceil", -3.0f}, {"Knee", 0.6f}, {"Mix", 1.0f}});
    setCoreAmount (e, "coreExciter", 1.0f);
}

} // namespace kolvaray::presets
