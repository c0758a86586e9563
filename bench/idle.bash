# Sourced by scripts/bench --idle once the web servers and the gateway peers run: measures
# the monitor left alone on a virtual X server (Xvfb), first build/bin/tarvik as it starts,
# both windows loaded and hidden, then bench/shown_monitor.cpp, the same monitor with both
# windows shown. Each runs in folders of its own on the same servers and peers; after
# $warmup s of start-up it and the X server are sampled from /proc for $duration s, and
# bench/idle_report.py writes its section of $doc from the samples.

# A virtual X server of its own, on a display number it picks and names once it is ready;
# no TCP listener, so only local clients reach it.
"${guard[@]}" Xvfb -displayfd 3 -screen 0 1600x1200x24 -dpi 96 -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
pids+=("$xvfb_pid")
wait_until 30 "virtual X server (see $work/xvfb.err)" test -s "$work/display"
display=:$(<"$work/display")
platform_env=(QT_QPA_PLATFORM=xcb "DISPLAY=$display")

# The monitor's windows on the screen now.
shown_windows() {
  DISPLAY=$display xdotool search --onlyvisible --class tarvik 2>/dev/null | wc -l
}

answered_probes() {
  cat "$work"/peer*.out | grep -c '^probe for slot .*: answered' || true
}

# idle_phase NAME BINARY WINDOWS: runs BINARY as the monitor and, once it shows WINDOWS
# windows and the warm-up is over, samples it and the X server.
idle_phase() {
  local name=$1 windows=$3 pid sampler probes_before
  monitor_binary=$2
  prepare_monitor "$work/$name" "${live_ports[@]}"
  # The gateway window opens where TOP and LEFT say: below the main window, clear of it.
  printf 'TOP=8100\nLEFT=660\n' >>"$work/$name/config/Quorlin/Quorlin.ini"
  monitor_environment "$work/$name"
  "${guard[@]}" env "${monitor_env[@]}" "$work/$name/bin/tarvik" \
    >"$work/$name/stdout" 2>"$work/$name/stderr" &
  pid=$!
  pids+=("$pid")
  pause "$warmup"
  alive "$pid" || fail "the $name monitor ended at start-up: $(tail -n 5 "$work/$name/stderr")"
  (($(shown_windows) == windows)) ||
    fail "the $name monitor shows $(shown_windows) windows, not $windows"

  echo "bench: sampling the $name monitor and the X server for $duration s"
  probes_before=$(answered_probes)
  "${guard[@]}" "$python" bench/procsampler.py --interval "$interval" --duration "$duration" \
    --out "$work/$name.jsonl" "tarvik=$pid" "Xvfb=$xvfb_pid" &
  sampler=$!
  pids+=("$sampler")
  wait "$sampler" || fail "sampling stopped early (status $?): $(tail -n 5 "$work/$name/stderr")"
  idle_report+=("--$name" "$work/$name.jsonl" "--$name-probes"
    "$(($(answered_probes) - probes_before))")
  stop_pids "$pid"
}

idle_report=()
idle_phase hidden build/bin/tarvik 0
idle_phase shown build/bench/shown_monitor 2

if git diff --quiet HEAD -- src tools CMakeLists.txt 2>/dev/null; then
  revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
else
  revision="$(git rev-parse --short HEAD 2>/dev/null || echo unknown) with changes"
fi
"$python" -B bench/idle_report.py "${idle_report[@]}" --requests "$work/requests.log" \
  --servers "$servers" --gateways "$gateways" --duration "$duration" --warmup "$warmup" \
  --interval "$interval" --command "$command_line" --load-start "$load_start" \
  --revision "$revision" --doc "$doc"
echo "bench: section written to $doc"
