#pragma once
// The crash window, built from the framework's widgets on an application's widget manager:
// - the crash page ("Fatal Error!"): the report in a scrolling read-only box, "Send Report"
//   (only with a report server; inactive without an application behind the crash) and
//   "Close Now";
// - the details page ("Error Details"): a box of several lines, with a scroll bar, that the
//   user types a description into, "Continue" and "Abort" (which ends without sending);
// - the progress page ("Submitting Report"): "Please Wait" with a dot more every second while
//   the report is sent, and "Abort", which ends the send at once and says so. A failed send,
//   or one the server has not answered by the report's send deadline (kReportSendDeadlineMs,
//   on the platform clock), asks "Connection Failed" with Retry (a complete new request) and
//   Cancel.
// The crash window program shows it in a process of its own after a crash (CrashWindowMain).
#include <cstdint>
#include <memory>
#include <string>

#include "framework/app/crash/CrashWindowCommandLine.h"
#include "framework/app/net/HTTPTransfer.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ScrollListener.h"

namespace Lumo {

class LumoAppBase;
class ButtonWidget;
class MultiLineEditWidget;
class Font;
class ListWidget;
class ScrollbarWidget;

class CrashWindow : public ButtonListener, public ScrollListener {
public:
    enum class Page { Crash, Details, Progress };
    enum class Outcome { Open, Closed, Sent, NotSent, Aborted };

    // Button ids.
    static constexpr int kSendReport = 1;
    static constexpr int kCloseNow = 2;
    static constexpr int kContinue = 3;
    static constexpr int kAbort = 4;

    // The window's client size.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    // Shows the crash page on the application's widget manager and main window.
    CrashWindow(LumoAppBase& app, CrashWindowRequest request);
    ~CrashWindow() override;
    CrashWindow(const CrashWindow&) = delete;
    CrashWindow& operator=(const CrashWindow&) = delete;

    // Once per update: on the progress page the transfer is looked at every 20 ms and the dots
    // grow every second (on the platform clock).
    void Update();

    // The user is done: the window may close.
    bool Done() const { return outcome_ != Outcome::Open; }
    Outcome GetOutcome() const { return outcome_; }
    Page GetPage() const { return page_; }
    // The window's title on the current page.
    const std::wstring& GetTitle() const { return windowTitle_; }
    // The progress page's line: "Please Wait" and its dots, or what became of the send.
    std::wstring GetProgressText() const;
    // A button of the current page by id; null when the page has none.
    ButtonWidget* FindButton(int id) const;
    ListWidget* ReportBox() const { return reportBox_.get(); }
    MultiLineEditWidget* DescriptionBox() const { return description_.get(); }
    // What the description box gave the report: ISO 8859-1 with CR LF line ends, cut to the
    // report's limit.
    const std::string& GetUserText() const { return userText_; }

    void OnButtonClicked(int buttonId) override;
    void OnScrollPositionChanged(int scrollId, double newPosition) override;

private:
    class Text;
    class Backdrop;

    void ShowCrashPage();
    void ShowDetailsPage();
    void ShowProgressPage();
    void ClearPage();
    void SetTitle(const std::wstring& newTitle);
    ButtonWidget* AddButton(int id, const std::wstring& label, int atX, int atY, int w, int h, bool active);
    void StartSending();
    void PollTransfer();
    void EndSend(Outcome outcome, const std::wstring& line);

    LumoAppBase& app_;
    CrashWindowRequest request_;
    Page page_ = Page::Crash;
    Outcome outcome_ = Outcome::Open;
    std::wstring windowTitle_;
    std::string userText_;

    std::unique_ptr<Font> boldFont_;
    std::unique_ptr<Font> normalFont_;
    std::unique_ptr<Font> reportFont_;
    std::unique_ptr<Backdrop> backdrop_;
    std::unique_ptr<Text> heading_;
    std::unique_ptr<ListWidget> reportBox_;
    std::unique_ptr<ScrollbarWidget> reportScroll_;
    std::unique_ptr<MultiLineEditWidget> description_;
    std::unique_ptr<ButtonWidget> buttons_[2];
    int buttonCount_ = 0;

    HTTPTransfer transfer_;
    bool sending_ = false;
    // Abort was pressed: the send is ending and the page says so.
    bool abortPressed_ = false;
    int progressCounter_ = 0;
    std::uint32_t sendStarted_ = 0;
    std::uint32_t lastPoll_ = 0;
    std::uint32_t lastDot_ = 0;
};

}  // namespace Lumo
