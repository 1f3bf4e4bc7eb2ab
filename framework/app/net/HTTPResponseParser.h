#pragma once
// Reads an HTTP/1.x response as its bytes arrive: the status line and headers, then a body
// delimited by "Content-Length", by chunks, or by the end of the connection.
#include <cstddef>
#include <string>
#include <string_view>

namespace Lumo {

// The decimal value after blanks and a sign, up to the first non-digit, 0 without digits and
// clamped to the int range, as the C library's atoi reads a header value or a port.
int LeadingDecimal(std::string_view text);

class HTTPResponseParser {
public:
    enum class State {
        reading,     // more bytes are needed
        complete,    // the announced body or the final chunk has arrived
        notFound,    // status "404"
        badStatus,   // a status other than "200" and "404", or a status line too short to hold one
        broken,      // an unparsable chunk size, a body above the size limit, or a header or chunk
                     // size line above kMaxLine, or headers above kMaxHeaders
    };

    static constexpr std::size_t kMaxBody = 16u * 1024 * 1024;
    // The longest header or chunk size line, and all header lines together (each without its
    // CR LF).
    static constexpr std::size_t kMaxLine = 8u * 1024;
    static constexpr std::size_t kMaxHeaders = 64u * 1024;

    // Takes the next bytes and parses as far as they allow.
    State Feed(std::string_view bytes);
    // The connection closed: complete when the body ends with the connection, broken when
    // the headers, the announced length or the chunks were cut short.
    State Finish();

    State GetState() const { return state; }
    const std::string& GetContent() const { return content; }
    int GetContentLength() const { return contentLength; }
    // Whether the last Feed moved the parse position (a pass without progress waits for bytes).
    bool Advanced() const { return advanced; }

private:
    bool ParseHeaderLine(std::string_view line);
    bool Step();
    // Where the line at the parse position ends (its CR), or npos while its end has not arrived
    // or when it is too long (the state is then broken). Bytes are searched once only.
    std::size_t FindLineEnd(std::size_t limit);

    std::string buffer;
    std::size_t position = 0;
    std::size_t searched = 0;     // no line end begins before this (beyond the parse position)
    std::size_t headerBytes = 0;  // of the header lines read so far, without their line ends
    std::string content;
    bool headersDone = false;
    bool chunked = false;
    int contentLength = 0;
    long long remaining = 0;      // of a "Content-Length" body
    long long chunkRemaining = 0;
    bool chunkTrailerPending = false;  // the CRLF after a complete chunk has not arrived yet
    bool advanced = false;
    State state = State::reading;
};

}  // namespace Lumo
