/*
 * Checks which texts the XML reader accepts and what tree it builds, which ones it refuses, and
 * how it rewrites numbers. Accepted texts are compared with the tree from JUCE's own parser, while
 * a refusal shows as an invalid tree, so isValid tells success from failure. Limits go in through
 * XmlReadLimits. safeNumberText is tested alone and through the reader, and readXmlTreeFile on
 * real paths.
 */
#include "processor/XmlReader.h"
#include "JuceAssertions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>

namespace kolvaray
{
namespace
{
    // Passes the length along with the data, so zero bytes inside a text reach the reader instead
    // of ending the text here.
    juce::ValueTree read (const std::string& text, const XmlReadLimits& limits = {})
    {
        return readXmlTree (text.data(), text.size(), limits);
    }

    // What JUCE's own reader and conversion make of a text that reader handles safely, decoded as JUCE decodes
    // a file.
    juce::ValueTree readWithJuce (const std::string& text)
    {
        // parseXML gives null for a text it cannot parse, and the caller then gets an invalid
        // tree.
        if (auto xml = juce::parseXML (juce::String::createStringFromData (text.data(), (int) text.size())))
        {
            // JUCE's conversion asserts on each text element it drops, and some texts here have them.
            const testing::AllowedJuceAssertion droppedText ("juce_ValueTree.cpp");
            return juce::ValueTree::fromXml (*xml);
        }

        return {};
    }

    // The outermost element counts as depth 1, so nested (64) is 64 elements inside one another.
    // All tags are closed, which leaves depth as the only ground for a refusal.
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<a>";

        for (int i = 0; i < depth; ++i)
            text += "</a>";

        return text;
    }

    // Numbers the names p0, p1 and so on, because a repeated attribute name would be refused for a
    // reason other than the limit.
    std::string withAttributes (int count, const char* prefix = "p")
    {
        std::string text = "<E";

        for (int i = 0; i < count; ++i)
            text += " " + std::string (prefix) + std::to_string (i) + "=\"1\"";

        return text + "/>";
    }
} // namespace

// Well-formed texts of every kind the reader accepts: the same tree as JUCE's reader and conversion give,
// property text for property text.
TEST (XmlReader, BuildsTheTreeJucesConversionBuilds)
{
    // The text that declares ISO-8859-1 holds UTF-8 bytes: both readers go by the bytes and not by
    // the declared encoding. Text and CDATA between tags have no place in a ValueTree, so both
    // trees lack them.
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMS a=\"1\" b=\"x y\">\r\n  <PARAM id=\"mix\" "
        "value=\"100.0\"/>\r\n  <ENGINE v=\"9\"><SCENE_D><MASTER order=\"d1,e1\"/></SCENE_D></ENGINE>\r\n</PARAMS>\r\n",
        "<P name=\"Caf&#233; &amp; &lt;Bar&gt; &quot;q&quot; &#x1F600;&#13;&#10;&#9;end\" "
        "raw=\"\xC3\xA9\xE2\x82\xAC\"/>",
        "<P><!-- note --><A x=\"1\">text<![CDATA[<not/>]]></A>tail<B/></P>",
        "<?x?><P q='single'/><!-- after -->",
        "\xEF\xBB\xBF<P bom=\"1\"/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><P latin=\"\xC3\xA9\"/>",
        "<P value=\" 1e308\" neg=\"-2147483647\" big=\"4294967296\" nan=\"nan\" inf=\"-inf\" list=\"d1,e1\"/>",
        "<ns:P xmlns:ns=\"u\" ns:a=\"1\" _b-c.d=\"2\"/>",
    };

    for (const auto& text : cases)
    {
        const auto ours = read (text);
        const auto juces = readWithJuce (text);
        // Validity is checked before equality, as two invalid trees count as equivalent and a
        // failure shared by both readers would pass.
        ASSERT_TRUE (ours.isValid()) << text;
        ASSERT_TRUE (juces.isValid()) << text;
        EXPECT_TRUE (ours.isEquivalentTo (juces)) << text << "\n" << ours.toXmlString() << juces.toXmlString();
    }
}

TEST (XmlReader, RefusesWhatIsNotWellFormedUtf8XmlOrDeclaresEntities)
{
    struct Case
    {
        const char* label;
        std::string text;
    };

    // Several texts stop in the middle of a character or a reference, where decoding the rest
    // would mean reading past the end. A document type is refused even when it declares no entity.
    // The UTF-16 text is built with its length of 10, since its first zero byte would otherwise
    // end the string right after the opening bracket.
    const Case cases[] = {
        {"empty", ""},
        {"a lead byte cut at the end", "<PARAMS>ab\xF4"},
        {"an unterminated hex reference at the end", "<PARAMS>&#x"},
        {"a lone continuation byte in an attribute", "<PARAMS a=\"\xC7\xB0\xBB\xA6\"/>"},
        {"an overlong encoding", "<P a=\"\xC0\xAF\"/>"},
        {"an encoded surrogate", "<P a=\"\xED\xA0\x80\"/>"},
        {"a reference to no character", "<P a=\"&#0;\"/>"},
        {"an undeclared entity", "<P a=\"&nbsp;\"/>"},
        {"an internal entity",
         "<!DOCTYPE P [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><P x=\"&b;\"/>"},
        {"an external entity", "<!DOCTYPE P [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><P>&e;</P>"},
        {"a document type alone", "<!DOCTYPE P><P/>"},
        {"an unclosed element", "<PARAMS><PARAM id=\"mix\"/>"},
        {"text after the document element", "<P/>junk"},
        {"two document elements", "<P/><Q/>"},
        {"a duplicate attribute", "<P a=\"1\" a=\"2\"/>"},
        {"UTF-16", std::string ("\xFF\xFE<\0P\0/\0>\0", 10)},
        {"nesting beyond 64", nested (65)},
    };

    for (const auto& c : cases)
        EXPECT_FALSE (read (c.text).isValid()) << c.label;
}

// The text ends at its first zero byte, as the JUCE string it used to become did.
TEST (XmlReader, ReadsUpToTheFirstZeroByte)
{
    // Ten bytes of markup, the zero, eight bytes of garbage and the literal's own closing zero
    // make 20. Giving the length keeps the inner zero in the string.
    const std::string text ("<P a=\"1\"/>\0<garbage", 20);
    const auto tree = read (text);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getProperty ("a").toString(), "1");

    // Here the zero falls inside the attribute value, so what comes before it is an unfinished tag
    // and is refused.
    EXPECT_FALSE (read (std::string ("<P a=\"1\0\"/>", 11)).isValid());
}

// Each limit admits a text right at it and refuses one step past it.
TEST (XmlReader, LimitsAdmitTheirOwnValueAndRefuseOneMore)
{
    struct Case
    {
        const char* label;
        XmlReadLimits limits;
        std::string atLimit, pastLimit;
    };

    // Starts from the default limits and changes what the case is about, so the other limits stay
    // out of the way.
    auto limitsWith = [] (auto edit)
    {
        XmlReadLimits limits;
        edit (limits);
        return limits;
    };

    // Each pair lies one unit apart. The byte texts are 12 and 13 bytes long. For the attributes
    // in all, 1 + 2 = 3 fits, and the added c makes 4. For the names, P, a and b make 3 although P
    // and a occur twice, and Q is the fourth.
    const Case cases[] = {
        {"bytes", limitsWith ([] (XmlReadLimits& l) { l.maxBytes = 12; }), "<P a=\"123\"/>", "<P a=\"1234\"/>"},
        {"depth, default", {}, nested (64), nested (65)},
        {"elements", limitsWith ([] (XmlReadLimits& l) { l.maxElements = 3; }), "<P><A/><B/></P>",
         "<P><A/><B/><C/></P>"},
        {"attributes of one element", limitsWith ([] (XmlReadLimits& l) { l.maxAttributesPerElement = 5; }),
         withAttributes (5), withAttributes (6)},
        {"attributes in all", limitsWith ([] (XmlReadLimits& l) { l.maxAttributes = 3; }),
         "<P a=\"1\"><Q a=\"2\" b=\"3\"/></P>", "<P a=\"1\"><Q a=\"2\" b=\"3\"/><Q c=\"4\"/></P>"},
        // Tag and attribute names share one count; a repeated name counts once.
        {"distinct names", limitsWith ([] (XmlReadLimits& l) { l.maxDistinctNames = 3; }),
         "<P a=\"1\"><P a=\"2\" b=\"3\"/></P>", "<P a=\"1\"><P a=\"2\" b=\"3\"/><Q/></P>"},
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (read (c.atLimit, c.limits).isValid()) << c.label;
        EXPECT_FALSE (read (c.pastLimit, c.limits).isValid()) << c.label;
    }
}

// JUCE would decode such an attribute into a block of whatever size its text announces.
TEST (XmlReader, Base64NamedAttributesStayText)
{
    const auto tree = read ("<P base64:blob=\"2000000000.abc\"/>");
    ASSERT_TRUE (tree.isValid());
    EXPECT_TRUE (tree.getProperty ("base64:blob").isString());
    EXPECT_EQ (tree.getProperty ("base64:blob").toString(), "2000000000.abc");
    // JUCE's conversion stores the decoded data under the name without its prefix, so that shorter
    // name must be absent.
    EXPECT_FALSE (tree.hasProperty ("blob"));
}

TEST (XmlReader, LeadingNumbersJuceWouldOverflowOnAreReplacedByTheirValue)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* stored;
        const char* expected;
        double value; // what the replaced text reads as
    };

    // Only the leading number is replaced; spaces before it and text after it stay, as in "-inf
    // dB". Too large an exponent gives inf and too small a one gives 0, both with their sign,
    // while a zero mantissa stays 0 whatever its exponent. -6442450944 is three times -2147483648,
    // and the low 32 bits of both magnitudes are 0x80000000, a value whose negation does not fit
    // an int.
    const Case cases[] = {
        {"1e9999999999", "inf", inf},
        {"-1.5E+00000000012345678901 dB", "-inf dB", -inf},
        {"  1e2000000000", "  inf", inf},
        {"1e-9999999999", "0", 0.0},
        {"-0.0e99999999999", "-0", 0.0},
        {".5e-99999999999x", "0x", 0.0},
        {"-2147483648", "-2.147483648e+09", -2147483648.0},
        {"-2147483648.5e2", "-2.1474836485e+11", -214748364850.0},
        {"-6442450944", "-6.442450944e+09", -6442450944.0},
        {"-9223372036854775808", "-9.223372036854776e+18", -9223372036854775808.0},
        {"-2147483648e400", "-inf", -inf},
        {"-2147483648e-400", "-0", 0.0},
    };

    for (const auto& c : cases)
    {
        const auto text = safeNumberText (c.stored);
        EXPECT_EQ (text, juce::String (c.expected)) << c.stored;
        // -0.0 equals 0.0 in this comparison, so the sign of a zero is checked by the text alone.
        EXPECT_EQ (text.getDoubleValue(), c.value) << c.stored;

        // The replacement holds at most one digit before its point, so neither integer reading can overflow.
        EXPECT_LE (std::abs (text.getLargeIntValue()), 9) << c.stored;
        // The reading stops at the point, so "-2.147483648e+09" gives -2 here, although its double
        // value is the full number.
        EXPECT_LE (std::abs (text.getIntValue()), 9) << c.stored;
    }
}

// Every other text, numbers JUCE reads safely among them, stays byte for byte.
TEST (XmlReader, OrdinaryTextsStayAsTheyAre)
{
    // Some of these lie close to replaced numbers: an exponent of 999999999 stays while 2000000000
    // does not, and -2147483647 and -2147483649 stay on either side of -2147483648. In
    // "e9999999999" no digit comes before the e, so there is no leading number to replace.
    // fromUTF8 is needed for the last text, as the plain char constructor of juce::String expects
    // ASCII.
    for (const char* text : {"",
                             "0.0",
                             "100.0",
                             "-0.3",
                             "1e308",
                             "1.0e-300",
                             "1e999999999",
                             "-2147483647",
                             "-2147483649",
                             "2147483648",
                             "-4294967296",
                             "nan",
                             "-inf",
                             "d1,e1",
                             "Init",
                             "e9999999999",
                             ".e99999999999",
                             "-e99999999999",
                             " 12 dB",
                             "\xC3\xA9t\xC3\xA9"})
        EXPECT_EQ (safeNumberText (juce::String::fromUTF8 (text)), juce::String::fromUTF8 (text)) << text;

    // The reader applies the replacement whatever the attribute is called: both value and other
    // are rewritten, while 12.5 stays.
    const auto tree = read ("<PARAM id=\"inGain\" value=\"1e9999999999\" other=\"-2147483648\" keep=\"12.5\"/>");
    EXPECT_EQ (tree.getProperty ("value").toString(), "inf");
    EXPECT_EQ (tree.getProperty ("other").toString(), "-2.147483648e+09");
    EXPECT_EQ (tree.getProperty ("keep").toString(), "12.5");
}

TEST (XmlReader, ReadsOnlyRegularFilesWithinTheLimit)
{
    // The random part of the name keeps apart runs that share the temp folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kolvaray-xml-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto good = folder.getChildFile ("good.kolvaray");
    ASSERT_TRUE (good.replaceWithText ("<PARAMS a=\"1\"/>"));

    XmlReadLimits small;
    // The good file is exactly 15 bytes long and the large one 16, so the first just meets the
    // limit and the second passes it by one.
    small.maxBytes = 15;

    EXPECT_TRUE (readXmlTreeFile (good, small).isValid());

    const auto large = folder.getChildFile ("large.kolvaray");
    ASSERT_TRUE (large.replaceWithText ("<PARAMS a=\"12\"/>"));
    EXPECT_FALSE (readXmlTreeFile (large, small).isValid());

    // A pipe would block the message thread until something writes to it; a folder or a device is no file.
    const auto pipe = folder.getChildFile ("pipe.kolvaray");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Nothing here opens the pipe for writing, so a plain blocking open would hang the test rather
    // than fail it.
    EXPECT_FALSE (readXmlTreeFile (pipe).isValid());

    EXPECT_FALSE (readXmlTreeFile (folder).isValid());
    // The device yields zero bytes without end, so there is no end of file to wait for.
    EXPECT_FALSE (readXmlTreeFile (juce::File ("/dev/zero")).isValid());
    // A missing file gives an invalid tree like any other refusal, so a caller cannot tell the two
    // apart by the result.
    EXPECT_FALSE (readXmlTreeFile (folder.getChildFile ("missing.kolvaray")).isValid());

    folder.deleteRecursively();
}

} // namespace kolvaray
