#!/usr/bin/python3
"""The real corvan-editor binary in an X server of its own (Xvfb, no window manager), started as a
new user starts it: in data/, with a fresh settings folder, on a machine without MIDI (no JACK
server answers, and this machine has no ALSA sequencer). Windows are read and keys sent from
outside, through the X protocol, as a user's desktop would. The process's own maps show when
the library's module and libsqlite3 come in.

Usage: real_binary_test.py EDITOR DATA_FOLDER [unittest arguments]
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, XK, Xatom, display, error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

EDITOR = None
DATA = None

_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def _die_with_test():
    # A test killed by its time limit leaves no X server or editor behind.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)

MAIN_TITLE = "Corvan Editor"
MONITOR_TITLE = "Device Monitor"
LIBRARY_TITLE = "Patch Library"
# The main window's client area; a message box of the same title is far smaller.
MAIN_WIDTH = 794


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {timeout:g} s")
        time.sleep(0.05)


class Xvfb:
    """An X server on a free display, stopped by its pid."""

    def __init__(self, workdir, size="1280x1024"):
        read_end, write_end = os.pipe()
        self.log = os.path.join(workdir, "xvfb.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                                          "-nolisten", "tcp", "-noreset"],
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                         pass_fds=(write_end,), start_new_session=True,
                                         preexec_fn=_die_with_test)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise RuntimeError("Xvfb did not start within 15 s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError("Xvfb ended at start")
                number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()

    def stop(self):
        stop_process(self.proc)


def stop_process(proc, first=signal.SIGTERM, grace=5.0):
    if proc.poll() is not None:
        return
    proc.send_signal(first)
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Editor:
    """corvan-editor started in data/ with a fresh settings folder, no JACK server to reach."""

    def __init__(self, display_name, workdir, settings=None, extra_env=None, args=(), program=None):
        config = tempfile.mkdtemp(prefix="config-", dir=workdir)
        if settings is not None:
            with open(os.path.join(config, "CORVAN.INI"), "w") as f:
                f.write(settings)
        runtime = tempfile.mkdtemp(prefix="runtime-", dir=workdir)
        os.chmod(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("JACK_", "QT_", "XDG_"))}
        env.update(DISPLAY=display_name, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
                   QT_QPA_PLATFORM="xcb",
                   # No server answers to this name, and no client may start one.
                   JACK_DEFAULT_SERVER=f"corvan-absent-{os.getpid()}", JACK_NO_START_SERVER="1")
        # Under AddressSanitizer: its strict string checks take libxkbcommon-x11's bounded
        # strndup of a keymap name for a read of the whole string and end every X client at its
        # connection; the bound is right, so that one check is off for the editor.
        env.update(extra_env or {})
        if "ASAN_OPTIONS" in env:
            options = [o for o in env["ASAN_OPTIONS"].split(":") if o and not o.startswith("strict_string_checks=")]
            env["ASAN_OPTIONS"] = ":".join(options + ["strict_string_checks=0"])
        if "LSAN_OPTIONS" in env:
            env["LSAN_OPTIONS"] = self._with_x_suppressions(env["LSAN_OPTIONS"], workdir)
        self.config = config
        # Each text the main window's status line takes, one a line after the bar's height and a
        # tab: the window's test hook.
        self.status_log = os.path.join(workdir, "status.log")
        env["CORVAN_STATUS_LOG"] = self.status_log
        self.log = os.path.join(workdir, "editor.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen([program or EDITOR, *args], cwd=DATA, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True,
                                         preexec_fn=_die_with_test)

    @staticmethod
    def _with_x_suppressions(options, workdir):
        # The session bus library that the toolkit's X platform loads keeps a buffer for the
        # life of the process; not ours, and only seen in a program on a real X server.
        parts = [o for o in options.split(":") if o]
        previous = [o.split("=", 1)[1] for o in parts if o.startswith("suppressions=")]
        lines = ""
        for path in previous:
            with open(path) as f:
                lines += f.read() + "\n"
        path = os.path.join(workdir, "lsan-x.supp")
        with open(path, "w") as f:
            f.write(lines + "leak:libdbus-1.so\n")
        return ":".join([o for o in parts if not o.startswith("suppressions=")] + ["suppressions=" + path])

    def output(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def _status_record(self):
        """(height, text) of the status line's last record, or None before its first."""
        try:
            with open(self.status_log, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return None
        if not lines:
            return None
        height, _, text = lines[-1].partition("\t")
        return int(height), text

    def status(self):
        """The status line's text as it stands, or "" before its first."""
        record = self._status_record()
        return record[1] if record else ""

    def status_height(self):
        """The height of the bar that holds the status line, as last written, or None."""
        record = self._status_record()
        return record[0] if record else None

    def stop(self):
        stop_process(self.proc)


class Screen:
    """The test's own connection to the X server: the top-level windows and the keyboard."""

    def __init__(self, name):
        self.disp = display.Display(name)
        self.root = self.disp.screen().root
        if not self.disp.has_extension("XTEST"):
            raise RuntimeError("the X server has no XTEST extension")

    def close(self):
        self.disp.close()

    def title(self, window):
        try:
            prop = window.get_full_property(self.disp.intern_atom("_NET_WM_NAME"), 0)
            if prop is None:
                prop = window.get_full_property(Xatom.WM_NAME, 0)
            value = prop.value if prop else b""
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        except xerror.XError:
            return ""

    def viewable(self):
        """(window, title, width, height, override-redirect) of every viewable top-level window."""
        found = []
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
            except xerror.XError:
                continue  # gone meanwhile
            found.append((window, self.title(window), geometry.width, geometry.height,
                          bool(attributes.override_redirect)))
        return found

    def describe(self):
        return [f"{title!r} {w}x{h}{' (override-redirect)' if o else ''}" for _, title, w, h, o in self.viewable()]

    def main_window(self):
        for window, title, width, _, _ in self.viewable():
            if title == MAIN_TITLE and width == MAIN_WIDTH:
                return window
        return None

    def window_titled(self, title):
        for window, t, _, _, _ in self.viewable():
            if t == title:
                return window
        return None

    def has_focus(self, window):
        """Whether the keyboard focus is in window or one of its descendants."""
        focus = self.disp.get_input_focus().focus
        while isinstance(focus, type(window)) and focus.id not in (0, self.root.id):
            if focus.id == window.id:
                return True
            try:
                focus = focus.query_tree().parent
            except xerror.XError:
                return False
        return False

    def ask_to_close(self, window):
        """The close request that a window manager's close box sends."""
        protocols = self.disp.intern_atom("WM_PROTOCOLS")
        delete = self.disp.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.disp.flush()

    def focus(self, window):
        """What a click into the window gives it without a window manager: the pointer over it and
        the keyboard focus."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.disp, X.MotionNotify, x=-origin.x + geometry.width // 2,
                         y=-origin.y + geometry.height // 2)
        window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.disp.sync()

    def _code(self, keysym):
        code = self.disp.keysym_to_keycode(keysym)
        if not code:
            raise RuntimeError(f"no key for keysym {keysym:#x}")
        return code

    def key(self, name, modifiers=()):
        """Presses and releases one key as the keyboard does, with modifiers held."""
        held = [self._code(XK.string_to_keysym(m)) for m in modifiers]
        for code in held:
            xtest.fake_input(self.disp, X.KeyPress, code)
        code = self._code(XK.string_to_keysym(name))
        xtest.fake_input(self.disp, X.KeyPress, code)
        xtest.fake_input(self.disp, X.KeyRelease, code)
        for code in reversed(held):
            xtest.fake_input(self.disp, X.KeyRelease, code)
        self.disp.sync()

    def type_text(self, text, pause=0.08):
        """Key by key, as a user types, with Shift for capitals."""
        for ch in text:
            name = {".": "period", "-": "minus", "_": "underscore", "/": "slash"}.get(ch, ch)
            modifiers = ("Shift_L",) if ch.isupper() or ch == "_" else ()
            self.key(name.lower() if ch.isalpha() else name, modifiers)
            time.sleep(pause)


class XSessionTest(unittest.TestCase):
    """An X server and the test's connection to it; the editor is started by each test's class."""

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="corvan-real-binary-")
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.xvfb = Xvfb(self.workdir)
        self.addCleanup(self.xvfb.stop)
        self.screen = Screen(self.xvfb.name)
        self.addCleanup(self.screen.close)

    def start_editor(self, **options):
        self.editor = Editor(self.xvfb.name, self.workdir, **options)
        self.addCleanup(self.editor.stop)

    def wait_for(self, condition, timeout, what):
        def check():
            if self.editor.proc.poll() is not None:
                raise AssertionError(f"the editor ended (status {self.editor.proc.returncode}) while waiting: "
                                     f"{what}; its output: {self.editor.output()}")
            return condition()
        try:
            return wait_until(check, timeout, what)
        except AssertionError as e:
            raise AssertionError(f"{e}; windows shown: {self.screen.describe()}") from None

    def started(self):
        """Waits for the main window and the device monitor that a start without MIDI shows."""
        main = self.wait_for(self.screen.main_window, 30, "the main window is mapped")
        monitor = self.wait_for(lambda: self.screen.window_titled(MONITOR_TITLE), 15, "the device monitor is mapped")
        # An error report would come during start-up, before or right after the windows.
        time.sleep(1.0)
        return main, monitor

    def close_editor(self, main):
        self.screen.ask_to_close(main)
        try:
            status = self.editor.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the editor did not end within 10 s of its main window's close request")
        self.assertEqual(status, 0, self.editor.output())



class RealBinaryTest(XSessionTest):
    def setUp(self):
        super().setUp()
        self.start_editor()

    def test_starts_without_midi_showing_main_window_and_monitor_and_no_error_box(self):
        main, monitor = self.started()
        shown = self.screen.viewable()
        titles = sorted(title for _, title, _, _, _ in shown)
        # Exactly the two windows: a message box would be one more window titled "Corvan Editor".
        self.assertEqual(titles, sorted([MAIN_TITLE, MONITOR_TITLE]), self.screen.describe())
        self.assertEqual(sum(1 for _, t, _, _, _ in shown if t == MAIN_TITLE), 1, self.screen.describe())
        self.close_editor(main)

    def test_open_dialog_leaves_no_popup_and_keys_reach_the_main_window(self):
        main, monitor = self.started()
        self.screen.ask_to_close(monitor)
        self.wait_for(lambda: self.screen.window_titled(MONITOR_TITLE) is None, 10, "the device monitor closes")
        self.screen.focus(main)
        self.wait_for(lambda: self.screen.has_focus(main), 10, "the main window has the keys")

        def only_main():
            shown = self.screen.viewable()
            return len(shown) == 1 and shown[0][0] == main

        def dialog():
            return next((w for w, _, _, _, o in self.screen.viewable() if w != main and not o), None)

        def dialog_shown():
            return dialog() is not None

        def dialog_has_keys():
            shown = dialog()
            return shown is not None and self.screen.has_focus(shown)

        self.assertTrue(only_main(), self.screen.describe())
        self.screen.key("o", ("Control_L",))
        self.wait_for(dialog_has_keys, 10, "Ctrl+O shows the Open dialog, and it takes the keys")
        # The dialog reads its folder before it offers names to complete; a user waits for it too.
        time.sleep(1.0)
        self.screen.type_text("Default.syx")
        self.wait_for(lambda: any(o for _, _, _, _, o in self.screen.viewable()), 5,
                      "the name box's completer offers the matching name")
        self.screen.key("Return")
        # Once the dialog is gone, the main window alone is on screen: no popup left over it.
        self.wait_for(lambda: not dialog_shown(), 10, "Return opens the file and closes the dialog")
        time.sleep(1.0)
        self.assertTrue(only_main(), "left on screen: " + ", ".join(self.screen.describe()))
        self.assertEqual(self.screen.title(main), "Corvan editor " + os.path.join(DATA, "Default.syx"))

        # The next key reaches the main window: Ctrl+O shows the dialog again.
        self.screen.key("o", ("Control_L",))
        self.wait_for(dialog_has_keys, 10, "a second Ctrl+O, right after the first Open, shows the Open dialog")
        self.screen.key("Escape")
        self.wait_for(only_main, 10, "Escape closes the Open dialog")
        self.close_editor(main)

    def test_status_line_names_the_knob_turned_and_its_value(self):
        main, monitor = self.started()
        status = self.editor.status()
        self.assertIn("MIDI out: Corvan Simulator (open)", status)
        self.assertIn("Nothing sent yet", status)
        self.assertIn("The device plays its own patch", status)
        self.screen.ask_to_close(monitor)
        self.wait_for(lambda: self.screen.window_titled(MONITOR_TITLE) is None, 10, "the device monitor closes")
        # One wheel notch up over Volume, the Pre-Amp panel's first knob (10, 5 in the panel, 33 x 57,
        # the panel's border 2): a point inside it for any menu bar from 8 to 65 pixels high.
        origin = main.translate_coords(self.screen.root, 0, 0)
        xtest.fake_input(self.screen.disp, X.MotionNotify, x=-origin.x + 2 + 10 + 16, y=-origin.y + 25 + 2 + 5 + 40)
        self.screen.disp.sync()
        time.sleep(0.3)
        xtest.fake_input(self.screen.disp, X.ButtonPress, 4)
        xtest.fake_input(self.screen.disp, X.ButtonRelease, 4)
        self.screen.disp.sync()
        turned = self.wait_for(lambda: re.search(r"Sent: Pre-Amp Volume = (\d+)", self.editor.status()), 10,
                               "the status line names the knob turned: " + self.editor.status())
        # The zero image of start-up holds 0 there; a notch up sends 1.
        self.assertEqual(int(turned.group(1)), 1, self.editor.status())
        self.close_editor(main)


def mapped(pid, name):
    """The files mapped into the process whose names hold name."""
    with open(f"/proc/{pid}/maps") as f:
        return sorted({line.split()[-1] for line in f if name in line.split()[-1]})


def mapped_sqlite(pid):
    return mapped(pid, "libsqlite3")


# The editor's module of the patch library (its window, scans and database).
LIBRARY_MODULE = "libcorvan-library.so"


class SqliteAtFirstUseTest(XSessionTest):
    """The library's module and libsqlite3 come into the editor with the library's first use,
    not at start; either one that cannot be loaded is told, and the editor goes on."""

    def setUp(self):
        super().setUp()
        # The library's database under the test's folder, never the user's.
        self.data_home = tempfile.mkdtemp(prefix="data-", dir=self.workdir)
        self.patches = os.path.join(self.workdir, "patches")
        os.mkdir(self.patches)
        shutil.copy(os.path.join(DATA, "Default.syx"), os.path.join(self.patches, "Default.syx"))

    def test_the_library_module_and_libsqlite3_are_mapped_only_once_the_library_is_opened(self):
        self.start_editor(extra_env={"XDG_DATA_HOME": self.data_home})
        main, monitor = self.started()
        self.assertEqual(mapped_sqlite(self.editor.proc.pid), [], "mapped with the library closed")
        self.assertEqual(mapped(self.editor.proc.pid, LIBRARY_MODULE), [], "mapped with the library closed")
        self.screen.ask_to_close(monitor)
        self.wait_for(lambda: self.screen.window_titled(MONITOR_TITLE) is None, 10, "the device monitor closes")
        self.screen.focus(main)
        self.wait_for(lambda: self.screen.has_focus(main), 10, "the main window has the keys")
        self.screen.key("l", ("Control_L",))
        self.wait_for(lambda: self.screen.window_titled(LIBRARY_TITLE), 10, "Ctrl+L shows the library window")
        self.wait_for(lambda: mapped_sqlite(self.editor.proc.pid), 10, "libsqlite3 is mapped once the library opens")
        # The module of the editor's own tree, beside its program (bin/../lib/corvan-editor).
        self.assertEqual(mapped(self.editor.proc.pid, LIBRARY_MODULE),
                         [os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(EDITOR))), "lib",
                                       "corvan-editor", LIBRARY_MODULE)])
        self.wait_for(lambda: os.path.exists(os.path.join(self.data_home, "corvan-editor", "library.sqlite3")), 10,
                      "the library's database is made")
        self.close_editor(main)

    def test_a_libsqlite3_that_cannot_be_loaded_is_told_and_the_editor_goes_on(self):
        # A file that is no library, first on the search path under libsqlite3's run-time name.
        no_sqlite = os.path.join(self.workdir, "no-sqlite")
        os.mkdir(no_sqlite)
        with open(os.path.join(no_sqlite, "libsqlite3.so.0"), "w") as f:
            f.write("not a library\n")
        self.start_editor(extra_env={"XDG_DATA_HOME": self.data_home, "LD_LIBRARY_PATH": no_sqlite},
                          args=["--library", self.patches])
        self.wait_for(self.screen.main_window, 30, "the main window is mapped")
        self.wait_for(lambda: self.screen.window_titled(LIBRARY_TITLE), 15, "--library shows the library window")

        def message_box():
            return next((w for w, t, width, _, o in self.screen.viewable()
                         if t == MAIN_TITLE and width != MAIN_WIDTH and not o), None)

        self.wait_for(message_box, 10, "a message box tells that the library works from the files")
        self.assertEqual(mapped_sqlite(self.editor.proc.pid), [])
        self.assertFalse(os.path.exists(os.path.join(self.data_home, "corvan-editor")))

    def test_a_library_module_that_is_missing_is_told_and_the_editor_goes_on(self):
        # The editor alone in a folder of its own: no lib/corvan-editor beside its bin/.
        alone = os.path.join(self.workdir, "alone", "bin")
        os.makedirs(alone)
        program = os.path.join(alone, "corvan-editor")
        shutil.copy2(EDITOR, program)
        self.start_editor(extra_env={"XDG_DATA_HOME": self.data_home}, program=program)
        main, monitor = self.started()
        self.screen.ask_to_close(monitor)
        self.wait_for(lambda: self.screen.window_titled(MONITOR_TITLE) is None, 10, "the device monitor closes")
        self.screen.focus(main)
        self.wait_for(lambda: self.screen.has_focus(main), 10, "the main window has the keys")
        self.screen.key("l", ("Control_L",))

        def message_box():
            return next((w for w, t, width, _, o in self.screen.viewable()
                         if t == MAIN_TITLE and width != MAIN_WIDTH and not o), None)

        box = self.wait_for(message_box, 10, "a message box tells that the library cannot be loaded")
        self.assertIsNone(self.screen.window_titled(LIBRARY_TITLE))
        self.assertEqual(mapped(self.editor.proc.pid, LIBRARY_MODULE), [])
        self.assertEqual(mapped_sqlite(self.editor.proc.pid), [])
        self.screen.focus(box)
        self.screen.key("Return")
        self.wait_for(lambda: message_box() is None, 10, "Return closes the message box")
        self.close_editor(main)


if __name__ == "__main__":
    EDITOR, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
