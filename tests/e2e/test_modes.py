"""A search in each of the other three modes, started from the file manager's
hand-over, ends on "Step 2 : Process" with the expected groups and the
mode's columns."""
import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave

import pyatspi

from driver import E2EError, find, run, screenshot, table_rows, wait_for
from test_search import dismiss_guide, groups_of, result_list, start_with_hand_over


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)


def tone_wav(path, frequency, seconds=2):
    rate = 44100
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * frequency * i / rate)))
                               for i in range(rate * seconds)))


def mp3(path, wav, bitrate, title, artist, album):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["lame", "--quiet", "-b", str(bitrate), "--cbr", "--tt", title, "--ta", artist, "--tl", album,
                    wav, path], check=True)


def bmp(path, width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    write(path, header + info + bytes(data))


def check_mode(mode, tree, expected, columns, shot):
    app = start_with_hand_over(mode, [tree])
    try:
        window = app.main_window()
        press_search(window)
        dismiss_guide(app, timeout=60)
        table = result_list(window)
        rows = wait_for(lambda: table_rows(table), 30, "rows in the result list")
        screenshot(shot)
        found = groups_of(rows)
        if found != expected:
            raise E2EError(f"groups differ:\n found    {sorted(map(sorted, found))}\n expected {sorted(map(sorted, expected))}")
        missing = [c for c in columns if c not in rows[0]]
        if missing:
            raise E2EError(f"columns {missing} are not shown; the list has {list(rows[0])}")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)


def press_search(window):
    from driver import press
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))


def test_duplicate_mp3():
    if not shutil.which("lame"):
        raise E2EError("lame is not installed")
    tree = tempfile.mkdtemp(prefix="brx-e2e-mp3-")
    a = os.path.join(tree, "a.wav")
    b = os.path.join(tree, "b.wav")
    tone_wav(a, 440)
    tone_wav(b, 523)
    paths = {
        "music/Song One.mp3": (a, 192, "Song One", "The Band", "First Album"),
        "backup/song one (copy).mp3": (a, 128, "Song One", "The Band", "First Album"),
        "music/Other.mp3": (b, 192, "Something Else", "Another Artist", "Other Album"),
    }
    for relative, (wav, rate, title, artist, album) in paths.items():
        mp3(os.path.join(tree, relative), wav, rate, title, artist, album)
    os.remove(a)
    os.remove(b)
    expected = {frozenset(os.path.join(tree, p) for p in ("music/Song One.mp3", "backup/song one (copy).mp3"))}
    check_mode(1, tree, expected, ["Artist", "Title", "Album", "Bitrate", "Track Length"], "04-result-mp3")


def test_duplicate_pictures():
    tree = tempfile.mkdtemp(prefix="brx-e2e-pic-")
    gradient = lambda x, y: (x * 4 % 256, y * 4 % 256, (x + y) * 2 % 256)
    bmp(os.path.join(tree, "photos/sunset.bmp"), 64, 48, gradient)
    bmp(os.path.join(tree, "copies/sunset brighter.bmp"), 64, 48,
        lambda x, y: tuple(min(255, c + 3) for c in gradient(x, y)))
    bmp(os.path.join(tree, "photos/checks.bmp"), 64, 48,
        lambda x, y: (255, 255, 255) if (x // 8 + y // 8) % 2 else (0, 0, 0))
    expected = {frozenset(os.path.join(tree, p) for p in ("photos/sunset.bmp", "copies/sunset brighter.bmp"))}
    check_mode(2, tree, expected, ["Dimension"], "05-result-pictures")


def test_similar_names():
    tree = tempfile.mkdtemp(prefix="brx-e2e-name-")
    for relative, content in {"docs/Report.TXT": b"one", "old/report.txt": b"two, longer",
                              "docs/letter.txt": b"three", "old/invoice.txt": b"four"}.items():
        write(os.path.join(tree, relative), content)
    expected = {frozenset(os.path.join(tree, p) for p in ("docs/Report.TXT", "old/report.txt"))}
    check_mode(3, tree, expected, ["Name", "Folder", "Size"], "06-result-similar-names")


if __name__ == "__main__":
    run([test_duplicate_mp3, test_duplicate_pictures, test_similar_names])
