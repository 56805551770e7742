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
        return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, ifClear));
    }

    __m128d follow (__m128d envelope, __m128d input, __m128d attackPole, __m128d releasePole) noexcept
    {
        const __m128d q = select (_mm_cmpgt_pd (input, envelope), attackPole, releasePole);
        return _mm_add_pd (_mm_mul_pd (q, envelope), _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (1.0), q), input));
    }

    // AntiAliasSlot::process of two slots, the curve's calls one lane at a time and the rest side by side.
    struct SlotPair
    {
        AntiAliasSlot& low;
        AntiAliasSlot& high;
        __m128d previousInput = pairOf (low.previousInput, high.previousInput);
        __m128d previousIntegral = pairOf (low.previousIntegral, high.previousIntegral);

        ~SlotPair()
        {
            storePair (previousInput, low.previousInput, high.previousInput);
            storePair (previousIntegral, low.previousIntegral, high.previousIntegral);
        }

        __m128d process (__m128d x, const TubeCurve& lowCurve, const TubeCurve& highCurve) noexcept
        {
            const __m128d fx = pairOf (lowCurve.integral (firstOf (x)), highCurve.integral (secondOf (x)));
            const __m128d dx = _mm_sub_pd (x, previousInput);
            __m128d y = _mm_div_pd (_mm_sub_pd (fx, previousIntegral), dx);
            const int near = _mm_movemask_pd (_mm_cmple_pd (absOf (dx), _mm_set1_pd (1e-6)));

            if (near != 0)
            {
                const __m128d mid = _mm_mul_pd (_mm_add_pd (x, previousInput), _mm_set1_pd (0.5));
                y = pairOf ((near & 1) != 0 ? lowCurve.value (firstOf (mid)) : firstOf (y),
                            (near & 2) != 0 ? highCurve.value (secondOf (mid)) : secondOf (y));
            }

            previousInput = x;
            previousIntegral = fx;
            return y;
        }
    };

    // The antiderivative of the stored input, re-derived after a change of curve, is the same value whether
    // taken now or at the first step.
    void rederive (AntiAliasSlot& slot, const TubeCurve& curve) noexcept
    {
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
        const __m128d b0 = pairOf (low.b0, high.b0), b1 = pairOf (low.b1, high.b1), a1 = pairOf (low.a1, high.a1);
        __m128d state = pairOf (low.state, high.state);

        ~SectionPair() { storePair (state, low.state, high.state); }

        __m128d process (__m128d x) noexcept
        {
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
            storePair (s1, low.s1, high.s1);
            storePair (s2, low.s2, high.s2);
        }

        __m128d process (__m128d x) noexcept
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
            s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
            s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return y;
        }
    };

    bool allFinite (const float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            if (!std::isfinite (x[i]))
                return false;

        return true;
    }
} // namespace
#endif

void CircuitStage::processTubePairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept
{
    auto& a = left.tube;
    auto& b = right.tube;
    const auto& ka = a.constants;
    const auto& kb = b.constants;
    const bool shelfOn = ka.shelfFrequency > 0.0;
    const bool compressOn = ka.compressAmount > 0.0;
    const bool sagOn = ka.sagAmount > 0.0;
    int i = 0;

#if defined(__SSE2__)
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

    if (sameForm && n > 0 && finite (a) && finite (b) && allFinite (l, n) && allFinite (r, n))
    {
        // After a reset the first sample settles the resampler: each stage takes it on its own path.
        if (a.dcFirst || b.dcFirst)
        {
            l[0] = (float) left.processTube (l[0]);
            r[0] = (float) right.processTube (r[0]);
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

        // AntiAliasSlot::process per lane: the curve's integral with one vector call for both lanes, the rest side by
        // side.
        const auto antiAlias = [&] (__m128d x)
        {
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
            __m128d v =
                _mm_sub_pd (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i))), inputOffset);

            if (shelfOn)
            {
                const __m128d y = _mm_add_pd (_mm_mul_pd (shelfB0, v), shelfState);
                shelfState = _mm_sub_pd (_mm_mul_pd (shelfB1, v), _mm_mul_pd (shelfA1, y));
                v = y;
            }

            v = _mm_mul_pd (v, inputGain);

            if (compressOn)
            {
                compressEnvelope = follow (compressEnvelope, absOf (v), compressAttack, compressRelease);
                const __m128d over = _mm_max_pd (zero, _mm_sub_pd (compressEnvelope, compressThreshold));
                v = _mm_div_pd (v, _mm_add_pd (one, _mm_min_pd (_mm_set1_pd (3.0), _mm_mul_pd (over, compressAmount))));
            }

            const __m128d level = _mm_min_pd (absOf (v), levelCeiling);
            meanSquare =
                _mm_add_pd (meanSquare, _mm_mul_pd (_mm_sub_pd (_mm_mul_pd (v, v), meanSquare), meanSquareStep));
            __m128d amplitude = _mm_sqrt_pd (_mm_mul_pd (_mm_set1_pd (2.0), meanSquare));
            gridEnvelope = follow (gridEnvelope, level, gridAttack, gridRelease);
            const __m128d reach = _mm_min_pd (gridEnvelope, _mm_mul_pd (_mm_set1_pd (1.25), amplitude));
            __m128d shift = _mm_add_pd (_mm_mul_pd (_mm_max_pd (zero, _mm_sub_pd (reach, gridThreshold)), gridShift),
                                        operatingPoint);
            __m128d gain = normaliser;
            __m128d argument = _mm_add_pd (v, shift);

            if (sagOn)
            {
                sagEnvelope = follow (sagEnvelope, level, sagAttack, sagRelease);
                const __m128d over = _mm_min_pd (one, _mm_max_pd (zero, _mm_sub_pd (sagEnvelope, sagThreshold)));
                const __m128d headroom = _mm_div_pd (one, _mm_add_pd (_mm_mul_pd (over, sagAmount), one));
                shift = _mm_div_pd (shift, headroom);
                gain = _mm_mul_pd (headroom, normaliser);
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
                y0 = _mm_add_pd (
                    _mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (history0, history1)),
                    _mm_mul_pd (droop1x, _mm_add_pd (_mm_sub_pd (y, history0), _mm_sub_pd (history2, history1))));
                history2 = history1;
                history1 = history0;
                history0 = y;
            }

            const __m128d dc = pairOf (a.followDc (firstOf (shift), firstOf (amplitude)),
                                       b.followDc (secondOf (shift), secondOf (amplitude)));
            const __m128 out = _mm_cvtpd_ps (_mm_mul_pd (_mm_sub_pd (y0, dc), gain));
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
        halfband.store (a.curve.halfband, b.curve.halfband);
        return;
    }
#endif

    for (; i < n; ++i)
    {
        l[i] = (float) left.processTube (l[i]);
        r[i] = (float) right.processTube (r[i]);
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

    const bool sameForm = fa.headCount == fb.headCount && left.crushCurve.oversample == right.crushCurve.oversample &&
                          !left.crushCurve.compensate && !right.crushCurve.compensate;

    if (sameForm && n > 0 && finite (left) && finite (right) && allFinite (l, n) && allFinite (r, n))
    {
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
        SectionPair record{fa.recordShelf, fb.recordShelf};
        SectionPair shelf{fa.playbackShelf, fb.playbackShelf};
        SectionPair lowpass1{fa.lowpass1, fb.lowpass1};
        SectionPair lowpass2{fa.lowpass2, fb.lowpass2};
        BiquadPair heads[3]{{fa.heads[0], fb.heads[0]}, {fa.heads[1], fb.heads[1]}, {fa.heads[2], fb.heads[2]}};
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
            __m128d v = record.process (_mm_mul_pd (padded, _mm_set1_pd (1.6)));
            envelope = follow (envelope, absOf (v), attack, release);
            const __m128d over = _mm_max_pd (zero, _mm_sub_pd (envelope, _mm_set1_pd (0.9)));
            v = _mm_div_pd (v, _mm_sqrt_pd (_mm_add_pd (one, _mm_mul_pd (over, squash))));
            const __m128d argument = _mm_add_pd (v, _mm_mul_pd (_mm_set1_pd (0.3), bias));
            __m128d y;

            if (oversample)
            {
                __m128d even, odd;
                halfband.up (argument, even, odd);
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

            const __m128d reach =
                _mm_add_pd (_mm_mul_pd (_mm_set1_pd (3.0), _mm_min_pd (_mm_set1_pd (1.5), envelope)), one);
            const __m128d w = _mm_div_pd (_mm_set1_pd (twoPi * 16000.0), _mm_mul_pd (reach, rate));
            lowpass = _mm_add_pd (lowpass, _mm_mul_pd (_mm_div_pd (w, _mm_add_pd (w, one)), _mm_sub_pd (y, lowpass)));

            __m128d p = shelf.process (lowpass);

            for (int h = 0; h < headCount; ++h)
                p = heads[h].process (p);

            p = lowpass2.process (lowpass1.process (p));
            const __m128 out = _mm_cvtpd_ps (_mm_div_pd (_mm_mul_pd (p, _mm_set1_pd (1.05)), _mm_set1_pd (1.6)));
            _mm_store_ss (l + i, out);
            _mm_store_ss (r + i, _mm_shuffle_ps (out, out, 1));
        }

        storePair (envelope, left.crushEnvelope, right.crushEnvelope);
        storePair (lowpass, left.crushLowpassState, right.crushLowpassState);
        storePair (history0, ha[0], hb[0]);
        storePair (history1, ha[1], hb[1]);
        storePair (history2, ha[2], hb[2]);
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

void CircuitStage::processPair (CircuitStage& left, CircuitStage& right, int algorithm, float& l, float& r) noexcept
{
    if (isTube (algorithm))
    {
        processTubePairs (left, right, &l, &r, 1);
        return;
    }

    if (algorithm == DistAlgorithm::tapeCrush)
    {
        processCrushPairs (left, right, &l, &r, 1);
        return;
    }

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
        const auto pl = left.hysteresisHalfband.up (vl);
        const auto pr = right.hysteresisHalfband.up (vr);
        double evenL, evenR, oddL, oddR;
        tapeMagnetisationStepPair (left.hysteresisMagnet, right.hysteresisMagnet, left.hysteresisField (pl.even),
                                   right.hysteresisField (pr.even), evenL, evenR);
        tapeMagnetisationStepPair (left.hysteresisMagnet, right.hysteresisMagnet, left.hysteresisField (pl.odd),
                                   right.hysteresisField (pr.odd), oddL, oddR);
        ml = left.hysteresisHalfband.down (evenL, oddL);
        mr = right.hysteresisHalfband.down (evenR, oddR);
    }
    else
    {
        tapeMagnetisationStepPair (left.hysteresisMagnet, right.hysteresisMagnet, left.hysteresisField (vl),
                                   right.hysteresisField (vr), ml, mr);
    }

    l = (float) left.hysteresisOutput (ml);
    r = (float) right.hysteresisOutput (mr);
}

void CircuitStage::processPairs (CircuitStage& left, CircuitStage& right, int algorithm, float* l, float* r,
                                 int numSamples) noexcept
{
    if (isTube (algorithm))
    {
        processTubePairs (left, right, l, r, numSamples);
        return;
    }

    if (algorithm == DistAlgorithm::tapeCrush)
    {
        processCrushPairs (left, right, l, r, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        processPair (left, right, algorithm, l[i], r[i]);
}

} // namespace kolvaray
