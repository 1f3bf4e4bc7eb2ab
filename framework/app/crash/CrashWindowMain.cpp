// The crash window program. A crashed program's catcher writes its report and starts this
// program with it (CrashWindowCommandLine.h), so that the window runs in a fresh process of
// its own and never in the crashed one. The exit code tells what the user did. A headless run
// shows no window, as no one could answer it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/LumoAppBase.h"
#include "framework/app/crash/CrashWindow.h"
#include "framework/media/AppMediaServices.h"
#include "platform/crash.h"
#include "platform/video.h"

namespace {

using Lumo::CrashWindow;
using Lumo::CrashWindowRequest;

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

}  // namespace

int main(int argc, char** argv)
{
    // A fault in here must not start another crash window.
    platform::install_crash_hook(nullptr);
    std::optional<CrashWindowRequest> request =
        Lumo::ParseCrashWindowCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::fprintf(stderr, "harvora-crash-window: %s\n", Lumo::kCrashWindowUsage);
        return Lumo::kCrashWindowFailed;
    }
    if (platform::headless_requested_by_environment()) {
        std::fputs("harvora-crash-window: no window can be shown without a display\n", stderr);
        return Lumo::kCrashWindowFailed;
    }
    // The system fonts of the window's texts come through the media services.
    Lumo::MediaServices media;
    Lumo::SetAppMedia(&media);
    int exitCode = Lumo::kCrashWindowFailed;
    {
        auto app = std::make_unique<CrashWindowApp>(std::move(*request));
        app->Initialize();
        if (app->Shown()) {
            app->Run();
            switch (app->Outcome()) {
                case CrashWindow::Outcome::Sent:
                    exitCode = Lumo::kCrashWindowSent;
                    break;
                case CrashWindow::Outcome::NotSent:
                case CrashWindow::Outcome::Aborted:
                    exitCode = Lumo::kCrashWindowNotSent;
                    break;
                default:
                    exitCode = Lumo::kCrashWindowClosed;
            }
        }
    }
    Lumo::SetAppMedia(nullptr);
    return exitCode;
}
