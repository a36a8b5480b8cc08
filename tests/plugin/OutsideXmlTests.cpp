/*
 * Tries a screen for XML text on a table of inputs, each with the verdict expected of it. Accepted
 * rows go on to JUCE's parser, and the resulting tree is measured to hold the screen's count of
 * levels against what the parser builds. A second test covers the function that returns a parsed
 * element, or null when the nesting is too deep.
 */
#include "OutsideXml.h"

#include <gtest/gtest.h>

namespace
{
// The inner text lands at the deepest level: depth 2 with "x" gives <a><a>x</a></a>. The result is
// well formed only if inner is.
juce::String nested (int depth, const juce::String& inner = {})
{
    return juce::String::repeatedString ("<a>", depth) + inner + juce::String::repeatedString ("</a>", depth);
}

// Counts the element itself, so a leaf gives 1 and <r><p/></r> gives 2. JUCE keeps text as child
// nodes, so text inside an element counts as a level too. It recurses once per level and needs a
// tree of bounded depth.
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}

struct ScreenCase
{
    // Printed when a row fails; the rows share one loop, so nothing else tells them apart.
    const char* description;
    juce::String text;
    bool accepted;
};

TEST (OutsideXml, ScreensNestingAndDocumentTypes)
{
    // Made by JUCE's own writer, so the screen meets the escaping that toString really produces
    // for an ampersand, angle brackets and quotes.
    const auto ownPreset = []
    {
        juce::XmlElement root ("VESPERIN_STATE");
        root.setAttribute ("schemaVersion", 1);
        root.setAttribute ("presetName", "A & <b> \"c\"");
        for (int i = 0; i < 16; ++i)
            root.createNewChildElement ("PARAM")->setAttribute ("value", i);
        return root.toString();
    }();

    const std::vector<ScreenCase> cases {
        { "own preset text", ownPreset, true },
        { "16 levels", nested (16), true },
        { "17 levels", nested (17), false },
        { "5000 levels", nested (5000), false },
        { "unclosed deep nesting", juce::String::repeatedString ("<a>", 40000), false },
        { "self-closing leaves", "<r><p a='1'/><p b=\"2\" /></r>", true },
        { "declaration, comments and instructions first", "<?xml version=\"1.0\"?>\r\n<!-- c --><?pi x?>\n<r/>", true },
        { "nesting inside a comment", "<r><!--" + nested (50) + "--></r>", true },
        { "nesting inside a value", "<r v=\"" + nested (50).replace ("<", "&lt;") + "\" w='" + nested (50) + "'/>", true },
        { "nesting inside CDATA", "<r><![CDATA[" + nested (50) + "]]></r>", true },
        { "text and entities", "<r>a &amp; b &#60; &#x3C; &unknown;<p/>tail</r>", true },
        { "what follows the document element", "<r/>" + juce::String::repeatedString ("<a>", 100), true },
        { "closing tag without its end", "<r><p/></r", true },
        { "a comment in a tag hides no quote", "<r <!-- \" --> >" + nested (20) + "\"</r>", false },
        { "an entity that runs past its quote", "<r x=\"&z\" q='; y=\">" + nested (20) + "'></r>", false },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false },
        // JUCE's parser overflows its stack on this one even when reading a string.
        { "self-nesting entity", "<!DOCTYPE r [<!ELEMENT a b c d e f g h i j k l m n o p> <!ENTITY e \"<q>&e;</q>\">]><r>&e;</r>", false },
        { "external document type", "<!DOCTYPE r SYSTEM \"/dev/zero\"><r/>", false },
        { "document type after a comment", "<!-- x --><!DOCTYPE r><r/>", false },
        { "empty", "", false },
        { "text before the element", "abc<r/>", false },
        { "unterminated comment", "<r><!-- </r>", false },
        { "unterminated value", "<r a=\"1/>", false },
        { "unquoted value", "<r a=1/>", false },
        { "no closing tag", "<r><p/>", false },
        { "unterminated CDATA", "<r><![CDATA[ x</r>", false },
        { "stray character in a tag", "<r !/>", false },
        { "ampersand without a reference", "<r a=\"x & y\"/>", false },
        { "well-formed non-ASCII text", juce::String::fromUTF8 ("<r a=\"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9\">\xc3\xa9<p/></r>"), true },
        // The parser steps over a lead byte's whole sequence, here the closing
        // quote, and would then read the nesting that the screen sees as a value.
        { "a broken multi-byte sequence hides a quote", juce::String::fromUTF8 (("<r a=\"\xe1\"b='\" >" + nested (20).toStdString() + "'></r>").c_str()), false },
        { "a lone continuation byte", juce::String::fromUTF8 ("<r a=\"\x80\"/>"), false },
        { "a sequence cut short at the end", juce::String::fromUTF8 ("<r/>\xf0\x9f"), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isAcceptableXmlText (c.text), c.accepted) << c.description;

        // What passes is parsed by JUCE no deeper than the limit.
        if (c.accepted)
        {
            // Rejected texts stay away from the parser, which recurses per level. Acceptance does
            // not promise a parse, so an accepted row that yields null is passed over.
            if (auto xml = juce::parseXML (c.text))
            {
                EXPECT_LE (depthOf (*xml), maxXmlNestingDepth) << c.description;
            }
        }
    }
}

TEST (OutsideXml, ParsesAcceptedTextAsAString)
{
    const auto xml = parseOutsideXml ("<r a=\"1\"><p/></r>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("a"), 1);
    // One level more than the deepest nesting accepted in the table above. The text is well
    // formed, so null can only come from the limit.
    EXPECT_EQ (parseOutsideXml (nested (17)), nullptr);
}
} // namespace
