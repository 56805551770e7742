/*
 * Runs a phaser over blocks of audio: the input plus a soft-limited feedback goes through a chain
 * of second-order allpass sections, and the result is blended with the dry signal. The control
 * maths runs once per eight samples: updateControl turns settings, LFO and envelope into targets,
 * setIncrements divides the way to them into eight steps, and the sample loops add those steps.
 * processBlock chooses between loops that share one state, while processBlockBarber sums four
 * windowed voices. Section memories, output history and the countdown persist between blocks, so a
 * block may end between two control updates. prepare has to come first, since it fills the
 * coefficient tables.
 */
#include "PhaserCore.h"
#include "dsp/base/DspMath.h"
#include "dsp/base/SimdLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

namespace
{
    // The table runs from 20 Hz to 16 kHz, as log2 (16000 / 20) = 9.643856 octaves, cut into 512
    // steps. Both constants and the 512 in prepare have to change together.
    constexpr float tableSpanOctaves = 9.643856f;
    constexpr float tableStepsPerOctave = 53.090797f; // 512 / 9.643856

    // Maps a peak level to 0..1 over 48 dB: a level of 1.0 gives 1, 0.0631 (-24 dB) gives 0.5, and
    // -48 dB or less gives 0. The floor of 1.0e-6 keeps the logarithm finite on silence. A NaN
    // comes out as NaN and is caught at the table lookup in computeControl.
    float envelopePosition (float level) noexcept
    {
        const float dB = 20.0f * std::log10 (std::max (level, 1.0e-6f));
        return std::clamp ((dB + 48.0f) / 48.0f, 0.0f, 1.0f);
    }

    // Uses floor and not a cast so that a negative phase lands in 0..1 as well: -0.25 gives 0.75.
    // The phase does go negative when BARBER runs backwards.
    double fractionOf (double x) noexcept
    {
        return x - std::floor (x);
    }

    // Three one-pole smoothers in series, each chasing the value the one before has just reached,
    // so the order of the lines matters. With a factor of 0.9, a jump of the target from 0 to 1
    // moves the stages to 0.1, 0.01 and 0.001 on the first call: the third stage, which the
    // callers read, sets off gently.
    void glide (float (&stages)[3], float target, float factor) noexcept
    {
        stages[0] = (stages[0] - target) * factor + target;
        stages[1] = (stages[1] - stages[0]) * factor + stages[0];
        stages[2] = (stages[2] - stages[1]) * factor + stages[1];
    }

    // Compares bits and not values: +0 and -0 count as different, and a NaN equals itself. A
    // setting stuck at NaN therefore still counts as unchanged, where == would report a change
    // each time.
    bool sameBits (float a, float b) noexcept
    {
        return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
    }

    // One sample through a lane block's allpass chain; returns the four wet lanes.
    Lanes runLanes (PhaserLanes& lane, Lanes input, float feedback, float feedbackScale, int sections, bool normalised,
                    bool crossFeed, bool above200k, float coefficientMargin) noexcept
    {
        // The output from two samples back, so the loop has no delay-free path.
        Lanes s = Lanes::load (lane.previousOutput);
        // A fifth of each lane's feedback comes from its swapped partner. The weights add up to 1,
        // so the cross feed does not raise the loop gain.
        if (crossFeed)
            s = Lanes::fill (0.8f) * s + Lanes::fill (0.2f) * s.swapPairs();
        // Soft limiter for the feedback: c - c^3 / 27 has slope 1 at zero and slope 0 at the
        // limits, where 3 gives 3 - 1 = 2. Limiting c first matters, because beyond 3 the cubic
        // would fall again and finally change sign. With a feedback of 0.95 the fed back part
        // stays within 1.9.
        const Lanes c = limitTo (Lanes::fill (-3.0f), Lanes::fill (3.0f), s);
        Lanes x =
            Lanes::fill (feedback) * (c - c * c * c * Lanes::fill (1.0f / 27.0f)) + Lanes::fill (feedbackScale) * input;

        const Lanes aa = Lanes::load (lane.aSquared);
        if (normalised)
        {
            // The lanes store 2a because the direct form needs it, so the normalised form halves
            // it.
            const Lanes a = Lanes::fill (0.5f) * Lanes::load (lane.twoA);
            const Lanes b = Lanes::load (lane.b);
            for (int i = 0; i < sections; ++i)
            {
                const Lanes p = Lanes::load (lane.first[i]);
                const Lanes q = Lanes::load (lane.second[i]);
                // Two first-order allpasses in one step: u = b * p + a * x leaves the first, and
                // the second gives b * q + a * u, which multiplies out to this line. Where a * a +
                // b * b = 1, each of them preserves the energy of its input and memory together,
                // so moving coefficients do not pump the memories up.
                const Lanes y = a * b * p + b * q + aa * x;
                (b * x - a * p).store (lane.first[i]);
                ((b * p + a * x) * b - a * q).store (lane.second[i]);
                x = y;
            }
        }
        else
        {
            Lanes twoA = Lanes::load (lane.twoA);
            if (above200k)
            {
                // A section is stable while |2a| < 1 + a * a. At very high rates a lies so close
                // to -1 that float rounding of the two separately ramped values can touch that
                // bound, so 2a is held a margin inside it.
                const Lanes limit = Lanes::fill (1.0f - coefficientMargin) + aa;
                twoA = limitTo (-limit, limit, twoA);
            }
            for (int i = 0; i < sections; ++i)
            {
                const Lanes z1 = Lanes::load (lane.first[i]);
                const Lanes z2 = Lanes::load (lane.second[i]);
                // Transposed direct form of ((a + z^-1) / (1 + a * z^-1)) squared: gain 1 at all
                // frequencies and a phase shift of 180 degrees at the corner. One section thus
                // stands for two phaser stages. y has to be formed from the old z1 before the two
                // memories are overwritten.
                const Lanes y = aa * x + z1;
                (twoA * (x - y) + z2).store (lane.first[i]);
                (x - aa * y).store (lane.second[i]);
                x = y;
            }
        }

        // The history moves on before the new output is stored. At the next sample previousOutput
        // then holds the output of two samples back, which is what the feedback reads; swapping
        // these lines would shorten the delay to one sample.
        std::memcpy (lane.previousOutput, lane.output, sizeof (lane.output));
        x.store (lane.output);
        return x;
    }

    // Moves the ramped coefficients on by one sample. 2a and a * a ramp separately, and the points
    // between two stable pairs are stable too, because the region |2a| < 1 + a * a, a * a < 1 is
    // convex. The window counts for BARBER alone and b for the normalised form alone, so otherwise
    // they stay where they were.
    void stepCoefficients (PhaserLanes& lane, bool normalised, bool barber) noexcept
    {
        (Lanes::load (lane.twoA) + Lanes::load (lane.twoAStep)).store (lane.twoA);
        (Lanes::load (lane.aSquared) + Lanes::load (lane.aSquaredStep)).store (lane.aSquared);
        if (barber)
            (Lanes::load (lane.window) + Lanes::load (lane.windowStep)).store (lane.window);
        if (normalised)
            (Lanes::load (lane.b) + Lanes::load (lane.bStep)).store (lane.b);
    }
} // namespace

// The control values a block carries in registers: taken from the core at its start, brought up to date at
// every control update and given back at its end.
struct PhaserCore::BlockControl
{
    // Holds a reference to the core and copies of its values. Between the constructor and finish
    // the copies are the valid ones and the core's own fields are stale, except around update.
    // Only the first lane block is carried, so this does not serve BARBER, which uses both.
    PhaserCore& core;
    const PhaserSettings& settings;
    Lanes twoA, aSquared, b, twoAStep, aSquaredStep, bStep;
    float fb, fbScale, mix, envelope, fbStep, fbScaleStep;
    std::int32_t countdown;

    BlockControl (PhaserCore& owner, const PhaserSettings& blockSettings) noexcept
        : core (owner), settings (blockSettings), twoA (Lanes::load (owner.lanes[0].twoA)),
          aSquared (Lanes::load (owner.lanes[0].aSquared)), b (Lanes::load (owner.lanes[0].b)),
          twoAStep (Lanes::load (owner.lanes[0].twoAStep)), aSquaredStep (Lanes::load (owner.lanes[0].aSquaredStep)),
          bStep (Lanes::load (owner.lanes[0].bStep)), fb (owner.feedback), fbScale (owner.feedbackScale),
          mix (owner.smoothedMix), envelope (owner.envelopeLevel), fbStep (owner.feedbackStep),
          fbScaleStep (owner.feedbackScaleStep), countdown (owner.controlCountdown)
    {
    }

    // One-pole peak follower on the louder channel: attackFactor while the level rises,
    // releaseFactor while it falls. It runs once per sample, ahead of any control update of the
    // same sample, so that the update sees the newest level.
    void followEnvelope (float dryLeft, float dryRight) noexcept
    {
        const float e = std::max (std::abs (dryLeft), std::abs (dryRight));
        envelope = e + (envelope - e) * (e > envelope ? core.attackFactor : core.releaseFactor);
    }

    // The control update: the core works from the values the block has reached and hands back new steps.
    void update() noexcept
    {
        // The core needs the reached values back first: setIncrements measures the distance from
        // the lanes and the feedback fields to the targets, and the envelope position is read from
        // envelopeLevel. The mix is left out because the control maths does not use it.
        auto& lane = core.lanes[0];
        core.feedback = fb;
        core.feedbackScale = fbScale;
        core.envelopeLevel = envelope;
        twoA.store (lane.twoA);
        aSquared.store (lane.aSquared);
        b.store (lane.b);
        if (!core.controlStandsStill (settings))
            core.updateControl (settings);
        // Runs even when the control stands still, since a ramp may still have a rounding
        // remainder to cover and the old steps must not be added for another eight samples.
        core.setIncrements();
        countdown = core.controlCountdown;
        fbStep = core.feedbackStep;
        fbScaleStep = core.feedbackScaleStep;
        twoAStep = Lanes::load (lane.twoAStep);
        aSquaredStep = Lanes::load (lane.aSquaredStep);
        bStep = Lanes::load (lane.bStep);
    }

    // The chain's input from the dry input and the output two samples back, lanes 0-1 of both.
    Lanes chainInput (Lanes input, Lanes twoBack, bool crossFeed) const noexcept
    {
        Lanes s = twoBack;
        if (crossFeed)
            s = Lanes::fill (0.8f) * s + Lanes::fill (0.2f) * s.swapPairs();
        const Lanes c = limitTo (Lanes::fill (-3.0f), Lanes::fill (3.0f), s);
        const Lanes direct = Lanes::fill (fbScale) * input;

        // A feedback of +0 adds a signed zero, which leaves the direct part as it is but for the lanes the
        // test picks out; skipping it there takes the two-sample loop off the chain's critical path.
        Lanes x = direct;
        // Tested as bits because -0 equals 0 as a float but gives its products the opposite sign,
        // which could flip the sign of a zero result.
        if (std::bit_cast<std::uint32_t> (fb) != 0u || Lanes::zeroTermMatters (direct, c))
            x = Lanes::fill (fb) * (c - c * c * c * Lanes::fill (1.0f / 27.0f)) + direct;
        return x;
    }

    // Hands the block's values back to the core. Without it the next block would restart its
    // ramps, envelope, mix and countdown from the values at the last control update or even
    // earlier.
    void finish() noexcept
    {
        auto& lane = core.lanes[0];
        twoA.store (lane.twoA);
        aSquared.store (lane.aSquared);
        b.store (lane.b);
        core.feedback = fb;
        core.feedbackScale = fbScale;
        core.smoothedMix = mix;
        core.envelopeLevel = envelope;
        core.controlCountdown = countdown;
    }
};

std::int32_t phaserStageCount (float stagesChoice) noexcept
{
    const int choice = std::clamp ((int) stagesChoice, 0, 4);
    return std::clamp (phaserStageTable[choice], 2, 12);
}

// Sine of a phase given in cycles. The phase is folded into -0.25..0.25, where the series up to
// t^7 is accurate: 0.4 folds to 0.1 and 0.9 to -0.1, giving about 0.588 and -0.588. At the peak it
// reaches about 0.9998, so callers should not expect exactly 1.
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

    // The 8 is the number of samples between control updates: these two factors are applied once
    // per update, for time constants of 10 ms and 15 ms per stage. The mix moves per sample
    // instead and crosses its full range in 5 ms, which is 240 samples at 48 kHz.
    controlSmoothing = (float) std::exp (-8.0 / (0.01 * fs));
    glideFactor = (float) std::exp (-8.0 / (0.015 * fs));
    mixStep = (float) (1.0 / (0.005 * fs));

    // Keeps corners below half the sample rate, where the tangent would run off to infinity. At 48
    // kHz the top is 16 kHz; at 32 kHz it is 14.4 kHz, and the upper table entries then all hold
    // that corner.
    const double top = std::min (0.45 * fs, 16000.0);
    for (int i = 0; i < tableSize; ++i)
    {
        double f = 20.0 * std::exp2 ((double) i * (double) tableSpanOctaves / 512.0);
        f = std::min (f, top);
        // Far above the audio band the lowest corners would push the coefficients against the unit circle.
        if (above200k)
            f = std::max (f, fs * 20.0 / 192000.0);
        // For a 1 kHz corner at 48 kHz, t is 0.0655, a is -0.877 and b is 0.4805. The squares of a
        // and b add up to 1 by construction, which the normalised sections rely on.
        const double t = std::tan (pi * f / fs);
        allpassTable[i] = (float) ((t - 1.0) / (t + 1.0));
        normalisedTable[i] = (float) (2.0 * std::sqrt (t) / (t + 1.0));
    }

    // Section memories and glides belong to the old rate, so they are dropped once the tables are
    // new.
    reset();
}

// Returns to silence and to a fixed random seed, so the random LFO repeats the same course after
// each reset. With initialised false the next control computation puts the glides and the LFO
// depth straight on their targets. Ramped coefficients and feedback are not touched here;
// snapCoefficients sets those.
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
    // A value outside the usable range, so that the next update takes the logarithm of the centre
    // afresh.
    lastCentreSeen = -1.0f;
    // Without this, an update could be skipped on the strength of settings seen before the reset.
    controlSeen = controlStill = false;
}

// The output history is cleared along with the section memories, because the feedback reads it:
// leftovers there would start the chain ringing again.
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

// Linear congruential step that relies on unsigned wrap-around. The shift leaves the top 24 bits
// of a 32-bit state, which a float holds exactly, and the scaling maps them to -1 up to just below
// 1: 8388608 gives 0. The former value is kept because the random LFO shape moves from it to the
// new one.
void PhaserCore::stepRandom() noexcept
{
    previousRandom = currentRandom;
    randomState = randomState * 1664525u + 1013904223u;
    currentRandom = (float) (randomState >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

void PhaserCore::glideControls (const PhaserSettings& settings) noexcept
{
    // The logarithm is taken when the centre changes, not at every update. Gliding in log2 makes a
    // move from 100 to 200 Hz take the same course as one from 1000 to 2000 Hz.
    if (settings.centre != lastCentreSeen)
    {
        centreTarget = std::log2 (std::clamp (settings.centre, 20.0f, 20000.0f));
        lastCentreSeen = settings.centre;
    }

    // Depth becomes octaves to each side of the centre, 3 at full depth. The feedback limit of
    // 0.95 keeps the loop gain below 1, as the allpass chain itself has gain 1.
    const float depthTarget = 3.0f * std::clamp (settings.depth, 0.0f, 1.0f);
    const float feedbackGoal = std::clamp (settings.feedback, -0.95f, 0.95f);
    const float rateTarget = std::clamp (settings.rate, 0.0f, 10.0f);

    // After a reset all three stages start on the target, so the glides that follow leave them
    // there and nothing sweeps in from old values.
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

// True when a control update would start from the same settings and nothing moves by itself. The
// list has to name each setting that computeControl reads; mix and the section form are absent
// because it does not use them. Writing !(rate > 0) makes a NaN rate count as still, matching the
// lfoRuns test there. The envelope mode is excluded since its level depends on the audio.
bool PhaserCore::controlCanRepeat (const PhaserSettings& settings) const noexcept
{
    const auto& last = lastControlSettings;
    const bool lfoStill = settings.mode == PhaserMode::still || !(settings.rate > 0.0f);
    return initialised && controlSeen && lfoStill && settings.mode != PhaserMode::envelope &&
           settings.mode == last.mode && settings.shape == last.shape && settings.direction == last.direction &&
           sameBits (settings.rate, last.rate) && sameBits (settings.centre, last.centre) &&
           sameBits (settings.depth, last.depth) && sameBits (settings.feedback, last.feedback) &&
           sameBits (settings.spread, last.spread) && sameBits (settings.attack, last.attack) &&
           sameBits (settings.release, last.release);
}

// Needs both conditions: the settings are unchanged, and the last update left its own state
// unchanged. The glides keep moving for a while after a setting stops, until float rounding holds
// them in place.
bool PhaserCore::controlStandsStill (const PhaserSettings& settings) const noexcept
{
    return controlStill && controlCanRepeat (settings);
}

void PhaserCore::updateControl (const PhaserSettings& settings) noexcept
{
    // Without an LFO or an envelope the control maths reads nothing but the settings and its own state:
    // a call that left that state as it found it would do the same again, so later calls may be skipped.
    const auto capture = [this] (float (&state)[controlStateSize])
    {
        // Writes 4 * 3 + 9 = 21 floats, which controlStateSize has to match. Any further value
        // that computeControl carries from one call to the next belongs in this list, or updates
        // would be skipped while it still moves.
        float* p = state;
        for (const float* glides : {centreGlide, depthGlide, feedbackGlide, rateGlide})
            p = std::copy (glides, glides + 3, p);
        for (const float value : {centreTarget, lastCentreSeen, smoothedCentre, smoothedDepth, feedbackTarget,
                                  smoothedRate, lfoFactor, feedbackScaleTarget, liveLog2Frequency})
            *p++ = value;
    };

    // Has to be asked before lastControlSettings is overwritten below, or the settings would be
    // compared with themselves.
    const bool canRepeat = controlCanRepeat (settings);
    float before[controlStateSize];
    if (canRepeat)
        capture (before);

    computeControl (settings);

    controlStill = false;
    if (canRepeat)
    {
        float after[controlStateSize];
        capture (after);
        // A comparison of bytes, so a state that holds a NaN can still count as settled.
        controlStill = std::memcmp (before, after, sizeof (before)) == 0;
    }
    lastControlSettings = settings;
    controlSeen = true;
}

// Computes one update's targets for the coefficients, the window and the feedback scale. It writes
// targets only; setIncrements or snapCoefficients brings the running values to them.
void PhaserCore::computeControl (const PhaserSettings& settings) noexcept
{
    glideControls (settings);

    const bool barber = settings.mode == PhaserMode::barber;
    const bool lfoRuns = settings.mode != PhaserMode::still && settings.rate > 0.0f;

    const float lfoTarget = lfoRuns ? 1.0f : 0.0f;
    // Stopping the LFO fades its swing out over about 10 ms instead of dropping the corner back to
    // the centre at once. The phase itself stands still meanwhile.
    lfoFactor = initialised ? (lfoFactor - lfoTarget) * controlSmoothing + lfoTarget : lfoTarget;
    // Lowers the chain's input as feedback grows. A loop with gain |fb| peaks at 1 / (1 - |fb|),
    // so this holds the peak to 1.8 before the soft limiter: 0.95 gives a scale of 0.09 and 0.09 *
    // 20 = 1.8. Up to a feedback of about 0.44 the scale stays at 1.
    feedbackScaleTarget = std::min ((1.0f - std::abs (feedbackTarget)) * 1.8f, 1.0f);

    float e = 0.0f;
    if (settings.mode == PhaserMode::envelope)
    {
        // No factor of 8 here, unlike the glides, because the envelope runs per sample: 10 ms at
        // 48 kHz is 480 samples.
        attackFactor =
            (float) std::exp (-1.0 / ((double) std::clamp (settings.attack, 0.5f, 200.0f) * 0.001 * sampleRate));
        releaseFactor =
            (float) std::exp (-1.0 / ((double) std::clamp (settings.release, 10.0f, 2000.0f) * 0.001 * sampleRate));
        e = envelopePosition (envelopeLevel);
    }

    if (lfoRuns)
    {
        // The phase counts cycles and moves eight samples' worth at once: 1 Hz at 48 kHz gives 1 /
        // 6000 per update.
        double step = (double) smoothedRate * 8.0 / sampleRate;
        if (barber && settings.direction == 1)
            step = -step;
        const double before = lfoPhase;
        lfoPhase += step;
        // A new random value is drawn when the phase enters another whole cycle, in either
        // direction. The test stands before the wrap below, so that dropping whole cycles does not
        // count as a crossing.
        if (std::floor (before) != std::floor (lfoPhase))
            stepRandom();
        // Drops whole cycles before the double loses fine resolution. The fraction and sign
        // survive: -1000000.25 becomes -0.25.
        if (std::abs (lfoPhase) > 1.0e6)
            lfoPhase -= std::trunc (lfoPhase);
    }

    // The right channel's phase lead in cycles: 180 degrees is 0.5 and 90 degrees is 0.25.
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
                // The four voices sit a quarter cycle apart, each sweeping from centre minus depth
                // to centre plus depth and then jumping back.
                const double f = fractionOf (phase + (double) j * 0.25);
                log2Frequency = (2.0f * (float) f - 1.0f) * smoothedDepth + smoothedCentre;
                const float s = lfoSine (0.5 * f);
                // The window is half a squared sine, zero at both ends of the sweep, which hides
                // the jump back. Over the four voices it adds up to 1: at phase 0 they get 0,
                // 0.25, 0.5 and 0.25.
                w = 0.5f * s * s;
            }
            else
            {
                const double f = fractionOf (phase);
                float lfo;
                switch (settings.shape)
                {
                    case 1:
                        // Triangle from -1 at phase 0 through 0 at 0.25 up to 1 at 0.5 and back.
                        lfo = 1.0f - 4.0f * std::abs ((float) f - 0.5f);
                        break;
                    case 2:
                    {
                        const float ff = (float) f;
                        // Smoothstep between the two random values. Its slope is zero at both
                        // ends, so consecutive segments join without a corner: a quarter of the
                        // way in, the weight is 2.5 * 0.0625 = 0.156.
                        lfo = previousRandom + (currentRandom - previousRandom) * (3.0f - 2.0f * ff) * ff * ff;
                        break;
                    }
                    default:
                        lfo = lfoSine (f);
                        break;
                }
                // LFO and envelope add up, as the envelope mode keeps its LFO while the rate is
                // above 0. The envelope only raises the corner: a full level at full depth lifts
                // it by 3 octaves.
                log2Frequency = (lfo * lfoFactor + e) * smoothedDepth + smoothedCentre;
            }

            // std::clamp, but a NaN (an envelope that took a NaN or an infinity) reads the lowest entry instead
            // of an index far outside the table.
            const float limited = log2Frequency >= lowestLog2 ? std::min (log2Frequency, highestLog2) : lowestLog2;
            const float p = (limited - lowestLog2) * tableStepsPerOctave;
            // Capped one below the last entry because i + 1 is read too; at the very top frac then
            // becomes 1 and selects the last entry. One octave above the bottom p is 53.09, so i
            // is 53 and frac 0.09.
            const int i = std::min ((int) p, tableSize - 2);
            const float frac = p - (float) i;
            const float a = allpassTable[i] + (allpassTable[i + 1] - allpassTable[i]) * frac;
            const float b = normalisedTable[i] + (normalisedTable[i + 1] - normalisedTable[i]) * frac;

            // Lane order is voice 0 left and right, then voice 1 left and right. Voices 2 and 3
            // take indices 4 to 7, which setIncrements gives to the second lane block.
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
            // The skewed loop depends on these copies: it uses lanes 2-3 for other work and writes
            // them back as repeats of lanes 0-1.
            twoATarget[2 + c] = twoATarget[c];
            aSquaredTarget[2 + c] = aSquaredTarget[c];
            windowTarget[2 + c] = windowTarget[c];
            bTarget[2 + c] = bTarget[c];
        }
}

// Splits the remaining distance to each target into eight equal steps. It starts from the value
// actually reached, so rounding errors of one ramp do not add up in the next. The running values
// in the lanes and the feedback fields must be current when it is called.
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
    // The sample that triggered the update takes the first step itself. Seven more samples count 7
    // down to 0, and the one after goes below zero and updates again, which makes eight steps in
    // all.
    controlCountdown = 7;
}

// Puts the running values on their targets without a ramp. The targets must have been computed
// before, or old ones are taken. With zero steps and a countdown of 7, the next seven samples hold
// still and the eighth updates.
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

// The general form, with the section count known only at run time. It is the reference for the
// order of operations: the unrolled and skewed loops have to match it for the output to stay the
// same whichever loop a block gets.
int PhaserCore::processBlockPlain (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                   const PhaserSettings& settings) noexcept
{
    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    // The last two decimal digits of the code are the stage count, and two stages make one
    // section: 12 and 112 both give 6.
    const int sections = (stageCode % 100) / 2;
    const bool envelopeMode = settings.mode == PhaserMode::envelope;
    const bool crossFeed = settings.mode == PhaserMode::stereo;
    const bool normalised = settings.normalisedSections;
    const bool stereo = numChannels > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;
    auto& lane = lanes[0];

    // Locals, which the stores into the block cannot alias; written back around each control update.
    float fb = feedback, fbScale = feedbackScale, mix = smoothedMix;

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
            // setIncrements reads these two fields, so the locals go back first. The lane
            // coefficients need no such step here, since stepCoefficients stores them directly.
            feedback = fb;
            feedbackScale = fbScale;
            if (!controlStandsStill (settings))
                updateControl (settings);
            setIncrements();
        }

        fb += feedbackStep;
        fbScale += feedbackScaleStep;
        mix = movedTowards (mix, m, mixStep);
        stepCoefficients (lane, normalised, false);

        float wet[4];
        runLanes (lane, Lanes::of (dryLeft, dryRight, dryLeft, dryRight), fb, fbScale, sections, normalised, crossFeed,
                  above200k, coefficientMargin)
            .store (wet);

        // Lanes 0 and 1 are the audible left and right; lanes 2-3 carry the same signal outside
        // BARBER.
        left[i] = dryLeft + (wet[0] - dryLeft) * mix;
        if (stereo)
            right[i] = dryRight + (wet[1] - dryRight) * mix;
    }
    feedback = fb;
    feedbackScale = fbScale;
    smoothedMix = mix;
    return i;
}

template <int sections, bool normalised>
int PhaserCore::processBlockWith (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                  const PhaserSettings& settings) noexcept
{
    // processBlockPlain with the chain unrolled and every lane value in a register for the whole block;
    // each value goes through the same operations in the same order, so the output is unchanged.
    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    const bool envelopeMode = settings.mode == PhaserMode::envelope;
    const bool crossFeed = settings.mode == PhaserMode::stereo;
    const bool stereo = numChannels > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;
    auto& lane = lanes[0];

    // An array cannot have length 0, so a chain without sections still gets one unused element.
    Lanes first[sections > 0 ? sections : 1], second[sections > 0 ? sections : 1];
    for (int k = 0; k < sections; ++k)
    {
        first[k] = Lanes::load (lane.first[k]);
        second[k] = Lanes::load (lane.second[k]);
    }
    Lanes output = Lanes::load (lane.output);
    Lanes previousOut = Lanes::load (lane.previousOutput);
    BlockControl control (*this, settings);
    // References and not copies, so that control.update sees what the loop has reached and the
    // loop sees the new steps.
    Lanes& twoA = control.twoA;
    Lanes& aSquared = control.aSquared;
    Lanes& b = control.b;
    float& mix = control.mix;
    std::int32_t& countdown = control.countdown;

    const Lanes unitLimit = Lanes::fill (1.0f - coefficientMargin);

    // Runs from one control update to the next, so that no call in the sample loop pushes the lane values
    // out of their registers.
    int i = 0;
    while (i < numSamples)
    {
        if (envelopeMode)
            control.followEnvelope (left[i], stereo ? right[i] : 0.0f);

        if (--countdown < 0)
            control.update();

        // The countdown tells how many samples follow this one before the next update. After an
        // update it is 7, so a run has 8 samples and leaves 0. If the block ends after 5, it
        // leaves 7 - 4 = 3, and the next block begins with a run of 3.
        const int runEnd = std::min (numSamples, i + countdown + 1);
        countdown -= runEnd - i - 1;

        for (const int runStart = i; i < runEnd; ++i)
        {
            const float dryLeft = left[i];
            const float dryRight = stereo ? right[i] : 0.0f;

            // The first sample of a run was already followed ahead of the update; doing it again
            // would move the envelope twice.
            if (envelopeMode && i != runStart)
                control.followEnvelope (dryLeft, dryRight);

            control.fb += control.fbStep;
            control.fbScale += control.fbScaleStep;
            mix = movedTowards (mix, m, mixStep);
            twoA = twoA + control.twoAStep;
            aSquared = aSquared + control.aSquaredStep;
            if (normalised)
                b = b + control.bStep;

            const Lanes input = Lanes::of (dryLeft, dryRight, dryLeft, dryRight);

            // Fed back from the output two samples back, so the loop has no delay-free path.
            Lanes x = control.chainInput (input, previousOut, crossFeed);

            if constexpr (normalised)
            {
                const Lanes a = Lanes::fill (0.5f) * twoA;
                for (int k = 0; k < sections; ++k)
                {
                    const Lanes p = first[k];
                    const Lanes q = second[k];
                    const Lanes y = a * b * p + b * q + aSquared * x;
                    first[k] = b * x - a * p;
                    second[k] = (b * p + a * x) * b - a * q;
                    x = y;
                }
            }
            else
            {
                Lanes limitedTwoA = twoA;
                if (above200k)
                {
                    const Lanes limit = unitLimit + aSquared;
                    limitedTwoA = limitTo (-limit, limit, twoA);
                }
                for (int k = 0; k < sections; ++k)
                {
                    const Lanes y = aSquared * x + first[k];
                    first[k] = limitedTwoA * (x - y) + second[k];
                    second[k] = x - aSquared * y;
                    x = y;
                }
            }

            // Same shift of history as in runLanes, and in the same order, so previousOut lags the
            // output by two samples at the next pass.
            previousOut = output;
            output = x;

            const Lanes mixed = input + (x - input) * Lanes::fill (mix);
            left[i] = mixed.first();
            if (stereo)
                right[i] = mixed.second();
        }
    }

    for (int k = 0; k < sections; ++k)
    {
        first[k].store (lane.first[k]);
        second[k].store (lane.second[k]);
    }
    output.store (lane.output);
    previousOut.store (lane.previousOutput);
    control.finish();
    return i;
}

template <int sections, bool normalised>
int PhaserCore::processBlockSkewedWith (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                        const PhaserSettings& settings) noexcept
{
    static_assert (sections >= 2 && sections <= PhaserLanes::sections);

    // Outside BARBER lanes 2-3 only repeat lanes 0-1 for a voice nobody hears. Here they carry the back half
    // of the chain one sample behind the front half instead: register k holds section k at sample n in lanes
    // 0-1 and section front + k at sample n - 1 in lanes 2-3, so a sample takes half the steps. Every section
    // still sees the same values through the same operations, so the output is unchanged. With an odd count
    // the upper lanes of the last register run idle.
    constexpr int front = (sections + 1) / 2;
    // With 5 sections front is 3 and back is 2: the registers hold sections 0 and 3, 1 and 4, and
    // 2 with an idle upper half.
    constexpr int back = sections - front;

    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    const bool envelopeMode = settings.mode == PhaserMode::envelope;
    const bool crossFeed = settings.mode == PhaserMode::stereo;
    const bool stereo = numChannels > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;
    auto& lane = lanes[0];

    Lanes first[front], second[front];
    for (int k = 0; k < front; ++k)
    {
        const Lanes zero = Lanes::fill (0.0f);
        // On entry both halves have finished the previous block's last sample, because the
        // catch-up step at the end leaves no half a sample behind.
        first[k] = Lanes::lowsOf (Lanes::load (lane.first[k]), k < back ? Lanes::load (lane.first[front + k]) : zero);
        second[k] =
            Lanes::lowsOf (Lanes::load (lane.second[k]), k < back ? Lanes::load (lane.second[front + k]) : zero);
    }
    // Lanes 2-3: the output one sample back, as the last step leaves it.
    Lanes lastOutput = Lanes::lowsOf (Lanes::load (lane.output), Lanes::load (lane.output));
    BlockControl control (*this, settings);
    Lanes& twoA = control.twoA;
    Lanes& aSquared = control.aSquared;
    Lanes& b = control.b;
    float& mix = control.mix;
    std::int32_t& countdown = control.countdown;

    // The back half works on the sample before, so it needs that sample's coefficients as well as
    // the current ones.
    Lanes lastTwoA = twoA, lastASquared = aSquared, lastB = b;

    const Lanes unitLimit = Lanes::fill (1.0f - coefficientMargin);

    // Moves all ramps on by one sample. The previous coefficients have to be saved before the
    // steps are added, or the back half would run with values one sample too new.
    const auto advance = [&]
    {
        control.fb += control.fbStep;
        control.fbScale += control.fbScaleStep;
        mix = movedTowards (mix, m, mixStep);
        lastTwoA = twoA;
        lastASquared = aSquared;
        lastB = b;
        twoA = twoA + control.twoAStep;
        aSquared = aSquared + control.aSquaredStep;
        if (normalised)
            b = b + control.bStep;
    };

    // One step of every register; lanes 2-3 of the result: the chain's output, lanes 0-1 of ending: the input
    // the back half takes at the next step.
    const auto runChain = [&] (Lanes x, Lanes& ending)
    {
        Lanes result = x;
        const Lanes aa = Lanes::lowsOf (aSquared, lastASquared);
        if constexpr (normalised)
        {
            const Lanes a = Lanes::fill (0.5f) * Lanes::lowsOf (twoA, lastTwoA);
            const Lanes bb = Lanes::lowsOf (b, lastB);
            for (int k = 0; k < front; ++k)
            {
                const Lanes p = first[k];
                const Lanes q = second[k];
                const Lanes y = a * bb * p + bb * q + aa * x;
                first[k] = bb * x - a * p;
                second[k] = (bb * p + a * x) * bb - a * q;
                x = y;
                // The chain's last section sits in register back - 1. With an odd count one more
                // register follows for the front half alone, so the result is taken here and not
                // after the loop.
                if (k == back - 1)
                    result = y;
            }
        }
        else
        {
            Lanes limitedTwoA = Lanes::lowsOf (twoA, lastTwoA);
            if (above200k)
            {
                const Lanes limit = unitLimit + aa;
                limitedTwoA = limitTo (-limit, limit, limitedTwoA);
            }
            for (int k = 0; k < front; ++k)
            {
                const Lanes y = aa * x + first[k];
                first[k] = limitedTwoA * (x - y) + second[k];
                second[k] = x - aa * y;
                x = y;
                if (k == back - 1)
                    result = y;
            }
        }
        ending = x;
        return result;
    };

    // The wet signal for a sample appears one step late, so the dry input and mix of that same
    // sample are passed in. Writing behind the read position is also what lets the block be
    // processed in place.
    const auto write = [&] (int index, Lanes input, float mixOfInput, Lanes output)
    {
        const Lanes mixed = input + (output.highsDown() - input) * Lanes::fill (mixOfInput);
        left[index] = mixed.first();
        if (stereo)
            right[index] = mixed.second();
    };

    // Sample 0 is read without a loop test below. Leaving here changes no state, since the core's
    // values have only been copied so far.
    if (numSamples <= 0)
        return 0;

    Lanes ending, heldInput;
    float heldMix;

    // Sample 0 starts the front half; the back half has done sample -1 already, so it keeps its memories.
    {
        const float dryLeft = left[0];
        const float dryRight = stereo ? right[0] : 0.0f;
        if (envelopeMode)
            control.followEnvelope (dryLeft, dryRight);
        if (--countdown < 0)
            control.update();
        advance();

        Lanes kept1[front], kept2[front];
        for (int k = 0; k < front; ++k)
        {
            kept1[k] = first[k];
            kept2[k] = second[k];
        }
        heldInput = Lanes::of (dryLeft, dryRight, dryLeft, dryRight);
        // Sample 0 needs the output of sample -2, which is previousOutput. lastOutput holds sample
        // -1 and serves from sample 1 on.
        const Lanes twoBack = Lanes::load (lane.previousOutput);
        runChain (control.chainInput (heldInput, Lanes::lowsOf (twoBack, twoBack), crossFeed), ending);
        for (int k = 0; k < front; ++k)
        {
            // Lanes 0-1 take the new memories and lanes 2-3 get the old ones back, since the step
            // ran the back half on meaningless input.
            first[k] = Lanes::merged (first[k], kept1[k]);
            second[k] = Lanes::merged (second[k], kept2[k]);
        }
        heldMix = mix;
    }

    // Runs from one control update to the next, so that no call in the sample loop pushes the lane values
    // out of their registers.
    int i = 1;
    while (i < numSamples)
    {
        if (envelopeMode)
            control.followEnvelope (left[i], stereo ? right[i] : 0.0f);

        if (--countdown < 0)
            control.update();

        const int runEnd = std::min (numSamples, i + countdown + 1);
        countdown -= runEnd - i - 1;

        for (const int runStart = i; i < runEnd; ++i)
        {
            const float dryLeft = left[i];
            const float dryRight = stereo ? right[i] : 0.0f;

            if (envelopeMode && i != runStart)
                control.followEnvelope (dryLeft, dryRight);

            advance();

            const Lanes input = Lanes::of (dryLeft, dryRight, dryLeft, dryRight);
            // The front half starts the current sample while the back half takes what the front
            // half passed on at the step before. lastOutput comes from the step before too, and as
            // that step finished sample i - 2, the feedback delay is two samples here as well.
            const Lanes x = Lanes::lowsOf (control.chainInput (input, lastOutput.highsDown(), crossFeed), ending);
            const Lanes output = runChain (x, ending);

            write (i - 1, heldInput, heldMix, output);
            lastOutput = output;
            heldInput = input;
            heldMix = mix;
        }
    }

    // The back half catches up with the last sample; the front half keeps its memories.
    {
        Lanes kept1[front], kept2[front];
        for (int k = 0; k < front; ++k)
        {
            kept1[k] = first[k];
            kept2[k] = second[k];
        }
        // The current coefficients belong to the last sample, which the back half is about to
        // finish. advance is not called, because no new sample begins and the ramps must not move.
        lastTwoA = twoA;
        lastASquared = aSquared;
        lastB = b;
        Lanes unused;
        const Lanes output = runChain (Lanes::lowsOf (ending, ending), unused);
        for (int k = 0; k < front; ++k)
        {
            first[k] = Lanes::merged (kept1[k], first[k]);
            second[k] = Lanes::merged (kept2[k], second[k]);
        }
        write (numSamples - 1, heldInput, heldMix, output);

        // lastOutput is the output of the last sample but one, so the history reads as the other
        // loops would leave it. For a block of one sample it is still the value loaded at the
        // start.
        lastOutput.highsDown().store (lane.previousOutput);
        output.highsDown().store (lane.output);
    }

    for (int k = 0; k < front; ++k)
    {
        // Unpacks the registers into one entry per section, with lanes 2-3 repeating lanes 0-1, so
        // that the next block may use any of the loops.
        Lanes::lowsOf (first[k], first[k]).store (lane.first[k]);
        Lanes::lowsOf (second[k], second[k]).store (lane.second[k]);
        if (k < back)
        {
            first[k].highsDown().store (lane.first[front + k]);
            second[k].highsDown().store (lane.second[front + k]);
        }
    }
    control.finish();
    return numSamples;
}

int PhaserCore::processBlock (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                              const PhaserSettings& settings) noexcept
{
    const bool normalised = settings.normalisedSections;
    const int sections = (stageCode % 100) / 2;

    // Both forms give the same output. The skewed one halves the steps but ties the feedback, which reads the
    // output two samples back, to the front half one sample later: it pays while the feedback is off, and on
    // a full chain of the normalised form's dearer sections.
    const bool feedbackOff =
        feedback == 0.0f && feedbackStep == 0.0f && feedbackTarget == 0.0f && settings.feedback == 0.0f;
    const bool fullNormalised = normalised && sections == PhaserLanes::sections;
    // The choice concerns speed alone. All four feedback values are asked because a setting of 0
    // may still be gliding down, and a setting just raised has not reached the running value yet.
    if (sections >= 2 && sections <= PhaserLanes::sections && (feedbackOff || fullNormalised))
        return processBlockSkewed (block, numSamples, numChannels, settings);

    switch (sections)
    {
        case 0:
            return normalised ? processBlockWith<0, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<0, false> (block, numSamples, numChannels, settings);
        case 1:
            return normalised ? processBlockWith<1, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<1, false> (block, numSamples, numChannels, settings);
        case 2:
            return normalised ? processBlockWith<2, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<2, false> (block, numSamples, numChannels, settings);
        case 3:
            return normalised ? processBlockWith<3, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<3, false> (block, numSamples, numChannels, settings);
        case 4:
            return normalised ? processBlockWith<4, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<4, false> (block, numSamples, numChannels, settings);
        case 5:
            return normalised ? processBlockWith<5, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<5, false> (block, numSamples, numChannels, settings);
        case 6:
            return normalised ? processBlockWith<6, true> (block, numSamples, numChannels, settings)
                              : processBlockWith<6, false> (block, numSamples, numChannels, settings);
        // Counts without an unrolled version go through the loop that takes the count at run time.
        default:
            return processBlockPlain (block, numSamples, numChannels, settings);
    }
}

// Turns the run-time section count into a template argument. processBlock sends 2 sections or more
// here, as the skewed form needs at least one section in each half.
int PhaserCore::processBlockSkewed (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                    const PhaserSettings& settings) noexcept
{
    const bool normalised = settings.normalisedSections;
    switch ((stageCode % 100) / 2)
    {
        case 2:
            return normalised ? processBlockSkewedWith<2, true> (block, numSamples, numChannels, settings)
                              : processBlockSkewedWith<2, false> (block, numSamples, numChannels, settings);
        case 3:
            return normalised ? processBlockSkewedWith<3, true> (block, numSamples, numChannels, settings)
                              : processBlockSkewedWith<3, false> (block, numSamples, numChannels, settings);
        case 4:
            return normalised ? processBlockSkewedWith<4, true> (block, numSamples, numChannels, settings)
                              : processBlockSkewedWith<4, false> (block, numSamples, numChannels, settings);
        case 5:
            return normalised ? processBlockSkewedWith<5, true> (block, numSamples, numChannels, settings)
                              : processBlockSkewedWith<5, false> (block, numSamples, numChannels, settings);
        case 6:
            return normalised ? processBlockSkewedWith<6, true> (block, numSamples, numChannels, settings)
                              : processBlockSkewedWith<6, false> (block, numSamples, numChannels, settings);
        default:
            return processBlockPlain (block, numSamples, numChannels, settings);
    }
}

// Runs both lane blocks, so four voices per channel, each with its own feedback loop. It works on
// the core's fields directly and needs no writing back around an update. The envelope is not
// followed, as BARBER does not use it.
int PhaserCore::processBlockBarber (juce::AudioBuffer<float>& block, int numSamples, int numChannels,
                                    const PhaserSettings& settings) noexcept
{
    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    const int sections = (stageCode % 100) / 2;
    const bool normalised = settings.normalisedSections;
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
            if (!controlStandsStill (settings))
                updateControl (settings);
            setIncrements();
        }

        feedback += feedbackStep;
        feedbackScale += feedbackScaleStep;

        const Lanes input = Lanes::of (dryLeft, dryRight, dryLeft, dryRight);
        float wetLeft = 0.0f;
        float wetRight = 0.0f;
        for (auto& lane : lanes)
        {
            // Steps the window together with the coefficients and before the chain runs, so that a
            // voice is weighted by the window that belongs to its current corner.
            stepCoefficients (lane, normalised, true);

            float wet[4];
            runLanes (lane, input, feedback, feedbackScale, sections, normalised, false, above200k, coefficientMargin)
                .store (wet);
            // Even lanes are left and odd lanes right. The windows of a channel's four voices add
            // up to about 1, so the sum stays near the level of a single voice and needs no
            // scaling before the mix.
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
