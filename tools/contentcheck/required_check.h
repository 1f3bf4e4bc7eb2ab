#pragma once
// What the screens read, listed in required.txt (one a line: kind, path, the screen or group
// that reads it), checked against the game folder:
// - V4 "image", "font", "sound": the id is declared in the resource lists, in the group the
//   screen loads or in one loaded before it ("Loading", then "Common");
// - V4 "looks": a picture button of the skin at the path: its four looks "/normal", "/active",
//   "/downed" and "/disabled" are images declared as above (the button draws nothing when one
//   is missing);
// - V5 "place" (a position), "box" (a position and a size), "anim" (a play time), "file" (a
//   "path" naming a file of the game as written): the main skin holds it, pairs as two whole
//   numbers split by ';' or ',' ("10 20" would read as 10, 0);
// - V6 "text": the language's text file holds the text; "label": it holds the label
//   "<path>/@label" of a button (without it the button shows the path);
// - V12 "sound_file" (a skin entry whose "path" names a sound, under the skin's data folder)
//   and "button_sounds" (a text-button style of the language's property file whose
//   "sound_path" names its sounds, "%state%" standing for each of the four button states):
//   the sounds load as the game loads a sound by name;
// - V13 "song_file" (a skin entry whose "path" with ".ogg" names a song, under the skin's data
//   folder): the song loads as the music player loads it; "playlist" (a play list's file as
//   the program opens it): the list is there (music_check.h checks what it holds);
// - V15 "emitter" (a particle emitter of the common skin): its "path" names a sprite below
//   data/ that decodes and its "psi" a particle settings file that loads, every field sound.
// Runs inside the GameFiles given: the current folder is the game folder, its property managers open.
#include <string>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"
#include "tools/contentcheck/sound_probe.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

// Without resources (the lists could not be read) the ids are left alone.
void CheckRequired(const std::string& requiredList, const Lumo::ResourceManager* resources, const GameFiles& game,
                   SoundProbe& sounds, Findings& findings);

}  // namespace harvora::tools
