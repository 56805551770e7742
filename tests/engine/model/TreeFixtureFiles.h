/*
 * Loads stored trees and compares them for the migration tests. A fixture comes in as text, so
 * treeDifferences walks two trees side by side and leaves each value to sameValue, which compares
 * as numbers wherever readsAsNumber accepts both sides. ChangeCounter covers the other question,
 * whether a run touched the tree at all.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace kolvaray::testing
{

// A stored tree under tests/data, read the way a restored state is: every value arrives as text.
inline juce::ValueTree loadTreeFixture (const juce::String& relativePath)
{
    const auto file = juce::File (KOLVARAY_TEST_DATA_DIR).getChildFile (relativePath);

    // parseXML gives null for a missing or malformed file, and the caller then gets an invalid
    // tree, so test isValid() before using the result.
    if (auto xml = juce::parseXML (file))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

// On false, number is left as it was, so read it only after true.
inline bool readsAsNumber (const juce::var& value, double& number)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = static_cast<double> (value);
        return true;
    }

    if (!value.isString())
        return false;

    const auto text = value.toString().trim();

    // The letters let exponents, nan and inf through. A stage list such as "eq,distA" is turned
    // away by its comma and its q.
    if (text.isEmpty() || !text.containsOnly ("0123456789+-.eEnaifNAIF"))
        return false;

    number = text.getDoubleValue();
    return true;
}

// Written and stored values compare as numbers when both read as numbers ("1" equals true and 1).
inline bool sameValue (const juce::var& a, const juce::var& b)
{
    double x = 0.0, y = 0.0;

    if (readsAsNumber (a, x) && readsAsNumber (b, y))
    {
        // NaN never equals itself, so a pair of NaNs has to be matched by hand.
        if (std::isnan (x) || std::isnan (y))
            return std::isnan (x) && std::isnan (y);

        // The plain equality matches equal infinities, whose difference would be NaN. The
        // tolerance scales with b, so pass the expected value second: for 1000 it is 1e-6, and
        // below 1 it stays 1e-9.
        return x == y || std::abs (x - y) <= 1.0e-9 * std::max (1.0, std::abs (y));
    }

    return a.toString() == b.toString();
}

// Every difference between two trees, property by property and child by child; empty when they match.
inline juce::StringArray treeDifferences (const juce::ValueTree& actual, const juce::ValueTree& expected,
                                          const juce::String& path = {})
{
    juce::StringArray out;
    // Paths grow with the recursion: a BAND that is child 2 of a SCENE_D root reports as
    // /SCENE_D[2]/BAND.
    const auto here = path + "/" + expected.getType().toString();

    if (actual.getType() != expected.getType())
    {
        out.add (here + ": type is " + actual.getType().toString());
        return out;
    }

    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto name = expected.getPropertyName (i);

        if (!actual.hasProperty (name))
            out.add (here + ": missing " + name.toString() + " = " + expected[name].toString());
        else if (!sameValue (actual[name], expected[name]))
            out.add (here + ": " + name.toString() + " is " + actual[name].toString() + ", expected " +
                     expected[name].toString());
    }

    // The first loop sees only names the expected tree has; this one catches the extras.
    for (int i = 0; i < actual.getNumProperties(); ++i)
    {
        const auto name = actual.getPropertyName (i);

        if (!expected.hasProperty (name))
            out.add (here + ": unexpected " + name.toString() + " = " + actual[name].toString());
    }

    // Children are paired by position, so with unequal counts one extra child would make each
    // later pair look wrong.
    if (actual.getNumChildren() != expected.getNumChildren())
    {
        out.add (here + ": " + juce::String (actual.getNumChildren()) + " children, expected " +
                 juce::String (expected.getNumChildren()));
        return out;
    }

    for (int i = 0; i < expected.getNumChildren(); ++i)
        out.addArray (
            treeDifferences (actual.getChild (i), expected.getChild (i), here + "[" + juce::String (i) + "]"));

    return out;
}

// Counts every change message a tree sends: a run that changes nothing sends none.
struct ChangeCounter : juce::ValueTree::Listener
{
    // Listeners belong to this ValueTree object and not to the shared data behind it, so the
    // member must live as long as the counting.
    explicit ChangeCounter (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~ChangeCounter() override { tree.removeListener (this); }

    // Changes in nested children arrive here too. A removed property also reports as a change and
    // logs an empty value.
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
    {
        ++changes;
        propertyLog.add (property.toString() + "=" + node[property].toString());
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++changes; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++changes; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { ++changes; }

    juce::ValueTree tree;
    int changes = 0;
    juce::StringArray propertyLog;
};

} // namespace kolvaray::testing
