#include "presets/FactoryPresets.h"

// Not yet written: the rows are listed, their bodies build nothing.

namespace kolvaray::presets
{

namespace
{
    void buildNothing (PresetBuild&) {}
} // namespace

FactoryTable appendBassDesignPresets (FactoryTable table)
{
    table.push_back (
        {"Bass Design", "Tilt Fuzz", "VXO-style band-tilt fuzz with spit; or a fat soft-clipped saw", buildNothing});
    table.push_back (
        {"Bass Design", "Phat Rectifier", "Dark, smooth, even-harmonic phat; or a round triode low end", buildNothing});
    table.push_back (
        {"Bass Design", "Overload Clip", "Hard-clipped overload with fizz; or a taped, louder bass", buildNothing});
    table.push_back (
        {"Bass Design", "Ring Metal", "Clangy ring-mod metal bass; or a sine-shaped bright saw", buildNothing});
    table.push_back ({"Bass Design", "Scoop Fold", "Scooped, screaming fold; or a console-rounded bass", buildNothing});
    table.push_back (
        {"Bass Design", "Riddim Fold", "Sine-fold riddim over a clean sub; or a sine-shaped push", buildNothing});
    table.push_back (
        {"Bass Design", "Tear Growl", "Feedback snarl through an envelope band-pass; or pentode push", buildNothing});
    table.push_back (
        {"Bass Design", "Vowel Phase", "Talking vowel growl through static notches; or a soft clip", buildNothing});
    table.push_back ({"Bass Design", "Phase Grinder", "Phase-warp grind with an envelope phaser; or a tape-hysteresis",
                      buildNothing});
    table.push_back ({"Bass Design", "Disperse Zap",
                      "Smeared fold and laser crush over a clean sub; or an airy triode lift", buildNothing});
    return table;
}

} // namespace kolvaray::presets
