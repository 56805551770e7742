/*
 * Declares the functions that write each factory preset's own settings into the processor. The
 * loader picks a table row, resets the processor, empties both MASTER chains and then calls the
 * row's function once with a PresetBuild whose processor is set. A function returns nothing:
 * problems go into the build's messages, and the loader hands those back after finishing the load,
 * so a message does not stop it. What a function writes is not final, because tree migration, the
 * sync to host parameters and the revisions looked up by preset name all run on its result.
 */
#pragma once

#include "presets/PresetVocabulary.h"

// The build functions the factory table binds, by the file that holds them.

namespace kolvaray::presets
{

// The row named "Default" goes through fewer steps after its build than the others: the loader
// skips stampFormatMarks and reviseTapeSlots for it, while applyPresetRevisions and
// reviseMacroDepths still run. The test compares the row's name, so that text decides, not which
// function the row binds.
void buildDefault (PresetBuild& build); // DefaultPreset.cpp

// DrumsPresets.cpp
void buildParallelSmash (PresetBuild& build);
// Renaming a function here leaves its preset's scene gain offsets and master additions in force,
// because those tables are searched with the row's name. Renaming the row detaches them until the
// tables carry the new text too. The match is exact, including case.
void buildKickAnvil (PresetBuild& build);
void buildSnareCrack (PresetBuild& build);
void buildOverheadSilk (PresetBuild& build);
void buildBusSmack (PresetBuild& build);
void buildTomThump (PresetBuild& build);
void buildTapeKit (PresetBuild& build);
void buildGarageKit (PresetBuild& build);
void buildHatSizzle (PresetBuild& build);

// BassPresets.cpp
void buildSubSafeGrit (PresetBuild& build);
void buildLowHearth (PresetBuild& build);
void buildRustBloom (PresetBuild& build);
void buildToothFairy (PresetBuild& build);
void buildSubGrind (PresetBuild& build);
void buildFridgeBass (PresetBuild& build);
void buildFuzzBass (PresetBuild& build);
void buildOctaveGhost (PresetBuild& build);
void buildPluckWarm (PresetBuild& build);

// VocalsPresets.cpp
void buildVocalHalo (PresetBuild& build);
void buildWarmBreath (PresetBuild& build);
void buildGravelBed (PresetBuild& build);
void buildPhoneCall (PresetBuild& build);
void buildRadioGhost (PresetBuild& build);
void buildPresenceLift (PresetBuild& build);
void buildSilkLead (PresetBuild& build);
void buildVoxSqueeze (PresetBuild& build);
void buildChoirBloom (PresetBuild& build);

// GuitarPresets.cpp
void buildAmpInABox (PresetBuild& build);
void buildOpenBackChime (PresetBuild& build);
void buildFuzzWall (PresetBuild& build);
void buildBritCrunch (PresetBuild& build);
void buildTweedBreak (PresetBuild& build);
void buildWallOfStacks (PresetBuild& build);
void buildSpringSurf (PresetBuild& build);
void buildPedalStack (PresetBuild& build);
void buildAcousticBloom (PresetBuild& build);

// SynthKeysPresets.cpp
void buildPadSmear (PresetBuild& build);
void buildSawTeeth (PresetBuild& build);
void buildAcidDrive (PresetBuild& build);
void buildGlassFold (PresetBuild& build);
void buildOrganGrit (PresetBuild& build);
void buildLeadBite (PresetBuild& build);
void buildSuperPad (PresetBuild& build);
void buildDigitalLava (PresetBuild& build);

// MixBusPresets.cpp
void buildCleanDoor (PresetBuild& build);
void buildFirstLight (PresetBuild& build);
void buildVelvetLid (PresetBuild& build);
void buildConsoleLift (PresetBuild& build);
void buildBusGluePlus (PresetBuild& build);
void buildMasteringDust (PresetBuild& build);
void buildParallelHeat (PresetBuild& build);
void buildWideWarmth (PresetBuild& build);
void buildIronSmile (PresetBuild& build);

// LoFiPresets.cpp
void buildBrokenRadio (PresetBuild& build);
void buildCardboardCab (PresetBuild& build);
void buildDustyCassette (PresetBuild& build);
void buildPillowTalk (PresetBuild& build);
void buildLaptopSpeaker (PresetBuild& build);
void buildTinCanTelephone (PresetBuild& build);
void buildCrushedSunday (PresetBuild& build);
void buildBasementDemo (PresetBuild& build);

// CreativeFxPresets.cpp
void buildWireChoir (PresetBuild& build);
void buildStairwellEcho (PresetBuild& build);
void buildHalfWaveHush (PresetBuild& build);
void buildGapTeeth (PresetBuild& build);
void buildOctaveShimmer (PresetBuild& build);
void buildSideways (PresetBuild& build);

// MultibandPresets.cpp
void buildThreeBandsOfTrouble (PresetBuild& build);
void buildAirBudget (PresetBuild& build);
void buildHairline (PresetBuild& build);
void buildFourCorners (PresetBuild& build);
void buildSmileCurve (PresetBuild& build);
void buildMidForward (PresetBuild& build);
void buildHighLowSplit (PresetBuild& build);
void buildTightAndDark (PresetBuild& build);
void buildPresenceBand (PresetBuild& build);
void buildLowCutHeat (PresetBuild& build);

// SoundDesignPresets.cpp
void buildEverythingBurns (PresetBuild& build);
void buildBrokenGlass (PresetBuild& build);
void buildBlackHole (PresetBuild& build);
void buildRattleBox (PresetBuild& build);
void buildChaosGarden (PresetBuild& build);
void buildDialTone (PresetBuild& build);

// DirectPresets.cpp
void buildPhasedRiddim (PresetBuild& build);
void buildSawRipper (PresetBuild& build);
void buildNeuroReese (PresetBuild& build);
void buildTubeVocalSheen (PresetBuild& build);
void buildTapeGlueDrums (PresetBuild& build);
void buildAirLift (PresetBuild& build);
void buildWideSaturator (PresetBuild& build);
void buildSpaceIntoFuzz (PresetBuild& build);
void buildGatedCrush (PresetBuild& build);

} // namespace kolvaray::presets
