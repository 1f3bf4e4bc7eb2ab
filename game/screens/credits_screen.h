#pragma once
// The credits: the lines of the skin ("root/credits/@t0", "@t1", ... up to "%end%") travel
// across a black window, each carried by a walking bug of the loading screen's bug types, at
// most five at a time in rows that alternate their direction, in an endless loop. A line is
// done once its text is a whole text's width past the window's far edge (right-moving: x over
// 800 + its width; left-moving: x under minus its width). A back hint
// and the publisher's text stay at the bottom. Escape leaves (nothing else does); the screen is
// then destroyed and its bug pictures freed. The session holds the one credits screen.
//
// ComicsScreen is the first-start page of a game: a skinned picture with a description and an
// OK button; OK, Escape and Enter close it.
//
//     show_credits_screen(session);      // pushed over whatever is on top
#include <memory>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/math_types.h"
#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/text_spot.h"

namespace Lumo {
class Image;
class MemoryImage;
}

namespace tovek::tandry {
class AnimationSpot;
class StaticText;
class StringButton;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;

class CreditsScreen : public tandry::BasicScreen {
public:
    // One travelling line: the bug leads, its text trails behind at 100 pixels a second.
    struct Chunk {
        // Moving right (from x -100) or left (from x 900) in the row at y.
        Chunk(bool moves_right, const std::wstring& line, int y);
        void update(float seconds);
        // The bug's frame size; (0, 0) without a bug picture.
        math::Dimensions2I bug_size() const;

        std::shared_ptr<tandry::AnimationSpot> bug_spot;
        tandry::TextSpot text;
        bool moves_right;
        math::Point2F position;
        bool finished = false;
        // Moving right: the bug's picture, shared with the game's image cache.
        std::shared_ptr<Lumo::Image> picture;
        // Moving left: the mirrored copy of that picture the bug walks on.
        std::shared_ptr<Lumo::MemoryImage> mirrored_image;
    };

    explicit CreditsScreen(GameSession& session);
    ~CreditsScreen() override;

    void on_lose_top() override;
    void on_calculate() override;
    void on_escape() override;
    void on_draw(Lumo::Graphics& graphics) override;

    const std::vector<std::wstring>& lines() const { return lines_; }
    const std::vector<std::shared_ptr<Chunk>>& chunks() const { return chunks_; }
    int next_line() const { return next_line_; }
    tandry::StringSpot& back_text() { return back_text_; }
    tandry::StringSpot& publisher_text() { return publisher_text_; }

private:
    void add_chunk(const std::wstring& line);
    bool all_chunks_finished() const;

    GameSession& session_;
    float step_;
    TickTimer line_timer_;
    int next_line_ = 0;
    std::vector<std::wstring> lines_;
    tandry::StringSpot back_text_;
    tandry::StringSpot publisher_text_;
    std::vector<std::shared_ptr<Chunk>> chunks_;
};

// Makes a new credits screen into the session's holder (the previous one goes) and pushes it.
void show_credits_screen(GameSession& session);
// Empties the holder (the program's shutdown).
void release_credits_screen(GameSession& session);

class ComicsScreen : public tandry::BasicScreen {
public:
    explicit ComicsScreen(GameSession& session);
    ~ComicsScreen() override;

    // Queues the pop of the page.
    void close();
    void on_escape() override { close(); }
    void on_enter() override { close(); }
    tandry::ScreenEffect* push_effect() override { return &fader_; }

    tandry::StringButton& ok_button() { return *ok_button_; }
    tandry::StaticText& description() { return *description_; }

private:
    std::unique_ptr<tandry::StringButton> ok_button_;
    std::unique_ptr<tandry::StaticText> description_;
    FaderPushScreenEffect fader_;
};

}  // namespace tovek::harvora
