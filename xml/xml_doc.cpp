/*
 * Loads a text into one owned block, indexes its elements in a single forward pass, and then moves
 * through that index. LoadFromString copies the text and calls Parse. Its BuildTree reads tokens
 * from NextXmlToken and keeps a stack of open tags; it adds records through NewRecord and
 * LinkLastChild, closes them on matching end tags, and turns those left open into empty elements.
 * Problems are written as small XML elements into m_result, and most also mark record 0
 * ill-formed. Navigation holds a parent, a current and a child record, reset together by
 * SetPosition and moved by the Find, Enter and Leave methods; ElementText decodes the current
 * element's text.
 */
#include "xml/xml_doc.h"

#include <climits>
#include <cstring>
#include <new>

#include "xml/xml_entities.h"

namespace {

// Longest text the 32-bit offsets of the index can address.
constexpr std::size_t kMaxDocumentLength = INT_MAX - 1;

// Escapes the five characters that matter in a quoted attribute value, for the text attribute of
// an error record.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
}

// Folds only A to Z, so bytes of multibyte characters are never changed.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes that end a tag name when names are compared.
bool EndsCandidateName(char c)
{
    switch (c) {
    case '!': case '"': case '\'': case '/': case ';': case '<': case '=': case '>': case '?': case '\\':
        return true;
    default:
        return IsXmlWhitespace(c);
    }
}

// Where a wanted name ends: at its end, or at a blank, slash, equals sign or square bracket.
bool EndsWantedName(char c)
{
    // The wanted name must end where the element's name ended: an element named row matches a
    // wanted "row", "row/x" or "row[2]", but not "rows".
    return c == '\0' || c == ' ' || c == '/' || c == '=' || c == '[';
}

}  // namespace

// A zero-length block keeps the document pointer non-null before the first load.
CXmlDoc::CXmlDoc(const CodePageService& codePage) : m_codePage(codePage), m_doc(new char[0]) {}

bool CXmlDoc::LoadFromString(const char* text)
{
    // A null pointer loads as the empty text.
    return LoadFromString(text != nullptr ? std::string_view(text) : std::string_view());
}

bool CXmlDoc::LoadFromString(std::string_view text)
{
    // Refused while a file mode is set; the document stays as it was.
    if ((m_docFlags & (kReadFileMode | kWriteFileMode)) != 0) {
        return false;
    }
    // A text past the offsets' reach is loaded as the empty text with one error record, so the
    // call returns false.
    const bool tooLong = text.size() > kMaxDocumentLength;
    if (tooLong) {
        text = std::string_view();
    }
    try {
        // The text gets a block of exactly its size; a block of that size is used again. The
        // text may be the document's own (copied before the old block goes).
        if (text.size() != static_cast<std::size_t>(m_docLength)) {
            // On failure the old block and length stay, and the catch below drops the index.
            std::unique_ptr<char[]> block(new (std::nothrow) char[text.size()]);
            if (!block) {
                throw std::bad_alloc();
            }
            if (!text.empty()) {
                std::memcpy(block.get(), text.data(), text.size());
            }
            m_doc = std::move(block);
            m_docLength = static_cast<int>(text.size());
        } else if (!text.empty()) {
            // memmove is used because source and block may overlap.
            std::memmove(m_doc.get(), text.data(), text.size());
        }
        m_result.clear();
        // An empty text gives up the index; Parse then reserves a small one again (0 / 64 + 8 = 8
        // records).
        if (text.empty()) {
            m_elemIndex.Release();
        }
        if (tooLong) {
            AddErrorRecord("document_too_long");
        }
        Parse();
    } catch (const std::bad_alloc&) {
        ParseFailed();
    }
    // Judged from the index alone, so an empty, refused or failed text answers false.
    return IsWellFormed();
}

// Memory ran out: no index is left, so every navigation fails and the document is refused.
void CXmlDoc::ParseFailed()
{
    // m_posFree of 1 means no element exists, which IsWellFormed and FindNextElement both test.
    m_elemIndex.Release();
    m_posFree = 1;
    SetPosition(0, 0, 0);
}

void CXmlDoc::Parse()
{
    SetPosition(0, 0, 0);
    m_posFree = 1;
    m_posDeleted = 0;
    m_levelsMoved = false;
    // Reserves one record per 64 bytes plus 8: a 6400-byte text starts with 108, and NewRecord
    // grows the index past that.
    if (!m_elemIndex.Reserve(m_docLength / 64 + 8)) {
        ParseFailed();
        return;
    }
    // Record 0 stands for the whole document and is the parent of the top-level elements.
    m_elemIndex[0] = ElemRecord{};
    if (m_docLength == 0) {
        return;
    }
    const int first = BuildTree();
    ElemRecord& document = m_elemIndex[0];
    document.length = m_docLength;
    // Neither case sets the ill-formed flag; they are only reported here, and IsWellFormed tests
    // the same conditions itself.
    if (first == 0) {
        AddErrorRecord("no_root_element");
    } else {
        document.firstChild = first;
        if (m_elemIndex[first].next != 0) {
            AddErrorRecord("root_has_sibling");
        }
    }
    SetPosition(0, 0, 0);
}

int CXmlDoc::BuildTree()
{
    std::vector<OpenTag>& open = m_openTags;
    open.clear();
    open.reserve(7);
    // Counts of open names are built only when an end tag first fails to close the innermost
    // element.
    m_openNames.clear();
    m_openNamesKept = false;
    int pos = 0;
    const char* text = m_doc.get();
    for (;;) {
        // Text makes no records: skip it straight to the next "<".
        if (pos < m_docLength && text[pos] != '<') {
            // With no further "<", the trailing text ends the walk.
            const void* next = std::memchr(text + pos, '<', static_cast<std::size_t>(m_docLength - pos));
            if (next == nullptr) {
                break;
            }
            pos = static_cast<int>(static_cast<const char*>(next) - text);
        }
        const XmlToken token = NextXmlToken(text, m_docLength, pos);
        if (token.type == XmlNode::kEndOfDocument) {
            break;
        }
        pos = token.start + token.length;
        // The innermost open element, or record 0 at top level, owns whatever the token brings.
        const int current = open.empty() ? 0 : open.back().index;
        if (token.type == XmlNode::kElement) {
            // Returns false only when the index cannot grow; everything after that point stays
            // unindexed.
            if (!StartElement(token, current, open)) {
                break;
            }
        } else if (token.type == XmlNode::kEndTag) {
            EndElement(token, open);
        } else if (token.type == XmlNode::kError) {
            MarkContentError(current);
            // Other kinds of token make no record. The type attribute appears only for an
            // unterminated construct.
            AddErrorRecord(token.error, token.unterminatedType ? "type" : nullptr,
                           token.unterminatedType ? token.unterminatedType : "", "offset", token.errorOffset);
        }
    }
    // Elements still open at the end of the text become empty elements, with offset2 at the text's
    // length.
    UnendOpenElements(open, 0, m_docLength);
    if (m_levelsMoved) {
        FixLevels();
    }
    // Record 1 comes from the first start tag, made while nothing was open, so it is the first
    // top-level element whenever any element exists.
    return m_posFree > 1 ? 1 : 0;  // elements are numbered in the order of their start tags
}

// False when the index cannot grow: the rest of the text stays unindexed.
bool CXmlDoc::StartElement(const XmlToken& token, int parent, std::vector<OpenTag>& open)
{
    // A tag the record fields cannot describe is refused rather than stored cut.
    if (token.length > kMaxStartTagLength) {
        // The tag is skipped but parsing goes on. Its content joins the enclosing element, and its
        // end tag will later count as lone.
        MarkContentError(parent);
        AddErrorRecord("tag_too_long", "type", "start_tag", "offset", token.start);
        return true;
    }
    // The new element's level is open.size() + 1, which must fit the 16-bit level field.
    if (open.size() + 1 > static_cast<std::size_t>(kMaxElementLevel)) {
        MarkContentError(parent);
        AddErrorRecord("nesting_too_deep", nullptr, {}, "offset", token.start);
        return true;
    }
    const int index = NewRecord();
    if (index == 0) {
        MarkContentError(parent);
        AddErrorRecord("out_of_memory", nullptr, {}, "offset", token.start);
        return false;
    }
    // Linked before the fields are set. LinkLastChild may set kFirstChild, which is why the level
    // is OR-ed in below.
    LinkLastChild(index, parent);
    ElemRecord& element = m_elemIndex[index];
    element.start = token.start;
    element.length = token.length;
    // Until an end tag closes it, the element spans only its start tag and has an end-tag length
    // of 0.
    element.tagLengths = static_cast<std::uint32_t>(token.length);
    element.flags |= static_cast<std::uint32_t>(open.size() + 1);
    // An empty-element tag is complete as it is and never goes on the stack.
    if (!token.empty) {
        open.push_back(OpenTag{token.start + 1, token.nameLength, index});
        // Once the name counts exist, every push and pop keeps them in step.
        if (m_openNamesKept) {
            ++m_openNames[OpenName(open.back())];
        }
    }
    return true;
}

void CXmlDoc::EndElement(const XmlToken& token, std::vector<OpenTag>& open)
{
    const int current = open.empty() ? 0 : open.back().index;
    // The 10-bit field cannot hold this length, so the end tag is ignored and the innermost
    // element stays open.
    if (token.length > kMaxEndTagLength) {
        MarkContentError(current);
        AddErrorRecord("tag_too_long", "type", "end_tag", "offset", token.start);
        return;
    }
    const std::string_view name(m_doc.get() + token.start + 2, static_cast<std::size_t>(token.nameLength));
    if (!open.empty() && OpenName(open.back()) == name) {
        ForgetOpenName(open.back());
        CloseElement(open.back().index, token);
        open.pop_back();
        return;
    }
    // Not the innermost: the open elements by name tell at once whether any outer one matches,
    // so that many lone end tags under many open elements cost no more than the text.
    if (!m_openNamesKept) {
        // Built from the whole stack once; StartElement and ForgetOpenName keep it current
        // afterwards.
        m_openNamesKept = true;
        for (const OpenTag& tag : open) {
            ++m_openNames[OpenName(tag)];
        }
    }
    // A name that no open element carries is known to be lone without walking the stack.
    if (m_openNames.find(name) != m_openNames.end()) {
        for (std::size_t k = open.size(); k-- > 0;) {
            if (OpenName(open[k]) == name) {
                // Example: in "<a><b></a>" the end tag matches a. Then b, inside it, is unended
                // with offset2 at the "/", and a closes.
                UnendOpenElements(open, k + 1, token.start + 1);  // offset of the "/"
                ForgetOpenName(open.back());
                CloseElement(open.back().index, token);
                open.pop_back();
                return;
            }
        }
    }
    // Nothing open matches, so the tag is dropped and reported with its name.
    MarkContentError(current);
    AddErrorRecord("lone_end_tag", "tagname", name, "offset", token.start);
}

std::string_view CXmlDoc::OpenName(const OpenTag& tag) const
{
    return std::string_view(m_doc.get() + tag.nameOffset, static_cast<std::size_t>(tag.nameLength));
}

void CXmlDoc::ForgetOpenName(const OpenTag& tag)
{
    if (m_openNamesKept) {
        const auto entry = m_openNames.find(OpenName(tag));
        // An entry is erased when its count reaches zero, so find() in EndElement sees only names
        // still open.
        if (entry != m_openNames.end() && --entry->second == 0) {
            m_openNames.erase(entry);
        }
    }
}

void CXmlDoc::CloseElement(int index, const XmlToken& endTag)
{
    ElemRecord& element = m_elemIndex[index];
    // Example: a start tag at 10 and an end tag at 20 of length 4 give a length of 14.
    element.length = endTag.start + endTag.length - element.start;
    // Keeps the start-tag bits and puts the end-tag length, checked against 0x3FF by EndElement,
    // in the top 10 bits.
    element.tagLengths = (element.tagLengths & kMaxStartTagLength) | (static_cast<std::uint32_t>(endTag.length) << 22);
}

// The open elements from `keep` inward never got an end tag. Each becomes an empty element and
// its children follow it as siblings. Done for all of them at once: every moved element is
// relinked once, whatever the depth, and levels are set anew after the parse.
void CXmlDoc::UnendOpenElements(std::vector<OpenTag>& open, std::size_t keep, int offset2)
{
    if (keep >= open.size()) {
        return;
    }
    const int outer = open[keep].index;
    // The parent of the outermost unended element receives every child that moves.
    const int parent = m_elemIndex[outer].parent;
    bool contentError = false;
    m_elemIndex[0].flags |= ElemFlag::kIllFormed;
    // Works from inner to outer. Each element reports, loses its end-tag length and content-error
    // flag, and shrinks to its start tag. Its content errors pass to the new parent below, since
    // the content now sits there.
    for (std::size_t k = open.size(); k-- > keep;) {
        ElemRecord& element = m_elemIndex[open[k].index];
        AddErrorRecord("unended_start_tag", "tagname", OpenName(open[k]), "offset", element.start, offset2);
        ForgetOpenName(open[k]);
        contentError = contentError || (element.flags & ElemFlag::kContentError) != 0;
        element.flags = (element.flags & ~ElemFlag::kContentError) | ElemFlag::kUnended;
        element.tagLengths &= kMaxStartTagLength;
        element.length = static_cast<int>(element.tagLengths);
    }
    // Each open element is the last child of the one before it, so the children lists simply
    // join up behind the outermost one.
    int tail = outer;
    // Example: a is open with children b and c, and c is open with child d. The siblings become a,
    // b, c, d under a's parent, each list hung after the last tail.
    for (std::size_t k = keep; k < open.size(); ++k) {
        ElemRecord& element = m_elemIndex[open[k].index];
        int child = element.firstChild;
        if (child == 0) {
            continue;
        }
        element.firstChild = 0;
        m_elemIndex[tail].next = child;
        m_elemIndex[child].prev = tail;
        for (; child != 0; child = m_elemIndex[child].next) {
            ElemRecord& moved = m_elemIndex[child];
            moved.parent = parent;
            // Moved elements no longer start a list, and their levels stay stale until FixLevels
            // runs.
            moved.flags &= ~ElemFlag::kFirstChild;
            tail = child;
        }
        m_levelsMoved = true;
    }
    m_elemIndex[tail].next = 0;
    // The first child's prev must hold the last sibling, which is now the final moved element.
    m_elemIndex[m_elemIndex[parent].firstChild].prev = tail;
    if (contentError) {
        m_elemIndex[parent].flags |= ElemFlag::kContentError;
    }
    open.resize(keep);
}

void CXmlDoc::MarkContentError(int current)
{
    // The flag on record 0 makes IsWellFormed refuse the document.
    m_elemIndex[0].flags |= ElemFlag::kIllFormed;
    m_elemIndex[current].flags |= ElemFlag::kContentError;
}

// Level = parent's level + 1 throughout, in one walk without recursion.
void CXmlDoc::FixLevels()
{
    // Walks in pre-order by parent links, so a parent's level is set before its children are
    // reached. Record 0 has level 0, so top-level elements get 1.
    int index = m_elemIndex[0].firstChild;
    while (index != 0) {
        ElemRecord& element = m_elemIndex[index];
        const std::uint32_t level = (m_elemIndex[element.parent].flags & ElemFlag::kLevelMask) + 1;
        element.flags = (element.flags & ~ElemFlag::kLevelMask) | level;
        if (element.firstChild != 0) {
            index = element.firstChild;
            continue;
        }
        // With no child, climbs until an element has a next sibling; reaching record 0 ends the
        // walk.
        while (index != 0 && m_elemIndex[index].next == 0) {
            index = m_elemIndex[index].parent;
        }
        if (index != 0) {
            index = m_elemIndex[index].next;
        }
    }
}

int CXmlDoc::NewRecord()
{
    // Grows by about half when full. Index 0 is never handed out as a new record, since m_posFree
    // starts at 1.
    if (m_posFree >= m_elemIndex.Capacity() && !m_elemIndex.Grow(m_posFree)) {
        return 0;
    }
    const int index = m_posFree++;
    m_elemIndex[index] = ElemRecord{};
    return index;
}

void CXmlDoc::LinkLastChild(int index, int parent)
{
    ElemRecord& element = m_elemIndex[index];
    ElemRecord& owner = m_elemIndex[parent];
    element.parent = parent;
    if (owner.firstChild == 0) {
        owner.firstChild = index;
        // A first child's prev points at itself as the last sibling so far.
        element.prev = index;
        element.flags |= ElemFlag::kFirstChild;
    } else {
        ElemRecord& first = m_elemIndex[owner.firstChild];
        // The last sibling is found through the first child's prev, so appending costs no walk.
        const int last = first.prev;
        m_elemIndex[last].next = index;
        element.prev = last;
        first.prev = index;
    }
}

bool CXmlDoc::IsWellFormed() const
{
    // Covers the case of no element at all, or an index released after a failure.
    if (m_posFree <= 1 || m_elemIndex.Capacity() == 0) {
        return false;
    }
    const ElemRecord& document = m_elemIndex[0];
    return (document.flags & ElemFlag::kIllFormed) == 0 && document.firstChild != 0 &&
           m_elemIndex[document.firstChild].next == 0;
}

bool CXmlDoc::NameMatches(int index, const char* name) const
{
    // A null or empty name matches any element.
    if (name == nullptr || name[0] == '\0') {
        return true;
    }
    const ElemRecord& element = m_elemIndex[index];
    const char* text = m_doc.get();
    int i = element.start + 1;
    const int end = element.start + element.StartTagLength();
    // Blanks after the "<" are skipped before the name.
    while (i < end && IsXmlWhitespace(text[i])) {
        ++i;
    }
    bool noCase = (m_docFlags & kCompareNoCase) != 0;
    int k = 0;
    for (; i < end && !EndsCandidateName(text[i]); ++i, ++k) {
        const char c = text[i];
        const char wanted = name[k];
        // The element's name is longer than the wanted one.
        if (wanted == '\0') {
            return false;
        }
        // Without kCompareNoCase the bytes must be equal; with it, ASCII letters also match across
        // case.
        if (c != wanted && !(noCase && IsAsciiLetter(c) && LowerAscii(c) == LowerAscii(wanted))) {
            return false;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            noCase = false;  // the rest of a multibyte name compares exactly
        }
    }
    return EndsWantedName(name[k]);
}

int CXmlDoc::FindSibling(int from, const char* name) const
{
    for (int index = from; index != 0; index = m_elemIndex[index].next) {
        if (NameMatches(index, name)) {
            return index;
        }
    }
    return 0;
}

void CXmlDoc::SetPosition(int parent, int current, int child)
{
    m_posParent = parent;
    m_pos = current;
    m_posChild = child;
    m_nodeType = current != 0 ? XmlNode::kElement : 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
}

bool CXmlDoc::FindNextElement(const char* name)
{
    if ((m_docFlags & kWriteFileMode) != 0 || m_posFree <= 1) {
        return false;
    }
    // The search continues after the current element, or starts at the parent's first child when
    // there is no current element.
    const int from = m_pos != 0 ? m_elemIndex[m_pos].next : m_elemIndex[m_posParent].firstChild;
    const int found = FindSibling(from, name);
    if (found == 0) {
        return false;
    }
    SetPosition(m_posParent, found, 0);
    return true;
}

bool CXmlDoc::FindNextChild(const char* name)
{
    if ((m_docFlags & (kReadFileMode | kWriteFileMode)) != 0) {
        return false;
    }
    // With no current element, the next element under the parent becomes current first.
    if (m_pos == 0 && !FindNextElement()) {
        return false;
    }
    // Children are searched after the current child, or from the current element's first child.
    const int from = m_posChild != 0 ? m_elemIndex[m_posChild].next : m_elemIndex[m_pos].firstChild;
    const int found = FindSibling(from, name);
    if (found == 0) {
        return false;
    }
    SetPosition(m_posParent, m_pos, found);
    return true;
}

bool CXmlDoc::EnterElement()
{
    if (m_pos == 0) {
        return false;
    }
    // The child becomes current. With no child, current is 0, so that FindNextElement starts at
    // the first child.
    SetPosition(m_pos, m_posChild, 0);
    return true;
}

bool CXmlDoc::LeaveElement()
{
    if (m_posParent == 0) {
        return false;
    }
    // Moves one level up: the parent becomes current and the former current becomes its child.
    SetPosition(m_elemIndex[m_posParent].parent, m_posParent, m_pos);
    return true;
}

std::string CXmlDoc::ElementText() const
{
    std::string text;
    if (m_pos == 0) {
        return text;
    }
    const ElemRecord& element = m_elemIndex[m_pos];
    const int contentStart = element.start + element.StartTagLength();
    const int contentEnd = element.start + element.length - element.EndTagLength();
    // Only an element without child elements has text. An unended one spans only its start tag and
    // gives nothing.
    if (element.firstChild != 0 || contentEnd <= contentStart) {
        return text;
    }
    const char* content = m_doc.get() + contentStart;
    const int size = contentEnd - contentStart;
    // With no markup inside, the whole content is decoded in one go.
    if (std::memchr(content, '<', static_cast<std::size_t>(size)) == nullptr) {
        DecodeEntities(content, static_cast<std::size_t>(size), m_codePage, text);
        return text;
    }
    for (int pos = 0;;) {
        const XmlToken token = NextXmlToken(content, size, pos);
        if (token.type == XmlNode::kEndOfDocument) {
            break;
        }
        pos = token.start + token.length;
        // Only text and CDATA add to the result; other token kinds are skipped.
        if (token.type == XmlNode::kText) {
            DecodeEntities(content + token.start, static_cast<std::size_t>(token.length), m_codePage, text);
        } else if (token.type == XmlNode::kCData) {
            // Without "<![CDATA[" and "]]>"; a section shorter than its markup gives nothing.
            const int dataEnd = pos - 3;
            // Example: "<![CDATA[x]]>" at 0 has length 13, so dataEnd 10 and dataStart 9 give "x".
            const int dataStart = token.start + 9 < dataEnd ? token.start + 9 : dataEnd;
            text.append(content + dataStart, static_cast<std::size_t>(dataEnd - dataStart));
        }
    }
    return text;
}

void CXmlDoc::AddErrorRecord(const char* name, const char* textAttribute, std::string_view text,
                             const char* numberAttribute, std::int64_t number, std::int64_t offset2)
{
    // The check comes before appending, so the last record may pass the limit; later ones are
    // dropped.
    if (m_result.size() >= kResultLimit) {
        return;
    }
    m_result += '<';
    m_result += name;
    if (textAttribute != nullptr) {
        m_result += ' ';
        m_result += textAttribute;
        m_result += "=\"";
        AppendEscaped(m_result, text);
        m_result += '"';
    }
    if (numberAttribute != nullptr) {
        m_result += ' ';
        m_result += numberAttribute;
        m_result += "=\"" + std::to_string(number) + '"';
    }
    // A negative offset2 leaves the attribute out. Example output: <lone_end_tag tagname="b"
    // offset="7"/>.
    if (offset2 >= 0) {
        m_result += " offset2=\"" + std::to_string(offset2) + '"';
    }
    m_result += "/>";
}
