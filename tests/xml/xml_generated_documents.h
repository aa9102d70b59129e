/*
 * Builds random but reproducible XML. One seeded mt19937 drives every choice through Pick and
 * Chance, so the same seed and the same order of calls give the same text. Name, Text,
 * AttributeValue and StartTagBody make the pieces. Element writes an element with mixed content
 * and recurses for its children, sharing a budget counter by reference that limits how many
 * elements one document gets. Document puts one root element between an optional declaration and
 * optional comments. ShapedDocument instead repeats one fixed pattern per shape inside a ROOT
 * element until a byte target is passed.
 */
#pragma once
// Well-formed documents made up for tests and benchmarks, in UTF-8 (u8 literals, whatever the
// execution character set), without a document type declaration. Deterministic for a given
// seed. Only the references every XML reader knows (the five predefined names and numbers).
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace xmlgen {

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // count must be positive. The remainder gives 0 to count-1 with a slight bias, which does not
    // matter here.
    int Pick(int count) { return static_cast<int>(random_() % static_cast<std::uint32_t>(count)); }
    // For example, Chance(30) is true for the 30 values 0–29 of Pick(100).
    bool Chance(int percent) { return Pick(100) < percent; }

    std::string Name()
    {
        // No name contains a space or a newline, which Element relies on when it cuts the name off
        // the start tag.
        static const char* const names[] = {"a", "b", "item", "x-y", "_n", "ns:tag", "v.1", u8"中文", u8"名称",
                                            "version", "Version", "page"};
        return names[Pick(sizeof names / sizeof names[0])];
    }

    // Text without markup; whitespace-only only when `allowBlank`.
    std::string Text(int pieces, bool allowBlank = false)
    {
        // Raw ">" and quotes are legal in text. "<" and "&" appear only inside the escaped
        // references, so the text never holds markup.
        static const char* const parts[] = {"word", " ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#20013;",
                                            "&#x41;", u8"文字", "\n", "\t", "3.53", "a=b", ">", "'", "\""};
        std::string text;
        for (int i = 0; i < pieces; ++i) {
            text += parts[Pick(sizeof parts / sizeof parts[0])];
        }
        // When every piece is whitespace, for example " " then "\n", an "x" is appended so that
        // the text is not blank.
        if (!allowBlank && text.find_first_not_of(" \t\r\n") == std::string::npos) {
            text += "x";
        }
        return text;
    }

    std::string AttributeValue(char quote)
    {
        static const char* const parts[] = {"v", " ", "&amp;", "&lt;", "&#x4E2D;", u8"值", ">", "/", "=", "&quot;"};
        std::string value;
        // Zero to four pieces, so a value may consist of nothing but the trailing quote.
        for (int i = Pick(5); i > 0; --i) {
            value += parts[Pick(sizeof parts / sizeof parts[0])];
        }
        // Whichever quote is not the delimiter is appended: a '"'-quoted value ends in "'". The
        // delimiter itself never appears raw, since the only quote among the parts is the &quot;
        // reference.
        value += quote == '"' ? "'" : "\"";  // the other quote is plain text
        return value;
    }

    std::string StartTagBody(int attributes)
    {
        static const char* const names[] = {"id", "name", "v", "x:y", u8"属性", "href"};
        std::string tag = Name();
        // Names are taken in order and capped at six, so no tag ever repeats an attribute name.
        for (int i = 0; i < attributes && i < 6; ++i) {
            const char quote = Chance(50) ? '"' : '\'';
            // Newline-and-indent separators and spaces around "=" exercise the readers' whitespace
            // handling in tags.
            tag += Chance(20) ? "\n  " : " ";
            tag += names[i];
            tag += Chance(20) ? " = " : "=";
            tag += quote + AttributeValue(quote) + quote;
        }
        return tag;
    }

    // A random element with up to `depth` levels below it.
    void Element(std::string& out, int depth, int& budget)
    {
        // This element is counted before any child can be written.
        --budget;
        const std::string tag = StartTagBody(Pick(4));
        // With no attributes, find_first_of returns npos and substr keeps the whole tag as the
        // name.
        const std::string name = tag.substr(0, tag.find_first_of(" \n"));
        // One time in five the element is empty: "/>" or " />", with no content and no end tag.
        if (Chance(20)) {
            out += "<" + tag + (Chance(50) ? "/>" : " />");
            return;
        }
        out += "<" + tag + ">";
        const int pieces = Pick(5);
        for (int i = 0; i < pieces; ++i) {
            // Values 0 and 1 try a child element. When depth or budget rules that out, they fall
            // through to a text that may be blank. Value 6 goes to the default case, which gives
            // non-blank text.
            switch (Pick(7)) {
            case 0:
            case 1:
                // Because budget is shared, the whole document gets at most max(1, elements)
                // elements. With elements 1, the root leaves the budget at 0, so it gets no
                // children.
                if (depth > 0 && budget > 0) {
                    Element(out, depth - 1, budget);
                    break;
                }
                [[fallthrough]];
            case 2:
                out += Text(1 + Pick(4), true);
                break;
            case 3:
                out += "<!-- note " + std::to_string(Pick(100)) + " -->";
                break;
            case 4:
                out += "<?pi data?>";
                break;
            case 5:
                out += "<![CDATA[cdata <&> " + Text(1 + Pick(2)) + "]]>";
                break;
            default:
                out += Text(1 + Pick(3));
                break;
            }
        }
        // One end tag in ten has a space before ">".
        out += "</" + name + (Chance(10) ? " >" : ">");
    }

    std::string Document(int elements, int depth)
    {
        std::string out;
        if (Chance(50)) {
            out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        }
        if (Chance(30)) {
            out += "<!-- before -->\n";
        }
        // The root uses the first unit of the budget; the rest is spread over its descendants in
        // document order.
        int budget = elements;
        Element(out, depth, budget);
        if (Chance(30)) {
            out += "\n<!-- after -->";
        }
        return out;
    }

private:
    std::mt19937 random_;
};

// Document shapes for the benchmarks, each about `bytes` long.
enum class Shape { ConfigLike, DeepNesting, AttributeHeavy, TextHeavy };

inline std::string ShapedDocument(Shape shape, std::size_t bytes, std::uint32_t seed = 1)
{
    Generator g(seed);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>\n";
    int serial = 0;
    // The size is checked before each block, so the result overshoots `bytes` by up to one block
    // plus "</ROOT>\n".
    while (out.size() < bytes) {
        ++serial;
        switch (shape) {
        case Shape::ConfigLike:
            out += "<version>3." + std::to_string(serial % 100) + "</version>\n<message>" + g.Text(12) +
                   "</message>\n<softpage>http://example.invalid/p" + std::to_string(serial) +
                   ".html?a=1&amp;b=2</softpage>\n<wopenflag>on</wopenflag>\n<wopen><p1>http://example.invalid/1"
                   "</p1><p2>http://example.invalid/2</p2></wopen>\n";
            break;
        case Shape::DeepNesting: {
            // The nesting depth is 20 to 79. Names cycle through d0–d9, so open elements share
            // names at different levels.
            const int depth = 20 + g.Pick(60);
            for (int i = 0; i < depth; ++i) {
                out += "<d" + std::to_string(i % 10) + ">";
            }
            out += g.Text(3);
            // Counts down from depth-1 to 0, closing the tags in exactly the reverse order of
            // opening.
            for (int i = depth; i-- > 0;) {
                out += "</d" + std::to_string(i % 10) + ">";
            }
            out += "\n";
            break;
        }
        case Shape::AttributeHeavy:
            // StartTagBody(6) uses all six attribute names. The extra k<serial> attribute cannot
            // clash with any of them.
            out += "<" + g.StartTagBody(6) + " k" + std::to_string(serial) + "=\"" + std::to_string(serial) + "\"/>\n";
            break;
        case Shape::TextHeavy:
            out += "<p>" + g.Text(200) + "</p>\n";
            break;
        }
    }
    out += "</ROOT>\n";
    return out;
}

}  // namespace xmlgen
