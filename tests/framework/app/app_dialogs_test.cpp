// The application's dialog registry with the real application object: one dialog per id,
// sizing of unsized dialogs, the close variants, modal handling with its hooks, the yes/no
// mapping to button ids, deferred deletion, and the dialogs still open at the end.
#include <gtest/gtest.h>

#include <vector>

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/app/app_test_support.h"

namespace {

// Counts how many of its kind were destroyed.
class CountedDialog : public Lumo::Dialog {
public:
    // The empty texts leave only id, modality and buttons to vary. The counter belongs to the
    // caller and is written in the destructor, so it must outlive the dialog.
    CountedDialog(int id, bool modal, int buttons, int* destroyed)
        : Lumo::Dialog(nullptr, nullptr, id, modal, L"", L"", L"", buttons), destroyed_(destroyed)
    {
    }
    ~CountedDialog() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// Records the modal hooks in call order, so a test can compare the whole sequence, and can close a
// dialog from within its own button click.
class DialogApp : public apptest::TestApp {
public:
    void OnModalDialogOpened() override { hooks.push_back("opened"); }
    void OnModalDialogClosed() override { hooks.push_back("closed"); }
    void OnButtonClicked(int id) override
    {
        // The base call comes first, so the click is recorded before the dialog is closed.
        apptest::TestApp::OnButtonClicked(id);
        // The remainder turns a button id back into its dialog's id: 2007 and 3007 both give 7.
        if (closeOnClick)
            CloseDialogById(id % 1000);
    }
    std::vector<std::string> hooks;
    bool closeOnClick = false;
};

class AppDialogsTest : public apptest::AppFixture {
protected:
    // Makes the application without a window, so the size and the mouse rectangles are set by
    // hand; the dialog placement is worked out from this 800 x 600. The cast holds because app_
    // was filled with a DialogApp just before.
    DialogApp& Make()
    {
        app_ = std::make_unique<DialogApp>();
        auto& app = static_cast<DialogApp&>(*app_);
        app.width = 800;
        app.height = 600;
        app.widgetManager->SetMouseRects(Lumo::Rect(0, 0, 800, 600), Lumo::Rect(0, 0, 800, 600));
        return app;
    }

    // Compares addresses only and never reads through the widget, so it may also be asked about a
    // dialog that is already deleted.
    static bool Queued(DialogApp& app, Lumo::Widget* widget)
    {
        for (const auto& entry : app.deleteQueue) {
            if (entry.second == widget)
                return true;
        }
        return false;
    }

    // Sends a whole click, move then press then release, two pixels inside the button's top left
    // corner. The position is read beforehand because the release may close the dialog.
    static void Click(DialogApp& app, Lumo::Widget* button)
    {
        const int cx = button->x + 2;
        const int cy = button->y + 2;
        app.widgetManager->OnMouseMove(cx, cy);
        app.widgetManager->OnMouseDown(cx, cy, 1);
        app.widgetManager->OnMouseUp(cx, cy, 1);
    }
};

TEST_F(AppDialogsTest, OpeningAnIdTwiceReplacesTheFirstDialog)
{
    DialogApp& app = Make();
    Lumo::Dialog* first = app.OpenDialog(4, false, L"One", L"", L"", Lumo::Dialog::kOkCancel);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dialogListener, &app);
    Lumo::Dialog* second = app.OpenDialog(4, false, L"Two", L"", L"", Lumo::Dialog::kOkCancel);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(app.FindDialog(4), second);
    // The replaced dialog is only queued, so its fields can still be read until the queue is
    // processed below.
    EXPECT_TRUE(Queued(app, first));
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(first->result, 0) << "closed without an answer";
    app.ProcessDeleteQueue();
}

TEST_F(AppDialogsTest, AnUnsizedDialogIsCentredAtAFifthOfTheHeight)
{
    DialogApp& app = Make();
    Lumo::Dialog* dialog = app.OpenDialog(1, false, L"", L"", L"", Lumo::Dialog::kNoButtons);
    // Half of 800 gives the width 400, (800 - 400) / 2 the left edge 200, and 600 / 5 the top 120;
    // the height comes from the dialog itself.
    EXPECT_EQ(dialog->GetRect(), Lumo::Rect(200, 120, 400, dialog->HeightForWidth(400)));

    auto* sized = new Lumo::Dialog(nullptr, nullptr, 2, false, L"", L"", L"", 0);
    sized->Resize(10, 20, 300, 100);
    app.AddDialog(sized);
    EXPECT_EQ(sized->GetRect(), Lumo::Rect(10, 20, 300, 100));
    EXPECT_EQ(app.GetDialogCount(), 2);
}

TEST_F(AppDialogsTest, CloseVariants)
{
    DialogApp& app = Make();
    EXPECT_FALSE(app.CloseDialog(99, true, true));

    Lumo::Dialog* kept = app.OpenDialog(3, false, L"", L"", L"", Lumo::Dialog::kYesNo);
    // Set by hand to stand for an answer already given; a close fills in 0 only where there was
    // none.
    kept->result = 1001;
    // With both flags false the dialog only leaves the registry. Nothing else will delete it, so
    // the test takes it out of the tree and deletes it itself.
    EXPECT_TRUE(app.CloseDialog(3, false, false));
    EXPECT_EQ(app.GetDialogCount(), 0);
    EXPECT_EQ(kept->parent, app.widgetManager.get()) << "still in the tree";
    EXPECT_FALSE(Queued(app, kept));
    EXPECT_EQ(kept->result, 1001) << "an answer is kept";
    app.widgetManager->RemoveChild(kept);
    delete kept;

    Lumo::Dialog* closed = app.OpenDialog(5, false, L"", L"", L"", Lumo::Dialog::kYesNo);
    EXPECT_TRUE(app.CloseDialogObject(closed));
    EXPECT_TRUE(Queued(app, closed));
    app.ProcessDeleteQueue();
}

TEST_F(AppDialogsTest, ModalDialogsPushAndPopTheModalBaseWithTheHooks)
{
    DialogApp& app = Make();
    Lumo::Dialog* dialog = app.OpenDialog(6, true, L"Sure?", L"", L"", Lumo::Dialog::kYesNo);
    EXPECT_EQ(app.widgetManager->modalBase, dialog);
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"opened"}));
    app.CloseDialogById(6);
    EXPECT_EQ(app.widgetManager->modalBase, nullptr);
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"opened", "closed"}));
    app.ProcessDeleteQueue();
}

TEST_F(AppDialogsTest, YesAndNoButtonsBecomeButtonIdsAndAClickMayCloseTheDialog)
{
    DialogApp& app = Make();
    Lumo::Dialog* dialog = app.OpenDialog(7, true, L"", L"", L"", Lumo::Dialog::kYesNo);
    Click(app, dialog->firstButton);
    // The first button reports 2000 plus the dialog id, the second 3000 plus it.
    EXPECT_EQ(app.pressedButtons, (std::vector<int>{2007}));
    EXPECT_EQ(app.clickedButtons, (std::vector<int>{2007}));
    // The dialog is still open here because closeOnClick is off, so its buttons can be used again.
    Click(app, dialog->secondButton);
    EXPECT_EQ(app.clickedButtons, (std::vector<int>{2007, 3007}));

    // Closing from inside the click handler deletes the dialog only later, from the queue.
    app.closeOnClick = true;
    Click(app, dialog->secondButton);
    EXPECT_EQ(app.GetDialogCount(), 0);
    EXPECT_TRUE(Queued(app, dialog));
    app.ProcessDeleteQueue();
    EXPECT_FALSE(Queued(app, dialog));
}

TEST_F(AppDialogsTest, DialogsStillOpenGoWithTheApplication)
{
    DialogApp& app = Make();
    // Declared outside the application and read after it is gone, which is why the count is kept
    // here and not in the dialogs.
    int destroyed = 0;
    // One modal and one plain dialog, neither closed, so both kinds are covered by the
    // application's own clean-up.
    app.AddDialog(new CountedDialog(8, true, Lumo::Dialog::kOkCancel, &destroyed));
    app.AddDialog(new CountedDialog(9, false, Lumo::Dialog::kSingleButton, &destroyed));
    EXPECT_EQ(app.GetDialogCount(), 2);
    app_.reset();  // the sanitizer also reports any button left behind
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
