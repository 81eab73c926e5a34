/*
 * Compiles a host filter list of result buffers into a tree of And/Or nodes whose leaves are type,
 * layer and XData-application patterns, and tests entities against that tree. Compile first turns
 * the list into a text key and looks it up in a small mutex-guarded cache of recent trees; on a
 * miss, Build parses the list, and a tree whose list had a key is cached. When the tree reads no
 * XData, Accepts remembers one answer per type name and layer, first in a short array and then in
 * a hash map. Forget drops those answers. Relaxed evaluates the tree from names alone and lets
 * every XData test pass.
 */
#include "selection_filter.h"

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/cad/db_entity.h"
#include "wildcard_match.h"

namespace platform::cad {
namespace {

// The list as text: each group's code and, for the groups with text, the text's length and the
// text. False for a list with a group of unknown meaning or without its text, which is compiled
// (and refused) each time.
bool ListText(const resbuf* list, std::string& text) {
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        text += std::to_string(rb->restype);
        switch (rb->restype) {
            // -3 carries no text; the newline closes its entry so the next group's code cannot run
            // on into its digits.
            case -3:
                text += '\n';
                continue;
            case 0:
            case RTDXF0:
            case 8:
            case 1001:
            case -4:
                if (rb->resval.rstring == nullptr)
                    return false;
                // The text's length first: no text can pass for two groups.
                text += ':' + std::to_string(std::strlen(rb->resval.rstring)) + ':';
                // A layer group naming "WALL" thus adds "8:4:WALL", and a type group "LINE" adds
                // "0:4:LINE".
                text += rb->resval.rstring;
                continue;
            // Codes Build does not know end the key here; Build then refuses the same list and
            // gives its reason.
            default:
                return false;
        }
    }
    return true;
}

// The filters compiled last, newest first.
template <typename Compiled>
class RecentFilters {
public:
    // Linear search over at most 16 entries; a hit moves to the front, so the list stays ordered
    // from most to least recently used.
    std::shared_ptr<const Compiled> Find(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < kept_.size(); ++i)
            if (kept_[i].first == text) {
                // Only the first i+1 entries turn: for a hit at index 2 of A,B,C,D, the order
                // becomes C,A,B,D.
                std::rotate(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(i),
                            kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return kept_.front().second;
            }
        return nullptr;
    }
    void Keep(std::string text, std::shared_ptr<const Compiled> compiled) {
        std::lock_guard<std::mutex> lock(mutex_);
        // When all slots are full, the entry at the back, which was least recently found or kept,
        // is dropped before the new one goes in front.
        if (kept_.size() == kKept)
            kept_.pop_back();
        kept_.emplace(kept_.begin(), std::move(text), std::move(compiled));
    }

private:
    static constexpr std::size_t kKept = 16;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<const Compiled>>> kept_;
};

}  // namespace

// One shared tree with no children: Accepts and AcceptsKind treat an empty root as accepting
// everything.
std::shared_ptr<const SelectionFilter::Compiled> SelectionFilter::AcceptingAll() {
    static const auto all = std::make_shared<const Compiled>();
    return all;
}

bool SelectionFilter::Compile(const resbuf* list, std::string& error) {
    static auto* recent = new RecentFilters<Compiled>;  // never destroyed: selections may run at exit
    // Answers remembered for the previous tree are dropped before the tree can change.
    Forget();
    // The text's room is kept from one selection to the next (taken, not shared).
    thread_local std::string spare __attribute__((tls_model("initial-exec")));
    // Takes the thread's buffer to reuse its capacity. The buffer returns to spare only on a cache
    // hit; otherwise it goes into the cache or is dropped.
    std::string text = std::move(spare);
    text.clear();
    text.reserve(256);  // the usual filter's text, grown at once
    // A key exists only when every group is known and carries its text; without a key, the list is
    // neither looked up nor kept.
    const bool named = ListText(list, text);
    if (named) {
        if (auto known = recent->Find(text)) {
            compiled_ = std::move(known);
            spare = std::move(text);
            return true;
        }
    }
    auto fresh = std::make_shared<Compiled>();
    // A refused list leaves compiled_ as it was before this call.
    if (!Build(list, *fresh, error))
        return false;
    compiled_ = fresh;
    // Kept only after a successful build, so refused lists never enter the cache.
    if (named)
        recent->Keep(std::move(text), std::move(fresh));
    return true;
}

bool SelectionFilter::Build(const resbuf* list, Compiled& into, std::string& error) {
    // open is the stack of groups being filled, starting at the root, whose default kind makes it
    // an And; closers holds the closing operator each open group expects.
    std::vector<Node*> open{&into.root};
    std::vector<std::string> closers;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        Node* top = open.back();
        switch (rb->restype) {
            case 0:
            case RTDXF0:  // group 0 in lists built with acutBuildList, where 0 ends the list
            case 8: {
                if (rb->resval.rstring == nullptr) {
                    error = "filter group without text";
                    return false;
                }
                Node leaf;
                // Group 8 tests the layer name; 0 and RTDXF0 test the DXF type name.
                leaf.kind = rb->restype == 8 ? Node::Layer : Node::Type;
                leaf.pattern = std::make_shared<WildcardPattern>(rb->resval.rstring);
                top->children.push_back(std::move(leaf));
                break;
            }
            case -3: {
                // The applications follow as 1001 groups; an entity passes with data of any of them.
                Node any;
                any.kind = Node::Or;
                // Advances the outer loop's own cursor past the 1001 groups it consumes; a 1001
                // group without text is skipped.
                while (rb->rbnext != nullptr && rb->rbnext->restype == 1001) {
                    rb = rb->rbnext;
                    if (rb->resval.rstring == nullptr)
                        continue;
                    Node leaf;
                    leaf.kind = Node::XDataApp;
                    leaf.pattern = std::make_shared<WildcardPattern>(rb->resval.rstring);
                    any.children.push_back(std::move(leaf));
                }
                if (any.children.empty()) {
                    error = "-3 filter without an application";
                    return false;
                }
                top->children.push_back(std::move(any));
                break;
            }
            case -4: {
                const char* op = rb->resval.rstring != nullptr ? rb->resval.rstring : "";
                // Operators compare without regard to case, so "<OR" opens an Or group just as
                // "<or" does.
                if (strcasecmp(op, "<or") == 0 || strcasecmp(op, "<and") == 0) {
                    bool isOr = strcasecmp(op, "<or") == 0;
                    Node group;
                    group.kind = isOr ? Node::Or : Node::And;
                    top->children.push_back(std::move(group));
                    // This pointer into top's children stays valid while the group is open: new
                    // leaves go only to the innermost open node, so top gains no sibling until
                    // this group closes.
                    open.push_back(&top->children.back());
                    closers.push_back(isOr ? "or>" : "and>");
                } else if (strcasecmp(op, "or>") == 0 || strcasecmp(op, "and>") == 0) {
                    // A closer must match the innermost opener: "<or" followed by "and>" is
                    // refused.
                    if (closers.empty() || strcasecmp(op, closers.back().c_str()) != 0) {
                        error = std::string("unbalanced -4 \"") + op + "\"";
                        return false;
                    }
                    closers.pop_back();
                    open.pop_back();
                } else {
                    error = std::string("unknown -4 operator \"") + op + "\"";
                    return false;
                }
                break;
            }
            default:
                error = "unsupported filter group " + std::to_string(rb->restype);
                return false;
        }
    }
    if (!closers.empty()) {
        error = "-4 \"" + closers.back() + "\" missing";
        return false;
    }
    // Answers may be remembered per type and layer only when no XData leaf appears anywhere in the
    // tree.
    into.byTypeAndLayer = !ReadsXData(into.root);
    return true;
}

bool SelectionFilter::ReadsXData(const Node& node) {
    if (node.kind == Node::XDataApp)
        return true;
    for (const auto& child : node.children)
        if (ReadsXData(child))
            return true;
    return false;
}

// An empty And passes and an empty Or fails. With both names null, the result tells whether some
// path passes without testing any layer or type.
bool SelectionFilter::Relaxed(const Node& node, const std::string_view* layer, const std::string_view* type) {
    switch (node.kind) {
        case Node::And:
            for (const auto& child : node.children)
                if (!Relaxed(child, layer, type))
                    return false;
            return true;
        case Node::Or:
            for (const auto& child : node.children)
                if (Relaxed(child, layer, type))
                    return true;
            return false;
        case Node::Layer:
            return layer != nullptr && node.pattern->Matches(*layer);
        case Node::Type:
            return type != nullptr && node.pattern->Matches(*type);
        case Node::XDataApp:
            return true;
    }
    return true;
}

bool SelectionFilter::Accepts(const AcDbEntity& entity) const {
    const Node& root = compiled_->root;
    if (root.children.empty())
        return true;
    if (!compiled_->byTypeAndLayer)
        return Test(root, entity);
    // The key holds the addresses of the type name's text and of the layer's stub, not their
    // contents.
    Key key{entity.dxfTypeName(), entity.layerId().stub()};
    // The first eight distinct keys go into few_ and are searched in order.
    for (std::size_t i = 0; i < fewAnswers_; ++i)
        if (few_[i].first == key)
            return few_[i].second;
    // The map is read only once few_ is full, because new keys enter it only from then on.
    if (fewAnswers_ == kFewAnswers) {
        auto known = answers_.find(key);
        if (known != answers_.end())
            return known->second;
    }
    bool accepted = Test(root, entity);
    if (fewAnswers_ < kFewAnswers)
        few_[fewAnswers_++] = {key, accepted};
    else
        answers_.emplace(key, accepted);
    return accepted;
}

// Tests the entity's actual names and XData; as in Relaxed, an empty And passes and an empty Or
// fails.
bool SelectionFilter::Test(const Node& node, const AcDbEntity& entity) {
    switch (node.kind) {
        case Node::And:
            for (const auto& child : node.children)
                if (!Test(child, entity))
                    return false;
            return true;
        case Node::Or:
            for (const auto& child : node.children)
                if (Test(child, entity))
                    return true;
            return false;
        case Node::Type:
            return node.pattern->Matches(entity.dxfTypeName());
        case Node::Layer:
            return node.pattern->Matches(entity.layerName());
        case Node::XDataApp:
            // Passes when any application attached to the entity matches the pattern.
            for (const auto& app : entity.xdataApps())
                if (node.pattern->Matches(app.app))
                    return true;
            return false;
    }
    return false;
}

}  // namespace platform::cad
