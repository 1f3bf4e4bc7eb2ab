// Fuzz target for object streams. The input is read as a stream (with or without its header)
// holding a script: each int32 picks the next read (a plain object, a Ptr, a shared pointer,
// containers of them, strings, a raw block) until the stream fails or 64 reads were made. The
// classes read carry strings, containers, Ptr and shared pointers, so records can share,
// nest and loop. The input is read twice: under the usual exception mask and under none.
//
// Whatever the bytes, the reader must not crash, and once the stream and everything read
// from it are gone (loops between nodes broken by the harness), no object may be left alive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/factory.h"
#include "foundation/log_levels.h"
#include "foundation/math_types.h"
#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"

namespace {

using tovek::Ptr;
using tovek::io::IStream;
using tovek::io::Object;
using tovek::io::OStream;

std::unordered_set<Object*>& live() {
    static std::unordered_set<Object*> objects;
    return objects;
}

class FuzzItem : public Object {
public:
    static constexpr const char* stream_name = "class tovek::fuzz::Item";
    FuzzItem() { live().insert(this); }
    ~FuzzItem() override { live().erase(this); }
    void write(OStream& out) const override { out << weight << tags << place; }
    void read(IStream& in) override { in >> weight >> tags >> place; }

    float weight = 0;
    std::set<std::string> tags;
    tovek::math::Point2I place{0, 0};
};

class FuzzNode : public Object {
public:
    static constexpr const char* stream_name = "class tovek::fuzz::Node";
    FuzzNode() { live().insert(this); }
    ~FuzzNode() override { live().erase(this); }
    void write(OStream& out) const override {
        out << id << name << title << values << next << shared << children << counts << items;
    }
    void read(IStream& in) override {
        in >> id >> name >> title >> values >> next >> shared >> children >> counts >> items;
    }
    // Moves every link out, so loops through this node can be broken.
    void unlink() {
        auto a = std::move(next);
        auto b = std::move(shared);
        auto c = std::move(children);
        auto d = std::move(items);
    }

    std::int32_t id = 0;
    std::string name;
    std::wstring title;
    std::vector<std::int32_t> values;
    Ptr<FuzzNode> next;
    std::shared_ptr<FuzzNode> shared;
    std::list<Ptr<FuzzNode>> children;
    std::map<std::string, std::int32_t> counts;
    std::map<std::int32_t, std::shared_ptr<FuzzItem>> items;
};

class FuzzLeaf : public FuzzNode {
public:
    static constexpr const char* stream_name = "class tovek::fuzz::Leaf";
    void write(OStream& out) const override {
        FuzzNode::write(out);
        out << colour;
    }
    void read(IStream& in) override {
        FuzzNode::read(in);
        in >> colour;
    }
    std::int32_t colour = 0;
};

tovek::Factory<FuzzItem> item_factory;
tovek::Factory<FuzzNode> node_factory;
tovek::Factory<FuzzLeaf> leaf_factory;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "object stream invariant broken: %s\n", what);
        std::abort();
    }
}

// What one run read and owns.
struct Haul {
    std::vector<std::unique_ptr<Object>> plain;  // new objects of plain reads
    std::vector<Ptr<FuzzNode>> ptrs;
    std::vector<std::shared_ptr<FuzzNode>> shared;
    std::vector<std::map<std::int32_t, std::shared_ptr<FuzzItem>>> maps;
    std::vector<Ptr<FuzzItem>> items;
    std::set<void*> blocks;  // raw blocks; a reference gives the same storage again
    ~Haul() {
        for (void* block : blocks) tovek::Allocator::deallocate(block);
    }
};

void read_script(IStream& in, Haul& haul) {
    for (int step = 0; step < 64 && in.good(); ++step) {
        std::int32_t op = 0;
        in >> op;
        if (!in.good()) return;
        switch (static_cast<std::uint32_t>(op) % 9) {
        case 0: {
            const IStream::ObjectRead read = in.read_object_record(nullptr);
            if (Object* object = in.hand_out(read); object && read.created) haul.plain.emplace_back(object);
            break;
        }
        case 1:
            haul.ptrs.emplace_back();
            in >> haul.ptrs.back();
            break;
        case 2:
            haul.shared.emplace_back();
            in >> haul.shared.back();
            break;
        case 3: {
            std::vector<Ptr<FuzzNode>> nodes;
            in >> nodes;
            haul.ptrs.insert(haul.ptrs.end(), nodes.begin(), nodes.end());
            break;
        }
        case 4:
            haul.maps.emplace_back();
            in >> haul.maps.back();
            break;
        case 5: {
            std::string text;
            std::wstring wide;
            in >> text >> wide;
            break;
        }
        case 6:
            if (void* block = in.read_block()) haul.blocks.insert(block);
            break;
        case 7:
            haul.items.emplace_back();
            in >> haul.items.back();
            break;
        default: {
            std::list<std::string> names;
            std::map<std::string, std::string> pairs;
            in >> names >> pairs;
            break;
        }
        }
    }
}

// Breaks loops between the nodes still alive, then checks that nothing is left.
void release_everything() {
    for (int round = 0; round < 8 && !live().empty(); ++round) {
        const std::vector<Object*> snapshot(live().begin(), live().end());
        for (Object* object : snapshot) {
            if (!live().count(object)) continue;
            if (auto* node = dynamic_cast<FuzzNode*>(object)) node->unlink();
        }
    }
    check(live().empty(), "objects left alive after the stream and its results were released");
}

void run(const std::uint8_t* data, std::size_t size, int mask) {
    {
        Haul haul;
        {
            std::stringbuf buffer(std::string(reinterpret_cast<const char*>(data), size));
            IStream in(&buffer);
            in.exceptions(mask);
            try {
                in.read_header();
                read_script(in, haul);
            } catch (const tovek::io::Failure&) {
                check(mask != 0, "a failure raised under an empty mask");
            }
        }
        // haul goes after the stream, which may still refer to plain objects.
    }
    release_everything();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        // The damaged inputs log a lot; the log is not what is being tested.
        tovek::lower_log_limits(tovek::all_log_kinds, -2147483647);
        return true;
    }();
    (void)quiet;
    run(data, size, tovek::io::default_exception_mask);
    run(data, size, 0);
    return 0;
}
