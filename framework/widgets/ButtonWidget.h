#pragma once
// The framework's push button: an id, a label and a listener told about hovering,
// pressing, holding and clicking. It draws either a bevelled frame in the colours of its
// table or, once a face or pressed image is set, one image per state (a whole image, or a
// rectangle of the face image), with an optional fade of the hover image.
#include <string>

#include "framework/display/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Lumo {

class Font;

class ButtonWidget : public Widget {
public:
    // Colour rows of the table set at construction.
    enum ColorIndex : int {
        kColorLabel = 0,
        kColorLabelHover = 1,
        kColorDarkEdge = 2,
        kColorLightEdge = 3,
        kColorInnerShade = 4,
        kColorFace = 5,
    };

    ButtonWidget(int buttonId, ButtonListener* buttonListener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* graphics) override;
    void SetDisabled(bool disable) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int localX, int localY) override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseButtonUp(int upX, int upY, int button, int clickCount) override;

    // A zero-width rectangle draws the whole image; otherwise that rectangle of faceImage,
    // whatever image is passed.
    virtual void DrawStateImage(Graphics* graphics, Image* image, const Rect& rect, int atX, int atY);
    // Keeps a copy of the font; the caller keeps its own.
    virtual void SetFont(Font* newFont);
    virtual bool LooksPressed() const;

    // A state has an image when its pointer is set or its rectangle has a width.
    static bool HasStateImage(const Image* image, const Rect& rect) { return image != nullptr || rect.width != 0; }

    int id;
    std::wstring label;
    // 0 centred, 1 right-aligned, anything else at x 0.
    int labelAlign = 0;
    // Owned; a default system font is made at the first draw of a non-empty label.
    Font* font = nullptr;
    Image* faceImage = nullptr;
    Image* hoverImage = nullptr;
    Image* pressedImage = nullptr;
    Image* inactiveImage = nullptr;
    Rect faceRect;
    Rect hoverRect;
    Rect pressedRect;
    Rect inactiveRect;
    bool invertLook = false;
    bool skipDraw = false;
    // The frame style draws only the label.
    bool labelOnly = false;
    ButtonListener* listener;
    // Strength of the faded hover image, 0 to 1, and its steps per update (0: no fade).
    double hoverFade = 0;
    double hoverFadeOutStep = 0;
    double hoverFadeInStep = 0;

protected:
    // The system font of the manager's application; null without one.
    Font* MakeSystemFont(const char* face, int points, int charset) const;

private:
    void MarkDirtyOnHoverChange();
    void DrawFrameStyle(Graphics* graphics, bool down, int labelX, int labelY);
    void DrawImageStyle(Graphics* graphics, bool down, int labelX, int labelY);
};

// Shared by the frame-style widgets: grey 212 face, white top-left edges, black
// bottom-right edges and a grey 132 inner shade.
void DrawBevelFrameLines(Graphics* graphics, int bx, int by, int bw, int bh);
void DrawBevelBox(Graphics* graphics, int bx, int by, int bw, int bh);

}  // namespace Lumo
