#include "foundation/factory.h"

#include <cstdio>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "foundation/error_report.h"

namespace tovek {

namespace {

// h = 5h + c over the bytes taken as signed chars.
struct FactoryNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        std::uint32_t h = 0;
        for (char c : name) h = 5 * h + static_cast<std::uint32_t>(static_cast<signed char>(c));
        return h;
    }
};

using FactoryTable = std::unordered_map<std::string, AbstractFactory*, FactoryNameHash, std::equal_to<>>;

// Made on first use and never destroyed, so factories may register and unregister from static
// initialisers and destructors in any order.
FactoryTable& factory_table() {
    static FactoryTable* table = new FactoryTable;
    return *table;
}

std::unordered_map<std::type_index, const char*>& stream_names() {
    static auto* names = new std::unordered_map<std::type_index, const char*>;
    return *names;
}

AbstractFactory* lookup(std::string_view name) {
    FactoryTable& table = factory_table();
    auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

// Replaces every occurrence of from by to; the search resumes where the replacement was made.
bool shorten(std::string& name, std::string_view from, std::string_view to) {
    bool replaced = false;
    std::size_t position = 0;
    while ((position = name.find(from, position)) != std::string::npos) {
        name.replace(position, from.size(), to);
        replaced = true;
    }
    return replaced;
}

}  // namespace

// A factory's next link points at the factory of the same name registered before it; the
// table holds the newest one.
void AbstractFactory::register_factory(std::string_view class_name) {
    class_name_.assign(class_name);
    FactoryTable& table = factory_table();
    auto [entry, inserted] = table.try_emplace(class_name_, this);
    next_ = inserted ? nullptr : entry->second;
    entry->second = this;
}

AbstractFactory::~AbstractFactory() {
    if (class_name_.empty()) return;
    FactoryTable& table = factory_table();
    auto entry = table.find(class_name_);
    if (entry == table.end()) return;
    if (entry->second == this) {
        if (next_) {
            entry->second = next_;
        } else {
            table.erase(entry);
        }
        return;
    }
    // Destroyed out of order: unlink it from the middle of its chain.
    for (AbstractFactory* newer = entry->second; newer; newer = newer->next_) {
        if (newer->next_ == this) {
            newer->next_ = next_;
            break;
        }
    }
}

AbstractFactory* find_factory(std::string_view class_name) {
    if (AbstractFactory* factory = lookup(class_name)) return factory;
    std::string shortened(class_name);
    bool replaced = shorten(shortened, "windows::", "win::");
    replaced |= shorten(shortened, "graphics::", "g::");
    replaced |= shorten(shortened, "mathematics::", "math::");
    replaced |= shorten(shortened, "scene_graph::", "sg::");
    replaced |= shorten(shortened, "direct3d::", "d3d::");
    return replaced ? lookup(shortened) : nullptr;
}

AbstractFactory* find_factory(const char* class_name) {
    return find_factory(std::string_view(class_name ? class_name : ""));
}

FactoryExc::FactoryExc(std::string_view class_name)
    : Exception(("Factory<" + std::string(class_name) + "> not found").c_str()), name_(class_name) {}

namespace {

[[noreturn]] void raise_factory_exception(std::string_view class_name, int line) {
    const FactoryExc failure(class_name);
    report_and_throw(SourceLocation{"..\\src\\tovek\\AbstractFactory", line, "tovek::throw_factory_exception"},
                     failure);
}

}  // namespace

void throw_factory_exception(const std::string& class_name) { raise_factory_exception(class_name, 302); }

void throw_factory_exception(const char* class_name) {
    raise_factory_exception(class_name ? class_name : "", 297);
}

const char* registered_stream_name(const std::type_info& type) {
    auto& names = stream_names();
    auto found = names.find(std::type_index(type));
    return found == names.end() ? nullptr : found->second;
}

void register_stream_name(const std::type_info& type, const char* stream_name) {
    stream_names()[std::type_index(type)] = stream_name;
}

}  // namespace tovek
