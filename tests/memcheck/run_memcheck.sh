#!/usr/bin/env bash
# run_memcheck.sh PROGRAM ARGS...
# Runs PROGRAM under valgrind's memcheck; any error memcheck finds (a branch
# on an uninitialised byte, a bad read) fails the run, as does the program's
# own non-zero exit. Skipped (77) only where valgrind is not installed.
set -u
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed: skipped"
  exit 77
fi
exec valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes --leak-check=no -q "$@"
