#pragma once

#include "EqBandFilter.h"
#include "EqCaptureTaps.h"
#include "EqCascadeLane.h"
#include "EqDynamicBands.h"
#include "dsp/base/BiquadCascade.h"
#include "dsp/base/ChainModuleHooks.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <string_view>

namespace kolvaray
{

// EQ: eight bands on Stereo, Mid or Side lanes (POINTS, bands 1 to 6 optionally dynamic), or the
// broadband TILT or BAXANDALL filter, which with "Link" on the chain undoes after the next DISTORT.
// The chain applies the Mix. Style and lanes are structural: they change through the chain's glide.
class EqCompDsp final : public ComponentDsp, public LinkedToneHost
{
public:
    static constexpr int numBands = 8;

    enum Param : int
    {
        mixParam = 40,
        styleParam = 41,
        linkParam = 42,
        tiltParam = 43,
        pivotParam = 44,
        bassParam = 45,
        trebleParam = 46
    };
    // The EQ's own controls, after its band rows.
    static_assert (namesEveryRow (moduleParams::eqOwnParams,
                                  {{mixParam, "Mix"},
                                   {styleParam, "Style"},
                                   {linkParam, "Link"},
                                   {tiltParam, "Tilt"},
                                   {pivotParam, "Pivot"},
                                   {bassParam, "Bass"},
                                   {trebleParam, "Treble"}},
                                  moduleParams::firstEqOwnParam),
                   "the positions must name the rows of the EQ's own controls");

    enum BandField : int
    {
        freqField = 0,
        gainField,
        qField,
        slopeField,
        laneField
    };
    // Each band's five rows, from the band's first (5 x band); the names end in the field's letter.
    static_assert (numBands == moduleParams::numEqBands &&
                       std::string_view (moduleParams::eqBandFields[freqField].letter) == "f" &&
                       std::string_view (moduleParams::eqBandFields[gainField].letter) == "g" &&
                       std::string_view (moduleParams::eqBandFields[qField].letter) == "q" &&
                       std::string_view (moduleParams::eqBandFields[slopeField].letter) == "s" &&
                       std::string_view (moduleParams::eqBandFields[laneField].letter) == "m",
                   "the fields must follow the EQ's band rows");

    enum BandState : std::uint8_t
    {
        fresh = 0,
        silent = 1,
        sounding = 2
    };

    static constexpr std::int32_t noInterpolation = 1 << 30;

    EqCompDsp();
    ~EqCompDsp() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    bool needsGlide (const SlotRecord& slot) override;
    void applyStructural (const SlotRecord& slot) override;
    void applyStructuralIfSilent (const SlotRecord& slot) override;

    void processToneInverse (juce::AudioBuffer<float>& block) noexcept override;

    // The band's settings for the cascade design, from its parameters.
    static CascadeRequest bandSettings (const SlotRecord& slot, int band) noexcept;
    static bool isBandSilent (const SlotRecord& slot, int band) noexcept;
    static int bandLane (const SlotRecord& slot, int band) noexcept;

    void applyStyle (const SlotRecord& slot) noexcept;

    std::atomic<float> viewSampleRate{48000.0f}; // read by the EQ view
    EqCaptureTap preTap;
    EqCaptureTap postTap;
    EqDynamics dynamics;
    EqBandFilter toneStage;
    std::int32_t style = -1;
    BiquadCascade current[numBands];
    std::int32_t lanes[numBands] = {};
    std::uint8_t bandStates[numBands] = {};
    std::int32_t fadeCountdown[numBands] = {};
    BiquadCascade start[numBands];
    std::int32_t interpolation[numBands];
    std::int32_t fadeLength = 240;
    std::int32_t interpolationLength = 4096;
    juce::AudioBuffer<float> dryScratch;

private:
    void processBand (int band, juce::AudioBuffer<float>& block, const SlotRecord& slot, int channels, int n,
                      bool ms) noexcept;
    void processBandSmoothed (int band, const CascadeRequest& settings, juce::AudioBuffer<float>& block, int channels,
                              int n, bool ms) noexcept;
    void rampBandCoefficients (int band, const BiquadCascade& target, juce::AudioBuffer<float>& block, int channels,
                               int n, bool ms) noexcept;
    void processStyle (juce::AudioBuffer<float>& block, const SlotRecord& slot, int n) noexcept;
    void clearBand (int band) noexcept;
};

} // namespace kolvaray
