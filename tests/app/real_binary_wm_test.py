#!/usr/bin/python3
"""The real corvan-editor binary under a window manager (openbox) on an X server of its own, at the
screen sizes of a laptop and a desktop, as a new user meets it: where its windows land, and, on a
JACK server of the test's own with jack_midi_dump as the device, what a typed value, a
double-click and Compare send.

Usage: real_binary_wm_test.py EDITOR DATA_FOLDER [unittest arguments]
"""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, Xatom
from Xlib.ext import xtest
from Xlib.protocol import event as Xevent

import real_binary_test as base
from real_binary_test import Editor, Screen, Xvfb, stop_process, wait_until

MAIN_TITLE = base.MAIN_TITLE
# What the main window's caption adds while Compare shows the reference.
REFERENCE_CAPTION = " - showing the reference"
LIBRARY_TITLE = "Patch Library"
MONITOR_TITLE = base.MONITOR_TITLE
# The main window's client area at 100 %: the panels, under the menu bar, above the status line.
CLIENT_WIDTH, CLIENT_HEIGHT = 794, 531
PANEL_BORDER = 2


class WindowManager:
    """openbox on the display, with a home of its own; stopped by its pid."""

    def __init__(self, display_name, workdir, screen):
        home = tempfile.mkdtemp(prefix="wm-home-", dir=workdir)
        env = dict(os.environ, DISPLAY=display_name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self.log = os.path.join(workdir, "openbox.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True,
                                         preexec_fn=base._die_with_test)
        check = screen.disp.intern_atom("_NET_SUPPORTING_WM_CHECK")

        def running():
            if self.proc.poll() is not None:
                raise AssertionError(f"openbox ended at start: {open(self.log, errors='replace').read()}")
            return screen.root.get_full_property(check, Xatom.WINDOW) is not None
        wait_until(running, 15, "openbox manages the screen")

    def stop(self):
        stop_process(self.proc)


class JackTurn:
    """The lock every JACK test takes turns on (tests/support/JackServer.cpp)."""

    def __enter__(self):
        path = os.path.join(tempfile.gettempdir(), f"corvan-jackd-{os.getuid()}.lock")
        self.fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o666)
        # As the C++ tests' turn (tests/support/JackServer.cpp): 300 s, then a failure that says so.
        deadline = time.monotonic() + 300
        while True:
            try:
                fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return self
            except BlockingIOError:
                if time.monotonic() > deadline:
                    os.close(self.fd)
                    raise AssertionError(f"the JACK tests' turn ({path}) did not come within 300 s")
                # As often as the C++ tests ask, or they take every turn that comes.
                time.sleep(0.02)

    def __exit__(self, *_):
        os.close(self.fd)


class JackDevice:
    """jackd with the dummy backend and jack_midi_dump as the device the editor sends to."""

    SINK = "corvan-wm-sink"
    # The server runs synchronously (below), so an xrun is a period late, not lost, and the
    # editor does not send it again: the messages are checked one by one here.
    SETTINGS = "SendAgainAfterXrun=0\n"

    def __init__(self, workdir):
        # One fixed name: jackd2 keeps eight in a registry, and a killed server's place is taken
        # back by the next start under its name.
        self.server = "corvan-wm"
        self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.server, JACK_NO_START_SERVER="1",
                        JACK_NO_AUDIO_RESERVATION="1")
        self.jackd_log = os.path.join(workdir, "jackd.log")
        with open(self.jackd_log, "wb") as log:
            # Synchronous, as the C++ tests' servers (tests/support/JackServer.cpp): a loaded
            # machine only slows the periods, where in jackd's default mode a client late in a
            # period loses what it carried (midi_jack_tests test the editor's resend of it).
            self.jackd = subprocess.Popen(["jackd", "--no-realtime", "--sync", "--timeout", "2000", "--name",
                                           self.server, "-d", "dummy", "-r", "48000", "-p", "256", "-C", "0",
                                           "-P", "0"],
                                          env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                          stderr=subprocess.STDOUT, start_new_session=True,
                                          preexec_fn=base._die_with_test)
        self.dump_log = os.path.join(workdir, "midi-dump.log")
        self.dump = None
        try:
            # "not running" until it is.
            wait_until(lambda: "running" in self._tool(["jack_wait", "--server", self.server, "--check"]).split("\n"),
                       15, "jackd takes clients")
            with open(self.dump_log, "wb") as log:
                self.dump = subprocess.Popen(["stdbuf", "-oL", "jack_midi_dump", self.SINK], env=self.env,
                                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                             start_new_session=True, preexec_fn=base._die_with_test)
            def listed():
                if self.dump.poll() is not None:
                    raise AssertionError(f"jack_midi_dump ended: {open(self.dump_log, errors='replace').read()}; "
                                         f"jackd {self.jackd.poll()}: {open(self.jackd_log, errors='replace').read()}")
                return self.port() in self._tool(["jack_lsp", "--server", self.server]).split("\n")
            wait_until(listed, 10, f"the port {self.port()} shows")
            # The dump activates its client right after it registers its port.
            time.sleep(0.5)
        except BaseException:
            self.stop()
            raise

    def port(self):
        return self.SINK + ":input"

    def _tool(self, args):
        try:
            return subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, timeout=10).stdout
        except subprocess.TimeoutExpired:
            return ""

    def messages(self):
        """Every message the dump printed: a line "time: xx xx ..." each."""
        found = []
        with open(self.dump_log, errors="replace") as f:
            for line in f:
                head, colon, rest = line.partition(":")
                if not colon or not head.strip().isdigit():
                    continue
                words = [w for w in rest.split() if len(w) == 2]
                try:
                    found.append(bytes(int(w, 16) for w in words))
                except ValueError:
                    continue
        return [m for m in found if m]

    def jackd_output(self):
        with open(self.jackd_log, errors="replace") as f:
            return f.read()

    def stop(self):
        # jackd2's tools end cleanly on one SIGINT; jackd on SIGTERM.
        if self.dump is not None:
            stop_process(self.dump, first=signal.SIGINT, grace=10)
        stop_process(self.jackd, grace=10)


def data_set_message(address, value):
    """The 13 bytes that set one parameter, as the editor builds them."""
    body = [0x20, address // 128, address % 128, value // 16, value % 16]
    return bytes([0xF0, 0x41, 0x00, 0x00, 0x23, 0x12] + body + [(128 - sum(body) % 128) % 128, 0xF7])


def data_set(message):
    """(address, value) of a 13-byte data-set message, else None."""
    if len(message) != 13 or message[0] != 0xF0 or message[-1] != 0xF7:
        return None
    return message[7] * 128 + message[8], message[9] * 16 + message[10]


class Session:
    """An X server of a given size, openbox on it, and the editor started as a new user starts it."""

    def __init__(self, test, size, settings=None, extra_env=None, args=()):
        self.workdir = tempfile.mkdtemp(prefix="corvan-real-wm-")
        test.addCleanup(shutil.rmtree, self.workdir, True)
        self.width, self.height = (int(n) for n in size.split("x"))
        self.xvfb = Xvfb(self.workdir, size)
        test.addCleanup(self.xvfb.stop)
        self.screen = Screen(self.xvfb.name)
        test.addCleanup(self.screen.close)
        self.wm = WindowManager(self.xvfb.name, self.workdir, self.screen)
        test.addCleanup(self.wm.stop)
        self.editor = Editor(self.xvfb.name, self.workdir, settings, extra_env, args)
        test.addCleanup(self.editor.stop)

    def describe(self):
        return ", ".join(f"{title!r} at {rect}" for title, rect in self.frames().items())

    def frames(self):
        """Title -> (left, top, width, height) of each managed window's frame on the screen."""
        found = {}
        for frame in self.screen.root.query_tree().children:
            try:
                if frame.get_attributes().map_state != X.IsViewable:
                    continue
                g = frame.get_geometry()
                stack = [frame]
                while stack:
                    window = stack.pop()
                    title = self.screen.title(window)
                    if title:
                        found.setdefault(title, (g.x, g.y, g.width + 2 * g.border_width,
                                                 g.height + 2 * g.border_width))
                    stack.extend(window.query_tree().children)
            except base.xerror.XError:
                continue
        return found

    def client(self, title):
        """The application's own window of that title (inside the frame), or None."""
        for frame in self.screen.root.query_tree().children:
            stack = [frame]
            while stack:
                window = stack.pop()
                try:
                    if self.screen.title(window) == title and window.get_attributes().map_state == X.IsViewable:
                        return window
                    stack.extend(window.query_tree().children)
                except base.xerror.XError:
                    continue
        return None

    def wait_for_frame(self, title, timeout=30):
        def shown():
            if self.editor.proc.poll() is not None:
                raise AssertionError(f"the editor ended: {self.editor.output()}")
            return self.frames().get(title)
        wait_until(shown, timeout, f"the window {title!r} is framed and shown")
        # The window manager places and decorates it; the editor may move it once more.
        time.sleep(1.5)
        return self.frames()[title]

    def settled_origin(self, window, still=1.0, timeout=30):
        """Where the window's top left stands on the screen once it has not moved for still seconds:
        the window manager places it, the editor may centre it again once it knows its frame."""
        last = [None, time.monotonic()]

        def settled():
            origin = window.translate_coords(self.screen.root, 0, 0)
            here = (-origin.x, -origin.y)
            if here != last[0]:
                last[0], last[1] = here, time.monotonic()
            return here if time.monotonic() - last[1] >= still else None
        return wait_until(settled, timeout, "the main window stays where it is")

    def on_screen(self, rect):
        left, top, width, height = rect
        return left >= 0 and top >= 0 and left + width <= self.width and top + height <= self.height


class WindowsOnTheScreenTest(unittest.TestCase):
    """Under a window manager, the main window and the device monitor lie wholly on the screen."""

    def test_device_monitor_lies_on_the_screen(self):
        for size in ("1600x1000", "1366x768"):
            with self.subTest(size=size):
                session = Session(self, size)
                main = session.wait_for_frame(MAIN_TITLE)
                monitor = session.wait_for_frame(MONITOR_TITLE)
                self.assertTrue(session.on_screen(main), f"main window at {main} on {size}")
                self.assertTrue(session.on_screen(monitor),
                                f"device monitor at {monitor} on {size}; {session.describe()}")

    def test_at_scale_2_the_window_and_its_menu_lie_on_the_screen(self):
        session = Session(self, "1600x1000", extra_env={"QT_SCALE_FACTOR": "2"})
        main = session.wait_for_frame(MAIN_TITLE)
        self.assertTrue(session.on_screen(main), f"main window at {main}; {session.describe()}")
        # The client window holds the menu bar at its top: on the screen with the frame.
        client = session.client(MAIN_TITLE)
        origin = client.translate_coords(session.screen.root, 0, 0)
        self.assertGreaterEqual(-origin.y, 0, "the menu bar starts above the screen")
        monitor = session.wait_for_frame(MONITOR_TITLE)
        self.assertTrue(session.on_screen(monitor), f"device monitor at {monitor}; {session.describe()}")


class ControlsOnJackTest(unittest.TestCase):
    """Volume's value box and a double-click, on a real JACK port with jack_midi_dump behind it."""

    def test_typed_value_and_double_click_send_one_message_each(self):
        turn = JackTurn()
        turn.__enter__()
        self.addCleanup(turn.__exit__)
        workdir = tempfile.mkdtemp(prefix="corvan-real-jack-")
        self.addCleanup(shutil.rmtree, workdir, True)
        device = JackDevice(workdir)
        self.addCleanup(device.stop)
        session = Session(self, "1600x1000", settings=f"[Midi]\nMidiOut={device.port()}\n{JackDevice.SETTINGS}",
                          extra_env={"JACK_DEFAULT_SERVER": device.server, "JACK_NO_START_SERVER": "1"})
        session.wait_for_frame(MAIN_TITLE)
        client = session.client(MAIN_TITLE)
        geometry = client.get_geometry()
        left, top = session.settled_origin(client)
        # The client holds the menu bar, the panels and the status line under them.
        status = wait_until(session.editor.status_height, 10, "the status line is written")
        menu = geometry.height - CLIENT_HEIGHT - status
        self.assertGreater(menu, 0, f"a client of {geometry.width} x {geometry.height} at 100 %, "
                                    f"a status line {status} high")
        # Volume: the Pre-Amp panel's first knob, at 10, 5 in the panel, 33 x 57, its value box on top.
        knob_left, knob_top = left + PANEL_BORDER + 10, top + menu + PANEL_BORDER + 5
        disp = session.screen.disp
        # The keys go where the input focus is: in the editor's window, as a click gives it.
        session.screen.focus(client)
        wait_until(lambda: session.screen.has_focus(client), 10, "the main window has the keys")

        def click(x, y, times=1):
            xtest.fake_input(disp, X.MotionNotify, x=x, y=y)
            disp.sync()
            time.sleep(0.1)
            for _ in range(times):
                xtest.fake_input(disp, X.ButtonPress, 1)
                xtest.fake_input(disp, X.ButtonRelease, 1)
                disp.sync()
                time.sleep(0.05)

        def sent(count):
            wait_until(lambda: len(device.messages()) >= count, 30, f"{count} message(s) reach the device")
            time.sleep(0.5)  # and no more after them
            return [data_set(m) for m in device.messages()]

        self.assertEqual(device.messages(), [], "nothing is sent at start")
        click(knob_left + 16, knob_top + 8)
        time.sleep(0.5)
        session.screen.type_text("75")
        session.screen.key("Return")
        self.assertEqual(sent(1), [(200, 75)], session.editor.output())

        click(knob_left + 16, knob_top + 40, times=2)
        self.assertEqual(sent(2), [(200, 75), (200, 50)], session.editor.output())

        # The turns are unsaved: closing would ask; the cleanup ends the editor by its pid.

class CompareOnJackTest(unittest.TestCase):
    """Compare (Ctrl+B) twice on a real JACK port: the reference's values of what differs, then the
    edit's again, byte for byte as jack_midi_dump receives them."""

    def test_compare_sends_only_the_differing_messages_and_back(self):
        turn = JackTurn()
        turn.__enter__()
        self.addCleanup(turn.__exit__)
        workdir = tempfile.mkdtemp(prefix="corvan-real-compare-")
        self.addCleanup(shutil.rmtree, workdir, True)
        device = JackDevice(workdir)
        self.addCleanup(device.stop)
        session = Session(self, "1600x1000", settings=f"[Midi]\nMidiOut={device.port()}\n{JackDevice.SETTINGS}",
                          extra_env={"JACK_DEFAULT_SERVER": device.server, "JACK_NO_START_SERVER": "1"})
        session.wait_for_frame(MAIN_TITLE)
        client = session.client(MAIN_TITLE)
        geometry = client.get_geometry()
        left, top = session.settled_origin(client)
        status = wait_until(session.editor.status_height, 10, "the status line is written")
        menu = geometry.height - CLIENT_HEIGHT - status
        disp = session.screen.disp
        session.screen.focus(client)
        wait_until(lambda: session.screen.has_focus(client), 10, "the main window has the keys")

        def settled(at_least):
            """Every message once at least that many arrived and no more came for a second."""
            try:
                wait_until(lambda: len(device.messages()) >= at_least, 30, f"{at_least} message(s) reach the device")
            except AssertionError as e:
                # What tells a message the editor never sent (the status line names the last one
                # sent) from one JACK lost on the way (jackd's XRun lines: a period whose graph ran
                # late, in the slow sanitizer build on a loaded machine).
                got = device.messages()
                raise AssertionError(f"{e}: {len(got)} came, the last {[data_set(m) for m in got[-4:]]}; the caption "
                                     f"{session.screen.title(client)!r}; the status line {session.editor.status()!r}; "
                                     f"jackd: {device.jackd_output()[-3000:]}; {session.editor.output()}") from None
            last = [len(device.messages()), time.monotonic()]

            def still():
                n = len(device.messages())
                if n != last[0]:
                    last[0], last[1] = n, time.monotonic()
                return time.monotonic() - last[1] >= 1.0
            wait_until(still, 30, "the messages stop coming")
            return device.messages()

        def type_into_box(knob_left, text):
            # A knob's value box: on top of the knob, 10 px below the Pre-Amp panel's top.
            xtest.fake_input(disp, X.MotionNotify, x=left + PANEL_BORDER + knob_left + 16,
                             y=top + menu + PANEL_BORDER + 5 + 8)
            disp.sync()
            time.sleep(0.1)
            xtest.fake_input(disp, X.ButtonPress, 1)
            xtest.fake_input(disp, X.ButtonRelease, 1)
            disp.sync()
            time.sleep(0.5)
            session.screen.type_text(text)
            session.screen.key("Return")

        # New sends Default.syx whole (and the refresh what moved), and it is the reference.
        session.screen.key("n", ("Control_L",))
        loaded = settled(3)
        self.assertEqual([len(m) for m in loaded[:3]], [255, 155, 13], session.editor.output())
        n = len(loaded)
        type_into_box(10, "75")  # Volume, 50 in Default.syx
        type_into_box(60, "33")  # Bass, 50 too
        edited = settled(n + 2)
        self.assertEqual(edited[n:], [data_set_message(200, 75), data_set_message(202, 33)])

        def compare(showing):
            """Ctrl+B, and the caption saying which side the window shows: a switch taken changes it
            before its first message goes out, so a key that is lost is told apart from messages
            that do not arrive."""
            session.screen.key("b", ("Control_L",))

            def switched():
                return (REFERENCE_CAPTION in (session.screen.title(client) or "")) == showing
            wait_until(switched, 30, f"Ctrl+B switches the window to {'the reference' if showing else 'the edit'} "
                                     f"(input focus on {disp.get_input_focus().focus}; {session.editor.output()})")

        compare(True)
        to_reference = settled(n + 4)
        self.assertEqual(to_reference[n + 2:], [data_set_message(200, 50), data_set_message(202, 50)],
                         session.editor.output())
        compare(False)
        back = settled(n + 6)
        self.assertEqual(back[n + 4:], [data_set_message(200, 75), data_set_message(202, 33)],
                         session.editor.output())
        # The edits are unsaved: closing would ask; the cleanup ends the editor by its pid.



class BlockBetweenEditorsOnJackTest(unittest.TestCase):
    """A block copied with a right-click in one editor and pasted in a second one running beside it,
    through the X clipboard: the second sends exactly what the block changes."""

    def test_pre_amp_copied_in_one_editor_and_pasted_in_another(self):
        turn = JackTurn()
        turn.__enter__()
        self.addCleanup(turn.__exit__)
        workdir = tempfile.mkdtemp(prefix="corvan-real-block-")
        self.addCleanup(shutil.rmtree, workdir, True)
        device = JackDevice(workdir)
        self.addCleanup(device.stop)
        settings = f"[Midi]\nMidiOut={device.port()}\n{JackDevice.SETTINGS}"
        env = {"JACK_DEFAULT_SERVER": device.server, "JACK_NO_START_SERVER": "1"}
        session = Session(self, "1600x1000", settings=settings, extra_env=env)
        screen, disp = session.screen, session.screen.disp

        def settled(at_least):
            wait_until(lambda: len(device.messages()) >= at_least, 30, f"{at_least} message(s) reach the device")
            last = [len(device.messages()), time.monotonic()]

            def still():
                n = len(device.messages())
                if n != last[0]:
                    last[0], last[1] = n, time.monotonic()
                return time.monotonic() - last[1] >= 1.0
            wait_until(still, 30, "the messages stop coming")
            return device.messages()

        def click(x, y, button=1):
            xtest.fake_input(disp, X.MotionNotify, x=x, y=y)
            disp.sync()
            time.sleep(0.2)
            xtest.fake_input(disp, X.ButtonPress, button)
            xtest.fake_input(disp, X.ButtonRelease, button)
            disp.sync()
            time.sleep(0.5)

        def started(editor):
            """The editor's window (still titled as at start), its top left and its menu bar's height."""
            wait_until(lambda: session.client(MAIN_TITLE), 30, "an editor's window is shown")
            client = session.client(MAIN_TITLE)
            left, top = session.settled_origin(client)
            status = wait_until(editor.status_height, 10, "the status line is written")
            menu = client.get_geometry().height - CLIENT_HEIGHT - status
            # On top, as a click on it would bring it: the two editors lie one over the other.
            active = disp.intern_atom("_NET_ACTIVE_WINDOW")
            screen.root.send_event(Xevent.ClientMessage(window=client, client_type=active,
                                                        data=(32, [2, X.CurrentTime, 0, 0, 0])),
                                   event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            disp.sync()
            time.sleep(0.5)
            screen.focus(client)
            wait_until(lambda: screen.has_focus(client), 10, "the editor's window has the keys")
            return client, left, top, menu

        def block_menu_item(x, y, index):
            """A right-click at x, y, then a click on item index of the menu it shows."""
            before = {w.id for w, _, _, _, o in screen.viewable() if o}
            click(x, y, button=3)

            def popup():
                return next((w for w, _, _, _, o in screen.viewable() if o and w.id not in before), None)
            menu = wait_until(popup, 10, "the right-click shows the block's menu")
            g = menu.get_geometry()
            click(g.x + g.width // 2, g.y + g.height * (2 * index + 1) // 4)

        def pre_amp_spot(left, top, menu):
            # Inside the Pre-Amp panel, between the Mic Level knob and the gain slider.
            return left + PANEL_BORDER + 395, top + menu + PANEL_BORDER + 40

        def type_into_box(left, top, menu, knob_left, text):
            click(left + PANEL_BORDER + knob_left + 16, top + menu + PANEL_BORDER + 13)
            screen.type_text(text)
            screen.key("Return")

        _, left, top, menu = started(session.editor)
        screen.key("n", ("Control_L",))
        n = len(settled(3))
        type_into_box(left, top, menu, 10, "75")  # Volume
        type_into_box(left, top, menu, 60, "33")  # Bass
        n = len(settled(n + 2))
        block_menu_item(*pre_amp_spot(left, top, menu), 0)  # Copy Pre-Amp Block

        # The second editor, over the first (each centres itself); the first keeps the clipboard.
        second_dir = tempfile.mkdtemp(prefix="second-", dir=session.workdir)
        second = Editor(session.xvfb.name, second_dir, settings, env)
        self.addCleanup(second.stop)
        _, left2, top2, menu2 = started(second)
        screen.key("n", ("Control_L",))
        n = len(settled(n + 3))
        block_menu_item(*pre_amp_spot(left2, top2, menu2), 1)  # Paste Pre-Amp Block
        pasted = settled(n + 2)
        self.assertEqual(pasted[n:], [data_set_message(200, 75), data_set_message(202, 33)],
                         second.output() + session.editor.output())
        # Both hold unsaved edits: closing would ask; the cleanups end the editors by their pids.


def write_rows(folder, count, settings=lambda n: []):
    """Rows 1 to count of a library: "01.syx" holding "Row 1", and so on, made by corvan-patch from
    the default patch, with settings(n)'s NAME=VALUE pairs besides. Their bytes, in row order."""
    os.makedirs(folder)
    tool = os.path.join(os.path.dirname(base.EDITOR), "corvan-patch")
    rows = []
    for n in range(1, count + 1):
        path = os.path.join(folder, f"{n:02d}.syx")
        subprocess.run([tool, "set", os.path.join(base.DATA, "Default.syx"), f"PatchName=Row {n}", *settings(n),
                        "-o", path], check=True, stdin=subprocess.DEVNULL, timeout=30)
        with open(path, "rb") as f:
            rows.append(f.read())
    return rows


def write_bank(path, names, workdir):
    """A bank of one patch per name, joined by corvan-patch from patches of the default patch.
    Its patches' bytes, in order."""
    tool = os.path.join(os.path.dirname(base.EDITOR), "corvan-patch")
    parts = []
    for n, name in enumerate(names):
        part = os.path.join(workdir, f"part{n}.syx")
        subprocess.run([tool, "set", os.path.join(base.DATA, "Default.syx"), f"PatchName={name}", "-o", part],
                       check=True, stdin=subprocess.DEVNULL, timeout=30)
        parts.append(part)
    subprocess.run([tool, "join", path] + parts, check=True, stdin=subprocess.DEVNULL, timeout=30)
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + 423] for i in range(0, len(data), 423)]


def whole_patches(messages):
    """The whole patches among the messages, each its 423 bytes, and whether any was cut short
    (a first message not followed by the second and the third)."""
    patches, cut = [], False
    for i, m in enumerate(messages):
        if len(m) != 255:
            continue
        if i + 2 < len(messages) and len(messages[i + 1]) == 155 and len(messages[i + 2]) == 13:
            patches.append(m + messages[i + 1] + messages[i + 2])
        else:
            cut = True
    return patches, cut


class LibraryOnJackTest(unittest.TestCase):
    """corvan-editor --library DIR on a real JACK port (20 ms between messages): Down auditions
    the next row, and the device ends on the row the user stopped at; a folder and a bank are
    searched, tagged and stepped through as a set list, by the keys alone; a block kept is already
    in the whole patch sent."""

    def start(self, rows, bank=(), row_settings=lambda n: [], window=""):
        turn = JackTurn()
        turn.__enter__()
        self.addCleanup(turn.__exit__)
        workdir = tempfile.mkdtemp(prefix="corvan-real-library-")
        self.addCleanup(shutil.rmtree, workdir, True)
        files = write_rows(os.path.join(workdir, "patches"), rows, row_settings)
        self.bank = write_bank(os.path.join(workdir, "patches", "bank.syx"), bank, workdir) if bank else []
        self.database = os.path.join(workdir, "data", "corvan-editor", "library.sqlite3")
        device = JackDevice(workdir)
        self.addCleanup(device.stop)
        data = os.path.join(workdir, "data")
        os.makedirs(data)
        session = Session(self, "1600x1000",
                          settings=f"[Midi]\nMidiOut={device.port()}\n{JackDevice.SETTINGS}MessagePause=20\n{window}",
                          extra_env={"JACK_DEFAULT_SERVER": device.server, "JACK_NO_START_SERVER": "1",
                                     "XDG_DATA_HOME": data},
                          args=["--library", os.path.join(workdir, "patches")])
        session.wait_for_frame(MAIN_TITLE)
        session.wait_for_frame(LIBRARY_TITLE)
        library = session.client(LIBRARY_TITLE)
        session.screen.focus(library)
        wait_until(lambda: session.screen.has_focus(library), 10, "the library window has the keys")
        self.assertEqual(device.messages(), [], "nothing is sent before a row is chosen")
        self.library = library
        return session, device, files

    def test_down_three_times_sends_rows_one_to_three_whole_and_in_order(self):
        session, device, files = self.start(5)
        for n in range(1, 4):
            session.screen.key("Down")
            wait_until(lambda: len(whole_patches(device.messages())[0]) >= n, 30,
                       f"row {n}'s patch reaches the device; {session.editor.output()}")
        time.sleep(1.0)  # and nothing more after them
        patches, cut = whole_patches(device.messages())
        self.assertFalse(cut, "a patch was cut short")
        self.assertEqual(patches, files[:3])

    def test_ten_downs_in_a_burst_end_on_the_tenth_row_with_fewer_sends(self):
        session, device, files = self.start(12)
        for _ in range(10):
            session.screen.key("Down")
        # Settled: the tenth row's patch has arrived and nothing has come for a second.
        wait_until(lambda: files[9] in whole_patches(device.messages())[0], 60,
                   f"the tenth row's patch reaches the device; {session.editor.output()}")
        count = [len(device.messages()), time.monotonic()]

        def quiet():
            if len(device.messages()) != count[0]:
                count[0], count[1] = len(device.messages()), time.monotonic()
            return time.monotonic() - count[1] >= 1.0
        wait_until(quiet, 30, "the device gets nothing more")
        patches, cut = whole_patches(device.messages())
        self.assertFalse(cut, "a patch was cut short")
        self.assertEqual(patches[-1], files[9], "the device does not end on the tenth row")
        self.assertLess(len(patches), 10, "every press sent a patch")
        rows = [files.index(p) for p in patches]
        self.assertEqual(rows, sorted(set(rows)), "the rows did not arrive in order")

    def test_a_kept_pre_amp_is_in_the_whole_patch_the_device_receives(self):
        # Keep Pre-Amp, as the last run left it; the rows' volumes differ, 80 and 20.
        volumes = {1: 80, 2: 20}
        session, device, files = self.start(2, row_settings=lambda n: [f"AmpVol={volumes[n]}"],
                                            window="[Window]\nLibraryKeep=Pre-Amp\n")
        volume = 200  # AmpVol's address: its nibbles are bytes 209 and 210 of the first message

        def patch_volume(patch):
            return patch[volume + 9] * 16 + patch[volume + 10]
        def arrived(patches, what):
            try:
                wait_until(lambda: len(whole_patches(device.messages())[0]) >= patches, 30, what)
            except AssertionError as e:
                raise AssertionError(f"{e}: {len(device.messages())} message(s) came; jackd: "
                                     f"{device.jackd_output()[-2000:]}; {session.editor.output()}") from None
        session.screen.key("Down")
        arrived(1, "row 1's patch reaches the device")
        # The first patch loaded has no patch before it to keep from: row 1 as its file holds it.
        self.assertEqual(whole_patches(device.messages())[0], files[:1])
        before = len(device.messages())
        session.screen.key("Down")
        arrived(2, "row 2's patch reaches the device")
        time.sleep(1.0)  # and nothing more after it
        patches, cut = whole_patches(device.messages())
        self.assertFalse(cut, "a patch was cut short")
        self.assertEqual(patch_volume(files[1]), 20)
        self.assertEqual(patch_volume(patches[1]), 80, "the whole patch sent is not already the mix")
        # Row 2 otherwise, its name included; the first message's checksum (byte 253) follows.
        differing = [i for i in range(len(files[1])) if patches[1][i] != files[1][i]]
        self.assertTrue({volume + 9, volume + 10} <= set(differing) <= {volume + 9, volume + 10, 253}, differing)
        # Nothing of row 2's own pre-amp went out, not even for one message.
        self.assertNotIn(data_set_message(volume, 20), device.messages()[before:])


    def query(self, sql):
        """The library's database as another program reads it meanwhile (WAL: the editor's
        changes are there once committed)."""
        import sqlite3
        if not os.path.exists(self.database):
            return []
        connection = sqlite3.connect(f"file:{self.database}?mode=ro", uri=True, timeout=5)
        try:
            return connection.execute(sql).fetchall()
        except sqlite3.OperationalError:
            return []
        finally:
            connection.close()

    def test_a_folder_and_a_bank_are_listed_searched_auditioned_tagged_and_stepped_as_a_set_list(self):
        session, device, files = self.start(2, bank=["One", "Two", "Three"])
        one, two = files
        screen = session.screen
        expected = []

        def then_device_gets(patch, what):
            expected.append(patch)
            wait_until(lambda: whole_patches(device.messages())[0] == expected, 30,
                       f"{what} reaches the device, after {len(expected) - 1} patches before it (the last "
                       f"messages' lengths {[len(m) for m in device.messages()[-8:]]}; the windows "
                       f"{session.describe()}; {session.editor.output()}")

        def keys(*names, modifiers=()):
            # Every key goes to the library window: a window that took the focus is named.
            self.assertTrue(screen.has_focus(self.library),
                            f"the library window lost the keys before {names}; the windows {session.describe()}")
            for name in names:
                screen.key(name, modifiers)
                time.sleep(0.1)

        def search(text):
            keys("f", modifiers=("Control_L",))
            screen.type_text(text)
            keys("Return")  # on to the rows found

        # Listed and auditioned by the arrow keys: the files by name, then the bank's patches.
        keys("Down")
        then_device_gets(one, "the first row (01.syx)")
        keys("Down")
        then_device_gets(two, "the second row (02.syx)")
        keys("Down")
        then_device_gets(self.bank[0], "the bank's first patch (bank.syx@1)")
        # Tagged: Alt+T is the tags field of the row chosen.
        keys("Up")
        then_device_gets(two, "the second row again")
        keys("t", modifiers=("Alt_L",))
        screen.type_text("live")
        keys("Return")
        wait_until(lambda: [(os.path.basename(p), n, t) for p, n, t in self.query("SELECT * FROM tags")]
                   == [("02.syx", 1, "live")], 10, "the tag is in the library's database")
        # Searched: typing in the search field leaves the bank's rows; Down takes the first.
        search("bank")
        keys("Down")
        then_device_gets(self.bank[0], "the first row found (bank.syx@1)")
        keys("Down")
        then_device_gets(self.bank[1], "the second row found (bank.syx@2)")
        # A set list: New (Alt+N) named in its dialog, the bank's second patch and the tagged row
        # added (Alt+A), found by its tag.
        keys("n", modifiers=("Alt_L",))
        session.wait_for_frame("New Set List")
        screen.type_text("Gig")
        screen.key("Return")
        wait_until(lambda: self.query("SELECT name FROM set_lists") == [("Gig",)], 10,
                   "the set list is in the library's database")
        time.sleep(0.5)  # and shown in the window
        keys("a", modifiers=("Alt_L",))
        search("live")
        keys("Down")
        then_device_gets(two, "the row tagged live")
        keys("a", modifiers=("Alt_L",))
        wait_until(lambda: [(os.path.basename(p), n) for p, n in
                            self.query("SELECT path, number FROM set_list_items ORDER BY position")]
                   == [("bank.syx", 2), ("02.syx", 1)], 10, "both places are in the set list")
        # Stepped through with Page Down: each step an audition, in the set list's order.
        keys("s", modifiers=("Alt_L",))
        keys("Next")
        then_device_gets(self.bank[1], "the set list's first place (bank.syx@2)")
        keys("Next")
        then_device_gets(two, "the set list's second place (02.syx)")
        time.sleep(1.0)  # and nothing more after them
        patches, cut = whole_patches(device.messages())
        self.assertFalse(cut, "a patch was cut short")
        self.assertEqual(patches, expected)


if __name__ == "__main__":
    base.EDITOR, base.DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
