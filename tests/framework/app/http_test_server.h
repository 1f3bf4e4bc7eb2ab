#pragma once
// A scripted HTTP server on the loopback interface for the transfer tests: it accepts one
// connection, reads the request up to its blank line (and the body its Content-Length
// announces), sends the scripted pieces with a short pause between them, and then closes the
// connection or holds it open until the client closes it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace http_test {

class ScriptedServer {
public:
    ScriptedServer(std::vector<std::string> pieces, bool closeAfter)
        : pieces_(std::move(pieces)), closeAfter_(closeAfter) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    // Reads the request slowly from now on: at most 4 KiB, then a pause of that many ms.
    void ReadSlowly(int pauseMs) { readPauseMs_ = pauseMs; }
    // Holds the answer back until ReleaseAnswer, so a client sees its transfer in progress.
    void HoldAnswer() { holdAnswer_ = true; }
    void ReleaseAnswer() { holdAnswer_ = false; }
    // The request bytes received so far.
    std::size_t received() const { return received_.load(); }
    std::string url() const { return "127.0.0.1:" + std::to_string(port_); }
    // The request bytes received (complete once the client has its answer).
    std::string request() {
        while (!requestDone_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return request_;
    }

private:
    bool WaitReadable(int descriptor) {
        while (!stop_) {
            pollfd entry {descriptor, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        if (!WaitReadable(listener_)) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::size_t wanted = std::string::npos;
        char buffer[4096];
        while (request_.size() < wanted && WaitReadable(client)) {
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            request_.append(buffer, static_cast<std::size_t>(count));
            received_ = request_.size();
            if (const int pause = readPauseMs_.load(); pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            const std::size_t end = request_.find("\r\n\r\n");
            if (end != std::string::npos && wanted == std::string::npos) {
                std::size_t body = 0;
                const std::size_t length = request_.find("Content-Length: ");
                if (length != std::string::npos && length < end) body = std::strtoul(request_.c_str() + length + 16, nullptr, 10);
                wanted = end + 4 + body;
            }
        }
        requestDone_ = true;
        while (holdAnswer_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const std::string& piece : pieces_) {
            ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        if (!closeAfter_) {
            // Held open until the client goes.
            while (WaitReadable(client)) {
                if (::recv(client, buffer, sizeof buffer, 0) <= 0) break;
            }
        }
        ::close(client);
    }

    std::vector<std::string> pieces_;
    bool closeAfter_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::atomic<bool> requestDone_{false};
    std::atomic<int> readPauseMs_{0};
    std::atomic<bool> holdAnswer_{false};
    std::atomic<std::size_t> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace http_test
