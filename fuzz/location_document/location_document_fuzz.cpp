// Fuzz target for location documents: the input goes through the XML node layer into the
// check a farm makes before it is built. Every message names the file; a document the check
// passes gives the farm at least one barrel and one box level.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "game/zeda/location_check.h"
#include "game/zeda/storage_level.h"
#include "tandry/xml/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("location_1.xml", data, size);
    tovek::tandry::xml::XmlNodeReader document;
    document.load(path);
    const tovek::harvora::LocationProblems problems = tovek::harvora::check_location_document(document, "location_1.xml");
    for (const std::string& line : problems.errors) {
        media_fuzz::Check(line.rfind("location_1.xml: ", 0) == 0, "an error names the file");
    }
    for (const std::string& line : problems.warnings) {
        media_fuzz::Check(line.rfind("location_1.xml: ", 0) == 0, "a warning names the file");
    }
    if (problems.errors.empty()) {
        for (const char* node : {"zeda/water_storage", "zeda/product_storage"}) {
            const auto storage = document.find_node(node);
            media_fuzz::Check(storage && !tovek::harvora::read_storage_levels(*storage, nullptr).empty(),
                              "a farm that can be made has a level of each storage");
        }
    }
    return 0;
}
