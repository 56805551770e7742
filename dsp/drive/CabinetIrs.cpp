/*
 * Synthesises speaker and room impulse responses at 96 kHz and returns them as scaled mono
 * buffers. A response starts as a unit impulse in a vector of doubles, and the recipe rows of its
 * cabinet are applied to it in place, in table order. The modelled path wraps that voicing: noise
 * tail before it, then horn, breakup peaks, resonance correction and an end fade. One random state
 * is seeded from the cabinet number and passed through the steps, so the order and number of draws
 * are part of the result. The builders then measure the finished vector and scale it once.
 */
#include "CabinetIrs.h"
#include "dsp/base/DspMath.h"

#include "DriveTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double rate = cabinetIrRate;
    constexpr double defaultQ = 0.707;

    // Columns follow the field order of CabinetModel. Rows 30 and 31 borrow the recipes of 4 and
    // 25 and are the only ones with a horn mix; every other row is its own base.
    // synthesizeCabinetIr relies on rows 30 and 31 being here: without them it and
    // synthesizeModelledCabinetIr would call each other forever.
    constexpr std::array<CabinetModel, 17> cabinetModels{{
        {1, 1, 105.0, 9.0, 1.8, 0.045, 0.04, 1300.0, 6500.0, 2.5, 0.0},
        {2, 2, 110.0, 10.0, 2.0, 0.05, 0.035, 1300.0, 6500.0, 3.5, 0.0},
        {3, 3, 110.0, 12.0, 2.2, 0.04, 0.035, 1300.0, 6500.0, 3.5, 0.0},
        {4, 4, 75.0, 6.0, 1.6, 0.06, 0.03, 1000.0, 4500.0, 3.0, 0.0},
        {5, 5, 135.0, 9.0, 1.6, 0.025, 0.025, 1300.0, 6000.0, 3.5, 0.0},
        {6, 6, 65.0, 6.0, 1.6, 0.07, 0.03, 1000.0, 3500.0, 3.0, 0.0},
        {18, 18, 115.0, 10.0, 2.0, 0.05, 0.035, 1300.0, 6500.0, 3.5, 0.0},
        {19, 19, 120.0, 9.0, 1.8, 0.04, 0.04, 1300.0, 6500.0, 3.5, 0.0},
        {20, 20, 105.0, 12.0, 2.2, 0.06, 0.035, 1300.0, 6500.0, 3.5, 0.0},
        {21, 21, 100.0, 13.0, 2.2, 0.06, 0.035, 1300.0, 6500.0, 3.5, 0.0},
        {22, 22, 110.0, 11.0, 2.2, 0.045, 0.035, 1300.0, 6000.0, 3.5, 0.0},
        {23, 23, 130.0, 9.0, 1.6, 0.04, 0.04, 1300.0, 6500.0, 3.5, 0.0},
        {24, 24, 110.0, 10.0, 2.0, 0.05, 0.035, 1300.0, 6500.0, 3.5, 0.0},
        {25, 25, 70.0, 6.0, 1.6, 0.06, 0.03, 1000.0, 3500.0, 3.0, 0.0},
        {26, 26, 70.0, 6.0, 1.6, 0.07, 0.03, 900.0, 3000.0, 3.0, 0.0},
        {30, 4, 75.0, 6.0, 1.6, 0.06, 0.03, 1000.0, 4500.0, 3.0, 0.45},
        {31, 25, 70.0, 6.0, 1.6, 0.06, 0.03, 1000.0, 3500.0, 3.0, 0.5},
    }};

    // The operands noted beside a value are a, b, c and d of CabStep, in that order. The last two
    // take none.
    enum class CabOp
    {
        highPass,    // f, Q, times
        lowPass,     // f, Q, times
        peak,        // f, Q, dB
        highShelf,   // f, Q, dB
        echo,        // ms, gain
        reflections, // count, window ms, level
        ring,        // f, decay ms, level
        noiseTail,   // start ms, decay s, level, low-pass Hz
        spring,
        flutter
    };

    // One recipe row. Operands left out are zero, so a high-pass or low-pass row must give its
    // third operand: with a count of 0 the filter would not run.
    struct CabStep
    {
        std::int32_t cabinet;
        CabOp op;
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    };

    using O = CabOp;
    constexpr double q = defaultQ;

    // The voicing recipes, in the order each cabinet applies them.
    constexpr CabStep cabinetRecipes[]{
        {1, O::highPass, 80, 0.9, 1},
        {1, O::peak, 100, 1.2, 4},
        {1, O::peak, 2500, 2, 4},
        {1, O::peak, 4500, 3, -8},
        {1, O::lowPass, 5500, q, 2},
        {1, O::echo, 0.9, -0.35},
        {1, O::reflections, 8, 6, 0.08},

        {2, O::highPass, 90, q, 1},
        {2, O::peak, 120, 1, 3},
        {2, O::peak, 1800, 1, 3},
        {2, O::peak, 3200, 1.5, 5},
        {2, O::lowPass, 5000, q, 2},
        {2, O::echo, 0.3, 0.25},
        {2, O::reflections, 6, 4, 0.06},

        {3, O::highPass, 70, q, 1},
        {3, O::peak, 110, 1.2, 6},
        {3, O::peak, 500, 1, -3},
        {3, O::peak, 2200, 1.4, 3},
        {3, O::peak, 3600, 2, 4},
        {3, O::lowPass, 4800, q, 2},
        {3, O::reflections, 5, 3, 0.05},

        {4, O::highPass, 45, q, 1},
        {4, O::peak, 80, 1, 4},
        {4, O::peak, 400, 1, -2},
        {4, O::peak, 2000, 1.5, 2},
        {4, O::lowPass, 4000, q, 2},

        {5, O::highPass, 160, q, 1},
        {5, O::peak, 700, 1.4, 3},
        {5, O::peak, 1200, 1, 5},
        {5, O::lowPass, 4000, q, 2},
        {5, O::echo, 0.6, -0.3},

        {6, O::highPass, 40, q, 1},
        {6, O::peak, 60, 1, 5},
        {6, O::peak, 900, 1, 2},
        {6, O::lowPass, 3000, q, 2},

        {7, O::highPass, 400, q, 2},
        {7, O::peak, 1500, 1.5, 6},
        {7, O::lowPass, 3200, q, 2},

        {8, O::highPass, 450, q, 2},
        {8, O::peak, 1100, 1.2, 4},
        {8, O::lowPass, 3000, 1.2, 2},

        {9, O::highPass, 700, q, 2},
        {9, O::peak, 2000, 2, 8},
        {9, O::lowPass, 4000, q, 2},
        {9, O::echo, 1.5, 0.4},
        {9, O::echo, 3.1, 0.2},

        {10, O::highPass, 600, 1.2, 2},
        {10, O::peak, 900, 1.5, 6},
        {10, O::peak, 3000, 2, -4},
        {10, O::lowPass, 9000, q, 1},

        {11, O::highPass, 300, q, 1},
        {11, O::ring, 1310, 18, 0.05},
        {11, O::ring, 2730, 14, 0.04},
        {11, O::ring, 4120, 10, 0.03},
        {11, O::ring, 6300, 8, 0.02},
        {11, O::peak, 1300, 8, 9},
        {11, O::peak, 2700, 8, 7},
        {11, O::lowPass, 8000, q, 1},

        {12, O::highPass, 40, q, 1},
        {12, O::peak, 100, 1, 2},
        {12, O::lowPass, 7000, q, 2},

        {13, O::spring},
        {13, O::highPass, 150, q, 1},
        {13, O::lowPass, 5000, q, 1},

        {14, O::reflections, 14, 25, 0.35},
        {14, O::noiseTail, 8, 0.45, 0.05, 7000},

        {15, O::flutter},
        {15, O::noiseTail, 5, 1.6, 0.04, 9000},

        {16, O::peak, 350, 4, 8},
        {16, O::peak, 800, 5, 6},
        {16, O::peak, 1600, 6, 4},
        {16, O::lowPass, 6000, q, 1},
        {16, O::noiseTail, 1, 0.04, 0.08, 3000},

        {17, O::highPass, 60, q, 1},
        {17, O::lowPass, 800, q, 2},

        {18, O::highPass, 100, 1.1, 1},
        {18, O::peak, 2500, 1.5, 5},
        {18, O::peak, 6500, 2, -6},
        {18, O::lowPass, 5000, q, 1},
        {18, O::lowPass, 5200, q, 1},
        {18, O::reflections, 4, 2, 0.04},

        {19, O::highPass, 90, q, 1},
        {19, O::peak, 130, 1, -3},
        {19, O::peak, 3500, 1.2, 5},
        {19, O::lowPass, 6500, q, 2},
        {19, O::echo, 0.07, 0.6},
        {19, O::echo, 1.1, -0.3},

        {20, O::highPass, 75, 0.9, 1},
        {20, O::peak, 105, 1.2, 4},
        {20, O::peak, 1500, 1.5, 4},
        {20, O::peak, 2800, 2, 5},
        {20, O::lowPass, 4500, q, 2},
        {20, O::reflections, 5, 3, 0.05},

        {21, O::highPass, 85, 1.2, 1},
        {21, O::peak, 90, 1.5, 4},
        {21, O::peak, 500, 0.8, -5},
        {21, O::peak, 3000, 1, 3},
        {21, O::peak, 5000, 2, 3},
        {21, O::lowPass, 5500, q, 2},

        {22, O::highPass, 70, q, 1},
        {22, O::peak, 110, 1.2, 5},
        {22, O::peak, 2200, 1, 2},
        {22, O::highShelf, 2000, 0.707, -8},
        {22, O::lowPass, 4200, q, 2},

        {23, O::highPass, 110, 0.8, 1},
        {23, O::peak, 800, 1.5, 5},
        {23, O::peak, 2500, 2, 3},
        {23, O::lowPass, 5000, q, 2},
        {23, O::echo, 0.7, -0.25},

        {24, O::highPass, 80, 0.8, 1},
        {24, O::peak, 120, 1, 2},
        {24, O::peak, 1200, 0.8, 1.5},
        {24, O::peak, 3000, 1.2, 4},
        {24, O::lowPass, 6000, 0.6, 1},

        {25, O::highPass, 45, 1, 1},
        {25, O::peak, 70, 1, 3},
        {25, O::peak, 600, 1.4, 5},
        {25, O::lowPass, 3000, q, 2},

        {26, O::highPass, 45, 1, 1},
        {26, O::peak, 80, 1, 6},
        {26, O::peak, 600, 1.4, 4},
        {26, O::lowPass, 3000, q, 2},
        {26, O::echo, 0.25, 0.7},

        {27, O::highPass, 500, q, 2},
        {27, O::peak, 1500, 1, 4},
        {27, O::peak, 2800, 3, 3},
        {27, O::lowPass, 6000, q, 2},
        {27, O::echo, 0.7, 0.35},

        {28, O::ring, 1600, 6, 0.03},
        {28, O::ring, 3100, 4, 0.02},
        {28, O::highPass, 600, q, 2},
        {28, O::peak, 1600, 4, 9},
        {28, O::lowPass, 2800, q, 2},

        {29, O::ring, 120, 30, 0.02},
        {29, O::highPass, 60, q, 1},
        {29, O::peak, 120, 3, 9},
        {29, O::peak, 400, 2, -10},
        {29, O::lowPass, 3500, q, 2},
    };

    // The drand48 recurrence; u uses the top 32 of the 48 state bits.
    struct CabRandom
    {
        std::uint64_t state = 0;

        // The product may wrap at 64 bits without harm, because the mask keeps only the low 48
        // bits and those are unaffected by the wrap.
        void step() noexcept { state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1ull); }

        // Advances first, then scales the upper 32 bits by 2^-32, so the result lies in [0, 1) and
        // never reaches 1.
        double uniform() noexcept
        {
            step();
            return (double) (state >> 16) * (1.0 / 4294967296.0);
        }

        // Reads one bit of the current state and does not advance, so callers step() first;
        // otherwise the sign would be tied to the number drawn just before.
        double sign() const noexcept { return ((state >> 46) & 1ull) != 0 ? 1.0 : -1.0; }
    };

    // Coefficients already divided by a0, which is why a0 is not kept. The defaults pass the
    // signal unchanged.
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // Second-order section by bilinear-transform formulas: type 0 is low-pass, 1 high-pass, 2
    // peak, and any other value a high shelf. Q must not be zero. The gain matters only to the
    // peak and the shelf.
    Biquad designCabBiquad (int type, double f, double Q, double gainDb) noexcept
    {
        // The upper limit is 0.45 times the rate, which keeps w below pi, where sin (w) and with
        // it alpha would vanish.
        const double w = 2.0 * pi * std::clamp (f, 10.0, 43200.0) / rate;
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * Q);
        // The divisor is 40 because A is the square root of the linear gain: the peak multiplies
        // by A above and divides by A below, giving A * A at the centre. For 6 dB, A is about
        // 1.413 and the centre gain about 1.995. Equal boost and cut are therefore exact inverses.
        const double A = std::pow (10.0, gainDb / 40.0);

        double b0, b1, b2, a0, a1, a2;
        switch (type)
        {
            case 0:
                b0 = (1.0 - cw) * 0.5;
                b1 = 1.0 - cw;
                b2 = (1.0 - cw) * 0.5;
                a0 = 1.0 + alpha;
                a1 = -2.0 * cw;
                a2 = 1.0 - alpha;
                break;
            case 1:
                b0 = (1.0 + cw) * 0.5;
                b1 = -(1.0 + cw);
                b2 = (1.0 + cw) * 0.5;
                a0 = 1.0 + alpha;
                a1 = -2.0 * cw;
                a2 = 1.0 - alpha;
                break;
            case 2:
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * cw;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a1 = -2.0 * cw;
                a2 = 1.0 - alpha / A;
                break;
            default:
            {
                const double sa = 2.0 * std::sqrt (A) * alpha;
                b0 = A * ((A + 1.0) + (A - 1.0) * cw + sa);
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
                b2 = A * ((A + 1.0) + (A - 1.0) * cw - sa);
                a0 = (A + 1.0) - (A - 1.0) * cw + sa;
                a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
                a2 = (A + 1.0) - (A - 1.0) * cw - sa;
                break;
            }
        }
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }

    // Transposed direct form II, in place and from zero state. The length stays fixed, so whatever
    // would still ring past the end of the vector is cut off.
    void applyBiquad (std::vector<double>& x, const Biquad& c) noexcept
    {
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : x)
        {
            const double in = v;
            const double y = c.b0 * in + s1;
            s1 = c.b1 * in - c.a1 * y + s2;
            s2 = c.b2 * in - c.a2 * y;
            v = y;
        }
    }

    void cabLowPass (std::vector<double>& x, double f, double Q) noexcept
    {
        applyBiquad (x, designCabBiquad (0, f, Q, 0.0));
    }

    void cabHighPass (std::vector<double>& x, double f, double Q) noexcept
    {
        applyBiquad (x, designCabBiquad (1, f, Q, 0.0));
    }

    void cabPeak (std::vector<double>& x, double f, double Q, double gainDb) noexcept
    {
        applyBiquad (x, designCabBiquad (2, f, Q, gainDb));
    }

    void cabHighShelf (std::vector<double>& x, double f, double Q, double gainDb) noexcept
    {
        // Type 4 reaches the default branch of designCabBiquad, the high shelf.
        applyBiquad (x, designCabBiquad (4, f, Q, gainDb));
    }

    // Adds one delayed copy of the signal. The delay is cut to whole samples: 0.9 ms is 86.4 and
    // becomes 86. An empty vector returns at the size check, so size() - 1 below cannot wrap.
    void addEcho (std::vector<double>& x, double ms, double g) noexcept
    {
        const auto delay = (std::size_t) (ms * 0.001 * rate);
        if (delay >= x.size())
            return;
        // Runs from the end so that x[i - delay] is still the unmodified input; running forwards
        // would feed echoes back into themselves and give a whole train. The break at 0 matters
        // for a zero delay, where the unsigned index would wrap instead of ending the loop.
        for (std::size_t i = x.size() - 1; i >= delay; --i)
        {
            x[i] += g * x[i - delay];
            if (i == 0)
                break;
        }
    }

    // The sine starts at phase zero, so sample 0 is untouched. The level falls to 1/e after
    // decayMs, for example after 1728 samples for 18 ms.
    void addRing (std::vector<double>& x, double f, double decayMs, double level) noexcept
    {
        const double decaySamples = decayMs * 0.001 * rate;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += level * std::sin (2.0 * pi * f * (double) i / rate) * std::exp (-(double) i / decaySamples);
    }

    // Scatters single samples, not copies of the signal, scaled by the first sample as it stands
    // now; filters earlier in the recipe therefore change the level of the reflections.
    void addReflections (std::vector<double>& x, CabRandom& random, int count, double windowMs, double level) noexcept
    {
        if (x.empty())
            return;
        const double window = windowMs * 0.001 * rate;
        const double x0 = x[0];
        for (int r = 0; r < count; ++r)
        {
            // At least 1, so the direct sample is never hit. A 6 ms window is 576 samples, giving
            // positions 1 to 576, and the envelope below falls to about 5 % at the far end.
            const auto t = (std::size_t) (1.0 + std::trunc (random.uniform() * window));
            if (t < x.size())
            {
                // A fresh state for the sign, drawn only when the position fits: the vector length
                // can therefore shift all later draws.
                random.step();
                x[t] += std::exp (-3.0 * (double) t / window) * x0 * level * random.sign();
            }
        }
    }

    void addNoiseTail (std::vector<double>& x, CabRandom& random, double startMs, double decaySeconds, double level,
                       double lowPassHz)
    {
        const auto start = (std::size_t) (startMs * 0.001 * rate);
        std::vector<double> tail (x.size(), 0.0);
        // ln (1000) spread over decaySeconds gives -60 dB at that time: with 0.45 s the envelope
        // is 0.001 after 43200 samples.
        const double decay = std::log (1000.0) / (decaySeconds * rate);
        for (std::size_t i = start; i < x.size(); ++i)
            tail[i] = std::exp (-(double) (i - start) * decay) * (2.0 * random.uniform() - 1.0);
        // The noise is filtered in its own vector, so the low-pass does not touch the response it
        // is added to.
        cabLowPass (tail, lowPassHz, 0.707);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += level * tail[i];
    }

    // A dispersive allpass chain repeated every 35 ms with a falling level.
    void applySpring (std::vector<double>& x)
    {
        // The spring is built from its own impulse and x is overwritten below, so this has to be
        // the first step of a recipe; anything applied before it would be lost.
        std::vector<double> chirp (x.size(), 0.0);
        if (chirp.empty())
            return;
        chirp[0] = 1.0;
        constexpr double a = 0.62;
        // Each pass leaves the magnitude flat but delays low frequencies more: (1 + a) / (1 - a),
        // about 4.3 samples near DC, against about 0.23 near the top. Sixty passes stretch this to
        // roughly 256 against 14 samples, so the highs arrive first.
        for (int pass = 0; pass < 60; ++pass)
        {
            double previousIn = 0.0, previousOut = 0.0;
            for (auto& v : chirp)
            {
                const double in = v;
                const double out = -a * in + previousIn + a * previousOut;
                previousIn = in;
                previousOut = out;
                v = out;
            }
        }

        std::fill (x.begin(), x.end(), 0.0);
        constexpr std::size_t spacing = 3360;
        double level = 1.0;
        // The allpass coefficient also serves as the level ratio between repeats, so changing a
        // alters both the chirp and the decay. Copies overlap and are cut at the end of the
        // vector.
        for (std::size_t start = 0; start < x.size(); start += spacing, level *= a)
            for (std::size_t i = start; i < x.size(); ++i)
                x[i] += level * chirp[i - start];
    }

    // Adds 24 bare impulses 18 ms apart, from 0.473 down to about 0.015. They do not copy x, so
    // they stand for echoes of the direct sound only while x is still a unit impulse; later steps
    // then shape them all alike.
    void applyFlutter (std::vector<double>& x) noexcept
    {
        double level = 0.55;
        for (int k = 1; k <= 24; ++k)
        {
            level *= 0.86;
            const auto i = (std::size_t) ((double) k * 0.018 * rate);
            if (i < x.size())
                x[i] += level;
        }
    }

    void repeat (int times, auto&& step)
    {
        for (int i = 0; i < times; ++i)
            step();
    }

    // Applies every row of the cabinet in table order. Order counts: rings and reflections are
    // coloured only by the filters after them, and the random steps share one state. A cabinet
    // without rows, such as 0, keeps its input unchanged.
    void voiceCabinet (std::vector<double>& x, CabRandom& random, int cabinet)
    {
        for (const auto& s : cabinetRecipes)
        {
            if (s.cabinet != cabinet)
                continue;
            switch (s.op)
            {
                case O::highPass:
                    repeat ((int) s.c, [&] { cabHighPass (x, s.a, s.b); });
                    break;
                case O::lowPass:
                    repeat ((int) s.c, [&] { cabLowPass (x, s.a, s.b); });
                    break;
                case O::peak:
                    cabPeak (x, s.a, s.b, s.c);
                    break;
                case O::highShelf:
                    cabHighShelf (x, s.a, s.b, s.c);
                    break;
                case O::echo:
                    addEcho (x, s.a, s.b);
                    break;
                case O::reflections:
                    addReflections (x, random, (int) s.a, s.b, s.c);
                    break;
                case O::ring:
                    addRing (x, s.a, s.b, s.c);
                    break;
                case O::noiseTail:
                    addNoiseTail (x, random, s.a, s.b, s.c, s.d);
                    break;
                case O::spring:
                    applySpring (x);
                    break;
                case O::flutter:
                    applyFlutter (x);
                    break;
            }
        }
    }

    // The shortest length is 4320, so the first sample always exists.
    std::vector<double> unitImpulse (int cabinet)
    {
        std::vector<double> x ((std::size_t) cabinetIrLength (cabinet), 0.0);
        x[0] = 1.0;
        return x;
    }

    // Averages seven points over a twelfth of an octave, for 1000 Hz from about 971.5 to 1029.3
    // Hz, so that one narrow ripple does not decide the level.
    double meanPowerAround (const std::vector<double>& x, double centreHz)
    {
        double sum = 0.0;
        for (int i = 0; i < 7; ++i)
            sum += cabPowerAt (x, centreHz * std::pow (2.0, -1.0 / 24.0) * std::pow (2.0, i / 72.0));
        return sum / 7.0;
    }

    juce::AudioBuffer<float> toBuffer (const std::vector<double>& v, double scale)
    {
        juce::AudioBuffer<float> out (1, (int) v.size());
        auto* d = out.getWritePointer (0);
        for (std::size_t i = 0; i < v.size(); ++i)
            d[i] = (float) (v[i] * scale);
        return out;
    }
} // namespace

// Does not clamp: numbers outside the table give nullptr. The pointer refers to the constant table
// and stays valid.
const CabinetModel* getCabinetModel (int cabinet) noexcept
{
    for (const auto& m : cabinetModels)
        if (m.cabinet == cabinet)
            return &m;
    return nullptr;
}

// 1.2 s, 0.6 s and 1.6 s for the three long responses, and 45 ms for the rest.
int cabinetIrLength (int cabinet) noexcept
{
    switch (std::clamp (cabinet, 0, numCabinets - 1))
    {
        case 13:
            return 115200;
        case 14:
            return 57600;
        case 15:
            return 153600;
        default:
            return 4320;
    }
}

// One pass over the vector per frequency, which need not fall on a transform bin. The closing
// expression yields the squared magnitude without complex numbers; a unit impulse gives 1 at every
// frequency.
double cabPowerAt (const std::vector<double>& x, double hz) noexcept
{
    const double coefficient = 2.0 * std::cos (2.0 * pi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (const double v : x)
    {
        const double s = v + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

double cabRmsMagnitude (const std::vector<double>& x) noexcept
{
    double sum = 0.0;
    for (int k = 0; k < 192; ++k)
        sum += cabPowerAt (x, 80.0 * std::pow (100.0, k / 191.0));
    return std::sqrt (sum / 192.0);
}

// 30 and 31 have no recipe rows of their own, so they take the modelled path here too.
std::vector<double> synthesizeCabinetIr (int cabinet)
{
    cabinet = std::clamp (cabinet, 0, numCabinets - 1);
    if (cabinet == 30 || cabinet == 31)
        return synthesizeModelledCabinetIr (cabinet);

    auto x = unitImpulse (cabinet);
    CabRandom random{(std::uint64_t) cabinet + 1000u};
    voiceCabinet (x, random, cabinet);
    return x;
}

std::vector<double> synthesizeModelledCabinetIr (int cabinet)
{
    cabinet = std::clamp (cabinet, 0, numCabinets - 1);
    const auto* model = getCabinetModel (cabinet);
    if (model == nullptr)
        return synthesizeCabinetIr (cabinet);

    // The length and the recipe come from the base cabinet, while the tail and breakup seeds use
    // the cabinet's own number: 30 and 4 share a voicing but differ in their noise and peaks.
    const int base = model->baseCabinet;
    auto x = unitImpulse (base);
    CabRandom random{(std::uint64_t) cabinet + 5000u};
    // Added before the voicing, so the base cabinet's filters shape the tail together with the
    // impulse.
    addNoiseTail (x, random, 0.4, model->tailSeconds, model->tailLevel, 7000.0);

    std::vector<double> horn;
    // Copied before the voicing, since the cabinet's low-pass would remove the band the horn is
    // meant to supply.
    if (model->hornMix > 0.0)
        horn = x;

    // The same seed as in synthesizeCabinetIr, so random voicing steps repeat the draws of the
    // plain base cabinet however many the tail has used.
    random.state = (std::uint64_t) base + 1000u;
    voiceCabinet (x, random, base);

    if (!horn.empty())
    {
        cabHighPass (horn, 3000.0, defaultQ);
        cabHighPass (horn, 3000.0, defaultQ);
        cabLowPass (horn, 9000.0, defaultQ);
        cabPeak (horn, 4500.0, 1.2, 3.0);
        // The horn comes in 14 samples late, about 0.15 ms. Both vectors have the same length, so
        // the index stays in range.
        for (std::size_t i = 14; i < x.size(); ++i)
            x[i] += horn[i - 14] * model->hornMix;
    }

    // Cone breakup: twelve narrow peaks and dips of alternating sign spread over the breakup band.
    random.state = (std::uint64_t) cabinet + 7000u;
    // sign() does not advance, so without this step the first sign would come straight from the
    // seed.
    random.step();
    double sign = random.sign();
    for (int k = 0; k < 12; ++k)
    {
        // Separate statements fix the order of the draws; inside one call's arguments it would be
        // unspecified.
        const double u1 = random.uniform();
        const double u2 = random.uniform();
        const double u3 = random.uniform();
        // The band is split into twelve equal slots on a log scale and each peak stays within the
        // middle 60 % of its slot, so neighbours never swap. With 1300 to 6500 Hz, k = 0 and u1 =
        // 0.5 the result is about 1390 Hz.
        const double f = model->breakupLowHz *
                         std::pow (model->breakupHighHz / model->breakupLowHz, ((u1 - 0.5) * 0.6 + k + 0.5) / 12.0);
        cabPeak (x, f, 6.0 + 4.0 * u3, model->breakupDepthDb * sign * (0.67 + 0.33 * u2));
        sign = -sign;
    }

    // Bring the body resonance up to its level above 1 kHz; the second pass corrects the first.
    for (int pass = 0; pass < 2; ++pass)
    {
        const double ref = meanPowerAround (x, 1000.0);
        const double res = meanPowerAround (x, model->resonanceHz);
        // The missing boost in dB: with a target of 9 and a measured 3 above the reference, need
        // is 6. The small constant keeps the logarithm finite at zero power.
        const double need = model->resonanceDb - (10.0 * std::log10 (res + 1e-30) - 10.0 * std::log10 (ref + 1e-30));
        // Only ever boosts, by at most 24 dB a pass; a resonance already at or above its target is
        // left alone, and so is a shortfall of 0.05 dB or less.
        if (need >= 0.0 && std::min (24.0, need) > 0.05)
            cabPeak (x, model->resonanceHz, model->resonanceQ, std::min (24.0, need));
    }

    // A half-cosine over the last 4 ms: i = 1 is the sample at size - 384, i = 192 is halved, and
    // i = 384 brings the last sample to zero, so the cut-off tail ends without a step.
    constexpr int fadeLength = 384;
    const auto size = x.size();
    for (int i = 1; i <= fadeLength && (std::size_t) i <= size; ++i)
        x[size - (std::size_t) (fadeLength + 1 - i)] *= 0.5 + 0.5 * std::cos (i * pi / fadeLength);

    return x;
}

juce::AudioBuffer<float> buildCabinetIr (int cabinet, bool rmsNormalised)
{
    const auto v = synthesizeCabinetIr (cabinet);
    double norm;
    if (rmsNormalised)
    {
        norm = cabRmsMagnitude (v);
    }
    else
    {
        double energy = 0.0;
        for (const double s : v)
            energy += s * s;
        norm = std::sqrt (energy);
    }
    // A silent response keeps scale 1 instead of dividing by zero.
    const double scale = norm > 0.0 ? (rmsNormalised ? 1.3 : 1.0) / norm : 1.0;
    return toBuffer (v, scale);
}

juce::AudioBuffer<float> buildCabinetIrBalanced (int cabinet)
{
    const auto v = synthesizeModelledCabinetIr (cabinet);
    double norm;
    // Clamped as in the synthesis, so that the scaling matches the response: 40 is synthesised as
    // 31 and must find that row too.
    if (getCabinetModel (std::clamp (cabinet, 0, numCabinets - 1)) != nullptr)
    {
        double sum = 0.0;
        for (int k = 0; k < 256; ++k)
            sum += cabPowerAt (v, 20.0 * std::pow (1000.0, k / 255.0));
        norm = std::sqrt (sum / 256.0);
    }
    else
    {
        // Dividing by 1.3 here makes the final scale 1.3 / RMS, the same as in buildCabinetIr.
        norm = cabRmsMagnitude (v) / 1.3;
    }
    return toBuffer (v, norm > 0.0 ? 1.0 / norm : 1.0);
}

} // namespace kolvaray
