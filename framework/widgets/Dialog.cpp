/*
 * Builds a message box and its buttons, lays them out, lets the user drag the box and records
 * which button was clicked. The buttons are siblings of the dialog under the manager, not its
 * children, so attaching, detaching, reordering and resizing must each be carried over to them.
 * They report back through the ButtonListener side of the dialog, which stores the answer in
 * result and passes it to dialogListener. RunUntilAnswered waits on that same field.
 * HeightForWidth, Resize and Draw share one vertical layout and have to be changed together.
 */
#include "framework/widgets/Dialog.h"

#include <algorithm>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

// Same row order as ButtonWidget::ColorIndex; only the two label rows differ from the plain
// button's table, being white instead of black.
const int kDialogButtonColors[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

// The dialog colours. Every dialog takes its own copy, so one made without a button image
// (whose button labels turn black) changes no other dialog.
const int kDialogColors[][3] = {
    {255, 255, 255},  // title
    {255, 255, 0},    // body text
    {255, 255, 255},  // bottom line
    {255, 255, 255},  // button label
    {255, 255, 255},  // button label while hovered
    {80, 80, 80},     // face of the drawn box
    {255, 255, 255},  // outline of the drawn box
};

// How far a dialog may be dragged past each edge of the manager, and also the least distance kept
// between the grab point and the dialog's left and top edges.
constexpr int kDragMargin = 8;

}  // namespace

DialogButton::DialogButton(Image* buttonBoxImage, int buttonId, ButtonListener* buttonListener)
    : ButtonWidget(buttonId, buttonListener), boxImage(buttonBoxImage)
{
    handCursor = true;
    SetColorTableRGB(kDialogButtonColors, 6);
}

// The box image is used in one of two ways. With no faceRect width the whole image serves every
// state and a press moves box and label together. Otherwise each state has its own region, the box
// stays put and a press moves only the label.
void DialogButton::Draw(Graphics* g)
{
    if (skipDraw)
        return;
    if (boxImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    if (font == nullptr && !label.empty())
        font = MakeSystemFont("Arial Unicode MS", 12, 1);
    // LooksPressed leaves invertLook out, so that flag has an effect only on the path through
    // ButtonWidget::Draw.
    const bool down = LooksPressed();
    const Rect whole(0, 0, width, height);
    if (faceRect.width == 0) {
        if (down)
            g->Translate(pressOffsetX, pressOffsetY);
        g->DrawImageBox(whole, boxImage);
    } else {
        // An inactive region smaller than 1 by 1 counts as absent, and a disabled button then goes
        // through the hover and face cases below.
        if (disabled && inactiveRect.width >= 1 && inactiveRect.height >= 1) {
            g->DrawImageBoxRegion(inactiveRect, whole, boxImage);
        } else if (down) {
            g->DrawImageBoxRegion(pressedRect, whole, boxImage);
        } else if (hoverFade > 0) {
            if (hoverFade < 1)
                g->DrawImageBoxRegion(faceRect, whole, boxImage);
            g->SetTintImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(hoverFade * 255)));
            g->DrawImageBoxRegion(hoverRect, whole, boxImage);
            g->SetTintImages(false);
        } else if (hovered) {
            g->DrawImageBoxRegion(hoverRect, whole, boxImage);
        } else {
            g->DrawImageBoxRegion(faceRect, whole, boxImage);
        }
        if (down)
            g->Translate(pressOffsetX, pressOffsetY);
    }
    if (font != nullptr) {
        g->SetFont(font);
        g->SetColor(GetColor(hovered ? kColorLabelHover : kColorLabel));
        const int labelX = (width - font->MeasureString(label)) / 2;
        const int ascent = font->GetAscent();
        // As in ButtonWidget::Draw, but the font's ascent margin is taken off too. Height 30,
        // ascent 15 and margin 3 give a baseline of (30 + 15 - 3 - 2 - 1) / 2 = 19.
        const int labelY = (height + ascent - font->GetAscentMargin() - ascent / 6 - 1) / 2;
        g->DrawString(label, labelX + labelOffsetX, labelY + labelOffsetY);
    }
    // Both branches above shift the origin exactly once when pressed, so one opposite shift
    // restores it for whatever is drawn next with this Graphics.
    if (down)
        g->Translate(-pressOffsetX, -pressOffsetY);
}

// Creates the buttons but puts them in no tree; OnAttached does that. A buttons value outside the
// three handled sets creates none. In the single-button set the bottom line becomes the button's
// label, which is why layout and drawing leave that line out there.
Dialog::Dialog(Image* dialogBoxImage, Image* buttonImage, int id, bool isModal, const std::wstring& titleText,
               const std::wstring& body, const std::wstring& bottom, int buttons)
    : boxImage(dialogBoxImage),
      title(titleText),
      bottomLine(bottom),
      bodyText(body),
      buttonSet(buttons),
      buttonRowHeight(buttonImage != nullptr ? buttonImage->GetHeight() : 24),
      dialogId(id),
      modal(isModal)
{
    transparentParts = true;
    translucent = true;
    drawPriority = 1;
    SetColorTableRGB(kDialogColors, 7);
    // Without an image the buttons are drawn with the plain grey 212 face, on which white labels
    // would hardly show.
    if (buttonImage == nullptr) {
        Widget::SetColor(kColorButtonLabel, Color(0, 0, 0));
        Widget::SetColor(kColorButtonLabelHover, Color(0, 0, 0));
    }

    if (buttonSet == kYesNo || buttonSet == kOkCancel) {
        firstButton = new DialogButton(buttonImage, kFirstButtonId, this);
        secondButton = new DialogButton(buttonImage, kSecondButtonId, this);
        firstButton->label = buttonSet == kYesNo ? L"YES" : L"OK";
        secondButton->label = buttonSet == kYesNo ? L"NO" : L"CANCEL";
    } else if (buttonSet == kSingleButton) {
        firstButton = new DialogButton(buttonImage, kFirstButtonId, this);
        firstButton->label = bottomLine;
    }
    // The buttons hold their own colour tables, so the label colours are copied over once here and
    // kept in step by SetColor afterwards.
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button != nullptr) {
            button->SetColor(ButtonWidget::kColorLabel, GetColor(kColorButtonLabel));
            button->SetColor(ButtonWidget::kColorLabelHover, GetColor(kColorButtonLabelHover));
        }
    }
}

Dialog::~Dialog()
{
    // A dialog still in the tree takes its buttons out with it first.
    for (DialogButton* button : {firstButton, secondButton}) {
        // The manager would otherwise keep pointers to deleted buttons. Those already taken out by
        // OnDetached have no parent to be removed from.
        if (button != nullptr && button->parent != nullptr)
            button->parent->RemoveChild(button);
    }
    delete firstButton;
    delete secondButton;
    delete titleFont;
    delete bodyFont;
}

void Dialog::SetAppCursor(int cursorNumber)
{
    if (manager != nullptr && manager->app != nullptr)
        manager->app->SetCursor(cursorNumber);
}

// Fills in only the fonts that are missing, so fonts set by the caller stay. With no host both may
// remain null, and measuring and drawing then skip the text that needs them. Draw calls this
// again, so a later host is still picked up.
void Dialog::EnsureFonts()
{
    WidgetHost* host = manager != nullptr && manager->app != nullptr ? manager->app : fontHost;
    if (host == nullptr)
        return;
    if (titleFont == nullptr)
        titleFont = host->CreateSystemFont("Arial Unicode MS", 14, 0, false, false, false);
    if (bodyFont == nullptr)
        bodyFont = host->CreateSystemFont("Arial Unicode MS", 12, 0, false, false, false);
}

int Dialog::InnerWidth() const
{
    return width - innerMargin.left - innerMargin.right - outerMargin.left - outerMargin.right;
}

// Each button takes its own copy. Null clears the font, and the button makes its default one when
// next drawn.
void Dialog::ChangeButtonFont(Font* newFont)
{
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button != nullptr)
            button->SetFont(newFont);
    }
}

// The dialog owns the copy; null brings back the default font at the next EnsureFonts.
void Dialog::ChangeTitleFont(Font* newFont)
{
    delete titleFont;
    titleFont = newFont != nullptr ? newFont->Clone() : nullptr;
}

void Dialog::ChangeBodyFont(Font* newFont)
{
    delete bodyFont;
    bodyFont = newFont != nullptr ? newFont->Clone() : nullptr;
}

// Adds up the same parts that Draw and Resize place, with gaps only between parts that exist. With
// default margins, a title of height 20 and ascent margin 2, no body or bottom line, and a button
// row of 24, the result is 48 + 18 + 8 + 8 + 24 = 106.
int Dialog::HeightForWidth(int forWidth)
{
    EnsureFonts();
    int total = innerMargin.top + innerMargin.bottom + outerMargin.top + outerMargin.bottom;
    bool somethingBefore = false;
    if (!title.empty()) {
        if (titleFont != nullptr)
            total += titleFont->GetHeight() - titleFont->GetAscentMargin();
        somethingBefore = true;
    }
    if (!bodyText.empty()) {
        if (somethingBefore)
            total += titleGap;
        if (bodyFont != nullptr) {
            Graphics measuring;
            measuring.SetFont(bodyFont);
            // Must equal the width of the body rectangle in Draw, which is InnerWidth() - 4, or
            // the text would wrap differently from how it was measured. A width of 300 with
            // default margins gives 248.
            const int wrapWidth =
                forWidth - innerMargin.left - innerMargin.right - outerMargin.left - outerMargin.right - 4;
            total += MeasureWrappedHeight(&measuring, wrapWidth, bodyText,
                                          bodyFont->GetLineSpacing() + bodyLineSpacingExtra);
        }
        somethingBefore = true;
    }
    if (!bottomLine.empty() && buttonSet != kSingleButton) {
        if (somethingBefore)
            total += 8;
        if (titleFont != nullptr)
            total += titleFont->GetLineSpacing();
        somethingBefore = true;
    }
    if (firstButton != nullptr) {
        if (somethingBefore)
            total += 8;
        total += 8 + buttonRowHeight;
    }
    return total;
}

bool Dialog::IsModalDialog()
{
    return modal;
}

int Dialog::RunUntilAnswered(bool closeAfter)
{
    // The application is remembered before the loop because the dialog may lose its manager during
    // a step and still has to be closed by id. Without an application the current result is
    // returned at once. At least one step runs, and result is not reset first, so an earlier
    // answer ends the loop after that step. The dialog is read after every step and after closing,
    // so it must stay alive until this returns.
    WidgetHost* app = manager != nullptr ? manager->app : nullptr;
    if (app != nullptr) {
        do {
            bool updated = false;
            if (!app->UpdateStep(&updated))
                break;
        } while (manager != nullptr && result == kUnanswered);
        if (closeAfter)
            app->CloseDialogById(dialogId);
    }
    return result;
}

void Dialog::OnAttached(WidgetManager* newManager)
{
    Widget::OnAttached(newManager);
    if (newManager == nullptr)
        return;
    // Added to the manager itself, so button positions are in the manager's coordinates and not
    // relative to the dialog.
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button != nullptr)
            newManager->AddChild(button);
    }
}

void Dialog::OnDetached(WidgetManager* oldManager)
{
    Widget::OnDetached(oldManager);
    if (oldManager == nullptr)
        return;
    for (DialogButton* button : {firstButton, secondButton}) {
        // The parent test passes over buttons that have already been taken out or sit elsewhere.
        if (button != nullptr && button->parent == oldManager)
            oldManager->RemoveChild(button);
    }
}

void Dialog::Update()
{
    Widget::Update();
}

void Dialog::OnOrderChanged()
{
    if (manager == nullptr)
        return;
    // Each button in turn goes directly in front of the dialog, so the second ends between
    // the dialog and the first.
    for (DialogButton* button : {firstButton, secondButton}) {
        // Buttons not under this manager, such as those not yet added or already removed, are left
        // alone.
        if (button != nullptr && button->parent == manager)
            manager->MoveInFrontOf(button, this);
    }
}

// Forwards the two label colours because the buttons draw from their own tables; other indices
// affect only the dialog.
void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button == nullptr)
            continue;
        if (index == kColorButtonLabel)
            button->SetColor(ButtonWidget::kColorLabel, color);
        else if (index == kColorButtonLabelHover)
            button->SetColor(ButtonWidget::kColorLabelHover, color);
    }
}

void Dialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    // Comes first because the button positions below are worked out from the updated x, y, width
    // and height.
    Widget::Resize(newX, newY, newWidth, newHeight);
    const int buttonY = y + height - innerMargin.bottom - outerMargin.bottom - buttonRowHeight;
    if (firstButton != nullptr && secondButton != nullptr) {
        // The two buttons share the inner width evenly. At width 300 with default margins and gap,
        // each is (252 - 8) / 2 = 122 wide; they start at x + 24 and x + 154, and the second ends
        // at x + 276, right at the margin.
        const int w = (InnerWidth() - 2 * buttonSideMargin - buttonGap) / 2;
        const int firstX = x + outerMargin.left + innerMargin.left + buttonSideMargin;
        firstButton->Resize(firstX, buttonY, w, buttonRowHeight);
        secondButton->Resize(firstX + w + buttonGap, buttonY, w, buttonRowHeight);
    } else if (firstButton != nullptr) {
        // A lone button fills the whole inner width; buttonSideMargin applies only to a pair.
        firstButton->Resize(x + innerMargin.left + outerMargin.left, buttonY, InnerWidth(), buttonRowHeight);
    }
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    if (boxImage != nullptr) {
        g->DrawImageBox(Rect(outerMargin.left, outerMargin.top, width - outerMargin.left - outerMargin.right,
                             height - outerMargin.top - outerMargin.bottom),
                        boxImage);
    } else {
        // The size tests cover a colour table shorter than the built-in one; the fallbacks repeat
        // the built-in outline and face colours.
        g->SetColor(colors.size() > kColorBoxOutline ? GetColor(kColorBoxOutline) : Color(255, 255, 255));
        g->DrawRect(12, 12, width - 25, height - 25);
        g->SetColor(colors.size() > kColorBoxFace ? GetColor(kColorBoxFace) : Color(80, 80, 80));
        g->FillRect(13, 13, width - 26, height - 26);
        // The half-transparent shadow is two strips, right and bottom, that meet at height - 12
        // without overlapping, since an overlap would show as a darker corner. The plain box uses
        // these fixed insets and ignores outerMargin.
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(width - 12, 24, 12, height - 36);
        g->FillRect(24, height - 12, width - 24, 12);
    }

    // lineY is a text baseline while the title is drawn and the top of the body afterwards. With a
    // top margin of 24, ascent 16, ascent margin 2, height 20 and gap 10, the title sits at 38 and
    // the body starts at 52.
    int lineY = innerMargin.top + outerMargin.top;
    if (!title.empty() && titleFont != nullptr) {
        lineY += titleFont->GetAscent() - titleFont->GetAscentMargin();
        g->SetColor(GetColor(kColorTitle));
        g->SetFont(titleFont);
        DrawCenteredLine(g, lineY, title);
        lineY += titleFont->GetHeight() - titleFont->GetAscent() + titleGap;
    }
    int bodyHeight = 0;
    if (bodyFont != nullptr) {
        g->SetColor(GetColor(kColorBody));
        g->SetFont(bodyFont);
        bodyHeight = DrawWrappedText(g, Rect(outerMargin.left + 2 + innerMargin.left, lineY, InnerWidth() - 4, 0),
                                     bodyText, bodyFont->GetLineSpacing() + bodyLineSpacingExtra, bodyAlign);
    }
    if (!bottomLine.empty() && buttonSet != kSingleButton && titleFont != nullptr) {
        // Places the baseline one title line below the body and its gap of 8, using the height
        // that drawing the body returned, or 0 when there was no body font.
        lineY += bodyHeight + 8 + titleFont->GetLineSpacing();
        g->SetColor(GetColor(kColorBottomLine));
        g->SetFont(titleFont);
        DrawCenteredLine(g, lineY, bottomLine);
    }
}

void Dialog::OnMouseButtonDown(int localX, int localY, int, int clickCount)
{
    // Only a click count of 1 starts a drag; the point grabbed is kept in the dialog's own
    // coordinates.
    if (clickCount != 1)
        return;
    SetAppCursor(WidgetHost::kCursorDragging);
    dragActive = true;
    grabX = localX;
    grabY = localY;
}

void Dialog::OnMouseDrag(int localX, int localY)
{
    if (!dragActive || manager == nullptr)
        return;
    // Moves the dialog so that the grabbed point stays under the mouse, then limits the position.
    // With a manager 800 wide and a dialog 300 wide, x stays within -8 to 508. If the dialog is
    // much larger than the manager, the upper limit is applied last and wins.
    int newX = x + localX - grabX;
    int newY = y + localY - grabY;
    newX = std::min(std::max(newX, -kDragMargin), manager->width - width + kDragMargin);
    newY = std::min(std::max(newY, -kDragMargin), manager->height - height + kDragMargin);
    // Re-grabs at the point now under the mouse, so after hitting a limit the dialog follows as
    // soon as the mouse turns back. From x 500 and grab 50, a local 90 asks for 540, is held at
    // 508, and the grab becomes 82. It uses the old x and y, so it must precede Move. The inner
    // max keeps the upper bound from falling below the lower one on tiny dialogs, which std::clamp
    // requires.
    grabX = std::clamp(x + localX - newX, kDragMargin, std::max(kDragMargin, width - 9));
    grabY = std::clamp(y + localY - newY, kDragMargin, std::max(kDragMargin, height - 9));
    Move(newX, newY);
}

void Dialog::OnMouseButtonUp(int, int, int, int)
{
    // A release that did not follow a drag start leaves the cursor unchanged.
    if (!dragActive)
        return;
    SetAppCursor(WidgetHost::kCursorArrow);
    dragActive = false;
}

// A press is only passed on; the answer is recorded on the click, so a press dragged off the
// button leaves the dialog unanswered.
void Dialog::OnButtonPressed(int buttonId)
{
    if ((buttonId == kFirstButtonId || buttonId == kSecondButtonId) && dialogListener != nullptr)
        dialogListener->OnDialogButtonPressed(dialogId, buttonId);
}

void Dialog::OnButtonClicked(int buttonId)
{
    if (buttonId != kFirstButtonId && buttonId != kSecondButtonId)
        return;
    // Stored before the listener is told, so the listener can already read it, and stored even
    // without a listener, because RunUntilAnswered ends its loop on this field.
    result = buttonId;
    if (dialogListener != nullptr)
        dialogListener->OnDialogButtonClicked(dialogId, buttonId);
}

}  // namespace Lumo
