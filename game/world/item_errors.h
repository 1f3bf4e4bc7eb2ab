#pragma once
// The exception of an item whose data the items document does not have: "Can't find product: "
// or "Can't find WellItem: " followed by the name. It is a project exception, so the program's
// entry reports it and shuts down in order.
#include <string>

#include "foundation/exception.h"

namespace tovek::harvora {

class ItemNotFound : public Exception {
public:
    ItemNotFound(const std::string& prefix, const std::string& name)
        : Exception((prefix + name).c_str()), name_(name) {}
    const char* class_name() const noexcept override { return "class tovek::harvora::ItemNotFound"; }
    const std::string& item_name() const { return name_; }

private:
    std::string name_;
};

}  // namespace tovek::harvora
