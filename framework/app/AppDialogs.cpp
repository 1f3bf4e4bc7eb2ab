// The application's registry of open dialogs, one per dialog id, and the widget services
// the dialogs and the other standard widgets use.
#include <algorithm>

#include "framework/media/AppMedia.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/Font.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clipboard.h"
#include "platform/utf8.h"

namespace Lumo {

// Creates dialogs, registers them and takes them down again. Opening and adding both end in
// AddDialogWithId, which fills in missing hosts and size, attaches the dialog to the widget
// manager and makes a modal one the modal base. The closing calls all lead to CloseDialog, which
// undoes those steps. The map finds a dialog by id and the list keeps the order of adding, so both
// must change together.
Dialog* LumoAppBase::NewDialogWidget(int dialogId, bool modal, const std::wstring& header,
                                     const std::wstring& lines, const std::wstring& footer, int buttonMode)
{
    auto* dialog = new Dialog(nullptr, nullptr, dialogId, modal, header, lines, footer, buttonMode);
    dialog->dialogListener = this;
    dialog->fontHost = this;
    return dialog;
}

Dialog* LumoAppBase::OpenDialog(int dialogId, bool modal, const std::wstring& header, const std::wstring& lines,
                                const std::wstring& footer, int buttonMode)
{
    CloseDialogById(dialogId);
    Dialog* dialog = NewDialogWidget(dialogId, modal, header, lines, footer, buttonMode);
    if (dialog != nullptr)
        AddDialogWithId(dialogId, dialog);
    return dialog;
}

Dialog* LumoAppBase::FindDialog(int dialogId)
{
    const auto it = dialogs.find(dialogId);
    return it == dialogs.end() ? nullptr : it->second;
}

void LumoAppBase::AddDialog(Dialog* dialog)
{
    if (dialog != nullptr)
        AddDialogWithId(dialog->dialogId, dialog);
}

void LumoAppBase::AddDialogWithId(int dialogId, Dialog* dialog)
{
    if (dialog == nullptr)
        return;
    // An id holds one dialog, so an earlier holder is closed and scheduled for deletion. The
    // dialog passed in must therefore not already be registered under this id.
    CloseDialogById(dialogId);
    if (dialog->dialogListener == nullptr)
        dialog->dialogListener = this;
    if (dialog->fontHost == nullptr)
        dialog->fontHost = this;
    // Zero width means not sized yet. In an 800 by 600 application the dialog becomes 400 wide at
    // x 200, y 120, with the height it needs for that width.
    if (dialog->width == 0) {
        const int w = width / 2;
        const int h = dialog->HeightForWidth(w);
        dialog->Resize((width - w) / 2, height / 5, w, h);
    }
    dialogs[dialogId] = dialog;
    dialogList.push_back(dialog);
    if (widgetManager != nullptr) {
        widgetManager->AddChild(dialog);
        if (dialog->IsModalDialog()) {
            widgetManager->PushModalBaseDefault(dialog);
            OnModalDialogOpened();
        }
    }
}

bool LumoAppBase::CloseDialogObject(Dialog* dialog)
{
    return dialog != nullptr && CloseDialogById(dialog->dialogId);
}

bool LumoAppBase::CloseDialogById(int dialogId)
{
    return CloseDialog(dialogId, true, true);
}

// Returns false when the id is not registered. With both flags false the dialog leaves the
// registry but stays in the widget tree and is not deleted.
bool LumoAppBase::CloseDialog(int dialogId, bool removeWidget, bool deleteIt)
{
    const auto it = dialogs.find(dialogId);
    if (it == dialogs.end())
        return false;
    Dialog* dialog = it->second;
    // A dialog closed without an answer reports 0, so its result no longer reads as unanswered.
    if (dialog->result == Dialog::kUnanswered)
        dialog->result = 0;
    const auto listed = std::find(dialogList.begin(), dialogList.end(), dialog);
    if (listed != dialogList.end())
        dialogList.erase(listed);
    dialogs.erase(it);
    // Deleting implies removal, since the tree must not keep a pointer to a deleted widget.
    if ((removeWidget || deleteIt) && widgetManager != nullptr)
        widgetManager->RemoveChild(dialog);
    if (dialog->IsModalDialog()) {
        OnModalDialogClosed();
        if (widgetManager != nullptr)
            widgetManager->PopModalBase(dialog);
    }
    if (deleteIt)
        ScheduleDelete(dialog);
    return true;
}

int LumoAppBase::GetDialogCount()
{
    return static_cast<int>(dialogs.size());
}

// Deletes at once instead of scheduling, and skips the modal calls and the result that CloseDialog
// handles.
void LumoAppBase::DeleteOpenDialogs()
{
    // Dialogs still open leave the tree and go with the application.
    for (Dialog* dialog : dialogList) {
        if (widgetManager != nullptr && dialog->parent != nullptr)
            dialog->parent->RemoveChild(dialog);
        delete dialog;
    }
    dialogs.clear();
    dialogList.clear();
}

// The caller owns the returned font; without media the result is null.
Font* LumoAppBase::CreateSystemFont(const std::string& face, int points, int, bool bold, bool italic,
                                    bool underline)
{
    // The character set asks nothing of a font here: every font covers the code page.
    return media_ != nullptr ? media_->CreateSysFont(face, points, bold, italic, underline).release() : nullptr;
}

void LumoAppBase::SetOverrideCursor(platform::CursorId cursor)
{
    overrideCursor = cursor;
}

}  // namespace Lumo
