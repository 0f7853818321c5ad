# The X lock tests' shell: an xterm titled kuori running an interactive
# bash, whose command leaves a file. Sourced after $tmp, $pids and wait_for
# are set; start_shell waits until the shell has run a command typed at it.
# Keys typed before its xterm has the focus reach nothing, so the command
# is typed again until it has run (touch twice is touch once).

# type_to_shell NAME: the shell's xterm activated, "touch NAME" typed through XTEST.
type_to_shell() {
  timeout 10 xdotool windowactivate --sync "$shell_window" 2>/dev/null
  xdotool type "touch $tmp/$1"
  xdotool key Return
}

start_shell() {
  xterm -title kuori -e bash --norc --noprofile -i &
  pids+=($!)
  wait_for "the shell's xterm" xdotool search --name '^kuori$'
  shell_window=$(xdotool search --name '^kuori$' | head -n1)
  local try i
  for try in $(seq 20); do
    type_to_shell ready
    for i in $(seq 30); do
      [ -e "$tmp/ready" ] && return 0
      sleep 0.1
    done
  done
  wait_for "the shell to run a command" test -e "$tmp/ready"
}
