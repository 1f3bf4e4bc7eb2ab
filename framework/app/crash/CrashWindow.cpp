/*
 * Walks the user from the crash report to a description of the crash and on to its upload, one
 * page at a time on the application's widget manager. Button clicks choose the next page or set
 * outcome_, which the owner reads through Done. Update drives the upload: it polls transfer_ while
 * sending_ holds, and the result leads to EndSend or, after a retry, to another StartSending.
 * ClearPage must run before another page is built, since the pages share heading_ and the two
 * button slots.
 */
#include "framework/app/crash/CrashWindow.h"

#include <cstdio>

#include "framework/app/LumoAppBase.h"
#include "framework/app/crash/ConnectionFailedBox.h"
#include "framework/base/StringUtils.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/MultiLineEditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace Lumo {

namespace {

const Color kButtonFace(212, 208, 200);
const Color kTextColor(0, 0, 0);
const Color kBoxFace(255, 255, 255);
const Color kBoxOutline(128, 128, 128);

constexpr std::uint32_t kTransferPollMs = 20;
constexpr std::uint32_t kDotMs = 1000;
constexpr int kScrollbarWidth = 16;
// Wrapped texts: the font's own line spacing, left-aligned.
constexpr int kFontLineSpacing = -1;
constexpr int kLeft = -1;

// The progress page: the part of the window the small progress box takes, centred.
constexpr int kProgressWidth = 240;
constexpr int kProgressHeight = 64;
// In the 400 by 300 window this gives x = 80 and, below, y = 118; the progress page places its
// widgets from that corner.
constexpr int kProgressX = (CrashWindow::kWidth - kProgressWidth) / 2;
constexpr int kProgressY = (CrashWindow::kHeight - kProgressHeight) / 2;

// The report's lines for the box: CR LF (or a lone LF) ends a line, tabs become blanks.
std::vector<std::wstring> ReportLines(const std::string& report)
{
    std::vector<std::wstring> lines;
    std::string line;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const char c = report[i];
        // A CR is dropped only right before an LF: "a\r\nb" gives "a" and "b", while a lone CR
        // stays in its line.
        if (c == '\r' && i + 1 < report.size() && report[i + 1] == '\n')
            continue;
        if (c == '\n') {
            lines.push_back(WidenString(line));
            line.clear();
        } else {
            line += c == '\t' ? ' ' : c;
        }
    }
    // Text after the last line end still makes a line, but a report that ends in a line end gets
    // no empty line after it.
    if (!line.empty())
        lines.push_back(WidenString(line));
    return lines;
}

}  // namespace

// The window's face colour under every page.
class CrashWindow::Backdrop : public Widget {
public:
    void Draw(Graphics* graphics) override
    {
        graphics->SetColor(kButtonFace);
        graphics->FillRect(0, 0, width, height);
    }
};

// Read-only text wrapped into its rectangle.
class CrashWindow::Text : public Widget {
public:
    // The font is borrowed. CrashWindow declares its fonts before heading_, so they are destroyed
    // after the text that points to them.
    Text(Font* textFont, std::wstring content) : font(textFont), text(std::move(content)) { hitTestable = false; }
    void Draw(Graphics* graphics) override
    {
        if (font == nullptr)
            return;
        graphics->SetFont(font);
        graphics->SetColor(kTextColor);
        DrawWrappedText(graphics, Rect(0, 0, width, height), text, kFontLineSpacing, kLeft);
    }
    void SetText(std::wstring content)
    {
        text = std::move(content);
        MarkDirty();
    }
    Font* font;
    std::wstring text;
};

// Keeps a reference to the application, so the application and its widget manager must outlive
// this window; the destructor still uses both. The fonts come first because ShowCrashPage hands
// them to its widgets.
CrashWindow::CrashWindow(LumoAppBase& app, CrashWindowRequest request) : app_(app), request_(std::move(request))
{
    // The fonts of the native window this stands for: bold Arial for texts and buttons,
    // Tahoma for the description, Courier New for the report.
    boldFont_.reset(app_.CreateSystemFont("Arial", 9, 0, true, false, false));
    normalFont_.reset(app_.CreateSystemFont("Tahoma", 8, 0, false, false, false));
    reportFont_.reset(app_.CreateSystemFont("Courier New", 8, 0, false, false, false));
    backdrop_ = std::make_unique<Backdrop>();
    backdrop_->Resize(0, 0, kWidth, kHeight);
    app_.widgetManager->AddChild(backdrop_.get());
    ShowCrashPage();
}

// The widgets belong to this object and the manager only links to them, so they are unlinked
// before their owners go.
CrashWindow::~CrashWindow()
{
    ClearPage();
    if (backdrop_->parent != nullptr)
        backdrop_->parent->RemoveChild(backdrop_.get());
}

// The title is also kept in windowTitle_ and app_.title, so GetTitle answers even when there is no
// native window to rename.
void CrashWindow::SetTitle(const std::wstring& newTitle)
{
    windowTitle_ = newTitle;
    app_.title = newTitle;
    if (app_.mainWindow != 0)
        platform::set_window_title(app_.mainWindow, NarrowString(newTitle));
}

void CrashWindow::ClearPage()
{
    // Widgets that the current page does not have are null here, and the parent check skips those
    // that are not linked.
    std::initializer_list<Widget*> widgets = {heading_.get(), reportBox_.get(), reportScroll_.get(),
                                              description_.get(), buttons_[0].get(), buttons_[1].get()};
    for (Widget* widget : widgets) {
        if (widget != nullptr && widget->parent != nullptr)
            widget->parent->RemoveChild(widget);
    }
    // Deleted later: a button's click may be what changes the page.
    for (auto& button : buttons_) {
        if (button != nullptr)
            app_.ScheduleDelete(button.release());
    }
    // AddButton fills the slots from here, so the next page starts again at slot 0.
    buttonCount_ = 0;
    heading_.reset();
    reportBox_.reset();
    reportScroll_.reset();
    description_.reset();
    backdrop_->MarkDirty();
}

// Takes the next free slot without checking the count: a page may add two buttons at most, and
// ClearPage must have emptied the slots before. The returned pointer is borrowed and holds only
// until the page changes.
ButtonWidget* CrashWindow::AddButton(int id, const std::wstring& label, int atX, int atY, int w, int h, bool active)
{
    auto button = std::make_unique<ButtonWidget>(id, this);
    button->label = label;
    button->SetFont(boldFont_.get());
    button->Resize(atX, atY, w, h);
    button->SetDisabled(!active);
    app_.widgetManager->AddChild(button.get());
    buttons_[buttonCount_] = std::move(button);
    return buttons_[buttonCount_++].get();
}

void CrashWindow::ShowCrashPage()
{
    page_ = Page::Crash;
    SetTitle(L"Fatal Error!");
    heading_ = std::make_unique<Text>(boldFont_.get(), L"An unexpected error has occured!");
    heading_->Resize(8, 8, 384, 84);
    app_.widgetManager->AddChild(heading_.get());

    reportBox_ = std::make_unique<ListWidget>(0, reportFont_.get(), nullptr);
    reportBox_->hiliteHandCursor = false;
    reportBox_->takesFocus = true;  // the wheel scrolls the box that has the focus
    reportBox_->SetColor(ListWidget::kColorBackground, kBoxFace);
    reportBox_->SetColor(ListWidget::kColorOutline, kBoxOutline);
    reportBox_->SetColor(ListWidget::kColorText, kTextColor);
    reportBox_->SetColor(ListWidget::kColorHiliteText, kTextColor);
    // The box is 368 wide and ends at x = 376, where the scroll bar starts; together they fill the
    // 384 that the heading takes above.
    reportBox_->Resize(8, 92, 384 - kScrollbarWidth, 168);
    reportScroll_ = std::make_unique<ScrollbarWidget>(0, this);
    reportScroll_->ResizeScrollbar(8 + 384 - kScrollbarWidth, 92, kScrollbarWidth, 168);
    // The box and its scroll bar point to each other's side through this window: the bar reports
    // to OnScrollPositionChanged, which passes the position on to the box.
    reportBox_->scrollbar = reportScroll_.get();
    for (const std::wstring& line : ReportLines(request_.report))
        reportBox_->AddLine(line, false);
    reportScroll_->SetPageSize(reportBox_->pageSize);
    app_.widgetManager->AddChild(reportBox_.get());
    app_.widgetManager->AddChild(reportScroll_.get());

    // One button, or two side by side, in the row at the bottom.
    const int count = request_.server.empty() ? 1 : 2;
    // With one button w is 384, from 8 to 392. With two it is 188 each, at 8 and 204, with a gap
    // of 8 between them.
    const int w = (392 - 8 * count) / count;
    int atX = 8;
    if (count == 2) {
        AddButton(kSendReport, L"Send Report", atX, 268, w, 24, request_.applicationKnown);
        atX += w + 8;
    }
    AddButton(kCloseNow, L"Close Now", atX, 268, w, 24, true);
}

void CrashWindow::ShowDetailsPage()
{
    ClearPage();
    page_ = Page::Details;
    SetTitle(L"Error Details");
    heading_ = std::make_unique<Text>(boldFont_.get(),
                                      L"Please help out by providing as much information as you can about this crash.");
    heading_->Resize(8, 8, 384, 84);
    app_.widgetManager->AddChild(heading_.get());

    description_ = std::make_unique<MultiLineEditWidget>(0);
    // Without the Tahoma font the box keeps the font it already has.
    if (normalFont_ != nullptr)
        description_->SetFont(normalFont_.get());
    // Limits what can be typed; OnButtonClicked applies the limit again to the converted text,
    // whose length may differ.
    description_->maxChars = static_cast<int>(kReportUserTextLimit);
    description_->SetColor(MultiLineEditWidget::kColorBackground, kBoxFace);
    description_->SetColor(MultiLineEditWidget::kColorOutline, kBoxOutline);
    description_->SetColor(MultiLineEditWidget::kColorText, kTextColor);
    description_->Resize(8, 92, 384, 168);
    app_.widgetManager->AddChild(description_.get());
    // The description can be typed at once, without a click into the box.
    app_.widgetManager->SetFocus(description_.get());

    AddButton(kContinue, L"Continue", 8, 268, 188, 24, request_.applicationKnown);
    AddButton(kAbort, L"Abort", 204, 268, 188, 24, true);
}

void CrashWindow::ShowProgressPage()
{
    ClearPage();
    page_ = Page::Progress;
    SetTitle(L"Submitting Report");
    heading_ = std::make_unique<Text>(boldFont_.get(), L"Please Wait");
    heading_->Resize(kProgressX + 24, kProgressY + 10, 224, 24);
    app_.widgetManager->AddChild(heading_.get());
    // The button runs from x = 152 to 248, centred in the window. It sits in slot 0, which EndSend
    // relies on to relabel it.
    AddButton(kAbort, L"Abort", kProgressX + 72, kProgressY + 36, 96, 22, true);
}

std::wstring CrashWindow::GetProgressText() const
{
    return page_ == Page::Progress && heading_ != nullptr ? heading_->text : std::wstring();
}

// Searches the filled slots only, so it never meets a null one. Ids do not follow labels: after an
// aborted send the "Close Now" button is still found as kAbort.
ButtonWidget* CrashWindow::FindButton(int id) const
{
    for (int i = 0; i < buttonCount_; ++i) {
        if (buttons_[i]->id == id)
            return buttons_[i].get();
    }
    return nullptr;
}

// The report box exists on the crash page only; on other pages the event is dropped.
void CrashWindow::OnScrollPositionChanged(int scrollId, double newPosition)
{
    if (reportBox_ != nullptr)
        reportBox_->OnScrollPositionChanged(scrollId, newPosition);
}

// The same id means different things by page: kAbort on the details page ends the window, but
// during a send it first stops the transfer and a later click closes. An id that the page does not
// use changes nothing.
void CrashWindow::OnButtonClicked(int buttonId)
{
    switch (page_) {
        case Page::Crash:
            if (buttonId == kSendReport)
                ShowDetailsPage();
            else if (buttonId == kCloseNow)
                outcome_ = Outcome::Closed;
            break;
        case Page::Details:
            if (buttonId == kContinue) {
                // The report's user field is narrow text of the code page, lines ending in CR LF:
                // a character beyond the code page becomes '?'.
                userText_ = NarrowStringReplacing(description_->GetText());
                // Cuts the converted text, which is what the form carries. It was read before
                // ShowProgressPage, whose ClearPage destroys the description box.
                if (userText_.size() > kReportUserTextLimit)
                    userText_.resize(kReportUserTextLimit);
                ShowProgressPage();
                StartSending();
            } else if (buttonId == kAbort) {
                outcome_ = Outcome::NotSent;
            }
            break;
        case Page::Progress:
            if (buttonId != kAbort)
                break;
            if (sending_) {
                // The transfer stops within its next wait on the connection (100 ms at most).
                transfer_.Abort();
                // Stops the dots, which would overwrite the message below, and turns off the
                // deadline in PollTransfer so that the transfer can report its own end.
                abortPressed_ = true;
                heading_->SetText(L"Aborting: nothing is sent.");
            } else {
                // The send has ended and said so; the button now closes the window.
                outcome_ = abortPressed_ ? Outcome::Aborted : Outcome::NotSent;
            }
            break;
    }
}

// Starts a complete send, the first or a retry. It works on a copy of request_.form, so a retry
// builds the same form again.
void CrashWindow::StartSending()
{
    BugReportForm form = request_.form;
    form.userText = userText_;
    form.title = request_.title;
    form.text = request_.report;
    SendBugReport(transfer_, request_.server, std::move(form), request_.attachmentPath);
    sending_ = true;
    progressCounter_ = 0;
    // All three times start from one reading: the first poll is due after 20 ms, the first dot
    // after 1000 ms, and each retry gets the full deadline again.
    sendStarted_ = lastPoll_ = lastDot_ = platform::tick_count();
}

// Any outcome but Open lets the window close. Open keeps it up with the given line until the user
// clicks.
void CrashWindow::EndSend(Outcome outcome, const std::wstring& line)
{
    sending_ = false;
    if (outcome != Outcome::Open) {
        outcome_ = outcome;
        return;
    }
    heading_->SetText(line);
    if (buttonCount_ > 0) {
        // Only the label changes. The id stays kAbort, and with sending_ now false the next click
        // sets the outcome.
        buttons_[0]->label = L"Close Now";
        buttons_[0]->MarkDirty();
    }
}

// Does nothing while the transfer is idle or running within its deadline; otherwise it settles the
// send. Every result other than done or aborted is treated as a failure.
void CrashWindow::PollTransfer()
{
    const int result = transfer_.GetResult();
    // A send that goes on past the deadline fails as one that could not connect; one that
    // is being aborted ends within its next wait on the connection and says so.
    if ((result == HTTP_RESULT_IDLE || result == HTTP_RESULT_IN_PROGRESS) &&
        (abortPressed_ || platform::tick_count() - sendStarted_ < kReportSendDeadlineMs))
        return;
    if (result == HTTP_RESULT_DONE) {
        // No box confirms a sent report: the window simply ends.
        EndSend(Outcome::Sent, L"");
        return;
    }
    // Handled before the failure path, so a user who aborted is not asked to retry.
    if (result == HTTP_RESULT_ABORTED) {
        std::fputs("Crash report: sending aborted; the report was not sent.\n", stderr);
        EndSend(Outcome::Open, L"Aborted: nothing was sent.");
        return;
    }
    // A failed send, or one still waiting at the deadline, which the reset ends.
    transfer_.Reset();
    // Retry stays on the progress page with the text and dots reset; Cancel ends the window as
    // NotSent.
    if (AskRetryAfterFailedSend()) {
        heading_->SetText(L"Please Wait");
        StartSending();
    } else {
        EndSend(Outcome::NotSent, L"");
    }
}

void CrashWindow::Update()
{
    if (page_ != Page::Progress || !sending_)
        return;
    // The unsigned differences stay right when the tick count wraps: from 4294967290 to 10 is 16
    // ms.
    const std::uint32_t now = platform::tick_count();
    if (!abortPressed_ && now - lastDot_ >= kDotMs) {
        // Moves on by whole seconds and keeps the rest: after a gap of 2500 ms it advances 2000,
        // so the next dot is due in 500 ms. The gap itself adds one dot only.
        lastDot_ += kDotMs * ((now - lastDot_) / kDotMs);
        ++progressCounter_;
        std::wstring line = L"Please Wait";
        // Shows nought to nine dots; at a count of 10 the line starts again without any.
        for (int i = 0; i < progressCounter_ % 10; ++i)
            line += L" .";
        heading_->SetText(line);
    }
    if (now - lastPoll_ >= kTransferPollMs) {
        // Set before the poll, because a retry inside PollTransfer sets lastPoll_ to a later time
        // that must stay.
        lastPoll_ = now;
        PollTransfer();
    }
}

}  // namespace Lumo
