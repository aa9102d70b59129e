#pragma once
// An XML document held as one text in memory (ANSI code page bytes), parsed into an index of
// element records, with a three-level position (parent, current element, current child) to
// move through the elements and read their texts. Parsing never stops at an error: it writes
// an error record, repairs the tree and goes on; LoadFromString tells whether the document
// was well-formed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/code_page.h"
#include "xml/element_index.h"
#include "xml/xml_tokenizer.h"

class CXmlDoc {
public:
    // Bits of the document flags.
    static constexpr int kCompareNoCase = 8;       // tag names compare ignoring ASCII case
    static constexpr int kReadFileMode = 0x10;     // streaming modes: this class has none, and
    static constexpr int kWriteFileMode = 0x20;    // refuses to parse while one is set

    // Once the error records reach this many characters, further records are dropped.
    static constexpr std::size_t kResultLimit = 1000;

    explicit CXmlDoc(const CodePageService& codePage = SystemAnsiCodePage());
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // Replaces the text (null: the empty document) and parses it. True when well-formed.
    bool LoadFromString(const char* text);
    bool LoadFromString(std::string_view text);

    // Next sibling at the current level with that tag name (null or "": any element).
    bool FindNextElement(const char* name = nullptr);
    // Next child of the current element with that tag name (null or "": any element).
    bool FindNextChild(const char* name = nullptr);
    bool EnterElement();
    bool LeaveElement();
    // Decoded text of the current element; empty when it has child elements.
    std::string ElementText() const;

    std::string_view Doc() const { return std::string_view(m_doc.get(), m_docLength); }
    const std::string& Result() const { return m_result; }
    int PosParent() const { return m_posParent; }
    int Pos() const { return m_pos; }
    int PosChild() const { return m_posChild; }
    int PosFree() const { return m_posFree; }
    int NodeType() const { return m_nodeType; }
    int NodeOffset() const { return m_nodeOffset; }
    int NodeLength() const { return m_nodeLength; }
    int DocFlags() const { return m_docFlags; }
    void SetDocFlags(int flags) { m_docFlags = flags; }
    // Records 0 (the virtual document node) to PosFree() - 1.
    const ElemRecord& Element(int index) const { return m_elemIndex[index]; }
    const ElementIndex& Index() const { return m_elemIndex; }
    bool IsWellFormed() const;

private:
    struct OpenTag {
        int nameOffset;
        int nameLength;
        int index;
    };

    void Parse();
    int BuildTree();
    void ParseFailed();
    bool StartElement(const XmlToken& token, int parent, std::vector<OpenTag>& open);
    void EndElement(const XmlToken& token, std::vector<OpenTag>& open);
    std::string_view OpenName(const OpenTag& tag) const;
    void ForgetOpenName(const OpenTag& tag);
    void CloseElement(int index, const XmlToken& endTag);
    void UnendOpenElements(std::vector<OpenTag>& open, std::size_t keep, int offset2);
    void MarkContentError(int current);
    void FixLevels();
    int NewRecord();
    void LinkLastChild(int index, int parent);
    bool NameMatches(int index, const char* name) const;
    int FindSibling(int from, const char* name) const;
    void SetPosition(int parent, int current, int child);
    void AddErrorRecord(const char* name, const char* textAttribute = nullptr, std::string_view text = {},
                        const char* numberAttribute = nullptr, std::int64_t number = 0, std::int64_t offset2 = -1);

    const CodePageService& m_codePage;
    std::unique_ptr<char[]> m_doc;  // exactly the text's bytes, no terminator
    int m_docLength = 0;
    std::string m_result;
    int m_posParent = 0;
    int m_pos = 0;
    int m_posChild = 0;
    int m_posFree = 1;
    int m_posDeleted = 0;
    int m_nodeType = 0;
    int m_nodeOffset = 0;
    int m_nodeLength = 0;
    int m_docFlags = 0;
    bool m_levelsMoved = false;  // a repair moved elements up: levels are set anew at the end
    std::vector<OpenTag> m_openTags;  // the open-tag stack of the parse, kept for the next one
    // Open elements by name, kept only once an end tag did not close the innermost element:
    // a lone end tag is then known without walking the whole stack.
    std::unordered_map<std::string_view, int> m_openNames;
    bool m_openNamesKept = false;
    ElementIndex m_elemIndex;
};
