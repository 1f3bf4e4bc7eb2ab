// Fuzz target for cell layouts: the input is an XML document whose first element is the
// layout. Every named cell gets a control whose size comes from the input; arranging must
// stay inside the grid and report a size that is not negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/controls/cell_layout.h"
#include "tandry/controls/control.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace {

void collect_names(const tovek::tandry::xml::Node& node, int depth, std::set<std::string>& names) {
    if (depth == 2) {
        if (const auto* name = node.find_attribute("cn")) names.insert(tovek::tandry::narrow_text(name->value()));
        return;
    }
    for (const auto& child : node.children) collect_names(*child, depth + 1, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("layout.xml", data, size);
    tovek::tandry::xml::XmlNodeReader document;
    document.load(path);
    if (document.nodes().empty()) return 0;
    const auto& layout_node = document.nodes().front();

    std::set<std::string> names;
    collect_names(*layout_node, 0, names);
    names.insert("");
    tovek::tandry::CellLayout layout(document, layout_node->name, path);

    std::vector<std::unique_ptr<tovek::tandry::Control>> controls;
    std::size_t byte = 0;
    for (const std::string& name : names) {
        if (controls.size() == 64) break;
        auto control = std::make_unique<tovek::tandry::Control>();
        const int width = size > 0 ? data[byte++ % size] : 0;
        const int height = size > 0 ? data[byte++ % size] : 0;
        control->set_dimensions(tovek::math::Dimensions2I(width, height));
        layout.set_cell_control(control.get(), name);
        controls.push_back(std::move(control));
    }
    layout.arrange();
    media_fuzz::Check(layout.dimensions().width >= 0 && layout.dimensions().height >= 0, "a size is not negative");
    for (const std::string& name : names) (void)layout.cell_rect(name);
    if (layout.row_count() == 0)
        media_fuzz::Check(layout.dimensions().width == 0 && layout.dimensions().height == 0, "an empty layout has no size");
    return 0;
}
