#pragma once
// Puts the library's process-wide state back as a program finds it when it starts: the
// start-up settings and skin files, the skins, the folders worked out, the writable root, the
// configuration stores, the published property managers, font lookup, visual holders and key
// extensions, the installed seams (mesh-animation loader, background driver, inactive-screen
// drawer maker, layout-editor hooks), kept sounds and song ids, the particles' seed, the
// parsed cell-layout files, the static-text edit switch and the ids of the widget registries.
//
// Tests call it between cases, so that no case sees what another left behind. The objects it
// forgets must be gone first (the application, screens, widgets): it releases the skins and
// forgets kept sounds without touching them. The list of living screen systems is not state
// to forget: each system takes itself out of it when it goes.
namespace tovek::tandry {

void reset_process_state_for_tests();

}  // namespace tovek::tandry
