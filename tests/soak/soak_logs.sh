# What scripts/soak reads in its logs, each line of which begins with the $EPOCHREALTIME at which
# it came: the board's (tarvic-board-sim --log), the application's (its standard error, where the
# soak's plugin answers too) and the application's sends (send_log.cpp). scripts/soak sources this
# file; soak_logs_test runs each function on logs of its own.

# Stamps each line of its input with the $EPOCHREALTIME at which it came.
stamp() { while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done; }

# The time of the first exchange after $2 that no fault hit; nothing when none came yet.
first_clean_exchange() {  # board log, since
    awk -v t="$2" '$1 > t && $2 == "smbus" && $0 !~ /\[/ { print $1; exit }' "$1"
}

# "HIT ALL": of the exchanges between two times, those that the fault KIND hit, and all.
exchanges_hit() {  # board log, from, to, kind
    awk -v a="$2" -v b="$3" -v k="[$4]" '$1 >= a && $1 <= b && ($2 == "smbus" || $2 == "identity") {
        all++; if (index($0, k)) hit++ } END { print hit + 0, all + 0 }' "$1"
}

# "AGAIN EARLY WRITES": of the requests that the application wrote between two $EPOCHREALTIME
# values (send_log.cpp's lines, each a packet as written), how many times it wrote one again, how
# many of those came less than SLOT seconds after the previous write by the steady clock, before
# the reply's slot could end, and how many writes the requests written more than once took in all.
# A request is its packet, tag included, and the link makes one exchange at a time, so one sent
# again follows itself. A reply that a loaded board sends late is asked for again after the whole
# slot, as it should be; only a request sent again sooner is the link's fault.
resent_requests() {  # sends log, from, to, slot
    awk -v a="$2" -v b="$3" -v slot="$4" '$1 >= a && $1 <= b {
            request = substr($0, length($1) + length($2) + 3)
            if (request == last) {
                again++
                writes += run == 1 ? 2 : 1
                run++
                if ($2 - last_at < slot) early++
            } else {
                run = 1
            }
            last = request; last_at = $2 }
        END { print again + 0, early + 0, writes + 0 }' "$1"
}

# The first answer of the soak's plugin to "read LABEL" after $2, as "TIME WHAT": WHAT is the
# text that the label showed, or empty when no such label was in view; nothing when no answer came
# yet.
label_answer() {  # application log, since, label
    awk -v t="$2" -v shows="soak driver: $3 shows \"" \
        -v none="soak driver: no visible label or entry named $3" '
        $1 <= t { next }
        { text = substr($0, length($1) + 2) }
        text == none { print $1; exit }
        index(text, shows) == 1 { text = substr(text, length(shows) + 1); sub(/"$/, "", text)
                                  print $1, text; exit }' "$1"
}

# The first answer of the soak's plugin to "console TEXT" after $2, as "TIME LINES FOUND": how
# many lines the console window held, and 1 when one of them began with TEXT, else 0; nothing when
# no answer came yet.
console_answer() {  # application log, since
    awk -v t="$2" -v holds="soak driver: the console holds " '
        $1 <= t { next }
        { text = substr($0, length($1) + 2) }
        index(text, holds) == 1 { split(substr(text, length(holds) + 1), words, " ")
                                  print $1, words[1], (words[3] == "one" ? 1 : 0); exit }' "$1"
}

# The growth of resident memory per replug in KiB over the lines "REPLUG EDITION KIB" of a file,
# the first $2 replugs left out, as "SLOPE ERROR": the least-squares slope of a line for each
# edition, all of one slope, each at a level of its own (the windows of the editions differ in
# size), and its standard error, which tells how far the run's own ups and downs could have moved
# it. Nothing when too few replugs remain to tell.
growth_per_replug() {  # memory file, replugs left out
    awk -v skip="$2" '$1 > skip {
            e = $2; n[e]++; all++; x[e] += $1; y[e] += $3
            xx[e] += $1 * $1; xy[e] += $1 * $3; yy[e] += $3 * $3 }
        END {
            for (e in n) {
                editions++
                sxx += xx[e] - x[e] * x[e] / n[e]
                sxy += xy[e] - x[e] * y[e] / n[e]
                syy += yy[e] - y[e] * y[e] / n[e]
            }
            left = all - editions - 1  # the degrees of freedom of what the lines leave
            if (sxx <= 0 || left < 1) exit
            slope = sxy / sxx
            residue = syy - slope * sxy
            printf "%.2f %.2f\n", slope, sqrt((residue > 0 ? residue : 0) / left / sxx) }' "$1"
}

# The lines of the application's log that tell of an error that no fault of the soak explains. A
# line tells of an error when it holds one of the words with which the application, Qt, the C++
# library or a sanitizer report one, or has the form of a Qt warning ("QObject::connect: ...",
# "qt.qpa.fonts: ..."); the plugin's answers, which quote what the windows show, are the soak's
# own. While the soak's faults are at work (between the two times), two forms are what the faults
# cause: a write that the board refused, and the link's account, indented, of a packet that it
# dropped.
unexpected_errors() {  # application log, faults from, faults to
    awk -v a="$2" -v b="$3" '
        { text = substr($0, length($1) + 2) }
        index(text, "soak driver: ") == 1 { next }
        tolower(text) !~ /error|exception|traceback|fail|warning|critical|fatal|abort|assert|terminate called|cannot|nothing written|not written|reconnect|unexpected/ &&
            text !~ /^Q[A-Za-z]+(::[A-Za-z_]+)*: |^qt\.[a-z.]+: / { next }
        $1 >= a && $1 <= b && (text ~ /^Write of [a-z0-9_]+ failed: / || text ~ /^  /) { next }
        { print }' "$1"
}
