#!/usr/bin/python3
"""Plays Trevnik by keyboard while the screen reader Orca listens, and checks
what Orca says: each scenario is one short game on a desktop of its own.

Usage:  orca_hears_trevnik.py PROGRAM SCENARIO

Prints everything Orca said. Exits 0 when Orca said what the scenario
expects and the program, then closed with Alt+F4 as a user closes it, ended
with status 0 and wrote no sanitizer report; 1 when not, and 77 (a skip)
when a tool is missing, except under CI, where that fails too.
"""

import os
import re
import signal
import sys
import time
import traceback

sys.dont_write_bytecode = True

from listening_desktop import Desktop, NotSaid, Unavailable  # noqa: E402

TITLE = r"Zorvels from .+"
FIRST_FOCUS = r"^Submit Answer push button\.$"

# Tab from the first focus once round the window: all that Orca says at each
# stop. The answer box is named by its question, of which there is none yet.
TAB_WALK = [
    "2 times table push button.",
    "Save and Exit push button.",
    "10 times table push button.",
    "9 times table push button.",
    "8 times table push button.",
    "7 times table push button.",
    "6 times table push button.",
    "5 times table push button.",
    "4 times table push button.",
    "3 times table push button.",
    "12 times table push button.",
    "11 times table push button.",
    re.compile(r"(.* )?text\."),
    "Playing instructions push button.",
    "Create a desktop shortcut push button.",
    "Submit Answer push button.",
]

INSTRUCTIONS = [
    "Click the times table of your choice.",
    "Enter your answer to the question that appears.",
    "Hit return or click 'Submit Answer'.",
    "Watch your score increase or decrease.",
]

# Orca's own words for the keys pressed here.
KEY_ECHOES = {"tab", "space", "return", "backspace", "left shift"} | {str(d) for d in range(10)}


def is_echo(line):
    return line.rstrip(".") in KEY_ECHOES


def written(text):
    """A pattern for `text` as speech-dispatcher passes it on, which may drop
    a quotation mark."""
    return re.escape(text).replace("'", r"\W*")


def score_said(table, score):
    """The end of a table's score announcement as speech-dispatcher passes it
    on: at Orca's default punctuation level a minus sign is said as "minus".
    No punctuation may be read out in it, a colon say."""
    number = f"(?:minus |-){-score}" if score < 0 else str(score)
    return rf"{table} times table score is {number}\."


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def lines_between(desk, after, before):
    """The utterances after the one at position `after` and before the one at
    position `before`, key echoes left out."""
    speech = desk.speech
    lines = speech.lines()[speech.line_at(after) + 1:speech.line_at(before)]
    return [line for line in lines if not is_echo(line)]


def said_since(desk, position):
    """The utterances after the one at `position`, through the one last
    expected, key echoes left out."""
    speech = desk.speech
    lines = speech.lines()[speech.line_at(position) + 1:speech.line_at(speech.cursor) + 1]
    return [line for line in lines if not is_echo(line)]


def refocus(desk):
    """Away from the first focus and back: Orca says it again."""
    desk.press("shift+Tab")
    desk.expect(r"^Create a desktop shortcut push button\.$", "Create a desktop shortcut")
    desk.press("Tab")
    desk.expect(FIRST_FOCUS, "Submit Answer push button, after shift+Tab, Tab")


def wait_for_window(desk):
    """Keys pressed before the window has the focus reach nothing. When Orca
    heard nothing of the window opening (the start scenario fails on that),
    the others go on from the first focus said again."""
    try:
        desk.expect(FIRST_FOCUS, "Submit Answer push button, the first focus", timeout=5)
    except NotSaid:
        refocus(desk)


def ask_seven_times_table(desk):
    """Chooses the 7 times table; returns the multiplier Orca said."""
    desk.press(*["Tab"] * 6)
    desk.expect(r"^7 times table push button\.$", "7 times table push button")
    desk.press("space")
    question = desk.expect(r"What is (\d+) times 7\W+text\b", "What is N times 7, naming the box")
    return int(question.group(1))


def start(desk):
    """At the start the window's title and the focus, nothing else; then every
    stop of the tab order, each alone."""
    greeting = desk.speech.cursor
    try:
        desk.expect(FIRST_FOCUS, "Submit Answer push button, the first focus")
    except NotSaid:
        refocus(desk)
        # Qt's AT-SPI bridge connects asynchronously: a window activated
        # before it is up is never announced.
        raise AssertionError(
            "Orca said nothing as the window opened, yet named the first focus after "
            "shift+Tab, Tab: the window had the focus before the program's accessibility "
            "was up, and nothing told Orca of the window or the focus again") from None
    said = said_since(desk, greeting)
    # Each start once, with no second try: whether the window was active
    # before the program's link to Orca was up or only after, the title is
    # to be said.
    check(said != ["Submit Answer push button."],
          "at start Orca named the focus but not the window: it has no title, or it was active "
          "before the program's link to Orca was up and nothing told Orca of it again")
    check(len(said) == 2 and re.fullmatch(TITLE + r"\.", said[0])
          and said[1] == "Submit Answer push button.",
          f"at start Orca said {said}, expected only the title and 'Submit Answer push button.'")

    for stop in TAB_WALK:
        previous = desk.speech.cursor
        desk.press("Tab")
        wanted = stop.pattern if isinstance(stop, re.Pattern) else re.escape(stop)
        desk.expect("^" + wanted + "$", getattr(stop, "pattern", stop))
        said = said_since(desk, previous)
        check(len(said) == 1, f"Tab to {getattr(stop, 'pattern', stop)!r}: Orca said {said}")


def question(desk):
    """The question is said in words as the box takes the focus, and again by
    Where Am I."""
    wait_for_window(desk)
    asked = desk.speech.cursor
    multiplier = ask_seven_times_table(desk)
    desk.press("KP_Enter")  # Where Am I, in Orca's desktop layout
    desk.expect(rf"What is {multiplier} times 7\b", f"What is {multiplier} times 7 (Where Am I)")
    said = desk.speech.text()[asked:desk.speech.cursor]
    check(not re.search(r"\bstar\b|asterisk|\*", said, re.IGNORECASE),
          "the question's sign was said as a sign, not as 'times'")


def verdicts(desk):
    """Each answer's verdict and the table's new score are said while the box
    keeps the focus, the same wrong answer twice too."""
    wait_for_window(desk)
    multiplier = ask_seven_times_table(desk)
    product = multiplier * 7
    answers = [
        # (typed, verdict, new score); None: Enter again on the same answer
        (str(product), "That is correct. Well done!", 1),
        (str(product + 1), "That is not correct. Have another try.", 0),
        (None, "That is not correct. Have another try.", -1),
    ]
    in_box = ""
    for typed, verdict, score in answers:
        if typed is not None:
            if in_box:
                desk.press(*["BackSpace"] * len(in_box))
            desk.type(typed)
            in_box = typed
        desk.press("Return")
        pressed = desk.speech.cursor
        said = desk.expect(written(verdict) + r"\s" + score_said(7, score),
                           f"{verdict} 7 times table score is {score}, for the answer {in_box}")
        before = lines_between(desk, pressed, said.start())
        check(not before, f"before the verdict Orca said {before}: the focus left the answer box")
    desk.press("KP_Enter")
    desk.expect(rf"What is {multiplier} times 7\b", "the question (Where Am I after the answers)")


def empty_answer(desk):
    """Enter on an empty box: the message box's title, text and button."""
    wait_for_window(desk)
    desk.press("Tab")
    desk.expect(r"^2 times table push button\.$", "2 times table push button")
    desk.press("space")
    desk.expect(r"\btext\b", "the answer box")
    desk.press("Return")
    desk.expect(r"\bNo answer given\b", "No answer given")
    desk.expect(written("You haven't entered an answer."), "You haven't entered an answer.")
    desk.expect(r"\bOK push button\b", "OK push button")


def instructions(desk):
    """The instructions window reads its four sentences as it opens, then its
    button."""
    wait_for_window(desk)
    desk.press("shift+Tab", "shift+Tab")
    desk.expect(r"^Playing instructions push button\.$", "Playing instructions push button")
    desk.press("space")
    desk.expect(r"^Instructions\b", "the window's title, Instructions")
    for sentence in INSTRUCTIONS:
        desk.expect(written(sentence), sentence)
    desk.expect(r"\bClose push button\b", "Close push button")


def title(desk):
    """Orca's read-title command says the main window's title."""
    wait_for_window(desk)
    heard = desk.speech.cursor
    desk.press("KP_Insert+KP_Enter")  # Read title, in Orca's desktop layout
    desk.expect(TITLE, "the main window's title, by the read-title command")
    check(not any(re.search(r"\bframe\b|push button", line) for line in said_since(desk, heard)),
          f"the read-title command said more than the title: {said_since(desk, heard)}")


SCENARIOS = {f.__name__: f for f in (start, question, verdicts, empty_answer, instructions, title)}


def play(name, desk):
    """Runs the scenario; returns why it failed, or None."""
    try:
        SCENARIOS[name](desk)
        empty = [n for n, line in enumerate(desk.speech.lines(), 1) if not line]
        check(not empty, f"empty utterances at lines {empty}")
    except AssertionError as error:
        return str(error)
    except Exception:  # a broken step, reported with what was said before it
        return traceback.format_exc()
    return None


def main(argv):
    if len(argv) != 3 or argv[2] not in SCENARIOS:
        sys.exit(f"usage: {argv[0]} PROGRAM {{{'|'.join(SCENARIOS)}}}")
    program, name = argv[1], argv[2]
    # So that a stopped test still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    began = time.monotonic()
    try:
        with Desktop(program) as desk:
            failure = play(name, desk)
            said = desk.transcript()
            # Whatever became of the scenario, the program is ended as a
            # user ends it, and its exit status and output are checked: a
            # sanitizer reports leaks only as a program exits.
            ending = desk.end_program()
            print(f"What Orca said ({name}):\n{said}")
            failures = [f for f in (failure, ending) if f]
            if failures:
                print("\nFAILED: " + "\n".join(failures))
                for process in ("program", "orca"):
                    output = desk.output_of(process)
                    if output:
                        print(f"\nThe last output of {process}:\n{output}")
                return 1
    except Unavailable as error:
        if os.environ.get("CI"):
            print(f"{error} (tools/install-deps.sh installs them)")
            return 1
        print(f"{error}: skipped")
        return 77
    print(f"\n{name}: passed in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
