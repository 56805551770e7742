#pragma once

#include "CompositeStage.h"
#include "ShaperAlgorithms.h"
#include "ShaperAux.h"
#include "ShaperCircuit.h"

#include "engine/model/SlotBehaviour.h"

#include <cstdint>

namespace kolvaray
{

/** The distortion engine of one audio channel: one of the 44 algorithms applied sample by sample, followed by a
    fixed output path (DC blocker, tone lowpass and a tilt around 900 Hz).

    The owner applies the drive gain to the input itself; the drive it passes to setDriveDb only feeds the
    algorithms whose sound depends on the drive level.

    Calling order: construct; prepare on the message thread (it allocates and reads the thread's rate factor);
    then per block write the behaviour, call setDriveDb and configure (both cheap when nothing changed),
    and per sample processSample or processSampleDirect. reset may be called at any time on the processing thread. */
class Shaper
{
public:
    static constexpr int numAlgorithms = 44;

    /** Defaults for 96 kHz, oldest forms; obtains the shared lookup tables so the audio thread never builds them. */
    Shaper();

    /** Derives every rate constant (a rate of 0 or below means 96000), sizes the feedback buffer of the
        auxiliary stage, prepares every sub-stage and leaves the shaper reset. */
    void prepare (double sampleRate);

    /** Clears every memory and reseeds the noise generators; controls and constants stay. */
    void reset() noexcept;

    /** The drive in dB the drive-dependent algorithms see (the auxiliary stage limits it to -60..96 dB; the
        linear drive never falls below 0.001). */
    void setDriveDb (float dB) noexcept;

    /** Stores the controls (algorithm clamped to 0..43, character to 0..1, bias and tone to -1..1) and derives the
        per-algorithm constants and filter coefficients. Leaving the auxiliary family resets its stage; leaving
        the clean algorithms clears theirs. */
    void configure (int algorithm, float character, float bias, float tone) noexcept;

    /** Bias, nonlinearity and output path; SINE FOLD, LINEAR FOLD and WEST COAST take the anti-aliased fold of
        the auxiliary stage. */
    float processSample (float x) noexcept;

    /** The same with every algorithm through shape. */
    float processSampleDirect (float x) noexcept;

    /** The nonlinearity alone: no bias, no output path. Its stage memories advance. */
    float shape (float x) noexcept;

    /** What processSample (foldPath true) or processSampleDirect hand to the output path; finishing a block of
        these with runOutputPath gives the same samples as those calls. */
    float shapeForOutput (float x, bool foldPath) noexcept
    {
        const float u = x + biasOffset;
        return (foldPath && hasAuxiliaryFold (algorithm)) ? auxStage.fold (u) : shape (u);
    }

    /** shapeForOutput of each input times gain over a block. */
    void shapeBlockForOutput (const float* input, float gain, bool foldPath, float* output, int numSamples) noexcept;

    /** shapeBlockForOutput of two shapers over a block each, the same samples as calling it per channel; TAPE
        HYSTERESIS on the circuit path steps both channels' magnetisations together, the other circuit algorithms
        and the composite ones (but OCTAVE UP, CROSSOVER GAP and the folds on the fold path) run both channels
        in one register. */
    static void shapeBlocksForOutput (Shaper& left, Shaper& right, const float* leftInput, const float* rightInput,
                                      float gain, bool foldPath, float* leftOutput, float* rightOutput,
                                      int numSamples) noexcept;

    /** The output path over a block in place. */
    void runOutputPath (float* samples, int numSamples) noexcept;

    /** The output paths of two shapers over a block each, in place. */
    static void runOutputPaths (Shaper& left, Shaper& right, float* leftSamples, float* rightSamples,
                                int numSamples) noexcept;

    static bool isCircuitAlgorithm (int algorithm) noexcept { return CircuitStage::handles (algorithm); }
    static bool isCompositeAlgorithm (int algorithm) noexcept { return CompositeStage::handles (algorithm); }
    static bool isAuxiliaryAlgorithm (int algorithm) noexcept
    {
        return hasAuxiliaryFold (algorithm) ||
               (algorithm >= DistAlgorithm::tear && algorithm <= DistAlgorithm::disperseFold);
    }

    /** SINE FOLD, LINEAR FOLD and WEST COAST: the algorithms whose auxiliary stage holds an anti-aliased fold. */
    static bool hasAuxiliaryFold (int algorithm) noexcept
    {
        return algorithm >= DistAlgorithm::sineFold && algorithm <= DistAlgorithm::westCoast;
    }

    double getSampleRate() const noexcept { return sampleRate; }
    int getAlgorithm() const noexcept { return algorithm; }
    float getCharacter() const noexcept { return character; }
    float getBiasOffset() const noexcept { return biasOffset; }
    float getTone() const noexcept { return tone; }
    float getToneFrequency() const noexcept { return toneFrequency; }
    float getDriveLinear() const noexcept { return plainState.driveLinear; }
    double getRateIncrement() const noexcept { return plainState.rateIncrement; }

    /** Which forms of the algorithms run; written by the owner before configure and processing. */
    ShaperBehaviour behaviour;

    /** The stages, reachable by owners that run parts of the path themselves (the fold, the auxiliary reset). */
    ShaperPlainState plainState;
    ShaperAdaaState adaaStage;
    ShaperAuxStage auxStage;
    CleanStage cleanStage;
    CompositeStage compositeStage;
    CircuitStage circuitStage;

private:
    float outputPath (float y) noexcept;
    void updateFilters() noexcept;

    double sampleRate = 96000.0;
    int algorithm = 0;
    float character = 0.5f;
    float biasOffset = 0.0f;
    float tone = 0.0f;
    float toneFrequency = 16000.0f;
    float preFilterFrequency = 0.0f;
    float tonePole = 0.0f;
    float tiltPole = 0.0f;
    float lowGain = 1.0f;
    float highGain = 1.0f;
    float toneState = 0.0f;
    float previousShaped = 0.0f;
    float dcOutput = 0.0f;
    float dcPole = 0.999f;
    float tiltLowState = 0.0f;

    double filtersRate = 0.0;
    float filtersToneFrequency = -1.0f;
    float filtersPreFilterFrequency = -1.0f;
    float filtersTone = -2.0f;
};

} // namespace kolvaray
