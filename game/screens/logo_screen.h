#pragma once
// The program's first screen: the publisher's and the developer's logos ("path" values of
// "root/logo/publisher_large", "root/logo/publisher2_large" and "root/logo/developer_large" in
// the main skin), each picture that loads faded in and out over the whole window, in that
// order. A click or a key skips them.
// Then the loading screen follows. The session holds the screen until it leaves the top or
// the program ends.
//
//     show_logo_screen(session);     // at start-up, with "debug/@show_load_progress"
//     ...
//     release_logo_screen(session);  // at shutdown
namespace tovek::harvora {

class GameSession;

// Makes the logo screen, holds it in the session and queues its (plain) push.
void show_logo_screen(GameSession& session);
void release_logo_screen(GameSession& session);
// The logos' end: the logo screen's pop is queued and the loading screen shown.
void on_logos_finished(GameSession& session);

}  // namespace tovek::harvora
