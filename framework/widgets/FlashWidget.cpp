/*
 * Shows a movie from a platform player inside a widget, over an optional backdrop. The player
 * reports areas to repaint through OnMovieRepaint, which gathers them in invalidRect and
 * needsRepaint; Update then marks the widget dirty, and Draw renders into an offscreen image and
 * copies it out. Mouse input goes to the player in screen positions, and the cursor it asks for is
 * passed on to the application. Holds on playback are counted, so several callers can pause
 * independently. Without a player the widget still works and paints just its backdrop.
 */
#include "framework/widgets/FlashWidget.h"

#include <algorithm>
#include <atomic>

#include "framework/base/Diagnostics.h"
#include "framework/base/FileUtils.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window_messages.h"

namespace Lumo {

namespace {

// The missing player is worth one line per run, not one per logo.
std::atomic<bool> gReportedMissingPlayer{false};

// The smallest rectangle holding both.
Rect UnionOf(const Rect& a, const Rect& b)
{
    // For example, (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15), including the gap
    // between them.
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect(left, top, right - left, bottom - top);
}

}  // namespace

FlashWidget::FlashWidget(int movieId, MovieListener* movieListener) : id(movieId), listener(movieListener)
{
    std::string whyNot;
    player_ = platform::create_movie_player(this, &whyNot);
    // The exchange runs only when the player is missing and returns the old value, so just the
    // first such widget gets false and prints.
    if (player_ == nullptr && !gReportedMissingPlayer.exchange(true))
        DebugPrint(L"Movie widget: %hs; only its backdrop is shown.\n", whyNot.c_str());
}

FlashWidget::~FlashWidget()
{
    // The player was given this widget to report to, so it goes first, while the other members
    // still exist.
    player_.reset();
}

void FlashWidget::StartMovie(const std::string& path)
{
    loadProblem_.clear();
    if (player_ == nullptr)
        return;
    const std::string absolute = MakeAbsolutePath(path);
    if (!player_->Load(absolute)) {
        loadProblem_ = player_->LoadProblem();
        DebugPrint(L"Movie widget: %hs; only its backdrop is shown.\n", loadProblem_.c_str());
        return;
    }
    if (pauseCount == 0 && !player_->Play())
        return;
    // The mouse may already rest on the widget when the movie starts, so the new movie is told its
    // position without waiting for a move.
    if (manager != nullptr && hovered)
        OnMouseMove(manager->mouseX - x, manager->mouseY - y);
    playState = kPlaying;
}

// Each call needs one ReleasePlayback. With two holds the count goes 1, 2, 1, 0: the player stops
// at the first 1 and plays again at 0. A finished movie stays finished through both.
void FlashWidget::HoldPlayback()
{
    ++pauseCount;
    if (playState != kFinished) {
        playState = kStopped;
        if (pauseCount == 1 && player_ != nullptr)
            player_->Stop();
    }
}

void FlashWidget::ReleasePlayback()
{
    --pauseCount;
    if (pauseCount == 0 && playState != kFinished) {
        playState = kPlaying;
        if (player_ != nullptr)
            player_->Play();
    }
}

void FlashWidget::Update()
{
    if (pauseWhenUnfocused) {
        // Without a manager or an application there is no focus to lose, so the movie counts as
        // active.
        const bool appFocused = manager == nullptr || manager->app == nullptr || manager->app->IsActive();
        if (!appFocused) {
            // The flag lets a loss of focus take exactly one hold, however many updates pass, and
            // makes sure that only this hold is given back.
            if (!focusPaused) {
                HoldPlayback();
                focusPaused = true;
            }
            return;
        }
        if (focusPaused) {
            ReleasePlayback();
            focusPaused = false;
        }
    }
    if (playState == kPlaying && player_ != nullptr)
        player_->Advance();
    if (playState == kPlaying && player_ != nullptr && !player_->IsPlaying()) {
        // Set before the listener is told, so the end is reported once, and a listener that starts
        // another movie from the callback keeps its new kPlaying state.
        playState = kFinished;
        if (listener != nullptr && pauseCount == 0)
            listener->OnMovieEnded(id);
    }
    if (needsRepaint)
        MarkDirty();
}

void FlashWidget::PaintBackdrop(Graphics* g)
{
    if (backdropColor.alpha != 0) {
        g->SetColor(backdropColor);
        g->FillRect(0, 0, width, height);
    }
    if (backdropImage != nullptr) {
        // An empty backdropRect means the whole image.
        if (backdropRect.width == 0 || backdropRect.height == 0)
            g->DrawImage(backdropImage, 0, 0);
        else
            g->DrawImageRegion(backdropImage, 0, 0, backdropRect);
    }
}

void FlashWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    // Comes first, because the image and the player's rectangle below are made from the new
    // position and size.
    Widget::Resize(newX, newY, newWidth, newHeight);
    invalidRect = WidgetRect();
    MakeOffscreenImage();
    if (player_ != nullptr)
        player_->SetRect({x, y, width, height});
}

void FlashWidget::MakeOffscreenImage()
{
    offscreenImage_ = std::make_unique<MemoryImage>();
    offscreenImage_->CreateEmpty(width, height);
}

void FlashWidget::Draw(Graphics* g)
{
    // A widget drawn without being updated (a logo drawn by its screen) still moves on.
    if (playState == kPlaying && player_ != nullptr)
        player_->Advance();
    // Covers a first draw before any Resize as well as a changed size. A new image holds nothing
    // yet, so the whole widget is due for rendering.
    if (offscreenImage_ == nullptr || offscreenImage_->GetWidth() != width || offscreenImage_->GetHeight() != height) {
        MakeOffscreenImage();
        needsRepaint = true;
        invalidRect = WidgetRect();
    }
    if (needsRepaint) {
        Graphics offscreen(offscreenImage_.get());
        PaintBackdrop(&offscreen);
        std::uint32_t* bits = offscreenImage_->GetBits();
        if (player_ != nullptr && bits != nullptr) {
            const Point screen = GetScreenPosition();
            // invalidRect is kept in screen positions while the image starts at 0, 0. With the
            // widget at (100, 50), an area at (110, 60) is rendered at (10, 10).
            const Rect local(invalidRect.x - screen.x, invalidRect.y - screen.y, invalidRect.width,
                             invalidRect.height);
            player_->Render(bits, width, height, width, {local.x, local.y, local.width, local.height});
            offscreenImage_->MarkBitsChanged();
        }
        needsRepaint = false;
    }
    g->DrawImage(offscreenImage_.get(), 0, 0);
}

void FlashWidget::SystemColorsChanged()
{
    needsRepaint = true;
    invalidRect = WidgetRect();
    MarkDirty();
}

// needsRepaint tells whether invalidRect still holds an area waiting to be drawn. If so, the new
// area is joined to it; if not, the old one is spent and is replaced. A null area means the whole
// widget.
void FlashWidget::OnMovieRepaint(const platform::MovieRect* area)
{
    if (area == nullptr)
        invalidRect = WidgetRect();
    else if (!needsRepaint)
        invalidRect = Rect(area->x, area->y, area->width, area->height);
    else
        invalidRect = UnionOf(invalidRect, Rect(area->x, area->y, area->width, area->height));
    needsRepaint = true;
}

void FlashWidget::OnMovieEvent(int eventId, const std::vector<platform::MovieEventArg>& args)
{
    // Ready-state and progress events carry nothing the widget needs; a command counts only
    // with exactly two texts.
    if (eventId != platform::kMovieEventCommand)
        return;
    // The count is tested first, so the two arguments are known to exist when they are read.
    if (args.size() != 2 || !args[0].isString || !args[1].isString)
        return;
    if (listener != nullptr)
        listener->OnMovieCommand(id, args[0].text, args[1].text);
}

void FlashWidget::SendMouse(std::uint32_t message, std::uintptr_t keyFlags, int localX, int localY)
{
    if (player_ == nullptr)
        return;
    // The player takes positions relative to the same origin as its rectangle, so the widget's own
    // position is added: a local (5, 5) in a widget at (100, 50) is sent as (105, 55).
    const Point screen = GetScreenPosition();
    player_->SendMouse(message, keyFlags, platform::make_lparam(localX + screen.x, localY + screen.y));
}

void FlashWidget::ClearOverrideCursor()
{
    if (manager != nullptr && manager->app != nullptr) {
        manager->app->SetOverrideCursor(0);
        manager->app->SetCursor(WidgetHost::kCursorArrow);
    }
}

void FlashWidget::SyncCursor()
{
    if (player_ == nullptr || manager == nullptr || manager->app == nullptr)
        return;
    const platform::CursorId wanted = player_->WantedCursor();
    if (wanted == platform::system_cursor(platform::SystemCursor::Arrow)) {
        // An arrow needs no override, so an earlier one is removed. A wanted cursor of 0 matches
        // neither branch and leaves the present cursor alone.
        ClearOverrideCursor();
    } else if (wanted != 0) {
        manager->app->SetOverrideCursor(wanted);
        manager->app->SetCursor(WidgetHost::kCursorHand);
    }
}

void FlashWidget::OnMouseMove(int localX, int localY)
{
    SendMouse(platform::msg::MouseMove, 0, localX, localY);
    // The leave handler and StartMovie call this too, and a widget that the mouse is not over must
    // not change the cursor.
    if (hovered)
        SyncCursor();
}

void FlashWidget::OnMouseButtonDown(int localX, int localY, int button, int)
{
    if (button != kMouseButtonLeft)
        return;
    SendMouse(platform::msg::LButtonDown, platform::mk::LButton, localX, localY);
    SyncCursor();
}

void FlashWidget::OnMouseButtonUp(int upX, int upY, int button, int)
{
    if (button != kMouseButtonLeft)
        return;
    SendMouse(platform::msg::LButtonUp, 0, upX, upY);
    SyncCursor();
}

void FlashWidget::OnMouseDrag(int localX, int localY)
{
    // Drags with another button are not passed on, since the message below says that the left
    // button is held.
    if (manager == nullptr || !manager->IsLeftButtonDown())
        return;
    SendMouse(platform::msg::MouseMove, platform::mk::LButton, localX, localY);
    SyncCursor();
}

void FlashWidget::OnMouseLeave()
{
    // A position just outside the widget lets the movie see the mouse go. The cursor is cleared
    // afterwards, as this move may itself still set one.
    OnMouseMove(-1, -1);
    ClearOverrideCursor();
}

}  // namespace Lumo
