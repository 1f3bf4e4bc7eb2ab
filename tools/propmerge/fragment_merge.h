#pragma once
// Merges property fragments into one property manager. A fragment is an XML file:
//
//     <fragment manager="lang">
//       <root>
//         <main_menu font="FONT_SANS14">
//           <play position="300; 200" dimensions="200; 40"/>
//         </main_menu>
//       </root>
//     </fragment>
//
// Each element below <fragment> is a group (root/main_menu, root/main_menu/play), each of
// its attributes a property. Elements whose name ends in '.' are numbered in document order
// per path, across all fragments, as the property file's reader numbers them
// (bouquet.00001, bouquet.00002, ...). Fragments are plain ASCII without entities.
#include <map>
#include <string>

#include "tools/table_reader/fragment_header.h"

namespace tovek::tandry {
class TandryPropertyManager;
}

namespace harvora::tools {

class FragmentMerge {
public:
    FragmentMerge(tovek::tandry::TandryPropertyManager& manager, FragmentManager wanted)
        : manager_(manager), wanted_(wanted) {}

    // Adds the fragment's groups when its header names the wanted manager; a fragment of
    // the other manager is passed over. Throws a TableError naming the file and the line of
    // the first fault: a bad header, a byte that is not printable ASCII, '&', an XML error,
    // text between elements, a name the property file cannot hold, a key set twice in one
    // element, or a group already defined (by this or an earlier fragment).
    void Add(const std::string& path);

private:
    tovek::tandry::TandryPropertyManager& manager_;
    FragmentManager wanted_;
    std::map<std::string, unsigned> numbering_;     // per element path ending in '.'
    std::map<std::string, std::string> definedAt_;  // group name -> "file:line"
};

}  // namespace harvora::tools
