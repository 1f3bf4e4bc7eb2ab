// The crash window on the headless window system: the report page and its buttons, the
// details page whose typed description reaches a loopback report server whole, the growing
// dots, an Abort that ends a slow send at once, "Connection Failed" with Retry and Cancel (also
// for a server that never answers, at the send deadline), and no upload at all without a
// report server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/app/crash/CrashWindow.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/MultiLineEditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "http_test_server.h"
#include "platform/message_box.h"
#include "tests/framework/app/app_test_support.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::CrashWindow;

const char kReport[] =
    "Exception: Access Violation (code 0xc0000005) at address 000055D000001234 in thread 1F6D\r\n"
    "Module: harvora\r\n"
    "Logical Address: 0002:00001234\r\n"
    "\r\n"
    "000055D000001234 Lumo::LumoAppBase::Run()+2A\r\n"
    "    /src/framework/app/AppMainLoop.cpp line 74\r\n";

// The application of the tests, whose system fonts are fixed-width blocks.
class FontApp : public apptest::TestApp {
public:
    Lumo::Font* CreateSystemFont(const std::string&, int, int, bool, bool, bool) override
    {
        return new widgettest::FixedFont();
    }
};

class CrashWindowTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        apptest::AppFixture::SetUp();
        platform::clear_message_box_answers();
        platform::clear_shown_message_boxes();
        platform::record_message_boxes(true);
        app_ = std::make_unique<FontApp>();
        app_->width = CrashWindow::kWidth;
        app_->height = CrashWindow::kHeight;
        app_->widgetManager->SetMouseRects(Lumo::Rect(0, 0, CrashWindow::kWidth, CrashWindow::kHeight),
                                           Lumo::Rect(0, 0, CrashWindow::kWidth, CrashWindow::kHeight));
    }
    void TearDown() override
    {
        window_.reset();
        platform::record_message_boxes(false);
        platform::clear_shown_message_boxes();
        platform::clear_message_box_answers();
        apptest::AppFixture::TearDown();
    }

    Lumo::CrashWindowRequest Request(const std::string& server)
    {
        Lumo::CrashWindowRequest request;
        request.title = "Exception at 0002:00001234";
        request.report = kReport;
        request.server = server;
        request.applicationKnown = true;
        request.form.product = "Harvora";
        request.form.version = "1.0";
        request.form.extraFields = {{"profile", "Anna"}};
        return request;
    }

    CrashWindow& Open(Lumo::CrashWindowRequest request)
    {
        window_ = std::make_unique<CrashWindow>(*app_, std::move(request));
        return *window_;
    }

    void Click(int buttonId)
    {
        Lumo::ButtonWidget* button = window_->FindButton(buttonId);
        ASSERT_NE(button, nullptr) << "button " << buttonId;
        const int cx = button->x + button->width / 2;
        const int cy = button->y + button->height / 2;
        app_->widgetManager->OnMouseMove(cx, cy);
        app_->widgetManager->OnMouseDown(cx, cy, 1);
        app_->widgetManager->OnMouseUp(cx, cy, 1);
    }

    // A line break is typed as Return: the key, then its character.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text) {
            if (c == L'\n')
                app_->widgetManager->OnKeyDown(13);
            app_->widgetManager->OnChar(c == L'\n' ? L'\r' : c);
        }
    }

    // Updates every 10 ms of the clock until the window is done or the condition holds, for at
    // most `seconds` of real time (the transfer runs on its own thread).
    template <typename Condition>
    bool RunUntil(Condition condition, double seconds = 10.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (condition())
                return true;
            clock_.advance_ms(10);
            window_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    std::unique_ptr<CrashWindow> window_;
    test_support::TempFolder folder_{"harvora-crash-window"};
};

TEST_F(CrashWindowTest, TheCrashPageShowsTheReportInAScrollingBoxWithTheButtonsTheServerAllows)
{
    struct Case {
        const char* name;
        std::string server;
        bool application;
        bool sendShown;
        bool sendActive;
        Lumo::Rect close;
    };
    const Case cases[] = {
        {"no report server: nothing can be sent", "", true, false, false, Lumo::Rect(8, 268, 384, 24)},
        {"a server and an application", "127.0.0.1:9", true, true, true, Lumo::Rect(204, 268, 188, 24)},
        {"a server but no application", "127.0.0.1:9", false, true, false, Lumo::Rect(204, 268, 188, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lumo::CrashWindowRequest request = Request(c.server);
        request.applicationKnown = c.application;
        CrashWindow& window = Open(request);
        EXPECT_EQ(window.GetPage(), CrashWindow::Page::Crash);
        EXPECT_EQ(window.GetTitle(), L"Fatal Error!");
        ASSERT_NE(window.ReportBox(), nullptr);
        const std::vector<std::wstring> lines = window.ReportBox()->lines;
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], L"Exception: Access Violation (code 0xc0000005) at address 000055D000001234 in thread 1F6D");
        EXPECT_EQ(lines[3], L"");
        EXPECT_EQ(lines[5], L"    /src/framework/app/AppMainLoop.cpp line 74");
        EXPECT_NE(window.ReportBox()->scrollbar, nullptr) << "the report scrolls";

        Lumo::ButtonWidget* send = window.FindButton(CrashWindow::kSendReport);
        EXPECT_EQ(send != nullptr, c.sendShown);
        if (send != nullptr) {
            EXPECT_EQ(send->label, L"Send Report");
            EXPECT_EQ(Lumo::Rect(send->x, send->y, send->width, send->height), Lumo::Rect(8, 268, 188, 24));
            EXPECT_EQ(!send->disabled, c.sendActive);
        }
        Lumo::ButtonWidget* close = window.FindButton(CrashWindow::kCloseNow);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->label, L"Close Now");
        EXPECT_EQ(Lumo::Rect(close->x, close->y, close->width, close->height), c.close);

        // An inactive Send Report takes no click.
        if (send != nullptr && send->disabled) {
            Click(CrashWindow::kSendReport);
            EXPECT_EQ(window.GetPage(), CrashWindow::Page::Crash);
        }
        Click(CrashWindow::kCloseNow);
        EXPECT_TRUE(window.Done());
        EXPECT_EQ(window.GetOutcome(), CrashWindow::Outcome::Closed);
    }
}

TEST_F(CrashWindowTest, ATypedDescriptionArrivesWholeAtTheServer)
{
    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, true);
    Lumo::CrashWindowRequest request = Request(server.url());
    request.form.attachFile = true;
    request.attachmentPath = folder_.write("run.dmo", std::string("de\0mo", 5));
    CrashWindow& window = Open(request);

    Click(CrashWindow::kSendReport);
    ASSERT_EQ(window.GetPage(), CrashWindow::Page::Details);
    EXPECT_EQ(window.GetTitle(), L"Error Details");
    Lumo::MultiLineEditWidget* box = window.DescriptionBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->focused) << "the description box takes the keys";
    EXPECT_EQ(Lumo::Rect(box->x, box->y, box->width, box->height), Lumo::Rect(8, 92, 384, 168));
    EXPECT_EQ(window.FindButton(CrashWindow::kContinue)->label, L"Continue");
    EXPECT_EQ(window.FindButton(CrashWindow::kAbort)->label, L"Abort");
    // Two lines, sent with CR LF between them. U+00FC stays its byte of the code page; U+20AC
    // has none and goes as '?'.
    Type(L"The well froze when I clicked it.\nM\u00fcde \u20ac");
    EXPECT_EQ(box->GetLines().size(), 2u);
    Click(CrashWindow::kContinue);
    EXPECT_EQ(window.GetUserText(), "The well froze when I clicked it.\r\nM\xfc" "de ?");
    ASSERT_EQ(window.GetPage(), CrashWindow::Page::Progress);
    EXPECT_EQ(window.GetTitle(), L"Submitting Report");
    EXPECT_EQ(window.GetProgressText(), L"Please Wait");

    ASSERT_TRUE(RunUntil([&] { return window.Done(); }));
    EXPECT_EQ(window.GetOutcome(), CrashWindow::Outcome::Sent);
    Lumo::BugReportForm form = request.form;
    form.userText = "The well froze when I clicked it.\r\nM\xfc" "de ?";
    form.title = request.title;
    form.text = kReport;
    form.attachment = std::string("de\0mo", 5);
    EXPECT_EQ(server.request(), Lumo::BuildReportRequest(server.url(), Lumo::BuildReportBody(form)));
    EXPECT_TRUE(platform::shown_message_boxes().empty()) << "no box confirms a sent report";
}

TEST_F(CrashWindowTest, TheDescriptionIsCutToTheReportsLimit)
{
    CrashWindow& window = Open(Request("127.0.0.1:9"));
    Click(CrashWindow::kSendReport);
    window.DescriptionBox()->SetText(std::wstring(9000, L'x'));
    EXPECT_EQ(window.DescriptionBox()->maxChars, 8191);
    platform::push_message_box_answer(platform::MessageBoxResult::Cancel);
    Click(CrashWindow::kContinue);
    EXPECT_EQ(window.GetUserText(), std::string(8191, 'x'));
}

TEST_F(CrashWindowTest, AbortInTheDetailsEndsWithoutSending)
{
    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\n\r\n"}, true);
    CrashWindow& window = Open(Request(server.url()));
    Click(CrashWindow::kSendReport);
    Type(L"never sent");
    Click(CrashWindow::kAbort);
    EXPECT_TRUE(window.Done());
    EXPECT_EQ(window.GetOutcome(), CrashWindow::Outcome::NotSent);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.received(), 0u);
}

TEST_F(CrashWindowTest, PleaseWaitGrowsADotEverySecond)
{
    http_test::ScriptedServer server({}, false);  // takes the report and never answers
    CrashWindow& window = Open(Request(server.url()));
    Click(CrashWindow::kSendReport);
    Click(CrashWindow::kContinue);
    std::wstring expected = L"Please Wait";
    for (int second = 1; second <= 11; ++second) {
        clock_.advance_ms(1000);
        window.Update();
        expected = L"Please Wait";
        for (int i = 0; i < second % 10; ++i)
            expected += L" .";
        EXPECT_EQ(window.GetProgressText(), expected) << second;
    }
    EXPECT_FALSE(window.Done());
    Click(CrashWindow::kAbort);
}

// A report server that takes the report and never answers: at the send deadline (on the
// platform clock) the send fails as one that cannot connect, and "Connection Failed" asks;
// its default, Cancel, ends the window without the report sent.
TEST_F(CrashWindowTest, ASilentServerEndsInConnectionFailedAtTheDeadline)
{
    http_test::ScriptedServer server({}, false);
    CrashWindow& window = Open(Request(server.url()));
    Click(CrashWindow::kSendReport);
    Click(CrashWindow::kContinue);
    // The report reaches the server on the transfer's own thread, whatever the clock says.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.received() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(server.received(), 0u);

    clock_.advance_ms(Lumo::kReportSendDeadlineMs - 20);
    window.Update();
    EXPECT_FALSE(window.Done());
    EXPECT_TRUE(platform::shown_message_boxes().empty()) << "the send still waits";
    clock_.advance_ms(20);
    window.Update();
    EXPECT_TRUE(window.Done());
    EXPECT_EQ(window.GetOutcome(), CrashWindow::Outcome::NotSent);
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Connection Failed");
    EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::RetryCancel);
}

TEST_F(CrashWindowTest, AbortEndsASlowSendAtOnceAndSaysSo)
{
    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\n\r\n"}, true);
    server.ReadSlowly(50);  // about 80 KiB a second: the 16 MiB below would take minutes
    Lumo::CrashWindowRequest request = Request(server.url());
    request.form.attachFile = true;
    request.attachmentPath = folder_.write("big.dmo", std::string(16 << 20, 'd'));
    CrashWindow& window = Open(request);
    Click(CrashWindow::kSendReport);
    Click(CrashWindow::kContinue);
    ASSERT_TRUE(RunUntil([&] { return server.received() > 0; }));
    ASSERT_FALSE(window.Done());

    const auto pressed = std::chrono::steady_clock::now();
    Click(CrashWindow::kAbort);
    EXPECT_EQ(window.GetProgressText(), L"Aborting: nothing is sent.");
    ASSERT_TRUE(RunUntil([&] { return window.GetProgressText() == L"Aborted: nothing was sent."; }));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count();
    // The transfer looks for an abort at least every 100 ms; the bound leaves room for a
    // loaded machine, and a send that went on would need minutes.
    EXPECT_LT(took, 1000) << "the send ended " << took << " ms after Abort";
    EXPECT_FALSE(window.Done()) << "the window stays to say so";
    EXPECT_EQ(window.FindButton(CrashWindow::kAbort)->label, L"Close Now");
    Click(CrashWindow::kAbort);
    EXPECT_TRUE(window.Done());
    EXPECT_EQ(window.GetOutcome(), CrashWindow::Outcome::Aborted);
    EXPECT_LT(server.received(), std::size_t{16} << 20);
}

TEST_F(CrashWindowTest, AFailedSendAsksRetryOrCancel)
{
    int port = 0;
    {
        http_test::ScriptedServer gone({}, true);
        port = gone.port();
    }
    CrashWindow& window = Open(Request("127.0.0.1:" + std::to_string(port)));
    Click(CrashWindow::kSendReport);
    // Retry, then the box's default: a box no one answers (none can be shown) cancels, where
    // Retry would send for ever.
    platform::push_message_box_answer(platform::MessageBoxResult::Retry);
    Click(CrashWindow::kContinue);
    ASSERT_TRUE(RunUntil([&] { return window.Done(); }));
    EXPECT_EQ(window.GetOutcome(), CrashWindow::Outcome::NotSent);
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 2u) << "Retry sends a new request, which fails again";
    for (const auto& box : boxes) {
        EXPECT_EQ(box.title, "Connection Failed");
        EXPECT_EQ(box.text, "Failed to connect to server.");
        EXPECT_EQ(box.buttons, platform::MessageBoxButtons::RetryCancel);
        EXPECT_EQ(box.default_button, 1) << "Cancel";
    }
}

}  // namespace
