#!/usr/bin/env bash
# A replay program replays a file it is given as it replays a folder, and says so when a path is
# neither, failing. Usage: replay_paths_test.sh REPLAY_PROGRAM CORPUS_FOLDER
set -uo pipefail
replay=$1 corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
first=$(find "$corpus" -maxdepth 1 -type f | sort | head -n 1)
count=$(find "$corpus" -maxdepth 1 -type f | wc -l)

passed=0 failed=0
# path(s) | status wanted | a line of the output wanted
while IFS='|' read -r paths status wanted; do
    # shellcheck disable=SC2086  # the paths are words of their own
    output=$("$replay" $paths 2>&1)
    got=$?
    if [[ $got -eq $status ]] && grep -qxF -- "$wanted" <<<"$output"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAILED: %s\n  status %s (wanted %s), output:\n%s\n' "$paths" "$got" "$status" "$output"
    fi
done <<EOF_CASES
$first|0|1 inputs replayed
$corpus|0|$count inputs replayed
$first $corpus|0|$((count + 1)) inputs replayed
$work/missing|2|$work/missing: neither a file nor a folder of inputs
$corpus $work/missing|2|$work/missing: neither a file nor a folder of inputs
$work/empty|1|0 inputs replayed
EOF_CASES

echo "$passed passed, $failed failed"
((failed == 0))
