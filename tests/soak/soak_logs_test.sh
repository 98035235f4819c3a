#!/usr/bin/env bash
# What scripts/soak reads in its logs (soak_logs.sh), on stamped logs written here in the forms
# that the simulated board, the application and the soak's plugin write.
set -uo pipefail
source "$(dirname "$0")/soak_logs.sh"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

passed=0 failed=0
check() {  # what, got, wanted
    if [[ "$2" == "$3" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAILED: %s\n  got:    %s\n  wanted: %s\n' "$1" "$2" "$3"
    fi
}

# Exchanges hit by a phase's own fault, between its two times.
cat >"$logs/board" <<'EOF'
10.0 smbus 04 00 00 00 00 02 -> 04 00 00 00 0c 71 96 00 00 00 02 [no_reply]
20.0 smbus 04 00 00 00 00 02 -> 04 00 00 00 0c 71 96 00 00 00 02 [nack]
21.0 identity 69 -> 55 53 42 53 50 49 2c
22.0 tarvic-board-sim: done: fault nack@50
23.0 smbus 04 00 00 00 00 02 -> 04 00 00 00 0c 71 96 00 00 00 02 [nack_write]
24.0 smbus 04 00 00 00 00 02 -> 04 00 00 00 0c 71 96 00 00 00 02 [nack]
30.0 smbus 04 00 00 00 00 02 -> 04 00 00 00 0c 71 96 00 00 00 02
40.0 smbus 04 00 00 00 00 02 -> 04 00 00 00 0c 71 96 00 00 00 02 [nack]
EOF
while read -r from to kind wanted; do
    check "exchanges hit by $kind from $from to $to" \
        "$(exchanges_hit "$logs/board" "$from" "$to" "$kind")" "$wanted"
done <<'EOF'
15 35 nack 2 5
15 35 nack_write 1 5
15 35 no_reply 0 5
25 35 nack 0 1
EOF
check "the first exchange that no fault hit" "$(first_clean_exchange "$logs/board" 24.0)" "30.0"
check "no clean exchange yet" "$(first_clean_exchange "$logs/board" 30.0)" ""

# Requests that the application wrote again: how many times, how many of those sooner than the
# slot (0.1 s) after their previous write by the steady clock (the time of day may jump), and the
# writes of such requests in all: the same packet, whatever came between in time; within the
# window only.
cat >"$logs/sends" <<'EOF'
10.000 510.000000000 51 56 00 00 00 20 00 08 0b 00 68 00 00 00 07 fe 12 34
10.020 510.020000000 51 56 00 00 00 20 00 08 0b 00 68 00 00 00 07 fe 12 34
12.500 512.500000000 51 56 00 00 00 20 00 06 04 00 00 00 00 08 ab cd
13.000 513.000000000 51 56 00 00 00 20 00 06 04 00 00 00 00 09 ab ce
13.001 513.130000000 51 56 00 00 00 20 00 06 04 00 00 00 00 09 ab ce
13.400 513.230500000 51 56 00 00 00 20 00 06 04 00 00 00 00 09 ab ce
14.000 514.000000000 51 56 00 00 00 20 00 06 04 00 00 00 00 08 ab cd
EOF
while read -r from to wanted; do
    check "requests sent again from $from to $to" \
        "$(resent_requests "$logs/sends" "$from" "$to" 0.1)" "$wanted"
done <<'EOF'
0 20 3 1 5
12 20 2 0 3
10.01 12.9 0 0 0
EOF

# The plugin's answer to "read statusBar_label": only the first after the question counts.
cat >"$logs/answers" <<'EOF'
10.0 soak driver: statusBar_label shows "No EVB7315 found."
11.0 soak driver: typed "5" into vin_lo_alert_limit
12.0 soak driver: write_warning shows "Written as 4.9"
13.0 soak driver: no visible label or entry named statusBar_label
14.0 soak driver: statusBar_label shows "Connected to EVB7315-A (Tarvic-KP0) on /dev/pts/3."
EOF
while IFS='|' read -r since wanted; do
    check "the status line read after $since" \
        "$(label_answer "$logs/answers" "$since" statusBar_label)" "$wanted"
done <<'EOF'
9.0|10.0 No EVB7315 found.
10.0|13.0
13.0|14.0 Connected to EVB7315-A (Tarvic-KP0) on /dev/pts/3.
14.0|
EOF

# The plugin's answer to "console TEXT": the lines the console holds, and whether TEXT began one.
cat >"$logs/console" <<'EOF_LOG'
10.0 soak driver: filler line 000009 ..........
11.0 soak driver: the console holds 7 lines, none of them beginning "soak driver: filler line 000009 "
12.0 soak driver: the console holds 10571 lines, one of them beginning "soak driver: filler line 000009 "
EOF_LOG
check "the console before it took the fill" "$(console_answer "$logs/console" 10.5)" "11.0 7 0"
check "the console with the fill" "$(console_answer "$logs/console" 11.0)" "12.0 10571 1"
check "no answer yet" "$(console_answer "$logs/console" 12.0)" ""

# Growth per replug (KiB) after the first replugs, and its standard error: a cache that fills
# during them and then levels off, with noise, passes as none; a leak of 10 KiB per replug shows
# whatever the noise, and whatever the sizes of the two editions that the replugs bring in turn,
# two of each; the error is none without noise, small over many replugs, large over few.
series() {  # replugs, KiB per replug after the 10th, noise in KiB
    awk -v n="$1" -v g="$2" -v noise="$3" 'BEGIN {
        for (i = 1; i <= n; i++) {
            kp0 = int((i - 1) / 2) % 2 == 0
            rss = (kp0 ? 72000 : 70000) + (i <= 10 ? 400 * i : 4000 + g * (i - 10))
            print i, (kp0 ? "KP0" : "YR0"), rss + (i % 3 - 1) * noise }}'
}
while read -r replugs growth noise least_error most_error; do
    series "$replugs" "$growth" "$noise" >"$logs/memory"
    read -r slope error < <(growth_per_replug "$logs/memory" 10)
    check "$replugs replugs growing $growth KiB each, noise $noise KiB: $slope, error $error" \
        "$(awk -v g="$slope" -v w="$growth" -v e="$error" -v a="$least_error" -v b="$most_error" \
            'BEGIN { near = (e * 2 > 0.1 ? e * 2 : 0.1)  # as far as noise moves the slope
                     print (g - w <= near && w - g <= near && e >= a && e <= b) }')" 1
done <<'EOF_CASES'
400 0 0 0 0
400 0 300 0.01 0.2
400 10 300 0.01 0.2
30 10 0 0 0
30 10 300 3 20
EOF_CASES
check "a slope needs two replugs after the first" \
    "$(series 11 10 0 >"$logs/memory"; growth_per_replug "$logs/memory" 10)" ""

# Error lines, with the faults at work from 100 to 200: "counted" when no fault explains it.
while IFS='|' read -r at line wanted; do
    printf '%s %s\n' "$at" "$line" >"$logs/application"
    counted=$([[ -n "$(unexpected_errors "$logs/application" 100 200)" ]] && echo counted || echo -)
    check "$line at $at" "$counted" "$wanted"
done <<'EOF'
150|Write of vin_lo_alert_limit failed: i2c_error('i2c NACK or error')|-
250|Write of vin_lo_alert_limit failed: i2c_error('i2c NACK or error')|counted
150|  read_word_list_pec_v2_response(noun=11, data_and_errors=b'\x00') didn't match template (11, 0)|-
50|  read_word_list_pec_v2_response(noun=11, data_and_errors=b'\x00') didn't match template (11, 0)|counted
50|  Dropping packet and retrying recv_packet()|-
150|QObject::connect: No such signal Ui_MainWindow::refreshed()|counted
50|QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'|counted
250|qt.qpa.fonts: Populating font family aliases took 120 ms|counted
150|Traceback: the SMBus alert response failed: timeout|counted
250|==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020000000f0|counted
250|terminate called after throwing an instance of 'std::runtime_error'|counted
250|Please reconnect the board - Exit Code: 2 ; Application Response: 1|counted
250|Disconnecting on exit response - 0|-
250|1 board(s) found.|-
250|soak driver: typed "5" into vin_lo_alert_limit|-
250|soak driver: statusBar_label shows "Connected to EVB7315-A (Tarvic-KP0) on /dev/pts/3."|-
250|soak driver: statusBar_label shows "No EVB7315 found. If a board is connected, try reconnecting or reprogramming through the Settings menu."|-
EOF

echo "$passed passed, $failed failed"
((failed == 0))
