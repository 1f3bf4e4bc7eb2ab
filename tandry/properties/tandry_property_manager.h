#pragma once
// The application's editable property managers keep their file as XML: each group is an
// element (the group a/b/c is c inside b inside a), each property an attribute of it.
//
//     <?xml version="1.0" encoding="windows-1251"?>
//
//     <root>
//       <menu
//         image="menu.png"
//       >
//         <play
//           dimensions="100; 30"
//           position="10; 20"
//         />
//       </menu>
//     </root>
//
// Elements and attributes are written in ascending byte order of their names, lines end in
// CR LF, top-level elements are separated by an empty line and the file ends without a line
// end. Sibling groups numbered name.00001 to name.0000n without gaps are written as "name."
// and numbered again in document order when read. Values escape '&', '<', '"' and line feed.
//
// The file named is a data file: load() reads its writable copy when there is one (a copy that
// does not parse is moved aside as ".broken" and the data file is read instead) and save()
// writes only the copy (writable_copy.h). A save builds the text, reads it back and compares
// it with the groups before the copy is replaced; on any failure the file and its ".bak" stay,
// "Properties was not saved: " and the file name is shown and logged.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/property.h"

namespace tovek::tandry {

// Whether a group of that name can stand in the file: every '/'-separated part is an XML name
// that reads back as itself.
bool is_writable_group_name(std::string_view name);

class TandryPropertyManager : public properties::PropertyManager {
public:
    TandryPropertyManager();
    // Saves a modified manager in its XML form; never throws.
    ~TandryPropertyManager() override;

    bool load(const std::string& file_name) override;
    bool save(const std::string& file_name) override;

    // The XML text of the groups. Groups and keys whose names cannot stand in the file are
    // left out and named in skipped (when given).
    std::string to_text(std::vector<std::string>* skipped = nullptr) const;
    // The data file was damaged: what was read stays, but nothing is saved over it.
    bool save_refused() const { return save_refused_; }

private:
    bool read_file(const std::string& path, bool& damaged);
    bool save_checked(const std::string& file_name);

    bool save_refused_ = false;
};

}  // namespace tovek::tandry
