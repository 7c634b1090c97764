#!/bin/sh
# Compiler launcher of a clang build: compiles the named sources with g++ instead, without
# sanitizer instrumentation, and passes every other command on unchanged.
#   gxx-launcher.sh NAME.cpp... -- COMMAND...
# clang (14 and 16 alike) refuses qpdf 11's JSON.hh in C++20 with libstdc++ 12 (a std::vector<JSON>
# inside the still incomplete class JSON), so the sources that include qpdf are compiled by g++; the
# objects link with the rest, uninstrumented code being allowed beside instrumented code.
set -e
names=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    names="$names $1"
    shift
done
[ "$1" = "--" ] && shift
source=
previous=
for argument in "$@"; do
    [ "$previous" = "-c" ] && source=$argument
    previous=$argument
done
match=
for name in $names; do
    [ "$(basename "$source")" = "$name" ] && match=1
done
if [ -z "$match" ]; then
    exec "$@"
fi
first=1
for argument in "$@"; do
    if [ -n "$first" ]; then
        set --
        first=
    fi
    case $argument in
        */clang++ | clang++ | */clang++-* | clang++-*) set -- "$@" g++ ;;
        -fsanitize=* | -fno-sanitize=* | -fsanitize-* | -fno-sanitize-* | -shared-libsan) ;;
        *) set -- "$@" "$argument" ;;
    esac
done
exec "$@"
