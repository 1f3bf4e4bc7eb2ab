/*
 * Builds the two playback dialogs on a shared base that keeps one extra field, a list or an edit,
 * in step with the dialog. The field is made in the derived constructor and handed to the base,
 * which places it on each resize, puts it in the widget tree when the dialog is attached and takes
 * it out again on detach. Both dialogs end the same way: they may set the application's
 * fastForwardToUpdate, which the application reads later, and then close themselves by id through
 * the application.
 */
#include "framework/app/demo/DemoDialogs.h"

#include <algorithm>

#include "framework/app/demo/DemoMarkers.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/StringUtils.h"
#include "framework/display/Font.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/settings.h"

namespace Lumo {

namespace {

constexpr int kFieldGap = 8;
constexpr int kListHeight = 160;
constexpr int kEditHeight = 24;
// Rows of a list without a font still take room, so their lines can be picked.
constexpr int kRowHeightWithoutFont = 14;
// The longest setting read back, and the longest text the field takes.
constexpr std::size_t kMaxStoredJumpText = 1000;
constexpr int kMaxJumpTextChars = 500;
constexpr char kJumpTimeValue[] = "DemoJumpTime";

}  // namespace

// --- What both share ---------------------------------------------------------------------------

DemoDialog::DemoDialog(LumoAppBase& app, int id, const std::wstring& caption, int buttons, int fieldHeight)
    : Dialog(nullptr, nullptr, id, true, caption, L"", buttons == kSingleButton ? L"Close" : L"", buttons),
      app_(app),
      fieldHeight_(fieldHeight)
{
    // The dialog listens to itself, so its button clicks arrive at OnDialogButtonClicked of the
    // derived class.
    dialogListener = this;
    fontHost = &app;
    // The font may be null, and both derived constructors allow for that. The fields are given
    // only a plain pointer to it; font_ is declared before field_, so the field is destroyed
    // first.
    font_.reset(app.CreateSystemFont("Tahoma", 8, 0, false, false, false));
}

DemoDialog::~DemoDialog()
{
    // The tree holds a plain pointer to the field, so it must be unlinked before field_ frees it.
    // After a normal detach the parent is already null and nothing happens here.
    if (field_ != nullptr && field_->parent != nullptr)
        field_->parent->RemoveChild(field_.get());
}

void DemoDialog::SetField(std::unique_ptr<Widget> field) { field_ = std::move(field); }

// Makes room for what Resize places: the marker list asks for 160 + 8 = 168 pixels more than the
// plain dialog.
int DemoDialog::HeightForWidth(int forWidth) { return Dialog::HeightForWidth(forWidth) + fieldHeight_ + kFieldGap; }

void DemoDialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Dialog::Resize(newX, newY, newWidth, newHeight);
    // A resize may come before SetField, when there is nothing to place yet.
    if (field_ == nullptr)
        return;
    const int left = x + outerMargin.left + innerMargin.left;
    const int fieldWidth = width - outerMargin.left - outerMargin.right - innerMargin.left - innerMargin.right;
    // Measured upwards from the dialog's lower edge: margins, button row, then the gap. The field
    // ends at this line and starts fieldHeight_ above it.
    const int bottom = y + height - outerMargin.bottom - innerMargin.bottom - buttonRowHeight - kFieldGap;
    field_->Resize(left, bottom - fieldHeight_, std::max(fieldWidth, 0), fieldHeight_);
}

void DemoDialog::OnAttached(WidgetManager* newManager)
{
    Dialog::OnAttached(newManager);
    // Without a manager there is no tree to join, so playback must not be marked as paused.
    if (newManager == nullptr)
        return;
    app_.demoDialogOpen = true;
    if (field_ != nullptr) {
        // Added after the base has been attached, and focused at once so that typing goes to the
        // field without a click.
        newManager->AddChild(field_.get());
        newManager->SetFocus(field_.get());
    }
}

void DemoDialog::OnDetached(WidgetManager* oldManager)
{
    // The field is a child of the manager and not of the dialog, so it would stay on screen if it
    // were not removed here.
    if (field_ != nullptr && field_->parent != nullptr)
        field_->parent->RemoveChild(field_.get());
    Dialog::OnDetached(oldManager);
    app_.demoDialogOpen = false;
}

void DemoDialog::CloseSelf() { app_.CloseDialogById(dialogId); }

// --- Marker List -------------------------------------------------------------------------------

DemoMarkerListDialog::DemoMarkerListDialog(LumoAppBase& app)
    : DemoDialog(app, kDemoMarkerListDialogId, L"Marker List", kSingleButton, kListHeight)
{
    auto list = std::make_unique<ListWidget>(kDemoDialogFieldId, font_.get(), this);
    if (font_ == nullptr)
        list->itemHeight = kRowHeightWithoutFont;
    // Markers at or before the current update are left out. updates_ grows together with the
    // list's lines, so a line index is also an index into updates_.
    for (const auto& [name, update] : app.demoMarkers) {
        if (update <= app.updateCount)
            continue;
        list->AddLine(WidenString(DemoMarkerLine(name, update, app.demoLength, app.frameTime)), false);
        updates_.push_back(update);
    }
    // The plain pointer is taken before ownership moves to the base; it stays valid as long as the
    // dialog holds its field.
    list_ = list.get();
    SetField(std::move(list));
}

void DemoMarkerListDialog::OnListItemClicked(int, int lineIndex, int clickCount)
{
    // Only a double click on an existing line counts. A click outside the lines or a single click
    // leaves the dialog open.
    if (clickCount != 2 || lineIndex < 0 || lineIndex >= static_cast<int>(updates_.size()))
        return;
    // Only a marker still ahead can be run to.
    if (updates_[lineIndex] > app_.updateCount)
        app_.fastForwardToUpdate = updates_[lineIndex];
    CloseSelf();
}

void DemoMarkerListDialog::OnDialogButtonClicked(int, int) { CloseSelf(); }

// --- Jump To Time ----------------------------------------------------------------------------------

DemoJumpToTimeDialog::DemoJumpToTimeDialog(LumoAppBase& app)
    : DemoDialog(app, kDemoJumpToTimeDialogId, L"Jump To Time", kOkCancel, kEditHeight)
{
    firstButton->label = L"Ok";
    secondButton->label = L"Cancel";
    auto edit = std::make_unique<EditWidget>(kDemoDialogFieldId, this);
    edit->maxChars = kMaxJumpTextChars;
    if (font_ != nullptr)
        edit->SetFont(font_.get());
    std::string stored;
    if (!app.registryKey.empty()) {
        std::string valueName;
        const std::string key = app.RegistryKeyPath(kJumpTimeValue, &valueName);
        const std::optional<platform::SettingValue> value = app.GetSettingsStore().get(key, valueName);
        if (value && value->type == platform::SettingType::String) {
            // The stored bytes are cut at 1000 and then at the first zero byte, if there is one,
            // since a stored string may carry its terminator.
            stored.assign(value->data.begin(),
                          value->data.begin() + static_cast<std::ptrdiff_t>(std::min(value->data.size(), kMaxStoredJumpText)));
            stored = stored.substr(0, stored.find('\0'));
        }
    }
    edit->SetText(WidenString(stored), true);
    edit_ = edit.get();
    SetField(std::move(edit));
}

void DemoJumpToTimeDialog::OnEditTextEntered(int, const std::wstring&) { Jump(); }

void DemoJumpToTimeDialog::OnDialogButtonClicked(int, int buttonId)
{
    if (buttonId == kFirstButtonId)
        Jump();
    else
        CloseSelf();
}

void DemoJumpToTimeDialog::Jump()
{
    // The length is cut again here, so the text stored and parsed is at most 500 characters
    // whatever the field holds.
    const std::string text = NarrowString(edit_->text.substr(0, kMaxJumpTextChars));
    std::string valueName;
    const std::string key = app_.registryKey.empty() ? std::string() : app_.RegistryKeyPath(kJumpTimeValue, &valueName);
    // The text is remembered only where the program keeps its settings already; the dialog
    // never creates their key.
    if (!key.empty() && app_.GetSettingsStore().key_exists(key)) {
        app_.GetSettingsStore().set(key, valueName, platform::SettingType::String, text.data(), text.size());
    }
    // A text that can't be parsed, or a time outside the demo, leaves the running target alone;
    // the dialog closes all the same.
    if (const std::optional<int> seconds = ParseDemoJumpSeconds(text)) {
        if (const std::optional<int> target = DemoJumpTarget(*seconds, app_.demoLength, app_.frameTime))
            app_.fastForwardToUpdate = *target;
    }
    CloseSelf();
}

}  // namespace Lumo
