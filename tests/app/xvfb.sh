# Sourced by the trial scripts: start_xvfb <work folder> [screen] starts a virtual X server on a
# display it picks itself, exports DISPLAY and sets xpid. Returns 1 when the server did not start.
start_xvfb() {
    local work=$1 screen=${2:-1024x768x24}
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    exec 3>&-
    [ -s "$work/display" ] || { echo "Xvfb did not start"; return 1; }
    export DISPLAY=:$(head -n1 "$work/display")
}
