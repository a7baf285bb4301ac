#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, writes a small seed corpus with Debian's python
# writers (openpyxl, xlwt) and runs every target for a while.
#
#   scripts/fuzz.sh                 every target for 60 s each
#   scripts/fuzz.sh 600 FuzzBiff    one target for 10 minutes
#   scripts/fuzz.sh --ci            every target for 5 s (what scripts/test.sh runs)
#
# Needs clang and libclang-rt-14-dev (scripts/install-deps.sh). Inputs that crash are kept in
# build-fuzz/crashes/<target>/; a target's corpus grows in build-fuzz/corpus/<target>/. Replay
# one input with: build-fuzz/bin/<target> <file>. FUZZ_BUILD_JOBS limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [ "${1:-}" = "--ci" ]; then
  seconds=5
  shift
elif [ -n "${1:-}" ]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(FuzzXlsx FuzzCsv FuzzCompoundFile FuzzBiff FuzzFormulaTokens FuzzFormulaText)

jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DMERGER_FUZZ=ON -DBUILD_TESTING=OFF -DMERGER_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_all -j"$jobs"

seeds=build-fuzz/seeds
/usr/bin/python3 fuzz/make_seeds.py "$seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  crashes=build-fuzz/crashes/$t
  mkdir -p "$corpus" "$crashes"
  echo "== $t: ${seconds}s"
  if ! build-fuzz/bin/"$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
       -max_len=65536 -print_final_stats=0 -artifact_prefix="$crashes/" 2>build-fuzz/"$t".log; then
    echo "$t failed; its log: build-fuzz/$t.log"
    tail -n 60 build-fuzz/"$t".log
    status=1
  else
    grep -E "^#[0-9]+.*DONE" build-fuzz/"$t".log | tail -n 1 || true
  fi
done
exit $status
