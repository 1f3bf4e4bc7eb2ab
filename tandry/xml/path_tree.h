#pragma once
// Values keyed by slash-separated paths ("root/menu/play/@position") held as a tree with one
// node per part of the path, and a follower that keeps the node of the framework reader's
// element path while a document is read. A reader that keys every value by its element's
// path then finds each element's node from its parent's in the time its own name takes: a
// document costs time and memory in proportion to its bytes, however long its paths grow.
//
// A key and the list of its parts match one to one: "" is the one part "", "a//b" the three
// parts "a", "" and "b".
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/code_page.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

// Calls visit(part) for every slash-separated part of the path, in order.
template <class Visit>
void for_each_path_part(std::string_view path, Visit&& visit) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        visit(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return;
        start = slash + 1;
    }
}

template <class Value>
struct PathNode {
    Value value{};
    std::map<std::string, std::unique_ptr<PathNode>, std::less<>> children;

    // The child of that name, made when missing.
    PathNode& child(std::string_view name) {
        auto found = children.find(name);
        if (found == children.end()) found = children.emplace(std::string(name), std::make_unique<PathNode>()).first;
        return *found->second;
    }
    // The node of the path below this one (every part a step), made when missing.
    PathNode& descend(std::string_view path) {
        PathNode* node = this;
        for_each_path_part(path, [&node](std::string_view part) { node = &node->child(part); });
        return *node;
    }
    // The same without making anything; null when a step is missing.
    PathNode* find(std::string_view path) { return const_cast<PathNode*>(std::as_const(*this).find(path)); }
    const PathNode* find(std::string_view path) const {
        const PathNode* node = this;
        for_each_path_part(path, [&node](std::string_view part) {
            if (!node) return;
            auto found = node->children.find(part);
            node = found == node->children.end() ? nullptr : found->second.get();
        });
        return node;
    }
};

// Follows the reader's element path through a tree. Given the path of every element read, in
// order, it keeps the node of each part of the path: from one element to the next the path
// grows by the name of one opened tag or loses its last part to an end tag, so each step
// costs the length of that name. Parts are narrowed through the code page.
template <class Value>
class ElementPathNodes {
public:
    // With below_root_element, the path's first part (the document's root element) has no node
    // of its own: the parts after it hang from the tree's root.
    ElementPathNodes(PathNode<Value>& root, bool below_root_element, unsigned code_page = code_page_system)
        : root_(root), below_root_element_(below_root_element), code_page_(code_page) {}

    // The node of the element path. The empty path gives the tree's root (below_root_element)
    // or its child "".
    PathNode<Value>& follow(std::wstring_view path) {
        while (!ends_.empty() && ends_.back() > path.size()) {
            ends_.pop_back();
            nodes_.pop_back();
        }
        const std::size_t known = ends_.empty() ? 0 : ends_.back();
        if (path.size() > known) {
            std::size_t start = ends_.empty() ? 0 : known + 1;
            while (true) {
                const std::size_t slash = path.find(L'/', start);
                const std::size_t end = slash == std::wstring_view::npos ? path.size() : slash;
                const std::string part = narrow_text(path.substr(start, end - start), code_page_);
                PathNode<Value>* node = !nodes_.empty()       ? &nodes_.back()->child(part)
                                        : below_root_element_ ? &root_
                                                              : &root_.child(part);
                nodes_.push_back(node);
                ends_.push_back(end);
                if (slash == std::wstring_view::npos) break;
                start = slash + 1;
            }
        }
        if (!nodes_.empty()) return *nodes_.back();
        return below_root_element_ ? root_ : root_.child("");
    }

private:
    PathNode<Value>& root_;
    bool below_root_element_;
    unsigned code_page_;
    std::vector<PathNode<Value>*> nodes_;  // one per part of the path
    std::vector<std::size_t> ends_;        // where each part ends in the path
};

}  // namespace tovek::tandry
