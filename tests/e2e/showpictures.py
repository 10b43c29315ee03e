"""The pictures and saved files the show test reads: screen grabs, exported
frames and snapshots at a tenth of their size, and where two saved projects
differ."""

import subprocess

from orvane_run import Failure

# Exported frames and snapshots are compared at a tenth of the canvas; a
# place of such a picture brighter than LIT_AT_LEAST is lit.
SMALL_WIDTH, SMALL_HEIGHT = 192, 108
LIT_AT_LEAST = 24


def grab(display, geometry):
    """The pixels of a part of the screen, as raw RGB bytes, without the
    pointer (which would tell a grab from another by where it rests)."""
    return subprocess.run(
        ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-draw_mouse", "0",
         "-video_size", "%dx%d" % (geometry.width, geometry.height),
         "-i", "%s+%d,%d" % (display, geometry.x, geometry.y), "-frames:v", "1", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE, check=True).stdout


def save_screenshot(display, geometry, path):
    subprocess.run(
        ["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
         "%dx%d" % (geometry.width, geometry.height), "-i", "%s+%d,%d" % (display, geometry.x, geometry.y),
         "-frames:v", "1", path], check=True)


def xml_differences(first, second, ignore=(), limit=12):
    """Where two project files differ, as element paths ("a/b[2]/c: 1 != 2"),
    the elements whose paths end with a name of ignore left out."""
    import xml.etree.ElementTree as ElementTree
    found = []

    def walk(a, b, path):
        if len(found) > limit:
            return
        if a.tag in ignore:
            return
        if (a.text or "").strip() != (b.text or "").strip():
            found.append("%s: %r != %r" % (path, (a.text or "").strip()[:60], (b.text or "").strip()[:60]))
        tags = []
        for child in list(a) + list(b):
            if child.tag not in tags:
                tags.append(child.tag)
        for tag in tags:
            ours, theirs = a.findall(tag), b.findall(tag)
            for i in range(min(len(ours), len(theirs))):
                walk(ours[i], theirs[i], "%s/%s%s" % (path, tag, "[%d]" % (i + 1) if len(ours) > 1 else ""))
            if len(ours) != len(theirs) and tag not in ignore:
                found.append("%s/%s: %d != %d elements" % (path, tag, len(ours), len(theirs)))

    try:
        left, right = ElementTree.fromstring(first), ElementTree.fromstring(second)
    except ElementTree.ParseError as error:
        return ["not XML: %s" % error]
    walk(left, right, left.tag)
    return found[:limit]


def timeline_of(project):
    """The length (ms) of a saved project's timeline and its play cues of a
    sequence, [(timestamp ms, the played sequence's id)] in time order."""
    import xml.etree.ElementTree as ElementTree
    timeline = ElementTree.fromstring(project).find(".//timelineSettings")
    if timeline is None:
        raise Failure("the saved project has no timeline")
    cues = [(int(cue.findtext("timestamp", "0")), cue.findtext("playedSequenceId", "0"))
            for cue in timeline.iter("cue")
            if cue.findtext("actionType") == "0" and cue.findtext("playedSequenceId", "0") != "0"]
    return int(timeline.findtext("duration", "0")), sorted(cues)


def accent_pixels(pixels):
    """How many pixels of RGB bytes are of the accent colour (the edited
    sequence's frame, the playhead)."""
    return sum(1 for i in range(0, len(pixels), 3)
               if pixels[i] > 0xc0 and 0x60 < pixels[i + 1] < 0xd0 and pixels[i + 2] < 0x60)


def small_picture(path, at=None):
    """A picture (or a video's frame at `at` seconds) as grey bytes, a
    tenth of the canvas (SMALL_WIDTH x SMALL_HEIGHT)."""
    seek = ["-ss", "%.3f" % at] if at is not None else []
    return subprocess.run(["ffmpeg", "-loglevel", "error"] + seek + ["-i", path, "-frames:v", "1", "-vf",
                           "scale=%d:%d,format=gray" % (SMALL_WIDTH, SMALL_HEIGHT), "-f", "rawvideo", "-"],
                          stdout=subprocess.PIPE, check=True).stdout


def video_pictures(path, start, end):
    """The video's frames from `start` up to `end` seconds, each as
    small_picture gives it."""
    data = subprocess.run(["ffmpeg", "-loglevel", "error", "-ss", "%.3f" % start, "-i", path, "-t",
                           "%.3f" % (end - start), "-vf", "scale=%d:%d,format=gray" % (SMALL_WIDTH, SMALL_HEIGHT),
                           "-f", "rawvideo", "-"], stdout=subprocess.PIPE, check=True).stdout
    size = SMALL_WIDTH * SMALL_HEIGHT
    return [data[i:i + size] for i in range(0, len(data) - size + 1, size)]


def lit_cells(picture):
    """The places of a small picture that are not black."""
    return {i for i, value in enumerate(picture) if value > LIT_AT_LEAST}


def cells_box(cells):
    """The bounding box of places, in cells of a small picture, as text."""
    if not cells:
        return "none"
    xs = [i % SMALL_WIDTH for i in cells]
    ys = [i // SMALL_WIDTH for i in cells]
    return "%d cells in x %d-%d, y %d-%d of %dx%d" % (len(cells), min(xs), max(xs), min(ys), max(ys),
                                                      SMALL_WIDTH, SMALL_HEIGHT)


def spread(cells, by=2):
    """The places, and those of their neighbours up to `by` away."""
    spread_cells = set()
    for i in cells:
        x, y = i % SMALL_WIDTH, i // SMALL_WIDTH
        for dy in range(-by, by + 1):
            for dx in range(-by, by + 1):
                if 0 <= x + dx < SMALL_WIDTH and 0 <= y + dy < SMALL_HEIGHT:
                    spread_cells.add((y + dy) * SMALL_WIDTH + x + dx)
    return spread_cells
