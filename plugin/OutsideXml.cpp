#include "OutsideXml.h"

#include <cstring>

// The screen walks the text the way juce::XmlDocument does (the same rules for
// white space, comments, processing instructions, tags, quoted values, entities,
// CDATA and closing tags), keeping only a depth counter instead of recursing.
// Wherever the two could read the text differently, the screen refuses, so an
// accepted text is parsed with the same structure and the same depth.

namespace
{
class NestingScreen
{
public:
    explicit NestingScreen (const char* textToScreen)
        : p (textToScreen) {}

    bool run()
    {
        skipSpaceCommentsAndInstructions();

        // A document type would let entities expand into elements.
        if (*p != '<' || p[1] == '!')
            return false;

        return readDocumentElement();
    }

private:
    const char* p;
    int depth = 0;

    static bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isEntityChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
    }

    bool startsWith (const char* prefix) const noexcept
    {
        for (auto* q = p; *prefix != 0; ++q, ++prefix)
            if (*q != *prefix)
                return false;
        return true;
    }

    /** Moves past the next occurrence of the terminator; false when there is none. */
    bool skipPast (const char* terminator) noexcept
    {
        for (; *p != 0; ++p)
        {
            if (startsWith (terminator))
            {
                p += std::strlen (terminator);
                return true;
            }
        }
        return false;
    }

    /** White space, comments and processing instructions, as the parser skips them
        between tokens. False when a comment or instruction is left open. */
    bool skipSpaceCommentsAndInstructions() noexcept
    {
        for (;;)
        {
            while (isSpace (*p))
                ++p;

            if (startsWith ("<!--"))
            {
                p += 4;
                if (! skipPast ("-->"))
                    return false;
                continue;
            }

            if (startsWith ("<?"))
            {
                p += 2;
                if (! skipPast ("?>"))
                    return false;
                continue;
            }

            return true;
        }
    }

    /** An entity reference: '&', 1 to 32 letters, digits or '#', then ';'. The parser
        reads every such reference without stepping over its ';'. */
    bool skipEntity() noexcept
    {
        ++p;
        int length = 0;

        for (; *p != ';'; ++p, ++length)
            if (length >= 32 || ! isEntityChar (*p))
                return false;

        ++p;
        return length > 0;
    }

    bool skipQuotedValue() noexcept
    {
        const auto quote = *p++;

        while (*p != quote)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (! skipEntity())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
        return true;
    }

    /** At '<': reads the tag. Returns false when refused; sets opened when the
        element stays open for children. */
    bool readStartTag (bool& opened)
    {
        ++p;

        if (! isNameChar (*p))
        {
            if (! skipSpaceCommentsAndInstructions() || ! isNameChar (*p))
                return false;
        }

        while (isNameChar (*p))
            ++p;

        if (++depth > maxXmlNestingDepth)
            return false;

        for (;;)
        {
            if (! skipSpaceCommentsAndInstructions())
                return false;

            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                --depth;
                opened = false;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                opened = true;
                return true;
            }

            if (! isNameChar (*p))
                return false;

            while (isNameChar (*p))
                ++p;

            if (! skipSpaceCommentsAndInstructions() || *p != '=')
                return false;

            ++p;

            if (! skipSpaceCommentsAndInstructions() || (*p != '"' && *p != '\''))
                return false;

            if (! skipQuotedValue())
                return false;
        }
    }

    bool skipText() noexcept
    {
        for (;;)
        {
            if (*p == 0)
                return false;

            if (*p == '<')
            {
                if (! startsWith ("<!--"))
                    return true;

                p += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (*p == '&')
            {
                if (! skipEntity())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

    bool readDocumentElement()
    {
        bool opened = false;

        if (! readStartTag (opened))
            return false;

        // Everything after the document element is ignored by the parser.
        while (depth > 0)
        {
            const auto* beforeSpace = p;

            if (! skipSpaceCommentsAndInstructions() || *p == 0)
                return false;

            if (*p != '<')
            {
                p = beforeSpace;
                if (! skipText())
                    return false;
                continue;
            }

            if (p[1] == '/')
            {
                // The parser skips to the next '>'; without one, every open element ends here.
                if (! skipPast (">"))
                    return true;
                --depth;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (! readStartTag (opened))
            {
                return false;
            }
        }

        return true;
    }
};

/** True when every multi-byte sequence is complete. The parser steps over a
    lead byte's whole sequence whatever follows it, so a broken one would hide
    a quote or a '<' from a screen that reads byte by byte. Text that JUCE
    itself writes is plain ASCII (it escapes everything else). */
bool isWellFormedUtf8 (const char* text) noexcept
{
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
    {
        const auto lead = *p++;
        int following = 0;

        if (lead >= 0xf8 || (lead >= 0x80 && lead < 0xc0))
            return false;

        if (lead >= 0xf0)
            following = 3;
        else if (lead >= 0xe0)
            following = 2;
        else if (lead >= 0xc0)
            following = 1;

        for (; following > 0; --following, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}
} // namespace

bool isAcceptableXmlText (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return isWellFormedUtf8 (utf8) && NestingScreen (utf8).run();
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (! isAcceptableXmlText (text))
        return {};

    return juce::parseXML (text);
}
