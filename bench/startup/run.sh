#!/usr/bin/env bash
# Start-up to first map of the dock on the "typical 8" desktop (typical_desktop.cpp), with a
# cold and a warm icon cache, both again with 1,000 and with 4,000 more desktop entries
# installed, warm again with 50 other programs' windows open (open_windows.cpp), and on the
# empty profile, against a bare Xlib window started in the same round, on a private Xvfb
# 1024 x 768 with openbox. With a second dock binary (the main branch's), that one runs the
# same cases in the same rounds.
#
#   bench/startup/run.sh BUILD_DIR [OTHER_PELLAMOR] [ROUNDS]
#
# Prints, per case, the medians of the map time, of the resident memory, of the time from the
# map to the dock's last picture (with a cold cache, its SVG icons coming in) and of the
# proportional set size (the shared libraries' pages divided among their users), and the
# medians of the per-round ratios to the bare window, to the other binary's same case and, for
# the more entries and the open windows, to the typical case as cold or warm (for the bare
# window among the open windows, to the bare window).
set -euo pipefail
build=$(realpath "$1")
other=${2:-}
rounds=${3:-10}
dock=$build/src/pellamor/pellamor
tools=$build/bench/startup
work=$(mktemp -d /tmp/pellamor-startup-XXXXXX)
display=:$((5000 + $$ % 1000))
cleanup() {
  kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/desktop.sh"
start_desktop
"$tools/typical_desktop" "$work/desk" 4000
"$tools/typical_desktop" "$work/desk1000" 1000
mkdir -m 700 -p "$work/run"

# measure NAME HOME PROGRAM [DATA_DIRS]: one line "NAME ms kb paint-ms pss-kb" into results.
measure() {
  local name=$1 home=$2 program=$3 data=${4:-$work/desk/share:/usr/share}
  local out
  out=$(env -i DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$work/run" WIN16_X11_PUBLISH_PRESENTS=1 \
        XDG_DATA_DIRS="$data" PATH="$work/desk/bin:/usr/bin:/bin" \
        "$tools/start_to_map" "$program") || { echo "$name: no map" >&2; return; }
  echo "$name $out" >> "$work/results"
}

# cases PREFIX PROGRAM: every case of the dock, each named PREFIX and its name.
cases() {
  local prefix=$1 program=$2
  local more1000=$work/desk1000/extra:$work/desk/share:/usr/share
  local more4000=$work/desk/extra:$work/desk/share:/usr/share
  measure "${prefix}empty" "$work/desk/empty" "$program"
  rm -rf "$work/desk/home/.cache"
  measure "${prefix}typical-cold" "$work/desk/home" "$program"
  measure "${prefix}typical-warm" "$work/desk/home" "$program"
  DISPLAY=$display "$tools/open_windows" 50 > "$work/crowd" &
  local crowd=$!
  until grep -q ready "$work/crowd"; do sleep 0.05; done
  [ -n "$prefix" ] || measure bare-50-windows "$work/desk/home" "$tools/bare_window"
  measure "${prefix}warm-50-windows" "$work/desk/home" "$program"
  kill "$crowd"; wait "$crowd" 2>/dev/null || true
  rm -rf "$work/desk/home/.cache"
  measure "${prefix}cold-1000-more" "$work/desk/home" "$program" "$more1000"
  measure "${prefix}warm-1000-more" "$work/desk/home" "$program" "$more1000"
  rm -rf "$work/desk/home/.cache"
  measure "${prefix}cold-4000-more" "$work/desk/home" "$program" "$more4000"
  measure "${prefix}warm-4000-more" "$work/desk/home" "$program" "$more4000"
}

for round in $(seq "$rounds"); do
  measure bare "$work/desk/home" "$tools/bare_window"
  # With another binary, which of the two goes first alternates from round to round.
  if [ -n "$other" ] && [ $((round % 2)) = 0 ]; then cases other- "$other"; fi
  cases "" "$dock"
  if [ -n "$other" ] && [ $((round % 2)) = 1 ]; then cases other- "$other"; fi
  echo "round $round" >&2
done

# The median of column 2 (ms), 3 (kB), 4 (paint ms) and 5 (PSS kB) per case, and of the
# ratios to the round's bare window, to the other binary's same case and, for the more entries
# and the open windows, to the typical case in the same state of the cache.
awk '
  function median(list, n,   i, j, t, a) {
    n = split(list, a, " ")
    if (n == 0) return 0
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ratio(name, other, r) {
    return ((other, r) in ms) ? " " ms[name, r] / ms[other, r] : ""
  }
  $1 == "bare" { round++ }
  { ms[$1, round] = $2; kb[$1, round] = $3; paint[$1, round] = $4; pss[$1, round] = $5; names[$1] = 1 }
  END {
    printf "%-20s %7s %7s %7s %7s %8s %7s %8s %7s\n", "case", "map ms", "x bare", "RSS MB", "x bare", "x other", "x none", "paint ms", "PSS MB"
    split("bare bare-50-windows", floor, " ")
    n = split("empty typical-cold typical-warm warm-50-windows cold-1000-more warm-1000-more cold-4000-more warm-4000-more", order, " ")
    for (pass = 0; pass <= 2; pass++) {
      for (o = 1; o <= (pass == 0 ? 2 : n); o++) {
        name = pass == 0 ? floor[o] : (pass == 2 ? "other-" : "") order[o]
        if (!(name in names)) continue
        base = name; sub(/^other-/, "", base)
        prefix = substr(name, 1, length(name) - length(base))
        none = base ~ /^cold-/ ? "typical-cold" : (base ~ /^warm-/ ? "typical-warm" : "")
        if (name == "bare-50-windows") none = "bare"
        mlist = ""; klist = ""; plist = ""; slist = ""; rm = ""; rk = ""; ro = ""; rn = ""
        for (r = 1; r <= round; r++) {
          if (!((name, r) in ms)) continue
          mlist = mlist " " ms[name, r]; klist = klist " " kb[name, r]; plist = plist " " paint[name, r]; slist = slist " " pss[name, r]
          if ((("bare", r) in ms)) { rm = rm " " ms[name, r] / ms["bare", r]; rk = rk " " kb[name, r] / kb["bare", r] }
          if (prefix == "") ro = ro ratio(name, "other-" name, r)
          if (none != "") rn = rn ratio(name, prefix none, r)
        }
        printf "%-20s %7.1f %7.2f %7.1f %7.1f %8s %7s %8.1f %7.1f\n", name, median(mlist), median(rm), median(klist) / 1024, median(rk), ro == "" ? "-" : sprintf("%.2f", median(ro)), rn == "" ? "-" : sprintf("%.2f", median(rn)), median(plist), median(slist) / 1024
      }
    }
  }' "$work/results"
