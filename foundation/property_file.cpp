// The binary form of a property manager's file: an object stream header, a reserved int32 (0),
// the group count, then per group (in name order) its name, its property count and each
// property's key and value. Integers are 32-bit little-endian; a text is its 32-bit length and
// its bytes.
#include <ostream>

#include "foundation/broken_file.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/property.h"

namespace tovek::properties {

namespace {

// The least one group (name length, property count) and one property (two lengths) take.
constexpr std::int64_t min_group_bytes = 8;
constexpr std::int64_t min_property_bytes = 8;

}  // namespace

bool PropertyManager::load(const std::string& file_name) {
    io::IFStream in;
    try {
        // A file that cannot be opened raises the stream's open error, naming the file, out to
        // the caller; everything after the opening is the file's own damage.
        in.open(file_name, io::mode_in, io::default_exception_mask);
        std::int32_t reserved = 0;
        std::int32_t group_count = 0;
        in >> reserved >> group_count;
        if (group_count > 0 && in.check_stored_count(group_count, "group count", min_group_bytes)) {
            for (std::int32_t g = 0; g < group_count; ++g) {
                std::string name;
                in >> name;
                auto group = std::make_shared<Properties>(name);
                store_loaded_group(group);
                std::int32_t property_count = 0;
                in >> property_count;
                if (property_count <= 0 || !in.check_stored_count(property_count, "property count", min_property_bytes)) {
                    continue;
                }
                for (std::int32_t p = 0; p < property_count; ++p) {
                    std::string key;
                    std::string value;
                    in >> key >> value;
                    group->add_property(std::make_shared<Property>(std::move(key), std::move(value)));
                }
            }
        }
        in.close();
        return true;
    } catch (const std::exception& e) {
        drop_groups();
        if (!in.is_open()) throw;
        in.close();
        error_log.default_stream() << "The property file '" << file_name << "' cannot be read: " << e.what()
                                   << std::endl;
    }
    // A file that cannot be read is kept beside, never deleted, so that nothing is lost.
    move_aside(file_name);
    return false;
}

bool PropertyManager::save(const std::string& file_name) {
    if (file_name.empty()) return false;
    create_file_directories(file_name);
    try {
        io::OFStream out(file_name, io::mode_out | io::mode_trunc, io::default_exception_mask);
        out << std::int32_t{0} << static_cast<std::int32_t>(groups_.size());
        for (const auto& [name, group] : groups_) {
            out << name << static_cast<std::int32_t>(group->property_list().size());
            for (const PropertyPtr& property : group->property_list()) out << property->key() << property->value();
        }
        out.close();
        return true;
    } catch (const std::exception& e) {
        error_log.default_stream() << "Properties were not saved to '" << file_name << "': " << e.what() << std::endl;
        return false;
    }
}

}  // namespace tovek::properties
