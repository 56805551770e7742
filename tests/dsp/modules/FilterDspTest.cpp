/*
 * Checks the filter's response, resonance, envelope, cutoff glide, mix and its different
 * characters by measuring tones and noise sent through it. filterSlot builds the settings and most
 * tests render them through a newly prepared FilterDsp, which takes its structure from the first
 * slot it processes. Later changes of mode, slope or character wait for applyStructural, while
 * cutoff, envelope and mix act as the blocks go by. States and glides persist between blocks, so
 * tests of changes feed consecutive blocks to one filter, and tests comparing settings create a
 * new one for each run.
 */
#include "dsp/modules/FilterDsp.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kolvaray;

namespace
{
// Every filter is prepared for this size, and no block passed to one is longer.
constexpr int blockSize = 256;

// The changes are laid over the defaults; v13 selects the slot's behaviour, which among other
// things decides the Q at zero resonance.
SlotRecord filterSlot (std::initializer_list<std::pair<int, float>> changes, bool v13 = false)
{
    auto slot = dyntest::slotOf (ModuleType::filter, changes);
    slot.behaviour = slotBehaviourFor ({.slotV13 = v13});
    // Must follow the changes. The stored cutoff then equals the live one, as after a knob move; a
    // slot whose two values differ stands for a cutoff moved by the eye.
    slot.params[FilterDsp::storedCutoffPlace] = slot.params[FilterDsp::cutoffParam];
    return slot;
}

std::unique_ptr<FilterDsp> preparedFilter (double rate)
{
    auto filter = std::make_unique<FilterDsp>();
    filter->prepare (rate, blockSize);
    return filter;
}

// Gain in dB of a quiet steady sine through a fresh filter, measured once the filter has settled.
double gainDb (const SlotRecord& slot, double frequency, double rate = 48000.0, float amplitude = 0.01f)
{
    auto filter = preparedFilter (rate);
    // At 48 kHz this skips 19200 samples and measures the following 12000, so the start-up
    // transient stays out of the level.
    const int settle = (int) (0.4 * rate);
    const int measure = (int) (0.25 * rate);
    auto signal = dyntest::sineBuffer (1, settle + measure, frequency, rate, amplitude);
    dyntest::render (*filter, signal, slot, blockSize);
    return dyntest::toDb (dyntest::toneLevel (signal, 0, settle, measure, frequency, rate) / amplitude);
}

struct ResponseCase
{
    const char* label;
    // Slope counts from 0, each step adding a pre-stage: 0 is 12 dB per octave and 3 is 48 for
    // low-pass and high-pass.
    int mode, slope;
    bool v13;
    float resonance;
    double cutoff;
    double atCutoffDb; // gain at the cutoff
    // farB is the one further from the cutoff, so it lies above farA for a low-pass and below it
    // for a high-pass or band-pass. This keeps the expected difference negative in each case.
    double farA, farB; // two frequencies an octave apart, away from the cutoff
    double octaveDb;   // gain at farB minus gain at farA
};

class FilterSvfResponse : public testing::TestWithParam<ResponseCase>
{
};

// Butterworth sections meet at -3 dB each at the cutoff; each pre-stage adds 12 dB per octave to the
// skirts (6 per side for the band-pass). Without the V13 mark zero resonance is a Q of 0.5.
const ResponseCase responseCases[] = {
    {"LP12", FilterMode::lowPass, 0, true, 0.0f, 300.0, -3.01, 848.5, 1697.1, -12.0},
    {"LP24", FilterMode::lowPass, 1, true, 0.0f, 300.0, -6.02, 848.5, 1697.1, -24.0},
    {"LP36", FilterMode::lowPass, 2, true, 0.0f, 300.0, -9.03, 848.5, 1697.1, -36.0},
    {"LP48", FilterMode::lowPass, 3, true, 0.0f, 300.0, -12.04, 848.5, 1697.1, -48.0},
    {"HP12", FilterMode::highPass, 0, true, 0.0f, 4000.0, -3.01, 1414.2, 707.1, -12.0},
    {"HP48", FilterMode::highPass, 3, true, 0.0f, 4000.0, -12.04, 1414.2, 707.1, -48.0},
    {"BP12", FilterMode::bandPass, 0, true, 0.0f, 1000.0, 0.0, 125.0, 62.5, -6.0},
    {"BP36", FilterMode::bandPass, 2, true, 0.0f, 1000.0, 0.0, 353.6, 176.8, -18.0},
    {"LP12 Q0.5", FilterMode::lowPass, 0, false, 0.0f, 300.0, -6.02, 848.5, 1697.1, -12.0},
};

TEST_P (FilterSvfResponse, MeetsTheCutoffAndFallsPerOctave)
{
    const auto& c = GetParam();
    const auto slot = filterSlot ({{FilterDsp::modeParam, (float) c.mode},
                                   {FilterDsp::slopeParam, (float) c.slope},
                                   {FilterDsp::resonanceParam, c.resonance},
                                   {FilterDsp::cutoffParam, (float) c.cutoff}},
                                  c.v13);
    // A second-order low-pass has a gain equal to its Q at the cutoff: 0.7071 gives -3.01 dB and
    // 0.5 gives -6.02 dB. Four Butterworth sections add up to -12.04 dB.
    EXPECT_NEAR (gainDb (slot, c.cutoff), c.atCutoffDb, 0.35);
    // Taking the difference of two skirt points cancels any overall gain and leaves just the
    // steepness.
    EXPECT_NEAR (gainDb (slot, c.farB) - gainDb (slot, c.farA), c.octaveDb, 1.5);
}

INSTANTIATE_TEST_SUITE_P (Modes, FilterSvfResponse, testing::ValuesIn (responseCases),
                          [] (const auto& info)
                          {
                              std::string name = info.param.label;
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names, so "LP12 Q0.5" becomes "LP12_Q0_5".
                              std::replace_if (
                                  name.begin(), name.end(), [] (char ch) { return !std::isalnum (ch); }, '_');
                              return name;
                          });

TEST (FilterSvf, NotchCutsTheCutoffAndPassesTheRest)
{
    // Adding slope must neither fill the notch nor narrow the passband, so each of the four
    // settings meets the same limits a decade away on both sides.
    for (int slope = 0; slope < 4; ++slope)
    {
        const auto slot = filterSlot ({{FilterDsp::modeParam, (float) FilterMode::notch},
                                       {FilterDsp::slopeParam, (float) slope},
                                       {FilterDsp::cutoffParam, 1000.0f}},
                                      true);
        EXPECT_LT (gainDb (slot, 1000.0), -30.0) << slope;
        EXPECT_NEAR (gainDb (slot, 100.0), 0.0, 0.3) << slope;
        EXPECT_NEAR (gainDb (slot, 10000.0), 0.0, 0.5) << slope;
    }
}

TEST (FilterSvf, ResonancePeaksAtTheCutoff)
{
    for (const bool v13 : {false, true})
    {
        const auto flat = filterSlot (
            {{FilterDsp::cutoffParam, 1000.0f}, {FilterDsp::resonanceParam, 0.0f}, {FilterDsp::slopeParam, 0.0f}}, v13);
        // Copied from flat so that resonance is the sole difference between the two measurements.
        auto peaked = flat;
        peaked.params[FilterDsp::resonanceParam] = 0.9f;

        const double atCutoff = gainDb (peaked, 1000.0);
        // Two separate demands: the cutoff rises at least 12 dB over its flat level, and it stands
        // 6 dB above points about half an octave to each side, so a plain rise in overall gain
        // would not pass.
        EXPECT_GT (atCutoff - gainDb (flat, 1000.0), 12.0) << v13;
        EXPECT_GT (atCutoff, gainDb (peaked, 700.0) + 6.0) << v13;
        EXPECT_GT (atCutoff, gainDb (peaked, 1400.0) + 6.0) << v13;
    }
}

TEST (FilterSvf, FullResonanceAtTheLowestCutoffRingsWithoutRunningAway)
{
    auto filter = preparedFilter (48000.0);
    const auto slot = filterSlot (
        {{FilterDsp::cutoffParam, 20.0f}, {FilterDsp::resonanceParam, 1.0f}, {FilterDsp::slopeParam, 0.0f}}, true);
    // Half a second of full-scale noise excites the resonance; the second half is then zeroed, so
    // whatever sounds there comes from the filter's own states.
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 48000, 7u, 1.0f);
    for (int i = 24000; i < 48000; ++i)
        signal.setSample (0, i, 0.0f), signal.setSample (1, i, 0.0f);

    // Blocks are processed by hand here because the internal states have to be read between them.
    // They are seen at block ends only, not at each sample.
    float largestBandState = 0.0f;
    ProcessContext ctx;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        // 48000 is not a multiple of 256, so the last block holds 128 samples.
        const int n = std::min (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, n);
        filter->process (block, slot, ctx);
        largestBandState = std::max (
            {largestBandState, std::abs (filter->core.svfStates[0][0]), std::abs (filter->core.svfStates[1][0])});
    }
    EXPECT_TRUE (dyntest::allFinite (signal));
    // The output alone could look calm while a state grows, so the first state of both channels is
    // bounded as well.
    EXPECT_LE (largestBandState, 4.0f);
    // Still ringing a quarter second after the input stopped, yet not growing.
    EXPECT_GT (dyntest::peak (signal, 0, 24000, 30000), 1.0e-3f);
    EXPECT_LT (dyntest::peak (signal, 0, 42000, 48000), dyntest::peak (signal, 0, 24000, 30000));
}

// A steady level of constant magnitude, so the envelope sits at a known value.
juce::AudioBuffer<float> squareOf (int samples, float magnitude)
{
    juce::AudioBuffer<float> b (2, samples);
    // The sign flips with each sample, so the signal has no offset while its absolute value never
    // changes.
    for (int i = 0; i < samples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * magnitude);
    return b;
}

TEST (FilterEnvelope, MovesTheCutoffByItsAmountInOctaves)
{
    struct Case
    {
        float amount, levelDb;
        double expectedHz;
    };
    // 0 dBFS moves by the whole amount, -48 dBFS and below not at all, -24 dBFS by half.
    const Case cases[] = {{4.0f, 0.0f, 8000.0},
                          {-2.0f, 0.0f, 125.0},
                          {4.0f, -60.0f, 500.0},
                          {4.0f, -48.0f, 500.0},
                          {4.0f, -24.0f, 2000.0}};
    for (const auto& c : cases)
    {
        auto filter = preparedFilter (48000.0);
        const auto slot = filterSlot ({{FilterDsp::cutoffParam, 500.0f}, {FilterDsp::envelopeParam, c.amount}});
        // Turns the level into a magnitude: -24 dB becomes about 0.063. The envelope maps -48 to 0
        // dB onto 0 to 1, here 0.5, so an amount of 4 moves 500 Hz by two octaves to 2000 Hz.
        auto signal = squareOf (24000, std::pow (10.0f, c.levelDb / 20.0f));
        dyntest::render (*filter, signal, slot, blockSize);
        // The meter reports the live cutoff in Hz. Comparing logarithms makes the tolerance 0.02
        // octave, about 1.4 percent, at high and low cutoffs alike.
        EXPECT_NEAR (std::log2 (filter->getMeter() / c.expectedHz), 0.0, 0.02) << c.amount << " " << c.levelDb;
    }
}

TEST (FilterEnvelope, OpensALowPassForALoudTone)
{
    // 2 kHz sits more than three octaves above a 200 Hz 24 dB low-pass: the envelope brings it back.
    auto level = [] (float amount)
    {
        // A new filter for each amount keeps the first run's envelope out of the second.
        auto filter = preparedFilter (48000.0);
        const auto slot = filterSlot ({{FilterDsp::cutoffParam, 200.0f}, {FilterDsp::envelopeParam, amount}});
        auto signal = dyntest::sineBuffer (2, 24000, 2000.0, 48000.0, 0.9f);
        dyntest::render (*filter, signal, slot, blockSize);
        return dyntest::toDb (dyntest::toneLevel (signal, 0, 12000, 12000, 2000.0, 48000.0) / 0.9);
    };
    EXPECT_LT (level (0.0f), -60.0);
    // Four octaves would lift 200 Hz to 3200 Hz at full scale. The tone is slightly quieter, but
    // the cutoff still ends up above 2 kHz.
    EXPECT_GT (level (4.0f), -6.0);
}

TEST (FilterCutoff, StopsBelowTheRateLimit)
{
    // Both tops fit the smaller of 20 kHz and 0.45 times the rate: 0.45 * 32000 is 14400, while at
    // 48 kHz that product is 21600 and the 20 kHz limit applies.
    for (const auto& [rate, top] : {std::pair{48000.0, 20000.0f}, std::pair{32000.0, 14400.0f}})
    {
        auto filter = preparedFilter (rate);
        // The knob is already at the top and the full-scale signal asks for four octaves more, so
        // the limit has to hold after the envelope is added.
        const auto slot = filterSlot ({{FilterDsp::cutoffParam, 20000.0f}, {FilterDsp::envelopeParam, 4.0f}});
        auto signal = squareOf (8192, 1.0f);
        dyntest::render (*filter, signal, slot, blockSize);
        EXPECT_NEAR (filter->getMeter(), top, top * 1.0e-4f) << rate;
        EXPECT_TRUE (dyntest::allFinite (signal));
    }
}

// The live cutoff after each block while the slot changes from `before` to `after` at block 8.
std::vector<float> cutoffTrack (const SlotRecord& before, const SlotRecord& after, std::vector<float>* output = nullptr)
{
    auto filter = preparedFilter (48000.0);
    // Blocks of 64 samples give a reading every 1.33 ms, and 320 of them leave about 0.4 s after
    // the change for the glide to finish.
    auto signal = dyntest::sineBuffer (2, 320 * 64, 1000.0, 48000.0, 0.5f);
    std::vector<float> track;
    ProcessContext ctx;
    for (int b = 0; b < 320; ++b)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * 64, 64);
        // The slot is simply swapped between blocks, with no applyStructural, because a cutoff
        // change is not structural.
        const auto& slot = b < 8 ? before : after;
        filter->process (block, slot, ctx);
        // Entry b is the cutoff after block b, so entry 8 is the first that the new slot can
        // influence.
        track.push_back (filter->getMeter());
    }
    if (output != nullptr)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            output->push_back (signal.getSample (0, i));
    return track;
}

TEST (FilterCutoff, KnobMovesGlideWhileEyeMovesPassAtOnce)
{
    const auto low = filterSlot ({{FilterDsp::cutoffParam, 200.0f}});
    // Built by filterSlot, so the stored cutoff moves to 6400 Hz along with the live one.
    auto knob = filterSlot ({{FilterDsp::cutoffParam, 6400.0f}});
    // Copied from low, so the stored cutoff stays at 200 Hz and only the live value moves. This
    // mismatch is what lets the filter pass the move on at once.
    auto eye = low;
    eye.params[FilterDsp::cutoffParam] = 6400.0f;

    std::vector<float> knobOutput;
    const auto knobTrack = cutoffTrack (low, knob, &knobOutput);
    const auto eyeTrack = cutoffTrack (low, eye);

    // 10 ms after the move the eye has covered more than half of the five octaves, the knob glide not yet
    // a tenth of them; both arrive.
    EXPECT_GT (std::log2 (eyeTrack[15] / 200.0f), 2.5f);
    // Entry 15 lies eight blocks after the change, 512 samples or 10.7 ms. Half an octave above
    // 200 Hz is 283 Hz; the eye limit of 2.5 octaves is about 1131 Hz.
    EXPECT_LT (std::log2 (knobTrack[15] / 200.0f), 0.5f);
    EXPECT_NEAR (knobTrack.back(), 6400.0f, 6400.0f * 0.01f);
    EXPECT_NEAR (eyeTrack.back(), 6400.0f, 6400.0f * 0.01f);
    // The glide must rise without turning back; the factor only forgives rounding.
    for (size_t b = 9; b < knobTrack.size(); ++b)
        EXPECT_GE (knobTrack[b], knobTrack[b - 1] * 0.9999f) << b;

    // No click: the output never steps by more than the 1 kHz input sine itself does.
    const float sineStep = 0.5f * 2.0f * (float) dyntest::pi * 1000.0f / 48000.0f;
    float largest = 0.0f;
    for (size_t i = 1; i < knobOutput.size(); ++i)
        largest = std::max (largest, std::abs (knobOutput[i] - knobOutput[i - 1]));
    // The steepest step of the input is amplitude times angular frequency over rate, about 0.065,
    // and a tenth is added as margin.
    EXPECT_LT (largest, sineStep * 1.1f);
}

TEST (FilterMix, ZeroLeavesTheBlockUntouchedAndReturnFadesInFromClearStates)
{
    const auto wet = filterSlot ({{FilterDsp::cutoffParam, 300.0f}, {FilterDsp::resonanceParam, 0.6f}});
    auto off = wet;
    off.params[FilterDsp::mixParam] = 0.0f;

    auto filter = preparedFilter (48000.0);
    auto input = dyntest::lcgNoiseFloatBuffer (2, 48 * blockSize, 3u, 0.5f);
    // A separate copy is processed in place, so the input remains as the dry reference.
    auto signal = input;
    ProcessContext ctx;
    // Each call continues the same filter on the next stretch of the signal, so blocks have to be
    // run in ascending order.
    auto run = [&] (int blockIndex, const SlotRecord& slot)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, blockIndex * blockSize, blockSize);
        filter->process (block, slot, ctx);
    };

    for (int b = 0; b < 8; ++b)
        run (b, wet);
    // Fades out over 5 ms, then leaves the signal exactly as it came.
    for (int b = 8; b < 24; ++b)
        run (b, off);
    // Checking starts two blocks, 512 samples, after the switch, well beyond the 240 samples of
    // the 5 ms fade. From there on the output must equal the input bit for bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 10 * blockSize; i < 24 * blockSize; ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));

    for (int b = 24; b < 48; ++b)
        run (b, wet);

    // The fade-in starts from the dry signal and reaches full wet after 240 samples, where the output is
    // that of a filter starting from clear states at the same moment.
    const int back = 24 * blockSize;
    EXPECT_NEAR (signal.getSample (0, back), input.getSample (0, back), 0.02f);
    // The comparison filter gets the same input from the point of return. Had the first filter
    // kept its old states while off, its ringing would differ from this one's.
    auto fresh = preparedFilter (48000.0);
    juce::AudioBuffer<float> reference (2, 24 * blockSize);
    for (int ch = 0; ch < 2; ++ch)
        reference.copyFrom (ch, 0, input, ch, back, 24 * blockSize);
    dyntest::render (*fresh, reference, wet, blockSize);
    // Starts at 240 because during the fade-in the output is still partly dry.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 240; i < reference.getNumSamples(); ++i)
            ASSERT_NEAR (signal.getSample (ch, back + i), reference.getSample (ch, i), 1.0e-6f) << i;
}

// Gain of a quiet sine through one character and mode.
double characterGainDb (int character, int mode, float cutoff, double frequency, float resonance = 0.0f,
                        float amplitude = 0.001f)
{
    return gainDb (filterSlot ({{FilterDsp::characterParam, (float) character},
                                {FilterDsp::modeParam, (float) mode},
                                {FilterDsp::cutoffParam, cutoff},
                                {FilterDsp::resonanceParam, resonance}}),
                   frequency, 48000.0, amplitude);
}

TEST (FilterCharacters, SkirtsFallAsTheirPolesSay)
{
    struct Case
    {
        int character, mode;
        float cutoff;
        double passband, farA, farB, octaveDb, tolerance;
    };
    // LADDER: four poles (24 dB per octave) on both sides; MS-20: two (12 dB per octave).
    const Case cases[] = {
        {FilterCharacter::ladder, FilterMode::lowPass, 200.0f, 20.0, 3200.0, 6400.0, -24.0, 3.0},
        {FilterCharacter::ladder, FilterMode::highPass, 2000.0f, 16000.0, 250.0, 125.0, -24.0, 3.0},
        {FilterCharacter::ms20, FilterMode::lowPass, 200.0f, 20.0, 3200.0, 6400.0, -12.0, 2.0},
        {FilterCharacter::ms20, FilterMode::highPass, 4000.0f, 20000.0, 250.0, 125.0, -12.0, 2.0},
    };
    for (const auto& c : cases)
    {
        // The passband is measured far from the cutoff: 20 Hz for a 200 Hz low-pass is more than
        // three octaves below it.
        const double pass = characterGainDb (c.character, c.mode, c.cutoff, c.passband);
        const double a = characterGainDb (c.character, c.mode, c.cutoff, c.farA);
        const double b = characterGainDb (c.character, c.mode, c.cutoff, c.farB);
        // farA and farB are an octave apart and at least three octaves from the cutoff, where the
        // slope has nearly reached its final value. farB is the further one, hence the negative
        // figures.
        EXPECT_NEAR (b - a, c.octaveDb, c.tolerance) << c.character << " " << c.mode;
        // The slope alone would also fit a filter that is far too loud or quiet, so the skirt must
        // lie 20 dB below the passband, and the passband itself between -6 and 3 dB.
        EXPECT_LT (a, pass - 20.0) << c.character << " " << c.mode;
        EXPECT_GT (pass, -6.0) << c.character << " " << c.mode;
        EXPECT_LT (pass, 3.0) << c.character << " " << c.mode;
    }
}

TEST (FilterCharacters, BandPassesPeakAtTheCutoff)
{
    for (const int character : {FilterCharacter::ladder, FilterCharacter::ms20})
    {
        // 125 Hz and 8 kHz are both three octaves from the centre, so the peak is tested evenly on
        // its two sides.
        const double centre = characterGainDb (character, FilterMode::bandPass, 1000.0f, 1000.0);
        EXPECT_GT (centre, characterGainDb (character, FilterMode::bandPass, 1000.0f, 125.0) + 12.0) << character;
        EXPECT_GT (centre, characterGainDb (character, FilterMode::bandPass, 1000.0f, 8000.0) + 12.0) << character;
    }
}

TEST (FilterCharacters, ResonanceRaisesTheCutoff)
{
    for (const int character : {FilterCharacter::ladder, FilterCharacter::ms20})
    {
        // Both runs use the same amplitude, so the difference reflects the resonance and not a
        // level-dependent response.
        const double flat = characterGainDb (character, FilterMode::lowPass, 1000.0f, 1000.0, 0.0f, 0.01f);
        const double peaked = characterGainDb (character, FilterMode::lowPass, 1000.0f, 1000.0, 0.8f, 0.01f);
        EXPECT_GT (peaked - flat, 6.0) << character;
    }
}

// The whole output of a character for a noise input, for comparing modes.
juce::AudioBuffer<float> characterNoise (int character, int mode)
{
    // A new filter and a fixed noise seed on each call make the output repeatable, so two settings
    // can be compared sample by sample.
    auto filter = preparedFilter (48000.0);
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 16384, 21u, 0.5f);
    dyntest::render (*filter, signal,
                     filterSlot ({{FilterDsp::characterParam, (float) character},
                                  {FilterDsp::modeParam, (float) mode},
                                  {FilterDsp::cutoffParam, 900.0f},
                                  {FilterDsp::resonanceParam, 0.5f}}),
                     blockSize);
    return signal;
}

TEST (FilterCharacters, LadderNotchIsItsLowPassAndFormantIgnoresTheMode)
{
    // Exact equality, not closeness: a setting that is ignored must not alter a single sample.
    // Both buffers come from characterNoise and therefore have equal length.
    auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    };
    EXPECT_TRUE (same (characterNoise (FilterCharacter::ladder, FilterMode::notch),
                       characterNoise (FilterCharacter::ladder, FilterMode::lowPass)));
    // The counter-check: a mode the ladder does implement has to change the output, otherwise the
    // equality above would prove nothing.
    EXPECT_FALSE (same (characterNoise (FilterCharacter::ladder, FilterMode::highPass),
                        characterNoise (FilterCharacter::ladder, FilterMode::lowPass)));
    for (const int mode : {FilterMode::highPass, FilterMode::bandPass, FilterMode::notch})
        EXPECT_TRUE (same (characterNoise (FilterCharacter::formant, mode),
                           characterNoise (FilterCharacter::formant, FilterMode::lowPass)))
            << mode;
}

TEST (FilterCharacters, FormantPeaksSitOnTheVowelOfTheCutoff)
{
    struct Case
    {
        float cutoff;
        double f1, f2;
    };
    // A at 20 Hz, I at the geometric middle of the range, U at 20 kHz.
    const Case cases[] = {{20.0f, 730.0, 1090.0}, {632.5f, 270.0, 2290.0}, {20000.0f, 300.0, 870.0}};
    for (const auto& c : cases)
    {
        // Checks the mapping by itself before the audio, within 0.2 percent: 632.5 Hz is the
        // square root of 20 * 20000, so it falls in the middle of the vowel range.
        const auto formants = vowelFormantsAt (cutoffToVowelPosition (c.cutoff));
        EXPECT_NEAR (formants.f1, c.f1, c.f1 * 2.0e-3) << c.cutoff;
        EXPECT_NEAR (formants.f2, c.f2, c.f2 * 2.0e-3) << c.cutoff;

        // Each formant stands well above the response an octave away from both.
        auto gain = [&] (double hz)
        { return characterGainDb (FilterCharacter::formant, FilterMode::lowPass, c.cutoff, hz, 0.5f); };
        // Half the lower formant and twice the upper one lie outside the pair: for A that is 365
        // Hz and 2180 Hz.
        const double low = gain (c.f1 / 2.0);
        const double high = gain (c.f2 * 2.0);
        EXPECT_GT (gain (c.f1), low + 9.0) << c.cutoff;
        EXPECT_GT (gain (c.f1), high + 9.0) << c.cutoff;
        EXPECT_GT (gain (c.f2), high + 6.0) << c.cutoff;
    }
}

TEST (FilterStructure, OnlyWhatTheCharacterUsesAsksForAGlide)
{
    struct Case
    {
        int character;
        int changedParam;
        float newValue;
        // Whether the change alters the running structure, and so needs a glide between the old
        // and the new sound.
        bool structural;
    };
    // The same parameter can count for one character and not for another: slope matters to the SVF
    // but not to the ladder or MS-20, and mode does not matter to the formant filter. Changing the
    // character itself counts, a cutoff move does not.
    const Case cases[] = {
        {FilterCharacter::svf, FilterDsp::slopeParam, 3.0f, true},
        {FilterCharacter::svf, FilterDsp::modeParam, 1.0f, true},
        {FilterCharacter::ladder, FilterDsp::slopeParam, 3.0f, false},
        {FilterCharacter::ladder, FilterDsp::modeParam, 1.0f, true},
        {FilterCharacter::ms20, FilterDsp::slopeParam, 0.0f, false},
        {FilterCharacter::formant, FilterDsp::modeParam, 2.0f, false},
        {FilterCharacter::formant, FilterDsp::characterParam, 0.0f, true},
        {FilterCharacter::svf, FilterDsp::cutoffParam, 100.0f, false},
    };
    for (const auto& c : cases)
    {
        auto filter = preparedFilter (48000.0);
        const auto before = filterSlot ({{FilterDsp::characterParam, (float) c.character}});
        auto signal = dyntest::lcgNoiseFloatBuffer (2, blockSize, 5u, 0.5f);
        // needsGlide compares against what the filter is running, so one block is rendered first
        // to make it adopt the starting slot.
        dyntest::render (*filter, signal, before, blockSize);

        auto after = before;
        after.params[c.changedParam] = c.newValue;
        // Asked while the mix is still at its default, because the next step mutes the filter and
        // the answer would then be false for each case.
        EXPECT_EQ (filter->needsGlide (after), c.structural) << c.character << " " << c.changedParam;

        // At Mix 0 nothing is heard: the change needs no glide and is taken silently.
        after.params[FilterDsp::mixParam] = 0.0f;
        EXPECT_FALSE (filter->needsGlide (after));
        filter->applyStructuralIfSilent (after);
        EXPECT_FALSE (filter->needsGlide (after));
        // Shows that the silent path took over the new structure and did not merely suppress the
        // glide; the formant case switches from its own character to 0.
        EXPECT_EQ (filter->character, (int) after.params[FilterDsp::characterParam]);
    }
}

TEST (FilterStructure, AModeChangeTakesEffectOnlyWhenApplied)
{
    auto filter = preparedFilter (48000.0);
    const auto lowPass = filterSlot ({{FilterDsp::cutoffParam, 300.0f}});
    auto highPass = lowPass;
    highPass.params[FilterDsp::modeParam] = (float) FilterMode::highPass;

    // The first processed slot sets the structure, so this noise fixes the filter as a low-pass.
    // Without it the high-pass slot below would be adopted at once.
    auto warmUp = dyntest::lcgNoiseFloatBuffer (2, 4096, 9u, 0.5f);
    dyntest::render (*filter, warmUp, lowPass, blockSize);

    auto pending = dyntest::sineBuffer (2, 8192, 5000.0, 48000.0, 0.1f);
    dyntest::render (*filter, pending, highPass, blockSize);
    // The new mode is in the slot but not applied: a 5 kHz tone four octaves above the cutoff must
    // still be held below 1 percent of its level. The first 4096 samples are left out as settling.
    EXPECT_LT (dyntest::toneLevel (pending, 0, 4096, 4096, 5000.0, 48000.0), 0.1 * 0.01);

    filter->applyStructural (highPass);
    auto applied = dyntest::sineBuffer (2, 8192, 5000.0, 48000.0, 0.1f);
    dyntest::render (*filter, applied, highPass, blockSize);
    // Once applied, the same tone lies far above the high-pass cutoff and passes within 10 percent
    // of its level.
    EXPECT_NEAR (dyntest::toneLevel (applied, 0, 4096, 4096, 5000.0, 48000.0), 0.1, 0.01);
}

struct SweepCase
{
    double rate;
    int character;
    int mode;
};

class FilterSweep : public testing::TestWithParam<SweepCase>
{
};

TEST_P (FilterSweep, SilenceStaysSilentAndHotNoiseStaysBounded)
{
    const auto& c = GetParam();
    // Pushes the settings to demanding values together: full resonance, steepest slope, high
    // drive, and an envelope of four octaves that can carry the cutoff from 150 to 2400 Hz.
    const auto hot = filterSlot ({{FilterDsp::characterParam, (float) c.character},
                                  {FilterDsp::modeParam, (float) c.mode},
                                  {FilterDsp::slopeParam, 3.0f},
                                  {FilterDsp::cutoffParam, 150.0f},
                                  {FilterDsp::resonanceParam, 1.0f},
                                  {FilterDsp::driveParam, 24.0f},
                                  {FilterDsp::envelopeParam, 4.0f},
                                  {FilterDsp::attackParam, 0.5f}});

    auto filter = preparedFilter (c.rate);
    // Silence runs first, while the states are still clear from prepare. Noise beforehand would
    // leave ringing behind and an exact zero could not be expected.
    juce::AudioBuffer<float> silence (2, 8192);
    silence.clear();
    dyntest::render (*filter, silence, hot, blockSize);
    EXPECT_EQ (dyntest::peak (silence, 0), 0.0f);
    EXPECT_EQ (dyntest::peak (silence, 1), 0.0f);

    for (const bool v13 : {false, true})
    {
        // Differs from the hot slot in behaviour alone, so both markings meet the same noise and
        // settings.
        auto slot = hot;
        slot.behaviour = slotBehaviourFor ({.slotV13 = v13});
        // Clears what the previous run left, so the second marking does not start from the first
        // one's ringing.
        filter->reset();
        auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) c.rate, 17u, 1.0f);
        dyntest::render (*filter, signal, slot, blockSize);
        EXPECT_TRUE (dyntest::allFinite (signal)) << v13;
        // 16 is about 24 dB above full scale: a generous ceiling that catches growth without
        // prescribing a level.
        EXPECT_LT (std::max (dyntest::peak (signal, 0), dyntest::peak (signal, 1)), 16.0f) << v13;
        // A filter that muted itself would pass both checks above, so some output is required too.
        EXPECT_GT (dyntest::rms (signal, 0), 1.0e-3) << v13;
    }
}

std::vector<SweepCase> sweepCases()
{
    // Three rates by four characters by four modes give 48 cases.
    std::vector<SweepCase> cases;
    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (int character = 0; character < 4; ++character)
            for (int mode = 0; mode < 4; ++mode)
                cases.push_back ({rate, character, mode});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesCharactersModes, FilterSweep, testing::ValuesIn (sweepCases()),
                          [] (const auto& info)
                          {
                              // Built from all three fields because GoogleTest needs a unique name
                              // per case, for example "44100_c0_m2".
                              return std::to_string ((int) info.param.rate) + "_c" +
                                     std::to_string (info.param.character) + "_m" + std::to_string (info.param.mode);
                          });

} // namespace
