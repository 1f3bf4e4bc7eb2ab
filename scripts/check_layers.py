#!/usr/bin/env python3
"""Checks that the libraries stand on each other bottom up, without circles.

Each source folder belongs to a layer; a layer may include headers of, and link, only the
layers below it (and itself). Above platform/ nothing includes SDL or the system headers of
the services platform/ stands in for (window system, graphics, sound, sockets, fonts,
dynamic loading, stack walking). Tests follow the layer of the folder they mirror, so a
display test links no application library. Exits 1 and lists every breach.

    scripts/check_layers.py [--root DIR]
"""
import argparse
import os
import re
import sys

# Layer folders, bottom up, with the layers each may use (besides itself). Subfolders of a
# layer folder that are not layers of their own belong to it.
LAYERS = {
    "platform": [],
    "foundation": ["platform"],
    "framework/base": ["platform", "foundation"],
    "framework/raster": ["platform", "foundation"],
    "framework/display": ["platform", "foundation", "framework/base", "framework/raster"],
    "framework/media": ["platform", "foundation", "framework/base", "framework/raster", "framework/display"],
    "framework/widgets": ["platform", "foundation", "framework/base", "framework/raster", "framework/display"],
    "framework/app": ["platform", "foundation", "framework/base", "framework/raster", "framework/display",
                      "framework/media", "framework/widgets"],
}
FRAMEWORK = LAYERS["framework/app"] + ["framework/app"]
# tandry is one library whose rooms stand on each other line by line, bottom up; a room uses
# the rooms of the lines below its own.
TANDRY_LINES = [
    ["tandry/base"],
    ["tandry/xml", "tandry/audio"],
    ["tandry/config"],
    ["tandry/properties"],
    ["tandry/skin"],
    ["tandry/spots", "tandry/widgets"],
    ["tandry/controls"],
    ["tandry/buttons", "tandry/particles", "tandry/screens"],
    ["tandry/app"],
    # Libraries of their own above the rooms they use.
    ["tandry/a3d", "tandry/quests", "tandry/editor"],
]


def stack_lines(lines, ground):
    """Gives each room of the lines, bottom up, every room below it; returns the rooms stacked."""
    below = list(ground)
    for line in lines:
        for room in line:
            LAYERS[room] = list(below)
        below += line
    return below[len(ground):]


TANDRY_ROOMS = stack_lines(TANDRY_LINES, FRAMEWORK)
# Files directly in tandry/ (its CMakeLists.txt) stand over every room.
LAYERS["tandry"] = FRAMEWORK + TANDRY_ROOMS
# The game's rooms are libraries of their own (harvora_game_<room>, the top one harvora_game),
# which stand on each other line by line, bottom up, as tandry's do: the base (paths, resources,
# players' files, common parameters), the world (the game's state, items, skills, saves,
# session), the farm, the game's application (shell), the shop, the controls that show them,
# the towns, the screens, and the composition root (game/app), which makes every part. A lower
# room that needs a higher one reaches it through the seams of game/world/game_parts.h and
# game/world/session_host.h.
GAME_LINES = [
    ["game/base"],
    ["game/world"],
    ["game/zeda"],
    ["game/shell"],
    ["game/shop"],
    ["game/controls"],
    ["game/towns"],
    ["game/screens"],
    ["game/app"],
]
GAME_BASE = FRAMEWORK + ["tandry"] + TANDRY_ROOMS
GAME_ROOMS = stack_lines(GAME_LINES, GAME_BASE)
# Files directly in game/ (the program's main and the library's CMakeLists.txt), and the folders
# that are no room of their own (the demonstration scenes), stand over every room.
LAYERS["game"] = GAME_BASE + GAME_ROOMS
# The game's model: its tests stand where their room stands, so a farm test runs without a
# control or screen. The game's other tests drive the game through its screens and its entry,
# and stand over every room.
GAME_MODEL_ROOMS = ["game/base", "game/world", "game/zeda"]
# The model stands on tandry's rooms below the controls only (their library, harvora_tandry_core,
# stands where its top room does): it neither includes nor links a control, button, particle,
# screen, the in-house application or the libraries above them, so its tests link none.
TANDRY_CORE_TOP = "tandry/widgets"
TARGET_LAYERS = {"harvora_tandry_core": TANDRY_CORE_TOP}
TANDRY_CORE = TANDRY_ROOMS[:TANDRY_ROOMS.index(TANDRY_CORE_TOP) + 1]
for model_room in GAME_MODEL_ROOMS:
    LAYERS[model_room] = [used for used in LAYERS[model_room]
                          if not (used == "tandry" or used.startswith("tandry/")) or used in TANDRY_CORE]
# Rooms of one library, whose includes between each other must not run in a circle.
ROOM_GROUPS = [TANDRY_ROOMS, GAME_ROOMS]
# The programs under tools/ stand at the top beside the game's program: they may use every
# library, the game's included.
LAYERS["tools"] = LAYERS["game"] + ["game"]

# Headers only platform/ may include: the services it stands in for.
PLATFORM_ONLY = re.compile(
    r"^(SDL|SDL2/|X11/|GL/|GLES|EGL/|KHR/|alsa/|pulse/|sys/socket\.h|netdb\.h|netinet/|arpa/inet\.h|"
    r"fontconfig/|ft2build\.h|freetype/|dlfcn\.h|libunwind|unwind\.h|execinfo\.h|elfutils/|dwarf\.h|libelf\.h|gelf\.h|"
    r"sys/mman\.h|"
    r"vorbis/|tremor/|ivorbis|libopenmpt/|mpg123\.h|windows\.h)")

# Encoder libraries the content tools may use to write sample files; the program never runs them.
TOOL_ENCODER_HEADERS = re.compile(r"^(vorbis/vorbisenc\.h|vorbis/codec\.h|ogg/ogg\.h)$")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
LIBRARY_CALL = re.compile(r"harvora_library\(\s*([A-Za-z0-9_]+)")
LINK_CALLS = re.compile(r"\b(harvora_library|harvora_test|harvora_bench|harvora_fuzz|target_link_libraries)\s*\(([^)]*)\)",
                        re.S)
TARGET_NAME = re.compile(r"\bharvora_[A-Za-z0-9_]+\b")


def layer_of(relative_path):
    """The layer a path (relative to the root, '/'-separated) belongs to, or None."""
    best = None
    for layer in LAYERS:
        if relative_path == layer or relative_path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def allowed(user, used):
    return used == user or used in LAYERS[user]


def source_files(root, folder):
    for directory, subdirs, files in os.walk(os.path.join(root, folder)):
        subdirs[:] = sorted(d for d in subdirs if not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def relative(root, path):
    return os.path.relpath(path, root).replace(os.sep, "/")


def library_targets(root):
    """Maps each harvora_<name> library target to the layer of the folder that defines it."""
    targets = {}
    for layer in LAYERS:
        folder = os.path.join(root, layer)
        for directory, subdirs, files in os.walk(folder):
            subdirs[:] = sorted(subdirs)
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as f:
                text = f.read()
            for name in LIBRARY_CALL.findall(text):
                target = "harvora_" + name
                targets[target] = TARGET_LAYERS.get(target, layer_of(relative(root, directory)))
    return targets


def check_includes(root, folder, user_layer_of, system_headers_checked, arrows=None):
    """The breaches of the files under folder; arrows, when given, collects (user, used, where)
    for every include between two layers."""
    problems = []
    for path in source_files(root, folder):
        rel = relative(root, path)
        user = user_layer_of(rel)
        if user is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                quoted = QUOTED_INCLUDE.match(line)
                if quoted:
                    used = layer_of(quoted.group(1))
                    if arrows is not None and used is not None and used != user:
                        arrows.append((user, used, f"{rel}:{number}"))
                    if used is not None and not allowed(user, used):
                        problems.append(f"{rel}:{number}: {user} includes {quoted.group(1)} from the layer above, {used}")
                    continue
                angled = ANGLED_INCLUDE.match(line)
                if (angled and system_headers_checked and user != "platform" and PLATFORM_ONLY.match(angled.group(1))
                        and not (user == "tools" and TOOL_ENCODER_HEADERS.match(angled.group(1)))):
                    problems.append(f"{rel}:{number}: {user} includes <{angled.group(1)}>, which only platform/ may use")
    return problems


def check_links(root, folder, user_layer_of, targets):
    problems = []
    for directory, subdirs, files in os.walk(os.path.join(root, folder)):
        subdirs[:] = sorted(d for d in subdirs if not d.startswith("."))
        if "CMakeLists.txt" not in files:
            continue
        rel_dir = relative(root, directory)
        user = user_layer_of(rel_dir + "/CMakeLists.txt")
        if user is None:
            continue
        with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for call in LINK_CALLS.finditer(text):
            for name in TARGET_NAME.findall(call.group(2)):
                used = targets.get(name)
                # A room links the library it is part of (tandry's rooms are one library).
                if used is not None and not allowed(user, used) and not user.startswith(used + "/"):
                    problems.append(f"{rel_dir}/CMakeLists.txt: {user} links {name} from the layer above, {used}")
    return problems


def test_layer_of(relative_path):
    """Tests under tests/<folder> stand where <folder> stands (the game's tests but those of its
    model stand over the game); tests/support serves them all."""
    if not relative_path.startswith("tests/"):
        return None
    layer = layer_of(relative_path[len("tests/"):])
    if layer in GAME_ROOMS and layer not in GAME_MODEL_ROOMS:
        return "game"
    return layer


def room_circles(arrows):
    """The circles among the rooms of one library that the includes draw, each once, as
    "a -> b -> a" with a file for each arrow."""
    circles = []
    for rooms in ROOM_GROUPS:
        edges = {}
        for user, used, where in arrows:
            if user in rooms and used in rooms:
                edges.setdefault(user, {}).setdefault(used, where)
        seen = set()
        for start in rooms:
            # Every simple circle through start whose other rooms come after start in the group.
            stack = [(start, [start])]
            while stack:
                room, path = stack.pop()
                for used in sorted(edges.get(room, {})):
                    if used == start:
                        key = frozenset(zip(path, path[1:] + [start]))
                        if key not in seen:
                            seen.add(key)
                            steps = " -> ".join(path + [start])
                            files = ", ".join(edges[a][b] for a, b in zip(path, path[1:] + [start]))
                            circles.append(f"circle between rooms: {steps} ({files})")
                    elif used not in path and rooms.index(used) > rooms.index(start):
                        stack.append((used, path + [used]))
    return circles


def check(root):
    targets = library_targets(root)
    problems = []
    arrows = []
    for layer in LAYERS:
        if layer_of(layer) != layer or not os.path.isdir(os.path.join(root, layer)):
            continue
        if "/" in layer and layer.split("/")[0] in LAYERS:
            continue  # walked with its parent folder
        problems += check_includes(root, layer, layer_of, True, arrows)
        problems += check_links(root, layer, layer_of, targets)
    problems += room_circles(arrows)
    if os.path.isdir(os.path.join(root, "tests")):
        problems += check_includes(root, "tests", test_layer_of, False)
        problems += check_links(root, "tests", test_layer_of, targets)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    problems = check(os.path.abspath(args.root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layer breach(es)")
        return 1
    print("layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
