/*
 * Implements the DOM document handles on a pugixml tree shared through DocumentState. Each DomNode
 * handle holds a Ref: the shared state, the generation it was made in, and a pugixml node, or an
 * owning element plus an attribute. A load resets the state and so nulls every older handle. New
 * nodes wait under the hidden holder element, or, for declarations, at the top level. IsHolder
 * keeps these waiting nodes out of child lists, document-element lookup and output until
 * appendChild moves them into place. load reads the file through the Win32 file calls and passes
 * the bytes to loadXML. loadXML parses into a separate document and checks that there is exactly
 * one document element before copying the nodes in.
 */
#include "platform/xml/dom_document.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

#include "platform/text/encoding.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"

namespace platform::xml {

using platform::text::Utf16ToUtf8;
using platform::text::Utf8ToUtf16;

// Nodes that were created but not yet appended live below a hidden holder element of the same
// pugixml document, so that appending is a move and every handle stays valid. Loading replaces
// the whole tree; the generation tells handles from before a load that their node is gone.
struct DocumentState {
    // The top level holds the holder first, then any waiting declarations and the loaded or
    // appended nodes.
    pugi::xml_document doc;
    // Named "#holder", which no parsed element can be named because an XML name cannot start with
    // '#'. Its subtree also keeps the old children that put_text replaces.
    pugi::xml_node holder;
    // Created declarations cannot go below an element; they wait at the top level, hidden.
    std::vector<pugi::xml_node> waitingDeclarations;
    // Raised by every Reset. A Ref whose generation differs is treated as null, so stale pugixml
    // nodes are never touched.
    std::uint64_t generation = 0;
    // Read at each load through ParseFlags; changing it has no effect on a tree already loaded.
    bool preserveWhiteSpace = false;
    // Set by a failed load and cleared only by a successful loadXML. Reset leaves it as it was.
    std::string error;

    // Drops every node, including created ones not yet appended. It makes a new holder, which the
    // constructor also relies on, so a holder always exists.
    void Reset() {
        doc.reset();
        holder = doc.append_child("#holder");
        waitingDeclarations.clear();
        ++generation;
    }
};

struct DomNode::Ref {
    std::shared_ptr<DocumentState> state;
    std::uint64_t generation = 0;
    // For an attribute, node is the owning element, which keeps the element's handle checks valid
    // for the attribute too.
    pugi::xml_node node;       // the node, or the element that owns attr
    pugi::xml_attribute attr;  // set for attribute nodes
};

namespace {

// 64 MiB. A larger file is refused with "cannot read" before anything is allocated for it.
constexpr std::int64_t kMaxFileBytes = 64 * 1024 * 1024;

// Atomic so a test may switch failure on or off from any thread.
std::atomic<bool> g_failCreation{false};

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }
// A null pointer becomes an empty string.
std::u16string Wide(const char* text) { return Utf8ToUtf16(text ? text : ""); }

// True for the holder and each waiting declaration. Every place that enumerates children skips
// these nodes.
bool IsHolder(const DocumentState& state, pugi::xml_node node) {
    return node == state.holder || std::find(state.waitingDeclarations.begin(), state.waitingDeclarations.end(),
                                             node) != state.waitingDeclarations.end();
}

// A declaration's pseudo-attributes as the text of the processing instruction.
std::string DeclarationData(pugi::xml_node node) {
    // Rebuilds the text from the declaration's attributes: version 1.0 and encoding UTF-8 give
    // version="1.0" encoding="UTF-8".
    std::string data;
    for (pugi::xml_attribute a : node.attributes()) {
        if (!data.empty())
            data += ' ';
        data += a.name();
        data += "=\"";
        data += a.value();
        data += '"';
    }
    return data;
}

// Walks the subtree without recursion: a hostile file may nest elements very deeply.
void CollectText(pugi::xml_node top, pugi::xml_node holder, std::string* out) {
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            *out += node.value();
        if (node.type() == pugi::node_element && node != holder && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Reaching top means the subtree
        // is done.
        while (node != top && !node.next_sibling())
            node = node.parent();
        if (node == top)
            break;
        node = node.next_sibling();
    }
}

class StringWriter : public pugi::xml_writer {
public:
    // pugixml may call write several times for one print; each piece is appended.
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// Declarations, comments and processing instructions are kept as nodes so they survive a save.
// parse_ws_pcdata keeps text nodes that are only white space.
unsigned ParseFlags(bool preserveWhiteSpace) {
    unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;
    if (preserveWhiteSpace)
        flags |= pugi::parse_ws_pcdata;
    return flags;
}

}  // namespace

// --- DomNode -------------------------------------------------------------------------------------

bool DomNode::IsNull() const {
    // Null when there is no Ref or no state, when a load has happened since the handle was made,
    // or when it points at nothing.
    return !ref_ || !ref_->state || ref_->generation != ref_->state->generation || (!ref_->node && !ref_->attr);
}

DomNodeType DomNode::nodeType() const {
    if (IsNull())
        return DomNodeType::None;
    // Checked first: an attribute Ref also holds its element in node.
    if (ref_->attr)
        return DomNodeType::Attribute;
    switch (ref_->node.type()) {
        case pugi::node_document:
            return DomNodeType::Document;
        case pugi::node_element:
            return DomNodeType::Element;
        case pugi::node_pcdata:
            return DomNodeType::Text;
        case pugi::node_cdata:
            return DomNodeType::CData;
        case pugi::node_comment:
            return DomNodeType::Comment;
        case pugi::node_pi:
        // A declaration is reported as a processing instruction, so nodeName gives its target
        // "xml".
        case pugi::node_declaration:
            return DomNodeType::ProcessingInstruction;
        default:
            return DomNodeType::None;
    }
}

std::u16string DomNode::nodeName() const {
    switch (nodeType()) {
        case DomNodeType::Attribute:
            return Wide(ref_->attr.name());
        case DomNodeType::Element:
        case DomNodeType::ProcessingInstruction:
            return Wide(ref_->node.name());
        case DomNodeType::Text:
            return u"#text";
        case DomNodeType::CData:
            return u"#cdata-section";
        case DomNodeType::Comment:
            return u"#comment";
        case DomNodeType::Document:
            return u"#document";
        case DomNodeType::None:
            break;
    }
    return {};
}

std::u16string DomNode::text() const {
    switch (nodeType()) {
        case DomNodeType::Attribute:
            return Wide(ref_->attr.value());
        case DomNodeType::Element:
        case DomNodeType::Document: {
            std::string text;
            // The holder is passed so that the document node's text leaves out nodes not yet
            // appended.
            CollectText(ref_->node, ref_->state->holder, &text);
            return Utf8ToUtf16(text);
        }
        case DomNodeType::ProcessingInstruction:
            // pugixml stores a declaration's content as attributes, not as a value, so the data is
            // rebuilt from them.
            if (ref_->node.type() == pugi::node_declaration)
                return Utf8ToUtf16(DeclarationData(ref_->node));
            return Wide(ref_->node.value());
        case DomNodeType::Text:
        case DomNodeType::CData:
        case DomNodeType::Comment:
            return Wide(ref_->node.value());
        case DomNodeType::None:
            break;
    }
    return {};
}

// Processing instructions, the document and null handles fall to the default case and get E_FAIL.
HRESULT DomNode::put_text(std::u16string_view text) {
    const std::string value = Utf8(text);
    switch (nodeType()) {
        case DomNodeType::Attribute:
            return ref_->attr.set_value(value.c_str()) ? S_OK : E_FAIL;
        case DomNodeType::Element: {
            // Old children go to the holder rather than away, so handles to them stay valid.
            while (pugi::xml_node child = ref_->node.first_child())
                ref_->state->holder.append_move(child);
            // Empty text leaves the element with no children instead of an empty text node.
            if (!text.empty() && !ref_->node.append_child(pugi::node_pcdata).set_value(value.c_str()))
                return E_FAIL;
            return S_OK;
        }
        case DomNodeType::Text:
        case DomNodeType::CData:
        case DomNodeType::Comment:
            return ref_->node.set_value(value.c_str()) ? S_OK : E_FAIL;
        default:
            return E_FAIL;
    }
}

DomNodeList DomNode::childNodes() const {
    DomNodeList list;
    // Attribute handles and null handles give an empty list, whose length is 0.
    if (!IsNull() && !ref_->attr)
        list.parent_ = *this;
    return list;
}

DomNamedNodeMap DomNode::attributes() const {
    DomNamedNodeMap map;
    if (nodeType() == DomNodeType::Element)
        map.element_ = *this;
    return map;
}

HRESULT DomNode::setAttribute(std::u16string_view name, std::u16string_view value) {
    // Null handles and non-elements get E_INVALIDARG, as does an empty name.
    if (nodeType() != DomNodeType::Element || name.empty())
        return E_INVALIDARG;
    const std::string key = Utf8(name);
    // An existing attribute keeps its place and takes the new value; a new one is appended last.
    pugi::xml_attribute attr = ref_->node.attribute(key.c_str());
    if (!attr)
        attr = ref_->node.append_attribute(key.c_str());
    return attr && attr.set_value(Utf8(value).c_str()) ? S_OK : E_FAIL;
}

DomNode DomNode::appendChild(const DomNode& child) {
    if (IsNull() || child.IsNull() || ref_->attr || child.ref_->attr)
        return {};
    DocumentState& state = *ref_->state;
    pugi::xml_node parent = ref_->node;
    // A second element is refused while another visible element sits at the top level. Appending
    // the current document element again only moves it to the end.
    if (parent.type() == pugi::node_document && child.ref_->node.type() == pugi::node_element) {
        // A document has one document element.
        for (pugi::xml_node n : parent.children())
            if (n.type() == pugi::node_element && !IsHolder(state, n) && n != child.ref_->node)
                return {};
    }
    if (child.ref_->state == ref_->state) {
        // The holder itself cannot be moved.
        if (child.ref_->node == state.holder)
            return {};
        // pugixml refuses moves it cannot make, such as a node into its own subtree or a child
        // under a node that cannot hold it.
        if (!parent.append_move(child.ref_->node))
            return {};
        // An appended declaration leaves the waiting list and becomes visible in lists and output.
        std::erase(state.waitingDeclarations, child.ref_->node);
        // A move keeps the node, so the caller's own handle is returned.
        return child;
    }
    // A node from another document is deep-copied. The source stays where it was, and the result
    // is a new handle in this document.
    pugi::xml_node copy = parent.append_copy(child.ref_->node);
    if (!copy)
        return {};
    DomNode result;
    result.ref_ = std::make_shared<Ref>(Ref{ref_->state, state.generation, copy, {}});
    return result;
}

// --- lists ---------------------------------------------------------------------------------------

long DomNodeList::length() const {
    if (parent_.IsNull())
        return 0;
    const DocumentState& state = *parent_.ref_->state;
    long count = 0;
    // Counts visible children. With waiting nodes hidden, length matches what item can reach.
    for (pugi::xml_node n : parent_.ref_->node.children())
        if (!IsHolder(state, n))
            ++count;
    return count;
}

DomNode DomNodeList::item(long index) const {
    if (parent_.IsNull() || index < 0)
        return {};
    const DocumentState& state = *parent_.ref_->state;
    // A linear walk per call, so iterating over all n items costs on the order of n squared steps.
    for (pugi::xml_node n : parent_.ref_->node.children()) {
        if (IsHolder(state, n))
            continue;
        if (index-- == 0) {
            DomNode node;
            node.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{parent_.ref_->state, state.generation, n, {}});
            return node;
        }
    }
    return {};
}

long DomNamedNodeMap::length() const {
    if (element_.IsNull())
        return 0;
    long count = 0;
    for ([[maybe_unused]] pugi::xml_attribute a : element_.ref_->node.attributes())
        ++count;
    return count;
}

DomNode DomNamedNodeMap::item(long index) const {
    if (element_.IsNull() || index < 0)
        return {};
    // The new handle takes the generation of the element handle, so it turns null together with
    // the element.
    for (pugi::xml_attribute a : element_.ref_->node.attributes()) {
        if (index-- == 0) {
            DomNode node;
            node.ref_ = std::make_shared<DomNode::Ref>(
                DomNode::Ref{element_.ref_->state, element_.ref_->generation, element_.ref_->node, a});
            return node;
        }
    }
    return {};
}

DomNode DomNamedNodeMap::getNamedItem(std::u16string_view name) const {
    if (element_.IsNull())
        return {};
    // The name must match exactly, case included; a missing name gives a null handle.
    pugi::xml_attribute a = element_.ref_->node.attribute(Utf8(name).c_str());
    if (!a)
        return {};
    DomNode node;
    node.ref_ = std::make_shared<DomNode::Ref>(
        DomNode::Ref{element_.ref_->state, element_.ref_->generation, element_.ref_->node, a});
    return node;
}

// --- DomDocument ---------------------------------------------------------------------------------

DomDocument::DomDocument() : state_(std::make_shared<DocumentState>()) { state_->Reset(); }

// Handles share the state, so the tree lives on after the document object is destroyed, until the
// last handle is gone.
DomDocument::~DomDocument() = default;

// Takes effect at the next load or loadXML.
void DomDocument::put_preserveWhiteSpace(bool preserve) { state_->preserveWhiteSpace = preserve; }

const std::string& DomDocument::parseError() const { return state_->error; }

bool DomDocument::loadXML(std::string_view text) {
    // Resetting first leaves an empty document on any failure, and appending the parsed nodes
    // after the new holder keeps the holder first.
    state_->Reset();
    // Parse into a fresh document and move its nodes over, so the holder stays first.
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        parsed.load_buffer(text.data(), text.size(), ParseFlags(state_->preserveWhiteSpace), pugi::encoding_auto);
    if (!result) {
        // The message names pugixml's reason and the byte offset where parsing stopped.
        state_->error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return false;
    }
    // The parser takes fragments; a document has exactly one element and no text beside it.
    int elements = 0;
    for (pugi::xml_node n : parsed.children()) {
        if (n.type() == pugi::node_element)
            ++elements;
        // Top-level text counts as a second element. "x<a/>" is thus reported as "more than one
        // document element".
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            elements = 2;
    }
    if (elements != 1) {
        state_->error = elements == 0 ? "no document element" : "more than one document element";
        return false;
    }
    // Copied, not moved, because parsed is a different pugixml document.
    for (pugi::xml_node n : parsed.children())
        state_->doc.append_copy(n);
    state_->error.clear();
    return true;
}

bool DomDocument::load(std::u16string_view path) {
    const std::u16string name(path);
    // FILE_SHARE_READ lets others read the file meanwhile, but not write it.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        state_->Reset();
        state_->error = "cannot open " + Utf8(path);
        return false;
    }
    LARGE_INTEGER size{};
    std::string bytes;
    // A negative size or one above kMaxFileBytes fails the read without allocating.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        std::size_t got = 0;
        while (ok && got < bytes.size()) {
            DWORD read = 0;
            // A read that returns 0 bytes counts as failure. A file that shrinks while being read
            // therefore ends the loop instead of spinning.
            ok = ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr) && read > 0;
            got += read;
        }
    }
    CloseHandle(file);
    if (!ok) {
        state_->Reset();
        state_->error = "cannot read " + Utf8(path);
        return false;
    }
    // loadXML resets again and sets parseError for a malformed file.
    return loadXML(bytes);
}

std::string DomDocument::xml() const {
    // Written as it stands, without indentation, as Windows does: white space is only what the
    // tree holds. Top-level nodes go on lines of their own.
    StringWriter writer;
    for (pugi::xml_node n : state_->doc.children()) {
        if (IsHolder(*state_, n))
            continue;
        // Each visible top-level node is printed raw, without added indentation, and followed by
        // CRLF. A declaration and <r/> give the declaration line, then <r/>, each ending in CRLF.
        n.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        writer.text += "\r\n";
    }
    return writer.text;
}

HRESULT DomDocument::save(std::u16string_view path) const {
    const std::string text = xml();
    const std::u16string name(path);
    // CREATE_ALWAYS truncates an existing file; share mode 0 keeps others out during the write.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    DWORD written = 0;
    // One WriteFile for the whole text. Fewer bytes written than asked counts as failure.
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    const bool closed = CloseHandle(file);
    if (!ok || !closed) {
        // The partly written file is deleted, so a failed save leaves no file at that path.
        DeleteFileW(name.c_str());
        return E_FAIL;
    }
    return S_OK;
}

DomNode DomDocument::asNode() const {
    DomNode node;
    // Each call makes a new handle in the current generation, so a handle taken before a load
    // turns null while a fresh call still works.
    node.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{state_, state_->generation, state_->doc, {}});
    return node;
}

DomNode DomDocument::documentElement() const {
    // The first visible element. When there is none, as after a failed load, the result is a null
    // handle.
    for (pugi::xml_node n : state_->doc.children()) {
        if (n.type() == pugi::node_element && !IsHolder(*state_, n)) {
            DomNode node;
            node.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{state_, state_->generation, n, {}});
            return node;
        }
    }
    return {};
}

DomNode DomDocument::createElement(std::u16string_view name) {
    if (name.empty())
        return {};
    // Created under the holder: invisible in lists and output until appended. Unappended nodes
    // pile up there until the next load.
    pugi::xml_node node = state_->holder.append_child(Utf8(name).c_str());
    DomNode handle;
    if (node)
        handle.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{state_, state_->generation, node, {}});
    return handle;
}

DomNode DomDocument::createProcessingInstruction(std::u16string_view target, std::u16string_view data) {
    if (target.empty())
        return {};
    pugi::xml_node node;
    if (target == u"xml") {
        // Let the parser read the pseudo-attributes, so a malformed declaration is refused.
        pugi::xml_document parsed;
        // With data version="1.0" the parsed text is <?xml version="1.0"?><x/>. The <x/> gives the
        // parse its document element.
        const std::string text = "<?xml " + Utf8(data) + "?><x/>";
        if (!parsed.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                                pugi::encoding_utf8))
            return {};
        pugi::xml_node declaration = parsed.first_child();
        // Only a well-formed declaration parses as the first child; anything else is refused.
        if (declaration.type() != pugi::node_declaration)
            return {};
        // pugixml accepts a declaration only under the document, so it waits at the top level and
        // is hidden by IsHolder instead.
        node = state_->doc.append_copy(declaration);
        if (node)
            state_->waitingDeclarations.push_back(node);
    } else {
        node = state_->holder.append_child(pugi::node_pi);
        // If the target or data cannot be set, a null handle is returned.
        if (node && !(node.set_name(Utf8(target).c_str()) && node.set_value(Utf8(data).c_str())))
            return {};
    }
    DomNode handle;
    if (node)
        handle.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{state_, state_->generation, node, {}});
    return handle;
}

DomNode DomDocument::createComment(std::u16string_view text) {
    // Comments and text nodes are made under the holder like elements, and a failed set_value
    // gives a null handle.
    pugi::xml_node node = state_->holder.append_child(pugi::node_comment);
    DomNode handle;
    if (node && node.set_value(Utf8(text).c_str()))
        handle.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{state_, state_->generation, node, {}});
    return handle;
}

DomNode DomDocument::createTextNode(std::u16string_view text) {
    pugi::xml_node node = state_->holder.append_child(pugi::node_pcdata);
    DomNode handle;
    if (node && node.set_value(Utf8(text).c_str()))
        handle.ref_ = std::make_shared<DomNode::Ref>(DomNode::Ref{state_, state_->generation, node, {}});
    return handle;
}

std::unique_ptr<DomDocument> CreateDomDocument() {
    // While the flag is set, every call returns null and makes no document.
    if (g_failCreation.load())
        return nullptr;
    return std::make_unique<DomDocument>();
}

void FailDocumentCreation(bool fail) { g_failCreation.store(fail); }

}  // namespace platform::xml
