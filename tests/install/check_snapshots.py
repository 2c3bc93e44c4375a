# SPDX-License-Identifier: Zlib
"""What the examples' snapshots must show, worked out from the drawing each example makes.

    check_snapshots.py palette|sprites|colouring|score|keys|ticks DIR

Colours are palette levels (0-63) as a snapshot shows them: the 6 bits repeated into 8.
Prints what differs and exits 1 when a snapshot is not what it must be.
"""
import os
import sys
from collections import deque

from PIL import Image

WIDTH, HEIGHT = 640, 480


def widen(level):
    return (level << 2) | (level >> 4)


def rgb(levels):
    return tuple(widen(level) for level in levels)


def load(folder, name):
    image = Image.open(f"{folder}/{name}").convert("RGB")
    if image.size != (WIDTH, HEIGHT):
        raise SystemExit(f"{name}: {image.size[0]}x{image.size[1]}, not {WIDTH}x{HEIGHT}")
    return [list(row) for row in zip(*[iter(image.getdata())] * WIDTH)]


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def same_picture(self, name, got, want):
        differ = [(x, y) for y in range(HEIGHT) for x in range(WIDTH) if got[y][x] != want[y][x]]
        if differ:
            x, y = differ[0]
            self.failures.append(f"{name}: {len(differ)} pixels differ, the first at ({x}, {y}):"
                                 f" {got[y][x]}, not {want[y][x]}")


# Palette cycling: 64 bars of 10 columns. The top half shows the grey ramp rotated by some
# number of steps k (bar b in grey (b + k) mod 64); the bottom half the tone ramp, bar b in
# yellow of level min(63, 1.5 b).
def ramp_shift(checks, name, picture):
    k = picture[0][0][0] >> 2
    want = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            b = x // 10
            if y < 240:
                level = (b + k) % 64
                row.append(rgb((level, level, level)))
            else:
                tone = min(63, int(b * 1.5))
                row.append(rgb((tone, tone, 0)))
        want.append(row)
    checks.same_picture(name, picture, want)
    return k


def check_palette(folder, checks):
    shifts = {name: ramp_shift(checks, name, load(folder, f"{name}.png"))
              for name in ("forward1", "forward2", "back1", "back2")}
    # 100 ms are 7 frames: well under half the ramp, so the way it ran is plain.
    forward = (shifts["forward2"] - shifts["forward1"]) % 64
    back = (shifts["back2"] - shifts["back1"]) % 64
    checks.expect(1 <= forward < 32, f"before the click the ramp ran {forward} steps, not left")
    checks.expect(32 < back <= 63, f"after the click the ramp ran {back} steps, not right")


# Sprites: a checkerboard of 32-pixel tiles in two blues, 32 x 32 sprites held by the centre.
BLUES = (rgb((8, 16, 40)), rgb((12, 24, 48)))
BALL, BALL_EDGE, DIAMOND = rgb((56, 8, 8)), rgb((24, 0, 0)), rgb((60, 52, 8))


def board(x, y):
    return BLUES[(x // 32 + y // 32) % 2]


def box(cx, cy):
    return range(cx - 16, cx + 16), range(cy - 16, cy + 16)


# The sprite's pixels in the box around (cx, cy): what is not the board, by place in the box.
def sprite_at(picture, cx, cy):
    xs, ys = box(cx, cy)
    return {(x - xs[0], y - ys[0]): picture[y][x]
            for y in ys for x in xs if picture[y][x] != board(x, y)}


def board_with(picture, places):
    want = [[board(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    for cx, cy in places:
        xs, ys = box(cx, cy)
        for y in ys:
            for x in xs:
                want[y][x] = picture[y][x]
    return want


def check_sprites(folder, checks):
    ball = load(folder, "ball.png")
    moved = load(folder, "moved.png")
    stamped = load(folder, "stamped.png")
    # The ball at (200, 150), the board everywhere else.
    checks.same_picture("ball.png", ball, board_with(ball, [(200, 150)]))
    checks.expect(ball[150][200] == BALL, "ball.png: no ball at the pointer")
    checks.expect(BALL_EDGE in sprite_at(ball, 200, 150).values(), "ball.png: the ball has no edge")
    checks.expect(ball[134][184] == board(184, 134), "ball.png: the sprite's corner is not clear")
    # Moved on: its old place is the board again, and the same ball is at (400, 300).
    checks.same_picture("moved.png", moved, board_with(moved, [(400, 300)]))
    checks.expect(sprite_at(moved, 400, 300) == sprite_at(ball, 200, 150),
                  "moved.png: the ball at (400, 300) is not the one that was at (200, 150)")
    # Left there by the click; the diamond taken up after it passed over it and went on.
    checks.same_picture("stamped.png", stamped, board_with(stamped, [(400, 300), (100, 400)]))
    checks.expect(sprite_at(stamped, 400, 300) == sprite_at(moved, 400, 300),
                  "stamped.png: the ball left at (400, 300) is not whole")
    checks.expect(stamped[400][100] == DIAMOND, "stamped.png: no diamond at the pointer")


# Colouring: the page, filled area by area with Paint; a cross of four XOR arms at the pointer.
PAPER, INK, ROOF, SUN, STAR = (rgb(c) for c in
                               ((60, 60, 52), (0, 0, 0), (48, 8, 8), (63, 56, 0), (8, 24, 56)))
CRAYONS = [rgb(c) for c in ((8, 44, 8), (63, 32, 0))]
POINTER = (600, 460)


def cross(x, y):
    for d in range(2, 7):
        yield from ((x - d, y), (x + d, y), (x, y - d), (x, y + d))


# The cross over entry c shows entry 255 - c, the inverse colour: inverting it again is the page.
def toggle_cross(picture, at):
    for x, y in cross(*at):
        picture[y][x] = tuple(255 - v for v in picture[y][x])


# The 4-connected area of the seed's colour around it, in `colour`.
def flood(picture, seed, colour):
    old = picture[seed[1]][seed[0]]
    todo = deque([seed])
    while todo:
        x, y = todo.popleft()
        if 0 <= x < WIDTH and 0 <= y < HEIGHT and picture[y][x] == old:
            picture[y][x] = colour
            todo.extend(((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))


def painted(before, seed, colour):
    want = [row[:] for row in before]
    toggle_cross(want, POINTER)
    flood(want, seed, colour)
    toggle_cross(want, POINTER)
    return want


def check_colouring(folder, checks):
    page = load(folder, "page.png")
    for (x, y), colour, what in (
            ((190, 200), ROOF, "inside the roof"), ((480, 330), STAR, "the star's centre"),
            ((480, 250), STAR, "the star's top point"), ((520, 260), PAPER, "between two points"),
            ((520, 100), SUN, "the sun's centre"), ((520, 50), INK, "the sun's outline"),
            ((520, 45), PAPER, "above the sun"), ((150, 300), PAPER, "inside the walls"),
            ((80, 300), INK, "the left wall"), ((5, 420), INK, "the ground"),
            (POINTER, PAPER, "the pointer's own pixel")):
        checks.expect(page[y][x] == colour, f"page.png: {what} ({x}, {y}) is {page[y][x]}")
    for x, y in cross(*POINTER):
        checks.expect(page[y][x] == tuple(255 - v for v in PAPER),
                      f"page.png: ({x}, {y}) of the cross is {page[y][x]}")
    walls = load(folder, "walls.png")
    checks.same_picture("walls.png", walls, painted(page, (150, 300), CRAYONS[0]))
    sky = load(folder, "sky.png")
    checks.same_picture("sky.png", sky, painted(walls, (20, 20), CRAYONS[1]))


# The score line: bands of the standard palette's first hue ramp, 20 lines each, and the line
# written by teletype output in the top row of 8x16 cells: a written cell is white on black (a
# space all black), the cells past it still show the bands.
PALETTE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "dac",
                            "vga_default_palette.bin")
WHITE, BLACK = rgb((63, 63, 63)), rgb((0, 0, 0))


def bands():
    with open(PALETTE_FILE, "rb") as f:
        levels = f.read()
    entries = [32 + y // 20 for y in range(HEIGHT)]
    return [rgb(levels[3 * entry:3 * entry + 3]) for entry in entries]


def cell(picture, column):
    return [picture[y][x] for y in range(16) for x in range(column * 8, column * 8 + 8)]


def check_score_line(checks, name, picture, line):
    colours = bands()
    wrong = [(x, y) for y in range(16, HEIGHT) for x in range(WIDTH) if picture[y][x] != colours[y]]
    checks.expect(not wrong, f"{name}: {len(wrong)} pixels below the line are not the bands")
    for column in range(WIDTH // 8):
        drawn = set(cell(picture, column))
        if column >= len(line):
            want = {colours[0]}
        elif line[column] == " ":
            want = {BLACK}
        else:
            want = {BLACK, WHITE}
        checks.expect(drawn == want, f"{name}: cell {column} of the line holds {drawn}")


def check_score(folder, checks):
    first, later = "SCORE 00000  HITS 0", "SCORE 00020  HITS 2"
    score = load(folder, "score.png")
    scored = load(folder, "scored.png")
    check_score_line(checks, "score.png", score, first)
    check_score_line(checks, "scored.png", scored, later)
    for column, (a, b) in enumerate(zip(first, later)):
        same = cell(score, column) == cell(scored, column)
        checks.expect(same == (a == b), f"cell {column}: {a!r} then {b!r}, drawn the same: {same}")

# The BIOS keyboard and clock. The standard palette of a 256-colour mode set.
STANDARD = {name: rgb(levels) for name, levels in (
    ("black", (0, 0, 0)), ("blue", (0, 0, 42)), ("green", (0, 42, 0)), ("cyan", (0, 42, 42)),
    ("red", (42, 0, 0)), ("yellow", (63, 63, 21)), ("white", (63, 63, 63)))}


def filled(picture, xs, ys, colour):
    return all(picture[y][x] == colour for y in ys for x in xs)


# Press any key: a blue screen with a cyan title box, the prompt bar yellow or blue as it blinks;
# then each key as a white bar of 4 pixels a scan code step on a green band.
def title_screen(picture, prompt):
    want = [[STANDARD["blue"]] * WIDTH for _ in range(HEIGHT)]
    for y in range(100, 180):
        want[y][120:520] = [STANDARD["cyan"]] * 400
    for y in range(320, 344):
        want[y][220:420] = [prompt] * 200
    return want


def with_key(title, scan):
    want = [row[:] for row in title]
    for y in range(400, 440):
        want[y] = [STANDARD["green"]] * WIDTH
    for y in range(410, 430):
        want[y][0:scan * 4] = [STANDARD["white"]] * (scan * 4)
    return want


def check_keys(folder, checks):
    on, off = load(folder, "title_on.png"), load(folder, "title_off.png")
    prompts = (on[330][300], off[330][300])
    checks.expect(sorted(prompts) == sorted((STANDARD["yellow"], STANDARD["blue"])),
                  f"the prompt did not blink 250 ms apart: {prompts}")
    checks.same_picture("title_on.png", on, title_screen(on, prompts[0]))
    checks.same_picture("title_off.png", off, title_screen(off, prompts[1]))
    # The prompt stays as it was when the key came.
    for name, scan in (("h", 0x23), ("a", 0x1E)):
        picture = load(folder, f"{name}.png")
        want = with_key(title_screen(picture, picture[330][300]), scan)
        checks.same_picture(f"{name}.png", picture, want)


# Tick animation: a red 16-pixel square on black at row 232, 8 pixels on at each timer tick.
def check_ticks(folder, checks):
    for name, seconds in (("one_second", 1), ("three_seconds", 3)):
        picture = load(folder, f"{name}.png")
        due = int(seconds * 1193180 / 65536)
        found = [x for x in range(WIDTH) if picture[240][x] == STANDARD["red"]]
        # The square drawn at the tick due, or the one before while the tick has just come.
        lefts = [place * 8 for place in (due, due - 1)]
        checks.expect(bool(found) and found[0] in lefts,
                      f"{name}.png: the square is at {found[:1]}, not at {lefts}")
        if not found:
            continue
        want = [[STANDARD["black"]] * WIDTH for _ in range(HEIGHT)]
        for y in range(232, 248):
            want[y][found[0]:found[0] + 16] = [STANDARD["red"]] * 16
        checks.same_picture(f"{name}.png", picture, want)


def main():
    checks = Checks()
    {"palette": check_palette, "sprites": check_sprites, "colouring": check_colouring,
     "score": check_score, "keys": check_keys, "ticks": check_ticks}[sys.argv[1]](sys.argv[2], checks)
    for failure in checks.failures:
        print(f"{sys.argv[1]}: {failure}")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
