/*
 * CheckXmlIndex validates the element records of a loaded CXmlDoc. Record 0 stands for the
 * document and spans the whole text; the rest are elements in start-tag order, linked by parent,
 * firstChild, next and prev. It checks ranges, order, flags and levels, and checks that following
 * the firstChild/next chains from every record reaches each element exactly once. WalkXmlDoc moves
 * with FindNextElement, FindNextChild, EnterElement and LeaveElement, depth first, checking the
 * position after every step and collecting record numbers, texts and parent positions. Both return
 * "" or text naming the first fault found.
 */
#pragma once
// Consistency checks of a parsed document's element index and of a walk through it with the
// four navigation operations. Used by the unit tests and the fuzz target.
#include <string>
#include <vector>

#include "xml/xml_doc.h"

// "" when the index of `doc` is consistent, else the first fault found.
inline std::string CheckXmlIndex(const CXmlDoc& doc)
{
    // PosFree is treated as the number of records in use. With one record or none there is no
    // element whose links could be checked.
    const int count = doc.PosFree();
    const long long textLength = static_cast<long long>(doc.Doc().size());
    if (count <= 1) {
        return "";
    }
    const auto fault = [](int index, const std::string& what) {
        return "record " + std::to_string(index) + ": " + what;
    };
    const ElemRecord& document = doc.Element(0);
    // Record 1, the first start tag in the text, must be the document node's first child.
    if (document.Level() != 0 || document.length != textLength || document.firstChild != 1) {
        return fault(0, "document node");
    }
    // Counts how many chains reach each record. Exactly one is required at the end.
    std::vector<int> seen(static_cast<std::size_t>(count), 0);
    for (int parent = 0; parent < count; ++parent) {
        const ElemRecord& owner = doc.Element(parent);
        if (parent > 0) {
            const long long start = owner.start, length = owner.length;
            // The sums are done in 64 bits so that start+length cannot overflow. A start tag needs
            // at least 2 bytes, and the start and end tags together must fit inside the element's
            // length.
            if (start < 0 || length < owner.StartTagLength() || start + length > textLength ||
                owner.StartTagLength() < 2 || owner.StartTagLength() + owner.EndTagLength() > length) {
                return fault(parent, "outside the text");
            }
            if (doc.Doc()[static_cast<std::size_t>(start)] != '<') {
                return fault(parent, "does not start at '<'");
            }
            // Start offsets must strictly increase with the record number.
            if (parent > 1 && doc.Element(parent - 1).start >= owner.start) {
                return fault(parent, "not in the order of the start tags");
            }
            if ((owner.flags & ElemFlag::kIllFormed) != 0) {
                return fault(parent, "ill-formed flag off the document node");
            }
            // An element without an end tag must cover only its start tag and have no children.
            if ((owner.flags & ElemFlag::kUnended) != 0 &&
                (owner.EndTagLength() != 0 || owner.length != owner.StartTagLength() || owner.firstChild != 0)) {
                return fault(parent, "unended but not empty");
            }
            if (owner.parent < 0 || owner.parent >= count || owner.parent == parent) {
                return fault(parent, "parent out of range");
            }
            if (owner.Level() != doc.Element(owner.parent).Level() + 1) {
                return fault(parent, "level is not parent level + 1");
            }
        }
        int previous = 0;
        int last = 0;
        // Children of the document node may lie anywhere in the text. Those of an element must lie
        // between the end of its start tag and its own end.
        long long contentEnd = parent > 0 ? static_cast<long long>(owner.start) + owner.length : textLength;
        long long after = parent > 0 ? static_cast<long long>(owner.start) + owner.StartTagLength() : 0;
        for (int child = owner.firstChild; child != 0; child = doc.Element(child).next) {
            // seen[child]++ catches a record reached twice, whether through a loop in one chain or
            // by belonging to two parents.
            if (child <= 0 || child >= count || seen[child]++ != 0) {
                return fault(parent, "child chain leaves the index or loops");
            }
            const ElemRecord& element = doc.Element(child);
            if (element.parent != parent) {
                return fault(child, "parent link does not match the chain");
            }
            if (((element.flags & ElemFlag::kFirstChild) != 0) != (previous == 0)) {
                return fault(child, "first-child flag");
            }
            if (previous != 0 && element.prev != previous) {
                return fault(child, "prev link");
            }
            // Siblings may not overlap. If one ends at byte 20, the next must start at 20 or
            // later.
            if (element.start < after || static_cast<long long>(element.start) + element.length > contentEnd) {
                return fault(child, "not inside its parent after its elder sibling");
            }
            after = static_cast<long long>(element.start) + element.length;
            previous = last = child;
        }
        // The prev links are circular: the first child's prev must point to the last sibling, so
        // the last child can be found in one step.
        if (owner.firstChild != 0 && doc.Element(owner.firstChild).prev != last) {
            return fault(parent, "first child's prev is not the last sibling");
        }
    }
    for (int index = 1; index < count; ++index) {
        if (seen[index] != 1) {
            return fault(index, "not reachable from the document node");
        }
    }
    return "";
}

// Visits every element with the four navigation operations, in document order, and checks
// that each position change keeps the node type and that no text is longer than its content.
// Returns "" or the first fault; `visited` gets the record numbers in the order reached,
// `texts` their texts and `parents` the parent position at each (0 at the top level).
inline std::string WalkXmlDoc(CXmlDoc& doc, std::vector<int>& visited, std::vector<std::string>* texts = nullptr,
                              std::vector<int>* parents = nullptr)
{
    // Only visited is cleared. texts and parents are appended to as they are.
    visited.clear();
    bool atElement = doc.FindNextElement();
    for (long long steps = 0;; ++steps) {
        // The bound allows about four moves per record plus slack. A navigation that cycles fails
        // here instead of running forever.
        if (steps > 4LL * doc.PosFree() + 8) {
            return "navigation does not end";
        }
        // After any element move, the node type must be 1 at an element and 0 at the top level,
        // with node offset and length back at 0.
        if (doc.NodeType() != (doc.Pos() != 0 ? 1 : 0) || doc.NodeOffset() != 0 || doc.NodeLength() != 0) {
            return "node type not kept up";
        }
        if (atElement) {
            const int index = doc.Pos();
            visited.push_back(index);
            const ElemRecord& element = doc.Element(index);
            const std::string text = doc.ElementText();
            // Decoding never lengthens text, so it can be no longer than the bytes between the
            // start tag and the end tag.
            if (static_cast<long long>(text.size()) > element.length - element.StartTagLength() - element.EndTagLength()) {
                return "text longer than the content of record " + std::to_string(index);
            }
            if (texts != nullptr) {
                texts->push_back(text);
            }
            if (parents != nullptr) {
                parents->push_back(doc.PosParent());
            }
            if (doc.FindNextChild()) {
                // The child found must be the record's firstChild, and entering it must make the
                // current record its parent.
                if (doc.PosChild() != element.firstChild || !doc.EnterElement() || doc.PosParent() != index) {
                    return "entering record " + std::to_string(index);
                }
                atElement = true;
                continue;
            }
            atElement = doc.FindNextElement();
            continue;
        }
        // No further sibling: go back up. After leaving, PosChild must be the record that was
        // current below, so that FindNextElement resumes after it.
        const int child = doc.Pos();
        if (!doc.LeaveElement()) {
            break;
        }
        if (doc.PosChild() != child) {
            return "leaving keeps no child position";
        }
        atElement = doc.FindNextElement();
    }
    return "";
}
