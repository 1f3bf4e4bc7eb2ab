// Fuzz target for the HTTP response parser: the input's first byte chooses a piece size, the
// rest is the response, fed whole and in pieces of that size, then the connection closes.
// Both feeds end in the same state with the same body; a final state stays final; the body
// keeps to the size cap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/app/net/HTTPResponseParser.h"

namespace {

using Lumo::HTTPResponseParser;
using State = HTTPResponseParser::State;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "HTTP response invariant broken: %s\n", what);
        std::abort();
    }
}

// Feeds the response in pieces of `piece` bytes, then closes.
State FeedInPieces(HTTPResponseParser& parser, std::string_view response, std::size_t piece) {
    State state = State::reading;
    for (std::size_t at = 0; at < response.size(); at += piece) {
        const State next = parser.Feed(response.substr(at, piece));
        if (state != State::reading) Check(next == state, "a final state stays");
        state = next;
    }
    const State closed = parser.Finish();
    if (state != State::reading) Check(closed == state, "closing keeps a final state");
    return closed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0];
    const std::string_view response(reinterpret_cast<const char*>(data + 1), size - 1);
    HTTPResponseParser whole;
    HTTPResponseParser pieces;
    const State wholeState = FeedInPieces(whole, response, response.size() + 1);
    const State piecesState = FeedInPieces(pieces, response, piece);
    Check(wholeState != State::reading, "a closed connection ends the parse");
    Check(wholeState == piecesState, "the pieces make no difference to the state");
    Check(whole.GetContent() == pieces.GetContent(), "the pieces make no difference to the body");
    Check(whole.GetContent().size() <= HTTPResponseParser::kMaxBody, "the body keeps to the cap");
    return 0;
}
