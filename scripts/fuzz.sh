#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) in
# build-fuzz and runs each for a bounded time on a scratch copy of its seed
# corpus. Fails on any finding; the input that caused it is kept in
# build-fuzz/findings/<target>/ and copied to fuzz/regressions/<name>/, where
# CTest replays it in the sanitized test build (Fuzz.Replay.<name>): commit it
# with the fix, and CI runs keep theirs as build artefacts of that folder.
#
#   scripts/fuzz.sh                      every target, 25 s each, one per processor at a time
#   QUORLIN_FUZZ_SECONDS=3600 scripts/fuzz.sh fuzz_project   one target, an hour
#   QUORLIN_FUZZ_JOBS=1 scripts/fuzz.sh  one target after the other
#   QUORLIN_FUZZ_BUILD_ONLY=1 scripts/fuzz.sh   build the targets, run none
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${QUORLIN_FUZZ_SECONDS:-25}"
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_project fuzz_rtf fuzz_profile fuzz_picture fuzz_item fuzz_replies fuzz_simframes)
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
generator=()
[[ -f build-fuzz/CMakeCache.txt ]] || ! command -v ninja >/dev/null || generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORLIN_FUZZ=ON -DQUORLIN_BENCH=OFF -DQUORLIN_TESTS=OFF -DQUORLIN_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
[[ ${QUORLIN_FUZZ_BUILD_ONLY:-0} != 1 ]] || exit 0

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One fuzzer per processor at a time: each still gets its full time on a
# processor of its own, and the run takes a fraction of the sum.
fuzz_one() {
  local t=$1
  local seeds="fuzz/corpus/${t#fuzz_}"
  local work="build-fuzz/corpus/$t"
  local findings="build-fuzz/findings/$t"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  if ! "build-fuzz/bin/$t" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
      -max_len=65536 -print_final_stats=0 -artifact_prefix="$findings/" >"build-fuzz/$t.log" 2>&1; then
    local regressions="fuzz/regressions/${t#fuzz_}"
    mkdir -p "$regressions"
    cp -n "$findings"/* "$regressions"/ 2>/dev/null || true
    return 1
  fi
}

jobs_max="${QUORLIN_FUZZ_JOBS:-$(nproc)}"
declare -A pid_of=()
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs_max)); do wait -n || true; done
  echo "== $t: ${seconds} s"
  fuzz_one "$t" &
  pid_of[$t]=$!
done

status=0
for t in "${targets[@]}"; do
  if wait "${pid_of[$t]}"; then
    echo "== $t passed"
    grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "build-fuzz/$t.log" | tail -n 1 || true
  else
    echo "!! $t found a fault; input kept in build-fuzz/findings/$t/ and fuzz/regressions/${t#fuzz_}/"
    tail -n 40 "build-fuzz/$t.log"
    status=1
  fi
done
exit "$status"
