// Renders the factory presets through the processor from the fidelity input set and compares two sets of
// renders (two builds, or two code paths of one build) with the fidelity criterion. See usage() below.

#include "render/Fidelity.h"
#include "render/PresetRender.h"

#include "presets/FactoryPresets.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray::render;

void usage()
{
    std::fputs (
        "usage:\n"
        "  kolvaray_fidelity render FOLDER [options]\n"
        "      Renders each chosen factory preset (loaded by its place in the table) at each eye position,\n"
        "      rate and oversampling from each input, in 512-sample stereo blocks, and writes one float\n"
        "      file per render: FOLDER/pPPP_eyeE_RATE_OS_INPUT.f32 (channel 0 then channel 1, 32-bit\n"
        "      floats, native byte order).\n"
        "      --presets all|P,Q,...   places in the factory table (default all)\n"
        "      --eyes -100,0,100       eye positions (default -100,0,100)\n"
        "      --rates 44100,48000     sample rates (default 44100,48000)\n"
        "      --oversampling auto,off (default auto,off)\n"
        "      --inputs sweep,noise,burst (default all three)\n"
        "      --part I/N              only the places P with P % N == I (for parallel runs)\n"
        "      --settle-ms MS          pause after each load (default 0); builds whose cabinets load on a\n"
        "                              background thread need it, 300 is plenty\n"
        "      --nudge                 the inputs scaled by 1 + 2^-20, a change 120 dB down: compared with\n"
        "                              the plain renders of the same build, it shows how far that build\n"
        "                              carries a change that small (its own noise floor)\n"
        "  kolvaray_fidelity compare REFERENCE TEST [--worst N] [--floor FLOOR]\n"
        "      Compares every render of REFERENCE with the same-named one in TEST: the difference's RMS\n"
        "      must be 90 dB below the reference's over the whole render and 60 dB below it in every 50 ms\n"
        "      window (windows under -120 dBFS are judged against -120 dBFS). Prints each render's whole\n"
        "      margin and its N worst windows (default 3); exits 1 when a render fails or is missing.\n"
        "      With --floor, FLOOR holds the reference build's --nudge renders: a render that misses the\n"
        "      criterion but differs no more than the reference does from its own nudged render (6 dB of\n"
        "      slack over the whole render, 10 dB per window) counts as within the noise floor, not failed.\n"
        "  kolvaray_fidelity sketch FOLDER OUTPUT [--floor FLOOR] NAME...\n"
        "      Writes the sketches (per-window energy and sign projections) of the named renders of FOLDER,\n"
        "      the stored reference of the fidelity test (tests/data/fidelity/); with --floor, each entry\n"
        "      also carries the margins of the same render against its --nudge render in FLOOR.\n"
        "\n"
        "Reference renders of an older version: build this tool's sources against that version's core\n"
        "(a small CMake project that adds the old tree with add_subdirectory and builds tools/fidelity.cpp\n"
        "and tools/render/*.cpp linking its kolvaray_core), then\n"
        "  kolvaray_fidelity render REF --settle-ms 300 && kolvaray_fidelity render FLOOR --settle-ms 300 --nudge\n"
        "and compare a new build's renders with it:\n"
        "  kolvaray_fidelity render NEW && kolvaray_fidelity compare REF NEW --floor FLOOR\n",
        stderr);
}

std::vector<std::string> split (const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        const auto comma = text.find (',', start);
        const auto end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            parts.push_back (text.substr (start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

bool writeRender (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return false;
    for (int c = 0; c < 2; ++c)
        out.write (buffer.getReadPointer (c), sizeof (float) * (size_t) buffer.getNumSamples());
    return out.getStatus().wasOk();
}

bool readRender (const juce::File& file, juce::AudioBuffer<float>& buffer)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData (data) || data.getSize() % (2 * sizeof (float)) != 0)
        return false;
    const int length = (int) (data.getSize() / (2 * sizeof (float)));
    buffer.setSize (2, length);
    for (int c = 0; c < 2; ++c)
        std::memcpy (buffer.getWritePointer (c), (const char*) data.getData() + (size_t) c * length * sizeof (float),
                     sizeof (float) * (size_t) length);
    return true;
}

double rateOfName (const juce::String& name)
{
    return name.fromFirstOccurrenceOf ("_", false, false)
        .fromFirstOccurrenceOf ("_", false, false)
        .upToFirstOccurrenceOf ("_", false, false)
        .getDoubleValue();
}

int render (int argc, char** argv)
{
    if (argc < 3)
        return usage(), 2;

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const int presetCount = (int) kolvaray::presets::getFactoryPresets().size();
    std::vector<int> places, eyes{-100, 0, 100};
    std::vector<double> rates{44100.0, 48000.0};
    std::vector<float> oversamplings{oversamplingAuto, oversamplingOff};
    std::vector<FidelityInput> inputs (std::begin (fidelityInputs), std::end (fidelityInputs));
    int part = 0, parts = 1, settle = 0;
    bool nudge = false;

    for (int i = 3; i < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--nudge")
        {
            nudge = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            return usage(), 2;
        const std::string value = argv[i + 1];
        if (option == "--presets" && value != "all")
        {
            for (const auto& p : split (value))
                places.push_back (std::atoi (p.c_str()));
        }
        else if (option == "--eyes")
        {
            eyes.clear();
            for (const auto& e : split (value))
                eyes.push_back (std::atoi (e.c_str()));
        }
        else if (option == "--rates")
        {
            rates.clear();
            for (const auto& r : split (value))
                rates.push_back (std::atof (r.c_str()));
        }
        else if (option == "--oversampling")
        {
            oversamplings.clear();
            for (const auto& o : split (value))
                oversamplings.push_back (o == "off" ? oversamplingOff : oversamplingAuto);
        }
        else if (option == "--inputs")
        {
            inputs.clear();
            for (const auto& name : split (value))
                for (auto input : fidelityInputs)
                    if (name == inputName (input))
                        inputs.push_back (input);
        }
        else if (option == "--part")
        {
            std::sscanf (value.c_str(), "%d/%d", &part, &parts);
        }
        else if (option == "--settle-ms")
        {
            settle = std::atoi (value.c_str());
        }
        else if (option != "--presets")
        {
            return usage(), 2;
        }
    }

    if (places.empty())
        for (int p = 0; p < presetCount; ++p)
            places.push_back (p);

    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    int written = 0;

    for (int place : places)
    {
        if (place < 0 || place >= presetCount || parts < 1 || place % parts != part)
            continue;

        for (double rate : rates)
            for (float oversampling : oversamplings)
                for (int eye : eyes)
                    for (auto input : inputs)
                    {
                        PresetPlayer player ({place, (float) eye, rate, 512, oversampling, settle});
                        auto source = makeFidelityInput (input, rate);
                        if (nudge)
                            source.applyGain (1.0f + 1.0f / 1048576.0f);
                        const auto output = player.render (source);
                        const auto name = renderFileName (place, eye, rate, oversampling, input);
                        if (!writeRender (folder.getChildFile (name), output))
                        {
                            std::fprintf (stderr, "cannot write %s\n", name.c_str());
                            return 1;
                        }
                        ++written;
                    }

        std::printf ("%3d %s\n", place, kolvaray::presets::getFactoryPresets()[(size_t) place].name.toRawUTF8());
        std::fflush (stdout);
    }

    std::printf ("%d renders written to %s\n", written, folder.getFullPathName().toRawUTF8());
    return 0;
}

int compare (int argc, char** argv)
{
    if (argc < 4)
        return usage(), 2;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto reference = cwd.getChildFile (argv[2]), test = cwd.getChildFile (argv[3]);
    int worst = 3;
    juce::File floor;
    for (int i = 4; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--worst")
            worst = std::max (0, std::atoi (argv[i + 1]));
        else if (option == "--floor")
            floor = cwd.getChildFile (argv[i + 1]);
        else
            return usage(), 2;
    }

    auto files = reference.findChildFiles (juce::File::findFiles, false, "*.f32");
    files.sort();
    int compared = 0, failed = 0, missing = 0, onFloor = 0;
    double lowestWhole = std::numeric_limits<double>::infinity();
    double lowestWindow = std::numeric_limits<double>::infinity();

    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        juce::AudioBuffer<float> a, b;
        if (!readRender (file, a) || !readRender (test.getChildFile (name), b))
        {
            std::printf ("%s MISSING or unreadable in %s\n", name.toRawUTF8(), test.getFullPathName().toRawUTF8());
            ++missing;
            continue;
        }

        const double rate = rateOfName (name);
        const auto result = compareRenders (a, b, rate);
        ++compared;
        const bool ok = result.passes();
        lowestWhole = std::min (lowestWhole, result.wholeMarginDb);

        std::string status = ok ? "ok   " : "FAIL ";
        std::string floorText;
        juce::AudioBuffer<float> f;
        if (!ok && floor != juce::File() && readRender (floor.getChildFile (name), f))
        {
            const auto floorResult = compareRenders (a, f, rate);
            char text[96];
            std::snprintf (text, sizeof (text), " (floor %.1f dB, worst window %.1f)", floorResult.wholeMarginDb,
                           floorResult.worstWindows (1).empty() ? 0.0 : floorResult.worstWindows (1)[0].marginDb);
            floorText = text;
            if (withinNoiseFloor (result, floorResult))
            {
                status = "floor";
                ++onFloor;
            }
        }
        failed += status == "FAIL " ? 1 : 0;

        std::string line;
        char text[64];
        for (const auto& w : result.worstWindows (worst))
        {
            std::snprintf (text, sizeof (text), "  %.2fs %.1f", w.window * windowSeconds, w.marginDb);
            line += text;
            lowestWindow = std::min (lowestWindow, w.marginDb);
        }

        std::printf ("%s %s whole %.1f dB%s%s%s\n", status.c_str(), name.toRawUTF8(), result.wholeMarginDb,
                     floorText.c_str(),
                     result.lengthsMatch ? (line.empty() ? "" : "  worst windows (start, dB):") : "  lengths differ",
                     line.c_str());
    }

    std::printf ("%d renders compared, %d failed, %d within the reference's noise floor, %d missing; lowest "
                 "whole-render margin %.1f dB, lowest window margin %.1f dB (criterion %.0f and %.0f dB)\n",
                 compared, failed, onFloor, missing, lowestWhole, lowestWindow, wholeRenderMarginDb, windowMarginDb);
    return (failed == 0 && missing == 0 && compared > 0) ? 0 : 1;
}

int sketch (int argc, char** argv)
{
    if (argc < 5)
        return usage(), 2;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto folder = cwd.getChildFile (argv[2]);
    juce::File floor;
    std::string text;

    for (int i = 4; i < argc; ++i)
    {
        if (std::string (argv[i]) == "--floor" && i + 1 < argc)
        {
            floor = cwd.getChildFile (argv[++i]);
            continue;
        }

        juce::AudioBuffer<float> buffer;
        if (!readRender (folder.getChildFile (argv[i]), buffer))
        {
            std::fprintf (stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        auto sketch = Sketch::of (buffer, rateOfName (argv[i]));
        juce::AudioBuffer<float> nudged;
        if (floor != juce::File() && readRender (floor.getChildFile (argv[i]), nudged))
        {
            sketch.floor = compareRenders (buffer, nudged, sketch.rate);
            sketch.hasFloor = true;
        }
        text += sketchFileEntry (argv[i], sketch);
    }

    std::ofstream out (cwd.getChildFile (argv[3]).getFullPathName().toStdString());
    out << text;
    return out.good() ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "render")
        return render (argc, argv);
    if (command == "compare")
        return compare (argc, argv);
    if (command == "sketch")
        return sketch (argc, argv);
    usage();
    return 2;
}
