#!/bin/bash
# Inside the clean root: starts an Xvfb, starts the game as USER the way a
# launcher would, chooses the 7 times table by keyboard, answers 1 (wrong for
# every question of that table, 7 to 77) and waits until the score file holds
# exactly EXPECTED; presses "Create a desktop shortcut" and checks that the
# launcher starts the installed program with its icon; then presses Save and
# Exit and waits for the program to end with status 0. Then starts it again,
# answers 1 once more and waits for EXPECTED_AGAIN: the scores outlive a
# restart.
# Usage: play-in-root.sh USER TITLE_REGEX SCORES EXPECTED EXPECTED_AGAIN LAUNCH
#   LAUNCH: the working folder and the command, each ended by a NUL
#   (desktop_exec.py's output).
set -euo pipefail
user=$1 title=$2 scores=$3 expected=$4 expected_again=$5 launch=$6
# A guard against a hang, never a measure: each wait takes a second or two.
timeout=30
work=$(mktemp -d)

fail() {
    echo "$*" >&2
    exit 1
}

xvfb=
program=
cleanup() {
    # This script is pid 1 of its namespace, so whatever is still running
    # ends with it anyway; the program first, then its X server.
    [[ -n $program ]] && kill "$program" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
}
trap cleanup EXIT

program_output() {
    if [[ -s $work/program.out ]]; then
        echo "the program's output:"
        tail -n 30 "$work/program.out" | sed 's/^/    /'
    else
        echo "the program wrote nothing to its output"
    fi
}

score_files() {
    local found
    found=$(find / -xdev -name 'MultData.txt*' 2>/dev/null | sed 's/^/    /')
    echo "score files in the root:"
    echo "${found:-    none}"
}

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb=$!
for ((i = 0; i < timeout * 20; i++)); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.out")"
    sleep 0.05
done
grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb took no display within $timeout s"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

uid=$(id -u "$user")
gid=$(id -g "$user")
home=$(getent passwd "$user" | cut -d: -f6)
runtime=/run/user/$uid
install -d -m 700 -o "$uid" -g "$gid" "$runtime"
# A desktop session has the desktop folder.
install -d -m 755 -o "$uid" -g "$gid" "$home/Desktop"

# Sets status to the ended program's exit status.
reap() {
    status=0
    wait "$program" || status=$?
    program=
}

# The processes of the user, from /proc, as the root may have no procps.
users_processes() {
    local p
    for p in /proc/[0-9]*; do
        [[ $(stat -c %u "$p" 2>/dev/null) == "$uid" ]] && echo "    $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
    done
    return 0
}

mapfile -d '' -t fields <"$launch"
folder=${fields[0]:-$home}
command=("${fields[@]:1}")

start_program() {
    echo "starting as $user in $folder: ${command[*]}"
    # A session's environment as a login gives it, and nothing the test has:
    # no XDG_DATA_HOME, so the program picks its default folder. This desktop
    # has no session bus; "disabled:" spares the program's D-Bus library the
    # attempt to start one.
    (cd "$folder" && exec setpriv --reuid="$uid" --regid="$gid" --init-groups \
        env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 \
        DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
        "${command[@]}") </dev/null >"$work/program.out" 2>&1 &
    program=$!
}

# Waits for the main window and gives it the focus.
wait_for_window() {
    local i
    window=
    for ((i = 0; i < timeout * 10; i++)); do
        window=$(xdotool search --all --onlyvisible --pid "$program" --name "$title" 2>/dev/null | head -n 1) || true
        [[ -n $window ]] && break
        if ! kill -0 "$program" 2>/dev/null; then
            reap
            fail "the program ended with status $status before its window '$title' appeared
$(program_output)"
        fi
        sleep 0.1
    done
    if [[ -z $window ]]; then
        shown=$(xdotool search --onlyvisible --pid "$program" --name '.' getwindowname %@ 2>/dev/null |
            sed 's/^/    /') || true
        # Such a window is most likely a message that the program cannot go on;
        # Return answers it, and how the program then ends tells more.
        if [[ -n $shown ]]; then
            xdotool search --onlyvisible --pid "$program" --name '.' windowfocus --sync key Return 2>/dev/null || true
            for ((i = 0; i < 50; i++)); do
                kill -0 "$program" 2>/dev/null || break
                sleep 0.1
            done
        fi
        after="it is still running"
        if ! kill -0 "$program" 2>/dev/null; then
            reap
            after="Return on it ended the program with status $status"
        fi
        fail "no window '$title' within $timeout s; the program shows instead:
${shown:-    no window}
$after; $(score_files)
$(program_output)"
    fi
    echo "main window: $(xdotool getwindowname "$window")"

    # Without a window manager the focus is given by hand; the keys then go to
    # the window's first focus, Submit Answer.
    xdotool windowfocus --sync "$window"
}

# Chooses the 7 times table, answers 1 and waits until the score file holds
# the bytes of the file $1.
answer_wrong() {
    local expected=$1 i
    # Six Tabs from Submit Answer reach "7 times table" (the order that
    # tests/screenreader/ walks); Space asks the question and puts the focus
    # into the answer box.
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab space
    xdotool type --delay 50 1
    xdotool key --delay 50 Return

    saved=
    for ((i = 0; i < timeout * 10; i++)); do
        if cmp -s "$scores" "$expected"; then
            saved=yes
            break
        fi
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z $saved ]]; then
        if [[ -e $scores ]]; then
            found="it holds:
$(od -An -c "$scores")"
        else
            found="there is no $scores; $(score_files)"
        fi
        fail "the answer was not saved as one more incorrect answer of the 7 times table within $timeout s; $found
$(program_output)"
    fi
    echo "the answer is saved in $scores"
}

# From the answer box: "Create a desktop shortcut", and the launcher it
# writes.
make_shortcut() {
    local i
    # Two Tabs reach it.
    xdotool key --delay 50 Tab Tab space
    launcher=$home/Desktop/Quorrin.desktop
    for ((i = 0; i < timeout * 10; i++)); do
        [[ -s $launcher ]] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    [[ -s $launcher ]] || fail "no $launcher after Create a desktop shortcut; the desktop holds: $(ls -A "$home/Desktop")
$(program_output)"
    exec_line=$(grep -m1 '^Exec=' "$launcher") || true
    # The writer quotes every path, as the Desktop Entry format allows.
    [[ $exec_line == "Exec=/usr/bin/trevnik" || $exec_line == 'Exec="/usr/bin/trevnik"' ]] ||
        fail "the launcher does not start the installed program: '$exec_line'"
    icon=$(sed -n 's/^Icon=//p' "$launcher")
    [[ $icon == "$home/"* && $(head -c 8 "$icon" 2>/dev/null | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
        fail "the launcher's icon '$icon' is no PNG in $user's home"
    echo "the desktop shortcut starts /usr/bin/trevnik with the icon $icon"
}

# Presses Save and Exit, $1 Tabs away from the focus, and waits for the
# program to end well.
save_and_exit() {
    local tabs=() i
    for ((i = 0; i < $1; i++)); do tabs+=(Tab); done
    xdotool key --delay 50 "${tabs[@]}" space
    for ((i = 0; i < timeout * 10; i++)); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program" 2>/dev/null && fail "the program did not end within $timeout s of Save and Exit
$(program_output)"
    reap
    [[ $status -eq 0 ]] || fail "the program ended with status $status after Save and Exit
$(program_output)"
    left=$(users_processes)
    [[ -z $left ]] || fail "the program ended but left processes of $user running:
$left"
    echo "the program ended with status 0 after Save and Exit"
}

start_program
wait_for_window
answer_wrong "$expected"
make_shortcut
# From the shortcut button three Tabs reach Save and Exit.
save_and_exit 3

# Started again, the game goes on from the scores it saved.
start_program
wait_for_window
answer_wrong "$expected_again"
# From the answer box five Tabs reach Save and Exit.
save_and_exit 5
