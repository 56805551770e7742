#include "PhaserCore.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr float tableSpanOctaves = 9.643856f;
    constexpr float tableStepsPerOctave = 53.090797f; // 512 / 9.643856

    float envelopePosition (float level) noexcept
    {
        const float dB = 20.0f * std::log10 (std::max (level, 1.0e-6f));
        return std::clamp ((dB + 48.0f) / 48.0f, 0.0f, 1.0f);
    }

    double fractionOf (double x) noexcept
    {
        return x - std::floor (x);
    }

    void glide (float (&stages)[3], float target, float factor) noexcept
    {
        stages[0] = (stages[0] - target) * factor + target;
        stages[1] = (stages[1] - stages[0]) * factor + stages[0];
        stages[2] = (stages[2] - stages[1]) * factor + stages[1];
    }
} // namespace

std::int32_t phaserStageCount (float stagesChoice) noexcept
{
    const int choice = std::clamp ((int) stagesChoice, 0, 4);
    return std::clamp (phaserStageTable[choice], 2, 12);
}

float PhaserCore::lfoSine (double cycleFraction) noexcept
{
    const double f = fractionOf (cycleFraction);
    const double quarter = f < 0.25 ? f : (f < 0.75 ? 0.5 - f : f - 1.0);
    const float t = (float) (2.0 * pi * quarter);
    const float t2 = t * t;
    return t * (1.0f - t2 / 6.0f * (1.0f - t2 / 20.0f * (1.0f - t2 / 42.0f)));
}

void PhaserCore::prepare (double newSampleRate) noexcept
{
    const double fs = newSampleRate;
    sampleRate = fs;
    above200k = fs > 200000.0;
    coefficientMargin = above200k ? 2.0e-7f : 4.0e-6f;

    controlSmoothing = (float) std::exp (-8.0 / (0.01 * fs));
    glideFactor = (float) std::exp (-8.0 / (0.015 * fs));
    mixStep = (float) (1.0 / (0.005 * fs));

    const double top = std::min (0.45 * fs, 16000.0);
    for (int i = 0; i < tableSize; ++i)
    {
        double f = 20.0 * std::exp2 ((double) i * (double) tableSpanOctaves / 512.0);
        f = std::min (f, top);
        // Far above the audio band the lowest corners would push the coefficients against the unit circle.
        if (above200k)
            f = std::max (f, fs * 20.0 / 192000.0);
        const double t = std::tan (pi * f / fs);
        allpassTable[i] = (float) ((t - 1.0) / (t + 1.0));
        normalisedTable[i] = (float) (2.0 * std::sqrt (t) / (t + 1.0));
    }

    reset();
}

void PhaserCore::reset() noexcept
{
    clearSections();
    randomState = randomSeed;
    lfoPhase = 0.0;
    envelopeLevel = 0.0f;
    previousRandom = 0.0f;
    currentRandom = 0.0f;
    initialised = false;
    smoothedMix = -1.0f;
    liveLog2Frequency = 9.64f;
    lastCentreSeen = -1.0f;
}

void PhaserCore::clearSections() noexcept
{
    for (auto& lane : lanes)
    {
        for (int s = 0; s < PhaserLanes::sections; ++s)
            for (int l = 0; l < 4; ++l)
                lane.first[s][l] = lane.second[s][l] = 0.0f;
        for (int l = 0; l < 4; ++l)
            lane.output[l] = lane.previousOutput[l] = 0.0f;
    }
}

void PhaserCore::stepRandom() noexcept
{
    previousRandom = currentRandom;
    randomState = randomState * 1664525u + 1013904223u;
    currentRandom = (float) (randomState >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

void PhaserCore::glideControls (const PhaserSettings& settings) noexcept
{
    if (settings.centre != lastCentreSeen)
    {
        centreTarget = std::log2 (std::clamp (settings.centre, 20.0f, 20000.0f));
        lastCentreSeen = settings.centre;
    }

    const float depthTarget = 3.0f * std::clamp (settings.depth, 0.0f, 1.0f);
    const float feedbackGoal = std::clamp (settings.feedback, -0.95f, 0.95f);
    const float rateTarget = std::clamp (settings.rate, 0.0f, 10.0f);

    if (!initialised)
    {
        std::fill (std::begin (centreGlide), std::end (centreGlide), centreTarget);
        std::fill (std::begin (depthGlide), std::end (depthGlide), depthTarget);
        std::fill (std::begin (feedbackGlide), std::end (feedbackGlide), feedbackGoal);
        std::fill (std::begin (rateGlide), std::end (rateGlide), rateTarget);
    }

    glide (centreGlide, centreTarget, glideFactor);
    glide (depthGlide, depthTarget, glideFactor);
    glide (feedbackGlide, feedbackGoal, glideFactor);
    glide (rateGlide, rateTarget, glideFactor);

    smoothedCentre = centreGlide[2];
    smoothedDepth = depthGlide[2];
    feedbackTarget = feedbackGlide[2];
    smoothedRate = rateGlide[2];
}

void PhaserCore::updateControl (const PhaserSettings& settings) noexcept
{
    glideControls (settings);

    const bool barber = settings.mode == PhaserMode::barber;
    const bool lfoRuns = settings.mode != PhaserMode::still && settings.rate > 0.0f;

    const float lfoTarget = lfoRuns ? 1.0f : 0.0f;
    lfoFactor = initialised ? (lfoFactor - lfoTarget) * controlSmoothing + lfoTarget : lfoTarget;
    feedbackScaleTarget = std::min ((1.0f - std::abs (feedbackTarget)) * 1.8f, 1.0f);

    float e = 0.0f;
    if (settings.mode == PhaserMode::envelope)
    {
        attackFactor =
            (float) std::exp (-1.0 / ((double) std::clamp (settings.attack, 0.5f, 200.0f) * 0.001 * sampleRate));
        releaseFactor =
            (float) std::exp (-1.0 / ((double) std::clamp (settings.release, 10.0f, 2000.0f) * 0.001 * sampleRate));
        e = envelopePosition (envelopeLevel);
    }

    if (lfoRuns)
    {
        double step = (double) smoothedRate * 8.0 / sampleRate;
        if (barber && settings.direction == 1)
            step = -step;
        const double before = lfoPhase;
        lfoPhase += step;
        if (std::floor (before) != std::floor (lfoPhase))
            stepRandom();
        if (std::abs (lfoPhase) > 1.0e6)
            lfoPhase -= std::trunc (lfoPhase);
    }

    const double spreadCycles = (double) std::clamp (settings.spread, 0.0f, 180.0f) / 360.0;
    const int voices = barber ? 4 : 1;

    for (int j = 0; j < voices; ++j)
    {
        for (int c = 0; c < 2; ++c)
        {
            const double phase = lfoPhase + (c == 1 ? spreadCycles : 0.0);
            float log2Frequency;
            float w = 1.0f;

            if (barber)
            {
                const double f = fractionOf (phase + (double) j * 0.25);
                log2Frequency = (2.0f * (float) f - 1.0f) * smoothedDepth + smoothedCentre;
                const float s = lfoSine (0.5 * f);
                w = 0.5f * s * s;
            }
            else
            {
                const double f = fractionOf (phase);
                float lfo;
                switch (settings.shape)
                {
                    case 1:
                        lfo = 1.0f - 4.0f * std::abs ((float) f - 0.5f);
                        break;
                    case 2:
                    {
                        const float ff = (float) f;
                        lfo = previousRandom + (currentRandom - previousRandom) * (3.0f - 2.0f * ff) * ff * ff;
                        break;
                    }
                    default:
                        lfo = lfoSine (f);
                        break;
                }
                log2Frequency = (lfo * lfoFactor + e) * smoothedDepth + smoothedCentre;
            }

            const float p = (std::clamp (log2Frequency, lowestLog2, highestLog2) - lowestLog2) * tableStepsPerOctave;
            const int i = std::min ((int) p, tableSize - 2);
            const float frac = p - (float) i;
            const float a = allpassTable[i] + (allpassTable[i + 1] - allpassTable[i]) * frac;
            const float b = normalisedTable[i] + (normalisedTable[i + 1] - normalisedTable[i]) * frac;

            const int index = j * 2 + c;
            twoATarget[index] = 2.0f * a;
            aSquaredTarget[index] = a * a;
            windowTarget[index] = w;
            bTarget[index] = b;

            if (j == 0 && c == 0)
                liveLog2Frequency = log2Frequency;
        }
    }

    // Outside BARBER the second voice of the first lane block mirrors the first.
    if (!barber)
        for (int c = 0; c < 2; ++c)
        {
            twoATarget[2 + c] = twoATarget[c];
            aSquaredTarget[2 + c] = aSquaredTarget[c];
            windowTarget[2 + c] = windowTarget[c];
            bTarget[2 + c] = bTarget[c];
        }
}

void PhaserCore::setIncrements() noexcept
{
    for (int block = 0; block < 2; ++block)
    {
        auto& lane = lanes[block];
        for (int l = 0; l < 4; ++l)
        {
            const int index = block * 4 + l;
            lane.twoAStep[l] = (twoATarget[index] - lane.twoA[l]) * 0.125f;
            lane.aSquaredStep[l] = (aSquaredTarget[index] - lane.aSquared[l]) * 0.125f;
            lane.windowStep[l] = (windowTarget[index] - lane.window[l]) * 0.125f;
            lane.bStep[l] = (bTarget[index] - lane.b[l]) * 0.125f;
        }
    }
    feedbackStep = (feedbackTarget - feedback) * 0.125f;
    feedbackScaleStep = (feedbackScaleTarget - feedbackScale) * 0.125f;
    controlCountdown = 7;
}

void PhaserCore::snapCoefficients() noexcept
{
    for (int block = 0; block < 2; ++block)
    {
        auto& lane = lanes[block];
        for (int l = 0; l < 4; ++l)
        {
            const int index = block * 4 + l;
            lane.twoA[l] = twoATarget[index];
            lane.aSquared[l] = aSquaredTarget[index];
            lane.window[l] = windowTarget[index];
            lane.b[l] = bTarget[index];
            lane.twoAStep[l] = lane.aSquaredStep[l] = lane.windowStep[l] = lane.bStep[l] = 0.0f;
        }
    }
    feedback = feedbackTarget;
    feedbackScale = feedbackScaleTarget;
    feedbackStep = feedbackScaleStep = 0.0f;
    controlCountdown = 7;
}

void PhaserCore::moveMix (float target) noexcept
{
    if (smoothedMix < target)
        smoothedMix = std::min (smoothedMix + mixStep, target);
    else if (smoothedMix > target)
        smoothedMix = std::max (smoothedMix - mixStep, target);
}

void PhaserCore::runLanes (PhaserLanes& lane, const float* input, float* wet, int sections, bool v13,
                           bool crossFeed) noexcept
{
    float x[4];
    for (int l = 0; l < 4; ++l)
    {
        // The output from two samples back, so the loop has no delay-free path.
        float s = lane.previousOutput[l];
        if (crossFeed)
            s = 0.8f * s + 0.2f * lane.previousOutput[l ^ 1];
        const float c = std::clamp (s, -3.0f, 3.0f);
        x[l] = feedback * (c - c * c * c * (1.0f / 27.0f)) + feedbackScale * input[l];
    }

    if (v13)
    {
        for (int s = 0; s < sections; ++s)
            for (int l = 0; l < 4; ++l)
            {
                const float a = 0.5f * lane.twoA[l];
                const float b = lane.b[l];
                float& p = lane.first[s][l];
                float& q = lane.second[s][l];
                const float y = a * b * p + b * q + lane.aSquared[l] * x[l];
                const float nextP = b * x[l] - a * p;
                q = (b * p + a * x[l]) * b - a * q;
                p = nextP;
                x[l] = y;
            }
    }
    else
    {
        for (int s = 0; s < sections; ++s)
            for (int l = 0; l < 4; ++l)
            {
                const float aa = lane.aSquared[l];
                float twoA = lane.twoA[l];
                if (above200k)
                {
                    const float limit = 1.0f - coefficientMargin + aa;
                    twoA = std::clamp (twoA, -limit, limit);
                }
                float& z1 = lane.first[s][l];
                float& z2 = lane.second[s][l];
                const float y = aa * x[l] + z1;
                z1 = twoA * (x[l] - y) + z2;
                z2 = x[l] - aa * y;
                x[l] = y;
            }
    }

    for (int l = 0; l < 4; ++l)
    {
        lane.previousOutput[l] = lane.output[l];
        lane.output[l] = x[l];
        wet[l] = x[l];
    }
}

int PhaserCore::processBlock (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                              const PhaserSettings& settings) noexcept
{
    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    const int sections = (stageCode % 100) / 2;
    const bool envelopeMode = settings.mode == PhaserMode::envelope;
    const bool crossFeed = settings.mode == PhaserMode::stereo;
    const bool stereo = numChannels > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;
    auto& lane = lanes[0];

    int i = 0;
    for (; i < numSamples; ++i)
    {
        const float dryLeft = left[i];
        const float dryRight = stereo ? right[i] : 0.0f;

        if (envelopeMode)
        {
            const float e = std::max (std::abs (dryLeft), std::abs (dryRight));
            envelopeLevel = e + (envelopeLevel - e) * (e > envelopeLevel ? attackFactor : releaseFactor);
        }

        if (--controlCountdown < 0)
        {
            updateControl (settings);
            setIncrements();
        }

        feedback += feedbackStep;
        feedbackScale += feedbackScaleStep;
        moveMix (m);
        for (int l = 0; l < 4; ++l)
        {
            lane.twoA[l] += lane.twoAStep[l];
            lane.aSquared[l] += lane.aSquaredStep[l];
            if (settings.v13)
                lane.b[l] += lane.bStep[l];
        }

        const float input[4] = {dryLeft, dryRight, dryLeft, dryRight};
        float wet[4];
        runLanes (lane, input, wet, sections, settings.v13, crossFeed);

        left[i] = dryLeft + (wet[0] - dryLeft) * smoothedMix;
        if (stereo)
            right[i] = dryRight + (wet[1] - dryRight) * smoothedMix;
    }
    return i;
}

int PhaserCore::processBlockBarber (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                    const PhaserSettings& settings) noexcept
{
    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    const int sections = (stageCode % 100) / 2;
    const bool stereo = numChannels > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;

    int i = 0;
    for (; i < numSamples; ++i)
    {
        const float dryLeft = left[i];
        const float dryRight = stereo ? right[i] : 0.0f;

        if (--controlCountdown < 0)
        {
            updateControl (settings);
            setIncrements();
        }

        feedback += feedbackStep;
        feedbackScale += feedbackScaleStep;

        const float input[4] = {dryLeft, dryRight, dryLeft, dryRight};
        float wetLeft = 0.0f;
        float wetRight = 0.0f;
        for (auto& lane : lanes)
        {
            for (int l = 0; l < 4; ++l)
            {
                lane.twoA[l] += lane.twoAStep[l];
                lane.aSquared[l] += lane.aSquaredStep[l];
                lane.window[l] += lane.windowStep[l];
                if (settings.v13)
                    lane.b[l] += lane.bStep[l];
            }

            float wet[4];
            runLanes (lane, input, wet, sections, settings.v13, false);
            wetLeft += lane.window[0] * wet[0] + lane.window[2] * wet[2];
            wetRight += lane.window[1] * wet[1] + lane.window[3] * wet[3];
        }

        moveMix (m);
        left[i] = dryLeft + (wetLeft - dryLeft) * smoothedMix;
        if (stereo)
            right[i] = dryRight + (wetRight - dryRight) * smoothedMix;
    }
    return i;
}

} // namespace kolvaray
