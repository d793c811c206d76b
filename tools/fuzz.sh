#!/usr/bin/env bash
# Runs fuzz targets built by `make fuzz`: fuzz.sh BUILD SECONDS PARALLEL TARGET...
# Each target mutates a working corpus in BUILD/corpus/<target>, seeded from
# the checked-in tests/fuzz/corpus/<target>. Afterwards the inputs of the
# run that add coverage to the whole checked-in corpus join it, named by the
# SHA-1 of their bytes; nothing checked in is removed, so a run changes the
# corpus only by what it found. Crashes, leaks, hangs and sanitizer reports land in
# BUILD/artifacts/<target>/, each run's log in BUILD/logs/<target>.log.
# Exits non-zero when any target found a fault.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
parallel=$3
shift 3

run_one() {
  local t=$1 bin="$build/bin/fuzz_$1" seeds="$top/tests/fuzz/corpus/$1"
  local work="$build/corpus/$t" art="$build/artifacts/$t" log="$build/logs/$t.log"
  mkdir -p "$work" "$art" "$build/logs" "$seeds"
  local dict=()
  [ -f "$top/tests/fuzz/dict/$t.dict" ] && dict=(-dict="$top/tests/fuzz/dict/$t.dict")
  # Inputs run in a scratch folder of their own: the OBJ reader looks for
  # material libraries by relative names.
  local scratch fresh
  scratch=$(mktemp -d)
  fresh=$(mktemp -d)
  export UBSAN_OPTIONS=print_stacktrace=1
  (cd "$scratch" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$art/" "${dict[@]}" \
      "$work" "$seeds") >"$log" 2>&1
  local rc=$?
  # The merge keeps what its first folder holds and adds from the others
  # only inputs that cover something new.
  cp "$seeds"/* "$fresh/" 2>/dev/null
  (cd "$scratch" && "$bin" -merge=1 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 "$fresh" "$work") \
      >>"$log" 2>&1
  if [ $? -eq 0 ]; then
    find "$fresh" -maxdepth 1 -type f -regextype posix-extended -regex ".*/[0-9a-f]{40}" -exec cp -n {} "$seeds/" \;
  fi
  rm -rf "$scratch" "$fresh"
  local execs corpus
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | head -1)
  corpus=$(find "$seeds" -type f | wc -l)
  printf '%-4s executions %-10s corpus %-5s %s\n' "$t" "${execs:-?}" "$corpus" \
      "$([ $rc -eq 0 ] && echo ok || echo "FAULT (exit $rc, see $log and $art)")"
  return $rc
}
export -f run_one
export build top seconds

printf '%s\n' "$@" | xargs -P "$parallel" -I{} bash -c 'run_one {}'
