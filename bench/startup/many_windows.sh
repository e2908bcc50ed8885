#!/usr/bin/env bash
# The dock beside many other programs' windows, on a private Xvfb 1024 x 768 with openbox: with
# COUNT other windows open (open_windows.cpp) and with only the one of them that its slot's
# program shows, round by round, the milliseconds from the start to the first map and to the
# slot's first running-program mark (start_to_mark.cpp); then, through xtrace, the X requests
# the dock makes in its start-up to the mark and for each event of the desktop with COUNT
# windows open: one minimized, restored, one more opened, one closed. With a second dock
# binary (the main branch's), that one runs the same cases in the same rounds.
#
#   bench/startup/many_windows.sh BUILD_DIR [OTHER_PELLAMOR] [ROUNDS] [COUNT]
#
# Prints the medians per case and the median of the per-round ratios to the one-window case
# and to the other binary's same case; then the request counts.
set -euo pipefail
build=$(realpath "$1")
other=${2:-}
rounds=${3:-10}
count=${4:-50}
dock=$build/src/pellamor/pellamor
tools=$build/bench/startup
work=$(mktemp -d /tmp/pellamor-windows-XXXXXX)
number=$((5000 + $$ % 1000))
display=:$number
traced=:$((number + 1000))
cleanup() {
  kill "${windows_PID:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/desktop.sh"
start_desktop

# The profile: a bottom dock whose slot 1 is the program whose windows are of class Crowd1.
mkdir -p "$work/home/.config/pellamor" "$work/share/applications"
mkdir -m 700 "$work/run"
entry=$work/share/applications/other.desktop
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=%s 1\nStartupWMClass=Crowd1\n' \
  "$tools/open_windows" > "$entry"
printf '[Main Options]\r\nPosition=Bottom\r\n[Slot 1]\r\nAppName=Z:%s\r\n' \
  "$(tr / '\\' <<< "$entry")" > "$work/home/.config/pellamor/pellamor.ini"
mark=(57 766)  # the middle of the mark under slot 1
: > "$work/results"

run() {  # run PROGRAM...: the dock's environment
  env -i DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    XDG_DATA_DIRS="$work/share:/usr/share" PATH=/usr/bin:/bin "$@"
}
open_windows() {  # open_windows N: N other windows, driven through windows[0] and windows[1]
  coproc windows { DISPLAY=$display exec "$tools/open_windows" "$1"; }
  read -r _ <&"${windows[0]}"
}
close_windows() {
  kill "$windows_PID"
  wait "$windows_PID" 2>/dev/null || true
}
# measure NAME PROGRAM: one line "NAME map-ms mark-ms" into results.
measure() {
  local out
  out=$(run "$tools/start_to_mark" "${mark[@]}" "$2") || { echo "$1: no mark" >&2; return; }
  echo "$1 $out" >> "$work/results"
}

for round in $(seq "$rounds"); do
  for n in 1 "$count"; do
    open_windows "$n"
    # Each binary first in every other round: the first start after the windows opened may
    # still meet the window manager busy with them.
    if [ $((round % 2)) = 1 ] || [ -z "$other" ]; then
      measure "$n-windows" "$dock"
      [ -z "$other" ] || measure "other-$n-windows" "$other"
    else
      measure "other-$n-windows" "$other"
      measure "$n-windows" "$dock"
    fi
    close_windows
  done
  echo "round $round" >&2
done

awk -v count="$count" '
  function median(list, n,   i, j, t, a) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $1 == "1-windows" { round++ }
  { map[$1, round] = $2; mark[$1, round] = $3; names[$1] = 1 }
  END {
    printf "%-20s %8s %8s %9s %9s %10s %10s\n", "case", "map ms", "mark ms", "map x 1", "mark x 1", "map x oth", "mark x oth"
    n = split("1-windows " count "-windows other-1-windows other-" count "-windows", order, " ")
    for (o = 1; o <= n; o++) {
      name = order[o]
      if (!(name in names)) continue
      one = name ~ /^other/ ? "other-1-windows" : "1-windows"
      counterpart = name ~ /^other/ ? "" : "other-" name
      ml = ""; kl = ""; r1m = ""; r1k = ""; rom = ""; rok = ""
      for (r = 1; r <= round; r++) {
        if (!((name, r) in map)) continue
        ml = ml " " map[name, r]; kl = kl " " mark[name, r]
        if ((one, r) in map) { r1m = r1m " " map[name, r] / map[one, r]; r1k = r1k " " mark[name, r] / mark[one, r] }
        if (counterpart != "" && ((counterpart, r) in map)) { rom = rom " " map[name, r] / map[counterpart, r]; rok = rok " " mark[name, r] / mark[counterpart, r] }
      }
      printf "%-20s %8.1f %8.1f %9.2f %9.2f %10s %10s\n", name, median(ml), median(kl), median(r1m), median(r1k), rom == "" ? "-" : sprintf("%.2f", median(rom)), rok == "" ? "-" : sprintf("%.2f", median(rok))
    }
  }' "$work/results"

# The requests of one dock binary through xtrace, with COUNT windows open.
requests() {  # requests PROGRAM LABEL
  local trace=$work/trace-$2 pid before
  : > "$trace"
  open_windows "$count"
  pid=$(run env START_TO_MARK_KEEP=1 "$tools/start_to_mark" "${mark[@]}" \
        xtrace -n -d "$display" -D "$traced" -o "$trace" "$1" | awk '{ print $3 }')
  sent() { grep -c '^[0-9]*:<:[0-9a-f]*:' "$trace" || true; }
  settled() {  # until the trace rests for half a second
    local last=-1 now
    while now=$(sent); [ "$now" != "$last" ]; do last=$now; sleep 0.5; done
    echo "$now"
  }
  before=$(settled)
  printf '%-8s %-28s %6d\n' "$2" "start-up to the mark" "$before"
  for event in "iconify 25:one minimized" "restore 25:one restored" "open:one more opened" \
               "close $((count + 1)):one closed"; do
    echo "${event%%:*}" >&"${windows[1]}"
    read -r _ <&"${windows[0]}"
    local after
    after=$(settled)
    printf '%-8s %-28s %6d\n' "$2" "${event#*:}" $((after - before))
    before=$after
  done
  kill "$pid" 2>/dev/null || true
  close_windows
}
echo
printf '%-8s %-28s %6s\n' binary "X requests, $count windows" count
[ "${SKIP_REQUESTS:-}" ] || requests "$dock" this
[ -z "$other" ] || [ "${SKIP_REQUESTS:-}" ] || requests "$other" other
