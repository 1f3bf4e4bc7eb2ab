/*
 * Packs a bug report into a multipart/form-data POST and hands it to an HTTPTransfer.
 * SendBugReport cuts the user text and loads the attachment, BuildReportBody lays out the parts,
 * and BuildReportRequest puts the headers in front, which needs the finished body for its length.
 */
#include "framework/app/net/BugReportUpload.h"

#include "framework/app/net/HTTPTransfer.h"
#include "platform/files.h"

namespace Lumo {

// Each delimiter in the body is this text with two more dashes in front, the last one with two
// behind as well; the Content-Type header gives it bare.
const char kReportBoundary[] = "---------------------------7d3e1f30eec";

namespace {

void AddPart(std::string& body, const std::string& name, const std::string& value)
{
    body += "--";
    body += kReportBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

}  // namespace

std::string BuildReportBody(const BugReportForm& form)
{
    std::string body;
    for (const auto& [name, value] : form.extraFields)
        AddPart(body, name, value);
    AddPart(body, "prod", form.product);
    AddPart(body, "version", form.version);
    AddPart(body, "usertext", form.userText);
    AddPart(body, "errortitle", form.title);
    AddPart(body, "errortext", form.text);
    if (form.attachFile) {
        body += "--";
        body += kReportBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"tandry.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n";
        body += form.attachment;
        body += "\r\n";
    }
    body += "--";
    body += kReportBoundary;
    body += "--\r\n";
    return body;
}

std::string BuildReportRequest(const std::string& server, const std::string& body)
{
    std::string request = "POST /grande_error.php HTTP/1.1\r\n"
                          "Content-Type: multipart/form-data; boundary=";
    request += kReportBoundary;
    // The length counts the body alone, zero bytes of an attachment included, not the headers.
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; tandry)\r\nHost: " + server + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    request += body;
    return request;
}

// The form is taken by value, so the cut text and the loaded attachment do not reach the caller's
// form.
void SendBugReport(HTTPTransfer& transfer, const std::string& server, BugReportForm form,
                   const std::string& attachmentPath)
{
    if (form.userText.size() > kReportUserTextLimit)
        form.userText.resize(kReportUserTextLimit);
    if (form.attachFile) {
        const auto bytes = platform::read_file(attachmentPath);
        // A file that cannot be read still gets its part, with empty content, and the report is
        // sent.
        form.attachment = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    transfer.SendRequest(server, BuildReportRequest(server, BuildReportBody(form)));
}

}  // namespace Lumo
