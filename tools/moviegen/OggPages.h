#pragma once
// The pages of one Ogg stream with a fixed stream number, gathered as the bytes of a file.
#include <ogg/ogg.h>

#include <string>

namespace moviegen {

class OggPages {
public:
    OggPages();
    ~OggPages();
    OggPages(const OggPages&) = delete;
    OggPages& operator=(const OggPages&) = delete;

    // A packet into the page being filled, which goes out once it is full.
    void Add(ogg_packet& packet);
    // A packet into the page being filled, kept there until Flush.
    void Queue(ogg_packet& packet);
    // Ends the page being filled: a header that stands alone, the headers' last page, the
    // stream's end.
    void Flush();

    const std::string& Bytes() const { return bytes_; }

private:
    void Append(const ogg_page& page);

    ogg_stream_state stream_;
    std::string bytes_;
};

}  // namespace moviegen
