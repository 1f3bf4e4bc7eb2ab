#pragma once
// Sends one complete, caller-built HTTP request over a plain TCP connection on a worker thread
// and collects the response body; the caller polls GetResult. During demo recording every
// change of the result is written to the demo; during playback no connection is made and the
// results come from the demo.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace Lumo {

enum HTTPResult {
    HTTP_RESULT_DONE = 0,             // the body is complete (or ended with the connection)
    HTTP_RESULT_IDLE = 1,             // nothing started since construction or Reset
    HTTP_RESULT_IN_PROGRESS = 2,
    HTTP_RESULT_NOT_FOUND = 3,        // status "404"
    HTTP_RESULT_BAD_STATUS = 4,       // another status than "200", or no readable status
    HTTP_RESULT_ABORTED = 5,
    HTTP_RESULT_SOCKET_FAILED = 6,
    HTTP_RESULT_HOST_UNKNOWN = 7,
    HTTP_RESULT_CONNECT_FAILED = 8,
    HTTP_RESULT_SEND_FAILED = 9,
    // The response ended before its headers, its announced length or its last chunk, had an
    // unreadable chunk size, a header or chunk size line over 8 KiB or headers over 64 KiB, or
    // was larger than 16 MB.
    HTTP_RESULT_BROKEN_RESPONSE = 10,
};

// What a transfer needs of demo recording and playback (kind-17 records: transfer id, result,
// body). The demo code implements it; without one, transfers neither record nor replay.
class HTTPDemoChannel {
public:
    virtual ~HTTPDemoChannel() = default;
    virtual bool IsPlayingDemo() = 0;
    virtual bool IsRecordingDemo() = 0;
    // Playback: when the next record is due now and is a transfer record for this id, takes it
    // and returns true; a record of another transfer stays for that one.
    virtual bool TakeTransferRecord(int transferId, int& result, std::string& body) = 0;
    // Recording: appends a transfer record.
    virtual void WriteTransferRecord(int transferId, int result, const std::string& body) = 0;
};
void SetHTTPDemoChannel(HTTPDemoChannel* channel);

class HTTPTransfer {
public:
    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // url is "[scheme://]host[:port][/path]"; only host and port are used to connect, the
    // request (request line, headers, blank line, body) is sent as it is.
    void SendRequest(const std::string& url, const std::string& request);
    void PrepareUrl(const std::string& url);
    void StartTransfer();
    void Abort();
    void Reset();
    void WaitFinished();
    int GetResult();

    int GetTransferId() const { return transferId; }
    const std::string& GetProtocol() const { return protocol; }
    const std::string& GetHost() const { return host; }
    int GetPort() const { return port; }
    const std::string& GetPath() const { return path; }
    // The body received; complete once the result is no longer 2.
    std::string GetContent();
    int GetContentLength() const { return contentLength.load(); }
    bool IsActive() const { return active.load(); }

private:
    void SyncWithDemo();
    void WorkerThread();
    bool WaitForSocket(void* connection, bool read, bool write);
    void Fail(int code);

    int transferId;
    std::string requestData;
    std::string url;
    std::string protocol;
    std::string host;
    int port = 80;
    std::string path;
    std::atomic<int> contentLength{0};
    std::mutex contentLock;
    std::string content;
    std::atomic<bool> active{false};
    std::atomic<bool> threadRunning{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> aborted{false};
    std::atomic<int> result{HTTP_RESULT_IDLE};
    int recordedResult = HTTP_RESULT_IDLE;
    std::thread worker;
};

}  // namespace Lumo
