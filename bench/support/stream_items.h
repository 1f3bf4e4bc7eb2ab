#pragma once
// The small polymorphic object the object-stream benchmarks write and read (a number, a name,
// a short list of numbers and a float), and a read-only stream buffer over bytes in memory
// with the positions object streams ask for.
#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"

namespace bench_support {

class StreamItem : public tovek::io::Object {
public:
    static constexpr const char* stream_name = "class tovek::bench::Item";
    void write(tovek::io::OStream& out) const override { out << id << name << values << weight; }
    void read(tovek::io::IStream& in) override { in >> id >> name >> values >> weight; }

    std::int32_t id = 0;
    std::string name;
    std::vector<std::int32_t> values;
    float weight = 0;
};

inline const tovek::Factory<StreamItem> stream_item_factory;

// The i-th item's fields; any type with the same members takes them.
template <class T>
void fill_stream_item(T& item, int i) {
    item.id = i;
    item.name = "item-" + std::to_string(i);
    item.values = {i, i * 2, i * 3, 7};
    item.weight = static_cast<float>(i) * 0.5f;
}

class ViewBuf : public std::streambuf {
public:
    explicit ViewBuf(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
        const off_type base = direction == std::ios_base::beg ? 0
                              : direction == std::ios_base::cur ? gptr() - eback()
                                                                : egptr() - eback();
        return seekpos(pos_type(base + offset), which);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        const off_type target = off_type(position);
        if (!(which & std::ios_base::in) || target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return position;
    }
};

}  // namespace bench_support
