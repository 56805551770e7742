/*
 * Pins the drive tables to known values: the algorithm, amp model and cabinet rows, the latency of
 * a row at a sample rate, and the largest latency over the rows. The name tests walk each valid
 * index, gather the names in a set to catch duplicates, then try indices past both ends, which
 * must land on the first or last row. The latency tests pick a row by index and resolve it with
 * latencyAtRate, and the largest-latency tests must agree with those same rows. Each test keeps
 * its working data local, so the order of the tests does not matter.
 */
#include "dsp/drive/DriveTables.h"
#include "dsp/drive/ShaperTape.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>

namespace kolvaray
{
namespace
{

    TEST (DriveTables, AlgorithmRowsAreCompleteAndClamped)
    {
        // Holds std::string rather than const char*, so duplicates collapse by content and not by
        // address.
        std::set<std::string> names;
        for (int a = 0; a < numDistAlgorithms; ++a)
        {
            const auto& info = getDistAlgorithmInfo (a);
            // Group and label only have to be non-empty; the name alone must be unique.
            EXPECT_GT (std::string (info.group).size(), 0u) << a;
            EXPECT_GT (std::string (info.knobLabel).size(), 0u) << a;
            names.insert (info.name);
        }
        // The literal count makes adding or removing an algorithm fail here, a reminder that the
        // cases below also hard-code 43 as the last index.
        EXPECT_EQ (numDistAlgorithms, 44);
        EXPECT_EQ ((int) names.size(), numDistAlgorithms) << "every algorithm has its own name";

        struct Case
        {
            int index;
            const char* group;
            const char* name;
            const char* label;
        };
        // Indices -1 and 0 must both give the first row, and 43, 44 and 1000 the last, so an
        // out-of-range index is clamped rather than wrapped or rejected.
        for (const auto c :
             {Case{-1, "TUBE", "TRIODE WARM", "ASYMMETRY"}, Case{0, "TUBE", "TRIODE WARM", "ASYMMETRY"},
              Case{20, "DIGITAL", "RATE CRUSH", "RATE"}, Case{37, "FEEDBACK", "TEAR", "PITCH"},
              Case{38, "PHASE", "PHASE WARP", "WARP TONE"}, Case{40, "FOLD", "DISPERSE FOLD", "DISPERSION"},
              Case{43, "DISTORTION", "HARD CLIP", "HARDNESS"}, Case{44, "DISTORTION", "HARD CLIP", "HARDNESS"},
              Case{1000, "DISTORTION", "HARD CLIP", "HARDNESS"}})
        {
            const auto& info = getDistAlgorithmInfo (c.index);
            SCOPED_TRACE (c.index);
            // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* values would
            // compare pointers.
            EXPECT_STREQ (info.group, c.group);
            EXPECT_STREQ (info.name, c.name);
            EXPECT_STREQ (info.knobLabel, c.label);
        }
    }

    // The table's name in lower camel case, words split at spaces and hyphens: "TAPE 15 IPS" gives "tape15Ips".
    std::string camelName (const char* tableName)
    {
        std::string out;
        bool wordStart = false;

        for (const char* p = tableName; *p != 0; ++p)
        {
            if (*p == ' ' || *p == '-')
            {
                // Only a flag is set, so several separators in a row count as one and a trailing
                // one adds nothing.
                wordStart = true;
                continue;
            }

            // The cast matters because std::toupper and std::tolower are undefined for negative
            // values other than EOF, which a signed char can hold.
            const auto c = (unsigned char) *p;
            // The empty check keeps the first letter lower case even after a leading separator.
            // Digits pass through unchanged but still use up the word start: "MU-LAW CRUSH" would
            // give "mu", "Law", "Crush", joined as "muLawCrush".
            out += (char) (wordStart && !out.empty() ? std::toupper (c) : std::tolower (c));
            wordStart = false;
        }

        return out;
    }

    // Every name of the algorithm enum stands for the table row of that name, so a branch on it runs the
    // algorithm it says.
    TEST (DriveTables, AlgorithmNamesNameTheirRows)
    {
        struct Row
        {
            int value;
            const char* name;
        };
        const Row rows[] = {
            {DistAlgorithm::triodeWarm, "triodeWarm"},
            {DistAlgorithm::pentodePush, "pentodePush"},
            {DistAlgorithm::rectifierSag, "rectifierSag"},
            {DistAlgorithm::tape15Ips, "tape15Ips"},
            {DistAlgorithm::tapeCrush, "tapeCrush"},
            {DistAlgorithm::consoleGlow, "consoleGlow"},
            {DistAlgorithm::transformerIron, "transformerIron"},
            {DistAlgorithm::midScreamer, "midScreamer"},
            {DistAlgorithm::bluesBreak, "bluesBreak"},
            {DistAlgorithm::opAmpClip, "opAmpClip"},
            {DistAlgorithm::highGainStack, "highGainStack"},
            {DistAlgorithm::germanium, "germanium"},
            {DistAlgorithm::siliconSquare, "siliconSquare"},
            {DistAlgorithm::octaveUp, "octaveUp"},
            {DistAlgorithm::sineFold, "sineFold"},
            {DistAlgorithm::linearFold, "linearFold"},
            {DistAlgorithm::westCoast, "westCoast"},
            {DistAlgorithm::halfWave, "halfWave"},
            {DistAlgorithm::fullWave, "fullWave"},
            {DistAlgorithm::bitCrush, "bitCrush"},
            {DistAlgorithm::rateCrush, "rateCrush"},
            {DistAlgorithm::dacMelt, "dacMelt"},
            {DistAlgorithm::blownSpeaker, "blownSpeaker"},
            {DistAlgorithm::crossoverGap, "crossoverGap"},
            {DistAlgorithm::destructor, "destructor"},
            {DistAlgorithm::singleEndedTriode, "singleEndedTriode"},
            {DistAlgorithm::gridBlocking, "gridBlocking"},
            {DistAlgorithm::tapeHysteresis, "tapeHysteresis"},
            {DistAlgorithm::diodeClipper, "diodeClipper"},
            {DistAlgorithm::jfetBoost, "jfetBoost"},
            {DistAlgorithm::cmosFuzz, "cmosFuzz"},
            {DistAlgorithm::chebyshev, "chebyshev"},
            {DistAlgorithm::lockhartFold, "lockhartFold"},
            {DistAlgorithm::cascadeFold, "cascadeFold"},
            {DistAlgorithm::slewClip, "slewClip"},
            {DistAlgorithm::muLawCrush, "muLawCrush"},
            {DistAlgorithm::ringBurn, "ringBurn"},
            {DistAlgorithm::tear, "tear"},
            {DistAlgorithm::phaseWarp, "phaseWarp"},
            {DistAlgorithm::vowelGrowl, "vowelGrowl"},
            {DistAlgorithm::disperseFold, "disperseFold"},
            {DistAlgorithm::softClip, "softClip"},
            {DistAlgorithm::sineShaper, "sineShaper"},
            {DistAlgorithm::hardClip, "hardClip"},
        };
        // Stops the test if an algorithm was added to the table without an entry in this list.
        ASSERT_EQ ((int) std::size (rows), numDistAlgorithms);

        // The enum value picks the table row, and that row's name must convert back to the
        // identifier. Two swapped enumerators would therefore fail on both entries. The left side
        // is a std::string, so this compares text.
        for (const auto& row : rows)
            EXPECT_EQ (camelName (getDistAlgorithmInfo (row.value).name), row.name) << row.value;
    }

    TEST (DriveTables, AmpModelRowsAreCompleteAndClamped)
    {
        std::set<std::string> names;
        for (int m = 0; m < numAmpModels; ++m)
            names.insert (getAmpModelInfo (m).name);
        EXPECT_EQ (numAmpModels, 15);
        EXPECT_EQ ((int) names.size(), numAmpModels);

        // Clamping is checked at both ends: -3 reads row 0, and 15, one past the last model, reads
        // row 14 just as 14 itself does.
        EXPECT_STREQ (getAmpModelInfo (-3).name, "CLASSIC TRIODE");
        EXPECT_STREQ (getAmpModelInfo (0).knobLabel, "BIAS");
        EXPECT_STREQ (getAmpModelInfo (12).group, "LO-FI");
        EXPECT_STREQ (getAmpModelInfo (14).name, "BASS STACK");
        EXPECT_STREQ (getAmpModelInfo (15).name, "BASS STACK");
    }

    TEST (DriveTables, CabinetNamesAreCompleteAndClamped)
    {
        std::set<std::string> names;
        for (int c = 0; c < numCabinets; ++c)
            names.insert (getCabinetName (c));
        EXPECT_EQ (numCabinets, 32);
        EXPECT_EQ ((int) names.size(), numCabinets);

        // The same clamping as for the other tables: -1 reads cabinet 0 and 40 reads cabinet 31.
        EXPECT_STREQ (getCabinetName (-1), "NO CAB (DI)");
        EXPECT_STREQ (getCabinetName (0), "NO CAB (DI)");
        EXPECT_STREQ (getCabinetName (13), "SPRING TANK");
        EXPECT_STREQ (getCabinetName (31), "1x15 BASS + HORN");
        EXPECT_STREQ (getCabinetName (40), "1x15 BASS + HORN");
    }

    // One lookup: which table, which row, at which rate, and the latency it must give. The text in
    // what also becomes the test's name, so it must stay unique once its punctuation is replaced.
    struct LatencyCase
    {
        const char* what;
        // Selects the amp model table when true and the distortion table when false; row is an
        // index into that table and may lie out of range to test clamping.
        bool ampModel;
        int row;
        double rate;
        int expected;
    };

    class LatencyLookup : public ::testing::TestWithParam<LatencyCase>
    {
    };

    TEST_P (LatencyLookup, ReadsTheRowAtOrBetweenReferenceRates)
    {
        const auto c = GetParam();
        const auto& row = c.ampModel ? getAmpModelLatencyRow (c.row) : getDistLatencyRow (c.row);
        EXPECT_EQ (latencyAtRate (row, c.rate), c.expected);
    }

    // Between two reference rates the expected value is the larger neighbour, never an
    // interpolation. The screamer has 1 at 96k and 3 at 176.4k, so 96000.5 already gives 3. The
    // first amp model falls from 4 at 44.1k to 3 at 48k, so 46000 gives 4, which simply taking the
    // next column up would miss. Rates outside the table use its nearest end column.
    INSTANTIATE_TEST_SUITE_P (
        Rows, LatencyLookup,
        ::testing::Values (LatencyCase{"screamer at 96k", false, 7, 96000.0, 1},
                           LatencyCase{"screamer between 96k and 176.4k", false, 7, 100000.0, 3},
                           LatencyCase{"screamer just above 96k", false, 7, 96000.5, 3},
                           LatencyCase{"screamer at 176.4k", false, 7, 176400.0, 3},
                           LatencyCase{"slew at 44.1k", false, 34, 44100.0, 3},
                           LatencyCase{"slew at 48k", false, 34, 48000.0, 3},
                           LatencyCase{"slew between 48k and 88.2k", false, 34, 60000.0, 4},
                           LatencyCase{"slew at 192k", false, 34, 192000.0, 5},
                           LatencyCase{"slew between 705.6k and 768k", false, 34, 720000.0, 6},
                           LatencyCase{"slew at 768k", false, 34, 768000.0, 6},
                           LatencyCase{"slew below the table", false, 34, 22050.0, 3},
                           LatencyCase{"slew above the table", false, 34, 1.0e6, 6},
                           LatencyCase{"cascade at 384k", false, 33, 384000.0, 4},
                           LatencyCase{"cascade between 384k and 705.6k", false, 33, 500000.0, 5},
                           LatencyCase{"rate crush anywhere", false, 20, 123456.0, 0},
                           LatencyCase{"unset rate reads the first column", false, 34, 0.0, 3},
                           LatencyCase{"clamped algorithm index", false, 99, 48000.0, 1},
                           LatencyCase{"first amp model at 44.1k", true, 0, 44100.0, 4},
                           LatencyCase{"first amp model between 44.1k and 48k", true, 0, 46000.0, 4},
                           LatencyCase{"first amp model at 48k", true, 0, 48000.0, 3},
                           LatencyCase{"high gain model at 768k", true, 4, 768000.0, 23},
                           LatencyCase{"high gain model between 352.8k and 384k", true, 4, 360000.0, 13},
                           LatencyCase{"bass stack between 352.8k and 384k", true, 14, 360000.0, 13},
                           LatencyCase{"clamped model index", true, -4, 44100.0, 4}),
        [] (const auto& info)
        {
            // GoogleTest accepts only letters, digits and underscores in a parameterised test
            // name, so "slew at 44.1k" becomes "slew_at_44_1k".
            std::string name = info.param.what;
            for (auto& ch : name)
                if (!std::isalnum ((unsigned char) ch))
                    ch = '_';
            return name;
        });

    TEST (DriveTables, LargestAmpModelLatency)
    {
        struct Case
        {
            double rate;
            int expected;
        };
        // The last case lies between reference rates: 740000 sits between 22 at 705.6k and 24 at
        // 768k, and must give the larger, 24.
        for (const auto c : {Case{44100.0, 5}, Case{48000.0, 5}, Case{96000.0, 6}, Case{192000.0, 8},
                             Case{384000.0, 13}, Case{705600.0, 22}, Case{768000.0, 24}, Case{740000.0, 24}})
            EXPECT_EQ (maxAmpModelLatency (c.rate), c.expected) << c.rate;
    }

    TEST (DriveTables, LargestDistortionLatencyCoversEveryAlgorithm)
    {
        // 149999 and 150000 sit on either side of the rate where the expected minimum changes, and
        // 22050 lies below the lowest reference rate.
        for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 149999.0, 150000.0, 192000.0, 384000.0, 768000.0})
        {
            SCOPED_TRACE (rate);
            const int largest = maxDistLatency (rate);
            EXPECT_GE (largest, rate < 150000.0 ? 4 : 2);
            // The maximum must be no smaller than any single row, or switching to that algorithm
            // could need more delay than was reserved.
            for (int a = 0; a < numDistAlgorithms; ++a)
                EXPECT_GE (largest, latencyAtRate (getDistLatencyRow (a), rate)) << a;
        }

        // The engine reserves exactly what the DISTORT module reports, tape circuits included.
        for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
            EXPECT_EQ (maxDistLatency (rate), maxDistLatency (rate, circuitLatency (3, rate), circuitLatency (4, rate),
                                                              circuitLatency (27, rate)))
                << rate;
        // A tighter bound than the general minimum of 4 used in the loop for this rate.
        EXPECT_GE (maxDistLatency (44100.0), 7);
    }

    // Passes made-up circuit latencies to the four-argument overload, so the margins are tested
    // apart from what the real circuits report.
    TEST (DriveTables, LargestDistortionLatencyMakesRoomForTheCircuitModels)
    {
        struct Case
        {
            double rate;
            int tape15, crush, hysteresis;
            int expected;
        };
        // Below 150 kHz each oversampled model needs three samples more than its own latency,
        // at and above it two more for the two tape models and nothing more for hysteresis.
        for (const auto c : {Case{48000.0, 6, 2, 1, 9}, Case{48000.0, 1, 7, 1, 10}, Case{96000.0, 1, 1, 8, 11},
                             Case{192000.0, 6, 1, 1, 8}, Case{192000.0, 1, 1, 9, 9}, Case{192000.0, 1, 1, 3, 5},
                             Case{48000.0, 0, 0, 0, 4}})
        {
            SCOPED_TRACE (c.rate);
            // The first case gives 6 + 3 = 9, ahead of 2 + 3 and 1 + 3. In the last two cases the
            // circuits do not decide the result. At 192k, 1 + 2, 1 + 2 and 3 all make 3, yet 5 is
            // expected, which the slew row alone already needs at that rate. At 48k, three zeros
            // make 3, but the result stays at 4.
            EXPECT_EQ (maxDistLatency (c.rate, c.tape15, c.crush, c.hysteresis), c.expected);
        }
    }

} // namespace
} // namespace kolvaray
