/*
 * Runs two CircuitStage channels through one distortion algorithm, in place on two float buffers,
 * with the left channel in the low and the right in the high lane of SSE2 doubles. A block enters
 * at processPairs, which picks a path by algorithm. The lane paths first check that both stages
 * have the same form and that the input and the tested state are finite; otherwise the stages are
 * stepped by their one-channel methods. State is copied into lane variables before a loop and
 * written back after it, partly by destructors, so the copied members of the stages are stale in
 * between.
 */
#include "ShaperCircuit.h"
#include "dsp/base/DspMath.h"
#include "dsp/base/SimdLanes.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

#if defined(__SSE2__)
namespace
{
    // The left channel in the low lane. Every helper repeats the scalar operation per lane; std::min (a, b) and
    // std::max (a, b) are _mm_min_pd (b, a) and _mm_max_pd (b, a), NaN and signed zeros included.
    __m128d select (__m128d mask, __m128d ifSet, __m128d ifClear) noexcept
    {
        // The mask must come from a comparison, so that a lane is either all ones or all zeros; a
        // partial mask would mix the bits of two doubles.
        return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, ifClear));
    }

    __m128d follow (__m128d envelope, __m128d input, __m128d attackPole, __m128d releasePole) noexcept
    {
        // The pole is picked per lane, so one channel can be in attack while the other releases.
        // Equal input and envelope take the release pole, which makes no difference beyond
        // rounding.
        const __m128d q = select (_mm_cmpgt_pd (input, envelope), attackPole, releasePole);
        // One-pole smoothing with weight q on the old envelope: from envelope 0.2 and input 1.0
        // with an attack pole of 0.9, the result is 0.18 + 0.1 = 0.28. A pole nearer 1 follows
        // more slowly.
        return _mm_add_pd (_mm_mul_pd (q, envelope), _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (1.0), q), input));
    }

    // AntiAliasSlot::process of two slots, the curve's calls one lane at a time and the rest side by side.
    struct SlotPair
    {
        // The two references are filled by the braces and the members below them by their own
        // initialisers, which read low and high, so the references must stay declared first.
        AntiAliasSlot& low;
        AntiAliasSlot& high;
        __m128d previousInput = pairOf (low.previousInput, high.previousInput);
        __m128d previousIntegral = pairOf (low.previousIntegral, high.previousIntegral);

        ~SlotPair()
        {
            // Leaving the scope is what hands the memories back to the slots. Until then the slots
            // hold the values from construction, and a copy of this object would write back a
            // second time.
            storePair (previousInput, low.previousInput, high.previousInput);
            storePair (previousIntegral, low.previousIntegral, high.previousIntegral);
        }

        // Each curve has value and integral, as TubeCurve does.
        template <typename LowCurve, typename HighCurve>
        __m128d process (__m128d x, const LowCurve& lowCurve, const HighCurve& highCurve) noexcept
        {
            // First-order antiderivative anti-aliasing: the output is the mean of the curve
            // between the previous and the present input, (F(x) - F(previous)) / (x - previous). A
            // step from 0.3 to 0.5 gives (F(0.5) - F(0.3)) / 0.2.
            const __m128d fx = pairOf (lowCurve.integral (firstOf (x)), highCurve.integral (secondOf (x)));
            const __m128d dx = _mm_sub_pd (x, previousInput);
            __m128d y = _mm_div_pd (_mm_sub_pd (fx, previousIntegral), dx);
            // Bit 0 is the left lane and bit 1 the right. The division above has already run for
            // both lanes, so a lane with dx = 0 holds an infinity or NaN at this point, which the
            // branch below replaces.
            const int near = _mm_movemask_pd (_mm_cmple_pd (absOf (dx), _mm_set1_pd (1e-6)));

            if (near != 0)
            {
                // When the inputs lie within 1e-6 of each other the difference of integrals loses
                // its digits, so the curve itself is taken at the midpoint, the limit of the
                // quotient. The other lane keeps its quotient when its own step is large enough.
                const __m128d mid = _mm_mul_pd (_mm_add_pd (x, previousInput), _mm_set1_pd (0.5));
                y = pairOf ((near & 1) != 0 ? lowCurve.value (firstOf (mid)) : firstOf (y),
                            (near & 2) != 0 ? highCurve.value (secondOf (mid)) : secondOf (y));
            }

            // These are updated last because both the quotient and the midpoint read the old
            // input. Keeping fx means the integral is evaluated once per step and lane.
            previousInput = x;
            previousIntegral = fx;
            return y;
        }
    };

    // The antiderivative of the stored input, re-derived after a change of curve, is the same value whether
    // taken now or at the first step.
    template <typename Curve> void rederive (AntiAliasSlot& slot, const Curve& curve) noexcept
    {
        // This has to run before a SlotPair or CurvePair is built on the slot, because those copy
        // previousIntegral at construction and would write the old curve's value back over the new
        // one.
        if (slot.valid == 0)
        {
            slot.previousIntegral = curve.integral (slot.previousInput);
            slot.valid = 1;
        }
    }

    struct SectionPair
    {
        FirstOrderSection& low;
        FirstOrderSection& high;
        // The coefficients are read once, at construction, so a change made to the sections while
        // this object lives has no effect on it.
        const __m128d b0 = pairOf (low.b0, high.b0), b1 = pairOf (low.b1, high.b1), a1 = pairOf (low.a1, high.a1);
        __m128d state = pairOf (low.state, high.state);

        ~SectionPair() { storePair (state, low.state, high.state); }

        __m128d process (__m128d x) noexcept
        {
            // Transposed direct form: one state per channel carries what the next sample needs.
            // The state must be read for y before it is replaced, and its new value uses the
            // present y, so the two lines cannot be swapped.
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), state);
            state = _mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y));
            return y;
        }
    };

    struct BiquadPair
    {
        TapeBiquad& low;
        TapeBiquad& high;
        const __m128d b0 = pairOf (low.b0, high.b0), b1 = pairOf (low.b1, high.b1), b2 = pairOf (low.b2, high.b2);
        const __m128d a1 = pairOf (low.a1, high.a1), a2 = pairOf (low.a2, high.a2);
        __m128d s1 = pairOf (low.s1, high.s1), s2 = pairOf (low.s2, high.s2);

        ~BiquadPair()
        {
            // Also runs for a filter that was built but not processed; the loaded values then go
            // back unchanged, so callers may build filters that their loop skips.
            storePair (s1, low.s1, high.s1);
            storePair (s2, low.s2, high.s2);
        }

        __m128d process (__m128d x) noexcept
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
            // s1 takes in the old s2, so it has to be updated before s2 is overwritten on the next
            // line.
            s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
            s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return y;
        }
    };

    // transformerStep of two cores; std::clamp (v, lo, hi) is _mm_min_pd (hi, _mm_max_pd (lo, v)) while lo <= hi.
    struct TransformerPair
    {
        TransformerCore& low;
        TransformerCore& high;
        // leakPole, inputScale and saturation come straight from the two cores; process divides by
        // the last two, so neither may be zero.
        const __m128d leakPole = pairOf (low.leakPole, high.leakPole);
        const __m128d inputScale = pairOf (low.inputScale, high.inputScale);
        const __m128d saturation = pairOf (low.saturation, high.saturation);
        const __m128d backlash = pairOf (low.backlash, high.backlash);
        const __m128d bias = pairOf (low.bias, high.bias);
        const __m128d biasOutput = pairOf (low.biasOutput, high.biasOutput);
        __m128d flux = pairOf (low.flux, high.flux);
        __m128d play = pairOf (low.play, high.play);
        __m128d previousOutput = pairOf (low.previousOutput, high.previousOutput);

        ~TransformerPair()
        {
            storePair (flux, low.flux, high.flux);
            storePair (play, low.play, high.play);
            storePair (previousOutput, low.previousOutput, high.previousOutput);
        }

        __m128d process (__m128d x) noexcept
        {
            // A leaky sum of the scaled input. The curve works on this flux and not on the signal,
            // so at equal level low frequencies, which build up more flux, are bent harder.
            flux = _mm_add_pd (_mm_mul_pd (leakPole, flux), _mm_mul_pd (inputScale, x));
            const __m128d u = _mm_div_pd (_mm_add_pd (flux, bias), saturation);
            // The hyperbolic tangent is taken through std::tanh one lane at a time, the same call
            // as in scalar code; the arithmetic around it runs in both lanes together.
            const __m128d t = pairOf (std::tanh (firstOf (u)), std::tanh (secondOf (u)));
            // s is the distance of the saturated curve from the straight line, with the curve's
            // constant offset removed by biasOutput. It is near zero while the core is close to
            // linear.
            const __m128d s = _mm_sub_pd (_mm_sub_pd (_mm_mul_pd (saturation, t), biasOutput), flux);
            // Play moves only when s pushes it to the edge of a band of width 2 * backlash, which
            // makes the result depend on the direction of travel. With backlash 0.1 and play 0, s
            // = 0.05 leaves it at 0 and s = 0.3 drags it to 0.2. A backlash of 0 makes play equal
            // to s.
            play = _mm_min_pd (_mm_add_pd (s, backlash), _mm_max_pd (_mm_sub_pd (s, backlash), play));
            const __m128d m = _mm_add_pd (play, flux);
            // Undoes the leaky sum of the first line. If m were equal to flux, the difference flux
            // - leakPole * previous flux would be inputScale * x, and y would be x again.
            const __m128d y = _mm_div_pd (_mm_sub_pd (m, _mm_mul_pd (leakPole, previousOutput)), inputScale);
            // The memory holds m, before the inverse filter, and not the returned y.
            previousOutput = m;
            return y;
        }
    };

    // The fixed curves of TRANSFORMER IRON and TAPE 15 IPS, the same expressions as their one-channel forms.
    struct IronClip
    {
        // value and integral must be given the same two parameters, since the slot divides
        // differences of one and falls back on the other; unequal ones would make the output jump
        // between the two branches.
        double value (double u) const noexcept { return ShaperCurves::mixClip (u, 0.85, 0.6); }
        double integral (double u) const noexcept { return ShaperCurves::mixClipIntegral (u, 0.85, 0.6); }
    };

    struct TapeTanh
    {
        double value (double u) const noexcept { return 0.9 * std::tanh (u / 0.9); }
        // The factor is 0.9 * 0.9 = 0.81: one 0.9 is the scale of the curve and the other comes
        // from integrating over u / 0.9. Differentiating gives 0.9 * tanh (u / 0.9) back.
        double integral (double u) const noexcept { return 0.81 * ShaperCurves::logcosh (u / 0.9); }
    };

    struct SoftKnee
    {
        double value (double u) const noexcept { return tapeSoftKnee (u); }
        double integral (double u) const noexcept { return tapeSoftKneeIntegral (u); }
    };

    bool finiteSection (const FirstOrderSection& s) noexcept
    {
        // The memory is tested and not the coefficients, since it is what a non-finite sample
        // would persist in.
        return std::isfinite (s.state);
    }

    bool finiteBiquad (const TapeBiquad& b) noexcept
    {
        return std::isfinite (b.s1) && std::isfinite (b.s2);
    }

    bool finiteCore (const TransformerCore& c) noexcept
    {
        return std::isfinite (c.flux) && std::isfinite (c.play) && std::isfinite (c.previousOutput);
    }

    bool allFinite (const float* x, int n) noexcept
    {
        // An empty block counts as finite, so callers test n > 0 for themselves.
        for (int i = 0; i < n; ++i)
            if (!std::isfinite (x[i]))
                return false;

        return true;
    }
} // namespace

// OversampledCurve::process of two curves of the same form: at twice the rate through the pair of
// resamplers (with the 3-tap correction when compensated) or with the 4-tap correction at the rate. The
// slots re-derive their memories before this is built.
struct CircuitStage::CurvePair
{
    // slot and halfband hold the curves' state for the life of this object. The slot writes itself
    // back when it is destroyed, while the histories and the resampler are stored by the
    // destructor below.
    OversampledCurve& low;
    OversampledCurve& high;
    SlotPair slot{low.memory, high.memory};
    HalfbandIirPair halfband{low.halfband, high.halfband};
    const __m128d droop1x = pairOf (low.droop1x, high.droop1x), droop2x = pairOf (low.droop2x, high.droop2x);
    __m128d history0 = pairOf (low.history[0], high.history[0]);
    __m128d history1 = pairOf (low.history[1], high.history[1]);
    __m128d history2 = pairOf (low.history[2], high.history[2]);
    // Both flags come from the low curve alone, so callers must have checked that the high curve
    // has the same ones; otherwise its lane would run in the wrong form.
    const bool oversample = low.oversample;
    const bool compensate = low.compensate;

    // Whether every memory outside the resampler holds a finite value.
    static bool finite (const OversampledCurve& c) noexcept
    {
        return std::isfinite (c.memory.previousInput) && std::isfinite (c.memory.previousIntegral) &&
               std::isfinite (c.history[0]) && std::isfinite (c.history[1]) && std::isfinite (c.history[2]);
    }

    ~CurvePair()
    {
        storePair (history0, low.history[0], high.history[0]);
        storePair (history1, low.history[1], high.history[1]);
        storePair (history2, low.history[2], high.history[2]);
        halfband.store (low.halfband, high.halfband);
    }

    template <typename LowCurve, typename HighCurve>
    __m128d process (__m128d x, const LowCurve& lowCurve, const HighCurve& highCurve) noexcept
    {
        if (!oversample)
        {
            const __m128d y = slot.process (x, lowCurve, highCurve);
            // The four taps are droop1x, 0.5 - droop1x, 0.5 - droop1x and droop1x over y,
            // history0, history1 and history2. They add up to 1, so a constant passes unchanged
            // whatever the droop; with droop1x = 0 this is the average of the two middle samples.
            // The taps are symmetric and centred 1.5 samples back.
            const __m128d out = _mm_add_pd (
                _mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (history0, history1)),
                _mm_mul_pd (droop1x, _mm_add_pd (_mm_sub_pd (y, history0), _mm_sub_pd (history2, history1))));
            // Shifted from the oldest to the newest; the reverse order would copy y into all
            // three.
            history2 = history1;
            history1 = history0;
            history0 = y;
            return out;
        }

        __m128d even, odd;
        halfband.up (x, even, odd);
        // The even half-sample comes before the odd one in time, and both the slot and the
        // correction carry memory from one to the next, so these two lines must keep their order.
        const __m128d shapedEven = corrected (slot.process (even, lowCurve, highCurve));
        const __m128d shapedOdd = corrected (slot.process (odd, lowCurve, highCurve));
        return halfband.down (shapedEven, shapedOdd);
    }

private:
    __m128d corrected (__m128d y) noexcept
    {
        if (!compensate)
            return y;

        // The taps are -droop2x, 1 + 2 * droop2x and -droop2x over y, history0 and history1. They
        // add up to 1, so a constant is untouched while fast changes are lifted for a positive
        // droop2x. The result lags by one sample of the doubled rate.
        const __m128d out = _mm_add_pd (
            history0, _mm_mul_pd (droop2x, _mm_add_pd (_mm_sub_pd (history0, y), _mm_sub_pd (history0, history1))));
        history1 = history0;
        history0 = y;
        return out;
    }
};
#endif

void CircuitStage::processTubePairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n,
                                     bool console) noexcept
{
    auto& a = left.tube;
    auto& b = right.tube;
    const auto& ka = a.constants;
    const auto& kb = b.constants;
    // The three switches are read from the left channel and steer both lanes, so the lane loop is
    // taken only when the right channel's switches agree.
    const bool shelfOn = ka.shelfFrequency > 0.0;
    const bool compressOn = ka.compressAmount > 0.0;
    const bool sagOn = ka.sagAmount > 0.0;
    int i = 0;

#if defined(__SSE2__)
    // Values may differ between the channels, but not the choice of steps. The loop below has no
    // 3-tap correction, so a curve that asks for compensation on either side sends the block to
    // the one-channel path.
    const bool sameForm = shelfOn == (kb.shelfFrequency > 0.0) && compressOn == (kb.compressAmount > 0.0) &&
                          sagOn == (kb.sagAmount > 0.0) && a.curve.oversample == b.curve.oversample &&
                          !a.curve.compensate && !b.curve.compensate;

    // Which of two NaNs a sum passes on is the compiler's choice of operand order, in the scalar code as in
    // the lanes. A non-finite input leaves the mean square non-finite until a reset, and from finite input and
    // state everything stays finite, so such blocks take each stage's own path and keep its NaNs.
    const auto finite = [] (const TubeState& t)
    {
        return std::isfinite (t.meanSquare) && std::isfinite (t.gridEnvelope) && std::isfinite (t.dcEstimate) &&
               std::isfinite (t.curve.memory.previousInput) && std::isfinite (t.curve.memory.previousIntegral);
    };

    // CONSOLE GLOW's DC blocker and transformer keep a non-finite value as the tube's memories do.
    const auto finiteConsole = [] (const CircuitStage& s)
    { return std::isfinite (s.consoleDcInput) && std::isfinite (s.consoleDcOutput) && finiteCore (s.consoleCore); };

    // n > 0 also guards the reads of l[0] and r[0] just below. The tests are made once per block
    // and not again inside the loop.
    if (sameForm && n > 0 && finite (a) && finite (b) && allFinite (l, n) && allFinite (r, n) &&
        (!console || (finiteConsole (left) && finiteConsole (right))))
    {
        // After a reset the first sample settles the resampler: each stage takes it on its own path.
        if (a.dcFirst || b.dcFirst)
        {
            // Both channels take the step even if just one of them needs it, so that they stay on
            // the same sample. It must come before the state is loaded below, or the loaded copies
            // would later overwrite what this step left behind. With n = 1 the loop then does
            // nothing and the stores put back what was loaded.
            l[0] = (float) (console ? left.processConsole (l[0]) : left.processTube (l[0]));
            r[0] = (float) (console ? right.processConsole (r[0]) : right.processTube (r[0]));
            i = 1;
        }

        // The antiderivative of the stored input, re-derived after a change of curve, is the same value
        // whether taken now or at the first step.
        for (auto* t : {&a, &b})
        {
            auto& memory = t->curve.memory;

            if (memory.valid == 0)
            {
                memory.previousIntegral = t->shape.integral (memory.previousInput);
                memory.valid = 1;
            }
        }

        const auto both = [] (double x, double y) { return pairOf (x, y); };
        const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
        const __m128d inputOffset = both (a.inputOffset, b.inputOffset);
        const __m128d shelfB0 = both (a.shelf.b0, b.shelf.b0), shelfB1 = both (a.shelf.b1, b.shelf.b1);
        const __m128d shelfA1 = both (a.shelf.a1, b.shelf.a1);
        const __m128d inputGain = both (ka.inputGain, kb.inputGain);
        const __m128d compressAttack = both (a.compressAttackPole, b.compressAttackPole);
        const __m128d compressRelease = both (a.compressReleasePole, b.compressReleasePole);
        const __m128d compressThreshold = both (ka.compressThreshold, kb.compressThreshold);
        const __m128d compressAmount = both (ka.compressAmount, kb.compressAmount);
        const __m128d levelCeiling = both (ka.levelCeiling, kb.levelCeiling);
        const __m128d meanSquareStep = both (left.meanSquareStep, right.meanSquareStep);
        const __m128d gridAttack = both (a.gridAttackPole, b.gridAttackPole);
        const __m128d gridRelease = both (a.gridReleasePole, b.gridReleasePole);
        const __m128d gridThreshold = both (ka.gridThreshold, kb.gridThreshold);
        const __m128d gridShift = both (ka.gridShift, kb.gridShift);
        const __m128d operatingPoint = both (a.operatingPoint, b.operatingPoint);
        const __m128d normaliser = both (a.normaliser, b.normaliser);
        const __m128d sagAttack = both (a.sagAttackPole, b.sagAttackPole);
        const __m128d sagRelease = both (a.sagReleasePole, b.sagReleasePole);
        const __m128d sagThreshold = both (ka.sagThreshold, kb.sagThreshold);
        const __m128d sagAmount = both (ka.sagAmount, kb.sagAmount);
        const __m128d droop1x = both (a.curve.droop1x, b.curve.droop1x);

        __m128d shelfState = both (a.shelf.state, b.shelf.state);
        __m128d compressEnvelope = both (a.compressEnvelope, b.compressEnvelope);
        __m128d meanSquare = both (a.meanSquare, b.meanSquare);
        __m128d gridEnvelope = both (a.gridEnvelope, b.gridEnvelope);
        __m128d sagEnvelope = both (a.sagEnvelope, b.sagEnvelope);
        __m128d previousInput = both (a.curve.memory.previousInput, b.curve.memory.previousInput);
        __m128d previousIntegral = both (a.curve.memory.previousIntegral, b.curve.memory.previousIntegral);
        __m128d history0 = both (a.curve.history[0], b.curve.history[0]);
        __m128d history1 = both (a.curve.history[1], b.curve.history[1]);
        __m128d history2 = both (a.curve.history[2], b.curve.history[2]);
        HalfbandIirPair halfband (a.curve.halfband, b.curve.halfband);
        const __m128d consoleDcPole = both (left.consoleDcPole, right.consoleDcPole);
        __m128d consoleDcInput = both (left.consoleDcInput, right.consoleDcInput);
        __m128d consoleDcOutput = both (left.consoleDcOutput, right.consoleDcOutput);
        // Built even when console is false; its destructor then writes the unchanged values back.
        TransformerPair consoleCore{left.consoleCore, right.consoleCore};

        // AntiAliasSlot::process per lane: the curve's integral with one vector call for both lanes, the rest side by
        // side.
        const auto antiAlias = [&] (__m128d x)
        {
            // Both channels go through their own shape, since the tube constants may differ from
            // left to right.
            const __m128d fx = pairOf (a.shape.integral (firstOf (x)), b.shape.integral (secondOf (x)));
            const __m128d dx = _mm_sub_pd (x, previousInput);
            __m128d y = _mm_div_pd (_mm_sub_pd (fx, previousIntegral), dx);
            const int near = _mm_movemask_pd (_mm_cmple_pd (absOf (dx), _mm_set1_pd (1e-6)));

            if (near != 0)
            {
                const __m128d mid = _mm_mul_pd (_mm_add_pd (x, previousInput), _mm_set1_pd (0.5));
                y = pairOf ((near & 1) != 0 ? a.shape.value (firstOf (mid)) : firstOf (y),
                            (near & 2) != 0 ? b.shape.value (secondOf (mid)) : secondOf (y));
            }

            previousInput = x;
            previousIntegral = fx;
            return y;
        };

        const bool oversample = a.curve.oversample;

        for (; i < n; ++i)
        {
            // Loads one float from each buffer, puts them side by side and widens them to double,
            // so neither buffer needs alignment. The offset is taken off before the shelf and the
            // gain.
            __m128d v =
                _mm_sub_pd (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i))), inputOffset);

            if (shelfOn)
            {
                // The same recursion as SectionPair::process, kept in local variables here, so
                // shelfState must be stored by hand after the loop.
                const __m128d y = _mm_add_pd (_mm_mul_pd (shelfB0, v), shelfState);
                shelfState = _mm_sub_pd (_mm_mul_pd (shelfB1, v), _mm_mul_pd (shelfA1, y));
                v = y;
            }

            v = _mm_mul_pd (v, inputGain);

            if (compressOn)
            {
                // The envelope follows the level before compression and the gain is derived from
                // it, so the control does not feed back on its own result.
                compressEnvelope = follow (compressEnvelope, absOf (v), compressAttack, compressRelease);
                const __m128d over = _mm_max_pd (zero, _mm_sub_pd (compressEnvelope, compressThreshold));
                // The divisor runs from 1 to 4, because the added part is capped at 3. With
                // threshold 0.5, amount 2 and an envelope of 1.0, over is 0.5 and v is halved; at
                // or below the threshold v is divided by 1.
                v = _mm_div_pd (v, _mm_add_pd (one, _mm_min_pd (_mm_set1_pd (3.0), _mm_mul_pd (over, compressAmount))));
            }

            // The ceiling limits what the grid and sag envelopes see, while the mean square below
            // is taken from the unlimited v.
            const __m128d level = _mm_min_pd (absOf (v), levelCeiling);
            meanSquare =
                _mm_add_pd (meanSquare, _mm_mul_pd (_mm_sub_pd (_mm_mul_pd (v, v), meanSquare), meanSquareStep));
            // The peak of a sine with this mean square: a sine of peak 1 has a mean square of 0.5,
            // which gives an amplitude of 1.
            __m128d amplitude = _mm_sqrt_pd (_mm_mul_pd (_mm_set1_pd (2.0), meanSquare));
            gridEnvelope = follow (gridEnvelope, level, gridAttack, gridRelease);
            // Holds the envelope to 1.25 times the sine peak, so a lone spike in a quiet passage
            // moves the bias little. With an envelope of 0.8 and a mean square of 0.02, the
            // amplitude is 0.2 and reach is 0.25.
            const __m128d reach = _mm_min_pd (gridEnvelope, _mm_mul_pd (_mm_set1_pd (1.25), amplitude));
            // Up to the threshold the shift is just the operating point; above it the bias moves
            // in proportion to the excess.
            __m128d shift = _mm_add_pd (_mm_mul_pd (_mm_max_pd (zero, _mm_sub_pd (reach, gridThreshold)), gridShift),
                                        operatingPoint);
            __m128d gain = normaliser;
            __m128d argument = _mm_add_pd (v, shift);

            if (sagOn)
            {
                sagEnvelope = follow (sagEnvelope, level, sagAttack, sagRelease);
                // The excess is held between 0 and 1, so headroom lies between 1 / (1 + sagAmount)
                // and 1 for a positive amount.
                const __m128d over = _mm_min_pd (one, _mm_max_pd (zero, _mm_sub_pd (sagEnvelope, sagThreshold)));
                const __m128d headroom = _mm_div_pd (one, _mm_add_pd (_mm_mul_pd (over, sagAmount), one));
                // The signal, the shift and the amplitude are divided by headroom and the output
                // gain is multiplied by it, so the curve saturates earlier while small signals
                // keep about their level. With over 0.5 and sagAmount 0.2, headroom is 1 / 1.1:
                // the curve is driven 1.1 times harder and its output scaled by about 0.909.
                shift = _mm_div_pd (shift, headroom);
                gain = _mm_mul_pd (headroom, normaliser);
                // shift has already been divided on the line before last, so here it is added as
                // it stands; dividing the sum would apply headroom to it twice.
                argument = _mm_add_pd (_mm_div_pd (v, headroom), shift);
                amplitude = _mm_div_pd (amplitude, headroom);
            }

            __m128d y0;

            if (oversample)
            {
                __m128d even, odd;
                halfband.up (argument, even, odd);
                const __m128d shapedEven = antiAlias (even);
                const __m128d shapedOdd = antiAlias (odd);
                y0 = halfband.down (shapedEven, shapedOdd);
            }
            else
            {
                const __m128d y = antiAlias (argument);
                // The 4-tap correction of CurvePair::process on local copies. These histories are
                // not advanced while oversampling, and go back as they were loaded.
                y0 = _mm_add_pd (
                    _mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (history0, history1)),
                    _mm_mul_pd (droop1x, _mm_add_pd (_mm_sub_pd (y, history0), _mm_sub_pd (history2, history1))));
                history2 = history1;
                history1 = history0;
                history0 = y;
            }

            // Takes the shift and amplitude after the sag division, on the scale the curve was
            // driven at, and its result is subtracted before the gain is applied. It is called on
            // the two tube states themselves, one channel at a time.
            const __m128d dc = pairOf (a.followDc (firstOf (shift), firstOf (amplitude)),
                                       b.followDc (secondOf (shift), secondOf (amplitude)));
            __m128d y = _mm_mul_pd (_mm_sub_pd (y0, dc), gain);

            if (console)
            {
                // A first-order DC blocker: the difference from the last input plus a decaying
                // share of the last output. A constant input gives a difference of 0, and the
                // output then dies away by the pole per sample. It sits before the transformer,
                // whose flux would otherwise build up on a constant.
                const __m128d d =
                    _mm_add_pd (_mm_sub_pd (y, consoleDcInput), _mm_mul_pd (consoleDcPole, consoleDcOutput));
                consoleDcInput = y;
                consoleDcOutput = d;
                y = consoleCore.process (d);
            }

            // After the conversion the two results are in the lowest two floats; the shuffle
            // brings the second one down so that it can be stored to the right buffer.
            const __m128 out = _mm_cvtpd_ps (y);
            _mm_store_ss (l + i, out);
            _mm_store_ss (r + i, _mm_shuffle_ps (out, out, 1));
        }

        storePair (shelfState, a.shelf.state, b.shelf.state);
        storePair (compressEnvelope, a.compressEnvelope, b.compressEnvelope);
        storePair (meanSquare, a.meanSquare, b.meanSquare);
        storePair (gridEnvelope, a.gridEnvelope, b.gridEnvelope);
        storePair (sagEnvelope, a.sagEnvelope, b.sagEnvelope);
        storePair (previousInput, a.curve.memory.previousInput, b.curve.memory.previousInput);
        storePair (previousIntegral, a.curve.memory.previousIntegral, b.curve.memory.previousIntegral);
        storePair (history0, a.curve.history[0], b.curve.history[0]);
        storePair (history1, a.curve.history[1], b.curve.history[1]);
        storePair (history2, a.curve.history[2], b.curve.history[2]);
        // The resampler needs this explicit store, as do the plain local variables around it,
        // while consoleCore writes itself back when it goes out of scope. A new piece of loop
        // state needs one or the other, or it is lost at the end of the block.
        halfband.store (a.curve.halfband, b.curve.halfband);
        storePair (consoleDcInput, left.consoleDcInput, right.consoleDcInput);
        storePair (consoleDcOutput, left.consoleDcOutput, right.consoleDcOutput);
        return;
    }
#endif

    // i is still 0 here, since it moves only inside the lane branch, which returns. The whole
    // block is therefore handled by the one-channel methods.
    for (; i < n; ++i)
    {
        if (console)
        {
            l[i] = (float) left.processConsole (l[i]);
            r[i] = (float) right.processConsole (r[i]);
        }
        else
        {
            l[i] = (float) left.processTube (l[i]);
            r[i] = (float) right.processTube (r[i]);
        }
    }
}

void CircuitStage::processCrushPairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept
{
    auto& fa = left.crushFilters;
    auto& fb = right.crushFilters;
    int i = 0;

#if defined(__SSE2__)
    // As for the tube: from finite input and state everything stays finite, and a non-finite value stays in
    // the envelope or the lowpass until a reset.
    const auto finite = [] (const CircuitStage& s)
    {
        return std::isfinite (s.crushEnvelope) && std::isfinite (s.crushLowpassState) &&
               std::isfinite (s.crushCurve.memory.previousInput) &&
               std::isfinite (s.crushCurve.memory.previousIntegral) && std::isfinite (s.crushFilters.lowpass2.state);
    };

    // The head count decides how often the shared loop runs, so it has to match. Compensation is
    // refused because this loop, like the tube's, does not contain the 3-tap correction.
    const bool sameForm = fa.headCount == fb.headCount && left.crushCurve.oversample == right.crushCurve.oversample &&
                          !left.crushCurve.compensate && !right.crushCurve.compensate;

    if (sameForm && n > 0 && finite (left) && finite (right) && allFinite (l, n) && allFinite (r, n))
    {
        // Done before slot is built further down, which copies the integral that this refreshes.
        rederive (left.crushCurve.memory, left.crushShape);
        rederive (right.crushCurve.memory, right.crushShape);

        const __m128d bias = pairOf (left.crushBias, right.crushBias);
        const __m128d squash = pairOf (left.crushSquash, right.crushSquash);
        const __m128d attack = pairOf (left.crushAttackPole, right.crushAttackPole);
        const __m128d release = pairOf (left.crushReleasePole, right.crushReleasePole);
        const __m128d rate = pairOf (left.rate, right.rate);
        const __m128d droop1x = pairOf (left.crushCurve.droop1x, right.crushCurve.droop1x);
        const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
        __m128d envelope = pairOf (left.crushEnvelope, right.crushEnvelope);
        __m128d lowpass = pairOf (left.crushLowpassState, right.crushLowpassState);
        auto* ha = left.crushCurve.history;
        auto* hb = right.crushCurve.history;
        __m128d history0 = pairOf (ha[0], hb[0]), history1 = pairOf (ha[1], hb[1]), history2 = pairOf (ha[2], hb[2]);
        // The section, biquad and slot pairs write their state back by themselves when the block
        // ends; envelope, lowpass, the histories and the resampler are stored by hand after the
        // loop.
        SectionPair record{fa.recordShelf, fb.recordShelf};
        SectionPair shelf{fa.playbackShelf, fb.playbackShelf};
        SectionPair lowpass1{fa.lowpass1, fb.lowpass1};
        SectionPair lowpass2{fa.lowpass2, fb.lowpass2};
        BiquadPair heads[3]{{fa.heads[0], fb.heads[0]}, {fa.heads[1], fb.heads[1]}, {fa.heads[2], fb.heads[2]}};
        // Keeps the index inside the three-element array. The three head pairs are loaded whatever
        // the count, and those beyond it are written back unchanged.
        const int headCount = std::min (fa.headCount, 3);
        SlotPair slot{left.crushCurve.memory, right.crushCurve.memory};
        HalfbandIirPair halfband (left.crushCurve.halfband, right.crushCurve.halfband);
        const bool oversample = left.crushCurve.oversample;

        for (; i < n; ++i)
        {
            // Each channel's own pad line: a fractional delay of its own buffer.
            const __m128d x =
                _mm_sub_pd (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i))), bias);
            const __m128d padded =
                pairOf (wowFlutterRead (left.padLine, firstOf (x)), wowFlutterRead (right.padLine, secondOf (x)));
            // The factor 1.6 drives the stages that follow harder and is divided out again at the
            // output.
            __m128d v = record.process (_mm_mul_pd (padded, _mm_set1_pd (1.6)));
            envelope = follow (envelope, absOf (v), attack, release);
            // Above an envelope of 0.9 the signal is divided by the square root of 1 + over *
            // squash. With an envelope of 1.9 and squash 3, over is 1 and the signal is halved;
            // below 0.9 the divisor is 1.
            const __m128d over = _mm_max_pd (zero, _mm_sub_pd (envelope, _mm_set1_pd (0.9)));
            v = _mm_div_pd (v, _mm_sqrt_pd (_mm_add_pd (one, _mm_mul_pd (over, squash))));
            // The full bias was taken off the raw input; this adds 0.3 of it just before the
            // curve, after the drive and the squash, so it is not scaled by either.
            const __m128d argument = _mm_add_pd (v, _mm_mul_pd (_mm_set1_pd (0.3), bias));
            __m128d y;

            if (oversample)
            {
                __m128d even, odd;
                halfband.up (argument, even, odd);
                // Even before odd, as the slot's memory runs from one half-sample to the next.
                const __m128d shapedEven = slot.process (even, left.crushShape, right.crushShape);
                const __m128d shapedOdd = slot.process (odd, left.crushShape, right.crushShape);
                y = halfband.down (shapedEven, shapedOdd);
            }
            else
            {
                const __m128d shaped = slot.process (argument, left.crushShape, right.crushShape);
                y = _mm_add_pd (
                    _mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (history0, history1)),
                    _mm_mul_pd (droop1x, _mm_add_pd (_mm_sub_pd (shaped, history0), _mm_sub_pd (history2, history1))));
                history2 = history1;
                history1 = history0;
                history0 = shaped;
            }

            // Runs from 1 for silence to 5.5 once the envelope reaches 1.5, and divides the 16000
            // Hz cutoff: loud passages are darkened down to about 2909 Hz.
            const __m128d reach =
                _mm_add_pd (_mm_mul_pd (_mm_set1_pd (3.0), _mm_min_pd (_mm_set1_pd (1.5), envelope)), one);
            const __m128d w = _mm_div_pd (_mm_set1_pd (twoPi * 16000.0), _mm_mul_pd (reach, rate));
            // One-pole lowpass whose step w / (w + 1) stays below 1 for a positive w, so it cannot
            // overshoot its input. At a rate of 48000 and reach 1, w is about 2.094 and the step
            // about 0.677; at reach 5.5 they are about 0.381 and 0.276.
            lowpass = _mm_add_pd (lowpass, _mm_mul_pd (_mm_div_pd (w, _mm_add_pd (w, one)), _mm_sub_pd (y, lowpass)));

            __m128d p = shelf.process (lowpass);

            for (int h = 0; h < headCount; ++h)
                p = heads[h].process (p);

            p = lowpass2.process (lowpass1.process (p));
            // Divides the drive of 1.6 out again and leaves a make-up gain of 1.05.
            const __m128 out = _mm_cvtpd_ps (_mm_div_pd (_mm_mul_pd (p, _mm_set1_pd (1.05)), _mm_set1_pd (1.6)));
            _mm_store_ss (l + i, out);
            _mm_store_ss (r + i, _mm_shuffle_ps (out, out, 1));
        }

        storePair (envelope, left.crushEnvelope, right.crushEnvelope);
        storePair (lowpass, left.crushLowpassState, right.crushLowpassState);
        storePair (history0, ha[0], hb[0]);
        storePair (history1, ha[1], hb[1]);
        storePair (history2, ha[2], hb[2]);
        // Must stay after the loop and before the return, since the resampler pair works on
        // copies.
        halfband.store (left.crushCurve.halfband, right.crushCurve.halfband);
        return;
    }
#endif

    for (; i < n; ++i)
    {
        l[i] = (float) left.processTapeCrush (l[i]);
        r[i] = (float) right.processTapeCrush (r[i]);
    }
}

void CircuitStage::processIronPairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept
{
    const bool softKnee = left.ironSoftKnee;
    // The peak filter belongs to the soft-knee form; without it the gain setting is ignored,
    // whatever its value.
    const bool peak = softKnee && left.ironPeakGainDb > 0.0;
    int i = 0;

#if defined(__SSE2__)
    // As for the tube: from finite input and state everything stays finite, and a non-finite value stays in
    // the transformer or the emphasis until a reset.
    const auto finite = [] (const CircuitStage& s)
    {
        return finiteCore (s.ironCore) && CurvePair::finite (s.ironCurve) && finiteBiquad (s.ironPeak) &&
               std::isfinite (s.ironPreviousIn) && std::isfinite (s.ironPreviousEmphasis) &&
               std::isfinite (s.ironPreviousOut);
    };

    // Unlike the tube and crush loops this one uses CurvePair, which can run the 3-tap correction,
    // so compensation may be on as long as both channels agree.
    const bool sameForm = softKnee == right.ironSoftKnee &&
                          peak == (right.ironSoftKnee && right.ironPeakGainDb > 0.0) &&
                          left.ironCurve.oversample == right.ironCurve.oversample &&
                          left.ironCurve.compensate == right.ironCurve.compensate;

    if (sameForm && n > 0 && finite (left) && finite (right) && allFinite (l, n) && allFinite (r, n))
    {
        // The loop is instantiated once per curve type, so the choice of curve is made once per
        // block and not per sample. Both channels share one shape object, which is why the
        // soft-knee flags must match.
        const auto run = [&] (const auto& shape)
        {
            rederive (left.ironCurve.memory, shape);
            rederive (right.ironCurve.memory, shape);

            const __m128d bias = pairOf (left.ironBias, right.ironBias);
            const __m128d scale = pairOf (left.ironScale, right.ironScale);
            const __m128d zeroPole = pairOf (left.ironZeroPole, right.ironZeroPole);
            const __m128d pole = pairOf (left.ironPole, right.ironPole);
            const __m128d emphasisPole = _mm_set1_pd (ironEmphasisPole);
            const __m128d emphasisScale = _mm_set1_pd (1.0 - ironEmphasisPole);
            __m128d previousIn = pairOf (left.ironPreviousIn, right.ironPreviousIn);
            __m128d previousEmphasis = pairOf (left.ironPreviousEmphasis, right.ironPreviousEmphasis);
            __m128d previousOut = pairOf (left.ironPreviousOut, right.ironPreviousOut);
            // These three write their state back when run returns. peakFilter is built even when
            // peak is false, and then leaves its state as it was.
            BiquadPair peakFilter{left.ironPeak, right.ironPeak};
            CurvePair curve{left.ironCurve, right.ironCurve};
            TransformerPair core{left.ironCore, right.ironCore};

            for (; i < n; ++i)
            {
                __m128d v =
                    _mm_sub_pd (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i))), bias);

                if (peak)
                    v = peakFilter.process (v);

                // The clipping curve comes first and the transformer works on its output; the
                // scale is applied after both, so it does not change how hard either is driven.
                const __m128d y = _mm_mul_pd (core.process (curve.process (v, shape, shape)), scale);
                // The inverse of a one-pole lowpass with this pole: a constant y gives y * (1 -
                // pole) / (1 - pole) = y, while changes are enlarged. The pole must differ from 1.
                const __m128d u = _mm_div_pd (_mm_sub_pd (y, _mm_mul_pd (emphasisPole, previousIn)), emphasisScale);
                previousIn = y;
                // One zero and one pole on the emphasised signal. It needs the previous u and the
                // previous z, so both memories are replaced only after z has been formed.
                const __m128d z = _mm_add_pd (_mm_sub_pd (u, _mm_mul_pd (zeroPole, previousEmphasis)),
                                              _mm_mul_pd (pole, previousOut));
                previousEmphasis = u;
                previousOut = z;
                const __m128 out = _mm_cvtpd_ps (z);
                _mm_store_ss (l + i, out);
                _mm_store_ss (r + i, _mm_shuffle_ps (out, out, 1));
            }

            // These plain locals have no destructor to write them back, so they are stored at the
            // end of the lambda.
            storePair (previousIn, left.ironPreviousIn, right.ironPreviousIn);
            storePair (previousEmphasis, left.ironPreviousEmphasis, right.ironPreviousEmphasis);
            storePair (previousOut, left.ironPreviousOut, right.ironPreviousOut);
        };

        if (softKnee)
            run (SoftKnee{});
        else
            run (IronClip{});

        return;
    }
#endif

    for (; i < n; ++i)
    {
        l[i] = (float) left.processIron (l[i]);
        r[i] = (float) right.processIron (r[i]);
    }
}

void CircuitStage::processTape15Pairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept
{
    auto& fa = left.tape15Filters;
    auto& fb = right.tape15Filters;
    auto& ea = left.tape15Extras;
    auto& eb = right.tape15Extras;
    // This flag and the next are read from the left channel and steer the loop for both, which is
    // why sameForm compares them with the right.
    const bool emphasis = left.tapeEmphasis;
    const bool softKnee = left.tape15SoftKnee;
    int i = 0;

#if defined(__SSE2__)
    // As for the tube; the wow and flutter line also holds a non-finite input until it has been read out.
    const auto finite = [] (const CircuitStage& s)
    {
        const auto& f = s.tape15Filters;
        const auto& e = s.tape15Extras;

        // Walks the whole delay buffer once per call, however few samples the block has.
        for (const double x : s.wowLine.buffer)
            if (!std::isfinite (x))
                return false;

        for (const auto& h : f.heads)
            if (!finiteBiquad (h))
                return false;

        return finiteSection (f.recordShelf) && finiteSection (f.playbackShelf) && finiteSection (f.lowpass1) &&
               finiteSection (f.lowpass2) && finiteSection (e.emphasis) && finiteSection (e.deEmphasis) &&
               finiteBiquad (e.lowPeak) && finiteBiquad (e.highPeak) && CurvePair::finite (s.tape15Curve);
    };

    // The emphasis, the knee, the head count and the curve's form decide which steps run, so they
    // must agree; gains, biases and coefficients may differ per channel.
    const bool sameForm = emphasis == right.tapeEmphasis && softKnee == right.tape15SoftKnee &&
                          fa.headCount == fb.headCount && left.tape15Curve.oversample == right.tape15Curve.oversample &&
                          left.tape15Curve.compensate == right.tape15Curve.compensate;

    if (sameForm && n > 0 && finite (left) && finite (right) && allFinite (l, n) && allFinite (r, n))
    {
        const auto run = [&] (const auto& shape)
        {
            // Must come before curve is built below, which copies the refreshed integral.
            rederive (left.tape15Curve.memory, shape);
            rederive (right.tape15Curve.memory, shape);

            const __m128d bias = pairOf (left.tape15Bias, right.tape15Bias);
            const __m128d gain = pairOf (left.tape15Gain, right.tape15Gain);
            const __m128d offset = _mm_mul_pd (_mm_set1_pd (0.3), bias);
            const __m128d emphasisLevel = _mm_set1_pd (emphasisGain);
            // The state this loop keeps in lanes lives in these pair objects and goes back through
            // their destructors, so no stores follow the loop. The delay lines are used in place.
            SectionPair record{fa.recordShelf, fb.recordShelf};
            SectionPair shelf{fa.playbackShelf, fb.playbackShelf};
            SectionPair lowpass1{fa.lowpass1, fb.lowpass1};
            SectionPair lowpass2{fa.lowpass2, fb.lowpass2};
            BiquadPair heads[3]{{fa.heads[0], fb.heads[0]}, {fa.heads[1], fb.heads[1]}, {fa.heads[2], fb.heads[2]}};
            const int headCount = std::min (fa.headCount, 3);
            SectionPair emphasise{ea.emphasis, eb.emphasis};
            SectionPair deEmphasise{ea.deEmphasis, eb.deEmphasis};
            BiquadPair lowPeak{ea.lowPeak, eb.lowPeak};
            BiquadPair highPeak{ea.highPeak, eb.highPeak};
            CurvePair curve{left.tape15Curve, right.tape15Curve};

            for (; i < n; ++i)
            {
                // Each channel's own wow and flutter: a modulated delay of its own buffer.
                const __m128d x =
                    _mm_sub_pd (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i))), bias);
                const __m128d delayed =
                    pairOf (wowFlutterRead (left.wowLine, firstOf (x)), wowFlutterRead (right.wowLine, secondOf (x)));
                // gain drives the tape curve and is divided out at the output, so it must not be
                // zero.
                __m128d v = record.process (_mm_mul_pd (delayed, gain));

                if (emphasis)
                    v = _mm_mul_pd (emphasise.process (v), emphasisLevel);

                // The offset is added after the gain and the emphasis, so neither scales it.
                __m128d y = curve.process (_mm_add_pd (v, offset), shape, shape);

                if (emphasis)
                    y = _mm_div_pd (deEmphasise.process (y), emphasisLevel);

                y = shelf.process (y);

                for (int h = 0; h < headCount; ++h)
                    y = heads[h].process (y);

                y = lowpass2.process (lowpass1.process (y));

                // The two peaks belong to the emphasis form and run after the lowpasses; without
                // it their states are carried through unchanged.
                if (emphasis)
                    y = highPeak.process (lowPeak.process (y));

                const __m128 out = _mm_cvtpd_ps (_mm_div_pd (y, gain));
                _mm_store_ss (l + i, out);
                _mm_store_ss (r + i, _mm_shuffle_ps (out, out, 1));
            }
        };

        if (softKnee)
            run (SoftKnee{});
        else
            run (TapeTanh{});

        return;
    }
#endif

    for (; i < n; ++i)
    {
        l[i] = (float) left.processTape15 (l[i]);
        r[i] = (float) right.processTape15 (r[i]);
    }
}

void CircuitStage::processPair (CircuitStage& left, CircuitStage& right, int algorithm, float& l, float& r) noexcept
{
    // inLanes may accept only algorithms that processPairs sends to one of its own block loops.
    // One that reached the sample loop at its end would come back here and the two would call each
    // other without end.
    if (inLanes (algorithm))
    {
        // The two references serve as one-sample buffers, so a single sample goes through the same
        // checks and loops as a block.
        processPairs (left, right, algorithm, &l, &r, 1);
        return;
    }

    // The shared hysteresis step needs both channels to take the same number of steps per sample,
    // so a difference in belowHalfbandRate sends them through their own process calls, as does a
    // difference in emphasis or another algorithm.
    if (algorithm != DistAlgorithm::tapeHysteresis || left.belowHalfbandRate != right.belowHalfbandRate ||
        left.tapeEmphasis != right.tapeEmphasis)
    {
        l = left.process (algorithm, l);
        r = right.process (algorithm, r);
        return;
    }

    // Each channel runs its own filters in its own order; only the two magnetisations share a step.
    const double vl = left.hysteresisInput (l);
    const double vr = right.hysteresisInput (r);
    double ml, mr;

    if (left.belowHalfbandRate)
    {
        // At a low rate the magnetisation runs at twice the rate: each channel is split into an
        // even and an odd half-sample, and the two results are joined again by down.
        const auto pl = left.hysteresisHalfband.up (vl);
        const auto pr = right.hysteresisHalfband.up (vr);
        double evenL, evenR, oddL, oddR;
        // The even step must come before the odd one, because both calls work on the same two
        // magnets and the second continues from where the first left them.
        tapeMagnetisationStepPair (left.hysteresisMagnet, right.hysteresisMagnet, left.hysteresisField (pl.even),
                                   right.hysteresisField (pr.even), evenL, evenR);
        tapeMagnetisationStepPair (left.hysteresisMagnet, right.hysteresisMagnet, left.hysteresisField (pl.odd),
                                   right.hysteresisField (pr.odd), oddL, oddR);
        ml = left.hysteresisHalfband.down (evenL, oddL);
        mr = right.hysteresisHalfband.down (evenR, oddR);
    }
    else
    {
        // At a higher rate one magnetisation step per sample is taken, with no resampling around
        // it.
        tapeMagnetisationStepPair (left.hysteresisMagnet, right.hysteresisMagnet, left.hysteresisField (vl),
                                   right.hysteresisField (vr), ml, mr);
    }

    // The output filters run after both magnetisations are known, and the references are
    // overwritten just here, once the inputs have been read.
    l = (float) left.hysteresisOutput (ml);
    r = (float) right.hysteresisOutput (mr);
}

void CircuitStage::processPairs (CircuitStage& left, CircuitStage& right, int algorithm, float* l, float* r,
                                 int numSamples) noexcept
{
    // CONSOLE GLOW is the tube stage followed by a DC blocker and a transformer, so it shares the
    // tube loop and is told apart by the last argument.
    if (isTube (algorithm) || algorithm == DistAlgorithm::consoleGlow)
    {
        processTubePairs (left, right, l, r, numSamples, algorithm == DistAlgorithm::consoleGlow);
        return;
    }

    switch (algorithm)
    {
        case DistAlgorithm::tapeCrush:
            processCrushPairs (left, right, l, r, numSamples);
            return;
        case DistAlgorithm::transformerIron:
            processIronPairs (left, right, l, r, numSamples);
            return;
        case DistAlgorithm::tape15Ips:
            processTape15Pairs (left, right, l, r, numSamples);
            return;
        default:
            break;
    }

    // The remaining algorithms go one sample at a time, so that a pair in tape hysteresis can
    // still share its magnetisation step; a count of zero or less does nothing.
    for (int i = 0; i < numSamples; ++i)
        processPair (left, right, algorithm, l[i], r[i]);
}

} // namespace kolvaray
