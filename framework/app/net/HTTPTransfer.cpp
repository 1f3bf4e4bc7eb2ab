/*
 * A transfer splits its URL, then hands the request to a worker thread that looks up the host,
 * connects, sends, and feeds what it receives to the response parser. The worker owns the request
 * data while it runs, so a new request first stops and joins the old worker. Results and flags
 * cross threads as atomics, and the content is guarded by contentLock. Failures and aborts both
 * set stopRequested, which the worker's stages check, and the worker settles the final result at
 * its end. Demo recording and playback happen on the caller's side, when it polls.
 */
#include "framework/app/net/HTTPTransfer.h"

#include <chrono>

#include "framework/app/net/HTTPResponseParser.h"
#include "platform/crash.h"
#include "platform/tcp_connection.h"

namespace Lumo {

namespace {

// Bounds how long a wait on the socket goes without looking at stopRequested.
constexpr int kSocketPollMs = 100;
constexpr std::size_t kReceiveSize = 256;

// Shared by all transfers. Demo records are matched by id, so playback has to draw ids in the same
// order as the recording. The first transfer gets 1; its SendRequest takes 2 in Reset and 3 in
// PrepareUrl, and its records carry 3.
std::atomic<int> gNextTransferId{1};
// Not owned: nothing here deletes the channel, so it must stay alive while it is set.
std::atomic<HTTPDemoChannel*> gDemoChannel{nullptr};

int TakeTransferId() { return gNextTransferId.fetch_add(1); }

void Pause20ms() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

void SetHTTPDemoChannel(HTTPDemoChannel* channel) { gDemoChannel.store(channel); }

HTTPTransfer::HTTPTransfer() : transferId(TakeTransferId()) { recordedResult = HTTP_RESULT_IDLE; }

HTTPTransfer::~HTTPTransfer()
{
    // The worker uses this object's members, so it has to end before they are destroyed. The wait
    // is on threadRunning and not on active, because a start during playback sets active without a
    // thread.
    Abort();
    while (threadRunning.load())
        Pause20ms();
    if (worker.joinable())
        worker.join();
}

void HTTPTransfer::SendRequest(const std::string& newUrl, const std::string& request)
{
    PrepareUrl(newUrl);
    // Set after PrepareUrl, whose Reset clears the request data.
    requestData = request;
    StartTransfer();
}

void HTTPTransfer::PrepareUrl(const std::string& newUrl)
{
    // Also joins an earlier worker, so the fields below can be written without a lock.
    Reset();
    transferId = TakeTransferId();
    url = newUrl;
    stopRequested = false;
    aborted = false;
    result = HTTP_RESULT_IN_PROGRESS;
    {
        std::lock_guard<std::mutex> guard(contentLock);
        content.clear();
    }
    contentLength = 0;
    port = 80;

    std::size_t hostStart = 0;
    const std::size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        protocol = url.substr(0, slashes == 0 ? 0 : slashes - 1);
        hostStart = slashes + 2;
    }
    const std::size_t slash = url.find('/', hostStart);
    if (slash == std::string::npos) {
        host = url.substr(hostStart);
        path.assign(1, '/');
    } else {
        host = url.substr(hostStart, slash - hostStart);
        path = url.substr(slash);
    }
    const std::size_t colon = host.find(':');
    if (colon != std::string::npos) {
        // The port ends at the first non-digit, and a colon without digits gives 0.
        port = LeadingDecimal(std::string_view(host).substr(colon + 1));
        host.erase(colon);
    }
}

void HTTPTransfer::StartTransfer()
{
    active = true;
    HTTPDemoChannel* channel = gDemoChannel.load();
    if (channel && channel->IsPlayingDemo())
        return;  // the demo gives the result
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    if (worker.joinable())
        worker.join();
    // Set before the thread exists, so that a Reset or destructor right after this call waits for
    // it.
    threadRunning = true;
    worker = std::thread([this] { WorkerThread(); });
}

void HTTPTransfer::Abort()
{
    // Set before stopRequested: in the other order the worker could stop, find aborted still false
    // and report HTTP_RESULT_DONE. Abort does not wait; the result changes when the worker ends.
    aborted = true;
    stopRequested = true;
}

void HTTPTransfer::Reset()
{
    if (threadRunning.load()) {
        Abort();
        WaitFinished();
    }
    // Needed even when threadRunning is already false, as the worker still writes active after
    // clearing it.
    if (worker.joinable())
        worker.join();
    result = HTTP_RESULT_IDLE;
    recordedResult = HTTP_RESULT_IDLE;
    transferId = TakeTransferId();
    {
        std::lock_guard<std::mutex> guard(contentLock);
        content.clear();
    }
    url.clear();
    requestData.clear();
    path.clear();
    stopRequested = false;
    aborted = false;
}

void HTTPTransfer::WaitFinished()
{
    while (active.load()) {
        SyncWithDemo();
        Pause20ms();
    }
}

int HTTPTransfer::GetResult()
{
    // Polling drives the demo: a change is recorded, or a recorded result taken, during this call.
    // Changes between two polls are recorded as one. recordedResult has no lock, so GetResult and
    // WaitFinished belong on one thread.
    SyncWithDemo();
    return result.load();
}

std::string HTTPTransfer::GetContent()
{
    std::lock_guard<std::mutex> guard(contentLock);
    return content;
}

void HTTPTransfer::SyncWithDemo()
{
    HTTPDemoChannel* channel = gDemoChannel.load();
    if (!channel)
        return;
    if (channel->IsPlayingDemo()) {
        int recorded = 0;
        std::string body;
        if (channel->TakeTransferRecord(transferId, recorded, body)) {
            result = recorded;
            recordedResult = recorded;
            std::lock_guard<std::mutex> guard(contentLock);
            content = std::move(body);
        }
    } else if (channel->IsRecordingDemo() && result.load() != recordedResult) {
        // Read once, so the record and recordedResult agree even if the worker changes the result
        // meanwhile.
        const int now = result.load();
        channel->WriteTransferRecord(transferId, now, now == HTTP_RESULT_IN_PROGRESS ? std::string() : GetContent());
        recordedResult = now;
    }
}

void HTTPTransfer::Fail(int code)
{
    result = code;
    stopRequested = true;
}

// True means ready or stopped, so callers check stopRequested before relying on it. There is no
// time limit: a silent server keeps the transfer in progress until Abort.
bool HTTPTransfer::WaitForSocket(void* connection, bool read, bool write)
{
    auto& socket = *static_cast<platform::TcpConnection*>(connection);
    while (!stopRequested.load()) {
        const auto waited = socket.wait(read, write, kSocketPollMs);
        if (waited == platform::TcpConnection::Wait::error) {
            Fail(HTTP_RESULT_SOCKET_FAILED);
            return false;
        }
        if (waited == platform::TcpConnection::Wait::ready)
            return true;
    }
    return true;
}

void HTTPTransfer::WorkerThread()
{
    platform::enable_crash_signal_stack();
    platform::TcpConnection socket;
    if (!socket.open())
        Fail(HTTP_RESULT_SOCKET_FAILED);

    platform::Ipv4Address address = 0;
    if (!stopRequested.load() && !platform::parse_ipv4(host, address)) {
        // Polled, so that an abort during a slow lookup is noticed within one poll.
        auto lookup = platform::host_resolver().start(host);
        for (;;) {
            const auto state = lookup->poll(address);
            if (state == platform::HostLookup::State::found)
                break;
            if (state == platform::HostLookup::State::failed) {
                // Fail also sets stopRequested, which skips the connect, send and receive stages
                // below.
                Fail(HTTP_RESULT_HOST_UNKNOWN);
                break;
            }
            if (stopRequested.load())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    if (!stopRequested.load()) {
        const auto started = socket.start_connect(address, port);
        if (started == platform::TcpConnection::ConnectStart::failed)
            Fail(HTTP_RESULT_CONNECT_FAILED);
        else if (started == platform::TcpConnection::ConnectStart::in_progress && !WaitForSocket(&socket, false, true))
            Fail(HTTP_RESULT_CONNECT_FAILED);
    }

    while (!requestData.empty() && !stopRequested.load()) {
        const bool writable = WaitForSocket(&socket, false, true);
        const long sent = writable ? socket.send(requestData.data(), requestData.size()) : -1;
        if (sent < 1) {
            Fail(HTTP_RESULT_SEND_FAILED);
            break;
        }
        // A send may take just a part: if 600 of 1000 bytes go out, the other 400 stay for the
        // next round.
        requestData.erase(0, static_cast<std::size_t>(sent));
    }

    HTTPResponseParser parser;
    while (!stopRequested.load()) {
        if (!WaitForSocket(&socket, true, false) || stopRequested.load())
            break;
        char bytes[kReceiveSize];
        const long received = socket.receive(bytes, sizeof bytes);
        // Less than one byte means that the connection closed or failed; the parser decides
        // whether the body may end there.
        const auto state = received < 1 ? parser.Finish() : parser.Feed(std::string_view(bytes, static_cast<std::size_t>(received)));
        if (state == HTTPResponseParser::State::reading)
            continue;
        if (state == HTTPResponseParser::State::notFound)
            Fail(HTTP_RESULT_NOT_FOUND);
        else if (state == HTTPResponseParser::State::badStatus)
            Fail(HTTP_RESULT_BAD_STATUS);
        else if (state == HTTPResponseParser::State::broken)
            Fail(HTTP_RESULT_BROKEN_RESPONSE);
        // A complete response arrives here without a Fail, so its result is still
        // HTTP_RESULT_IN_PROGRESS.
        break;
    }
    contentLength = parser.GetContentLength();
    {
        std::lock_guard<std::mutex> guard(contentLock);
        // Stored before the result turns HTTP_RESULT_DONE, so a caller that sees it finds the
        // whole body. After a failure or an abort this is the part received so far.
        content = parser.GetContent();
    }

    socket.close();
    // An abort outranks a failure code set earlier, and HTTP_RESULT_DONE is given only when no
    // Fail has replaced HTTP_RESULT_IN_PROGRESS.
    if (aborted.load())
        result = HTTP_RESULT_ABORTED;
    else if (result.load() == HTTP_RESULT_IN_PROGRESS)
        result = HTTP_RESULT_DONE;
    threadRunning = false;
    active = false;
}

}  // namespace Lumo
