#include "XmlReader.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace kolvaray
{

namespace
{
    // The document as expat reported it, checked against the limits before any JUCE object is made.
    struct ParsedElement
    {
        std::uint32_t name;
        std::int32_t parent; // -1 for the document element
        std::uint32_t firstAttribute;
        std::uint32_t numAttributes;
    };

    struct ParsedAttribute
    {
        std::uint32_t name;
        std::string value;
    };

    struct Document
    {
        explicit Document (const XmlReadLimits& limitsToUse) : limits (limitsToUse) {}

        const XmlReadLimits& limits;
        XML_Parser parser = nullptr;
        bool refused = false;

        std::vector<ParsedElement> elements;
        std::vector<ParsedAttribute> attributes;
        std::vector<std::string> names;
        std::unordered_map<std::string, std::uint32_t> nameIndex;
        std::vector<std::int32_t> open;

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        bool intern (const char* name, std::uint32_t& index)
        {
            const auto [entry, added] = nameIndex.try_emplace (name, (std::uint32_t) names.size());

            if (added)
            {
                if ((int) names.size() >= limits.maxDistinctNames)
                    return false;

                names.push_back (entry->first);
            }

            index = entry->second;
            return true;
        }

        void startElement (const char* name, const char** attributePairs)
        {
            if (refused)
                return;

            int count = 0;

            while (attributePairs[2 * count] != nullptr)
                ++count;

            if ((int) open.size() >= limits.maxDepth || (int) elements.size() >= limits.maxElements ||
                count > limits.maxAttributesPerElement || (int) attributes.size() + count > limits.maxAttributes)
            {
                refuse();
                return;
            }

            ParsedElement element{0, open.empty() ? -1 : open.back(), (std::uint32_t) attributes.size(),
                                  (std::uint32_t) count};

            if (!intern (name, element.name))
            {
                refuse();
                return;
            }

            for (int i = 0; i < count; ++i)
            {
                ParsedAttribute attribute{0, attributePairs[2 * i + 1]};

                if (!intern (attributePairs[2 * i], attribute.name))
                {
                    refuse();
                    return;
                }

                attributes.push_back (std::move (attribute));
            }

            open.push_back ((std::int32_t) elements.size());
            elements.push_back (element);
        }

        void endElement()
        {
            if (!refused && !open.empty())
                open.pop_back();
        }
    };

    void XMLCALL onStartElement (void* user, const XML_Char* name, const XML_Char** attributePairs)
    {
        static_cast<Document*> (user)->startElement (name, attributePairs);
    }

    void XMLCALL onEndElement (void* user, const XML_Char*)
    {
        static_cast<Document*> (user)->endElement();
    }

    // A document type may declare entities, which could expand beyond any size; the program never writes one.
    void XMLCALL onDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Document*> (user)->refuse();
    }

    bool parse (Document& document, const char* text, size_t numBytes)
    {
        // The document's own encoding declaration is overruled: the text must be UTF-8.
        document.parser = XML_ParserCreate ("UTF-8");

        if (document.parser == nullptr)
            return false;

        XML_SetUserData (document.parser, &document);
        XML_SetElementHandler (document.parser, onStartElement, onEndElement);
        XML_SetStartDoctypeDeclHandler (document.parser, onDoctype);
        XML_SetParamEntityParsing (document.parser, XML_PARAM_ENTITY_PARSING_NEVER);

        const auto status = XML_Parse (document.parser, text, (int) numBytes, XML_TRUE);
        XML_ParserFree (document.parser);
        document.parser = nullptr;

        return status == XML_STATUS_OK && !document.refused && !document.elements.empty();
    }

    juce::ValueTree build (const Document& document)
    {
        // JUCE keeps every name in one sorted pool, where each new one is inserted by moving the ones after it;
        // in ascending order the new ones land behind each other and move only the older names.
        std::vector<std::uint32_t> byName (document.names.size());

        for (std::uint32_t i = 0; i < byName.size(); ++i)
            byName[i] = i;

        std::sort (byName.begin(), byName.end(),
                   [&] (auto a, auto b) { return document.names[a] < document.names[b]; });

        std::vector<juce::Identifier> identifiers (document.names.size());

        for (const auto index : byName)
        {
            const auto& name = document.names[index];
            identifiers[index] = juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size()));
        }

        std::vector<juce::ValueTree> trees;
        trees.reserve (document.elements.size());

        for (const auto& element : document.elements)
        {
            juce::ValueTree tree (identifiers[element.name]);

            for (auto i = element.firstAttribute; i < element.firstAttribute + element.numAttributes; ++i)
            {
                const auto& attribute = document.attributes[i];
                const auto value = juce::String::fromUTF8 (attribute.value.data(), (int) attribute.value.size());
                tree.setProperty (identifiers[attribute.name], safeNumberText (value), nullptr);
            }

            // Elements come in document order, so a parent is always built before its children.
            if (element.parent >= 0)
                trees[(size_t) element.parent].appendChild (tree, nullptr);

            trees.push_back (tree);
        }

        return trees.front();
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // What a text holds at its start, scanned as JUCE's number readers scan it.
    struct LeadingNumber
    {
        size_t end = 0; // past the number as the double reading takes it
        bool negative = false;
        bool hasDigits = false; // the mantissa has a digit
        bool zeroMantissa = true;
        int integerDigits = 0;   // significant digits before the point
        int zerosAfterPoint = 0; // zeros between the point and the first significant digit, with none before it
        bool hugeExponent = false;
        bool exponentNegative = false;
        std::int64_t exponent = 0; // only when not huge
        bool integerNegationOverflows = false;
    };

    LeadingNumber scanLeadingNumber (const char* text, size_t length)
    {
        LeadingNumber n;
        auto at = [&] (size_t i) { return i < length ? text[i] : '\0'; };

        size_t i = 0;

        // The double reading: sign, digits with one point, and an exponent only after a digit.
        n.negative = at (i) == '-';

        if (at (i) == '-' || at (i) == '+')
            ++i;

        bool pointSeen = false;

        for (;; ++i)
        {
            const char c = at (i);

            if (isDigit (c))
            {
                n.hasDigits = true;

                if (c != '0')
                    n.zeroMantissa = false;

                if (!pointSeen && (n.integerDigits > 0 || c != '0'))
                    ++n.integerDigits;
                else if (pointSeen && n.integerDigits == 0 && n.zeroMantissa)
                    ++n.zerosAfterPoint;
            }
            else if (c == '.' && !pointSeen)
            {
                pointSeen = true;
            }
            else
            {
                break;
            }
        }

        n.end = i;

        if (n.hasDigits && (at (i) == 'e' || at (i) == 'E'))
        {
            size_t j = i + 1;
            n.exponentNegative = at (j) == '-';

            if (at (j) == '-' || at (j) == '+')
                ++j;

            if (isDigit (at (j)))
            {
                int significant = 0;

                for (; isDigit (at (j)); ++j)
                {
                    if (significant > 0 || at (j) != '0')
                        ++significant;

                    if (significant <= 9)
                        n.exponent = n.exponent * 10 + (at (j) - '0');
                }

                n.hugeExponent = significant >= 10;

                if (n.exponentNegative)
                    n.exponent = -n.exponent;

                n.end = j;
            }
        }

        // The integer reading: a minus, then the digits that follow it, wrapped as unsigned words.
        if (at (0) == '-')
        {
            std::uint32_t low = 0;
            std::uint64_t wide = 0;

            for (size_t k = 1; isDigit (at (k)); ++k)
            {
                low = low * 10u + (std::uint32_t) (at (k) - '0');
                wide = wide * 10u + (std::uint64_t) (at (k) - '0');
            }

            n.integerNegationOverflows = low == 0x80000000u || wide == 0x8000000000000000ull;
        }

        return n;
    }

    double checkedValue (const LeadingNumber& n, const char* text)
    {
        constexpr auto infinity = std::numeric_limits<double>::infinity();
        const double sign = n.negative ? -1.0 : 1.0;

        if (n.zeroMantissa)
            return sign * 0.0;

        // Decimal order of magnitude of the first significant digit.
        const auto magnitude = [&]
        { return (n.integerDigits > 0 ? n.integerDigits - 1 : -(n.zerosAfterPoint + 1)) + n.exponent; };

        if (n.hugeExponent)
            return n.exponentNegative ? sign * 0.0 : sign * infinity;

        // from_chars takes no plus sign.
        const char* first = text + (text[0] == '+' ? 1 : 0);
        double value = 0.0;
        const auto result = std::from_chars (first, text + n.end, value, std::chars_format::general);

        if (result.ec == std::errc::result_out_of_range)
            return magnitude() > 0 ? sign * infinity : sign * 0.0;

        return result.ec == std::errc() ? value : sign * 0.0;
    }

    juce::String numberText (double value)
    {
        if (std::isinf (value))
            return value < 0.0 ? "-inf" : "inf";

        if (value == 0.0)
            return std::signbit (value) ? "-0" : "0";

        char buffer[64];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::scientific);
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }
} // namespace

juce::String safeNumberText (const juce::String& text)
{
    // White space as JUCE's readers skip it, which may depend on the locale.
    const auto* whole = text.toRawUTF8();
    const auto* start = text.getCharPointer().findEndOfWhitespace().getAddress();
    const auto length = std::strlen (start);

    const auto number = scanLeadingNumber (start, length);

    if (!number.hugeExponent && !number.integerNegationOverflows)
        return text;

    return juce::String::fromUTF8 (whole, (int) (start - whole)) + numberText (checkedValue (number, start)) +
           juce::String::fromUTF8 (start + number.end, (int) (length - number.end));
}

juce::ValueTree readXmlTree (const void* text, size_t numBytes, const XmlReadLimits& limits)
{
    if (text == nullptr)
        return {};

    const auto* bytes = static_cast<const char*> (text);

    if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, numBytes)))
        numBytes = (size_t) (zero - bytes);

    if (numBytes == 0 || numBytes > limits.maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    Document document (limits);

    if (!parse (document, bytes, numBytes))
        return {};

    return build (document);
}

juce::ValueTree readXmlTreeFile (const juce::File& file, const XmlReadLimits& limits)
{
    // A pipe or a device would block the reading or never end.
    std::error_code error;

    if (!std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return {};

    if (file.getSize() > (juce::int64) limits.maxBytes)
        return {};

    juce::FileInputStream stream (file);

    if (!stream.openedOk())
        return {};

    // The file may have grown since its size was asked.
    juce::MemoryBlock content;
    const auto read = stream.readIntoMemoryBlock (content, (ssize_t) limits.maxBytes + 1);

    if (read > limits.maxBytes)
        return {};

    return readXmlTree (content.getData(), read, limits);
}

} // namespace kolvaray
