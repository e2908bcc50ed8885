# Sourced by the start-up benchmarks: start_desktop puts an Xvfb of 1024 x 768 with openbox on
# $display and leaves their ids in $xvfb and $wm for the caller's clean-up.
start_desktop() {
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1  # openbox takes the display as its own
}
