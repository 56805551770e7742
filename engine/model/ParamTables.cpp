/*
 * Builds the EQ's parameter rows at run time by expanding per-band templates around its own
 * controls. The rows come in three runs: five fields for each band, the own controls, then the
 * dynamics fields band by band. That order fixes the parameter numbers, so moving a run renumbers
 * parameters.
 */
#include "ModuleTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <utility>

namespace kolvaray
{

namespace
{
    using namespace moduleParams;

    // The specs point into texts of the same object, so it must stay in place for as long as the
    // rows are used.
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
                        // Each band has its own default frequency, but only the two outermost
                        // follow the eye, from 20 and 20000.
                        spec.defaultValue = eqBandFreqDefaults[b];
                        spec.followsEye = (b == 0 || b == numEqBands - 1);
                        spec.startValue = b == 0 ? 20.0f : (b == numEqBands - 1 ? 20000.0f : 1.0f);
                    }

                    add (spec, prefix + eqBandFields[f].letter, bandLabel + eqBandFields[f].labelSuffix);
                }
            }

            // Band b's field f sits at 5 * b + f, so these start right after the last band's fifth
            // field.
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
    // Being static, the table keeps the returned pointer valid until the program ends.
    static const EqParamTable table;
    return table.specs.data();
}

} // namespace kolvaray
