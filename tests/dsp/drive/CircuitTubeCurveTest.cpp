#include "dsp/drive/ShaperCircuit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kolvaray
{
namespace
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    bool sameBits (double a, double b)
    {
        return std::memcmp (&a, &b, sizeof (double)) == 0 || (std::isnan (a) && std::isnan (b));
    }

    struct TubeCase
    {
        int algorithm;
        double character;
    };

    // Every tube block, with the blend weights of exactly 1 (JFET BOOST, PENTODE PUSH at full character)
    // and 0 (GRID BLOCKING) whose terms the audio path leaves out.
    constexpr TubeCase tubeCases[] = {
        {0, 0.0},  {0, 0.7},  {1, 0.0},  {1, 1.0},  {2, 0.4},  {5, 0.5},
        {17, 1.0}, {25, 0.3}, {26, 0.0}, {26, 1.0}, {29, 0.5},
    };

    // Both sides, signed zeros, the cubic's knee, far out, and the non-finite inputs where a zeroed term
    // decides between NaN and a number.
    constexpr double tubeInputs[] = {0.0, -0.0, 1e-300, -1e-300, 1e-12, -1e-12, 0.05,     -0.05,     0.4, -0.7,
                                     1.2, -1.9, 3.0,    -4.5,    25.0,  -60.0,  infinity, -infinity, nan, -nan};

    TEST (CircuitTubeCurve, IsTheParameterBlocksCurveAndIntegralToTheBit)
    {
        for (const auto& c : tubeCases)
        {
            const auto constants = CircuitConstants::forAlgorithm (c.algorithm, c.character);
            const TubeCurve curve (constants);

            for (const double v : tubeInputs)
            {
                EXPECT_TRUE (sameBits (curve.value (v), constants.curve (v)))
                    << "algorithm " << c.algorithm << " character " << c.character << " v " << v << ": "
                    << curve.value (v) << " against " << constants.curve (v);
                EXPECT_TRUE (sameBits (curve.integral (v), constants.curveIntegral (v)))
                    << "algorithm " << c.algorithm << " character " << c.character << " v " << v << ": "
                    << curve.integral (v) << " against " << constants.curveIntegral (v);
            }
        }
    }

    TEST (CircuitTubeCurve, SymmetricFormIsMixClipToTheBit)
    {
        // TAPE CRUSH's full cubic blend, TRANSFORMER IRON's mixed one, and a pure tanh.
        constexpr double blocks[][2] = {{1.2, 1.0}, {0.85, 0.6}, {1.0, 0.0}};

        for (const auto& b : blocks)
        {
            const auto curve = TubeCurve::mixClip (b[0], b[1]);

            for (const double v : tubeInputs)
            {
                EXPECT_TRUE (sameBits (curve.value (v), ShaperCurves::mixClip (v, b[0], b[1])))
                    << "scale " << b[0] << " hardness " << b[1] << " v " << v;
                EXPECT_TRUE (sameBits (curve.integral (v), ShaperCurves::mixClipIntegral (v, b[0], b[1])))
                    << "scale " << b[0] << " hardness " << b[1] << " v " << v;
            }
        }
    }

} // namespace
} // namespace kolvaray
