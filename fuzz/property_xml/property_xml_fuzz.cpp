// Fuzz target for the property XML: the input is loaded as a manager's file, saved and loaded
// again. A save that succeeds must give a file that loads back to the same text; a save that
// fails must leave the file it would replace alone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "platform/files.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tandry/base/writable_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("props.xml", data, size);
    tovek::tandry::set_writable_root(media_fuzz::scratch().folder());
    const std::string saved = media_fuzz::scratch().folder() + "/saved.xml";
    platform::remove_file(saved);
    platform::remove_file(saved + ".bak");

    tovek::tandry::TandryPropertyManager manager;
    manager.open(path);
    manager.suppress_saving();
    const std::string text = manager.to_text();
    if (manager.save(saved)) {
        tovek::tandry::TandryPropertyManager again;
        media_fuzz::Check(again.open(saved), "a saved file loads");
        media_fuzz::Check(again.to_text() == text, "a saved file loads back to the same text");
        again.suppress_saving();
    } else {
        media_fuzz::Check(!platform::exists(saved), "a failed save writes nothing");
    }
    tovek::tandry::set_writable_root("");
    return 0;
}
