#!/usr/bin/env bash
# Runs the planner in a real terminal (tmux), types the suggested answers at
# the prompts, each only once its prompt is on the screen, waits for the
# table and the next cycle's first prompt, and ends the program with Ctrl-C.
#
#   terminal_test.sh PLANNER
set -euo pipefail
shopt -s inherit_errexit
planner=$(realpath "$1")
folder=$(mktemp -d)
socket="$folder/tmux.socket"
export TERM=${TERM:-xterm}
if [ "$TERM" = dumb ]; then
  export TERM=xterm
fi
cleanup() {
  tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap cleanup EXIT

fail() {
  echo "terminal test: $*"
  echo "--- the screen:"
  screen | tail -30
  exit 1
}

screen() {
  tmux -S "$socket" capture-pane -p -J -S - -E - -t planner 2>/dev/null
}

# wait_for TEXT [COUNT]: waits up to 10 s until TEXT is on the screen COUNT times.
wait_for() {
  local text=$1 count=${2:-1}
  for _ in $(seq 200); do
    if [ "$(screen | grep -cF -- "$text" || true)" -ge "$count" ]; then
      return 0
    fi
    sleep 0.05
  done
  fail "waited in vain for \"$text\" (x$count)"
}

# The shell's own trap keeps it alive after Ctrl-C, to report the planner's
# status; the planner itself gets the default handling of the interrupt.
tmux -S "$socket" -f /dev/null new-session -d -s planner -x 200 -y 50 \
  "trap 'true' INT; cd '$folder' && '$planner'; echo PLANNER-EXIT=\$?; sleep 60"
tmux -S "$socket" set-option -t planner history-limit 5000 >/dev/null

prompts=(
  "Starting year (1987) :"
  "How old are you? ( 31 years) :"
  "How much have you already saved? \$( 14000) :"
  "What are your annual savings? \$(  3800) :"
  "What interest do your savings earn? ( 12)% :"
  "What is the inflation rate? (  6)% :"
  "What do you spend for lunch? (3.25) :"
  "How much would you spend for a house today? \$(  90) :"
  "What would you spend for monthly rent? \$(   750) :"
  "What would spend for a car? \$( 10) :"
)
# shellcheck disable=SC2207 # the words of the answers, each an answer
answers=($(cat "$(dirname "$0")/transcripts/suggested_with_model.in"))

wait_for "MODEL.DAT load failed, using default internal model"
for i in "${!prompts[@]}"; do
  wait_for "${prompts[$i]}"
  tmux -S "$socket" send-keys -t planner "${answers[$i]}" Enter
  wait_for "${prompts[$i]}${answers[$i]}"
done

wait_for "starting amount    =   14000.00"
wait_for "1988 32   19936    5936    2136    3970  3.40  94 10  784  32530  48"
wait_for "2028 72 "
wait_for " Note that the simulation has derived your income."
wait_for "Starting year (1987) :" 2

tmux -S "$socket" send-keys -t planner C-c
wait_for "PLANNER-EXIT=130"
echo "terminal test: prompts, answers, table and Ctrl-C as expected"
