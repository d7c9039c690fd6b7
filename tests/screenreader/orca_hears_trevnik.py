#!/usr/bin/python3
"""Plays Trevnik by keyboard while the screen reader Orca listens, and checks
what Orca says: each scenario is one short game on a desktop of its own.

Usage:  orca_hears_trevnik.py PROGRAM SCENARIO [LANGUAGE]

LANGUAGE (default en, in C.UTF-8) is the language of the whole session, the
program's and Orca's; some scenarios are played in English only.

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

# What is said in each language: the program's texts as its catalog has
# them, and Orca's words around them (the roles, as the C library's
# translations of AT-SPI name them; the minus of a negative number and the
# dot of an address, as speech-dispatcher's punctuation tables say them).
# {table}, {multiplier}, {score}, {site} are the values said in them.
LANGUAGES = {
    "en": {
        "locale": None,
        "button": "{name} push button.",
        "box": "text",
        "submit": "Submit Answer",
        "shortcut": "Create a desktop shortcut",
        "table": "{table} times table",
        "question": "What is {multiplier} times {table}",
        # The question's sign said as a sign, not as a word.
        "sign": r"\bstar\b|asterisk|\*",
        "right": "That is correct. Well done!",
        "wrong": "That is not correct. Have another try.",
        "score": "{table} times table score is {score}.",
        "minus": "minus",
        "instructions button": "Playing instructions",
        "instructions title": "Instructions",
        "instructions": [
            "Click the times table of your choice.",
            "Enter your answer to the question that appears.",
            "Hit return or click 'Submit Answer'.",
            "Watch your score increase or decrease.",
        ],
        "close": "Close",
        "picture": "Sponsor's picture, opens {site}",
        "dot": "dot",
        "greeting": "Screen reader on",
        "key echoes": {"tab", "space", "return", "backspace", "left shift"},
    },
    "de": {
        "locale": "de_DE.UTF-8",
        "button": "{name} Druckknopf.",
        "box": "Text",
        "submit": "Antwort prüfen",
        "shortcut": "Desktop-Verknüpfung erstellen",
        "table": "{table}er-Reihe",
        "question": "Wie viel ist {multiplier} mal {table}?",
        "sign": r"Mittelpunkt|·",
        "right": "Das ist richtig. Gut gemacht!",
        "wrong": "Das ist falsch. Versuch es noch mal.",
        "score": "Dein Punktestand in der {table}er-Reihe ist {score}.",
        "minus": "Minus",
        "instructions button": "Spielanleitung",
        "instructions title": "Spielanleitung",
        "instructions": [
            "Klicke auf die Reihe, die du üben möchtest.",
            "Tippe deine Antwort auf die Aufgabe ein, die erscheint.",
            "Drücke Enter oder klicke auf den Knopf Antwort prüfen.",
            "Sieh zu, wie dein Punktestand steigt oder sinkt.",
        ],
        "close": "Fertig",
        "picture": "Bild des Sponsors, öffnet {site}",
        "dot": "Punkt",
        "greeting": "Bildschirmleser an",
        "key echoes": {"tab", "leerzeichen", "enter", "löschen", "umschalt links"},
    },
    # The other languages play the instructions, whose sentences name a button.
    "fr": {
        "locale": "fr_FR.UTF-8",
        "button": "{name} bouton.",
        "submit": "Valider",
        "shortcut": "Créer un raccourci sur le bureau",
        "instructions button": "Comment jouer",
        "instructions title": "Comment jouer",
        "instructions": [
            "Clique sur la table de ton choix.",
            "Tape ta réponse à la question qui apparaît.",
            "Appuie sur Entrée ou clique sur le bouton Valider.",
            "Regarde ton score monter ou descendre.",
        ],
        "close": "Fermer",
        "greeting": "Lecteur d’écran activé",
        "key echoes": {"tabulation", "espace", "entrée", "maj gauche"},
    },
    "es": {
        "locale": "es_ES.UTF-8",
        "button": "{name} botón de pulsación.",
        "submit": "Comprobar",
        "shortcut": "Crear acceso directo en el escritorio",
        "instructions button": "Cómo jugar",
        "instructions title": "Instrucciones",
        "instructions": [
            "Haz clic en la tabla que quieras.",
            "Escribe tu respuesta a la pregunta que aparece.",
            "Pulsa Intro o haz clic en el botón Comprobar.",
            "Mira cómo sube o baja tu puntuación.",
        ],
        "close": "Cerrar",
        "greeting": "Lector de pantalla activado",
        "key echoes": {"tab", "espacio", "intro", "mayúsculas izquierda"},
    },
    "nl": {
        "locale": "nl_NL.UTF-8",
        "button": "{name} drukknop.",
        "submit": "Nakijken",
        "shortcut": "Snelkoppeling op bureaublad maken",
        "instructions button": "Speluitleg",
        "instructions title": "Uitleg",
        "instructions": [
            "Klik op de tafel die je wilt oefenen.",
            "Typ je antwoord op de vraag die verschijnt.",
            "Druk op Enter of klik op de knop Nakijken.",
            "Kijk hoe je score omhoog of omlaag gaat.",
        ],
        "close": "Sluiten",
        "greeting": "Schermlezer aan",
        "key echoes": {"tab", "spatie", "return", "linker shift"},
    },
    "pl": {
        "locale": "pl_PL.UTF-8",
        "button": "{name} przycisk.",
        "submit": "Sprawdź",
        "shortcut": "Utwórz skrót na pulpicie",
        "instructions button": "Instrukcja gry",
        "instructions title": "Instrukcja",
        "instructions": [
            "Kliknij, przez ile chcesz mnożyć.",
            "Wpisz odpowiedź na pytanie, które się pojawi.",
            "Naciśnij Enter albo kliknij przycisk Sprawdź.",
            "Patrz, jak twój wynik rośnie albo maleje.",
        ],
        "close": "Zamknij",
        "greeting": "Czytnik ekranowy jest włączony",
        "key echoes": {"tabulacja", "odstęp", "return", "lewy shift"},
    },
}

# The language the scenario is played in, from LANGUAGES.
say = LANGUAGES["en"]


def is_echo(line):
    text = line.rstrip(".")
    return (len(text) == 1 and text.isdigit()) or text.lower() in say["key echoes"]


def written(text):
    """A pattern for `text` as speech-dispatcher passes it on, which may drop
    a quotation mark."""
    return re.escape(text).replace("'", r"\W*")


def words(text):
    """A pattern for `text` said with its words in order and nothing between
    them but what is no word: a punctuation mark said by its name ("colon")
    is a word that does not match."""
    return r"\W+".join(re.escape(word) for word in re.findall(r"\w+", text))


def said_as(key, **values):
    """The pattern for the text `key` of the language with `values` in it,
    each a pattern of its own."""
    parts = re.split(r"\{(\w+)\}", say[key])
    return "".join(written(part) if n % 2 == 0 else values[part] for n, part in enumerate(parts))


def button(name):
    """A push button named `name` as Orca says it when it takes the focus,
    an utterance of its own."""
    return "^" + written(say["button"].format(name=name)) + "$"


def score_said(table, score):
    """The end of a table's score announcement as speech-dispatcher passes it
    on: at Orca's default punctuation level a minus sign is said as "minus".
    No punctuation may be read out in it, a colon say."""
    number = rf"(?:{say['minus']} |-){-score}" if score < 0 else str(score)
    return said_as("score", table=str(table), score=number)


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


def first_focus():
    return button(say["submit"])


def refocus(desk):
    """Away from the first focus and back: Orca says it again."""
    desk.press("shift+Tab")
    desk.expect(button(say["shortcut"]), say["shortcut"])
    desk.press("Tab")
    desk.expect(first_focus(), f"{say['submit']}, after shift+Tab, Tab")


def wait_for_window(desk):
    """Keys pressed before the window has the focus reach nothing. When Orca
    heard nothing of the window opening (the start scenario fails on that),
    the others go on from the first focus said again."""
    try:
        desk.expect(first_focus(), f"{say['submit']}, the first focus", timeout=5)
    except NotSaid:
        refocus(desk)


def question_said(multiplier):
    return said_as("question", multiplier=multiplier, table="7")


def ask_seven_times_table(desk):
    """Chooses the 7 times table; returns the multiplier Orca said."""
    desk.press(*["Tab"] * 6)
    seven = say["table"].format(table=7)
    desk.expect(button(seven), f"{seven}, a button")
    desk.press("space")
    question = desk.expect(question_said(r"(\d+)") + r"\W+" + re.escape(say["box"]) + r"\b",
                           f"{say['question']}, naming the box")
    return int(question.group(1))


def start(desk):
    """At the start the window's title and the focus, nothing else; then every
    stop of the tab order, each alone."""
    greeting = desk.speech.cursor
    try:
        desk.expect(first_focus(), "Submit Answer push button, the first focus")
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
    desk.expect(question_said(str(multiplier)), f"the question of {multiplier} and 7 (Where Am I)")
    said = desk.speech.text()[asked:desk.speech.cursor]
    check(not re.search(say["sign"], said, re.IGNORECASE),
          "the question's sign was said as a sign, not as a word")


def verdicts(desk):
    """Each answer's verdict and the table's new score are said while the box
    keeps the focus, the same wrong answer twice too."""
    wait_for_window(desk)
    multiplier = ask_seven_times_table(desk)
    product = multiplier * 7
    answers = [
        # (typed, verdict, new score); None: Enter again on the same answer
        (str(product), say["right"], 1),
        (str(product + 1), say["wrong"], 0),
        (None, say["wrong"], -1),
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
                           f"{verdict} {say['score'].format(table=7, score=score)}, for the answer {in_box}")
        before = lines_between(desk, pressed, said.start())
        check(not before, f"before the verdict Orca said {before}: the focus left the answer box")
    desk.press("KP_Enter")
    desk.expect(question_said(str(multiplier)), "the question (Where Am I after the answers)")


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
    desk.expect(button(say["instructions button"]), say["instructions button"])
    desk.press("space")
    desk.expect("^" + written(say["instructions title"]) + r"\b", "the window's title")
    for sentence in say["instructions"]:
        desk.expect(written(sentence), sentence)
    desk.expect(r"\b" + written(say["button"].format(name=say["close"]).rstrip(".")) + r"\b", say["close"])


def title(desk):
    """Orca's read-title command says the main window's title."""
    wait_for_window(desk)
    heard = desk.speech.cursor
    desk.press("KP_Insert+KP_Enter")  # Read title, in Orca's desktop layout
    desk.expect(TITLE, "the main window's title, by the read-title command")
    check(not any(re.search(r"\bframe\b|push button", line) for line in said_since(desk, heard)),
          f"the read-title command said more than the title: {said_since(desk, heard)}")


def pictures(desk):
    """Flat review reads the line of the sponsor pictures as their three names
    and nothing more: no punctuation of a name said by its name."""
    wait_for_window(desk)
    site = rf"\w+(?:\W+{say['dot']}\W+\w+)+"
    name = words(say["picture"].format(site="SITE")).replace("SITE", site)
    first_word = re.escape(re.findall(r"\w+", say["picture"])[0])
    # Flat review from the first focus down, a line at a time, to theirs.
    for _ in range(4):
        desk.press("KP_9")
        try:
            line = desk.expect(rf"^{first_word}\b.*$", "the pictures' line", timeout=3).group(0)
            break
        except NotSaid:
            continue
    else:
        raise AssertionError("flat review found no line of the sponsor pictures")
    check(re.fullmatch(rf"\W*{name}\W+{name}\W+{name}\W*", line),
          f"the pictures' names were said as {line!r}, not as "
          f"{say['picture'].format(site='<site>')!r} three times with nothing between")


SCENARIOS = {f.__name__: f for f in (start, question, verdicts, empty_answer, instructions, title, pictures)}
# The scenarios of each language; English plays them all.
PLAYED = {"en": set(SCENARIOS), "de": {"question", "verdicts", "instructions", "pictures"},
          "fr": {"instructions"}, "es": {"instructions"}, "nl": {"instructions"}, "pl": {"instructions"}}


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
    global say
    language = argv[3] if len(argv) == 4 else "en"
    if len(argv) not in (3, 4) or argv[2] not in PLAYED.get(language, ()):
        played = "; ".join(f"{lang}: {' '.join(sorted(names))}" for lang, names in PLAYED.items())
        sys.exit(f"usage: {argv[0]} PROGRAM SCENARIO [LANGUAGE], of ({played})")
    program, name = argv[1], argv[2]
    say = LANGUAGES[language]
    # So that a stopped test still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    began = time.monotonic()
    try:
        with Desktop(program, say["locale"], say["greeting"]) as desk:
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
