/*
 * Turns a crash window request into program arguments and back. The writer puts the report's path
 * first and adds options only where the request has something to say; the reader accepts them in
 * any order, then loads the report from that path. Both sides must agree on the option names, as
 * one unknown argument makes the reader give up.
 */
#include "framework/app/crash/CrashWindowCommandLine.h"

#include <string_view>

#include "platform/files.h"

namespace Lumo {

const char kCrashWindowUsage[] =
    "usage: harvora-crash-window <report file> -title=<title> [-server=<host[:port]>] [-app] [-product=<name>] "
    "[-version=<version>] [-attach=<file>] [-field=<name>=<value>]...";

namespace {

constexpr std::string_view kApplicationFlag = "-app";

// "-<name>=<value>": the value.
std::optional<std::string> OptionValue(std::string_view argument, std::string_view name)
{
    // The two extra characters are '-' and '=', so "-title=" passes with an empty value. The
    // length test comes first and keeps the later index in range; "-titles=x" fails, as an 's'
    // stands where '=' must be.
    if (argument.size() < name.size() + 2 || argument[0] != '-' || argument.substr(1, name.size()) != name ||
        argument[name.size() + 1] != '=')
        return std::nullopt;
    return std::string(argument.substr(name.size() + 2));
}

// The inverse of OptionValue. The value is not quoted or escaped, so each result must reach the
// program as one whole argument.
std::string Option(std::string_view name, std::string_view value)
{
    std::string argument = "-";
    argument += name;
    argument += '=';
    argument += value;
    return argument;
}

}  // namespace

// Does not write the report text itself: the caller must have it in reportFile. That path must not
// begin with '-', or the reader takes it for an option.
std::vector<std::string> CrashWindowCommandLine(const std::string& reportFile, const CrashWindowRequest& request)
{
    std::vector<std::string> arguments = {reportFile, Option("title", request.title)};
    if (!request.server.empty())
        arguments.push_back(Option("server", request.server));
    // Without an application the product, version and fields are left out even if the form holds
    // them.
    if (request.applicationKnown) {
        arguments.emplace_back(kApplicationFlag);
        arguments.push_back(Option("product", request.form.product));
        arguments.push_back(Option("version", request.form.version));
        for (const auto& [name, value] : request.form.extraFields)
            arguments.push_back(Option("field", name + "=" + value));
    }
    if (request.form.attachFile)
        arguments.push_back(Option("attach", request.attachmentPath));
    return arguments;
}

// Options may come in any order, and a repeated one replaces the value before it. A missing title
// is no error and stays empty.
std::optional<CrashWindowRequest> ParseCrashWindowCommandLine(const std::vector<std::string>& arguments)
{
    CrashWindowRequest request;
    std::string reportPath;
    for (const std::string& argument : arguments) {
        if (argument == kApplicationFlag) {
            request.applicationKnown = true;
        } else if (auto title = OptionValue(argument, "title")) {
            request.title = std::move(*title);
        } else if (auto server = OptionValue(argument, "server")) {
            request.server = std::move(*server);
        } else if (auto product = OptionValue(argument, "product")) {
            request.form.product = std::move(*product);
        } else if (auto version = OptionValue(argument, "version")) {
            request.form.version = std::move(*version);
        } else if (auto attachment = OptionValue(argument, "attach")) {
            // The option's presence asks for the attachment, even when its path is empty.
            request.form.attachFile = true;
            request.attachmentPath = std::move(*attachment);
        } else if (auto field = OptionValue(argument, "field")) {
            // The name ends at the first '=': a value may hold more of them.
            const std::size_t equals = field->find('=');
            // A field without '=' rejects the whole command line.
            if (equals == std::string::npos)
                return std::nullopt;
            // "-field=a=b=c" stores "b=c" under "a".
            request.form.extraFields[field->substr(0, equals)] = field->substr(equals + 1);
        } else if (!argument.empty() && argument[0] != '-' && reportPath.empty()) {
            reportPath = argument;
        } else {
            return std::nullopt;
        }
    }
    if (reportPath.empty())
        return std::nullopt;
    const auto bytes = platform::read_file(reportPath);
    if (!bytes)
        return std::nullopt;
    request.report.assign(bytes->begin(), bytes->end());
    // Takes off one CR LF only: "x\r\n\r\n" becomes "x\r\n". The size test keeps the subtraction
    // from going below zero.
    if (request.report.size() >= 2 && request.report.compare(request.report.size() - 2, 2, "\r\n") == 0)
        request.report.resize(request.report.size() - 2);
    return request;
}

}  // namespace Lumo
