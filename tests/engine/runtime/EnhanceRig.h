#pragma once

#include "engine/runtime/EnhanceCores.h"

#include "CoreSignalTools.h"

#include <memory>
#include <vector>

namespace kolvaray::coretest
{

enum EnhanceCore
{
    consoleCore = 5,
    exciterCore = 6,
    airCore = 7,
    presenceCore = 8,
    punchCore = 9
};

// Drives the ENHANCE side the way a scene's core stage does: filters designed once per block, controls
// updated when the eye moves, the dry signal delayed by 12 samples. wet holds the cores' own output.
struct EnhanceRig
{
    EnhanceRig (double rate, bool currentVoicing, float el = 13.0f)
        : fs (rate), current (currentVoicing), revision (el), cores (std::make_unique<EnhanceCores>())
    {
        prepareEnhanceCores (*cores, fs);
    }

    void set (int core, float amount) { amounts[core] = amount; }
    void setAll (float amount)
    {
        for (int c = consoleCore; c <= punchCore; ++c)
            amounts[c] = amount;
    }

    struct Result
    {
        std::vector<float> wet[2];
        std::vector<float> dry[2]; // the input delayed by 12 samples
        std::vector<float> out[2]; // the stage's level-matched gain and output gain applied
    };

    Result run (const std::vector<float>& left, const std::vector<float>* right, float p, int blockSize = 64)
    {
        const int channels = right != nullptr ? 2 : 1;
        const size_t n = left.size();
        Result r;
        for (int c = 0; c < channels; ++c)
        {
            r.wet[c].assign (n, 0.0f);
            r.dry[c].assign (n, 0.0f);
            r.out[c].assign (n, 0.0f);
        }

        for (size_t i = 0; i < n; ++i)
        {
            if (!current && i % (size_t) blockSize == 0)
                designEnhanceFilters (*cores, p, amounts);
            if (p != lastControl)
            {
                lastControl = p;
                updateEnhanceControls (*cores, p, amounts, revision, current);
            }

            float x[2] = {left[i], right != nullptr ? (*right)[i] : 0.0f};
            float d[2];
            for (int c = 0; c < channels; ++c)
            {
                ring[c][(position + i) % 16] = x[c];
                d[c] = ring[c][(position + i + 4) % 16];
            }

            float w[2] = {0.0f, 0.0f};
            if (current)
                processEnhanceCurrent (*cores, x, d, w, channels);
            else
                processEnhanceLegacy (*cores, x, w, channels);

            const float g = current ? enhanceMatchGain (*cores) : 1.0f;
            for (int c = 0; c < channels; ++c)
            {
                r.wet[c][i] = w[c];
                r.dry[c][i] = d[c];
                r.out[c][i] = g * cores->outputGain * w[c];
            }
        }
        position = (int) ((position + n) % 16);
        return r;
    }

    // Forces the controls to be derived again on the next sample, as the stage does when amounts change.
    void markStale() { lastControl = 2.0f; }

    double fs;
    bool current;
    float revision;
    float amounts[10] = {};
    float lastControl = 2.0f;
    float ring[2][16] = {};
    int position = 0;
    std::unique_ptr<EnhanceCores> cores;
};

// A tone switched on for onMs and off for offMs, repeated.
inline std::vector<float> toneBursts (int length, double frequency, double rate, double amplitude, double onMs,
                                      double offMs)
{
    auto x = sine (length, frequency, rate, amplitude);
    const int on = (int) (onMs * 0.001 * rate), period = on + (int) (offMs * 0.001 * rate);
    for (int n = 0; n < length; ++n)
        if (n % period >= on)
            x[(size_t) n] = 0.0f;
    return x;
}

inline std::vector<float> mix (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> s (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        s[i] = a[i] + b[i];
    return s;
}

} // namespace kolvaray::coretest
