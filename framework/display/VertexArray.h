#pragma once
// The 3-D renderer's pre-transformed vertex and the growable list the polygon clipper
// reads and fills.
#include <cstdint>
#include <memory>

namespace Lumo {

// Screen position (z and rhw unused by the 2-D path), diffuse and specular colour, and
// one texture position: 32 bytes, in this order.
struct ScreenVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(ScreenVertex) == 32);

// Room for 100 vertices inside the list itself; beyond that the capacity doubles on the
// heap each time the list is full. Emptying (clear) keeps the storage.
class VertexArray {
public:
    static constexpr int kInlineCapacity = 100;

    VertexArray() = default;
    VertexArray(const VertexArray& other) { assign(other); }
    VertexArray& operator=(const VertexArray& other)
    {
        if (this != &other) {
            assign(other);
        }
        return *this;
    }
    ~VertexArray() = default;

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    const ScreenVertex* data() const { return data_; }
    ScreenVertex* data() { return data_; }
    const ScreenVertex& operator[](int i) const { return data_[i]; }
    ScreenVertex& operator[](int i) { return data_[i]; }

    void push_back(const ScreenVertex& vertex);
    // Makes room for n vertices; keeps the vertices held.
    void reserve(int n);
    // Becomes a copy of the other list's vertices.
    void assign(const VertexArray& other);
    void clear() { count_ = 0; }

private:
    ScreenVertex inline_[kInlineCapacity];
    std::unique_ptr<ScreenVertex[]> heap_;
    ScreenVertex* data_ = inline_;
    int count_ = 0;
    int capacity_ = kInlineCapacity;
};

}  // namespace Lumo
