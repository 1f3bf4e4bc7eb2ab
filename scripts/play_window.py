#!/usr/bin/env python3
"""A play of the adventure through the program's real window, recorded by the program itself.

    scripts/play_window.py record [--game DIR] [--shots DIR] [--keep]
        Starts an X server of its own (Xvfb, 1024 x 768), the program from a new profile in a
        window on it with `-record`, and plays as a player does: by mouse and keys only, where it
        finds things by looking at the screen (scripts/x11_input.py), with no hook into the
        program. On the way it takes a picture of every new screen (into --shots). At the end of
        its road it leaves through the game menu and the main menu, which save the game, and the
        program ends the demo with its close. The demo and what the play left (every file of the
        user's data with its size and CRC-32) are written to --demo and --outcome; --keep writes
        them over the kept fixture (tests/fixtures/game/demos/window_play.dmo and .txt).
        The road: a profile "ann", the adventure, the comics, Meadowbrook, the farmer's "Gladly!",
        a camomile bought, the first farm day started and played for --day-seconds (its hints
        answered through their balloons, the ridges clicked, a snail in sight hit), and the way
        out.
        NOT YET RELIABLE: the screens are found by fixed places and colours and most steps wait
        fixed times, so on a busy machine a click can come before its screen listens; the run
        then stops with "stuck" and a picture of the screen. Runs on the sanitizer build reached
        the first farm day's hints; none has yet reached the way out, so no demo is kept and no
        test replays one. It does not play on to the day's end or to the win.

    scripts/play_window.py replay [--game DIR] [--demo FILE] [--outcome FILE]
        Plays the demo back with the program headless (`-play`, no display needed) on a new
        profile and checks that it ends normally and leaves the files the recording left, byte
        for byte (meant for a test once a recording reaches the way out; see `record`).

Keeping a recording as the fixture (a developer's step, with a display-less X server of the
script's own; any build's program, the Release one plays smoothest):
    scripts/play_window.py record --game build/release/game --shots /tmp/shots --keep

Needs python3 and, for `record`, Xvfb and libX11/libXtst (scripts/install-deps.sh installs them).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "game", "demos", "window_play")


# ---------------------------------------------------------------------------------------------
# What a run leaves, shared by the recording and the replay.

def differs_by_design(path):
    # The framework's settings (a playback does not write them: the demo answers their reads),
    # the log, and the sound cache (it holds the game folder's modification times).
    return path.endswith("/settings.ini") or path.endswith(".log") or "/cached/" in path


def outcome_text(home):
    """Every file the run left under its data folder, with its size and CRC-32, a line each."""
    lines = []
    data = os.path.join(home, "data")
    for folder, _, files in os.walk(data):
        for name in files:
            full = os.path.join(folder, name)
            path = os.path.relpath(full, home)
            if differs_by_design("/" + path):
                continue
            with open(full, "rb") as f:
                body = f.read()
            lines.append(f"file {path} {len(body)} {zlib.crc32(body) & 0xFFFFFFFF:08x}")
    return "".join(line + "\n" for line in sorted(lines))


def environment_for(home, display=None):
    environment = dict(os.environ)
    for name in ("HARVORA_HEADLESS", "WAYLAND_DISPLAY", "DISPLAY"):
        environment.pop(name, None)
    environment.update(HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                       XDG_RUNTIME_DIR=f"{home}/run", HARVORA_STARTUP_TIMES=f"{home}/startup.txt")
    if display is None:
        environment["HARVORA_HEADLESS"] = "1"
    else:
        environment.update(DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    os.makedirs(f"{home}/run", mode=0o700, exist_ok=True)
    return environment


def start_program(game, home, arguments, display=None):
    output = open(os.path.join(home, "output.txt"), "wb")
    return subprocess.Popen([os.path.join(game, "harvora")] + arguments, cwd=game, stdout=output,
                            stderr=subprocess.STDOUT, env=environment_for(home, display))


# ---------------------------------------------------------------------------------------------
# The replay.

def replay(arguments):
    with open(arguments.outcome, encoding="utf-8") as f:
        expected = f.read()
    home = tempfile.mkdtemp(prefix="window-play-replay.", dir=os.environ.get("TMPDIR"))
    try:
        program = start_program(arguments.game, home, ["-play", f"-demofile={arguments.demo}"])
        try:
            code = program.wait(timeout=arguments.limit)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
            return fail(home, f"the demo did not play out within {arguments.limit} s")
        if code != 0:
            return fail(home, f"the playback ended with exit code {code}")
        played = outcome_text(home)
        if played != expected:
            return fail(home, "the playback left other files than the recording (the game went another way: "
                              "renew the fixture as scripts/play_window.py says)\n--- kept\n" + expected +
                              "--- played\n" + played)
        for line in arguments.expect:
            if not any(l.startswith(f"file {line} ") for l in played.splitlines()):
                return fail(home, f"the playback left no {line}")
        print(f"the window play replayed to its outcome ({len(played.splitlines())} files)")
        return 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


def fail(home, message):
    print(message, file=sys.stderr)
    output = os.path.join(home, "output.txt")
    if os.path.exists(output):
        with open(output, encoding="utf-8", errors="replace") as f:
            print("--- the program's output\n" + f.read(), file=sys.stderr)
    return 1


# ---------------------------------------------------------------------------------------------
# The recording, through the window.

class Window:
    """The program's window on the X server: clicks and looks in its own 800 x 600 coordinates."""

    def __init__(self, x11, shots):
        self.x11 = x11
        self.display = x11.open_display()
        self.shots = shots
        self.shot_count = 0
        self.ox = self.oy = 0

    def find_window(self, limit=60):
        deadline = time.time() + limit
        while time.time() < deadline:
            rect = self.x11.window_rect(self.display, "Harvora")
            if rect is not None and rect[2] >= 800:
                self.ox, self.oy = rect[0], rect[1]
                return True
            time.sleep(0.2)
        return False

    def click(self, x, y, wait=0.0):
        # The pointer rests on the place a moment first, as a hand does: some controls act only
        # on what the pointer showed before the click.
        self.move(x, y)
        time.sleep(0.3)
        self.x11.click(self.display, self.ox + x, self.oy + y)
        time.sleep(wait)

    def look(self, x0, y0, x1, y1):
        """A fingerprint of what the area shows."""
        return hash(tuple(self.pixels(x0, y0, x1, y1, 3)))

    def click_until_changed(self, at, area, tries=5, wait=2.0):
        """Clicks at the point until the area shows something else (the click took); whether it did."""
        before = self.look(*area)
        for _ in range(tries):
            self.click(*at, wait)
            if self.look(*area) != before:
                return True
        return False

    def move(self, x, y):
        self.x11.move(self.display, self.ox + x, self.oy + y)

    def key(self, name, wait=0.0):
        self.x11.key(self.display, name)
        time.sleep(wait)

    def type(self, text):
        self.x11.type_text(self.display, text)

    def area(self, x0, y0, x1, y1):
        return self.ox + x0, self.oy + y0, self.ox + x1, self.oy + y1

    def find(self, colour, x0, y0, x1, y1):
        """(x0, y0, x1, y1) in window coordinates of the area's pixels of the colour, or None."""
        box = self.x11.find(self.display, colour, self.area(x0, y0, x1, y1))
        if box is None:
            return None
        return box[0] - self.ox, box[1] - self.oy, box[2] - self.ox, box[3] - self.oy

    def click_colour(self, colour, area, fraction=50, wait=0.0):
        box = self.find(colour, *area)
        if box is None:
            return False
        self.click((box[0] + box[2]) // 2, box[1] + (box[3] - box[1]) * fraction // 100, wait)
        return True

    def spot(self):
        """The place a hint lights up on the farm turned grey (window coordinates), or None."""
        middle = self.x11.spot(self.display, self.area(0, 66, 800, 600))
        return None if middle is None else (middle[0] - self.ox, middle[1] - self.oy)

    def pixels(self, x0, y0, x1, y1, step=1):
        for x, y, r, g, b in self.x11.pixels(self.display, self.area(x0, y0, x1, y1), step):
            yield x - self.ox, y - self.oy, r, g, b

    def shot(self, name):
        if not self.shots:
            return
        self.shot_count += 1
        self.x11.shot(self.display, os.path.join(self.shots, f"{self.shot_count:02d}-{name}.png"))


# Buttons of the menus (window coordinates).
GAME_MENU_EXIT = (400, 349)   # "Main menu"
MAIN_MENU_EXIT = (400, 397)   # "Exit"


class Stuck(Exception):
    pass


def play_first_day(w):
    """From the first start's name box to the end of the first farm day, as a player plays it."""
    w.shot("name-box")
    # The name's field clicked (the keys go where the pointer is), the name typed and Return;
    # again while the name box stays (keys pressed before it listens are lost).
    # (A corner of the box where neither the pointer nor the caret comes.)
    box = (205, 400, 235, 430)
    before = w.look(*box)
    for _ in range(5):
        w.click(400, 283, 1)
        w.type("ann")
        w.key("Return", 3)
        if w.look(*box) != before:
            break
    else:
        raise Stuck("the name box took no name")
    w.shot("main-menu")
    # Adventure, and the comics' Continue, each clicked again while a corner of its screen
    # (the greeting, the caption) stays: a screen still coming ignores clicks.
    if not w.click_until_changed((400, 217), (10, 5, 400, 40), wait=4):
        raise Stuck("the main menu's Adventure did not take")
    w.shot("comics")
    if not w.click_until_changed((400, 549), (30, 15, 770, 80), wait=4):
        raise Stuck("the comics' Continue did not take")
    w.shot("map")
    w.click(183, 456, 4)      # the map: Meadowbrook
    w.shot("town")
    w.click(301, 255, 2)      # the town's hint: Got it
    w.click(165, 376, 2)      # the farmer
    w.shot("farmer")
    w.click(400, 336, 3)      # the farmer, shown large: talk
    for _ in range(5):
        w.click(585, 336, 1.5)
    w.shot("dialogue")
    w.click(471, 412, 3)      # the answer: Gladly!
    w.shot("town-after-talk")
    w.click(663, 489, 4)      # To the farm
    w.shot("farm-shop")
    # The farm shop: Buy under the empty ridge, then the camomile in the box that opens above it.
    if not w.click_colour((235, 219, 184), (240, 230, 580, 262), 50, 2):
        raise Stuck("the farm shop's Buy button was not found")
    w.shot("plant-choice")
    box = w.find((122, 74, 37), 150, 70, 450, 180)
    if box is None:
        raise Stuck("the camomile's box did not open")
    ridge = (250, 180, 330, 230)
    if not w.click_until_changed(((box[0] + box[2]) // 2, box[1] + (box[3] - box[1]) * 35 // 100), ridge):
        raise Stuck("the camomile was not bought")
    w.click(522, 455, 2)      # the shop's hint: Got it
    w.shot("camomile-bought")
    w.click(670, 509, 7)      # Start the day
    w.shot("day-1")


# The camomiles' ridges on Meadowbrook's farm (window coordinates): a click there picks a ripe
# flower or, with the can, waters the plant.
RIDGES = ((290, 200), (410, 200), (530, 200))
# A hint's balloon: its colour, and where its "Got it" lies below its top edge.
BALLOON = (255, 253, 245)
GOT_IT_BELOW_TOP = 53


def work_the_day(w, seconds):
    """The first farm day for a while: its hints answered (the snail's by its button, the
    flower's and the thirsty plant's by a click on the place they light up), the camomiles'
    ridges clicked in turn, and a snail in sight hit."""
    shots = set()
    end = time.time() + seconds
    turn = 0
    # On past the stretch while a hint holds the farm (up to half a minute): the way out needs
    # the farm running.
    while time.time() < end or (time.time() < end + 30 and w.find(BALLOON, 0, 66, 800, 600) is not None):
        # A hint turns the farm grey and points its balloon's tail at its place: a flower or a
        # thirsty plant is answered by a click there; a balloon that stays asks for its "Got it".
        balloon = w.find(BALLOON, 0, 66, 800, 600)
        if balloon is not None:
            if "hint" not in shots:
                shots.add("hint")
                w.shot("day-1-hint")
            tail = [x for x, y, r, g, b in w.pixels(balloon[0], balloon[3] - 1, balloon[2], balloon[3])
                    if (r, g, b) == BALLOON]
            if tail:
                w.click(sum(tail) // len(tail), balloon[3] + 12, 2)
            if w.find(BALLOON, 0, 66, 800, 600) is not None:
                w.click((balloon[0] + balloon[2]) // 2, balloon[1] + GOT_IT_BELOW_TOP, 2)
            continue
        snail = w.find((244, 180, 40), 0, 360, 800, 600)
        if snail is not None:
            w.click((snail[0] + snail[2]) // 2, (snail[1] + snail[3]) // 2, 0.5)
            if "snail" not in shots:
                shots.add("snail")
                w.shot("snail")
        w.click(*RIDGES[turn % len(RIDGES)], 1)
        turn += 1
    w.shot("day-1-later")


def leave_through_the_menus(w):
    """Escape for the game menu, its exit to the main menu, and the main menu's exit: the game
    is saved on the way and the program ends."""
    w.key("Escape", 2)
    w.shot("game-menu")
    w.click(*GAME_MENU_EXIT, 4)
    w.shot("main-menu-again")
    w.click(*MAIN_MENU_EXIT, 2)


def start_xvfb(work):
    if shutil.which("Xvfb") is None:
        sys.exit("play_window: Xvfb is not installed (scripts/install-deps.sh installs it)")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        sys.exit("play_window: Xvfb did not start")
    return server, f":{number}"


def record(arguments):
    sys.path.insert(0, HERE)
    work = tempfile.mkdtemp(prefix="window-play.", dir=os.environ.get("TMPDIR"))
    home = os.path.join(work, "home")
    os.makedirs(home)
    if arguments.shots:
        os.makedirs(arguments.shots, exist_ok=True)
    server, display = start_xvfb(work)
    program = None
    try:
        os.environ["DISPLAY"] = display
        import x11_input
        program = start_program(arguments.game, home, ["-record", f"-demofile={arguments.demo}"], display)
        w = Window(x11_input, arguments.shots)
        if not w.find_window():
            raise Stuck("the program's window did not show")
        time.sleep(arguments.settle)   # the logos and the loading
        try:
            play_first_day(w)
            work_the_day(w, arguments.day_seconds)
            leave_through_the_menus(w)
        except Stuck as stuck:
            w.shot("stuck")
            print(f"play_window: stuck: {stuck}", file=sys.stderr)
            return 1
        try:
            code = program.wait(timeout=60)
        except subprocess.TimeoutExpired:
            w.shot("not-ended")
            print("play_window: the program did not end after the main menu's exit", file=sys.stderr)
            return 1
        program = None
        if code != 0:
            return fail(home, f"play_window: the program ended with exit code {code}")
        outcome = outcome_text(home)
        with open(arguments.outcome, "w", encoding="utf-8") as f:
            f.write(outcome)
        print(f"recorded {arguments.demo} ({os.path.getsize(arguments.demo)} bytes); outcome {arguments.outcome}")
        print(outcome, end="")
        if arguments.keep:
            shutil.copyfile(arguments.demo, FIXTURE + ".dmo")
            shutil.copyfile(arguments.outcome, FIXTURE + ".txt")
            print(f"kept as {FIXTURE}.dmo and .txt")
        return 0
    finally:
        if program is not None:
            program.terminate()
            program.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    default_game = os.path.join(ROOT, "build", "release", "game")
    rec = commands.add_parser("record", help="play through the window and record")
    rec.add_argument("--game", default=default_game, help="the game folder with the program")
    rec.add_argument("--demo", default=os.path.join(tempfile.gettempdir(), "window_play.dmo"))
    rec.add_argument("--outcome", default=os.path.join(tempfile.gettempdir(), "window_play.txt"))
    rec.add_argument("--shots", default="", help="a folder for a picture of every new screen")
    rec.add_argument("--settle", type=float, default=20, help="seconds for the logos and the loading")
    rec.add_argument("--day-seconds", type=float, default=30, help="seconds of the first farm day played")
    rec.add_argument("--keep", action="store_true", help="write the demo and its outcome over the fixture")
    rep = commands.add_parser("replay", help="play the demo back headless and check its outcome")
    rep.add_argument("--game", default=default_game, help="the game folder with the program")
    rep.add_argument("--demo", default=FIXTURE + ".dmo")
    rep.add_argument("--outcome", default=FIXTURE + ".txt")
    rep.add_argument("--limit", type=float, default=900, help="seconds the playback may take")
    rep.add_argument("--expect", action="append", default=[], help="a file the playback must leave")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    arguments.demo = os.path.abspath(arguments.demo)
    if arguments.command == "record":
        return record(arguments)
    return replay(arguments)


if __name__ == "__main__":
    sys.exit(main())
