#pragma once
// Draws the software cursor of the display at the cursor position.

namespace Lumo {

class Graphics;
class Image;

class BaseCursorDrawer {
public:
    virtual ~BaseCursorDrawer() = default;
    virtual void DrawCursor(Graphics* g, int x, int y) = 0;
};

// Draws an image centred on the cursor position; draws nothing without an image.
class CursorImageDrawer : public BaseCursorDrawer {
public:
    explicit CursorImageDrawer(Image* image) : image_(image) {}
    void DrawCursor(Graphics* g, int x, int y) override;
    Image* GetImage() const { return image_; }

private:
    Image* image_;  // not owned
};

}  // namespace Lumo
