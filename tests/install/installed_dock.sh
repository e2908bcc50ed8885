# Checks shared by the install and package tests, on an installed pellamor binary.
# Sourced; each check ends the test through `fail` on the first fault.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Both tests' arguments, BUILD_DIR SOURCE_DIR VERSION, as $build, $source and $version, and
# $work, a directory that goes when the test ends.
begin() {
  build=$1 source=$2 version=$3
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# The settings that `pellamor --help` lists, one name a line.
settings_of() {
  "$1" --help | sed -n 's/^  \(WIN16_[A-Z0-9_]*\)$/\1/p'
}

# Every hicolor size, a PNG of exactly that many pixels a side.
check_icons() {
  local dir=$1 size png header
  for size in 16 32 48 64 128 256; do
    png=$dir/${size}x${size}/apps/pellamor.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    header=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    [ "$header" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] ||
      fail "$png is not ${size}x${size}"
  done
}

# The page at $1 renders without a warning, describes every setting that --help of $2 lists
# and no other, and carries version $3 and the paths under the prefix $4.
check_manual_page() {
  local page=$1 bin=$2 version=$3 prefix=$4 text warnings name
  case "$page" in *.gz) text=$(zcat "$page") ;; *) text=$(cat "$page") ;; esac
  warnings=$(printf '%s\n' "$text" | LC_ALL=C.UTF-8 groff -man -ww -Tutf8 -z 2>&1)
  [ -z "$warnings" ] || fail "the manual page warns: $warnings"
  ! grep -q '@[A-Z_]*@' <<<"$text" || fail "the manual page was not filled in"
  grep -q "^\.TH PELLAMOR 1 .*\"Pellamor $version\"" <<<"$text" ||
    fail "the manual page does not carry version $version"
  grep -q "^cp $prefix/share/applications/pellamor.desktop ~/.config/autostart/$" <<<"$text" ||
    fail "the manual page does not name the installed desktop entry under $prefix"
  grep -q "EXIT STATUS" <<<"$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l - 2>/dev/null <<<"$text")" ||
    fail "man cannot show the page"
  for name in $(settings_of "$bin"); do
    grep -qx "\.B $name" <<<"$text" || fail "the manual page lacks $name"
  done
  for name in $(printf '%s\n' "$text" | sed -n 's/^\.TP$//;s/^\.B \(WIN16_[A-Z0-9_]*\)$/\1/p' | sort -u); do
    [ "$name" = WIN16_SHOW_STATE ] && continue  # set for the programs the dock starts
    grep -qx "$name" <<<"$(settings_of "$bin")" || fail "the manual page names $name, which --help does not"
  done
}

# --help and --version answer on stdout with status 0; an unknown option is refused on stderr
# with status 2; without a display and a backend the dock says so and ends with status 2.
check_options() {
  local bin=$1 version=$2 out status
  out=$("$bin" --help) || fail "--help ended with $?"
  [[ "$out" == "Usage: pellamor "* ]] || fail "--help does not begin with the usage: $out"
  [[ "$out" == *"Exit status:"* ]] || fail "--help does not give the exit statuses"
  out=$("$bin" --version) || fail "--version ended with $?"
  [ "$out" = "pellamor $version" ] || fail "--version says \"$out\""
  status=0
  "$bin" --frobnicate >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" = 2 ] || fail "an unknown option ended with $status, not 2"
  [ ! -s "$work/stdout" ] || fail "an unknown option printed on stdout"
  grep -q -- '--frobnicate' "$work/stderr" && grep -q '^Usage: pellamor' "$work/stderr" ||
    fail "an unknown option gave no usage on stderr: $(cat "$work/stderr")"
  status=0
  env -u DISPLAY -u WIN16_BACKEND "$bin" >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" = 2 ] || fail "without a display the dock ended with $status, not 2"
  grep -q "no X display" "$work/stderr" || fail "without a display: $(cat "$work/stderr")"
}

# Runs the dock at $1 on headless with the sample profile $2 and an ordinary argument, in a
# fresh home under $3, until it has drawn the dock; then ends it with SIGTERM (status 0).
# Leaves $3/dock.png, the picture, and $3/windir with what the dock wrote. The picture is
# written in the loop that handles the signal, so it is whole once the dock has ended. SVG
# icons come from a process of the dock's own, after the dock is shown: the picture is
# taken once none runs any more, and the dock has painted what they drew.
run_dock() {
  local bin=$1 sample=$2 dir=$3 pid status i
  mkdir -p "$dir/windir" "$dir/home" "$dir/run"
  chmod 700 "$dir/run"
  cp "$sample" "$dir/windir/pellamor.ini"
  env -u DISPLAY HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/home/.config" \
    WIN16_BACKEND=headless WIN16_SCREEN=640x160 WIN16_WINDIR="$dir/windir" \
    WIN16_DRIVES="W=$dir/windir" WIN16_SCREENSHOT="$dir/shot.png" \
    "$bin" notes.txt &
  pid=$!
  for i in $(seq 200); do
    [ -s "$dir/shot.png" ] && [ -z "$(cat "/proc/$pid/task/$pid/children" 2>/dev/null)" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep 0.3
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  cp "$dir/shot.png" "$dir/dock.png" 2>/dev/null || true
  [ -s "$dir/dock.png" ] || fail "$bin drew nothing"
  [ "$status" = 0 ] || fail "$bin ended with $status after SIGTERM, not 0"
  [ -s "$dir/windir/PROGMAN.EXE" ] || fail "$bin did not install PROGMAN.EXE"
}

# The installed binary $1, with the directories $5... hidden under empty file systems, draws
# the same dock as the build's own binary $3, both with the sample $2; work under $4.
check_hidden_run() {
  local bin=$1 sample=$2 reference=$3 dir=$4
  shift 4
  run_dock "$reference" "$sample" "$dir/reference"
  local hide="" d
  for d in "$@"; do hide+="mount -t tmpfs tmpfs '$d' && "; done
  unshare --mount --map-root-user --fork bash -c "
    set -euo pipefail
    $hide true
    for d in $*; do
      [ ! -e \"\$d\" ] || [ -z \"\$(ls -A \"\$d\")\" ] || { echo \"\$d is still visible\" >&2; exit 1; }
    done
    $(declare -f fail run_dock)
    run_dock '$bin' '$sample' '$dir/installed'
  " || fail "the installed dock failed with the build tree hidden"
  cmp -s "$dir/reference/dock.png" "$dir/installed/dock.png" ||
    fail "the installed dock draws a different picture from the build's"
}
