"""A desktop of its own on which Orca listens to one program.

Starts an Xvfb with openbox, a private D-Bus session bus (which starts the
AT-SPI bus when Orca asks for it), a speech-dispatcher whose only voice
writes each utterance as a line into a file, Orca, and then the program,
copied into an empty folder. The caller types with xdotool and waits for what
is said; everything started here is stopped again, whatever happens.

The session is in C.UTF-8, or in a locale of a user's (de_DE.UTF-8) made for
it alone from Debian's locale sources, so that Orca, the C library's
translations of the roles and speech-dispatcher's punctuation tables speak
that language too, as on the desktop of a user who speaks it.
"""

import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

# A guard against a hang, never a measure: a step that works takes well
# under a second.
TIMEOUT = 20.0

HERE = os.path.dirname(os.path.abspath(__file__))

# What the desktop needs, and the Debian package that brings it.
NEEDED = {
    "/usr/bin/Xvfb": "xvfb",
    "/usr/bin/openbox": "openbox",
    "/usr/bin/xdotool": "xdotool",
    "/usr/bin/dbus-daemon": "dbus-daemon",
    "/usr/share/dbus-1/session.conf": "dbus-session-bus-common",
    "/usr/libexec/at-spi-bus-launcher": "at-spi2-core",
    "/usr/bin/speech-dispatcher": "speech-dispatcher",
    "/usr/lib/speech-dispatcher-modules/sd_generic": "speech-dispatcher",
    "/usr/bin/orca": "orca",
    "/usr/bin/python3": "python3",
}

# Orca 43's defaults but for the first-start questions.
ORCA_SETTINGS = {
    "general": {"firstStart": False},
    "profiles": {
        "default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}},
    },
    "pronunciations": {},
    "keybindings": {},
}

# Debian's punctuation tables, so that a sign is said as a user hears it: the
# session language's.
SPEECHD_CONF = """\
DefaultModule file
AddModule "file" "sd_generic" "file.conf"
DefaultLanguage "{language}"
AudioOutputMethod "alsa"
SymbolsPreproc "char"
SymbolsPreprocFile "gender-neutral.dic"
SymbolsPreprocFile "font-variants.dic"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "emojis.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
"""

# The generic module puts each utterance into the command in place of $DATA,
# its quotes escaped for single quotes. It would split an utterance after
# each delimiter that a space follows ("." unless told); a backtick, which
# nothing here says, keeps each utterance on one line. Without a charset the
# module would hand on the text in ISO 8859-1.
GENERIC_CONF = """\
GenericExecuteSynth "printf '%s\\\\n' '$DATA' >> '{log}'"
GenericDelimiters "`"
GenericMaxChunkLength 100000
GenericLanguage "{language}" "{language}" "utf-8"
AddVoice "{language}" "MALE1" "file"
"""


# What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer write
# when they find a fault.
SANITIZER_REPORT = re.compile(r"ERROR: (?:Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


class Unavailable(Exception):
    """Something the desktop needs is not installed."""


class NotSaid(AssertionError):
    """Orca did not say what was expected in time."""


def missing_packages():
    return sorted({package for path, package in NEEDED.items() if not os.path.exists(path)})


def locale_source(locale):
    """Where Debian's package locales keeps the definition of a locale."""
    return os.path.join("/usr/share/i18n/locales", locale.split(".")[0])


class SpeechLog:
    """The utterances in the speech file, one a line, spaces collapsed, and a
    cursor: what is expected is looked for after it."""

    def __init__(self, path):
        self._path = path
        self.cursor = 0

    def lines(self):
        try:
            with open(self._path, encoding="utf-8", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        # The last line may still be being written.
        complete = text.split("\n")[:-1]
        return [" ".join(line.split()) for line in complete]

    def text(self):
        return "\n".join(self.lines())

    def skip_to_end(self):
        self.cursor = len(self.text())

    def line_at(self, position):
        """The number (from 0) of the utterance that a position in the text
        falls in; the end of one counts as in it."""
        return self.text().count("\n", 0, position)

    def expect(self, pattern, what=None, timeout=TIMEOUT):
        """Waits until `pattern` (a regular expression, ^ and $ at each
        utterance) is said after the cursor; moves the cursor past it."""
        regex = re.compile(pattern, re.MULTILINE)
        deadline = time.monotonic() + timeout
        while True:
            match = regex.search(self.text(), self.cursor)
            if match:
                self.cursor = match.end()
                return match
            if time.monotonic() > deadline:
                raise NotSaid(f"Orca did not say {what or pattern!r} within {timeout:.0f} s")
            time.sleep(0.02)


class Desktop:
    """Use as a context manager: on entry the program has started, after
    Orca. `locale`, such as "de_DE.UTF-8", is the session's; None is
    C.UTF-8. `greeting` is what Orca says as it starts, in that language."""

    def __init__(self, program, locale=None, greeting="Screen reader on"):
        self._program = program
        self._locale = locale
        self._greeting = greeting
        self._folder = None
        self._children = []
        self._program_process = None
        self._env = {}
        self.speech = None

    def __enter__(self):
        missing = missing_packages()
        if self._locale and not os.path.exists(locale_source(self._locale)):
            missing.append("locales")
        if missing:
            raise Unavailable("not installed: " + " ".join(missing))
        self._folder = tempfile.mkdtemp(prefix="trevnik-orca-")
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception):
        self.close()

    def press(self, *keys):
        """Presses the keys (xdotool's names); what is expected next is said
        after them."""
        self.speech.skip_to_end()
        self._xdotool("key", "--delay", "50", *keys)

    def type(self, text):
        self.speech.skip_to_end()
        self._xdotool("type", "--delay", "50", text)

    def expect(self, pattern, what=None, timeout=TIMEOUT):
        return self.speech.expect(pattern, what, timeout)

    def transcript(self):
        return "\n".join(f"{n:3}  {line}" for n, line in enumerate(self.speech.lines(), 1))

    def output_of(self, name):
        """The last lines a started process wrote, for a failure report."""
        return "".join(self._lines_of(name)[-30:])

    def _lines_of(self, name):
        try:
            path = os.path.join(self._folder, name + ".out")
            with open(path, encoding="utf-8", errors="replace") as out:
                return out.readlines()
        except (FileNotFoundError, TypeError):
            return []

    def sanitizer_report(self):
        """The program's output from its first sanitizer report on, or ""."""
        lines = self._lines_of("program")
        for n, line in enumerate(lines):
            if SANITIZER_REPORT.search(line):
                return "".join(lines[max(n - 2, 0):n + 60])
        return ""

    def end_program(self):
        """Ends the program as a user does: Alt+F4, which the window manager
        turns into a close of the focused window, until its last window has
        closed. A sanitizer's checks at exit, leaks among them, run only in
        a program that ends so. Returns why the program did not end well: it
        was still running, ended with a status other than 0, or wrote a
        sanitizer's report; None when it did."""
        child = self._program_process
        if child is None:
            return "the program was never started"
        deadline = time.monotonic() + TIMEOUT
        while child.poll() is None:
            if time.monotonic() > deadline:
                return f"the program still ran {TIMEOUT:.0f} s after Alt+F4"
            self._xdotool("key", "alt+F4")
            try:
                child.wait(timeout=3)
            except subprocess.TimeoutExpired:
                pass
        report = self.sanitizer_report()
        if report:
            return f"the program ended with status {child.returncode} and this report:\n{report}"
        if child.returncode != 0:
            return f"the program ended with status {child.returncode}"
        return None

    def _start(self):
        folder = self._folder
        home = os.path.join(folder, "home")
        runtime = os.path.join(folder, "runtime")
        config = os.path.join(home, ".config")
        data = os.path.join(home, ".local", "share")
        speechd = os.path.join(config, "speech-dispatcher")
        for path in (runtime, os.path.join(home, ".cache"), os.path.join(data, "orca"),
                     os.path.join(speechd, "modules")):
            os.makedirs(path)
        os.chmod(runtime, 0o700)

        speech_file = os.path.join(folder, "speech.log")
        self.speech = SpeechLog(speech_file)
        # Nothing of the caller's session (bus, display, toolkit settings)
        # comes in; the sanitizers' options do.
        self._env = {
            "PATH": "/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": config,
            "XDG_DATA_HOME": data,
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self._env[name] = os.environ[name]

        # speech-dispatcher opens a sound device, though this voice plays
        # nothing.
        write(os.path.join(home, ".asoundrc"),
              "pcm.!default { type null }\nctl.!default { type null }\n")
        write(os.path.join(data, "orca", "user-settings.conf"), json.dumps(ORCA_SETTINGS, indent=4))
        language = "en"
        if self._locale:
            # The C library reads the locale from LOCPATH alone, so nothing
            # of the system's is changed or needed.
            locales = os.path.join(folder, "locales")
            os.mkdir(locales)
            name, charset = self._locale.split(".")
            subprocess.run(["localedef", "-i", name, "-f", charset, os.path.join(locales, self._locale)],
                           check=True, capture_output=True, timeout=TIMEOUT)
            self._env["LOCPATH"] = locales
            self._env["LANG"] = self._locale
            language = name.split("_")[0]
        write(os.path.join(speechd, "speechd.conf"), SPEECHD_CONF.format(language=language))
        write(os.path.join(speechd, "modules", "file.conf"), GENERIC_CONF.format(log=speech_file, language=language))

        self._env["DISPLAY"] = ":" + self._start_reporting(
            "Xvfb", ["Xvfb", "-displayfd", "{fd}", "-noreset", "-nolisten", "tcp",
                     "-screen", "0", "1280x1024x24"])
        # Without a window manager no window gets the focus, and keys reach
        # none.
        self._spawn("openbox", ["openbox", "--sm-disable"])
        self._wait("openbox to manage the screen", self._window_manager_runs)
        self._env["DBUS_SESSION_BUS_ADDRESS"] = self._start_reporting(
            "dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"])

        socket = os.path.join(runtime, "speechd.sock")
        self._spawn("speech-dispatcher",
                    ["speech-dispatcher", "--run-single", "--timeout", "0",
                     "--config-dir", speechd, "--communication-method", "unix_socket",
                     "--socket-path", socket, "--log-dir", os.path.join(folder, "speechd-logs")])
        self._wait("speech-dispatcher's socket", lambda: os.path.exists(socket))
        self._env["SPEECHD_ADDRESS"] = "unix_socket:" + socket

        self._spawn("orca", ["/usr/bin/python3", os.path.join(HERE, "orca_beside_others.py")])
        # Orca's greeting: from now on it listens and has turned the
        # programs' accessibility on, so the program starts after it, as for
        # a user of a screen reader.
        self.expect("^" + re.escape(self._greeting) + r"\.?$", self._greeting)

        game = os.path.join(folder, "game")
        os.mkdir(game)
        copy = os.path.join(game, os.path.basename(self._program))
        shutil.copy2(self._program, copy)
        self._program_process = self._spawn("program", [copy], cwd=game, extra={"QT_QPA_PLATFORM": "xcb"})

    def _window_manager_runs(self):
        # Only a window manager sets the current desktop that xdotool asks.
        return subprocess.run(["xdotool", "get_desktop"], env=self._env, capture_output=True,
                              timeout=TIMEOUT).returncode == 0

    def _spawn(self, name, command, cwd=None, extra=None, pass_fds=()):
        env = dict(self._env, **(extra or {}))
        with open(os.path.join(self._folder, name + ".out"), "ab") as out:
            # A session of its own, so that what the process starts in turn
            # (a bus's services, a speech module) is stopped with it.
            child = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                     start_new_session=True)
        self._children.append((name, child))
        return child

    def _start_reporting(self, name, command):
        """Starts a server that writes where it listens to a descriptor
        ({fd} in the command) once it takes clients; returns that line."""
        read_end, write_end = os.pipe()
        try:
            command = [arg.replace("{fd}", str(write_end)) for arg in command]
            self._spawn(name, command, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            line = read_line(read_end)
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if not line:
            raise RuntimeError(f"{name} did not start:\n{self.output_of(name)}")
        return line

    def _wait(self, what, condition):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            dead = [name for name, child in self._children if child.poll() is not None]
            if dead:
                raise RuntimeError(f"{dead[0]} ended while waiting for {what}:\n"
                                   f"{self.output_of(dead[0])}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"no {what} within {TIMEOUT:.0f} s")
            time.sleep(0.02)

    def _xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self._env, check=True, timeout=TIMEOUT)

    def close(self):
        # The program first, so that Orca has nothing more to say; the X
        # server last, as everything else is its client. A program still
        # running here has failed its scenario, or end_program() has.
        for _, child in reversed(self._children):
            signal_group(child, signal.SIGTERM)
            try:
                child.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            # Also whatever the process started and left behind.
            signal_group(child, signal.SIGKILL)
            child.wait()
        self._children = []
        if self._folder:
            shutil.rmtree(self._folder, ignore_errors=True)
            self._folder = None


def signal_group(child, number):
    try:
        os.killpg(child.pid, number)
    except ProcessLookupError:
        pass


def read_line(fd):
    """The first line written to the pipe, or "" when its writer ends first or
    takes longer than the timeout."""
    data = b""
    deadline = time.monotonic() + TIMEOUT
    while b"\n" not in data:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
            return ""
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode().split("\n")[0].strip()


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
