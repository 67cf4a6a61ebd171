#!/usr/bin/env bash
# scripts/tidy --all on a two-file project built with CMake and Ninja, with a stand-in
# clang-tidy that logs which files it checks and finds a fault in any file holding
# the word FAULT. Shows what is remembered, what is checked again and when.
#   TidyCacheTest.sh SCRIPT
set -euo pipefail
script="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

mkdir -p "$work/bin" "$work/one/scripts" "$work/one/src" "$work/one/include"
cat >"$work/bin/clang-tidy" <<'EOF'
#!/usr/bin/env bash
if [ "$1" = --version ]; then echo "stand-in clang-tidy 1"; exit 0; fi
file="${*: -1}"
echo "$file" >>"$TIDY_LOG"
if grep -q FAULT "$file"; then echo "$file:1:1: error: a fault [stand-in]"; exit 1; fi
EOF
chmod +x "$work/bin/clang-tidy"
export PATH="$work/bin:$PATH" TIDY_LOG="$work/log" HALCYRA_TIDY_CACHE="$work/cache"

project="$work/one"
cp "$script" "$project/scripts/tidy"
echo 'Checks: "-*,bugprone-*"' >"$project/.clang-tidy"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(TidyCache CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_library(parts STATIC src/a.cpp src/b.cpp)
target_include_directories(parts PRIVATE include)
EOF
echo 'inline int A() { return 1; }' >"$project/include/a.h"
printf '#include "a.h"\nint UseA() { return A(); }\n' >"$project/src/a.cpp"
echo 'int B() { return 2; }' >"$project/src/b.cpp"

build() { cmake --build "$project/build/debug" >/dev/null; }
configure() {
  cmake -S "$project" -B "$project/build/debug" -G Ninja >/dev/null
  build
}
# Runs scripts/tidy --all; `checked` is what the stand-in saw, `status` the exit.
tidy() {
  : >"$TIDY_LOG"
  status=0
  "$project/scripts/tidy" --all >"$work/out" 2>&1 || status=$?
  checked="$(sort "$TIDY_LOG" | sed 's|.*/src/|src/|' | tr '\n' ' ')"
}
expect() {
  local what="$1" want_checked="$2" want_status="$3"
  if [ "$checked" != "$want_checked" ] || [ "$status" != "$want_status" ]; then
    echo "FAIL: $what: checked '$checked' (want '$want_checked'), exit $status (want $want_status)"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

configure
tidy
expect "a first run checks every file" "src/a.cpp src/b.cpp " 0
tidy
expect "a second run remembers both" "" 0

echo 'inline int A() { return 3; }' >"$project/include/a.h"
build
tidy
expect "a changed header sends its includer back" "src/a.cpp " 0

echo 'int B() { return 2; }  // FAULT' >"$project/src/b.cpp"
build
tidy
expect "a finding fails the run" "src/b.cpp " 1
grep -q "error: a fault" "$work/out" || {
  echo "FAIL: the finding is not shown"
  failures=$((failures + 1))
}
tidy
expect "a finding is never remembered" "src/b.cpp " 1
echo 'int B() { return 2; }' >"$project/src/b.cpp"
build
tidy
expect "the same content as before is remembered again" "" 0

echo 'int B() { return 4; }' >"$project/src/b.cpp"
tidy
expect "a file edited since the build is checked" "src/b.cpp " 0
tidy
expect "and not remembered while its object is older" "src/b.cpp " 0
build

echo 'Checks: "-*,readability-*"' >"$project/.clang-tidy"
tidy
expect "other checks check everything again" "src/a.cpp src/b.cpp " 0

# A fresh clone elsewhere on the machine, built anew, finds what the first remembered.
cp -r "$project" "$work/two"
rm -rf "$work/two/build"
project="$work/two"
configure
tidy
expect "another clone reuses the results" "" 0

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "tidy cache: all cases pass"
