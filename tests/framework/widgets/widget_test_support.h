#pragma once
// Helpers shared by the widget tests: a widget that logs every callback and fills its
// rectangle when drawn, a fake application, and a manager on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace widgettest {

using Log = std::vector<std::string>;

// Virtual key codes of the modifier keys the tests hold down.
constexpr int kShift = 16;
constexpr int kCtrl = 17;

// Logs "<name>:<event>" for each callback; Draw fills the widget's rectangle in `fill`
// (when its alpha is not 0) and logs "<name>:draw".
class ProbeWidget : public Lumo::Widget {
public:
    ProbeWidget(std::string widgetName, Log* eventLog, int wx = 0, int wy = 0, int ww = 0, int wh = 0)
        : name(std::move(widgetName)), log(eventLog)
    {
        x = wx;
        y = wy;
        width = ww;
        height = wh;
    }

    void Update() override
    {
        Widget::Update();
        Note("update");
        if (onUpdate)
            onUpdate(*this);
    }
    void UpdatePartial(float fraction) override { Note("partial " + std::to_string(fraction).substr(0, 4)); }
    void Draw(Lumo::Graphics* g) override
    {
        Note("draw");
        drawnNearest = g->GetNearestStretch();
        drawnBilinear = g->GetBilinearFilter();
        if (onDraw)
            onDraw(*this, g);
        if (fill.alpha != 0) {
            g->SetColor(fill);
            g->FillRect(0, 0, width, height);
        }
    }
    bool DescribeLook(Lumo::DrawnLook& look) const override
    {
        look.Add(fill);
        return describesLook;
    }
    bool ChangedAreas(std::vector<Lumo::Rect>& areas) const override
    {
        areas = changedAreas;
        return !changedAreas.empty();
    }
    void DrawAboveChildren(Lumo::Graphics* g) override
    {
        Note("above");
        g->SetColor(aboveFill);
        g->FillRect(0, 0, width, height);
    }
    void OnOrderChanged() override { Note("order"); }
    void SystemColorsChanged() override { Note("colors"); }
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        Note("focus+");
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        Note("focus-");
        if (onFocusLost)
            onFocusLost(*this);
    }
    void OnChar(wchar_t c) override { Note("char " + std::to_string(static_cast<int>(c))); }
    void OnKeyDown(int key) override
    {
        Note("keydown " + std::to_string(key));
        Widget::OnKeyDown(key);
    }
    void OnKeyUp(int key) override { Note("keyup " + std::to_string(key)); }
    void OnMouseEnter() override { Note("enter"); }
    void OnMouseLeave() override
    {
        Note("leave");
        if (onLeave)
            onLeave(*this);
    }
    void OnMouseMove(int mx, int my) override { Note("move " + Pair(mx, my)); }
    void OnMouseButtonDown(int mx, int my, int button, int count) override
    {
        Note("down " + Pair(mx, my) + " b" + std::to_string(button) + " c" + std::to_string(count));
        if (onDown)
            onDown(*this);
    }
    void OnMouseButtonUp(int mx, int my, int button, int count) override
    {
        Note("up " + Pair(mx, my) + " b" + std::to_string(button) + " c" + std::to_string(count));
        if (onUp)
            onUp(*this);
    }
    void OnMouseDrag(int mx, int my) override { Note("drag " + Pair(mx, my)); }
    void OnMouseWheel(int delta) override { Note("wheel " + std::to_string(delta)); }
    void OnAttached(Lumo::WidgetManager* m) override
    {
        Widget::OnAttached(m);
        Note("attached");
    }
    void OnDetached(Lumo::WidgetManager* m) override
    {
        Widget::OnDetached(m);
        Note("detached");
    }

    std::string name;
    Log* log;
    // Says that its Draw paints its whole rectangle opaquely.
    bool PaintsOpaqueRect() const override { return opaque; }

    Lumo::Color fill{0, 0, 0, 0};
    // DescribeLook tells the fill.
    bool describesLook = false;
    // ChangedAreas tells these (none: the whole widget).
    std::vector<Lumo::Rect> changedAreas;
    bool opaque = false;
    Lumo::Color aboveFill{255, 255, 255};
    std::function<void(ProbeWidget&)> onDown;
    std::function<void(ProbeWidget&)> onUp;
    std::function<void(ProbeWidget&)> onUpdate;
    std::function<void(ProbeWidget&)> onLeave;
    std::function<void(ProbeWidget&)> onFocusLost;
    std::function<void(ProbeWidget&, Lumo::Graphics*)> onDraw;
    bool drawnNearest = false;
    bool drawnBilinear = false;

private:
    static std::string Pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
    void Note(const std::string& what)
    {
        if (log != nullptr)
            log->push_back(name + ":" + what);
    }
};

// The application side: records cursors and locks, keeps queued widgets until told to
// delete them.
class FakeHost : public Lumo::WidgetHost {
public:
    ~FakeHost() override { DeleteQueued(); }

    void SetCursor(int cursorNumber) override { cursors.push_back(cursorNumber); }
    bool Is3DAccelerated() const override { return accelerated; }
    int GetFrameTime() const override { return frameTime; }
    bool IsActive() const override { return active; }
    void ScheduleDelete(Lumo::Widget* widget) override { queued.push_back(widget); }
    bool LockScreenImage(Lumo::Image*) override
    {
        ++locks;
        return lockSucceeds;
    }
    void UnlockScreenImage(Lumo::Image*) override { ++unlocks; }
    Lumo::Font* CreateSystemFont(const std::string& face, int points, int, bool, bool, bool) override
    {
        systemFonts.push_back(face + " " + std::to_string(points));
        return makeFont ? makeFont() : nullptr;
    }
    void CopyToClipboard(const std::wstring& text) override { clipboard = text; }
    bool UpdateStep(bool* updated) override
    {
        ++updateSteps;
        if (updated != nullptr)
            *updated = true;
        return onUpdateStep ? onUpdateStep() : false;
    }
    bool CloseDialogById(int dialogId) override
    {
        closedDialogs.push_back(dialogId);
        return true;
    }
    std::wstring GetClipboardTextW() override { return clipboard; }

    void DeleteQueued()
    {
        std::vector<Lumo::Widget*> doomed;
        doomed.swap(queued);
        for (Lumo::Widget* w : doomed)
            delete w;
    }

    std::vector<int> cursors;
    bool accelerated = false;
    int frameTime = 10;
    bool active = true;
    bool lockSucceeds = true;
    int locks = 0;
    int unlocks = 0;
    std::vector<Lumo::Widget*> queued;
    // Faces and sizes asked of CreateSystemFont; makeFont answers them (null: no font).
    std::vector<std::string> systemFonts;
    std::function<Lumo::Font*()> makeFont;
    std::wstring clipboard;
    // UpdateStep answers through onUpdateStep (none: the loop ends).
    std::function<bool()> onUpdateStep;
    int updateSteps = 0;
    std::vector<int> closedDialogs;
};

// A key pressed and let go as the window gives it, with Shift and Ctrl held around it when asked.
inline void PressKey(Lumo::WidgetManager& manager, int key, bool shift = false, bool ctrl = false)
{
    if (shift)
        manager.OnKeyDown(kShift);
    if (ctrl)
        manager.OnKeyDown(kCtrl);
    manager.OnKeyDown(key);
    manager.OnKeyUp(key);
    if (ctrl)
        manager.OnKeyUp(kCtrl);
    if (shift)
        manager.OnKeyUp(kShift);
}

// Ctrl and a small letter: the control character it types.
inline void PressCtrl(Lumo::WidgetManager& manager, wchar_t letter)
{
    manager.OnKeyDown(kCtrl);
    manager.OnChar(static_cast<wchar_t>(letter - L'a' + 1));
    manager.OnKeyUp(kCtrl);
}

// Collects log entries of one widget, or only those that start with a given event.
inline Log Only(const Log& log, const std::string& prefix)
{
    Log out;
    for (const auto& entry : log) {
        if (entry.rfind(prefix, 0) == 0)
            out.push_back(entry);
    }
    return out;
}

inline Log Containing(const Log& log, const std::string& part)
{
    Log out;
    for (const auto& entry : log) {
        if (entry.find(part) != std::string::npos)
            out.push_back(entry);
    }
    return out;
}

// A manager of widget space w x h with the mouse mapped one to one.
inline std::unique_ptr<Lumo::WidgetManager> MakeManager(Lumo::WidgetHost* host, int w = 100, int h = 100)
{
    auto manager = std::make_unique<Lumo::WidgetManager>(host);
    manager->SetMouseRects(Lumo::Rect(0, 0, w, h), Lumo::Rect(0, 0, w, h));
    return manager;
}

// The set-up most manager tests start from: the log the probe widgets write to, a fake
// application and a 100 x 100 manager on it. Widgets a test makes go before the manager.
class ManagerTest : public ::testing::Test {
protected:
    Log log;
    FakeHost host;
    std::unique_ptr<Lumo::WidgetManager> manager = MakeManager(&host);
};

}  // namespace widgettest
