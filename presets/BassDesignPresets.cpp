/*
 * Builds the presets of one group and appends them to the factory table. Each builder shapes its
 * own scene from sceneD, as bands or on the master channel, names the macros and hands the
 * settings of the shaped band to buildBassDesignEnhance for the other scene. Macro 1 pushes the
 * distortion, 2 the tone and 3 the low end throughout, so the links in a builder have to agree
 * with the names it sets. The builders are stored as function pointers in the rows and do not run
 * while the table is filled.
 */
#include "presets/FactoryPresets.h"

// Every preset of the group shares its ENHANCE side: a clean sub band under one shaped band, the
// cores full on. The DESTROY side is the preset's own.

namespace kolvaray::presets
{

namespace
{
    // The builders that use this call it right after they get the channel and before they add
    // modules to it. Channels that do not need the group's order, such as the bands of
    // buildScoopFold, leave it out.
    NodeRef useBassDesignOrder (const NodeRef& channel)
    {
        return legacyOrder (channel, {"util", "distA", "distB", "eq", "phaser", "amp", "dyn", "util2"});
    }

    // Names 2 and 3 are the same for the whole group, so a builder has to link its macros 2 and 3
    // to match. Pass sweep as true only when the builder also links macro 4, as buildTearGrowl,
    // buildVowelPhase and buildPhaseGrinder do; otherwise the name would stand on a macro without
    // effect.
    void nameBassDesignMacros (PresetBuild& build, const juce::String& firstName, bool sweep)
    {
        setMacroName (build, 1, firstName);
        setMacroName (build, 2, "TONE");
        setMacroName (build, 3, "SUB");

        if (sweep)
            setMacroName (build, 4, "SWEEP");
    }

    // lo and hi bound the shaped band only; the sub band stays at 20 to 100. With lo at 200 the
    // range from 100 to 200 belongs to neither band. subBoost and subCut are link depths on the
    // sub band's gain, not decibels, and lo should stay at 100 or above to keep the bands apart.
    void buildBassDesignEnhance (PresetBuild& build, const juce::String& algorithm, float lo, float hi, float drive,
                                 float mix, float character, float subCut, float subBoost)
    {
        auto scene = sceneE (build);

        auto sub = addBand (scene, 20, 100);
        setProp (sub, "dsOn", false);
        setProp (sub, "gain", 2.0);
        addMacroLink (sub, 3, "gain", subBoost);

        // subCut is given as a positive amount and negated here, so 0.1 makes macro 2 lower the
        // sub as it brightens the shaped band. At 0 no link is added.
        if (subCut > 0.0f)
            addMacroLink (sub, 2, "gain", -subCut);

        auto shaped = addBand (scene, lo, hi);
        legacyDistA (shaped, algorithm, drive, mix, character, 0, 0, 0);
        addMacroLink (shaped, 1, "dsDrive", 0.26f);
        addMacroLink (shaped, 1, "dsMix", 0.2f);
        addMacroLink (shaped, 2, "dsTone", 1);
        addMacroLink (shaped, 2, "gain", 0.08f);

        setCore (scene, 1);
    }

    struct TiltFuzzBand
    {
        float lo, hi;
        bool boosted; // the band's drive gets the mid boost on top
        float gainDb;
        int gainMacro; // 0: no link on the band's gain
        float gainDepth;
    };

    // Each band starts where the one before ends, so 20 to 20000 is covered without gaps; move an
    // edge in both rows. The gains fall from 6 to -7 and make the tilt. Macro 3 raises the lowest
    // band and macro 2 the two upper ones.
    constexpr TiltFuzzBand tiltFuzzBands[] = {
        {20, 137, false, 6, 3, 0.08f},
        {137, 1499, true, 5, 0, 0},
        {1499, 5141, false, -1, 2, 0.08f},
        {5141, 20000, false, -7, 2, 0.08f},
    };

    void buildTiltFuzzDestroy (PresetBuild& build, float drive, float mix, float midBoost)
    {
        auto scene = sceneD (build);

        for (const auto& row : tiltFuzzBands)
        {
            auto band = addBand (scene, row.lo, row.hi);
            // The distortion itself runs at a mix of 1, and the dry share comes from the band's
            // own mix below, which macro 1 raises along with the drive. With drive 16 and midBoost
            // 2 the second band gets 18 and the others 16.
            legacyDistA (band, "CMOS FUZZ", row.boosted ? drive + midBoost : drive, 1, 0.5f, 0, 0, 0);
            setProp (band, "mix", (double) mix);
            setProp (band, "gain", (double) row.gainDb);
            addMacroLink (band, 1, "dsDrive", 0.15f);
            addMacroLink (band, 1, "mix", 0.3f);

            if (row.gainMacro != 0)
                addMacroLink (band, row.gainMacro, "gain", row.gainDepth);
        }
    }

    void buildTiltFuzz (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        buildTiltFuzzDestroy (build, 16, 0.6f, 2);
        nameBassDesignMacros (build, "FUZZ", false);
        // buildTiltFuzzDestroy keeps its scene reference to itself, so the scene is fetched again
        // here for the fizz and core amounts.
        auto scene = sceneD (build);
        setFizz (scene, 0.7f);
        setCore (scene, 0.8f);
        buildBassDesignEnhance (build, "SOFT CLIP", 120, 3000, 6, 0.5f, 0.5f, 0, 0.1f);
    }

    void buildPhatRectifier (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto low = addBand (scene, 20, 120);
        // With its distortion off the low band stays clean under the rectified one. Its gain is
        // what macro 3 raises, in line with the name SUB.
        setProp (low, "dsOn", false);
        setProp (low, "gain", 8.0);
        addMacroLink (low, 3, "gain", 0.12f);

        auto high = addBand (scene, 120, 20000);
        useBassDesignOrder (high);
        legacyDistA (high, "HALF WAVE", 14, 0.8f, 0.5f, 0, 0, 0);
        legacyFilter (high, "LP", 24, 2400, 0.25f, 0, 0, 1);
        setProp (high, "gain", 3.0);
        addMacroLink (high, 1, "dsDrive", 0.2f);
        addMacroLink (high, 1, "dsMix", 0.2f);
        // TONE moves the low-pass filter here, not dsTone: the filter sits at 2400 and would hide
        // most of a brighter distortion.
        addMacroLink (high, 2, "ftFreq", 0.15f);

        nameBassDesignMacros (build, "PHAT", false);
        setCore (scene, 0.7f);
        buildBassDesignEnhance (build, "SINGLE-ENDED TRIODE", 120, 2500, 7, 0.5f, 0.5f, 0, 0.1f);
    }

    void buildOverloadClip (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto master = masterOf (scene);
        legacyDistA (master, "HARD CLIP", 30, 1, 0.5f, 0, 0, 0);
        legacyEqBand (master, 2, 400, 3, 0.7f);
        addMacroLink (master, 1, "dsDrive", 0.2f);
        // The output goes down a little as macro 1 drives harder, which offsets part of the added
        // level.
        addMacroLink (master, 1, "dsOut", -0.05f);
        addMacroLink (master, 2, "dsTone", 0.4f);
        // The whole signal runs through the master channel, so there is no low band to raise and
        // SUB works on an EQ gain instead. buildRingMetal and buildPhaseGrinder do the same.
        addMacroLink (master, 3, "eq1g", 0.2f);

        nameBassDesignMacros (build, "CLIP", false);
        setFizz (scene, 1);
        setCore (scene, 0.8f);
        buildBassDesignEnhance (build, "TAPE 15 IPS", 120, 4000, 8, 0.5f, 0.5f, 0, 0.1f);
    }

    void buildRingMetal (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto master = masterOf (scene);
        useBassDesignOrder (master);
        legacyDistA (master, "RING BURN", 18, 0.8f, 0.6f, 0, 0, 0);
        legacyEqBand (master, 7, 9000, 0, 1);
        addMacroLink (master, 1, "dsDrive", 0.2f);
        addMacroLink (master, 1, "dsMix", 0.2f);
        addMacroLink (master, 2, "dsTone", 0.4f);
        addMacroLink (master, 3, "eq1g", 0.2f);

        nameBassDesignMacros (build, "RING", false);
        // The core is turned down to 0 for this scene only; buildBassDesignEnhance sets the other
        // scene's core to 1 on its own.
        setCore (scene, 0);
        buildBassDesignEnhance (build, "SINE SHAPER", 200, 6000, 6, 0.4f, 0.5f, 0, 0.1f);
    }

    void buildScoopFold (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto low = addBand (scene, 20, 200);
        legacyDistA (low, "DIODE CLIPPER", 8, 0.5f, 0.5f, 0, 0, 0);
        setProp (low, "gain", 6.0);
        addMacroLink (low, 3, "gain", 0.1f);

        auto mid = addBand (scene, 200, 1500);
        legacyDistA (mid, "LINEAR FOLD", 20, 0.8f, 0.5f, 0, 0, 0);
        // This is the scoop: at -14 the middle lies 20 dB under the low band and 18 dB under the
        // high one. Changing any of the three gains changes its depth.
        setProp (mid, "gain", -14.0);
        addMacroLink (mid, 1, "dsDrive", 0.2f);

        auto high = addBand (scene, 1500, 20000);
        legacyDistA (high, "LINEAR FOLD", 24, 0.9f, 0.6f, 0, 0, 0);
        legacyDistB (high, "FULL WAVE", 6, 0.4f, 0.5f, 0, 0, 0);
        setProp (high, "gain", 4.0);
        addMacroLink (high, 1, "dsDrive", 0.2f);
        // TONE is linked to the high band alone, while macro 1 drives both folded bands by the
        // same depth.
        addMacroLink (high, 2, "dsTone", 0.4f);

        nameBassDesignMacros (build, "FOLD", false);
        setCore (scene, 1.1f);
        buildBassDesignEnhance (build, "CONSOLE GLOW", 150, 5000, 6, 0.5f, 0.5f, 0, 0.1f);
    }

    void buildRiddimFold (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto low = addBand (scene, 20, 120);
        setProp (low, "dsOn", false);
        // The sub is clean and separate, so the fold above 120 can be driven without changing it.
        // Both scenes give macro 3 more depth than most of the group, 0.16 here and 0.14 in the
        // call below.
        setProp (low, "gain", 5.0);
        addMacroLink (low, 3, "gain", 0.16f);

        auto high = addBand (scene, 120, 20000);
        useBassDesignOrder (high);
        legacyDistA (high, "SINE FOLD", 12, 1, 0.6f, 0, 0, 0);
        legacyFilter (high, "LP", 24, 4000, 0.3f, 0, 0, 1);
        addMacroLink (high, 1, "dsDrive", 0.2f);
        addMacroLink (high, 2, "ftFreq", 0.15f);

        nameBassDesignMacros (build, "FOLD", false);
        setCore (scene, 0.2f);
        buildBassDesignEnhance (build, "SINE SHAPER", 120, 3000, 5, 0.5f, 0.5f, 0, 0.14f);
    }

    void buildTearGrowl (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto master = masterOf (scene);
        useBassDesignOrder (master);
        legacyDistA (master, "TEAR", 14, 1, 0.45f, 0, 0, 0);
        legacyFilter (master, "BP", 12, 900, 0.4f, 0, 0.6f, 0.7f);
        setProp (master, "gain", 6.0);
        addMacroLink (master, 1, "dsDrive", 0.2f);
        addMacroLink (master, 2, "dsTone", 0.4f);
        // The band-pass around 900 takes the lows away, so SUB lowers the filter's mix by link and
        // lets unfiltered signal, lows included, back in.
        addMacroLink (master, 3, "ftMix", -0.3f);
        // Macro 4 moves the filter's frequency, which is why this builder names it by passing true
        // below.
        addMacroLink (master, 4, "ftFreq", 0.15f);

        nameBassDesignMacros (build, "GROWL", true);
        setCore (scene, 0.7f);
        buildBassDesignEnhance (build, "PENTODE PUSH", 200, 3000, 6, 0.4f, 0.5f, 0, 0.1f);
    }

    void buildVowelPhase (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto master = masterOf (scene);
        useBassDesignOrder (master);
        legacyDistA (master, "VOWEL GROWL", 20, 1, 0.5f, 0, 0, 0);
        legacyPhaser (master, "STATIC", 6, 0, 800, 0.7f, 0.5f, 0.5f);
        addMacroLink (master, 1, "dsDrive", 0.2f);
        addMacroLink (master, 1, "dsOut", -0.05f);
        addMacroLink (master, 2, "dsTone", 0.4f);
        // As in buildTearGrowl, SUB works by taking an effect back: less phaser mix leaves more of
        // the distorted signal without notches.
        addMacroLink (master, 3, "phMix", -0.3f);
        addMacroLink (master, 4, "phFreq", 0.15f);

        nameBassDesignMacros (build, "VOWEL", true);
        setCore (scene, 0.7f);
        buildBassDesignEnhance (build, "SOFT CLIP", 300, 5000, 5, 0.4f, 0.5f, 0, 0.1f);
    }

    void buildPhaseGrinder (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto master = masterOf (scene);
        useBassDesignOrder (master);
        legacyDistA (master, "PHASE WARP", 24, 1, 0.8f, 0, 0, 0);
        legacyDistB (master, "LINEAR FOLD", 12, 1, 0.5f, 0, 0, 0);
        legacyPhaser (master, "ENV", 8, 0, 600, 0.8f, 0.6f, 0.5f);
        legacyEqBand (master, 7, 7000, 0, 1);
        setProp (master, "gain", 4.0);
        addMacroLink (master, 1, "dsDrive", 0.15f);
        // Macro 1 drives both distortions, the ds parameters belonging to the first and the db
        // ones to the second. The second gets the larger depth, 0.2 against 0.15.
        addMacroLink (master, 1, "dbDrive", 0.2f);
        addMacroLink (master, 2, "dsTone", 0.4f);
        addMacroLink (master, 3, "eq1g", 0.26f);
        addMacroLink (master, 4, "phFreq", 0.15f);

        nameBassDesignMacros (build, "WARP", true);
        setCore (scene, 0);
        buildBassDesignEnhance (build, "TAPE HYSTERESIS", 120, 2000, 6, 0.5f, 0.5f, 0, 0.1f);
    }

    void buildDisperseZap (PresetBuild& build)
    {
        setParam (build, "reactor", -60);
        auto scene = sceneD (build);

        auto low = addBand (scene, 20, 150);
        setProp (low, "dsOn", false);
        // At 17 this is by far the highest band gain of the group, and macro 3 adds to it, so
        // check the level first when changing either number.
        setProp (low, "gain", 17.0);
        addMacroLink (low, 3, "gain", 0.2f);

        auto high = addBand (scene, 150, 20000);
        useBassDesignOrder (high);
        legacyDistA (high, "DISPERSE FOLD", 20, 1, 0.7f, 0, 0, 0);
        legacyDistB (high, "RATE CRUSH", 6, 0.4f, 0.4f, 0, 0, 0);
        legacyFilter (high, "LP", 24, 5000, 0.4f, 0, 0, 1);
        addMacroLink (high, 1, "dsDrive", 0.15f);
        // Macro 1 blends in more of the second distortion instead of driving it: its mix starts at
        // 0.4 and rises by link, while its drive stays at 6.
        addMacroLink (high, 1, "dbMix", 0.3f);
        addMacroLink (high, 2, "ftFreq", 0.15f);

        nameBassDesignMacros (build, "ZAP", false);
        setCore (scene, 0);
        buildBassDesignEnhance (build, "TRIODE WARM", 120, 3000, 6, 0.5f, 0.5f, 0, 0.1f);
    }

    // The description names the sound of both scenes, the builder's own first and the shared side
    // after "; or". Keep it in step when the algorithm passed to buildBassDesignEnhance changes.
    struct BassDesignRow
    {
        const char* name;
        const char* description;
        PresetBuildFunction build;
    };

    constexpr BassDesignRow bassDesignRows[] = {
        {"Tilt Fuzz", "VXO-style band-tilt fuzz with spit; or a fat soft-clipped saw", buildTiltFuzz},
        {"Phat Rectifier", "Dark, smooth, even-harmonic phat; or a round triode low end", buildPhatRectifier},
        {"Overload Clip", "Hard-clipped overload with fizz; or a taped, louder bass", buildOverloadClip},
        {"Ring Metal", "Clangy ring-mod metal bass; or a sine-shaped bright saw", buildRingMetal},
        {"Scoop Fold", "Scooped, screaming fold; or a console-rounded bass", buildScoopFold},
        {"Riddim Fold", "Sine-fold riddim over a clean sub; or a sine-shaped push", buildRiddimFold},
        {"Tear Growl", "Feedback snarl through an envelope band-pass; or pentode push", buildTearGrowl},
        {"Vowel Phase", "Talking vowel growl through static notches; or a soft clip", buildVowelPhase},
        {"Phase Grinder", "Phase-warp grind with an envelope phaser; or a tape-hysteresis", buildPhaseGrinder},
        {"Disperse Zap", "Smeared fold and laser crush over a clean sub; or an airy triode lift", buildDisperseZap},
    };
} // namespace

// Takes the table by value and returns it, so calls for several groups can be chained. Rows are
// added at the end in their order above, earlier entries stay in front, and names are not checked
// for duplicates.
FactoryTable appendBassDesignPresets (FactoryTable table)
{
    for (const auto& row : bassDesignRows)
        table.push_back ({"Bass Design", row.name, row.description, row.build});

    return table;
}

} // namespace kolvaray::presets
