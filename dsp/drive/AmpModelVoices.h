#pragma once

#include <algorithm>

namespace kolvaray
{

// Per-model constants of the amp voicing and the model kernels. Frequencies in Hz,
// extra gain in dB; a frequency or gain of 0 means none.
struct AmpModelVoice
{
    const char* name;
    float bass;
    float mid;
    float treble;
    float extraFrequency;
    float extraQ;
    float extraDb;
    float inputHighPass;
    float outputLowPass;
    float coupling;
};

inline constexpr AmpModelVoice ampModelVoices[] = {
    {"CLASSIC TRIODE", 120.0f, 650.0f, 3200.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"CLEAN TWO-STAGE", 100.0f, 450.0f, 2500.0f, 450.0f, 0.6f, -4.0f, 0.0f, 0.0f, 30.0f},
    {"BRIT CLASS-A", 110.0f, 800.0f, 2800.0f, 2200.0f, 1.2f, 4.0f, 0.0f, 12000.0f, 0.0f},
    {"BRIT STACK", 100.0f, 700.0f, 3000.0f, 700.0f, 0.7f, 3.0f, 0.0f, 0.0f, 160.0f},
    {"MODERN HIGH GAIN", 90.0f, 750.0f, 3500.0f, 750.0f, 0.8f, -7.0f, 60.0f, 0.0f, 90.0f},
    {"TWEED BREAKUP", 100.0f, 600.0f, 2000.0f, 1200.0f, 0.8f, 2.0f, 0.0f, 6000.0f, 0.0f},
    {"PUSH-PULL POWER", 90.0f, 500.0f, 3000.0f, 3500.0f, 1.0f, 2.0f, 0.0f, 0.0f, 20.0f},
    {"STARVED PLATE", 120.0f, 600.0f, 2500.0f, 900.0f, 0.7f, 2.0f, 0.0f, 8000.0f, 0.0f},
    {"BASS TUBE", 60.0f, 500.0f, 2500.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"SOLID STATE", 100.0f, 1000.0f, 4000.0f, 2500.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f},
    {"GERMANIUM PRE", 120.0f, 800.0f, 3000.0f, 250.0f, 0.8f, 2.0f, 0.0f, 9000.0f, 0.0f},
    {"CONSOLE PRE", 80.0f, 1600.0f, 8000.0f, 100.0f, 0.7f, 1.5f, 0.0f, 0.0f, 0.0f},
    {"PRACTICE AMP", 150.0f, 1200.0f, 3000.0f, 1500.0f, 1.4f, 5.0f, 200.0f, 0.0f, 0.0f},
    {"GRIT BASS", 80.0f, 900.0f, 3000.0f, 2500.0f, 1.0f, 4.0f, 70.0f, 8000.0f, 30.0f},
    {"BASS STACK", 60.0f, 500.0f, 2500.0f, 3200.0f, 0.9f, 2.0f, 0.0f, 9000.0f, 25.0f},
};

inline constexpr int numAmpModelVoices = (int) (sizeof (ampModelVoices) / sizeof (ampModelVoices[0]));

// How far peaks beyond the bias threshold pull a tube stage's bias down, by model.
inline constexpr float ampModelBiasShift[] = {0.25f, 0.3f, 0.25f, 0.3f, 0.4f, 0.4f, 0.3f, 0.3f,
                                              0.25f, 0.0f, 0.0f,  0.1f, 0.0f, 0.2f, 0.25f};

// The cascaded stages of the two stack models: row 0 is model 3, row 1 model 4.
inline constexpr int maxStackStages = 5;
inline constexpr int stackStageCounts[] = {4, 5};
inline constexpr float stackStageGains[][maxStackStages] = {{1.0f, 2.2f, 2.2f, 1.6f, 0.0f},
                                                            {1.0f, 2.5f, 2.5f, 2.5f, 1.5f}};
inline constexpr float stackStageBiases[][maxStackStages] = {{0.1f, -0.08f, 0.1f, 0.0f, 0.0f},
                                                             {0.1f, -0.1f, 0.1f, -0.1f, 0.0f}};

// The row of a model; out-of-range models read the nearest end.
inline const AmpModelVoice& getAmpModelVoice (int model) noexcept
{
    return ampModelVoices[std::clamp (model, 0, numAmpModelVoices - 1)];
}

// The stack row of a model, or -1 for a model without cascaded stages.
constexpr int stackRowOfModel (int model) noexcept
{
    return model == 3 ? 0 : (model == 4 ? 1 : -1);
}

// A row whose extra resonance sits on its mid frequency folds it into the mid bell.
inline bool isMidMerged (const AmpModelVoice& voice) noexcept
{
    return voice.extraFrequency == voice.mid;
}

} // namespace kolvaray
