#pragma once
// The two dialogs that steer demo playback, opened through the application's dialog
// registry. While either is open playback pauses (no updates, no records played; drawing goes
// on) and the real input reaches the widgets again.
//   "Marker List": the markers still ahead, each with the time from it to the demo's end; a
//   double click on one runs playback fast to it and closes the list.
//   "Jump To Time": a time counted back from the demo's end; "Ok" (or Return) runs playback
//   fast to it and keeps the text in the settings value "DemoJumpTime" (not logged).
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/ListListener.h"

namespace Lumo {

class EditWidget;
class Font;
class LumoAppBase;
class ListWidget;

inline constexpr int kDemoMarkerListDialogId = 32000;
inline constexpr int kDemoJumpToTimeDialogId = 32001;
// Widget ids of the dialogs' list and edit field.
inline constexpr int kDemoDialogFieldId = 100;

// What both dialogs share: the field placed between the title and the buttons, added to the
// tree above the dialog, and the pause of playback while the dialog is in the tree.
class DemoDialog : public Dialog, public DialogListener {
public:
    DemoDialog(LumoAppBase& app, int id, const std::wstring& caption, int buttons, int fieldHeight);
    ~DemoDialog() override;

    int HeightForWidth(int forWidth) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void OnAttached(WidgetManager* newManager) override;
    void OnDetached(WidgetManager* oldManager) override;

protected:
    // The field the dialog shows; owned by the dialog.
    void SetField(std::unique_ptr<Widget> field);
    // Closes the dialog through the registry (deleted later by the loop).
    void CloseSelf();

    LumoAppBase& app_;
    std::unique_ptr<Font> font_;

private:
    std::unique_ptr<Widget> field_;
    int fieldHeight_;
};

class DemoMarkerListDialog final : public DemoDialog, public ListListener {
public:
    explicit DemoMarkerListDialog(LumoAppBase& app);

    void OnListItemClicked(int id, int lineIndex, int clickCount) override;
    void OnDialogButtonClicked(int dialogId, int buttonId) override;

    ListWidget* List() { return list_; }
    // The update number of each line.
    const std::vector<int>& LineUpdates() const { return updates_; }

private:
    ListWidget* list_ = nullptr;
    std::vector<int> updates_;
};

class DemoJumpToTimeDialog final : public DemoDialog, public EditListener {
public:
    explicit DemoJumpToTimeDialog(LumoAppBase& app);

    void OnEditTextEntered(int id, const std::wstring& text) override;
    void OnDialogButtonClicked(int dialogId, int buttonId) override;

    EditWidget* Edit() { return edit_; }

private:
    void Jump();

    EditWidget* edit_ = nullptr;
};

}  // namespace Lumo
