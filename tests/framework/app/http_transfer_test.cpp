// HTTP transfers against a scripted loopback server, a fake resolver and a fake demo channel.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>

#include "framework/app/net/HTTPResponseParser.h"
#include "framework/app/net/HTTPTransfer.h"
#include "http_test_server.h"
#include "platform/tcp_connection.h"

namespace {

using namespace Lumo;

// Checks HTTP transfers from the URL to the result code and body. A test normally starts a
// ScriptedServer, hands its address and this request to SendRequest, and polls GetResult until the
// worker has finished. The parser is also fed directly, where the division of the bytes has to be
// controlled exactly. Name lookup and demo logging go through process-wide pointers, which a test
// sets to a fake and clears again before that fake is destroyed.
const std::string kRequest = "GET / HTTP/1.1\r\nHost: test\r\n\r\n";

// Polls until the transfer leaves "in progress" (the test fails rather than hangs).
int WaitForResult(HTTPTransfer& transfer) {
    // A thousand looks 10 ms apart give a transfer about ten seconds. After that the in-progress
    // code is returned, which fails the caller's comparison.
    for (int i = 0; i < 1000; ++i) {
        const int result = transfer.GetResult();
        if (result != HTTP_RESULT_IN_PROGRESS) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return HTTP_RESULT_IN_PROGRESS;
}

TEST(HTTPTransfer, ResponsesFromAScriptedServer) {
    // Result 0 is success, 3 is a 404, 4 is another unusable status line, and 10 is a response
    // that breaks off or cannot be accepted. Body bytes received before a break are kept, as
    // "abcd" is when 10 were announced. The rows held open prove that the end is found from the
    // length or the last chunk, without a close. Chunk sizes may have blanks around them, and
    // 16777217 is one byte above 16 MB.
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        bool closeAfter;
        int result;
        std::string content;
    } cases[] = {
        {"length, held open", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", "lo"}, false, 0, "hello"},
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n  4\r\nWiki\r\n", "\t5 \r\npedia\r\n0\r\n\r\n"},
         false, 0, "Wikipedia"},
        {"chunk end split", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r", "\n2\r\nef\r\n0\r\n\r\n"},
         false, 0, "abcdef"},
        {"other coding is chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nxyz\r\n0\r\n\r\n"}, false, 0,
         "xyz"},
        {"ends with the connection", {"HTTP/1.0 200 OK\r\n\r\nall ", "of it"}, true, 0, "all of it"},
        {"not found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"}, false, 3, ""},
        {"server error", {"HTTP/1.1 500 Oops\r\n\r\n"}, false, 4, ""},
        {"status line too short", {"HTTP/1.1 20\r\n\r\n"}, true, 4, ""},
        {"ends inside the headers", {"HTTP/1.1 200 OK\r\nContent-Le"}, true, 10, ""},
        {"ends before its length", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"}, true, 10, "abcd"},
        {"ends before the last chunk", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"}, true, 10, "ab"},
        {"unreadable chunk size", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n"}, false, 10, ""},
        {"body above 16 MB", {"HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nabc"}, false, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, because one accepts a single connection. It is declared
        // before the transfer so that the transfer is destroyed first.
        http_test::ScriptedServer server(c.pieces, c.closeAfter);
        HTTPTransfer transfer;
        transfer.SendRequest(server.url(), kRequest);
        EXPECT_EQ(WaitForResult(transfer), c.result);
        // The worker must have ended before the content is read and compared.
        transfer.WaitFinished();
        EXPECT_EQ(transfer.GetContent(), c.content);
        EXPECT_EQ(server.request(), kRequest);
    }
}

TEST(HTTPResponseParser, OneByteAtATime) {
    using State = HTTPResponseParser::State;
    // The 404 and 301 rows are decided by the status line alone, before the headers end. A
    // Content-Length of 0 acts as if no length was given, so "rest" is still collected until the
    // close. Chunk sizes are hexadecimal: 1000001 is 16 MB plus one byte, and 100000000 is 2 to
    // the 32nd, which must not wrap round to a small size.
    const struct {
        std::string response;
        State state;  // after the last byte (and the close, when closed)
        bool closed;
        std::string content;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n1\r\ne\r\n0\r\n\r\n", State::complete,
         false, "abcde"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nxyz", State::complete, false, "xyz"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nxy", State::broken, true, "xy"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nrest", State::complete, true, "rest"},
        {"HTTP/1.1 200 OK\r\n\r\n", State::complete, true, ""},
        {"HTTP/1.1 404 Not Found\r\n", State::notFound, false, ""},
        {"HTTP/1.1 301 Moved\r\n", State::badStatus, false, ""},
        {"HTTP/1.1\r\n", State::badStatus, false, ""},
        {"", State::broken, true, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0002\r\nab\r\n0\r\n\r\n", State::complete, false, "ab"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\nab", State::broken, false, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\nab", State::broken, false, ""},
    };
    for (const auto& c : cases) {
        HTTPResponseParser parser;
        State state = State::reading;
        // Feeding goes on after a final state is reached, so that state must hold: the "ab" after
        // a refused chunk size changes neither the state nor the content.
        for (char byte : c.response) state = parser.Feed(std::string_view(&byte, 1));
        if (c.closed) state = parser.Finish();
        EXPECT_EQ(state, c.state) << c.response;
        EXPECT_EQ(parser.GetContent(), c.content) << c.response;
    }
}

TEST(HTTPResponseParser, HeaderAndChunkSizeLinesAreCapped) {
    using State = HTTPResponseParser::State;
    const std::string status = "HTTP/1.1 200 OK\r\n";
    // Three bytes of "X: " plus kMaxLine - 3 make a line of exactly kMaxLine, not counting its
    // line ending. One more "v" is too much.
    const std::string longest(HTTPResponseParser::kMaxLine - 3, 'v');  // "X: " and the value: 8 KiB
    // Each of these lines has 4003 bytes before its ending, well under the line cap, so only the
    // cap on all headers together can refuse them.
    std::string manyHeaders = status;
    while (manyHeaders.size() < HTTPResponseParser::kMaxHeaders + 100) manyHeaders += "X: " + std::string(4000, 'h') + "\r\n";
    const struct {
        const char* name;
        std::string response;
        State state;  // after the last byte, before any close
    } cases[] = {
        {"line_at_the_cap", status + "X: " + longest + "\r\nContent-Length: 1\r\n\r\nz", State::complete},
        {"line_over_the_cap", status + "X: " + longest + "v\r\nContent-Length: 1\r\n\r\nz", State::broken},
        {"line_without_end", status + "X: " + longest + "vv", State::broken},
        {"line_at_the_cap_waiting_for_its_line_feed", status + "X: " + longest + "\r", State::reading},
        {"headers_over_the_cap", manyHeaders, State::broken},
        {"status_line_over_the_cap", "HTTP/1.1 200 " + std::string(HTTPResponseParser::kMaxLine, 'o'), State::broken},
        {"chunk_size_line_over_the_cap",
         status + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(HTTPResponseParser::kMaxLine, 'e'), State::broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The verdict must not depend on how the network divides the bytes, so each response is
        // fed singly, in blocks of 256 and whole.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{256}, c.response.size()}) {
            HTTPResponseParser parser;
            State state = State::reading;
            for (std::size_t at = 0; at < c.response.size() && state == State::reading; at += piece)
                state = parser.Feed(std::string_view(c.response).substr(at, piece));
            EXPECT_EQ(state, c.state) << "pieces of " << piece;
        }
    }
    // A line that never ends is refused after its first 8 KiB, whatever follows.
    HTTPResponseParser endless;
    std::size_t fed = 0;
    const std::string piece(256, 'x');
    State state = endless.Feed(status);
    // The 8 MB limit ends the loop even if the parser never refuses the line, so the test would
    // fail instead of running forever.
    while (state == State::reading && fed < (8u << 20)) {
        state = endless.Feed(piece);
        fed += piece.size();
    }
    EXPECT_EQ(state, State::broken);
    // With 8 KiB lines and pieces of 256 bytes, 32 pieces just fill the cap, so the 33rd must be
    // refused, at 8448 bytes fed.
    EXPECT_LE(fed, HTTPResponseParser::kMaxLine + piece.size());
}

TEST(HTTPTransfer, AbortWhileTheServerSaysNothing) {
    // With no pieces and no close, the server reads the request and then stays silent with the
    // connection open, so the transfer cannot end by itself.
    http_test::ScriptedServer server({}, false);
    HTTPTransfer transfer;
    transfer.SendRequest(server.url(), kRequest);
    // Waiting for the whole request puts the worker past connecting and sending, so the abort
    // meets it while it waits for an answer.
    EXPECT_EQ(server.request(), kRequest);
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
    transfer.Abort();
    EXPECT_EQ(WaitForResult(transfer), HTTP_RESULT_ABORTED);
}

TEST(HTTPTransfer, ResetAndDestructionStopARunningTransfer) {
    http_test::ScriptedServer server({}, false);
    {
        HTTPTransfer transfer;
        transfer.SendRequest(server.url(), kRequest);
        EXPECT_EQ(server.request(), kRequest);
        const int id = transfer.GetTransferId();
        transfer.Reset();  // aborts and waits for the worker
        EXPECT_FALSE(transfer.IsActive());
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IDLE);
        EXPECT_EQ(transfer.GetTransferId(), id + 1);
    }
    http_test::ScriptedServer second({}, false);
    // Held by pointer so that the destructor runs at a chosen point, while the transfer is still
    // waiting for its answer.
    auto transfer = std::make_unique<HTTPTransfer>();
    transfer->SendRequest(second.url(), kRequest);
    EXPECT_EQ(second.request(), kRequest);
    transfer.reset();  // returns once the worker has ended
}

TEST(HTTPTransfer, NothingListeningIsAConnectionFailure) {
    // A short-lived server picks a port that was free and closes its listener on destruction,
    // which leaves a port number that refuses connections.
    int port = 0;
    { http_test::ScriptedServer gone({}, true); port = gone.port(); }  // the port is free again
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:" + std::to_string(port), kRequest);
    EXPECT_EQ(WaitForResult(transfer), HTTP_RESULT_CONNECT_FAILED);
}

// Replaces name lookup with fixed outcomes: "slow.example" stays pending forever,
// "unknown.example" fails, and other names give the loopback address, where a ScriptedServer can
// answer.
class FakeResolver final : public platform::HostResolver {
public:
    class Lookup final : public platform::HostLookup {
    public:
        explicit Lookup(const std::string& host) : host_(host) {}
        State poll(platform::Ipv4Address& address) override {
            if (host_ == "slow.example") return State::pending;
            if (host_ == "unknown.example") return State::failed;
            return platform::parse_ipv4("127.0.0.1", address) ? State::found : State::failed;
        }

    private:
        std::string host_;
    };
    std::unique_ptr<platform::HostLookup> start(const std::string& host) override {
        return std::make_unique<Lookup>(host);
    }
};

class HTTPTransferResolver : public ::testing::Test {
protected:
    // The resolver pointer is shared by the whole process. TearDown clears it before the fixture's
    // member is destroyed, and after the test body's transfers are gone.
    void SetUp() override { platform::set_host_resolver(&resolver); }
    void TearDown() override { platform::set_host_resolver(nullptr); }
    FakeResolver resolver;
};

TEST_F(HTTPTransferResolver, NamesGoThroughTheResolver) {
    HTTPTransfer transfer;
    transfer.SendRequest("http://unknown.example/x", kRequest);
    EXPECT_EQ(WaitForResult(transfer), HTTP_RESULT_HOST_UNKNOWN);

    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false);
    // The same transfer is used again after its failure, without a Reset by the caller. The
    // address comes from the fake lookup and the port from the URL.
    transfer.SendRequest("http://local.example:" + std::to_string(server.port()) + "/x", kRequest);
    EXPECT_EQ(WaitForResult(transfer), HTTP_RESULT_DONE);
    EXPECT_EQ(transfer.GetContent(), "ok");
}

TEST_F(HTTPTransferResolver, AbortDuringASlowLookup) {
    HTTPTransfer transfer;
    transfer.SendRequest("slow.example", kRequest);
    // Gives the worker time to enter the lookup. That lookup never finishes, so the abort has to
    // be noticed between polls.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
    transfer.Abort();
    EXPECT_EQ(WaitForResult(transfer), HTTP_RESULT_ABORTED);
}

// Without a colon the port is 80. After one, the number is read leniently: " +81x" gives 81, and
// nothing at all gives 0. A URL without a path gets "/".
TEST(HTTPTransfer, UrlSplit) {
    const struct {
        const char* url;
        const char* protocol;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"reports.example:8080", "", "reports.example", 8080, "/"},
        {"http://reports.example/grande_error.php", "http", "reports.example", 80, "/grande_error.php"},
        {"https://h:443/a/b?c", "https", "h", 443, "/a/b?c"},
        {"h: +81x/", "", "h", 81, "/"},
        {"h:", "", "h", 0, "/"},
        {"//h/p", "", "h", 80, "/p"},
    };
    for (const auto& c : cases) {
        HTTPTransfer transfer;  // a URL without "//" leaves the protocol as it was
        transfer.PrepareUrl(c.url);
        EXPECT_EQ(transfer.GetProtocol(), c.protocol) << c.url;
        EXPECT_EQ(transfer.GetHost(), c.host) << c.url;
        EXPECT_EQ(transfer.GetPort(), c.port) << c.url;
        EXPECT_EQ(transfer.GetPath(), c.path) << c.url;
        // Splitting the URL alone already puts the transfer in progress, although no request has
        // been sent.
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
    }
}

TEST(HTTPTransfer, IdsAreTakenOnConstructionResetAndPrepare) {
    HTTPTransfer transfer;
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IDLE);
    const int first = transfer.GetTransferId();
    transfer.Reset();
    EXPECT_EQ(transfer.GetTransferId(), first + 1);
    transfer.PrepareUrl("h");
    // The single PrepareUrl call moves the id by two, from first + 1 to first + 3. Demo records
    // are looked up by this id, so a change in how many are taken would stop older records from
    // matching.
    EXPECT_EQ(transfer.GetTransferId(), first + 3) << "Reset and PrepareUrl each take one";
}

class FakeDemo final : public HTTPDemoChannel {
public:
    bool playing = false;
    bool recording = false;
    struct Record {
        int id;
        int result;
        std::string body;
    };
    std::deque<Record> due;
    std::vector<Record> written;

    bool IsPlayingDemo() override { return playing; }
    bool IsRecordingDemo() override { return recording; }
    // Looks at the front record alone and leaves it queued when the id differs, so records are
    // handed out in their order. The fields are copied before the pop destroys them.
    bool TakeTransferRecord(int id, int& result, std::string& body) override {
        if (due.empty() || due.front().id != id) return false;
        result = due.front().result;
        body = due.front().body;
        due.pop_front();
        return true;
    }
    void WriteTransferRecord(int id, int result, const std::string& body) override {
        written.push_back({id, result, body});
    }
};

TEST(HTTPTransferDemo, PlaybackTakesTheResultFromTheDemo) {
    FakeDemo demo;
    demo.playing = true;
    SetHTTPDemoChannel(&demo);
    {
        HTTPTransfer transfer;
        transfer.SendRequest("127.0.0.1:9", kRequest);  // never contacted
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
        // The record carries an id 100 too high, so it must stay queued. Correcting its id below
        // makes the same record count at the next GetResult.
        demo.due.push_back({transfer.GetTransferId() + 100, 0, "other"});
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS) << "a record of another transfer stays";
        demo.due.front().id = transfer.GetTransferId();
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_DONE);
        EXPECT_EQ(transfer.GetContent(), "other");
    }
    // Cleared after the inner block has destroyed the transfer and before the local demo object
    // goes out of scope.
    SetHTTPDemoChannel(nullptr);
}

TEST(HTTPTransferDemo, RecordingWritesEveryChangeOfTheResult) {
    FakeDemo demo;
    demo.recording = true;
    SetHTTPDemoChannel(&demo);
    {
        http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"}, false);
        // The answer waits until the transfer has been seen in progress: a server quicker than
        // the first look would leave only the end to record.
        server.HoldAnswer();
        HTTPTransfer transfer;
        transfer.SendRequest(server.url(), kRequest);
        // This look is what writes the first record, since a change is logged when GetResult sees
        // it.
        EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_IN_PROGRESS);
        server.ReleaseAnswer();
        EXPECT_EQ(WaitForResult(transfer), HTTP_RESULT_DONE);
        // WaitForResult may poll many times while the answer is on its way, but an unchanged
        // result adds no record. Two remain: in progress with an empty body, then done with the
        // content.
        ASSERT_EQ(demo.written.size(), 2u);
        EXPECT_EQ(demo.written[0].id, transfer.GetTransferId());
        EXPECT_EQ(demo.written[0].result, HTTP_RESULT_IN_PROGRESS);
        EXPECT_EQ(demo.written[0].body, "");
        EXPECT_EQ(demo.written[1].result, HTTP_RESULT_DONE);
        EXPECT_EQ(demo.written[1].body, "body");
    }
    SetHTTPDemoChannel(nullptr);
}

}  // namespace
