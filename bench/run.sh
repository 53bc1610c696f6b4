#!/usr/bin/env bash
# Runs the benchmarks one after the other and prints what each measures (they
# time and count; they do not pass or fail on a figure).
#
#   bench/run.sh [--short] [--build DIR] [NAME...]
#
# NAMEs, in the order they run:
#   micro benchmarks (bench_*.cpp, built with -DBRX_BUILD_BENCH=ON, as `make bench` does):
#     similar_names mp3_tags session_file file_actions pictures thumbnails gui_list gui_search
#   corpus benchmarks (the generated corpora under /tmp/brx-bench, made by
#   ../shared/bench/gen_corpus.py when missing; the tiny one is 200,000 files, ~1 GiB):
#     scan_vs_find compare_finders digest_cache
#
# Without NAMEs: every micro benchmark at its own default size, then scan_vs_find
# and compare_finders. --short: the micro benchmarks at small sizes (a few
# minutes at most) and no corpus benchmark unless named. compare_finders runs only
# when fdupes, jdupes, rdfind, rmlint, duff and /usr/bin/time are installed (this
# script installs nothing); digest_cache empties the page cache and runs only
# when named. Nothing here needs the network.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$repo/build
short=0
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --short) short=1 ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) names+=("$1") ;;
  esac
  shift
done
bin=$build/bin
cli=$bin/duplicate-finder-cli
gen=$repo/../shared/bench/gen_corpus.py
corpus=/tmp/brx-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

micro=(similar_names mp3_tags session_file file_actions pictures thumbnails gui_list gui_search)
if [ ${#names[@]} -eq 0 ]; then
  names=("${micro[@]}")
  [ $short -eq 1 ] || names+=(scan_vs_find compare_finders)
fi

known=" ${micro[*]} scan_vs_find compare_finders digest_cache "
for name in "${names[@]}"; do
  if [[ $known != *" $name "* ]]; then
    echo "unknown benchmark: $name (bench/run.sh --help lists them)" >&2
    exit 2
  fi
done

failed=()
skipped=()

# run NAME COMMAND...: prints a heading, runs, remembers a failure.
run() {
  local name=$1; shift
  echo
  echo "== $name: ${*#"$repo/"}"
  local t0=$SECONDS
  if "$@"; then
    echo "-- $name: done in $((SECONDS - t0)) s"
  else
    echo "-- $name: FAILED (exit $?)"
    failed+=("$name")
  fi
}

skip() {
  echo
  echo "== $1: skipped, $2"
  skipped+=("$1")
}

need_program() {
  [ -x "$bin/$1" ] && return 0
  skip "$2" "$bin/$1 is missing (make bench builds the benchmarks; bench/CMakeLists.txt says which are left out)"
  return 1
}

have_tiny_corpus() {
  [ -d "$corpus/tiny" ] && return 0
  [ -f "$gen" ] && return 0
  skip "$1" "no corpus in $corpus/tiny and no generator at $gen"
  return 1
}

for name in "${names[@]}"; do
  case $name in
    similar_names)
      need_program bench_similar_names "$name" || continue
      if [ $short -eq 1 ]; then run "$name" "$bin/bench_similar_names" 20000 80 2000
      else run "$name" "$bin/bench_similar_names"; fi ;;
    mp3_tags)
      need_program bench_mp3_tags "$name" || continue
      if [ $short -eq 1 ]; then run "$name" "$bin/bench_mp3_tags" 1000
      else run "$name" "$bin/bench_mp3_tags"; fi ;;
    session_file)
      need_program bench_session_file "$name" || continue
      if [ $short -eq 1 ]; then run "$name" "$bin/bench_session_file" 100000
      else run "$name" "$bin/bench_session_file"; fi ;;
    file_actions)
      need_program bench_file_actions "$name" || continue
      if [ $short -eq 1 ]; then run "$name" "$bin/bench_file_actions" 100000 5000
      else run "$name" "$bin/bench_file_actions"; fi ;;
    pictures)
      need_program bench_pictures "$name" || continue
      if [ $short -eq 1 ]; then
        run "$name" "$bin/bench_pictures" --dir /tmp/brx-bench-pictures-short --count 100 --single 20
      else run "$name" "$bin/bench_pictures"; fi ;;
    thumbnails)
      need_program bench_thumbnails "$name" || continue
      if [ $short -eq 1 ]; then
        run "$name" "$bin/bench_thumbnails" --dir /tmp/brx-bench-thumbnails-short --rows 5000 --pictures 40
      else run "$name" "$bin/bench_thumbnails"; fi ;;
    gui_list)
      need_program bench_gui "$name" || continue
      if [ $short -eq 1 ]; then run "$name" "$bin/bench_gui" list 100000
      else run "$name" "$bin/bench_gui" list; fi ;;
    gui_search)
      need_program bench_gui "$name" || continue
      # The short run searches this checkout; the full one the tiny corpus, when it is there.
      if [ $short -eq 0 ] && [ -d "$corpus/tiny" ]; then run "$name" "$bin/bench_gui" search "$corpus/tiny"
      else run "$name" "$bin/bench_gui" search "$repo"; fi ;;
    scan_vs_find)
      have_tiny_corpus "$name" || continue
      run "$name" env BRX_CLI="$cli" bash "$here/scan_vs_find.sh" "$corpus/tiny" "$([ $short -eq 1 ] && echo 2 || echo 5)" ;;
    compare_finders)
      missing=()
      for tool in fdupes jdupes rdfind rmlint duff /usr/bin/time; do
        command -v "$tool" >/dev/null || missing+=("$tool")
      done
      if [ ${#missing[@]} -gt 0 ]; then
        skip "$name" "not installed: ${missing[*]} (apt-get install fdupes jdupes rdfind rmlint duff time)"
        continue
      fi
      have_tiny_corpus "$name" || continue
      if [ $short -eq 1 ]; then run "$name" python3 "$here/compare_finders.py" --cli "$cli" --profiles tiny --runs 1
      else run "$name" python3 "$here/compare_finders.py" --cli "$cli" --profiles tiny,home; fi ;;
    digest_cache)
      have_tiny_corpus "$name" || continue
      if [ $short -eq 1 ]; then run "$name" python3 "$here/digest_cache.py" --cli "$cli" --profiles tiny --runs 1
      else run "$name" python3 "$here/digest_cache.py" --cli "$cli"; fi ;;
  esac
done

echo
[ ${#skipped[@]} -eq 0 ] || echo "skipped: ${skipped[*]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all benchmarks ran"
