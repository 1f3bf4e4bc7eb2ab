#include "framework/display/VertexArray.h"

#include <algorithm>

namespace Lumo {

void VertexArray::push_back(const ScreenVertex& vertex)
{
    if (count_ == capacity_) {
        // The vertex may be one of this list's own, and growing lets the old storage go.
        const ScreenVertex held = vertex;
        reserve(capacity_ * 2);
        data_[count_++] = held;
        return;
    }
    data_[count_++] = vertex;
}

void VertexArray::reserve(int n)
{
    if (n <= capacity_) {
        return;
    }
    auto grown = std::make_unique<ScreenVertex[]>(static_cast<std::size_t>(n));
    std::copy(data_, data_ + count_, grown.get());
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = n;
}

void VertexArray::assign(const VertexArray& other)
{
    reserve(other.count_);
    std::copy(other.data_, other.data_ + other.count_, data_);
    count_ = other.count_;
}

}  // namespace Lumo
