/*
 * Packets collect in libogg's stream state, and each page it releases is copied at once to the end
 * of bytes_. Packets still waiting there are missing from Bytes until a Flush.
 */
#include "tools/moviegen/OggPages.h"

namespace moviegen {

namespace {

constexpr int kStreamSerial = 0x48617276;

}  // namespace

OggPages::OggPages()
{
    ogg_stream_init(&stream_, kStreamSerial);
}

OggPages::~OggPages()
{
    ogg_stream_clear(&stream_);
}

void OggPages::Add(ogg_packet& packet)
{
    Queue(packet);
    ogg_page page;
    while (ogg_stream_pageout(&stream_, &page) > 0)
        Append(page);
}

void OggPages::Queue(ogg_packet& packet)
{
    ogg_stream_packetin(&stream_, &packet);
}

void OggPages::Flush()
{
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) > 0)
        Append(page);
}

void OggPages::Append(const ogg_page& page)
{
    // libogg owns the page's memory and may reuse it on a later call, so both parts are copied
    // now, header first.
    bytes_.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    bytes_.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace moviegen
