#pragma once
// Shared by the fuzz targets of the game world: a data folder in the scratch folder that holds
// the items and skills documents (the input may replace one), made the working folder, with a
// fresh document cache and fresh run caches for every input.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "game/base/resource_cache.h"
#include "game/world/item_kinds.h"
#include "platform/files.h"
#include "tandry/properties/property_manager_registry.h"

namespace game_world_fuzz {

inline const char* const items_xml =
    "<weapons><simple_sword attack=\"1.5\" cursor=\"sword\" price=\"10\"/><golden_hoe attack=\"3\" price=\"250\"/>"
    "</weapons><items><water price=\"3\"/><wells><well price=\"400\" pail=\"pail\" pail_height=\"40\"/></wells>"
    "<upgrade_zeda_items><scarecrow price=\"300\"/></upgrade_zeda_items><ridges><location_1 price=\"20\"/></ridges>"
    "</items>";
inline const char* const skills_xml =
    "<character><skills><trade><l1><buy_goods k=\"0.2\"/></l1></trade></skills><skill_limits buy_goods=\"0.3\"/>"
    "<events><gather_product><s value=\"3\"><bonus k=\"0.2\"/></s></gather_product></events></character>"
    "<exp_levels><s l=\"100\"/><s l=\"200\"/></exp_levels>";

// The fuzz program's picture and document cache, in use from the first input to the program's
// end; each input renews it, so the documents are read anew.
class ResourceCache {
public:
    void renew() {
        in_use_.reset();
        cache_ = std::make_unique<tovek::harvora::ResourceManager>();
        in_use_ = std::make_unique<tovek::harvora::ResourceManager::InUse>(*cache_);
    }

private:
    std::unique_ptr<tovek::harvora::ResourceManager> cache_;
    std::unique_ptr<tovek::harvora::ResourceManager::InUse> in_use_;
};

inline ResourceCache& resource_cache() {
    static ResourceCache cache;
    return cache;
}

inline void write(const std::string& relative, const std::string& bytes) {
    const std::string path = media_fuzz::scratch().folder() + "/" + relative;
    platform::make_directories(path.substr(0, path.rfind('/')));
    media_fuzz::scratch().Write(relative, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The data folder with both documents, the working folder, a fresh resource cache.
inline void fresh_data(const std::string& items = items_xml, const std::string& skills = skills_xml) {
    fuzz_support::quiet_log();
    write("xml/locations/items.xml", items);
    write("xml/locations/skills.xml", skills);
    platform::set_current_directory(media_fuzz::scratch().folder());
    platform::forget_resolved_paths();
    resource_cache().renew();
}

// The bytes a record's writer gives; a record that was read must write.
inline std::string written_record(const std::function<void(tovek::io::OStream&)>& write) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    try {
        write(out);
    } catch (const std::exception&) {
        media_fuzz::Check(false, "a record that was read writes");
    }
    media_fuzz::Check(out.good(), "a record that was read writes");
    return buffer.str();
}

// Whether the read worked.
inline bool read_record(const std::string& bytes, const std::function<void(tovek::io::IStream&)>& read) {
    std::stringbuf buffer(bytes);
    tovek::io::IStream in(&buffer);
    try {
        read(in);
    } catch (const std::exception&) {
        return false;
    }
    return !in.failed();
}

// A target that reads the input checks that its record reads back and writes the same bytes.
template <class Target, class Make>
void round_trip(const std::string& input, const Make& make) {
    auto target = make();
    if (!read_record(input, [&](tovek::io::IStream& in) { target->read(in); }))
        return;
    const std::string first = written_record([&](tovek::io::OStream& out) { target->write(out); });
    auto again = make();
    media_fuzz::Check(read_record(first, [&](tovek::io::IStream& in) { again->read(in); }),
                      "a written record reads back");
    media_fuzz::Check(written_record([&](tovek::io::OStream& out) { again->write(out); }) == first,
                      "and writes the same bytes");
}

// Both property managers on the scratch folder's "properties_en.xml" and "properties.xml",
// published while it lives.
class ScratchProperties {
public:
    ScratchProperties() {
        tovek::tandry::set_property_manager_registry(&registry_);
        registry_.suppress_saving();
        registry_.add(tovek::tandry::lang_property_manager_id, media_fuzz::scratch().folder() + "/properties_en.xml");
        registry_.add(tovek::tandry::common_property_manager_id, media_fuzz::scratch().folder() + "/properties.xml");
    }
    ~ScratchProperties() { tovek::tandry::set_property_manager_registry(nullptr); }
    ScratchProperties(const ScratchProperties&) = delete;
    ScratchProperties& operator=(const ScratchProperties&) = delete;

private:
    tovek::tandry::PropertyManagerRegistry registry_;
};

}  // namespace game_world_fuzz
