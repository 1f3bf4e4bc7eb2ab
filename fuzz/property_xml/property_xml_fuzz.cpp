// Fuzz target for the property XML: the input is loaded as a manager's file, saved and loaded
// again. A save that succeeds must give a file that loads back to the same text; a save that
// fails must leave the file it would replace alone; a file that does not load must be kept
// aside. Each input starts in an empty folder.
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
    media_fuzz::scratch().Clear();
    const std::string path = media_fuzz::scratch().Write("props.xml", data, size);
    tovek::tandry::set_writable_root(media_fuzz::scratch().folder());
    const std::string saved = media_fuzz::scratch().folder() + "/saved.xml";

    tovek::tandry::TandryPropertyManager manager;
    // A file the manager cannot read is kept aside whole, never lost.
    media_fuzz::Check(manager.open(path) || (platform::exists(path + ".broken") && !platform::exists(path)),
                      "a file that does not load is kept aside");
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
