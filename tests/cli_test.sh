#!/usr/bin/env bash
# The vyr command line: -e, program files with arguments, --help, --version,
# --module, the interactive prompt read from a pipe, syntax errors with
# their caret, the location lines of an uncaught error, the exit statuses
# (0, 1, 2, N for EXIT, N), the prompt on a terminal
# (tests/cli/prompt_session.py), and Ctrl-C in a program (status 130) and at
# the prompt (tests/cli/prompt_interrupt.py).
#
#     tests/cli_test.sh build/vyr build/bench/noop_module.so build/tests/failing_module.so
set -u
vyr=$(realpath "$1") noop=$(realpath "$2") failing=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
passed=0 failed=0

# check NAME WANT_STATUS WANT_STDOUT WANT_STDERR COMMAND...
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 4
  local out err status
  out=$("$@" 2>"$work/err" </dev/null)
  status=$?
  err=$(cat "$work/err")
  if [ "$status" = "$want_status" ] && [ "$out" = "$want_out" ] && [ "$err" = "$want_err" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s\n  status %s (want %s)\n  stdout: %s\n  want:   %s\n  stderr: %s\n  want:   %s\n' \
      "$name" "$status" "$want_status" "$out" "$want_out" "$err" "$want_err"
  fi
}

check "-e runs its text" 0 "2" "" "$vyr" -e 'PRINT, 1 + 1'
check "-e takes arguments" 0 "2 b c" "" "$vyr" -e 'PRINT, ARGC(), ARGV(1)' a 'b c'
check "EXIT with a status" 5 "" "" "$vyr" -e 'EXIT, 5'
check "EXIT without one" 0 "before" "" "$vyr" -e "PRINT, 'before'
EXIT
PRINT, 'after'"
check "an uncaught error, and where" 1 "1" "% Integer division by zero.
% at -e:2" "$vyr" -e "PRINT, 1
x = 1 / 0
PRINT, 2"

check "an error in routines of -e: a line per level" 1 "" "% PRINT: argument 1 (Q) is undefined.
% at -e:2 in INNER
% at -e:5 in OUTER
% at -e:7" "$vyr" -e "PRO inner, p
  PRINT, q
END
PRO outer
  inner, 1
END
outer"

printf "PRINT, ARGC(), ARGV(0)\n" > args.vyr
check "a file with arguments" 0 "3 first" "" "$vyr" args.vyr first second third

# A syntax error: reported with its place before anything runs.
printf "PRINT, 'never'\nx = 1\nIF x > 1 PRINT, x\n" > bad.vyr
check "a syntax error" 1 "" "% bad.vyr:3:10: syntax error: expected THEN after the IF condition, found 'PRINT'
%   IF x > 1 PRINT, x
%            ^" "$vyr" bad.vyr
printf "x = 1\n\tIF x\n" > tabs.vyr
check "the caret under a tab-indented line" 1 "" "% tabs.vyr:2:6: syntax error: expected THEN after the IF condition, found the end of the line
%   	IF x
%   	    ^" "$vyr" tabs.vyr
check "a syntax error in -e" 1 "" "% -e:1:5: syntax error: the literal 256B does not fit in BYTE (0 to 255)
%   x = 256B
%       ^" "$vyr" -e 'x = 256B'

# The program's routines may not take the name of a module routine or a
# built-in, in any case and as either kind.
while IFS='|' read -r src col name whose; do
  printf "$src\n" > taken.vyr
  first=$(head -1 taken.vyr)
  check "a routine of the program named $first" 1 "" "% taken.vyr:1:$col: syntax error: $name is $whose; a routine of the program needs a name of its own
%   $first
%   $(printf '%*s' $((col - 1)) '')^" "$vyr" taken.vyr
done <<'ROWS'
PRO Ncdf_Close\nEND|5|NCDF_CLOSE|a routine of a module
FUNCTION ncdf_inquire, id\nRETURN, 1\nEND|10|NCDF_INQUIRE|a routine of a module
FUNCTION NCDF_CLOSE\nRETURN, 1\nEND|10|NCDF_CLOSE|a routine of a module
PRO print\nEND|5|PRINT|a built-in routine
FUNCTION len, x\nRETURN, 1\nEND|10|LEN|a built-in routine
ROWS

version=$("$vyr" --version)
case $version in
  "vyr "[0-9]*$'\n'"vyr_netcdf "[0-9]*", netCDF library "[0-9]*) passed=$((passed + 1)) ;;
  *) failed=$((failed + 1)); echo "FAILED: --version: $version" ;;
esac
help=$("$vyr" --help)
case $help in
  "Usage: vyr [--module PATH]... [FILE [ARG...] | -e TEXT [ARG...]]"*) passed=$((passed + 1)) ;;
  *) failed=$((failed + 1)); echo "FAILED: --help: $help" ;;
esac

check "an unknown option" 2 "" "% unknown option '-x'.
% Try 'vyr --help'." "$vyr" -x
check "-e without text" 2 "" "% -e needs the text of a program.
% Try 'vyr --help'." "$vyr" -e
check "a missing program file" 2 "" "% cannot read nothing.vyr: No such file or directory" "$vyr" nothing.vyr

# Modules: loaded with --module, in order, after vyr_netcdf.
check "--module loads a module" 0 "0" "" "$vyr" --module "$noop" -e 'NOOP, 1, 2, 3, KEY=4
PRINT, NOOPF()'
check "--module=PATH" 0 "" "" "$vyr" --module="$noop" -e 'NOOP'
cp "$noop" here.so
check "--module with a bare file name: the file here" 0 "" "" "$vyr" --module here.so -e 'NOOP'
check "a module that is not there" 2 "" "% cannot load module $work/none.so: $work/none.so: cannot open shared object file: No such file or directory" \
  "$vyr" --module "$work/none.so" -e 'PRINT, 1'
printf "not a library\n" > fake.so
status=0; "$vyr" --module "$work/fake.so" -e 'PRINT, 1' >/dev/null 2>&1 || status=$?
if [ "$status" = 2 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: a file that is no library: status $status"; fi
# Its message, given while it loads, comes first.
check "a module whose VYR_Load fails" 2 "" "% The failing module gives up, as it was made to.
% module $failing failed to load: its VYR_Load returned 0" \
  "$vyr" --module "$failing" -e 'PRINT, 1'

# VYR_MODULE_PATH: its folders come first, in order; empty entries and
# folders without the module are passed over.
mkdir -p first second
cp "$failing" second/vyr_netcdf.so
check "VYR_MODULE_PATH is searched first" 2 "" "% The failing module gives up, as it was made to.
% module $work/second/vyr_netcdf.so failed to load: its VYR_Load returned 0" \
  env VYR_MODULE_PATH="::$work/first:$work/second/" "$vyr" -e 'PRINT, 1'
check "VYR_MODULE_PATH without the module" 0 "1" "" env VYR_MODULE_PATH="$work/first" "$vyr" -e 'PRINT, 1'
cp "$vyr" lonely_vyr
check "no module anywhere" 2 "" "% cannot find the module; looked for $work/vyr_netcdf.so, $work/../lib/vyr/vyr_netcdf.so" \
  env -u VYR_MODULE_PATH ./lonely_vyr -e 'PRINT, 1'

# The plotting module is loaded when it is found, and vyr runs without it;
# without its drawing library a picture is an error that says so.
mkdir -p noplot
cp "$vyr" noplot/vyr && cp "$(dirname "$vyr")/vyr_netcdf.so" noplot/
check "without vyr_plot.so: the rest runs" 1 "1" "% Procedure PLOT is not defined.
% at -e:2" env -u VYR_MODULE_PATH noplot/vyr -e 'PRINT, 1
PLOT, [1, 2]'
cp "$(dirname "$vyr")/vyr_plot.so" noplot/
check "without vyr_plot_draw.so: a picture fails" 1 "" "% PLOT: The plotting library failed on 'a.png': cannot open its drawing library $work/noplot/vyr_plot_draw.so: $work/noplot/vyr_plot_draw.so: cannot open shared object file: No such file or directory.
% at -e:1" env -u VYR_MODULE_PATH noplot/vyr -e "PLOT, [1, 2], FILE='a.png'"
[ ! -e a.png ] && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAILED: a picture that failed left a.png"; }

# The prompt, reading a pipe: an error is reported and the session goes on;
# a block goes on over lines; EXIT ends it with its status.
out=$(printf 'x = 2\nPRINT, x * 3\nPRINT, y\nPRINT, "after"\nIF x THEN\n  PRINT, "block"\nEND\nEXIT, 4\nPRINT, "never"\n' | "$vyr" 2>"$work/err")
status=$?
if [ "$status" = 4 ] && [ "$out" = $'6\nafter\nblock' ] && [ "$(cat "$work/err")" = "% PRINT: argument 1 (Y) is undefined." ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED: the prompt: status $status, stdout '$out', stderr '$(cat "$work/err")'"
fi
# An entry left open at the end of the input is a syntax error, so the
# session ends with status 1.
out=$(printf 'FOR i = 0, 1 DO\n  PRINT, i\n' | "$vyr" 2>"$work/err")
status=$?
if [ "$status" = 1 ] && [ -z "$out" ] && grep -q "expected END to close the FOR opened at line 1" "$work/err"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED: the prompt's unfinished block: status $status, '$out', '$(cat "$work/err")'"
fi

# Ctrl-C in a program: the loop stops at the end of a pass, TRY does not
# catch it, and vyr ends with status 130. A background job of a script has
# SIGINT ignored, which vyr keeps; env gives it back its default first. The
# signal goes once vyr has its handler (SIGINT, bit 2, in SigCgt), and not
# before the job runs vyr: until then it is a copy of this shell, which
# catches SIGINT too and would end on it, removing $work on its way out.
interrupt_case() { # NAME PROGRAM [SIGNAL STATUS TEXT]
  local name=$1 sig=${3:-INT} want=${4:-130} said=${5:-"% Interrupted."} pid status tries=0
  env --default-signal=INT "$vyr" -e "$2" >"$work/out" 2>"$work/err" </dev/null &
  pid=$!
  until [ "$(readlink "/proc/$pid/exe")" = "$vyr" ] &&
        [ $((0x$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0) & 2)) != 0 ]; do
    tries=$((tries + 1)); [ $tries -lt 200 ] && kill -0 "$pid" 2>/dev/null || break; sleep 0.05
  done
  kill -"$sig" "$pid" 2>/dev/null
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ $tries -lt 200 ]; do tries=$((tries + 1)); sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  if [ "$status" = "$want" ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "$said" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: status $status (want $want), stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
  fi
}
interrupt_case "Ctrl-C in a WHILE loop" 'WHILE 1 DO x = 1'
interrupt_case "Ctrl-C in a FOR loop inside TRY" "TRY
  FOR i = 0LL, 9000000000000000000LL DO x = i
CATCH e
  PRINT, 'caught'
END
PRINT, 'after'"
# Loops whose body calls no routine, with nothing after them that could
# stop the program instead: the loop itself must see the signal.
interrupt_case "Ctrl-C in a FOR loop with a float counter" 'FOR x = 0.0, 1e300 DO y = x'
interrupt_case "SIGTERM in a FOR loop with a float counter" 'FOR x = 0.0, 1e300 DO y = x' TERM 143 "% Terminated."
interrupt_case "SIGTERM in a FOR loop with an integer counter" 'FOR i = 0LL, 9000000000000000000LL DO y = i' TERM 143 \
  "% Terminated."

# INCLUDE looks beside the including file first, then along VYR_PATH in
# order (empty entries passed over); the prompt includes from the current
# folder.
mkdir -p "$work/p1" "$work/p2" "$work/prog"
echo "PRINT, 'p1 lib'" > "$work/p1/lib.vyr"
echo "PRINT, 'p2 lib'" > "$work/p2/lib.vyr"
echo "PRINT, 'p2 only'" > "$work/p2/only.vyr"
echo "PRINT, 'beside'" > "$work/prog/lib.vyr"
printf "INCLUDE 'lib.vyr'\nINCLUDE 'only.vyr'\n" > "$work/prog/main.vyr"
check "INCLUDE beside the file, then along VYR_PATH" 0 $'beside\np2 only' "" \
  env VYR_PATH="::$work/p1:$work/p2" "$vyr" "$work/prog/main.vyr"
check "INCLUDE from -e along VYR_PATH, the first folder first" 0 "p1 lib" "" \
  env VYR_PATH="$work/p1:$work/p2" "$vyr" -e "INCLUDE 'lib.vyr'"
check "INCLUDE not found names every place" 1 "" "% INCLUDE: cannot find 'none.vyr' (looked for none.vyr, $work/p1/none.vyr).
% at -e:1" env VYR_PATH="$work/p1" "$vyr" -e "INCLUDE 'none.vyr'"
out=$(cd "$work/prog" && printf "INCLUDE 'lib.vyr'\nINCLUDE 'lib.vyr'\nPRINT, 'end'\n" | "$vyr" 2>&1)
if [ "$out" = $'beside\nend' ]; then passed=$((passed + 1)); else
  failed=$((failed + 1)); echo "FAILED: INCLUDE at the prompt, once: '$out'"; fi

# The prompt, reading a pipe: expressions print, and an error inside a
# routine defined there gets the routine's lines only; the session goes on
# after it and ends with status 1, since an entry failed.
out=$(printf 'x = [1, 2]\nx\nx * 3\nPRO p, v\n  PRINT, v / 0\nEND\np, 1\nPRINT, "on"\n' | "$vyr" 2>"$work/err")
status=$?
if [ "$status" = 1 ] && [ "$out" = $'1 2\n3 6\non' ] && [ "$(cat "$work/err")" = $'% Integer division by zero.\n% at <prompt>:2 in P' ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED: the prompt's expressions and routines: status $status, stdout '$out', stderr '$(cat "$work/err")'"
fi

# From a pipe the status is 0 when every error was caught, 1 after an
# uncaught one anywhere (a syntax error too, or one at the end of the
# input), EXIT's status when it ends the session.
for c in "0|PRINT, 1|TRY\n  x = 1 / 0\nCATCH e\nEND" "1|PRINT, 1|x = 1 / 0\nPRINT, 2" "1|PRINT, 1|x = (1 +\nPRINT, 2\n" \
         "1|PRINT, 1|PRINT, 1\nPRINT, (" "3|PRINT, 1|x = 1 / 0\nEXIT, 3" "0|PRINT, 1|x = 1 / 0\nEXIT"; do
  want=${c%%|*} rest=${c#*|} text=${rest#*|}
  printf "$text\n" | "$vyr" >/dev/null 2>&1
  status=$?
  if [ "$status" = "$want" ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAILED: status $status (want $want) from a pipe of: $text"; fi
done

# A routine defined again at the prompt replaces the old one, also for the
# routines that called it before; a definition that fails to parse changes
# nothing.
out=$(printf 'PRO p\n  PRINT, 1\nEND\nPRO q\n  p\nEND\nq\nPRO p\n  PRINT, 2\nEND\nq\nPRO p\n  PRINT, 3 +\nEND\nq\n' | "$vyr" 2>"$work/err")
if [ "$out" = $'1\n2\n2' ] && grep -q "syntax error" "$work/err"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED: a routine defined again at the prompt: stdout '$out', stderr '$(cat "$work/err")'"
fi

# At the prompt an array of more than 1,000 elements echoes as a summary:
# type, dimensions, the first and last five elements, MIN/MAX/MEAN with
# NaNs left out (and counted); 1,000 elements still print whole, and PRINT
# always prints every element.
out=$(printf '%s\n' "RAMP(1000)" "x = RAMP(2000, 3, /FLOAT)" "x" "x[7] = 0.0 / 0.0" "x" \
  "s = STRING(RAMP(1001))" "s" "ZEROS(1001, /DOUBLE) + 0.0 / 0.0" \
  "i = ZEROS(1001, /INT64)" "i[1] = 9223372036854775807LL" "i" "PRINT, LEN(STRSPLIT(STRJOIN(STRING(RAMP(1001)), ' ')))" \
  | "$vyr" 2>&1)
want="$(seq -s ' ' 0 999)
FLOAT Array[2000, 3], 6000 elements: 0.0 1.0 2.0 3.0 4.0 ... 5995.0 5996.0 5997.0 5998.0 5999.0
MIN 0.0  MAX 5999.0  MEAN 2999.5
FLOAT Array[2000, 3], 6000 elements: 0.0 1.0 2.0 3.0 4.0 ... 5995.0 5996.0 5997.0 5998.0 5999.0
MIN 0.0  MAX 5999.0  MEAN 2999.9988331388563  (1 NaN left out)
STRING Array[1001], 1001 elements: '0' '1' '2' '3' '4' ... '996' '997' '998' '999' '1000'
DOUBLE Array[1001], 1001 elements: nan nan nan nan nan ... nan nan nan nan nan
MIN nan  MAX nan  MEAN nan  (1001 NaN left out)
INT64 Array[1001], 1001 elements: 0 9223372036854775807 0 0 0 ... 0 0 0 0 0
MIN 0  MAX 9223372036854775807  MEAN 9214157878975800.0
1001"
if [ "$out" = "$want" ]; then passed=$((passed + 1)); else
  failed=$((failed + 1)); echo "FAILED: the summary of a large array at the prompt:"; diff <(echo "$want") <(echo "$out") | head -20; fi

# HELP names a module routine's keywords, the same before its first call
# (asked for them) and after one (read from that call); one without
# keywords says none.
check "HELP lists a module routine's keywords" 0 "NCDF_CREATE     function: 1 argument; keywords CLOBBER, FORMAT, MEMORY, NOCLOBBER; module
NCDF_DIMRENAME  procedure: 3 arguments; module
NCDF_CREATE     function: 1 argument; keywords CLOBBER, FORMAT, MEMORY, NOCLOBBER; module" "" \
  "$vyr" -e "HELP, 'ncdf_create'
HELP, 'NCDF_DIMRENAME'
NCDF_CLOSE, NCDF_CREATE('h.nc', /CLOBBER)
HELP, 'Ncdf_Create'"

# Ctrl-C stops the printing of a huge array at once.
if python3 "$here/cli/print_interrupt.py" "$vyr"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# The prompt on a terminal: echo, history of whole blocks, HELP.
if python3 "$here/cli/prompt_session.py" "$vyr"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# Ctrl-C at the prompt, through a terminal.
if python3 "$here/cli/prompt_interrupt.py" "$vyr"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
