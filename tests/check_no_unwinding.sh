#!/usr/bin/env bash
# Checks that a module can run in a host that abandons calls by longjmp: it
# throws no C++ exception of its own, allocates nothing with operator new
# (whose failure would throw), and has no cleanup to run while an exception
# passes through it, which is what an object with a destructor held across
# a host call needs (_Unwind_Resume, the personality routine).
set -eu
found=$(nm -D -u "$1" | awk '{print $2}' |
  grep -E '^(_Znw|_Zna|__cxa_throw|__cxa_allocate_exception|__cxa_rethrow|_Unwind_Resume|__gxx_personality)' || true)
if [ -n "$found" ]; then
  echo "$1 needs the C++ unwinding machinery:"; echo "$found"; exit 1
fi
echo "no exceptions, operator new or unwinding cleanups"
