/*
 * Runs one shaper curve at a time outside the Shaper, so a test can sweep the implementations
 * separately. A case pairs an algorithm number with a path, and the path decides which stage
 * object is built, configured and called. The constructor, configure() and process() switch on
 * that same path, so a new path needs a branch in all three as well as a name and a row in the
 * case list. Call configure() before the first sample; nothing is reset between runs.
 */
#pragma once

#include "dsp/drive/CompositeStage.h"
#include "dsp/drive/ShaperAlgorithms.h"
#include "dsp/drive/ShaperAux.h"
#include "dsp/drive/ShaperCircuit.h"
#include "engine/model/SlotRecords.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kolvaray::shapertest
{

/** Which implementation of an algorithm a case drives. */
enum class CurvePath
{
    plain,
    secondVersion,
    channelV12,
    adaa,
    adaaChannelV12,
    clean,
    composite,
    circuit,
    circuitV143,
    circuitV143b,
    auxFold,
    aux
};

// The strings become part of test names, so they have to stay distinct and use only letters,
// digits and underscores.
inline const char* pathName (CurvePath p)
{
    switch (p)
    {
        case CurvePath::plain:
            return "plain";
        case CurvePath::secondVersion:
            return "secondVersion";
        case CurvePath::channelV12:
            return "channelV12";
        case CurvePath::adaa:
            return "adaa";
        case CurvePath::adaaChannelV12:
            return "adaaChannelV12";
        case CurvePath::clean:
            return "clean";
        case CurvePath::composite:
            return "composite";
        case CurvePath::circuit:
            return "circuit";
        case CurvePath::circuitV143:
            return "circuitV143";
        case CurvePath::circuitV143b:
            return "circuitV143b";
        case CurvePath::auxFold:
            return "auxFold";
        case CurvePath::aux:
            return "aux";
    }

    return "?";
}

// The algorithm number alone does not identify a case: 3 occurs as plain, circuit, circuitV143 and
// circuitV143b.
struct CurveCase
{
    int algorithm;
    CurvePath path;
};

/** Every implementation of every one of the 44 algorithms that the shaper can select. */
inline std::vector<CurveCase> allCurveCases()
{
    std::vector<CurveCase> cases;

    // The plain range 0 to 24, adaa 25 to 36, aux 37 to 40 and clean 41 to 43 together cover all
    // 44 numbers; the other lists add further implementations of numbers already in them.
    for (int a = 0; a <= 24; ++a)
        cases.push_back ({a, CurvePath::plain});

    for (int a : {10, 11, 12, 19, 23})
        cases.push_back ({a, CurvePath::secondVersion});

    for (int a : {13, 22})
        cases.push_back ({a, CurvePath::channelV12});

    for (int a = 25; a <= 36; ++a)
        cases.push_back ({a, CurvePath::adaa});

    cases.push_back ({32, CurvePath::adaaChannelV12});

    for (int a = 41; a <= 43; ++a)
        cases.push_back ({a, CurvePath::clean});

    for (int a : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 21, 22, 23, 24, 41, 43})
        cases.push_back ({a, CurvePath::composite});

    for (int a : {0, 1, 2, 3, 4, 5, 6, 17, 25, 26, 27, 29})
        cases.push_back ({a, CurvePath::circuit});

    for (int a : {3, 27})
        cases.push_back ({a, CurvePath::circuitV143});

    for (int a : {3, 6, 27})
        cases.push_back ({a, CurvePath::circuitV143b});

    for (int a = 14; a <= 16; ++a)
        cases.push_back ({a, CurvePath::auxFold});

    for (int a = 37; a <= 40; ++a)
        cases.push_back ({a, CurvePath::aux});

    return cases;
}

// Algorithm 0 on the plain path gives plain_0. Each pair occurs once in the list, which keeps the
// names unique as GoogleTest requires.
inline std::string caseName (const CurveCase& c)
{
    return std::string (pathName (c.path)) + "_" + std::to_string (c.algorithm);
}

/** Drives one implementation the way the Shaper does: prepare, then configure with the controls, then one
    sample at a time. The input is taken as already driven by driveDb. */
class CurveRunner
{
public:
    // The drive is fixed here for the life of the runner, and the adaa and clean stages do not
    // receive it.
    CurveRunner (CurveCase c, double sampleRate, float driveDb = 12.0f) : curve (c), rate (sampleRate), drive (driveDb)
    {
        // 12 dB gives 10^0.6, about 3.98. The floor takes over below -60 dB, so the plain curves
        // never get a gain of zero.
        const float driveLinear = std::max (std::pow (10.0f, drive / 20.0f), 0.001f);

        switch (curve.path)
        {
            case CurvePath::plain:
            case CurvePath::secondVersion:
            case CurvePath::channelV12:
                plain.prepare (rate, 1.0);
                plain.driveLinear = driveLinear;
                break;
            case CurvePath::adaa:
            case CurvePath::adaaChannelV12:
                adaa = std::make_unique<ShaperAdaaState>();
                adaa->prepare (rate, 1.0);
                adaa->lockhartLevelGain = curve.path == CurvePath::adaaChannelV12;
                break;
            case CurvePath::clean:
                clean.clear();
                break;
            case CurvePath::composite:
                composite.prepare (rate);
                composite.setDrive (std::pow (10.0, drive / 20.0));
                break;
            case CurvePath::circuit:
            case CurvePath::circuitV143:
            case CurvePath::circuitV143b:
                circuit = std::make_unique<CircuitStage>();
                circuit->prepare (rate);
                circuit->driveDb = drive;
                // circuitV143 switches on softKneeTape alone, circuitV143b switches on all three
                // flags, and circuit leaves all three off. They are set here so that configure()
                // already finds them in place.
                circuit->softKneeTape = curve.path == CurvePath::circuitV143 || curve.path == CurvePath::circuitV143b;
                circuit->tapeEmphasis = circuit->softKneeIron = curve.path == CurvePath::circuitV143b;
                break;
            case CurvePath::auxFold:
            case CurvePath::aux:
                aux = std::make_unique<ShaperAuxStage>();
                aux->prepare (rate, 1.0);
                aux->setDriveDb (drive);
                break;
        }
    }

    // The bias reaches only the circuit and aux stages; the other paths ignore it.
    void configure (float character, float bias = 0.0f)
    {
        switch (curve.path)
        {
            case CurvePath::plain:
            case CurvePath::secondVersion:
            case CurvePath::channelV12:
            {
                // Only 6, 7 and 10 ask for a pre-filter, and the rest pass 0. For 7 the frequency
                // follows the character: 0.5 gives 350 + 450 = 800 Hz, and 0 to 1 spans 350 to
                // 1250 Hz.
                double preFilter = 0.0;
                if (curve.algorithm == 6)
                    preFilter = 180.0;
                else if (curve.algorithm == 7)
                    preFilter = 350.0 + 900.0 * character;
                else if (curve.algorithm == 10)
                    preFilter = 140.0;
                plain.setPreFilterFrequency (preFilter, rate);
                break;
            }
            case CurvePath::adaa:
            case CurvePath::adaaChannelV12:
                adaa->configure (curve.algorithm, character);
                break;
            case CurvePath::clean:
                clean.configure (curve.algorithm, character);
                break;
            case CurvePath::composite:
                composite.update (curve.algorithm, character);
                break;
            case CurvePath::circuit:
            case CurvePath::circuitV143:
            case CurvePath::circuitV143b:
                circuit->configure (curve.algorithm, character, bias);
                break;
            case CurvePath::auxFold:
            case CurvePath::aux:
                aux->setAlgorithm (curve.algorithm, character, bias);
                break;
        }

        // The plain curves take the character as an argument with each sample, so it has to be
        // kept for process().
        currentCharacter = character;
    }

    float process (float x)
    {
        switch (curve.path)
        {
            case CurvePath::plain:
                // The behaviour argument is all that separates this path from channelV12 below.
                return plain.shapePlain (curve.algorithm, x, currentCharacter, ShaperBehaviour{});
            case CurvePath::secondVersion:
                return plain.shapeSecondVersion (curve.algorithm, x, currentCharacter);
            case CurvePath::channelV12:
                return plain.shapePlain (curve.algorithm, x, currentCharacter, inChannelV12.shaper);
            case CurvePath::adaa:
            case CurvePath::adaaChannelV12:
                return adaa->process (x);
            case CurvePath::clean:
                return clean.process (x);
            case CurvePath::composite:
                return composite.process (x);
            case CurvePath::circuit:
            case CurvePath::circuitV143:
            case CurvePath::circuitV143b:
                return circuit->process (curve.algorithm, x);
            case CurvePath::auxFold:
                return aux->fold (x);
            case CurvePath::aux:
                return aux->process (x);
        }

        return 0.0f;
    }

    // Output n is what the stage returned for input n, with no latency compensation, and an empty
    // input gives an empty result. A second call continues from the state the first one left, so
    // use a new runner for an independent render.
    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> out (input.size());

        for (size_t n = 0; n < input.size(); ++n)
            out[n] = process (input[n]);

        return out;
    }

    // Leave the path alone after construction: the pointers below are filled only for the path
    // chosen then, and configure() and process() dereference them without a check.
    CurveCase curve;
    double rate;
    float drive;
    float currentCharacter = 0.5f;
    const SlotBehaviour inChannelV12 = slotBehaviourFor ({.channelV12 = true});
    ShaperPlainState plain;
    std::unique_ptr<ShaperAdaaState> adaa;
    CleanStage clean;
    CompositeStage composite;
    std::unique_ptr<CircuitStage> circuit;
    std::unique_ptr<ShaperAuxStage> aux;
};

} // namespace kolvaray::shapertest
