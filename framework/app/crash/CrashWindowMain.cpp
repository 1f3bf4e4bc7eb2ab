// The crash window program. A crashed program's catcher writes its report and starts this
// program with it, so that the window runs in a fresh process of its own and never in the
// crashed one:
//
//     harvora-crash-window <report file> -title=<title> [-server=<host[:port]>] [-app]
//         [-product=<name>] [-version=<version>] [-attach=<file>] [-field=<name>=<value>]...
//
// -app says that an application stood behind the crash (sending is possible). The exit code
// tells what the user did: 0 closed, 1 sent, 2 not sent (Abort, Cancel or a send that was
// aborted), 3 the window could not be shown or the arguments were wrong.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "framework/app/LumoAppBase.h"
#include "framework/app/crash/CrashWindow.h"
#include "framework/media/AppMediaServices.h"
#include "platform/crash.h"
#include "platform/files.h"

namespace {

using Lumo::CrashWindow;
using Lumo::CrashWindowRequest;

constexpr int kExitClosed = 0;
constexpr int kExitSent = 1;
constexpr int kExitNotSent = 2;
constexpr int kExitFailed = 3;

class CrashWindowApp : public Lumo::LumoAppBase {
public:
    explicit CrashWindowApp(CrashWindowRequest request) : request_(std::move(request))
    {
        width = CrashWindow::kWidth;
        height = CrashWindow::kHeight;
        windowed = true;
        noSound = true;
        onlyOneInstance = false;
        commandLineParsed = true;   // the arguments are this program's own
        autoStartLoadingThread = false;
        productName = "Crash Window";
        registryKey.clear();        // no settings are read or written
        title = L"Fatal Error!";
    }

    void OnInitFinished() override { window_ = std::make_unique<CrashWindow>(*this, std::move(request_)); }

    void UpdateOnce() override
    {
        Lumo::LumoAppBase::UpdateOnce();
        if (window_ == nullptr)
            return;
        window_->Update();
        if (window_->Done())
            Shutdown();
    }

    void OnBeforeShutdown() override
    {
        if (window_ != nullptr) {
            outcome_ = window_->GetOutcome();
            window_.reset();
        }
    }

    void SaveSettings() override {}

    CrashWindow::Outcome Outcome() const { return outcome_; }
    bool Shown() const { return initialized; }

private:
    CrashWindowRequest request_;
    std::unique_ptr<CrashWindow> window_;
    CrashWindow::Outcome outcome_ = CrashWindow::Outcome::Closed;
};

bool TakeOption(std::string_view argument, std::string_view name, std::string& value)
{
    if (argument.size() < name.size() + 2 || argument[0] != '-' || argument.substr(1, name.size()) != name ||
        argument[name.size() + 1] != '=')
        return false;
    value = std::string(argument.substr(name.size() + 2));
    return true;
}

bool ParseArguments(int argc, char** argv, CrashWindowRequest& request)
{
    std::string reportPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string value;
        if (argument == "-app") {
            request.applicationKnown = true;
        } else if (TakeOption(argument, "title", request.title) || TakeOption(argument, "server", request.server) ||
                   TakeOption(argument, "product", request.form.product) ||
                   TakeOption(argument, "version", request.form.version)) {
        } else if (TakeOption(argument, "attach", value)) {
            request.form.attachFile = true;
            request.attachmentPath = value;
        } else if (TakeOption(argument, "field", value)) {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos)
                return false;
            request.form.extraFields[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (!argument.empty() && argument[0] != '-' && reportPath.empty()) {
            reportPath = argument;
        } else {
            return false;
        }
    }
    const auto bytes = platform::read_file(reportPath);
    if (reportPath.empty() || !bytes)
        return false;
    request.report.assign(bytes->begin(), bytes->end());
    // The file holds the report and one line end.
    if (request.report.size() >= 2 && request.report.compare(request.report.size() - 2, 2, "\r\n") == 0)
        request.report.resize(request.report.size() - 2);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // A fault in here must not start another crash window.
    platform::install_crash_hook(nullptr);
    CrashWindowRequest request;
    if (!ParseArguments(argc, argv, request)) {
        std::fputs("harvora-crash-window: usage: harvora-crash-window <report file> -title=<title> "
                   "[-server=<host[:port]>] [-app] [-product=<name>] [-version=<version>] [-attach=<file>] "
                   "[-field=<name>=<value>]...\n",
                   stderr);
        return kExitFailed;
    }
    // The system fonts of the window's texts come through the media services.
    Lumo::MediaServices media;
    Lumo::SetAppMedia(&media);
    int exitCode = kExitFailed;
    {
        auto app = std::make_unique<CrashWindowApp>(std::move(request));
        app->Initialize();
        if (app->Shown()) {
            app->Run();
            switch (app->Outcome()) {
                case CrashWindow::Outcome::Sent:
                    exitCode = kExitSent;
                    break;
                case CrashWindow::Outcome::NotSent:
                case CrashWindow::Outcome::Aborted:
                    exitCode = kExitNotSent;
                    break;
                default:
                    exitCode = kExitClosed;
            }
        }
    }
    Lumo::SetAppMedia(nullptr);
    return exitCode;
}
