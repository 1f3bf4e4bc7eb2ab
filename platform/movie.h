#pragma once
// Movies shown inside a widget. The player draws into pixels the caller owns, takes mouse
// messages, and tells its owner when it wants a part repainted, which cursor it wants and
// which events the movie sent. The built-in player plays Ogg Theora video
// (theora_movie_player.h); vector movies are refused with the reason. Tests install their own
// factory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cursor.h"

namespace platform {

struct MovieRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct MovieEventArg {
    bool isString = false;
    std::string text;
};

// Event numbers a player delivers.
constexpr int kMovieEventReadyState = -609;
constexpr int kMovieEventProgress = 1958;
constexpr int kMovieEventCommand = 150;

class MovieEvents {
public:
    virtual ~MovieEvents() = default;
    // `area` null: repaint everything.
    virtual void OnMovieRepaint(const MovieRect* area) = 0;
    virtual void OnMovieEvent(int eventId, const std::vector<MovieEventArg>& args) = 0;
};

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    // False when the file cannot be played; LoadProblem then says why.
    virtual bool Load(const std::string& absolutePath) = 0;
    virtual std::string LoadProblem() { return std::string(); }
    // The player's turn on the owner's thread, each update and before each draw: a movie that
    // plays moves on to the frame due now and asks for a repaint when its picture changed.
    virtual void Advance() {}
    virtual bool Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Where the movie lies in window coordinates.
    virtual void SetRect(const MovieRect& rect) = 0;
    // Draws the movie into ARGB pixels (rows `pitch` pixels apart), only inside `clip`.
    virtual void Render(std::uint32_t* argb, int width, int height, int pitch, const MovieRect& clip) = 0;
    // A mouse message in window coordinates (the message codes of window_messages.h).
    virtual void SendMouse(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The cursor the movie wants shown now; 0 when it wants none of its own.
    virtual CursorId WantedCursor() = 0;
};

using MoviePlayerFactory = std::function<std::unique_ptr<MoviePlayer>(MovieEvents* events, std::string* whyNot)>;

// A player reporting to `events`, or null with the reason in `whyNot`.
std::unique_ptr<MoviePlayer> create_movie_player(MovieEvents* events, std::string* whyNot);
// Replaces the factory (tests); an empty function restores the built-in one.
void set_movie_player_factory(MoviePlayerFactory factory);

}  // namespace platform
