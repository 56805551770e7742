#pragma once

#include "DriveTables.h"
#include "HalfbandFilters.h"
#include "ShaperCurves.h"
#include "ShaperTape.h"

#include <cmath>
#include <cstdint>

namespace kolvaray
{

/** The per-algorithm parameter block of the tube stage. */
struct CircuitConstants
{
    double positiveScale = 1.0;
    double negativeScale = 1.0;
    double negativeGain = 1.0;
    double hardness = 0.0;
    double inputGain = 1.0;
    double operatingPoint = 0.0;
    double gridShift = 0.0;
    double gridThreshold = 0.0;
    double gridAttack = 0.003;
    double gridRelease = 0.15;
    double compressAmount = 0.0;
    double compressThreshold = 0.8;
    double compressAttack = 0.0005;
    double compressRelease = 0.03;
    double sagAmount = 0.0;
    double sagThreshold = 0.3;
    double sagAttack = 0.025;
    double sagRelease = 0.22;
    double outputLevel = 1.05;
    double outputFilterOn = 0.0;
    double shelfFrequency = 0.0;
    double levelCeiling = 32.0;

    /** The block of a tube algorithm (0, 1, 2, 5, 17, 25, 26; JFET BOOST for any other) at a character. */
    static CircuitConstants forAlgorithm (int algorithm, double character) noexcept;

    /** The tube curve: mixClip on each side with its own headroom, the negative side scaled. */
    double curve (double v) const noexcept;
    double curveIntegral (double v) const noexcept;
};

/** The tube curve of a parameter block with its per-side products formed once, as the audio path evaluates
    it: curve and curveIntegral to the bit (the same products in the same order), with the term of a blend
    weight of exactly 0 left out instead of evaluated and zeroed. */
class TubeCurve
{
public:
    TubeCurve() noexcept : TubeCurve (CircuitConstants{}) {}
    explicit TubeCurve (const CircuitConstants& constants) noexcept;

    /** ShaperCurves::mixClip and mixClipIntegral at one headroom and blend on both sides, to the bit. */
    static TubeCurve mixClip (double scale, double hardness) noexcept;

    double value (double v) const noexcept
    {
        if (v >= 0.0)
            return valueOf (positive, v);

        return negativeGain * valueOf (negative, v);
    }

    double integral (double v) const noexcept
    {
        if (v >= 0.0)
            return integralOf (positive, v);

        return negativeGain * integralOf (negative, v);
    }

private:
    struct Side
    {
        double scale = 1.0;
        double cubicScale = 1.5;
        double softValue = 0.0;
        double cubicValue = 0.0;
        double softIntegral = 0.0;
        double cubicIntegral = 0.0;
    };

    enum class Blend
    {
        both,
        softOnly,
        cubicOnly
    };

    static Side sideFor (double scale, double hardness) noexcept;

    // Away from 0 the left-out term is a zero of the kept one's sign, so the sum is the kept term itself. At a
    // signed zero the two terms' zeros may differ in sign, and a non-finite input turns the zero weight into a
    // NaN: both take the full form.
    static bool leavesOutExactly (double v) noexcept { return v != 0.0 && std::isfinite (v); }

    double valueOf (const Side& k, double v) const noexcept
    {
        if (blend != Blend::both && leavesOutExactly (v))
        {
            if (blend == Blend::cubicOnly)
                return k.cubicValue * ShaperCurves::clip3 (v / k.cubicScale);

            return k.softValue * std::tanh (v / k.scale);
        }

        return k.softValue * std::tanh (v / k.scale) + k.cubicValue * ShaperCurves::clip3 (v / k.cubicScale);
    }

    double integralOf (const Side& k, double v) const noexcept
    {
        if (blend != Blend::both && leavesOutExactly (v))
        {
            if (blend == Blend::cubicOnly)
                return k.cubicIntegral * ShaperCurves::clip3Integral (v / k.cubicScale);

            return k.softIntegral * ShaperCurves::logcosh (v / k.scale);
        }

        return k.softIntegral * ShaperCurves::logcosh (v / k.scale) +
               k.cubicIntegral * ShaperCurves::clip3Integral (v / k.cubicScale);
    }

    Side positive;
    Side negative;
    double negativeGain = 1.0;
    Blend blend = Blend::both;
};

/** A memoryless curve evaluated with first-order antiderivative anti-aliasing at twice the rate below
    150 kHz (through a HalfbandIir) and at the rate above, with the anti-aliasing droop compensated:
    a 3-tap correction at the doubled rate when requested, a 4-tap linear-phase one without oversampling. */
class OversampledCurve
{
public:
    void prepare (double sampleRate, bool compensationRequested);
    void reset() noexcept;

    /** Re-derives the anti-aliasing memory with the curve given at the next sample. */
    void invalidate() noexcept { memory.valid = 0; }

    bool isOversampled() const noexcept { return oversample; }

    /** Runs a constant through the resampler and the memories until they hold it, so that a stage whose
        curve sits on an operating point starts without a transient. */
    template <typename Value, typename Integral> void settle (double x, Value&& value, Integral&& integral) noexcept
    {
        for (int i = 0; i < 128; ++i)
            process (x, value, integral);
    }

    template <typename Value, typename Integral> double process (double x, Value&& value, Integral&& integral) noexcept
    {
        if (!oversample)
            return stage (x, value, integral);

        const auto p = halfband.up (x);
        const double even = stage (p.even, value, integral);
        const double odd = stage (p.odd, value, integral);
        return halfband.down (even, odd);
    }

private:
    template <typename Value, typename Integral> double stage (double x, Value& value, Integral& integral) noexcept
    {
        const double y = memory.process (x, 1e-6, value, integral);

        if (oversample)
        {
            if (!compensate)
                return y;

            // Written around the centre tap so that a constant passes exactly.
            const double out = history[0] + droop2x * ((history[0] - y) + (history[0] - history[1]));
            history[1] = history[0];
            history[0] = y;
            return out;
        }

        const double out = 0.5 * (history[0] + history[1]) + droop1x * ((y - history[0]) + (history[2] - history[1]));
        history[2] = history[1];
        history[1] = history[0];
        history[0] = y;
        return out;
    }

    // The stage's two-channel form runs two of these in lanes.
    friend class CircuitStage;

    bool oversample = true;
    bool compensate = false;
    HalfbandIir halfband;
    AntiAliasSlot memory;
    double history[3]{};
    double droop2x = 0.0;
    double droop1x = 0.0;
};

/** Leaky flux integrator, tanh core saturation with backlash, and the inverse of the integrator. */
struct TransformerCore
{
    double leakPole = 0.9998;
    double inputScale = 0.0026;
    double saturation = 1.0;
    double backlash = 0.0;
    double bias = 0.0;
    double biasOutput = 0.0;
    double flux = 0.0;
    double play = 0.0;
    double previousOutput = 0.0;

    void reset() noexcept { flux = play = previousOutput = 0.0; }
};

double transformerStep (TransformerCore& core, double x) noexcept;

struct CircuitFrequencies
{
    double preFilter = 0.0;
    double tone = 1e9;
};

/** The circuit models that a shaper with circuit models runs for the tube algorithms (0, 1, 2, 17, 25, 26, 29),
    the transformer algorithms (5, 6) and the tape algorithms (3, 4, 27). The tape models and TRANSFORMER IRON
    evaluate their nonlinearity at twice the rate below 150 kHz. Computes in double precision. */
class CircuitStage
{
public:
    CircuitStage();

    static bool handles (int algorithm) noexcept;

    /** Message thread: designs filters and wrappers for the rate (0 or below: 96000), computes the tape
        latencies, then resets. */
    void prepare (double sampleRate);

    void reset() noexcept;

    /** Cheap when nothing changed since the last call; otherwise rebuilds the model of the algorithm.
        Returns the Shaper's pre-filter and tone frequencies for these algorithms: off and fully open. */
    CircuitFrequencies configure (int algorithm, float character, float bias) noexcept;

    float process (int algorithm, float x) noexcept;

    /** One sample of each of two stages, as process gives it on each, bit for bit; TAPE HYSTERESIS runs the
        two channels' magnetisations in one step. l and r are the inputs and receive the outputs. */
    static void processPair (CircuitStage& left, CircuitStage& right, int algorithm, float& l, float& r) noexcept;

    /** processPair over a block in place; the tube algorithms, CONSOLE GLOW, TRANSFORMER IRON, TAPE 15 IPS and
        TAPE CRUSH run both channels in one register. */
    static void processPairs (CircuitStage& left, CircuitStage& right, int algorithm, float* l, float* r,
                              int numSamples) noexcept;

    /** The algorithms whose pair form runs the channels together rather than one after the other. */
    static bool pairsInLanes (int algorithm) noexcept
    {
        return algorithm == DistAlgorithm::tapeHysteresis || inLanes (algorithm);
    }

    /** The fixed latency of a tape model at the prepared rate (0 for the tube and transformer models): the
        delay of the model ahead of and behind its nonlinearity. The curve's own anti-aliasing and resampling
        delay comes on top; an owner matches it by running its dry signal through the same resampler. */
    int getLatencySamples (int algorithm) const noexcept;

    double getSampleRate() const noexcept { return rate; }

    /** Written by the owner before configure: the drive and which forms the tape and iron models take. */
    float driveDb = 0.0f;
    bool softKneeTape = false;
    bool tapeEmphasis = false;
    bool softKneeIron = false;

private:
    static bool isTube (int a) noexcept
    {
        return a <= DistAlgorithm::rectifierSag || a == DistAlgorithm::halfWave ||
               a == DistAlgorithm::singleEndedTriode || a == DistAlgorithm::gridBlocking ||
               a == DistAlgorithm::jfetBoost;
    }

    static bool inLanes (int a) noexcept
    {
        return isTube (a) || a == DistAlgorithm::consoleGlow || a == DistAlgorithm::transformerIron ||
               a == DistAlgorithm::tape15Ips || a == DistAlgorithm::tapeCrush;
    }

    // Two OversampledCurves in lanes (ShaperCircuitPair.cpp).
    struct CurvePair;

    struct TubeState
    {
        CircuitConstants constants;
        TubeCurve shape;
        double inputOffset = 0.0;
        double normaliser = 1.0;
        double operatingPoint = 0.0;
        double gridAttackPole = 0.0, gridReleasePole = 0.0;
        double compressAttackPole = 0.0, compressReleasePole = 0.0;
        double sagAttackPole = 0.0, sagReleasePole = 0.0;
        double compressEnvelope = 0.0;
        double meanSquare = 0.0;
        double gridEnvelope = 0.0;
        double sagEnvelope = 0.0;
        double dcEstimate = 0.0;
        double dcTarget = 0.0;
        double dcStep = 0.0;
        int dcRemaining = 0;
        int dcCounter = 0;
        bool dcFirst = true;
        FirstOrderSection shelf;
        OversampledCurve curve;

        /** Every 8 samples the mean of the curve over a sine of the detected amplitude around the operating
            point, glided to over the next 8; returns the estimate of this sample. */
        double followDc (double shift, double amplitude) noexcept
        {
            if (dcCounter == 0)
            {
                // Written as differences from the centre value so that a silent input cancels exactly.
                static constexpr double points[4] = {0.98079, 0.83147, 0.55557, 0.19509};
                const double centre = shape.value (shift);
                double sum = 0.0;

                for (const double p : points)
                    sum +=
                        (shape.value (shift + amplitude * p) - centre) + (shape.value (shift - amplitude * p) - centre);

                dcTarget = centre + sum / 8.0;

                if (dcFirst)
                {
                    dcFirst = false;
                    dcEstimate = dcTarget;
                    dcRemaining = 0;
                }
                else
                {
                    dcStep = (dcTarget - dcEstimate) / 8.0;
                    dcRemaining = 8;
                }
            }

            dcCounter = (dcCounter + 1) & 7;

            if (dcRemaining > 0)
            {
                --dcRemaining;
                dcEstimate = dcRemaining == 0 ? dcTarget : dcEstimate + dcStep;
            }

            return dcEstimate;
        }
    };

    struct TapeExtras
    {
        FirstOrderSection emphasis;
        FirstOrderSection deEmphasis;
        TapeBiquad lowPeak;
        TapeBiquad highPeak;
        FirstOrderSection highShelf;

        void reset() noexcept;
    };

    void configureTube (int algorithm, double c, double bias) noexcept;
    void configureTape15 (double c, double bias) noexcept;
    void configureTapeCrush (double c, double bias) noexcept;
    void configureHysteresis (double c, double bias) noexcept;
    void configureIron (double c, double bias) noexcept;
    void designExtras (TapeExtras& extras, bool withHighShelf) noexcept;

    double processTube (double x) noexcept;
    /** The tube stage of both channels in lanes; with console set, CONSOLE GLOW's DC blocker and transformer
        after it. */
    static void processTubePairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n,
                                  bool console) noexcept;
    static void processIronPairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept;
    static void processTape15Pairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept;
    static void processCrushPairs (CircuitStage& left, CircuitStage& right, float* l, float* r, int n) noexcept;
    double processConsole (double x) noexcept;
    double processIron (double x) noexcept;
    double processTape15 (double x) noexcept;
    double processTapeCrush (double x) noexcept;
    double processHysteresis (double x) noexcept;
    double hysteresisPhase (double v) noexcept;
    double hysteresisField (double v) noexcept;
    double hysteresisInput (double x) noexcept;
    double hysteresisOutput (double m) noexcept;

    static const double emphasisGain;
    static const double ironEmphasisPole;

    double rate = 96000.0;
    bool belowHalfbandRate = true;
    double meanSquareStep = 0.0;

    int configuredAlgorithm = -1;
    float configuredCharacter = -1.0f;
    float configuredBias = 99.0f;
    float configuredDrive = -1000.0f;
    bool configuredSoftKneeTape = false;
    bool configuredTapeEmphasis = false;
    bool configuredSoftKneeIron = false;

    TubeState tube;

    double consoleDcPole = 0.0;
    double consoleDcInput = 0.0;
    double consoleDcOutput = 0.0;
    TransformerCore consoleCore;

    TransformerCore ironCore;
    OversampledCurve ironCurve;
    TapeBiquad ironPeak;
    double ironPeakGainDb = 0.0;
    double ironScale = 1.0;
    double ironBias = 0.0;
    bool ironSoftKnee = false;
    double ironPreviousIn = 0.0;
    double ironPreviousEmphasis = 0.0;
    double ironPreviousOut = 0.0;
    double ironZeroPole = 0.0;
    double ironPole = 0.0;

    int latency15 = 0;
    int latencyCrush = 0;
    int latencyHysteresis = 0;

    WowFlutterLine wowLine;
    WowFlutterLine padLine;

    TapeFilterSet tape15Filters;
    TapeExtras tape15Extras;
    OversampledCurve tape15Curve;
    bool tape15SoftKnee = false;
    double tape15Gain = 1.25;
    double tape15Bias = 0.0;

    TapeFilterSet crushFilters;
    OversampledCurve crushCurve;
    TubeCurve crushShape;
    double crushBias = 0.0;
    double crushSquash = 0.5;
    double crushEnvelope = 0.0;
    double crushAttackPole = 0.0;
    double crushReleasePole = 0.0;
    double crushLowpassState = 0.0;

    TapeFilterSet hysteresisFilters;
    TapeExtras hysteresisExtras;
    HalfbandIir hysteresisHalfband;
    AntiAliasSlot hysteresisMemory;
    FirstOrderSection hysteresisInputLowpass;
    TapeMagnetisation hysteresisMagnet;
    double hysteresisBias = 0.0;
    double hysteresisNormaliser = 1.0;
};

} // namespace kolvaray
