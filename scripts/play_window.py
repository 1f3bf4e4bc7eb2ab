#!/usr/bin/env python3
"""A play of the adventure through the program's real window, recorded by the program itself.

    scripts/play_window.py record [--game DIR] [--days N] [--shots DIR] [--keep [--tests DIR]]
        Starts an X server of its own (Xvfb, 1024 x 768), the program from a new profile in a
        window on it with `-record`, and plays as a player does: by mouse and keys only, with no
        hook into the program. It waits for each screen by what the window shows (a few places
        only that screen paints so, read back from the X server), acts, and acts again when the
        window does not answer (a screen still coming ignores input); there are no fixed waits.
        The road: the name "ann", the adventure, the comics, Meadowbrook, its hint, the farmer
        and his dialogue to its first answer ("Gladly!"), a camomile bought in the farm shop,
        then N farm days (default 5): each played to its end (hints answered by their "Got it" or
        where their tail points, snails hit, thirsty plants watered, open flowers gathered, a new
        level learned) and left by "Back to town" (the town, while someone there can be answered,
        else the farm shop). Before each further day: in the town whoever is shown large talked
        to, each once, by his first answer (what he asked for is handed over once the player has
        it; a list of his tasks by its first line); in the farm shop the boxes opened for the
        bouquets screen: on the first visit its hints answered and the bouquet the tutorial asks
        for tied by carrying the camomile its balloon points at in the basket to the order's
        place it then points at, later every flower sold by "Sell all"; then the barrels filled
        with water, a camomile for an empty ridge, and "Start the day" (its warning answered
        "Yes"). Then the way out through the game menu and the main menu, which save the game. The demo and
        what the play left (every file of the user's data with its size and CRC-32) go to --demo
        and --outcome; with --shots, a picture of every new screen (and of where it got stuck).
        --keep then plays the demo back headless (see `replay`), and only when the playback
        leaves the files the window's run left, keeps it as the fixture
        (tests/fixtures/game/demos/window_play.dmo) and writes the fixture's outcome
        (window_play.txt) by running its test in --tests (default build/debug) with
        HARVORA_UPDATE_GOLDEN=1.
        The road to the win: five farm days on Meadowbrook (--days, the fixture's five): the
        farmer's camomiles delivered on day 2, the mayor's 150 coins saved by selling flowers
        and shown to him on day 5 (he hires the helper, Bluebell Hollow opens on the map); then the
        stretches named by --on (default and the fixture's: bluebell,windmill,rose), each by
        the map to its town, its farm days played until its task is done:
          bluebell  the beekeeper's task; on its farm the butterflies are hit and where one
                    died the field is clicked over until the game's own counter ("1 of 3
                    found") shows the key it dropped picked up; his three keys handed over
                    (three to five days: a butterfly is missed now and then), Windmill Hill
                    opened;
          windmill  the miller's welcome; sunflowers on the ridges, their flowers kept (not
                    sold) until he takes the eight he asks for (two days), Rose Garden opened;
          rose      the gardener's welcome, days on his farm until his challenge can be taken,
                    the challenge's day (the helper alone), his verdict: the win, the high
                    scores with the player's row and the closing message, back on the map.
        --save-profile DIR keeps the user's data the run left; --from-profile DIR starts from a
        copy of such data (the stretch "resume" first: the saved game continued from the main
        menu), for working on a later stretch; such a run cannot be kept.

    scripts/play_window.py replay [--game DIR] [--demo FILE] [--outcome FILE]
        Plays a demo back with the program headless (`-play`, no display needed) on a new
        profile and checks that it ends normally and leaves the files the recording left.

Re-recording the fixture after a change of the content or the game (one command; the Release
program plays smoothest, the tests' tree writes the outcome):
    scripts/play_window.py record --game build/release/game --shots /tmp/shots --keep
(build/release's program built as ./run.sh builds it, build/debug's tests as ./test.sh does). The ctest entry
game_screens.window_play_demo plays the kept demo back and checks its saves, high scores and
last frame.

Needs python3 and, for `record`, Xvfb and libX11/libXtst (scripts/install-deps.sh installs them).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "game", "demos", "window_play")
# The farm days the fixture's road plays on Meadowbrook, and its stretches after them.
FIXTURE_DAYS = 5
FIXTURE_ON = "bluebell,windmill,rose"


# ---------------------------------------------------------------------------------------------
# What a run leaves, shared by the recording and the replay.

def differs_by_design(path):
    # The framework's settings and their check (a playback does not write them: the demo
    # answers their reads), the log, and the sound cache (it holds the game folder's
    # modification times).
    return (path.endswith("/settings.ini") or path.endswith("/settings.ini.check") or path.endswith(".log")
            or "/cached/" in path)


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

class Stuck(Exception):
    pass


# Colours of the sample's screens, read from the window (red, green, blue).
BALLOON = (255, 253, 245)      # a hint's balloon
BUTTON = (244, 228, 193)       # the face of the menus' and the towns' buttons
BAR = (122, 74, 37)            # the statistics bar's wood, the map's frame
BAR_DIMMED = (61, 37, 18)      # the same under a dialogue or a hint
SKY = (177, 220, 243)
PAPER = (254, 246, 223)        # the comics' page
SCROLL = (226, 203, 152)       # a dialogue's scroll
ARROW = (185, 119, 63)         # a dialogue's page arrow, the map's frame inside
HAT = (242, 182, 50)           # the farmer's hat; a snail's shell and a camomile's heart too
CAN = (79, 163, 217)           # the can over a thirsty plant
BASKET_FLOOR = (198, 135, 79)  # the bouquets screen's floor
BUY = (235, 219, 184)          # the farm shop's "Buy" under an empty ridge
CHOICE = (122, 74, 37)         # the box of plants a "Buy" opens
WING = (108, 127, 216)         # a butterfly's fore-wings (and a bluebell's petals)
HIND_WING = (217, 83, 79)      # a butterfly's hind-wings (and an apple)
HEAD = (78, 138, 62)           # a caterpillar's head (and the hedges and stems, larger)
SUN = (246, 201, 69)           # a sunflower's head, a golden camomile
TITLE = (254, 254, 0)          # a message box's title


def like(colour, expected, within=3):
    """Whether the colour is the expected one, give or take the art's rounding."""
    return all(abs(a - b) <= within for a, b in zip(colour, expected))


class Blob:
    def __init__(self, size, x0, y0, x1, y1):
        self.size, self.box = size, (x0, y0, x1, y1)
        self.centre = ((x0 + x1) // 2, (y0 + y1) // 2)


class Frame:
    """One reading of the window's pixels, in its own 800 x 600 coordinates."""

    def __init__(self, captured):
        self.width, self.height, self.pitch, self.data = captured

    def at(self, x, y):
        o = y * self.pitch + x * 4
        return self.data[o + 2], self.data[o + 1], self.data[o]

    def clip(self, area):
        x0, y0, x1, y1 = area
        return max(x0, 0), max(y0, 0), min(x1, self.width), min(y1, self.height)

    def points(self, colour, area):
        """The pixels of the colour in the area."""
        x0, y0, x1, y1 = self.clip(area)
        pattern = re.compile(b"(?=" + re.escape(bytes((colour[2], colour[1], colour[0]))) + b")")
        for y in range(y0, y1):
            start = y * self.pitch + x0 * 4
            for m in pattern.finditer(self.data, start, start + (x1 - x0) * 4):
                if (m.start() - start) % 4 == 0:
                    yield x0 + (m.start() - start) // 4, y

    def crc(self, area):
        """A fingerprint of what the area shows."""
        x0, y0, x1, y1 = self.clip(area)
        crc = 0
        for y in range(y0, y1):
            start = y * self.pitch + x0 * 4
            crc = zlib.crc32(self.data[start:start + (x1 - x0) * 4], crc)
        return crc

    def count(self, colour, area):
        return sum(1 for _ in self.points(colour, area))

    def box(self, colour, area):
        found = list(self.points(colour, area))
        if not found:
            return None
        xs, ys = [x for x, _ in found], [y for _, y in found]
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def blobs(self, colour, area, reach=4):
        """The pixels of the colour in the area, in groups of neighbours (within `reach`)."""
        cells = {}
        for x, y in self.points(colour, area):
            cells.setdefault((x // reach, y // reach), []).append((x, y))
        seen, found = set(), []
        for cell in cells:
            if cell in seen:
                continue
            seen.add(cell)
            stack, members = [cell], []
            while stack:
                cx, cy = stack.pop()
                members += cells[(cx, cy)]
                for near in ((cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    if near in cells and near not in seen:
                        seen.add(near)
                        stack.append(near)
            xs, ys = [x for x, _ in members], [y for _, y in members]
            found.append(Blob(len(members), min(xs), min(ys), max(xs) + 1, max(ys) + 1))
        return found

    def balloon(self):
        """The box of a hint's balloon, or None: the tallest stack of rows with a long run of
        its colour (text breaks the runs of some rows, a flower's petals make none)."""
        run = re.compile(b"(?:" + re.escape(bytes((BALLOON[2], BALLOON[1], BALLOON[0]))) + b".){60,}", re.DOTALL)
        rows = []
        for y in range(self.height):
            start = y * self.pitch
            for m in run.finditer(self.data, start, start + self.width * 4):
                if (m.start() - start) % 4 == 0:
                    rows.append((y, (m.start() - start) // 4, (m.end() - start) // 4))
        stacks = []
        for row in rows:
            if stacks and row[0] - stacks[-1][-1][0] <= 16:
                stacks[-1].append(row)
            else:
                stacks.append([row])
        stacks = [s for s in stacks if s[-1][0] - s[0][0] >= 14]
        if not stacks:
            return None
        stack = max(stacks, key=lambda s: s[-1][0] - s[0][0])
        return min(r[1] for r in stack), stack[0][0], max(r[2] for r in stack), stack[-1][0] + 1

    def text_lines(self, area):
        """The lines of dark text in the area, as boxes, top to bottom."""
        x0, y0, x1, y1 = self.clip(area)
        lines = []
        for y in range(y0, y1):
            xs = [x for x in range(x0, x1) if sum(self.at(x, y)) < 300]
            if not xs:
                continue
            if lines and y - lines[-1][3] <= 2:
                line = lines[-1]
                lines[-1] = (min(line[0], xs[0]), line[1], max(line[2], xs[-1] + 1), y + 1)
            else:
                lines.append((xs[0], y, xs[-1] + 1, y + 1))
        return [line for line in lines if line[3] - line[1] >= 5]

    def got_it(self, balloon):
        """The middle of the balloon's button ("Got it"), a line of its own under its text in
        the balloon's middle, or None when the balloon has none."""
        x0, y0, x1, y1 = balloon
        lines = self.text_lines((x0 + 4, y0 + 4, x1 - 4, y1 - 2))
        if len(lines) < 2:
            return None
        last = lines[-1]
        middle = (last[0] + last[2]) // 2
        if last[0] - x0 < 30 or abs(middle - (x0 + x1) // 2) > 25:
            return None
        return middle, (last[1] + last[3]) // 2

    def pointed_at(self, balloon):
        """The place the balloon's tail points at (a little past its tip), or None."""
        x0, y0, x1, y1 = balloon
        below = list(self.points(BALLOON, (x0, y1, x1, y1 + 25)))
        if below:
            tip = max(below, key=lambda p: p[1])
            return tip[0], tip[1] + 10
        above = list(self.points(BALLOON, (x0, y0 - 25, x1, y0)))
        if above:
            tip = min(above, key=lambda p: p[1])
            return tip[0], tip[1] - 10
        return None

    def greyed(self):
        """The farm turned grey for a hint: no colour at the statistics bar's places."""
        r, g, b = self.at(20, 20)
        return r == g == b

    def screen(self):
        """Which screen the frame shows, by a few places that only it paints so."""
        if self.at(310, 283) == (255, 246, 224) and self.at(210, 350) == BUTTON:
            return "name box"
        if self.at(20, 590) == BAR and self.at(10, 200) == SKY:
            return "main menu"
        if self.at(5, 5) == PAPER and self.at(5, 590) == PAPER:
            return "comics"
        if self.at(5, 5) == BAR and self.at(10, 300) == ARROW:
            return "map"
        # (The text box at two places: the pointer may lie on one.)
        if like(self.at(70, 300), BUTTON) and like(self.at(620, 120), SCROLL) and (
                like(self.at(100, 420), (255, 246, 224)) or like(self.at(650, 420), (255, 246, 224))):
            return "level up"
        if self.greyed() and self.at(208, 300) == BUTTON and self.at(590, 300) == BUTTON:
            return "day end"
        if self.at(230, 140) == SCROLL and self.at(20, 20) == BAR_DIMMED:
            return "dialogue"
        # (The orders' panel at both ends: a flower of the basket may lie anywhere in it.)
        if self.at(5, 5) == BAR and self.at(10, 300) == BASKET_FLOOR and self.at(30, 200) == BUTTON and \
                self.at(770, 200) == BUTTON:
            return "bouquets"
        if self.at(5, 5) == BAR_DIMMED and self.at(10, 300) == (99, 67, 39):
            return "bouquets"  # under a hint
        if self.at(230, 190) == BAR and self.at(300, 250) == BAR and self.at(570, 250) == BAR:
            return "water"
        if self.at(300, 250) == BAR and self.at(570, 250) == BAR and self.count(TITLE, (222, 200, 578, 300)) > 5:
            return "message"
        if self.at(20, 20) == BAR:
            if self.at(40, 499) == BUTTON:
                return "town"
            if self.at(40, 564) == BUTTON:
                return "farm shop"
            if self.at(740, 57) == BAR:
                return "farm"
        if self.greyed() and self.at(740, 57) != (0, 0, 0):
            return "farm hint"
        return "other"


class Window:
    """The program's window on the X server: looked at and clicked in its own coordinates."""

    def __init__(self, x11, shots):
        self.x11 = x11
        self.display = x11.open_display()
        self.shots = shots
        self.shot_count = 0
        self.ox = self.oy = 0
        self.seen = set()

    def find_window(self, limit=120):
        deadline = time.time() + limit
        while time.time() < deadline:
            rect = self.x11.window_rect(self.display, "Harvora")
            if rect is not None and rect[2] >= 800:
                self.ox, self.oy = rect[0], rect[1]
                return True
            time.sleep(0.2)
        return False

    def frame(self):
        # The window may still move after it shows (the program centres it): where it is now.
        rect = self.x11.window_rect(self.display, "Harvora")
        if rect is not None:
            self.ox, self.oy = rect[0], rect[1]
        return Frame(self.x11.capture(self.display, (self.ox, self.oy, 800, 600)))

    def move(self, x, y):
        self.x11.move(self.display, self.ox + x, self.oy + y)

    def click(self, x, y):
        # The pointer rests on the place a moment first, as a hand does: some controls act only
        # on what the pointer showed before the click.
        self.move(x, y)
        time.sleep(0.25)
        self.x11.click(self.display, self.ox + x, self.oy + y)

    def hold(self, at):
        """The left button pressed at the place, the pointer resting there a moment first."""
        self.move(*at)
        time.sleep(0.25)
        self.x11.button(self.display, True)
        time.sleep(0.15)

    def carry(self, start, end, steps=8):
        """The pointer moved from start to end in steps a hand's pace apart (a button held)."""
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.05)
        time.sleep(0.2)

    def let_go(self):
        self.x11.button(self.display, False)

    def key(self, name):
        self.x11.key(self.display, name)

    def type(self, text):
        self.x11.type_text(self.display, text)

    def shot(self, name, once=True):
        """A picture of the window into the shots folder (once a name, unless asked again)."""
        if not self.shots or (once and name in self.seen):
            return
        self.seen.add(name)
        self.shot_count += 1
        self.x11.save_png(os.path.join(self.shots, f"{self.shot_count:02d}-{name}.png"),
                          *self.x11.capture(self.display, (self.ox, self.oy, 800, 600)))

    def wait(self, what, test, limit=60):
        """Reads the window until test(frame) holds; its result. Stuck after `limit` seconds."""
        deadline = time.time() + limit
        while True:
            frame = self.frame()
            result = test(frame)
            if result:
                return result
            if time.time() > deadline:
                raise Stuck(f"waited {limit} s for {what}")
            time.sleep(0.2)

    def settle(self, limit=10):
        """Waits until the window holds still (a screen fading in has come), at most `limit` s."""
        deadline = time.time() + limit
        before = self.frame().crc(WHOLE)
        while time.time() < deadline:
            time.sleep(0.3)
            now = self.frame().crc(WHOLE)
            if now == before:
                return
            before = now

    def until(self, what, act, test, tries=6, each=5):
        """Acts, then reads the window until test(frame) holds; acts again when it does not
        within `each` seconds (a screen still coming ignores input)."""
        for _ in range(tries):
            act()
            try:
                return self.wait(what, test, each)
            except Stuck:
                pass
        raise Stuck(f"{what}: {tries} tries did not take")


def on(screen):
    """A test of frames: the frame when it shows the screen."""
    return lambda frame: frame if frame.screen() == screen else None


def answer_balloon(w, frame, balloon):
    """A hint's balloon answered: by its "Got it", or, for a hint that waits for its act (gather
    the flower, water the plant), by a click where its tail points, the pointer shown there
    first (the can pours only where it was shown)."""
    button = frame.got_it(balloon)
    if button is not None:
        w.click(*button)
        return
    spot = frame.pointed_at(balloon)
    if spot is not None:
        w.move(*spot)
        time.sleep(0.4)
        w.click(*spot)


def balloon_gone(balloon):
    return lambda frame: frame.balloon() != balloon


def the_front(w):
    """From the first start's name box to Meadowbrook's farm shop, as a new player goes."""
    w.wait("the name box", on("name box"), 180)
    w.shot("name-box")
    # The keys go to the window under the pointer.
    def name():
        w.move(400, 283)
        time.sleep(0.3)
        w.type("ann")
    w.until("the name typed", name, lambda f: f.text_lines((310, 270, 495, 300)), tries=3)
    w.until("the name box's Return", lambda: w.key("Return"), on("main menu"))
    w.shot("main-menu")
    w.until("the main menu's Adventure", lambda: w.click(400, 217), on("comics"))
    w.shot("comics")
    w.until("the comics' Continue", lambda: w.click(400, 549), on("map"))
    w.shot("map")
    w.until("Meadowbrook on the map", lambda: w.click(183, 456), lambda f: f.screen() in ("town", "other"))
    w.shot("town")
    # The town's hint, then the farmer, shown large, then talked to.
    talked = False
    deadline = time.time() + 120
    while not talked:
        if time.time() > deadline:
            raise Stuck("the farmer's talk did not come")
        frame = w.frame()
        balloon = frame.balloon()
        screen = frame.screen()
        if screen == "dialogue":
            w.shot("dialogue")
            talked = talk(w)
        elif balloon is not None and frame.got_it(balloon) is not None:
            w.shot("town-hint")
            w.until("the town's hint", lambda: answer_balloon(w, frame, balloon), balloon_gone(balloon), tries=3, each=3)
        elif screen == "town" and frame.at(400, 200) == HAT:
            w.shot("farmer")
            w.until("the farmer shown large", lambda: w.click(400, 336), on("dialogue"), tries=3, each=4)
        elif screen == "town":
            w.until("the farmer", lambda: w.click(165, 376), lambda f: f.at(400, 200) == HAT, tries=3, each=4)
        else:
            time.sleep(0.3)
    w.shot("town-after-talk")
    # "To the farm", once it is enabled (its text dark).
    w.wait("To the farm enabled", lambda f: f.screen() == "town" and sum(f.at(660, 499)) < 200, 30)
    w.until("To the farm", lambda: w.click(695, 499), on("farm shop"))
    w.shot("farm-shop")


# The text of a dialogue's page.
PAGE = (360, 165, 598, 250)


def talk(w, choose_first=True):
    """A dialogue read to its end: the page arrow while it shows, then the first answer. A
    holder with several tasks first shows their list: its first line (or, with choose_first
    false, its last, "Back")."""
    for _ in range(30):
        # The pointer off the answers (over a line it makes the line too tall to read as one).
        w.move(480, 300)
        time.sleep(0.2)
        frame = w.frame()
        if frame.screen() != "dialogue":
            w.settle()
            frame = w.frame()
            if frame.screen() != "dialogue":
                return True
        if frame.count(ARROW, (575, 326, 596, 347)) > 30:
            before = frame.crc(PAGE)
            w.until("the next page", lambda: w.click(585, 336),
                    lambda f: f.screen() != "dialogue" or f.crc(PAGE) != before, tries=3, each=3)
            # The pointer off the arrow, which it would hide on the next page.
            w.move(480, 300)
            continue
        # (Inside the scroll's borders; the pointer is taller than a line.)
        answers = [line for line in frame.text_lines((362, 380, 586, 438)) if line[3] - line[1] <= 20]
        tasks = frame.text_lines((215, 240, 585, 345))
        # A list of tasks has no page text beside the portrait, only its centred lines.
        listed = len(tasks) >= 2 and not frame.text_lines((360, 165, 585, 250))
        if listed:
            answers = []
        if answers:
            first = answers[0]
        else:
            if not listed:
                time.sleep(0.5)
                continue
            w.shot("tasks")
            first = tasks[0] if choose_first else tasks[-1]
            choose_first = False
        # Lines close together read as one: its first row is the first line.
        at = ((first[0] + first[2]) // 2, min((first[1] + first[3]) // 2, first[1] + 7))
        before = frame.crc(WHOLE)
        w.until("the answer", lambda: w.click(*at),
                lambda f: f.crc(WHOLE) != before, tries=3, each=4)
        time.sleep(1)
    raise Stuck("the dialogue did not end")


def buy_a_plant(w):
    """The farm shop's "Buy" under an empty ridge, and the first plant of the box it opens (the
    farm's own kind: Meadowbrook's camomile, Bluebell Hollow's bluebell, Windmill Hill's
    sunflower)."""
    frame = w.wait("the farm shop", on("farm shop"), 30)
    buy = frame.box(BUY, (160, 230, 580, 262))
    if buy is None:
        raise Stuck("the farm shop shows no Buy")
    at = ((buy[0] + buy[2]) // 2, (buy[1] + buy[3]) // 2)
    # The box opens above the ridge whose "Buy" was clicked (the ridges, of its colour, lie
    # below the area).
    above = (at[0] - 150, 60, at[0] + 150, 180)
    choice = w.until("the Buy", lambda: w.click(*at), lambda f: f.box(CHOICE, above), tries=4, each=3)
    w.shot("plant-choice")
    # Each kind's picture about 85 pixels wide, the first beside the box's left edge.
    picture = (choice[0] + 48, choice[1] + (choice[3] - choice[1]) * 35 // 100)
    w.until("the plant", lambda: w.click(*picture), lambda f: f.box(CHOICE, above) is None,
            tries=4, each=3)
    w.shot("plant-bought")


def start_the_day(w):
    """The farm shop's "Start the day", its hint answered first; done when the shop has gone."""
    deadline = time.time() + 120
    while True:
        frame = w.frame()
        screen = frame.screen()
        if screen in ("farm", "farm hint"):
            return
        balloon = frame.balloon()
        answers = frame.text_lines((250, 395, 560, 425)) if screen == "dialogue" else []
        if balloon is not None and frame.got_it(balloon) is not None:
            w.until("the shop's hint", lambda: answer_balloon(w, frame, balloon), balloon_gone(balloon), tries=3, each=3)
        elif answers:
            # A warning before the day ("Start the day anyway?"): its "Yes".
            w.shot("start-warning")
            w.click(answers[0][0] + 15, (answers[0][1] + answers[0][3]) // 2)
            time.sleep(1)
        elif screen == "farm shop":
            try:
                w.until("Start the day", lambda: w.click(695, 519), lambda f: f.screen() != "farm shop", tries=1, each=4)
            except Stuck:
                pass
        else:
            w.shot("before-the-day")
        if time.time() > deadline:
            raise Stuck("the day did not start")
        time.sleep(0.3)


WHOLE = (0, 0, 800, 600)
# The camomiles' ridges on Meadowbrook's farm (their middles, window coordinates).
RIDGES = ((290, 205), (410, 205), (530, 205))


def work_the_day(w, day, keys=False):
    """A farm day played to its end: its hints answered, snails and caterpillars hit, thirsty
    plants watered, open flowers gathered (with `keys`, what the butterflies drop searched for);
    done when the day's end shows."""
    deadline = time.time() + 300
    w.shot(f"day-{day}")
    hunt = KeyHunt(keys)
    while time.time() < deadline:
        frame = w.frame()
        screen = frame.screen()
        balloon = frame.balloon()
        # A hint that holds the farm (turned grey) or asks for its "Got it" is answered; one
        # that only tells stays while the work goes on.
        if balloon is not None and (screen == "farm hint" or frame.got_it(balloon) is not None):
            w.shot(f"day-{day}-hint-{frame.crc(balloon)}")
            answer_balloon(w, frame, balloon)
            time.sleep(0.8)
            continue
        if screen == "farm":
            if not work(w, frame, hunt):
                time.sleep(0.2)
            continue
        if screen == "level up":
            # The panel comes with a skill chosen; its "Learn" learns it.
            w.shot(f"day-{day}-level-up")
            w.until("the level's Learn", lambda: w.click(400, 483), lambda f: f.screen() != "level up", tries=4, each=3)
            continue
        if screen == "day end":
            return frame
        if screen == "farm hint":
            time.sleep(0.2)
            continue
        # Another screen, or one fading in or out: what it is once it holds still.
        time.sleep(1)
        if w.frame().crc(WHOLE) == frame.crc(WHOLE):
            return frame
    raise Stuck(f"day {day} did not end")


def work(w, frame, hunt):
    """One act on the farm, the most urgent first; whether there was one."""
    if hunt.search(w, frame):
        return True
    shells = frame.blobs(HAT, (0, 66, 800, 600))
    snails = [b for b in shells if b.size >= 120]
    if snails:
        w.click(*snails[0].centre)
        return True
    for head in caterpillars(frame):
        w.click(*head)
        return True
    seen = butterflies(frame)
    hunt.watch(seen)
    for butterfly in seen:
        print(f"hunt: {time.strftime('%X')} butterfly at {butterfly}", file=sys.stderr, flush=True)
        # At once, without the hand's rest: a butterfly flies its own length in a quarter second.
        w.x11.click(w.display, w.ox + butterfly[0], w.oy + butterfly[1])
        hunt.hit(butterfly)
        return True
    for x, y in RIDGES:
        if frame.count(CAN, (x - 40, y - 25, x + 40, y + 25)) > 30:
            w.move(x, y)
            time.sleep(0.3)
            w.click(x, y)
            return True
    flowers = [b for b in shells if 15 <= b.size < 120 and b.centre[1] < 200]
    # Sunflowers' heads (and golden camomiles) over the ridges.
    flowers += [b for b in frame.blobs(SUN, (200, 66, 620, 215)) if b.size >= 40]
    if flowers:
        w.click(*flowers[0].centre)
        return True
    return False


def caterpillars(frame):
    """The heads of the caterpillars on the field: a small dark green disc with white eyes."""
    found = []
    for head in frame.blobs(HEAD, (0, 66, 800, 560)):
        x0, y0, x1, y1 = head.box
        if 30 <= head.size <= 120 and x1 - x0 <= 16 and y1 - y0 <= 16 and \
                frame.count(BALLOON, (x0 - 2, y0 - 2, x1 + 2, y1 + 2)) >= 1:
            found.append(head.centre)
    return found


def butterflies(frame):
    """The middles of the butterflies on the field: red hind-wings with blue fore-wings beside
    them (an apple has none)."""
    found = []
    for wing in frame.blobs(HIND_WING, (0, 66, 800, 600), reach=6):
        x0, y0, x1, y1 = wing.box
        if wing.size >= 12 and frame.count(WING, (x0 - 12, y0 - 12, x1 + 12, y1 + 12)) >= 20:
            found.append(wing.centre)
    return found


# The "1 of 3 found, 2 left" a picked-up key shows where it lay: red, the last one green (bright,
# unlike the butterflies' and apples' red; the letters' edges blend with the grass).
FOUND_TEXT = (re.compile(b"(?=[\x00-\x50][\x00-\x50][\xf0-\xff])"), re.compile(b"(?=[\x00-\x50][\xf0-\xff][\x00-\x50])"))
# The farm's walking grid, in the field's pixels: what a bug drops lands on one of its points,
# at most three points across and down from where the bug died, and is picked up by a click
# less than 20 pixels from it (the field draws no picture of it: the pointer finds it).
CELL = (25, 15)
DROP_REACH = 3


def found_text(frame, area):
    """The pixels of the found key's text in the area."""
    x0, y0, x1, y1 = frame.clip(area)
    count = 0
    for y in range(y0, y1):
        start = y * frame.pitch + x0 * 4
        for pattern in FOUND_TEXT:
            count += sum(1 for m in pattern.finditer(frame.data, start, start + (x1 - x0) * 4)
                         if (m.start() - start) % 4 == 0)
    return count


def sweep_points(x, y):
    """Clicks that cover every grid point a drop near (x, y) may lie on: each click between two
    columns reaches both and the rows one above and below."""
    column, row = int(x / CELL[0] + 0.5), int(y / CELL[1] + 0.5)
    reach = DROP_REACH + 1
    points = []
    for dr in range(-reach + 1, reach + 1, 3):
        for dc in range(-reach, reach + 1, 2):
            px = int((column + dc + 0.5) * CELL[0])
            py = (row + dr) * CELL[1]
            if 0 <= px < 800 and 70 <= py < 600:
                points.append((px, py))
    points.sort(key=lambda p: (p[0] - x) ** 2 + (p[1] - y) ** 2)
    return points


class KeyHunt:
    """The beekeeper's keys: a butterfly dies where it was hit (or where the helper got it, seen
    as a butterfly gone from one look to the next), and what it dropped is searched for there by
    clicks, until the game's own counter shows it picked up."""

    def __init__(self, active):
        self.active = active
        self.places = []      # where to search, newest first
        self.last_seen = []   # the butterflies of the last look
        self.last_look = 0.0
        self.found = 0

    def hit(self, at):
        if not self.active:
            return
        # The same butterfly clicked again (missed before): one place, the newest.
        self.places = [p for p in self.places if abs(p[0][0] - at[0]) >= 40 or abs(p[0][1] - at[1]) >= 40]
        self.places.insert(0, (at, time.time()))

    def watch(self, seen):
        if not self.active:
            return
        # (Looks far apart, across a hint, tell nothing: the butterflies flew on meanwhile.)
        recent = time.time() - self.last_look < 1.0
        self.last_look = time.time()
        for old in self.last_seen if recent else []:
            if not any(abs(old[0] - x) < 60 and abs(old[1] - y) < 60 for x, y in seen):
                if not any(abs(old[0] - p[0]) < 30 and abs(old[1] - p[1]) < 30 for p, _ in self.places):
                    self.places.append((old, time.time()))
        self.last_seen = seen

    def search(self, w, frame):
        """A search of the oldest place a butterfly vanished from, once it is gone for good."""
        while self.places:
            (x, y), when = self.places[0]
            if any(abs(x - bx) < 40 and abs(y - by) < 40 for bx, by in butterflies(frame)):
                if time.time() - when > 3:
                    self.places.pop(0)  # still flying: it was missed
                    continue
                return False
            if time.time() - when < 0.6:
                return False  # the drop still falling
            self.places.pop(0)
            area = (x - 140, y - 100, x + 140, y + 100)
            before = found_text(frame, area)
            print(f"hunt: {time.strftime('%X')} sweep at {x},{y} (text {before})", file=sys.stderr, flush=True)
            for point in sweep_points(x, y):
                w.x11.click(w.display, w.ox + point[0], w.oy + point[1])
                time.sleep(0.05)
                now = found_text(w.frame(), area)
                if now > before + 8:
                    self.found += 1
                    print(f"hunt: found at {point} (text {now})", file=sys.stderr, flush=True)
                    w.shot(f"key-{self.found}-at-{x}-{y}")
                    break
            w.shot(f"sweep-{x}-{y}", once=False)
            w.move(400, 560)
            return True
        return False


def leave_through_the_menus(w, program):
    """Escape for the game menu, its "Main menu", and the main menu's "Exit": the game is saved
    on the way and the program ends."""
    w.until("the game menu", lambda: w.key("Escape"), lambda f: f.screen() not in ("town", "farm shop", "map"),
            tries=4, each=3)
    w.settle()
    w.shot("game-menu")
    w.until("the game menu's Main menu", lambda: w.click(*GAME_MENU_EXIT), on("main menu"), tries=4, each=6)
    w.shot("main-menu-again")
    w.until("the main menu's Exit", lambda: w.click(*MAIN_MENU_EXIT), lambda f: program.poll() is not None,
            tries=4, each=6)


# Buttons of the menus (window coordinates).
GAME_MENU_EXIT = (400, 349)   # "Main menu"
MAIN_MENU_EXIT = (400, 397)   # "Exit"


# The bouquets screen: the basket of the player's flowers, the orders' row, its "Back".
BASKET = (325, 290, 585, 472)
ORDERS = (24, 58, 776, 218)
BOUQUETS_BACK = (700, 560)


def inside(area, point):
    x0, y0, x1, y1 = area
    return x0 <= point[0] < x1 and y0 <= point[1] < y1


def nearest(points, to):
    return min(points, key=lambda p: (p[0] - to[0]) ** 2 + (p[1] - to[1]) ** 2)


def tail_end(frame, balloon):
    """Where the balloon's tail ends: it hangs 20 pixels in from one side of the box, above or
    below it; the last row of the balloon's colour reached from the box without a gap in a
    narrow band there (a white flower beside the tail is not taken for it)."""
    x0, y0, x1, y1 = balloon
    best = None
    for middle in (x1 - 20, x0 + 20):
        for step, start in ((1, y1), (-1, y0 - 1)):
            y, found = start, None
            while 0 <= y < frame.height and abs(y - start) < 45:
                xs = [x for x, _ in frame.points(BALLOON, (middle - 6, y, middle + 7, y + 1))]
                if not xs:
                    break
                found = (sum(xs) // len(xs), y)
                y += step
            if found is not None and (best is None or abs(found[1] - start) > best[0]):
                best = (abs(found[1] - start), found)
    return best[1] if best is not None and best[0] >= 8 else None


def tie_the_tutorial_bouquet(w):
    """On the bouquets screen of the first visit: its hints answered one after another; then,
    while the balloon points at a flower of the basket (the one camomile that can be taken), that
    flower pressed and carried a little, and, once the balloon points at the place of the order
    it goes into, carried there and let go; until no balloon points into the basket. Then
    "Back"."""
    deadline = time.time() + 120
    while time.time() < deadline:
        frame = w.wait("the bouquets", on("bouquets"), 20)
        balloon = frame.balloon()
        if balloon is None:
            break
        w.shot(f"bouquets-balloon-{frame.crc(balloon)}")
        if frame.got_it(balloon) is not None:
            w.until("the bouquets' hint", lambda: answer_balloon(w, frame, balloon), balloon_gone(balloon),
                    tries=3, each=3)
            continue
        end = tail_end(frame, balloon)
        # (A camomile on the basket's edge lies partly outside it, and the tail may run on
        # into its white petals.)
        if end is None or not inside((BASKET[0] - 20, BASKET[1] - 20, BASKET[2] + 20, BASKET[3] + 20), end):
            break
        # The tail ends on the camomile's heart, which it partly hides.
        hearts = [b.centre for b in frame.blobs(HAT, (BASKET[0], BASKET[1] - 16, BASKET[2], BASKET[3])) if b.size >= 4]
        flower = nearest(hearts, end) if hearts else end
        if (flower[0] - end[0]) ** 2 + (flower[1] - end[1]) ** 2 > 25 ** 2:
            flower = end
        before = frame.crc(BASKET)
        w.hold(flower)
        w.carry(flower, (flower[0], flower[1] - 12), steps=2)
        try:
            carried = w.wait("the balloon at the order's place",
                             lambda f: f if (f.balloon() is not None and tail_end(f, f.balloon()) is not None and
                                             inside(ORDERS, tail_end(f, f.balloon()))) else None, 5)
        except Stuck:
            # Not taken: the flower lies where it was.
            w.let_go()
            time.sleep(0.8)
            continue
        slot = tail_end(carried, carried.balloon())
        w.carry((flower[0], flower[1] - 12), slot)
        w.let_go()
        try:
            w.wait("the flower tied", lambda f: f.screen() != "bouquets" or f.crc(BASKET) != before, 5)
        except Stuck:
            pass
        time.sleep(0.8)
    w.shot("bouquets-tied")
    w.until("the bouquets' Back", lambda: w.click(*BOUQUETS_BACK), on("farm shop"), tries=4, each=4)


# The bouquets screen's flower shop: "Sell all" of its first row.
SELL_ALL = (58, 579)


def sell_all(w):
    """On the bouquets screen: the flowers sold by the flower shop's "Sell all" (the money the
    mayor asks for), then "Back"."""
    answer_hints(w)
    frame = w.wait("the bouquets", on("bouquets"), 10)
    w.shot(f"bouquets")
    before = frame.crc(BASKET)
    try:
        w.until("Sell all", lambda: w.click(*SELL_ALL), lambda f: f.crc(BASKET) != before, tries=2, each=3)
    except Stuck:
        pass  # nothing to sell
    w.shot("bouquets-sold")
    w.until("the bouquets' Back", lambda: w.click(*BOUQUETS_BACK), on("farm shop"), tries=4, each=4)


# The farm shop's first barrel and box, and the water popup's buttons (window coordinates).
SHOP_BARREL = (60, 250)
SHOP_BOXES = (662, 260)
WATER_FILL_UP = (377, 369)
WATER_DONE = (503, 369)


def buy_water(w):
    """The barrel pointed at and clicked; in the popup it opens, "Fill up" and "Done". With the
    barrels full (or no water on sale) the click opens nothing, and there is nothing to buy."""
    def open_it():
        w.move(*SHOP_BARREL)
        time.sleep(0.4)
        w.click(*SHOP_BARREL)
    try:
        frame = w.until("the barrel", open_it, lambda f: f if f.screen() == "water" else None, tries=2, each=3)
    except Stuck:
        w.shot("water-full")
        return
    w.shot("water")
    w.click(*WATER_FILL_UP)
    time.sleep(0.8)
    w.until("the water's Done", lambda: w.click(*WATER_DONE), on("farm shop"), tries=4, each=3)


def answer_hints(w, limit=8):
    """The balloons with a "Got it" on the screen answered, one after another."""
    for _ in range(limit):
        frame = w.frame()
        balloon = frame.balloon()
        if balloon is None or frame.got_it(balloon) is None:
            return
        w.until("a hint", lambda: answer_balloon(w, frame, balloon), balloon_gone(balloon), tries=3, each=3)


def in_the_shop(w, day, sell=True, plants=1):
    """The farm shop before a day after the first: its hints answered; the boxes opened for the
    bouquets screen, where on the first visit the bouquet the tutorial asks for is tied and
    sold, and later every flower sold (unless the flowers are kept for a task); water bought;
    a plant for an empty ridge, up to `plants` of them."""
    w.wait("the farm shop", in_the_farm_shop, 30)
    w.settle()
    answer_hints(w)

    def shop_without_hints(frame):
        # A hint that came over the shop after the first answers is answered too.
        if frame.screen() == "farm shop":
            return True
        if frame.balloon() is not None:
            answer_hints(w)
        return False
    w.wait("the farm shop", shop_without_hints, 30)
    w.shot(f"shop-day-{day}")
    def open_the_boxes():
        w.move(*SHOP_BOXES)
        time.sleep(0.4)
        w.click(*SHOP_BOXES)
    if sell:
        w.until("the boxes", open_the_boxes, on("bouquets"), tries=4, each=4)
        w.settle()
        if day == 2:
            tie_the_tutorial_bouquet(w)
        else:
            sell_all(w)
        w.settle()
        answer_hints(w)
    buy_water(w)
    answer_hints(w)
    for _ in range(plants):
        # (The next ridge's "Buy" comes once the box of plants has gone.)
        w.settle()
        if w.frame().box(BUY, (160, 230, 580, 262)) is None:
            break
        buy_a_plant(w)
        answer_hints(w)


# Where a townsman shown large stands in the town (window coordinates).
LARGE = (400, 336)
LARGE_FIGURE = (340, 180, 460, 420)


def in_town(w, day, town=1, to_farm=True, back=True):
    """The town after a day: whoever is shown large talked to, each once (his first answer: what
    he asked for is handed over once the player has it), then "To the farm" (unless not asked).
    Whether a task done opened a new town (the map showed it; with `back`, back to this town
    from there)."""
    w.wait("the town", on("town"), 30)
    seen = set()
    for talked in range(3):
        w.settle()
        answer_hints(w)
        frame = w.frame()
        # The same townsman again: he has nothing more today.
        look = frame.crc(LARGE_FIGURE)
        if frame.screen() != "town" or look in seen:
            break
        seen.add(look)
        try:
            w.until("someone shown large", lambda: w.click(*LARGE), on("dialogue"), tries=1, each=4)
        except Stuck:
            break
        w.shot(f"town-day-{day}-talk-{talked}")
        talk(w)
        w.shot(f"town-day-{day}-talked-{talked}")
    opened = w.frame().screen() == "map"
    if opened and back:
        # The map shows the new town; the road goes on from this one.
        w.shot(f"map-day-{day}")
        w.until("the town on the map", lambda: w.click(*TOWNS[town]), on("town"), tries=4, each=6)
        w.settle()
        answer_hints(w)
    if to_farm:
        w.wait("To the farm enabled", lambda f: f.screen() == "town" and sum(f.at(660, 499)) < 200, 30)
        w.until("To the farm", lambda: w.click(695, 499), in_the_farm_shop)
    return opened


# The towns' places on the map (window coordinates), by their number.
TOWNS = {1: (183, 456), 2: (170, 170), 3: (650, 345), 4: (700, 95)}
# The town's "To the map".
TO_THE_MAP = (105, 499)


def resume(w):
    """From the main menu of a profile with a saved game: "Adventure", its question answered by
    "Continue"."""
    w.wait("the main menu", on("main menu"), 180)
    w.until("the main menu's Adventure", lambda: w.click(400, 217), lambda f: f.screen() != "main menu")
    w.settle()
    w.shot("saved-game")
    w.until("the saved game's Continue", lambda: w.click(400, 401), lambda f: f.screen() in ("town", "map", "farm shop"))


def to_town(w, town):
    """From a town or its farm shop by the map to the town of the number."""
    frame = w.frame()
    if frame.screen() == "farm shop":
        w.until("the shop's To the town", lambda: w.click(105, 564), on("town"), tries=4, each=6)
    if w.frame().screen() == "town":
        w.settle()
        answer_hints(w)
        w.until("To the map", lambda: w.click(*TO_THE_MAP), on("map"), tries=4, each=6)
    w.settle()
    w.shot(f"map-to-{town}")
    w.until(f"town {town} on the map", lambda: w.click(*TOWNS[town]), on("town"), tries=4, each=6)
    w.settle()
    w.shot(f"town-{town}")


def one_farm_day(w, day, keys=False):
    """From the farm shop through the day and out of its end, with a screenshot of each (with
    `keys`, what the butterflies drop searched for)."""
    start_the_day(w)
    work_the_day(w, day, keys)
    w.shot(f"day-{day}-end")
    leave_the_day(w, day)
    w.shot(f"after-day-{day}")


def to_the_farm(w):
    """The town's "To the farm", once it is enabled (its text dark)."""
    w.wait("To the farm enabled", lambda f: f.screen() == "town" and sum(f.at(660, 499)) < 200, 30)
    w.until("To the farm", lambda: w.click(695, 499), in_the_farm_shop)


def back_to_town(w):
    """From the farm shop (or the town) to the town."""
    w.settle()
    if w.frame().screen() != "town":
        answer_hints(w)
        w.until("the shop's To the town", lambda: w.click(105, 564), on("town"), tries=4, each=6)


def farm_days(w, town, day, task, keys=False, sell=True, plants=1, most=4):
    """Days on the town's farm, each after whoever in the town can be answered, until a talk
    ends the stretch: the town leaves for the map (the task done opened a new town, or won the
    game). The next day's number; at most `most` days, the town visited after each."""
    for played in range(most + 1):
        in_town(w, day, town, to_farm=False, back=False)
        if w.frame().screen() != "town":
            return day
        if played == most:
            break
        to_the_farm(w)
        in_the_shop(w, day, sell, plants)
        one_farm_day(w, day, keys)
        day += 1
        back_to_town(w)
    raise Stuck(f"{task} not done in {most} days")


def play_on(w, stretches, opened=True):
    """The road after Meadowbrook's first days, stretch by stretch, each by the map to its town
    and its farm days until its task is done (Meadowbrook's days go on first while its task has
    not opened the next town)."""
    day = FIXTURE_DAYS + 1
    for stretch in stretches.split(","):
        if stretch == "resume":
            resume(w)
            continue
        if stretch == "bluebell":
            if not opened:
                # (The days' takings vary a little from play to play.)
                day = farm_days(w, 1, day, "the mayor's coins", most=3)
            # The beekeeper's keys: the butterflies hunted for what they drop.
            to_town(w, 2)
            # (A butterfly missed, or its key not found, costs a day: three days at the least.)
            day = farm_days(w, 2, day, "the beekeeper's keys", keys=True, most=6)
        elif stretch == "windmill":
            # The miller's sunflowers, on every ridge and kept from day to day (not sold).
            to_town(w, 3)
            day = farm_days(w, 3, day, "the miller's sunflowers", sell=False, plants=3)
        elif stretch == "rose":
            # The gardener's challenge two days after his welcome (the helper alone on the
            # farm for a day), and his verdict the day after: the win.
            to_town(w, 4)
            day = farm_days(w, 4, day, "the gardener's challenge", plants=3, most=5)
            the_end(w)
        else:
            raise Stuck(f"no stretch {stretch}")


# The high scores' "OK" (window coordinates).
SCORES_OK = (400, 498)


def the_end(w):
    """After the last task the town leaves for the map, which shows the high scores with the
    player's row (their "OK") and then its closing message (a scroll with its "OK" where a
    dialogue's answers stand); done on the map."""
    scores = False
    deadline = time.time() + 90
    while time.time() < deadline:
        w.settle()
        frame = w.frame()
        screen = frame.screen()
        if screen == "map" and scores:
            w.shot("the-end")
            return
        if like(frame.at(230, 140), SCROLL):
            # (The map is dimmed under it otherwise than a town under a dialogue.)
            w.shot("end-message")
            w.move(480, 300)
            time.sleep(0.2)
            frame = w.frame()
            lines = [line for line in frame.text_lines((362, 380, 586, 438)) if line[3] - line[1] <= 20]
            if lines:
                ok = ((lines[-1][0] + lines[-1][2]) // 2, (lines[-1][1] + lines[-1][3]) // 2)
                before = frame.crc(WHOLE)
                w.until("the message's OK", lambda: w.click(*ok), lambda f: f.crc(WHOLE) != before, tries=4, each=4)
            scores = True
        elif screen not in ("map", "town") and not scores:
            w.shot("high-scores")
            before = frame.crc(WHOLE)
            w.until("the high scores' OK", lambda: w.click(*SCORES_OK), lambda f: f.crc(WHOLE) != before,
                    tries=4, each=4)
            scores = True
        else:
            time.sleep(0.5)
    raise Stuck("the end's screens did not lead back to the map")


def in_the_farm_shop(frame):
    """The farm shop, or a hint over it (the shop dimmed or turned grey)."""
    screen = frame.screen()
    return screen == "farm shop" or (screen not in ("level up", "day end") and (
        frame.greyed() or frame.at(20, 20) == BAR_DIMMED) and frame.balloon() is not None)


def leave_the_day(w, day):
    """The day's end panel's "Back to town" (its last line), a level reached at the end learned
    on the way; done in the town or the farm shop."""
    deadline = time.time() + 60
    while time.time() < deadline:
        frame = w.frame()
        screen = frame.screen()
        if screen == "town" or in_the_farm_shop(frame):
            return
        if screen == "level up":
            w.shot(f"day-{day}-level-up")
            w.until("the level's Learn", lambda: w.click(400, 483), lambda f: f.screen() != "level up",
                    tries=4, each=3)
        elif screen == "day end":
            w.until("the day's Back to town", lambda: w.click(400, 372), lambda f: f.screen() != "day end",
                    tries=4, each=6)
        time.sleep(0.5)
    raise Stuck(f"the end of day {day} did not lead on")


def play(w, days):
    """From the first start through Meadowbrook's first days; whether a task done there opened
    a new town."""
    the_front(w)
    buy_a_plant(w)
    opened = False
    for day in range(1, days + 1):
        if day > 1:
            # The day's end leads to the town while someone there can be answered, else back
            # to the farm shop.
            if w.frame().screen() == "town":
                opened = in_town(w, day) or opened
            in_the_shop(w, day)
        one_farm_day(w, day)
    back_to_town(w)
    return opened


def start_xvfb(work):
    if shutil.which("Xvfb") is None:
        sys.exit("play_window: Xvfb is not installed (scripts/install-deps.sh installs it)")
    read, write = os.pipe()
    # No screen saver: a playback gives the display no input, and the game stops before a saver
    # would start.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                               "-s", "0"],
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
    if arguments.from_profile:
        # A profile kept by an earlier run (--save-profile): the run goes on from its save.
        shutil.copytree(arguments.from_profile, home, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("output.txt", "startup.txt", "run"))
    program = None
    try:
        os.environ["DISPLAY"] = display
        import x11_input
        program = start_program(arguments.game, home, ["-record", f"-demofile={arguments.demo}"], display)
        w = Window(x11_input, arguments.shots)
        if not w.find_window():
            raise Stuck("the program's window did not show")
        try:
            if arguments.from_profile:
                play_on(w, arguments.on)
            else:
                opened = play(w, arguments.days)
                if arguments.on:
                    play_on(w, arguments.on, opened)
            leave_through_the_menus(w, program)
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
        if arguments.save_profile:
            shutil.copytree(home, arguments.save_profile, dirs_exist_ok=True)
            print(f"the profile kept in {arguments.save_profile}")
        outcome = outcome_text(home)
        with open(arguments.outcome, "w", encoding="utf-8") as f:
            f.write(outcome)
        print(f"recorded {arguments.demo} ({os.path.getsize(arguments.demo)} bytes); outcome {arguments.outcome}")
        print(outcome, end="")
        if arguments.keep:
            return keep(arguments)
        return 0
    finally:
        if program is not None:
            program.terminate()
            program.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


def keep(arguments):
    """The recorded demo as the fixture, once its headless playback has left what the window's
    run left; the fixture's outcome written by its test."""
    if replay(arguments) != 0:
        print("play_window: not kept: the playback went another way than the window's run", file=sys.stderr)
        return 1
    shutil.copyfile(arguments.demo, FIXTURE + ".dmo")
    print(f"kept as {FIXTURE}.dmo ({os.path.getsize(FIXTURE + '.dmo')} bytes)")
    environment = dict(os.environ, HARVORA_UPDATE_GOLDEN="1")
    environment.pop("DISPLAY", None)
    test = subprocess.run(["ctest", "--test-dir", arguments.tests, "--output-on-failure", "-R",
                           "game_screens.window_play_demo"], env=environment)
    if test.returncode != 0:
        print(f"play_window: the fixture's test in {arguments.tests} failed; {FIXTURE}.txt is not renewed",
              file=sys.stderr)
        return 1
    print(f"its outcome written to {FIXTURE}.txt")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    default_game = os.path.join(ROOT, "build", "release", "game")
    rec = commands.add_parser("record", help="play through the window and record")
    rec.add_argument("--game", default=default_game, help="the game folder with the program")
    rec.add_argument("--demo", default=os.path.join(tempfile.gettempdir(), "window_play.dmo"))
    rec.add_argument("--outcome", default=os.path.join(tempfile.gettempdir(), "window_play.txt"))
    rec.add_argument("--shots", default="", help="a folder for a picture of every new screen")
    rec.add_argument("--days", type=int, default=FIXTURE_DAYS, help="the farm days played before the way out")
    rec.add_argument("--save-profile", default="", help="a folder to keep the user's data in after the run")
    rec.add_argument("--from-profile", default="",
                     help="start from a copy of the user's data a run kept (--save-profile): for working on a "
                          "later stretch of the road; such a run is no fixture")
    rec.add_argument("--on", default=FIXTURE_ON,
                     help="the stretches of the road after Meadowbrook's days, by name, comma-separated "
                          "(default and the fixture's: %(default)s); with --from-profile, 'resume' first")
    rec.add_argument("--keep", action="store_true", help="keep the demo as the fixture (see above)")
    rec.add_argument("--tests", default=os.path.join(ROOT, "build", "debug"),
                     help="the build tree whose test writes the kept fixture's outcome")
    rec.add_argument("--limit", type=float, default=1800, help="seconds the check's playback may take")
    rec.add_argument("--expect", action="append", default=[], help=argparse.SUPPRESS)
    rep = commands.add_parser("replay", help="play the demo back headless and check its outcome")
    rep.add_argument("--game", default=default_game, help="the game folder with the program")
    rep.add_argument("--demo", default=FIXTURE + ".dmo")
    rep.add_argument("--outcome", default=FIXTURE + ".txt")
    rep.add_argument("--limit", type=float, default=1800, help="seconds the playback may take")
    rep.add_argument("--expect", action="append", default=[], help="a file the playback must leave")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    arguments.demo = os.path.abspath(arguments.demo)
    if arguments.command == "record":
        arguments.tests = os.path.abspath(arguments.tests)
        if arguments.keep and arguments.from_profile:
            parser.error("--keep records the fixture from a new profile: not with --from-profile")
    if arguments.command == "record":
        return record(arguments)
    return replay(arguments)


if __name__ == "__main__":
    sys.exit(main())
