#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <string>

class KolvaRayProcessor;

// Factory presets played through the real processor, as the benchmark's survey, the fidelity tool and the
// fidelity test play them. This code also builds against older versions of the program (the fidelity
// tool's reference renders), so it uses only the processor's long-standing interface.
namespace kolvaray::render
{

// The "oversample" choices the renders use.
constexpr float oversamplingOff = 0.0f;
constexpr float oversamplingAuto = 4.0f;

struct PlayerSetup
{
    int place = -1; // the preset's place in the factory table; -1 keeps the start-up sound
    float eye = 0.0f;
    double rate = 48000.0;
    int blockSize = 512;
    float oversampling = oversamplingAuto;
    // A pause after the load, for versions whose cabinets load on a background thread.
    int settleMilliseconds = 0;
};

// A processor on one factory preset, loaded by its place in the table as the preset bar does, with
// "oversample" and the eye set, synced and prepared for stereo blocks of the set-up's size. The caller
// keeps JUCE's GUI initialised while a player lives.
class PresetPlayer
{
public:
    explicit PresetPlayer (const PlayerSetup& setup);
    ~PresetPlayer();

    // One block of at most the set-up's size, in place.
    void process (juce::AudioBuffer<float>& block);

    // The whole input through the processor in blocks of the set-up's size.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input);

    KolvaRayProcessor& getProcessor() noexcept { return *processor; }
    const PlayerSetup& getSetup() const noexcept { return setup; }

private:
    PlayerSetup setup;
    std::unique_ptr<KolvaRayProcessor> processor;
    juce::MidiBuffer midi;
};

// The fidelity input set: an exponential sine sweep, noise and a drum-like burst pattern, stereo, the
// same samples on every run, each followed by a quarter second of silence for the tails.
enum class FidelityInput
{
    sweep,
    noise,
    burst
};

constexpr FidelityInput fidelityInputs[] = {FidelityInput::sweep, FidelityInput::noise, FidelityInput::burst};

const char* inputName (FidelityInput input) noexcept;
juce::AudioBuffer<float> makeFidelityInput (FidelityInput input, double rate);

// The file name of one render: pPPP_eyeE_RATE_OS_INPUT.f32, e.g. "p031_eye-100_48000_auto_sweep.f32".
std::string renderFileName (int place, int eye, double rate, float oversampling, FidelityInput input);

} // namespace kolvaray::render
