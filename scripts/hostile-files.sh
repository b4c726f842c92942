#!/usr/bin/env bash
# Writes the large and hostile files that the loader, the view and the writer must survive
# into the directory given (created when missing). Measure each with, for example:
#   /usr/bin/time -v ./build-release/quillet --format DIR/nested_braces.c > /dev/null
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 DIRECTORY" >&2
    exit 2
fi
out=$1
mkdir -p "$out"

# Repeats the text on standard input until exactly `bytes` bytes have been written.
repeat_to() {
    local bytes=$1
    local chunk
    chunk=$(cat; printf x)
    chunk=${chunk%x}
    while ((${#chunk} < 65536)); do chunk=$chunk$chunk; done
    local written=0
    while ((written + ${#chunk} <= bytes)); do
        printf '%s' "$chunk"
        written=$((written + ${#chunk}))
    done
    printf '%s' "${chunk:0:bytes-written}"
}

# 50,000 bodies, each inside the one before: "f0() {" ... then every "}".
{
    for ((i = 0; i < 50000; i++)); do printf 'f%d() {\n' "$i"; done
    printf 'x;\n'
    for ((i = 0; i < 50000; i++)); do printf '}\n'; done
} > "$out/nested_braces.c"

# One line of 10 MB: statements, braces, strings and comments without a line end.
printf 'x = f(a, "s;{}", 1); if (y) { z = {1, 2}; } /* c */ ' |
    repeat_to $((10 * 1024 * 1024)) > "$out/long_line.c"

# 1 MB of closing braces, and 1 MB of opening braces, on a single line each.
printf '}' | repeat_to $((1024 * 1024)) > "$out/only_closing.c"
printf '{' | repeat_to $((1024 * 1024)) > "$out/only_opening.c"

# 1 MB of random bytes, the same every time when openssl is there.
if command -v openssl > /dev/null; then
    head -c $((1024 * 1024)) /dev/zero |
        openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass pass:quillet > "$out/random.bin"
else
    head -c $((1024 * 1024)) /dev/urandom > "$out/random.bin"
fi

# 100 MB (whole modules, a little over) of C in the shapes real files have: functions, structs, comments, directives,
# switch statements, initializers, continued macros, strings with braces.
{
    for ((i = 0; i < 400; i++)); do
        cat <<CODE
/*
 * Module $i: a block comment over several lines { not code };
 */
#include <stdio.h>
#define CHECK_$i(x) \\
    do { if (!(x)) { fail(__LINE__); } } while (0)

struct record_$i {
	int id;
	char name[32];
	struct { int a, b; } pair;
};

static const int table_$i[] = {1, 2, 3, 4, 5, 6, 7, 8};
enum state_$i { IDLE_$i, RUNNING_$i, DONE_$i };

static int handle_$i(struct record_$i *r, int n)
{
    int total = 0;
    for (int k = 0; k < n; k++) {
        switch (r[k].id % 4) {
        case 0:
            total += table_$i[k % 8];
            break;
        case 1: {
            const char *s = "braces { and } in a string;";
            total += (int)s[0];
            break;
        }
        default:
            if (r[k].pair.a > r[k].pair.b)
                total -= r[k].pair.a;
            else {
                total += r[k].pair.b; // a comment }
            }
        }
    }
    while (total > 1000) total /= 2;
    do { total++; } while (total % 7);
    CHECK_$i(total >= 0);
    return total;
}

CODE
    done
} > "$out/module.c.part"
size=$(stat -c %s "$out/module.c.part")
: > "$out/large.c"
while (($(stat -c %s "$out/large.c") < 100 * 1024 * 1024)); do
    cat "$out/module.c.part" >> "$out/large.c"
done
rm "$out/module.c.part"
echo "written to $out (module chunk $size bytes)"
ls -l "$out"
