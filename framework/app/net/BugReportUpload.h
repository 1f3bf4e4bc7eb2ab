#pragma once
// The crash report's upload: one multipart/form-data POST with the product, version, the
// user's text, the report's title and text and an optional attached demo file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Lumo {

class HTTPTransfer;

// The most of the user's text a report carries: what an 8192-character buffer holds.
constexpr std::size_t kReportUserTextLimit = 8191;

// How long a report's send waits for the server to take the report and answer; then it counts
// as failed, and "Connection Failed" asks whether to try again.
constexpr std::uint32_t kReportSendDeadlineMs = 120000;

// "---------------------------7d3e1f30eec": 27 hyphens and 7d3e1f30eec.
extern const char kReportBoundary[];

struct BugReportForm {
    std::map<std::string, std::string> extraFields;  // sent first, in name order
    std::string product;
    std::string version;
    std::string userText;
    std::string title;
    std::string text;
    bool attachFile = false;
    std::string attachment;  // the file's bytes, sent as "tandry.dmo"
};

// The body: a part per extra field, then "prod", "version", "usertext", "errortitle",
// "errortext", the file part when attached, and the closing delimiter. Values go as they are.
std::string BuildReportBody(const BugReportForm& form);

// "POST /grande_error.php HTTP/1.1" with the content type, user agent, "Host: " server (its
// port included), the body's length and "Connection: close", then the body.
std::string BuildReportRequest(const std::string& server, const std::string& body);

// Starts sending the report to server on the transfer: the user's text cut to its limit, the
// attachment's bytes read from attachmentPath when the form attaches a file (an unreadable
// file sends no bytes, and the part still goes).
void SendBugReport(HTTPTransfer& transfer, const std::string& server, BugReportForm form,
                   const std::string& attachmentPath);

}  // namespace Lumo
