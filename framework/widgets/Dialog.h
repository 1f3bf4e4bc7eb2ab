#pragma once
// The framework's message box: a draggable widget with a title, a word-wrapped body, an
// optional bottom line and up to two buttons, drawn from a nine-part box image or as a
// plain framed box with a drop shadow. Its buttons are top-level widgets kept directly
// above it while it is in the tree. The application creates dialogs and listens to their
// buttons.
#include <string>

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetFlags.h"

namespace Lumo {

class WidgetHost;

// A push button drawn from a nine-part box image (or as a plain button without one).
class DialogButton : public ButtonWidget {
public:
    DialogButton(Image* buttonBoxImage, int buttonId, ButtonListener* buttonListener);

    void Draw(Graphics* graphics) override;

    Image* boxImage;
    int pressOffsetX = 1;
    int pressOffsetY = 1;
    int labelOffsetX = 0;
    int labelOffsetY = 0;
};

class Dialog : public Widget, public ButtonListener {
public:
    // Button ids and modes.
    static constexpr int kFirstButtonId = 1000;
    static constexpr int kSecondButtonId = 1001;
    enum ButtonSet : int { kNoButtons = 0, kYesNo = 1, kOkCancel = 2, kSingleButton = 3 };
    // The result while no button was clicked.
    static constexpr int kUnanswered = 2147483647;

    enum ColorIndex : int {
        kColorTitle = 0,
        kColorBody = 1,
        kColorBottomLine = 2,
        kColorButtonLabel = 3,
        kColorButtonLabelHover = 4,
        kColorBoxFace = 5,
        kColorBoxOutline = 6,
    };

    Dialog(Image* dialogBoxImage, Image* buttonImage, int id, bool isModal, const std::wstring& titleText,
           const std::wstring& body, const std::wstring& bottom, int buttons);
    ~Dialog() override;

    virtual void ChangeButtonFont(Font* newFont);
    virtual void ChangeTitleFont(Font* newFont);
    virtual void ChangeBodyFont(Font* newFont);
    // The height the dialog needs at that width.
    virtual int HeightForWidth(int forWidth);
    virtual bool IsModalDialog();
    // Runs the application's update steps until a button answers, the dialog leaves the
    // tree or the application shuts down; then, when asked, closes it. Returns the result.
    virtual int RunUntilAnswered(bool closeAfter);

    void OnAttached(WidgetManager* newManager) override;
    void OnDetached(WidgetManager* oldManager) override;
    void Update() override;
    void Draw(Graphics* graphics) override;
    void OnOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseButtonUp(int upX, int upY, int button, int clickCount) override;
    void OnMouseDrag(int localX, int localY) override;

    void OnButtonPressed(int buttonId) override;
    void OnButtonClicked(int buttonId) override;

    // The application when made through it; may be null.
    DialogListener* dialogListener = nullptr;
    // Where the default fonts come from before the dialog is in a tree (it is sized before
    // it is added); the tree's application once it is in one.
    WidgetHost* fontHost = nullptr;
    Image* boxImage;
    DialogButton* firstButton = nullptr;
    DialogButton* secondButton = nullptr;
    std::wstring title;
    std::wstring bottomLine;
    std::wstring bodyText;
    int buttonSet;
    Font* titleFont = nullptr;
    Font* bodyFont = nullptr;
    int bodyAlign = 0;
    int bodyLineSpacingExtra = 0;
    int buttonRowHeight;
    EdgeInsets outerMargin{0, 0, 0, 0};
    EdgeInsets innerMargin{24, 24, 24, 24};
    int titleGap = 10;
    bool dragActive = false;
    int grabX = 0;
    int grabY = 0;
    int dialogId;
    bool modal;
    int result = kUnanswered;
    int buttonGap = 8;
    int buttonSideMargin = 0;

private:
    void EnsureFonts();
    void SetAppCursor(int cursorNumber);
    int InnerWidth() const;
};

}  // namespace Lumo
