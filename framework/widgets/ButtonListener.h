#pragma once
// What a push button tells its owner. Every operation does nothing by default; a press
// first arrives as OnButtonPressCount, whose default passes it on as OnButtonPressed.
namespace Lumo {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void OnButtonPressCount(int id, int clickCount)
    {
        (void)clickCount;
        OnButtonPressed(id);
    }
    virtual void OnButtonPressed(int id) { (void)id; }
    virtual void OnButtonClicked(int id) { (void)id; }
    // Every update while the button is held down under the mouse.
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonHoverEnter(int id) { (void)id; }
    virtual void OnButtonHoverLeave(int id) { (void)id; }
    virtual void OnButtonHoverMove(int id, int x, int y)
    {
        (void)id; (void)x; (void)y;
    }
};

}  // namespace Lumo
