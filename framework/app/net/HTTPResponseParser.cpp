/*
 * Received bytes gather in one buffer, and a loop of small steps turns them into header lines and
 * then into body content, until more bytes are needed or the state is final. Once the headers are
 * done, chunks take precedence over an announced length; without either, the body runs until the
 * connection closes. Feed takes each piece as it arrives and Finish is for the end of the
 * connection. A final state stays: later calls return it unchanged.
 */
#include "framework/app/net/HTTPResponseParser.h"

#include <algorithm>
#include <cstdlib>

#include "framework/base/NumberUtils.h"

namespace Lumo {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

int LeadingDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long value = 0;
    // The loop stops once the value passes the int range, so the long long cannot overflow however
    // many digits follow: "99999999999" stops at 9999999999 and gives 2147483647, or -2147483647
    // with a minus sign.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 0x7FFFFFFF)
        value = value * 10 + (text[at++] - '0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return static_cast<int>(negative ? -value : value);
}

HTTPResponseParser::State HTTPResponseParser::Feed(std::string_view bytes) {
    if (state != State::reading) return state;
    buffer.append(bytes);
    const std::size_t before = position;
    while (state == State::reading && Step()) {
    }
    // Compared before the clean-up below, which sets the position back to 0.
    advanced = position != before;
    // Parsed bytes are not needed again.
    if (position > 4096 && position == buffer.size()) {
        // Both position and searched are offsets into the buffer, so they restart together with
        // it.
        buffer.clear();
        position = 0;
        searched = 0;
    }
    return state;
}

HTTPResponseParser::State HTTPResponseParser::Finish() {
    if (state != State::reading) return state;
    // Only a body that ends with the connection may end here.
    if (headersDone && !chunked && contentLength <= 0) {
        state = State::complete;
    } else {
        // A body with a length or with chunks turns complete in Step, so one still reading here
        // was cut short.
        state = State::broken;
    }
    return state;
}

// Names match exactly, letter case included, and other header lines are passed over. False means
// the state is already final and ends the loop in Feed.
bool HTTPResponseParser::ParseHeaderLine(std::string_view line) {
    if (StartsWith(line, "HTTP/1.")) {
        if (line.size() < 12) {
            state = State::badStatus;
            return false;
        }
        // In "HTTP/1.1 200 OK" the status fills characters 9 to 11, hence the minimum of 12 above.
        const std::string_view status = line.substr(9, 3);
        if (status == "404") {
            state = State::notFound;
            return false;
        }
        if (status != "200") {
            state = State::badStatus;
            return false;
        }
    } else if (line == "Transfer-Encoding: chunked") {
        chunked = true;
    } else if (StartsWith(line, "Transfer-Encoding: ")) {
        if (line.substr(19) != "identity") chunked = true;
    } else if (StartsWith(line, "Content-Length: ")) {
        const int length = LeadingDecimal(line.substr(16));
        // Checked before it is stored, so a body with an announced length needs no size check
        // while it is copied.
        if (length > static_cast<long long>(kMaxBody)) {
            state = State::broken;
            return false;
        }
        contentLength = length;
        remaining = length;
    } else if (line.empty()) {
        headersDone = true;
    }
    return true;
}

// The limit counts the line without its CR LF. A line still arriving is measured too, so an
// endless one is refused early. A last CR is left out of the count because it may start the line
// end: with a limit of 8192, 8192 characters and a CR still pass.
std::size_t HTTPResponseParser::FindLineEnd(std::size_t limit) {
    const std::size_t end = buffer.find("\r\n", std::max(position, searched));
    std::size_t length = (end == std::string::npos ? buffer.size() : end) - position;
    if (end == std::string::npos && length > 0 && buffer.back() == '\r') --length;
    if (length > limit) {
        state = State::broken;
        return std::string::npos;
    }
    // A CR at the very end may begin the line end that the next bytes finish.
    searched = end == std::string::npos ? std::max(position, buffer.size() - 1) : end + 2;
    return end;
}

// One step of the parse; false when it needs more bytes (or the state is final).
bool HTTPResponseParser::Step() {
    if (!headersDone) {
        // An accepted line is never longer than what is left of kMaxHeaders, so the subtraction
        // cannot wrap: after 60 KiB of headers the next line may have 4 KiB.
        const std::size_t end = FindLineEnd(std::min(kMaxLine, kMaxHeaders - headerBytes));
        if (end == std::string::npos) return false;
        const std::string_view line(buffer.data() + position, end - position);
        headerBytes += line.size();
        position = end + 2;
        return ParseHeaderLine(line);
    }
    const std::size_t available = buffer.size() - position;
    if (chunked) {
        // The CR LF after a chunk may come in a later piece. It is skipped by count, before the
        // next size line is looked for.
        if (chunkTrailerPending) {
            if (available < 2) return false;
            position += 2;
            chunkTrailerPending = false;
        }
        if (chunkRemaining == 0) {
            const std::size_t end = FindLineEnd(kMaxLine);
            if (end == std::string::npos) return false;
            std::string_view sizeLine = TrimBlanks(std::string_view(buffer.data() + position, end - position));
            // More than eight digits would wrap around in the 32-bit parse (and a wrapped 0
            // would end the body early): such a size is refused like any unreadable one.
            while (sizeLine.size() > 1 && sizeLine.front() == '0')
                sizeLine.remove_prefix(1);
            std::int32_t size = 0;
            // The digits are hexadecimal: "1A" is read as "0x1A", a chunk of 26 bytes.
            if (sizeLine.empty() || sizeLine.size() > 8 || !ParseInt("0x" + std::string(sizeLine), size) || size < 0) {
                state = State::broken;
                return false;
            }
            position = end + 2;
            if (size == 0) {
                // The zero chunk ends the body at once; lines that follow it stay unread.
                state = State::complete;
                return false;
            }
            // The announced size is tested before the chunk's data is copied, so the content
            // cannot grow past kMaxBody.
            if (content.size() + static_cast<std::size_t>(size) > kMaxBody) {
                state = State::broken;
                return false;
            }
            chunkRemaining = size;
        }
        const std::size_t now = buffer.size() - position;
        if (now == 0) return false;
        // With 26 bytes to go and 10 at hand, 10 are copied and chunkRemaining keeps 16 for the
        // next Feed.
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(chunkRemaining), now);
        content.append(buffer, position, take);
        position += take;
        chunkRemaining -= static_cast<long long>(take);
        if (chunkRemaining == 0) chunkTrailerPending = true;
        return true;
    }
    if (contentLength > 0) {
        if (available == 0) return false;
        // Bytes beyond the announced length stay in the buffer and out of the content.
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(remaining), available);
        content.append(buffer, position, take);
        position += take;
        remaining -= static_cast<long long>(take);
        if (remaining == 0) state = State::complete;
        return remaining != 0;
    }
    if (available == 0) return false;
    if (content.size() + available > kMaxBody) {
        state = State::broken;
        return false;
    }
    // The state stays reading here, since the end of the connection alone ends this body; Finish
    // then makes it complete.
    content.append(buffer, position, available);
    position += available;
    return false;
}

}  // namespace Lumo
