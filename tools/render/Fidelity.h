#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <string>
#include <vector>

// The fidelity criterion between a reference render and a render of the same input by another build or
// code path: the difference's RMS at least 90 dB below the reference's over the whole render, and at least
// 60 dB below it in every 50 ms window. A window (or a render) quieter than -120 dBFS is judged against
// -120 dBFS, so rounding in a decaying tail does not count as drift.
namespace kolvaray::render
{

constexpr double wholeRenderMarginDb = 90.0;
constexpr double windowMarginDb = 60.0;
constexpr double windowSeconds = 0.05;
constexpr double quietWindowRms = 1.0e-6;

int windowLength (double rate) noexcept;

struct WindowMargin
{
    int window = 0;
    double marginDb = 0.0;
};

struct Comparison
{
    // Reference level over difference level, in dB; a difference of exactly zero gives +inf.
    double wholeMarginDb = 0.0;
    std::vector<double> windowMarginsDb;
    bool lengthsMatch = true;

    bool passes() const noexcept;
    // The n windows with the smallest margins, smallest first.
    std::vector<WindowMargin> worstWindows (int n) const;
};

// The reference build's own noise floor: its renders of the inputs nudged by 1 + 2^-20 (a change 120 dB
// down) compared with its plain renders. Where a chain carries so small a change up to the criterion's
// level (a stage that divides by a sample-to-sample difference, a gate that opens a sample earlier), a
// render that misses the criterion passes when its difference is no larger than that floor: 6 dB of slack
// over the whole render, 10 dB in each window, whose own estimate wanders by a few dB.
constexpr double floorSlackWholeDb = 6.0;
constexpr double floorSlackWindowDb = 10.0;

bool withinNoiseFloor (const Comparison& test, const Comparison& floor);

// Both buffers stereo (a mono buffer counts as its one channel); a length mismatch fails.
Comparison compareRenders (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& test,
                           double rate);

// A small stand-in for a stored reference render: per 50 ms window its energy and eight projections onto
// fixed pseudo-random sign sequences. The same projections of a new render give an unbiased estimate of the
// difference's energy in each window (to within about 3 dB), which is all the criterion needs.
struct Sketch
{
    static constexpr int projections = 8;

    double rate = 0.0;
    int length = 0;
    std::vector<double> energy;  // per window, both channels
    std::vector<double> project; // per window, `projections` values
    // The reference's own noise floor where it is known (see withinNoiseFloor); empty otherwise.
    Comparison floor;
    bool hasFloor = false;

    static Sketch of (const juce::AudioBuffer<float>& render, double rate);

    // The criterion with the difference energies estimated from the projections.
    Comparison compare (const juce::AudioBuffer<float>& test) const;

    std::string toText() const;
    // False on malformed text.
    static bool fromText (const std::string& text, Sketch& out);
};

// A file of named sketches: "render NAME" on a line of its own before each sketch's text, and after it,
// where known, "floor" with the whole-render and per-window margins of the noise floor.
std::string sketchFileEntry (const std::string& name, const Sketch& sketch);
// Every well-formed entry of the file's text, by name.
std::map<std::string, Sketch> readSketchFile (const std::string& text);

} // namespace kolvaray::render
