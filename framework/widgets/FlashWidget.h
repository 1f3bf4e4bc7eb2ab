#pragma once
// A movie inside the widget tree. The movie player (platform/movie.h) draws into an
// off-screen image of the widget's size, only when it asked for a repaint and only inside
// the area it invalidated; the widget draws that image like any other and passes its mouse
// input on. The player moves on in the widget's updates and draws. Where no player exists,
// or the file cannot be played, the widget is still made: it draws only its backdrop, never
// plays and never reports an end.
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "framework/widgets/MovieListener.h"
#include "framework/widgets/Widget.h"
#include "platform/movie.h"

namespace Lumo {

class FlashWidget : public Widget, private platform::MovieEvents {
public:
    // Play states.
    enum PlayState : int { kStopped = 0, kPlaying = 1, kFinished = 2 };

    FlashWidget(int movieId, MovieListener* movieListener);
    ~FlashWidget() override;

    // Loads a movie file (made absolute against the current folder) and starts it unless
    // playback is held.
    void StartMovie(const std::string& path);
    // Nested pause and resume.
    void HoldPlayback();
    void ReleasePlayback();
    // Fills the backdrop colour (unless transparent), then draws the backdrop image.
    virtual void PaintBackdrop(Graphics* graphics);

    void Update() override;
    void Draw(Graphics* graphics) override;
    void SystemColorsChanged() override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void OnMouseLeave() override;
    void OnMouseMove(int localX, int localY) override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseButtonUp(int upX, int upY, int button, int clickCount) override;
    void OnMouseDrag(int localX, int localY) override;

    bool HasPlayer() const { return player_ != nullptr; }
    // Why the movie StartMovie was given last cannot be played (naming the file); empty when it
    // loaded, or when there is no player.
    const std::string& LoadProblem() const { return loadProblem_; }

    int playState = kStopped;
    int id;
    MovieListener* listener;
    int pauseCount = 0;
    bool focusPaused = false;
    Rect invalidRect;
    bool needsRepaint = true;
    bool pauseWhenUnfocused = true;
    Image* backdropImage = nullptr;
    // Empty: the whole backdrop image.
    Rect backdropRect;
    Color backdropColor{0, 0, 0, 0};

private:
    void OnMovieRepaint(const platform::MovieRect* area) override;
    void OnMovieEvent(int eventId, const std::vector<platform::MovieEventArg>& args) override;
    void SendMouse(std::uint32_t message, std::uintptr_t keyFlags, int localX, int localY);
    void SyncCursor();
    void MakeOffscreenImage();
    void ClearOverrideCursor();
    Rect WidgetRect() const { return Rect(x, y, width, height); }

    std::unique_ptr<platform::MoviePlayer> player_;
    std::unique_ptr<MemoryImage> offscreenImage_;
    std::string loadProblem_;
};

}  // namespace Lumo
