#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// The one reader of XML that a host or a user hands the program (state blobs, user preset files). JUCE's own
// reader is never given such text: it over-reads malformed UTF-8, loops on some well-formed input, recurses
// once per nesting level and lets attribute text reach number conversions that overflow. This one parses with
// expat, refuses anything beyond the limits below and builds the tree JUCE's conversion would have built.
namespace kolvaray
{

// Well above what the program writes. Its largest states (both scenes split into 20 bands, every chain full,
// every parameter edited, following the eye and linked to a macro, the A/B store holding a copy) come to 1.5 MB
// with every kind of module in the chains and 9.5 MB with ten EQs in each, nest 7 deep and hold at most 75,000
// elements, 450,000 properties, 2,700 of them on one channel, and 7,700 distinct names; a factory preset's state
// is about 5 KB. The limits also bound what a hostile text costs (under a second here): JUCE's trees add each
// property, and pool each new name, with a linear search.
struct XmlReadLimits
{
    size_t maxBytes = 32u << 20;
    int maxDepth = 64;
    int maxElements = 1 << 18;
    int maxAttributesPerElement = 1 << 12;
    int maxAttributes = 1 << 19;
    int maxDistinctNames = 1 << 14;
};

// The document element of the text as a tree, each element a node named by its tag and each attribute a
// property holding its text, as `juce::ValueTree::fromXml` makes them; an invalid tree when the text is
// refused. The text ends at its first zero byte, as a JUCE string would. Refused: more bytes than the limit,
// text that is not well-formed XML in UTF-8, a document type declaration (and with it every entity beyond
// XML's own five), and anything past the other limits. Character data, comments and processing instructions
// are skipped, as the conversion skips them. A number at the start of an attribute that JUCE would read with
// signed overflow is replaced by the text of its value (see safeNumberText); every other text arrives
// byte for byte. Attribute names beginning "base64:" stay plain properties: JUCE's conversion would decode
// them into blocks of a size the text announces.
juce::ValueTree readXmlTree (const void* text, size_t numBytes, const XmlReadLimits& limits = {});

// The same for a file: only a regular file no larger than the limit is read.
juce::ValueTree readXmlTreeFile (const juce::File& file, const XmlReadLimits& limits = {});

// JUCE reads the number at the start of a text (after white space) both as a double, whose exponent digits
// it gathers in an int that overflows past ten digits, and as an integer, whose negation overflows when the
// digits after a minus wrap to 2^31 (or 2^63). Such a leading number is replaced by the text of its value,
// worked out safely: "inf", "-inf", "0", "-0", or the shortest round-trip form in scientific notation, which
// both readings take safely. The rest of the text stays, as does any text without such a number.
juce::String safeNumberText (const juce::String& text);

} // namespace kolvaray
