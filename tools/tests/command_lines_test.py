#!/usr/bin/env python3
"""The installed commands as a user and a script meet them: options, exit
status and messages of pelora, pelora-exif and corvel-replay, on awkward
inputs (a FIFO, a directory, /dev/zero, /dev/full, an unreadable file), and
pelora-exif's JSON read back by a JSON parser in the C and a Japanese locale.

usage: command_lines_test.py BIN_DIR SOURCE_DIR
"""
import json
import os
import pwd
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BIN = SOURCE = None


def run(argv, env=None, stdout=None, stdin=subprocess.DEVNULL, timeout=60, user=None):
    environment = dict(os.environ)
    # No display: what is asked here must be answered without one.
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        environment.pop(name, None)
    environment["ASAN_OPTIONS"] = "detect_leaks=0"
    environment.update(env or {})
    if user:
        entry = pwd.getpwnam(user)
        argv = ["setpriv", "--reuid=%d" % entry.pw_uid, "--regid=%d" % entry.pw_gid, "--clear-groups", "--"] + argv
    out = subprocess.run(argv, env=environment, stdin=stdin, timeout=timeout,
                         stdout=stdout if stdout is not None else subprocess.PIPE,
                         stderr=subprocess.PIPE)
    text = (out.stdout or b"").decode("utf-8", "replace") if stdout is None else ""
    return out.returncode, text, out.stderr.decode("utf-8", "replace")


def exif_jpeg(entries):
    """A JPEG holding only an Exif segment with IFD0 entries (tag, ASCII text)."""
    count = len(entries)
    ifd_size = 2 + 12 * count + 4
    data = b""
    fields = b""
    for tag, text in entries:
        value = text + b"\0"
        if len(value) <= 4:
            fields += struct.pack("<HHI", tag, 2, len(value)) + value.ljust(4, b"\0")
        else:
            fields += struct.pack("<HHII", tag, 2, len(value), 8 + ifd_size + len(data))
            data += value + (b"\0" if len(value) % 2 else b"")
    tiff = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", count) + fields + b"\0\0\0\0" + data
    app1 = b"Exif\0\0" + tiff
    return b"\xff\xd8\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + b"\xff\xd9"


class Fixture(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pelora-cli-")
        os.chmod(self.folder, 0o755)
        self.picture = self.path("photo.jpg")
        with open(self.picture, "wb") as f:
            # An ImageDescription that would retitle a terminal and split a line.
            f.write(exif_jpeg([(0x010E, b"line one\nline\ttwo \x1b]0;owned\x07 \\"), (0x010F, b"Canon")]))

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def check(self, cases):
        """cases: (arguments, expected status, text expected in stdout+stderr or None)."""
        for arguments, status, expected in cases:
            with self.subTest(arguments=arguments):
                code, out, err = run(arguments)
                self.assertEqual(code, status, out + err)
                if expected is not None:
                    self.assertIn(expected, out + err)

    def exits_nonzero_on_a_full_output(self, arguments):
        with open("/dev/full", "wb") as full:
            code, _, err = run(arguments, stdout=full)
        self.assertNotEqual(code, 0, err)
        self.assertIn("No space left on device", err)


class PeloraExif(Fixture):
    def test_options_exit_status_and_messages(self):
        exif = os.path.join(BIN, "pelora-exif")
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        self.check([
            ([exif, "--help"], 0, "CRC-32/BZIP2"),
            ([exif, "--version"], 0, "pelora-exif 3."),
            ([exif], 2, "no FILE given"),
            ([exif, "--bogus", self.picture], 2, "unknown option --bogus"),
            ([exif, "--csv"], 2, "--csv needs a file name"),
            ([exif, "--long", self.picture], 2, "--long needs --html"),
            ([exif, "--csv", self.path("r.csv"), self.picture, self.picture], 2, "exactly one FILE"),
            ([exif, "--json", "--raw", self.picture], 2, "--json"),
            ([exif, self.picture], 0, "Canon"),
            ([exif, "--", self.picture], 0, "Canon"),
            ([exif, self.path("missing.jpg")], 1, "missing.jpg: cannot open: No such file or directory"),
            ([exif, self.folder], 1, ": cannot open: Is a directory"),
            # A FIFO nobody writes would block a reader forever.
            ([exif, fifo], 1, "fifo: not a regular file"),
            ([exif, "/dev/zero"], 1, "/dev/zero: not a regular file"),
            ([exif, "--crc", fifo], 1, "not a regular file"),
            # One bad file among good ones: the good one is still listed.
            ([exif, self.path("missing.jpg"), self.picture], 1, "Canon"),
            ([exif, "--csv", "/dev/full", self.picture], 1, "No space left on device"),
        ])

    def test_write_errors_on_standard_output(self):
        exif = os.path.join(BIN, "pelora-exif")
        for arguments in ([exif, self.picture], [exif, "--json", self.picture], [exif, "--help"],
                          [exif, "--version"], [exif, "--crc", self.picture]):
            with self.subTest(arguments=arguments):
                self.exits_nonzero_on_a_full_output(arguments)

    def test_an_unreadable_file_gives_the_system_reason(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root and setpriv to run as another user")
        secret = self.path("secret.jpg")
        shutil.copy(self.picture, secret)
        os.chmod(secret, 0)
        exif = os.path.join(BIN, "pelora-exif")
        code, _, _ = run([exif, "--version"], user="nobody")
        if code != 0:
            self.skipTest("the build tree is not reachable as nobody")
        code, out, err = run([exif, secret], user="nobody")
        self.assertEqual(code, 1, out + err)
        self.assertIn("secret.jpg: cannot open: Permission denied", err)

    def test_control_characters_are_escaped_in_text_output(self):
        code, out, err = run([os.path.join(BIN, "pelora-exif"), self.picture])
        self.assertEqual(code, 0, err)
        self.assertNotIn("\x1b", out)
        self.assertNotIn("\x07", out)
        line = [l for l in out.splitlines() if "0x010e" in l]
        self.assertEqual(len(line), 1, out)   # the newline did not split the entry
        self.assertTrue(line[0].endswith(": line one\\nline\\ttwo \\x1b]0;owned\\x07 \\\\"), line[0])

    def test_json_reads_back_the_same_in_every_locale(self):
        exif = os.path.join(BIN, "pelora-exif")
        documents = {}
        for locale in ("C", "ja_JP.UTF-8"):
            code, out, err = run([exif, "--json", self.picture, self.picture], env={"LC_ALL": locale})
            self.assertEqual(code, 0, err)
            documents[locale] = json.loads(out)
        self.assertEqual(documents["C"], documents["ja_JP.UTF-8"])
        files = documents["C"]
        self.assertEqual(len(files), 2)
        entries = files[0]
        self.assertEqual(entries["SourceFile"], self.picture)
        make = [value for key, value in entries.items() if key.startswith("Tiff:") and value != entries["SourceFile"]
                and isinstance(value, dict) and value["Tag"] == 0x010F]
        self.assertEqual(len(make), 1, entries)
        self.assertEqual(make[0]["Raw"], "Canon")
        self.assertEqual(make[0]["Value"], "Canon")
        self.assertEqual(make[0]["Type"], "ASCII")
        description = [v for v in entries.values() if isinstance(v, dict) and v["Tag"] == 0x010E][0]
        self.assertEqual(description["Raw"], "line one\nline\ttwo \x1b]0;owned\x07 \\")
        # Keys are letters and digits after the section, English whatever the locale.
        for key in entries:
            if key != "SourceFile":
                section, name = key.split(":")
                self.assertTrue(name.isascii() and name.replace("-", "").isalnum(), key)
        # The text listing does follow the locale: the JSON's sameness is not
        # that of two English runs.
        c = run([exif, self.picture], env={"LC_ALL": "C"})[1]
        ja = run([exif, self.picture], env={"LC_ALL": "ja_JP.UTF-8"})[1]
        self.assertNotEqual(c, ja)


class CorvelReplay(Fixture):
    def test_options_exit_status_and_messages(self):
        replay = os.path.join(BIN, "corvel-replay")
        shapes = os.path.join(SOURCE, "samples", "strokes", "shapes.txt")
        long_line = self.path("long.txt")
        with open(long_line, "w") as f:
            f.write("0 0 0\n" + "1" * 5000 + "\n")
        self.check([
            ([replay, "--help"], 0, "usage: corvel-replay"),
            ([replay, "--version"], 0, "corvel-replay 3."),
            ([replay], 2, "no track file given"),
            ([replay, "--bogus"], 2, "unexpected argument --bogus"),
            ([replay, "--period", "0", shapes], 2, "--period must be 1 to 64"),
            ([replay, "--period"], 2, "--period needs a value"),
            ([replay, shapes], 0, "number="),
            ([replay, self.folder], 1, "is a directory"),
            ([replay, self.path("missing.txt")], 1, "No such file or directory"),
            ([replay, "/dev/zero"], 1, "a line longer than 4096 characters"),
            ([replay, long_line], 1, "line longer than 4096 characters"),
        ])
        self.exits_nonzero_on_a_full_output([replay, shapes])
        self.exits_nonzero_on_a_full_output([replay, "--help"])


class Pelora(Fixture):
    def test_answers_without_a_display(self):
        pelora = os.path.join(BIN, "pelora")
        self.check([
            ([pelora, "--help"], 0, "Usage: pelora [options] [PATH...]"),
            ([pelora, "-h"], 0, "--screenshot <FILE>"),
            ([pelora, "--version"], 0, "pelora 3."),
            ([pelora, "--bogus"], 2, "pelora: unknown option '--bogus'"),
            ([pelora, "-x", self.picture], 2, "unknown option '-x'"),
            ([pelora, "--screenshot"], 2, "--screenshot"),
            ([pelora, "--screenshot", ""], 2, "--screenshot needs a file name"),
        ])
        self.exits_nonzero_on_a_full_output([pelora, "--help"])


if __name__ == "__main__":
    BIN, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
