/*
 * Models tube, transformer and tape stages one sample at a time. configure turns character, bias,
 * drive and the knee and emphasis switches into coefficients for one algorithm, and process then
 * picks the matching signal path, so both must be given the same algorithm. The saturating curves
 * run through anti-aliased evaluators that remember an antiderivative, which is why a change of
 * curve has to invalidate them. The tape paths pad their filter delay towards the figure that
 * getLatencySamples reports. prepare computes everything that depends on the rate and ends in
 * reset, which clears state but keeps coefficients.
 */
#include "ShaperCircuit.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

// 1.5 dB as a factor, about 1.189. The tape paths multiply by it before the curve and divide by it
// afterwards.
const double CircuitStage::emphasisGain = std::pow (10.0, 1.5 / 20.0);
// One-pole coefficient for a cutoff at 0.45 of the rate, about 0.059; the rate cancels out, so it
// can be a constant.
const double CircuitStage::ironEmphasisPole = std::exp (-twoPi * 0.45);

namespace
{
    double safeRate (double rate) noexcept
    {
        return rate > 0.0 ? rate : 96000.0;
    }

    // Coefficient for a time constant in seconds; a pole nearer 1 is slower.
    double followerPole (double seconds, double rate) noexcept
    {
        return std::exp (-1.0 / (rate * seconds));
    }

    // Moves the envelope by a share of 1 - q towards the input, rising with the attack pole and
    // falling with the release pole. With q = 0.9, a step from 0 to 1 first gives 0.1.
    double follow (double envelope, double input, double attackPole, double releasePole) noexcept
    {
        const double q = input > envelope ? attackPole : releasePole;
        return q * envelope + (1.0 - q) * input;
    }
} // namespace

//==============================================================================
CircuitConstants CircuitConstants::forAlgorithm (int algorithm, double c) noexcept
{
    CircuitConstants k;

    // Takes eight plain doubles by position, so swapping two of them compiles without complaint.
    auto set =
        [&k] (double pos, double neg, double negGain, double hard, double in, double op, double shift, double threshold)
    {
        k.positiveScale = pos;
        k.negativeScale = neg;
        k.negativeGain = negGain;
        k.hardness = hard;
        k.inputGain = in;
        k.operatingPoint = op;
        k.gridShift = shift;
        k.gridThreshold = threshold;
    };

    switch (algorithm)
    {
        case DistAlgorithm::triodeWarm:
            set (0.8, 1.0 + 0.6 * c, 1.0, 0.5, 1.3, 0.1 + 0.25 * c, 0.25 + 0.2 * c, 0.8);
            k.gridAttack = 0.003;
            k.gridRelease = 0.15;
            break;
        case DistAlgorithm::pentodePush:
            set (0.75, 1.5, 1.0, 0.35 + 0.65 * c, 1.05, 0.06, 0.15, 0.2);
            k.gridRelease = 0.08;
            k.compressAmount = 0.3 + 0.9 * c;
            k.compressThreshold = 0.7;
            break;
        case DistAlgorithm::rectifierSag:
            set (0.9, 1.3, 1.0, 0.3, 1.05, 0.12, 0.12, 0.2);
            k.sagAmount = 0.2 + 0.8 * c;
            k.sagThreshold = 0.4;
            k.sagAttack = 0.025;
            k.sagRelease = 0.08 + 0.3 * c;
            break;
        case DistAlgorithm::consoleGlow:
            set (0.85, 0.85 + 0.7 * c, 1.0, 0.1, 1.15, 0.3 * c, 0.15 + 0.2 * c, 0.25);
            k.gridRelease = 0.2;
            break;
        case DistAlgorithm::halfWave:
            // Character shrinks the negative half down to a gain of 0.1, while the negative grid
            // shift moves loud signals further towards it.
            set (0.85, 1.9, 1.0 - 0.9 * c, 0.5, 1.45, 0.0, -0.45, 0.3);
            k.gridRelease = 0.08;
            break;
        case DistAlgorithm::singleEndedTriode:
            set (0.55 - 0.25 * c, 1.2, 1.0, 0.8, 0.9, 0.05, 0.4 + 0.15 * c, 0.6);
            k.gridAttack = 0.001;
            k.gridRelease = 0.35;
            break;
        case DistAlgorithm::gridBlocking:
            // The negative shift pushes the operating point down as level builds, by 0.5 to 1 for
            // each unit above the threshold. Release stretches from 30 ms to 300 ms, and the
            // ceiling stops one huge peak from holding the stage down.
            set (1.4, 0.5, 1.0, 0.0, 0.85, 0.0, -(0.5 + 0.5 * c), 0.5);
            k.gridAttack = 0.001;
            k.gridRelease = 0.03 + 0.27 * c;
            k.levelCeiling = 6.0;
            break;
        // Takes the remaining handled algorithms, jfetBoost among them. It is the one case here
        // that sets a shelf frequency.
        default:
            set (0.7, 1.2 + 0.6 * c, 1.0, 1.0, 1.3, 0.15 + 0.3 * c, 0.3, 0.8);
            k.gridAttack = 0.002;
            k.gridRelease = 0.05;
            k.outputLevel = 1.03;
            k.shelfFrequency = 3500.0;
            break;
    }

    return k;
}

// Direct form of the transfer curve, used by configureTube to measure its slope; audio goes
// through the precomputed TubeCurve instead.
double CircuitConstants::curve (double v) const noexcept
{
    if (v >= 0.0)
        return ShaperCurves::mixClip (v, positiveScale, hardness);

    return negativeGain * ShaperCurves::mixClip (v, negativeScale, hardness);
}

// Splits at zero and applies the negative gain exactly as curve does, so that the two remain a
// function and its integral.
double CircuitConstants::curveIntegral (double v) const noexcept
{
    if (v >= 0.0)
        return ShaperCurves::mixClipIntegral (v, positiveScale, hardness);

    return negativeGain * ShaperCurves::mixClipIntegral (v, negativeScale, hardness);
}

//==============================================================================
TubeCurve::Side TubeCurve::sideFor (double s, double m) noexcept
{
    Side k;
    k.scale = s;
    k.cubicScale = 1.5 * s;
    k.softValue = (1.0 - m) * s;
    k.cubicValue = m * 1.5 * s;
    k.softIntegral = (1.0 - m) * s * s;
    k.cubicIntegral = m * 2.25 * s * s;
    return k;
}

// The blend records when one of the two shapes has no weight at all. It relies on exact
// comparison, so a hardness of 0.999 still counts as both.
TubeCurve::TubeCurve (const CircuitConstants& c) noexcept
    : positive (sideFor (c.positiveScale, c.hardness)), negative (sideFor (c.negativeScale, c.hardness)),
      negativeGain (c.negativeGain),
      blend (c.hardness == 1.0 ? Blend::cubicOnly : (c.hardness == 0.0 ? Blend::softOnly : Blend::both))
{
}

TubeCurve TubeCurve::mixClip (double scale, double hardness) noexcept
{
    // The negative side's gain of 1 multiplies exactly, so both sides are mixClip itself.
    CircuitConstants k;
    // These are all the fields the constructor reads; the others can stay at their defaults.
    k.positiveScale = k.negativeScale = scale;
    k.negativeGain = 1.0;
    k.hardness = hardness;
    return TubeCurve (k);
}

//==============================================================================
void OversampledCurve::prepare (double sampleRate, bool compensationRequested)
{
    const double fs = safeRate (sampleRate);
    // Rates such as 44100 and 96000 Hz run the curve at twice the rate; from 150000 Hz up it runs
    // directly.
    oversample = fs < 150000.0;
    compensate = compensationRequested;

    // Averaging two neighbouring samples dulls the signal by cos(w / 2). This solves 1 + 2d(1 -
    // cos w) = 1 / cos(w / 2) for d at 16 kHz, or at 0.6 of a low rate; at 96000 Hz d is about
    // 0.132.
    const double w1 = twoPi * std::min (0.6 * fs, 16000.0) / (2.0 * fs);
    droop2x = (1.0 / std::cos (w1 / 2.0) - 1.0) / (2.0 * (1.0 - std::cos (w1)));

    const double w2 = twoPi * std::min (0.3 * fs, 16000.0) / fs;
    const double c1 = std::cos (w2 / 2.0);
    // Counterpart at the plain rate: the d for which c1 - 2d(c1 - cos(1.5 w2)) equals 1 / c1.
    droop1x = (c1 - 1.0 / c1) / (2.0 * (c1 - std::cos (1.5 * w2)));

    reset();
}

void OversampledCurve::reset() noexcept
{
    halfband.reset();
    memory.clear();
    history[0] = history[1] = history[2] = 0.0;
}

//==============================================================================
double transformerStep (TransformerCore& core, double x) noexcept
{
    core.flux = core.leakPole * core.flux + core.inputScale * x;
    // Only the deviation from linear is kept here. At rest it is zero, provided biasOutput equals
    // saturation * tanh(bias / saturation), which both branches of configureIron respect.
    const double s =
        core.saturation * std::tanh ((core.flux + core.bias) / core.saturation) - core.biasOutput - core.flux;
    // The deviation has to leave a window of the backlash width before play moves, which gives the
    // core memory. With backlash 0.03, a rise from 0 to 0.05 drags play only to 0.02. Zero
    // backlash makes play equal to s.
    core.play = std::clamp (core.play, s - core.backlash, s + core.backlash);
    const double m = core.play + core.flux;
    // Exact inverse of the integrator above, using the same leak and scale, so an output equal to
    // the flux would return x unchanged. inputScale must not be zero.
    const double y = (m - core.leakPole * core.previousOutput) / core.inputScale;
    core.previousOutput = m;
    return y;
}

//==============================================================================
void CircuitStage::TapeExtras::reset() noexcept
{
    emphasis.reset();
    deEmphasis.reset();
    lowPeak.reset();
    highPeak.reset();
    highShelf.reset();
}

// The crush curve never depends on a control, so it is built once. Preparing at 96000 Hz gives
// every coefficient a usable value before the real rate is known.
CircuitStage::CircuitStage() : crushShape (TubeCurve::mixClip (1.2, 1.0))
{
    prepare (96000.0);
}

bool CircuitStage::handles (int a) noexcept
{
    // The first test covers a range, so it depends on the order of the algorithm numbers:
    // inserting one between these two ends makes it handled as well.
    return (a >= DistAlgorithm::triodeWarm && a <= DistAlgorithm::transformerIron) || a == DistAlgorithm::halfWave ||
           a == DistAlgorithm::singleEndedTriode || a == DistAlgorithm::gridBlocking ||
           a == DistAlgorithm::tapeHysteresis || a == DistAlgorithm::jfetBoost;
}

void CircuitStage::prepare (double sampleRate)
{
    rate = safeRate (sampleRate);
    belowHalfbandRate = rate < 150000.0;
    meanSquareStep = 1.0 - std::exp (-1.0 / (0.0015 * rate));

    tube.curve.prepare (rate, false);
    // Iron is the one curve here that asks for compensation.
    ironCurve.prepare (rate, true);
    tape15Curve.prepare (rate, false);
    crushCurve.prepare (rate, false);

    consoleDcPole = std::exp (-twoPi * 4.0 / rate);
    consoleCore.leakPole = std::exp (-twoPi * 3.0 / rate);
    consoleCore.inputScale = twoPi * 55.0 / rate;
    consoleCore.saturation = 1.3;
    consoleCore.backlash = 0.02;
    consoleCore.bias = 0.0;
    consoleCore.biasOutput = 0.0;

    ironCore.leakPole = std::exp (-twoPi * 3.0 / rate);
    ironZeroPole = std::exp (-twoPi * 10.0 / rate);
    ironPole = std::exp (-twoPi * 5.0 / rate);

    // Latency depends on algorithm and rate alone, so moving character does not change the
    // reported figure; the tape configure functions adjust their delay lines to it.
    latency15 = circuitLatency (DistAlgorithm::tape15Ips, rate);
    latencyCrush = circuitLatency (DistAlgorithm::tapeCrush, rate);
    latencyHysteresis = circuitLatency (DistAlgorithm::tapeHysteresis, rate);

    crushAttackPole = std::exp (-1.0 / (0.003 * rate));
    crushReleasePole = std::exp (-1.0 / (0.06 * rate));
    // hysteresisField runs twice per input sample below the halfband limit, so its filter has to
    // be designed for the doubled rate.
    hysteresisInputLowpass.design (0.0, 32000.0, belowHalfbandRate ? 2.0 * rate : rate);

    wowLine.setRates (0.9, 6.3, rate);
    padLine.setRates (0.9, 6.3, rate);
    // Zero depth turns this line into a fixed delay.
    padLine.depth1 = padLine.depth2 = 0.0;

    // The cached coefficients belong to the old rate, so the next configure must not return early.
    configuredAlgorithm = -1;
    reset();
}

void CircuitStage::reset() noexcept
{
    tube.compressEnvelope = tube.meanSquare = tube.gridEnvelope = tube.sagEnvelope = 0.0;
    tube.dcEstimate = tube.dcTarget = tube.dcStep = 0.0;
    tube.dcRemaining = 0;
    tube.dcCounter = 0;
    // Tells processTube to settle the curve's resampler at the operating point before the first
    // sample.
    tube.dcFirst = true;
    tube.shelf.reset();
    tube.curve.reset();

    consoleDcInput = consoleDcOutput = 0.0;
    consoleCore.reset();

    ironCore.reset();
    ironCurve.reset();
    ironPeak.reset();
    ironPreviousIn = ironPreviousEmphasis = ironPreviousOut = 0.0;

    wowLine.reset();
    padLine.reset();

    tape15Filters.reset();
    tape15Extras.reset();
    tape15Curve.reset();

    crushFilters.reset();
    crushCurve.reset();
    crushEnvelope = 0.0;
    crushLowpassState = 0.0;

    hysteresisFilters.reset();
    hysteresisExtras.reset();
    hysteresisHalfband.reset();
    hysteresisMemory.clear();
    hysteresisInputLowpass.reset();
    hysteresisMagnet.reset();
}

int CircuitStage::getLatencySamples (int algorithm) const noexcept
{
    switch (algorithm)
    {
        case DistAlgorithm::tape15Ips:
            return latency15;
        case DistAlgorithm::tapeCrush:
            return latencyCrush;
        case DistAlgorithm::tapeHysteresis:
            return latencyHysteresis;
        default:
            return 0;
    }
}

//==============================================================================
CircuitFrequencies CircuitStage::configure (int algorithm, float character, float bias) noexcept
{
    // Drive and the three switches are members, not arguments, so a change to one of them takes
    // effect only at the next configure call.
    const bool changed = algorithm != configuredAlgorithm || character != configuredCharacter ||
                         bias != configuredBias || driveDb != configuredDrive ||
                         softKneeTape != configuredSoftKneeTape || tapeEmphasis != configuredTapeEmphasis ||
                         softKneeIron != configuredSoftKneeIron;

    if (changed)
    {
        configuredAlgorithm = algorithm;
        configuredCharacter = character;
        configuredBias = bias;
        configuredDrive = driveDb;
        configuredSoftKneeTape = softKneeTape;
        configuredTapeEmphasis = tapeEmphasis;
        configuredSoftKneeIron = softKneeIron;

        const double c = std::clamp ((double) character, 0.0, 1.0);

        switch (algorithm)
        {
            case DistAlgorithm::tape15Ips:
                configureTape15 (c, bias);
                break;
            case DistAlgorithm::tapeCrush:
                configureTapeCrush (c, bias);
                break;
            case DistAlgorithm::transformerIron:
                configureIron (c, bias);
                break;
            case DistAlgorithm::tapeHysteresis:
                configureHysteresis (c, bias);
                break;
            // Everything without its own case is a tube stage, consoleGlow included; its
            // transformer needs only the settings made in prepare.
            default:
                configureTube (algorithm, c, bias);
                break;
        }
    }

    // The result is a default-constructed value whatever the algorithm.
    return {};
}

void CircuitStage::configureTube (int algorithm, double c, double bias) noexcept
{
    const auto k = CircuitConstants::forAlgorithm (algorithm, c);
    // A reference, not a copy, so the comparison has to finish before tube.constants is
    // overwritten below.
    const auto& old = tube.constants;
    const bool curveChanged = k.positiveScale != old.positiveScale || k.negativeScale != old.negativeScale ||
                              k.negativeGain != old.negativeGain || k.hardness != old.hardness;
    tube.constants = k;
    tube.shape = TubeCurve (k);
    tube.inputOffset = bias;
    // processTube removes the bias before the shelf and the envelopes, and it comes back here at
    // the curve, scaled by the input gain. The level detectors therefore do not react to bias.
    tube.operatingPoint = k.inputGain * bias + k.operatingPoint;

    const double op = k.operatingPoint;
    // Central difference for the slope at the resting point without bias. Dividing by it gives
    // quiet signals a gain equal to outputLevel: a slope of 0.8 with input gain 1.3 and level 1.03
    // gives 0.99. The floor of 0.05 keeps a nearly flat curve from producing a huge gain.
    const double slope = (k.curve (op + 1e-5) - k.curve (op - 1e-5)) / 2e-5;
    tube.normaliser = k.outputLevel / (std::max (slope, 0.05) * k.inputGain);

    tube.gridAttackPole = followerPole (k.gridAttack, rate);
    tube.gridReleasePole = followerPole (k.gridRelease, rate);
    tube.compressAttackPole = followerPole (k.compressAttack, rate);
    tube.compressReleasePole = followerPole (k.compressRelease, rate);
    tube.sagAttackPole = followerPole (k.sagAttack, rate);
    tube.sagReleasePole = followerPole (k.sagRelease, rate);

    if (k.shelfFrequency > 0.0)
        tube.shelf.design (k.shelfFrequency, 1.41 * k.shelfFrequency, rate);

    // Only a new shape makes the stored antiderivative wrong; a moved operating point is just a
    // different input.
    if (curveChanged)
        tube.curve.invalidate();
}

void CircuitStage::designExtras (TapeExtras& extras, bool withHighShelf) noexcept
{
    // Puts the two corners evenly around 250 Hz, near 273 and 229 Hz. The de-emphasis swaps them,
    // so that it mirrors the emphasis.
    const double root = std::sqrt (emphasisGain);
    extras.emphasis.design (250.0 * root, 250.0 / root, rate);
    extras.deEmphasis.design (250.0 / root, 250.0 * root, rate);
    extras.lowPeak.designPeaking (69.4, 3.08, -1.46, rate);
    extras.highPeak.designPeaking (107.2, 3.7, 1.14, rate);

    if (withHighShelf)
        extras.highShelf.design (8000.0, 8000.0 * std::pow (10.0, 0.15), rate);
}

void CircuitStage::configureTape15 (double c, double bias) noexcept
{
    tape15Bias = bias;

    // The soft-knee variant stays at 0 for the lower half of character; 0.75 gives 0.5.
    if (softKneeTape)
        designSoftKneeTapeFilters (tape15Filters, 15.0, std::max (2.0 * c - 1.0, 0.0), rate, true);
    else
        designTapeFilters (tape15Filters, 15.0, c, rate);

    if (tapeEmphasis)
        designExtras (tape15Extras, false);

    tape15Gain = softKneeTape ? 1.29 : 1.25;

    // Peak speed deviation, 0.02 % to 0.1 %, slightly less with emphasis on.
    const double depth = (0.0002 + 0.0008 * c) * (tapeEmphasis ? 0.925 : 1.0);
    const double flutterHz = softKneeTape ? 19.0 : 6.3;
    wowLine.setRates (0.9, flutterHz, rate);
    // A sine of A samples at f Hz changes speed by A * 2 pi f / rate, so the depths divide by
    // that. At 96000 Hz, character 1 and both switches off, wow swings by 1.02 samples and flutter
    // by 2.43.
    wowLine.depth1 = depth * 0.06 * rate / (twoPi * 0.9);
    wowLine.depth2 = depth * rate / (twoPi * flutterHz);
    const double filterDelay = delayAt12k (tape15Filters.response (omegaAt12k (rate)), rate);
    // Gives the line whatever latency the filters leave over at 12 kHz. The lower bound keeps the
    // read point at least one sample behind even when both swings peak together, 4.45 samples in
    // that example; there the total may exceed the reported latency.
    wowLine.baseDelay = std::max (wowLine.depth1 + 1.0 + wowLine.depth2, latency15 - filterDelay);

    // The knee switch selects another curve, so the stored antiderivative no longer fits.
    if (softKneeTape != tape15SoftKnee)
    {
        tape15SoftKnee = softKneeTape;
        tape15Curve.invalidate();
    }
}

void CircuitStage::configureTapeCrush (double c, double bias) noexcept
{
    crushBias = bias;
    crushSquash = 3.5 * c + 0.5;
    // Speed and wear are fixed here; character acts only through the squash, from 0.5 to 4.
    designTapeFilters (crushFilters, 7.5, 0.2, rate);
    const double filterDelay = delayAt12k (crushFilters.response (omegaAt12k (rate)), rate) + crushLowpassDelay (rate);
    padLine.depth1 = padLine.depth2 = 0.0;
    // Pads filter and line to a whole number of samples less a quarter. A filter delay of 3.4
    // gives 5 - 0.25 - 3.4 = 1.35 and a total of 4.75. The result lies between 1 and 2, and the
    // maximum guards against rounding below 1.
    padLine.baseDelay = std::max (1.0, std::ceil (filterDelay + 1.25) - 0.25 - filterDelay);
}

void CircuitStage::configureHysteresis (double c, double bias) noexcept
{
    hysteresisBias = bias;
    // Doubled bias goes to the magnet with its sign, while only positive bias adds wear: 0.25
    // gives a wear of 0.4.
    const double b = 2.0 * bias;
    // Character runs the speed from 7.5 through 15 at the middle to 30.
    const double ips = 7.5 * std::pow (4.0, c);
    const double wear = 0.8 * std::max (b, 0.0);

    if (softKneeTape)
        designSoftKneeTapeFilters (hysteresisFilters, ips, wear, rate, false);
    else
        designTapeFilters (hysteresisFilters, ips, wear, rate);

    if (tapeEmphasis)
        designExtras (hysteresisExtras, true);

    hysteresisMagnet.configure (b, rate, belowHalfbandRate);
    // Undoes the gain of 1.6 from hysteresisInput and the magnet's saturation level; the soft knee
    // adds 0.5 dB.
    hysteresisNormaliser = 1.0 / (1.6 * hysteresisMagnet.saturation) * (softKneeTape ? std::pow (10.0, 0.025) : 1.0);

    const double w = omegaAt12k (rate);
    // The shelf counts only when emphasis is on, because hysteresisOutput skips it otherwise.
    const double shelfDelay = tapeEmphasis ? delayAt12k (hysteresisExtras.highShelf.response (w), rate) : 0.0;
    const double filterDelay = delayAt12k (hysteresisFilters.response (w), rate);
    padLine.depth1 = padLine.depth2 = 0.0;
    padLine.baseDelay = std::max (1.0, latencyHysteresis - filterDelay - inputLowpassDelay (rate) - shelfDelay);
}

void CircuitStage::configureIron (double c, double bias) noexcept
{
    // Well above the 3 Hz leak, a sine of amplitude 1 reaches a flux of 1 at 40 Hz for character 0
    // and at 160 Hz for character 1, so more character saturates higher notes.
    ironCore.inputScale = std::pow (4.0, c) * twoPi * 40.0 / rate;
    ironBias = bias;

    if (softKneeIron)
    {
        ironCore.saturation = 1.6;
        ironCore.backlash = 0.0;
        ironCore.bias = 1.6 * bias;
        // With saturation 1.6, bias is scaled by the same factor, so the resting output to
        // subtract is 1.6 * tanh(bias).
        ironCore.biasOutput = 1.6 * std::tanh (bias);
        const double d = std::clamp ((double) driveDb, 0.0, 24.0);
        // The bass peak grows with the 1.5th power of drive: 3.1 dB at 12 dB, and capped at 5 dB
        // from about 16.5 dB on. At 0 dB or less it is zero, and both this function and
        // processIron leave the filter out.
        ironPeakGainDb = std::min (std::sqrt (d / 12.0) * (d / 12.0) * 3.1, 5.0);

        if (ironPeakGainDb > 0.0)
            ironPeak.designPeaking (50.0, 0.6, ironPeakGainDb, rate);

        // Takes off 0.1 dB per dB of drive, up to 1.2 dB.
        ironScale = std::pow (10.0, -0.1 * std::clamp ((double) driveDb, 0.0, 12.0) / 20.0);
    }
    else
    {
        ironCore.saturation = 1.0;
        ironCore.backlash = 0.03;
        ironCore.bias = bias;
        ironCore.biasOutput = std::tanh (bias);
        ironPeakGainDb = 0.0;
        ironScale = 1.0;
    }

    if (softKneeIron != ironSoftKnee)
    {
        ironSoftKnee = softKneeIron;
        ironCurve.invalidate();
    }
}

//==============================================================================
float CircuitStage::process (int algorithm, float input) noexcept
{
    const double x = input;

    switch (algorithm)
    {
        case DistAlgorithm::tape15Ips:
            return (float) processTape15 (x);
        case DistAlgorithm::tapeCrush:
            return (float) processTapeCrush (x);
        case DistAlgorithm::consoleGlow:
            return (float) processConsole (x);
        case DistAlgorithm::transformerIron:
            return (float) processIron (x);
        case DistAlgorithm::tapeHysteresis:
            return (float) processHysteresis (x);
        default:
            return (float) processTube (x);
    }
}

double CircuitStage::processTube (double x) noexcept
{
    auto& t = tube;
    const auto& k = t.constants;
    double v = x - t.inputOffset;

    if (k.shelfFrequency > 0.0)
        v = t.shelf.process (v);

    v *= k.inputGain;

    if (k.compressAmount > 0.0)
    {
        t.compressEnvelope = follow (t.compressEnvelope, std::abs (v), t.compressAttackPole, t.compressReleasePole);
        // Divides by 1 to 4. For pentodePush at character 1, an envelope of 1.2 exceeds the
        // threshold by 0.5 and gives a divisor of 1.6.
        v /= 1.0 + std::min (std::max (t.compressEnvelope - k.compressThreshold, 0.0) * k.compressAmount, 3.0);
    }

    const double level = std::min (k.levelCeiling, std::abs (v));
    t.meanSquare += (v * v - t.meanSquare) * meanSquareStep;
    // For a sine, the square root of twice the mean square is its peak value.
    double amplitude = std::sqrt (2.0 * t.meanSquare);
    t.gridEnvelope = follow (t.gridEnvelope, level, t.gridAttackPole, t.gridReleasePole);
    // Uses the smaller of the two measures, so a slowly releasing envelope cannot hold the shift
    // once the signal has died away. For triodeWarm at character 1, a level of 1.8 lies 1 above
    // the threshold and adds 0.45.
    double shift =
        std::max (std::min (1.25 * amplitude, t.gridEnvelope) - k.gridThreshold, 0.0) * k.gridShift + t.operatingPoint;
    double gain = t.normaliser;
    double argument = v + shift;

    if (k.sagAmount > 0.0)
    {
        t.sagEnvelope = follow (t.sagEnvelope, level, t.sagAttackPole, t.sagReleasePole);
        // Headroom lies between 0.5 and 1. Dividing signal and shift by it and multiplying the
        // output back shrinks the whole curve, as a dropping supply would. At 0.5 the curve clips
        // at half the level, while quiet signals keep their gain.
        const double headroom =
            1.0 / (std::min (std::max (t.sagEnvelope - k.sagThreshold, 0.0), 1.0) * k.sagAmount + 1.0);
        shift /= headroom;
        gain = headroom * t.normaliser;
        argument = v / headroom + shift;
        // followDc needs the amplitude on the same scale as the curve's argument.
        amplitude /= headroom;
    }

    const auto& shape = t.shape;
    const auto curve = [&shape] (double u) { return shape.value (u); };
    const auto integral = [&shape] (double u) { return shape.integral (u); };

    // After a reset the resampler would otherwise ramp up to the operating point and pop.
    if (t.dcFirst)
        t.curve.settle (shift, curve, integral);

    const double y0 = t.curve.process (argument, curve, integral);
    // The moving shift puts a moving offset on the curve's output, which is taken off before the
    // gain so that both are on the same scale.
    return (y0 - t.followDc (shift, amplitude)) * gain;
}

double CircuitStage::processConsole (double x) noexcept
{
    const double y = processTube (x);
    // Removes what offset remains before the transformer, which would integrate it into a standing
    // flux.
    const double d = y - consoleDcInput + consoleDcPole * consoleDcOutput;
    consoleDcInput = y;
    consoleDcOutput = d;
    return transformerStep (consoleCore, d);
}

double CircuitStage::processIron (double x) noexcept
{
    // The curve works on the centred signal; bias acts in the core, where configureIron has placed
    // it.
    double v = x - ironBias;

    // Tests the same gain as configureIron, so the peak never runs with coefficients left from an
    // earlier drive.
    if (ironSoftKnee && ironPeakGainDb > 0.0)
        v = ironPeak.process (v);

    double y;

    if (ironSoftKnee)
        y = ironCurve.process (v, tapeSoftKnee, tapeSoftKneeIntegral);
    else
        y = ironCurve.process (
            v, [] (double u) { return ShaperCurves::mixClip (u, 0.85, 0.6); },
            [] (double u) { return ShaperCurves::mixClipIntegral (u, 0.85, 0.6); });

    y = transformerStep (ironCore, y) * ironScale;

    // Undo the Shaper's tone lowpass at 0.45 of the rate and move its 10 Hz DC blocker down to 5 Hz.
    const double u = (y - ironEmphasisPole * ironPreviousIn) / (1.0 - ironEmphasisPole);
    ironPreviousIn = y;
    const double z = u - ironZeroPole * ironPreviousEmphasis + ironPole * ironPreviousOut;
    // The next sample needs this stage's input u and output z, not y, to cancel the old pole with
    // a zero.
    ironPreviousEmphasis = u;
    ironPreviousOut = z;
    return z;
}

double CircuitStage::processTape15 (double x) noexcept
{
    // The gain sets how hard the curve is hit and is divided out again at the end.
    double v = wowFlutterRead (wowLine, x - tape15Bias) * tape15Gain;
    v = tape15Filters.record (v);

    // These filters are designed only when configure sees the switch on, so it has to run between
    // setting the switch and the next sample.
    if (tapeEmphasis)
        v = tape15Extras.emphasis.process (v) * emphasisGain;

    // Added after the emphasis, so that the filter does not reshape the offset.
    v += 0.3 * tape15Bias;

    double y;

    // Follows the copy made by configure, so the curve cannot change without the memory being
    // invalidated. In the other branch 0.81 is 0.9 squared, as the integral of 0.9 * tanh(u / 0.9)
    // requires.
    if (tape15SoftKnee)
        y = tape15Curve.process (v, tapeSoftKnee, tapeSoftKneeIntegral);
    else
        y = tape15Curve.process (
            v, [] (double u) { return 0.9 * std::tanh (u / 0.9); },
            [] (double u) { return 0.81 * ShaperCurves::logcosh (u / 0.9); });

    if (tapeEmphasis)
        y = tape15Extras.deEmphasis.process (y) / emphasisGain;

    y = tape15Filters.playback (y);

    if (tapeEmphasis)
        y = tape15Extras.highPeak.process (tape15Extras.lowPeak.process (y));

    return y / tape15Gain;
}

double CircuitStage::processTapeCrush (double x) noexcept
{
    double v = wowFlutterRead (padLine, x - crushBias) * 1.6;
    v = crushFilters.record (v);
    crushEnvelope = follow (crushEnvelope, std::abs (v), crushAttackPole, crushReleasePole);
    // At character 1 an envelope of 1.65 gives the root of 1 + 0.75 * 4, so the level is halved.
    v /= std::sqrt (1.0 + std::max (crushEnvelope - 0.9, 0.0) * crushSquash);

    const auto& shape = crushShape;
    const double y = crushCurve.process (
        v + 0.3 * crushBias, [&shape] (double u) { return shape.value (u); },
        [&shape] (double u) { return shape.integral (u); });

    // The louder the tape, the duller it gets: the cutoff falls from 16 kHz to about 2.9 kHz at an
    // envelope of 1.5 and stops there. Using w / (w + 1) keeps the step below 1 for any rate.
    const double w = twoPi * 16000.0 / ((3.0 * std::min (crushEnvelope, 1.5) + 1.0) * rate);
    crushLowpassState += w / (w + 1.0) * (y - crushLowpassState);
    return crushFilters.playback (crushLowpassState) * 1.05 / 1.6;
}

// Limits the drive into the magnet to within -3 and 3, then filters it. It holds state, so it must
// run exactly once per step at the rate chosen in prepare.
double CircuitStage::hysteresisField (double v) noexcept
{
    const double h = hysteresisMemory.process (
        v, 1e-6, [] (double u) { return 3.0 * std::tanh (u / 3.0); },
        [] (double u) { return 9.0 * ShaperCurves::logcosh (u / 3.0); });
    return hysteresisInputLowpass.process (h);
}

double CircuitStage::hysteresisPhase (double v) noexcept
{
    return tapeMagnetisationStep (hysteresisMagnet, hysteresisField (v));
}

double CircuitStage::hysteresisInput (double x) noexcept
{
    double v = hysteresisFilters.record (wowFlutterRead (padLine, x - hysteresisBias)) * 1.6;

    if (tapeEmphasis)
        v = hysteresisExtras.emphasis.process (v) * emphasisGain;

    return v;
}

// Mirrors hysteresisInput: de-emphasis comes before playback, and the normaliser brings the
// magnet's output back to signal level.
double CircuitStage::hysteresisOutput (double m) noexcept
{
    if (tapeEmphasis)
        m = hysteresisExtras.deEmphasis.process (m) / emphasisGain;

    double y = hysteresisFilters.playback (m * hysteresisNormaliser);

    if (tapeEmphasis)
        y = hysteresisExtras.highShelf.process (
            hysteresisExtras.highPeak.process (hysteresisExtras.lowPeak.process (y)));

    return y;
}

double CircuitStage::processHysteresis (double x) noexcept
{
    const double v = hysteresisInput (x);
    double m;

    if (belowHalfbandRate)
    {
        const auto p = hysteresisHalfband.up (v);
        // The magnet carries its state from one half-sample to the next, so even has to finish
        // before odd. Passing both calls directly as arguments to down would leave their order
        // open.
        const double even = hysteresisPhase (p.even);
        const double odd = hysteresisPhase (p.odd);
        m = hysteresisHalfband.down (even, odd);
    }
    else
    {
        m = hysteresisPhase (v);
    }

    return hysteresisOutput (m);
}

} // namespace kolvaray
