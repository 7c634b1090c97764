#!/usr/bin/env bash
# The commands of the README as a user types them, from a folder of their own outside the checkout,
# with relative names, a fresh home and the machine's own fonts:
#   - the conversion examples (two pages to PDF, a page to DOCX) and -help;
#   - each output extension the program writes, named relatively with -out;
#   - a self-test run (-Test) of the object library's self-checks;
#   - the workflow example: Pelmark started for automation on a session bus of its own, and
#     PelmActionHost running DocxOutAction on relative input names.
#
#   readme-commands-test.sh SOURCE_DIR BUILD_DIR [PART...]
#
# In the build run.sh makes (SOURCE_DIR/build-release) the program is called through run.sh, as the
# README does; in another build (the tests' Debug build) its own program is called. PART is
# "examples", "formats", "selftest" or "workflow" (default: all of them).
set -euo pipefail
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
shift 2
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(examples formats selftest workflow)
fail() { echo "FAILED: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmark-readme.XXXXXX")
automation=
cleanup() {
  if [ -n "$automation" ]; then kill "$automation" 2>/dev/null || true; wait "$automation" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
case "$work" in "$source"/*) fail "the scratch folder $work is inside the checkout" ;; esac

# A user's session: a home of its own, the machine's fonts, no display.
unset FONTCONFIG_FILE DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/user"
chmod 700 "$XDG_RUNTIME_DIR"
export OMP_THREAD_LIMIT=1
# run.sh builds what is missing, then hands the arguments to the program; the many short runs of
# the formats call that program, build-release/bin/Pelmark, themselves.
program=("$build/bin/Pelmark")
if [ "$build" = "$source/build-release" ]; then
  pelmark=("$source/run.sh")
else
  pelmark=("${program[@]}")
fi
host="$build/bin/PelmActionHost"
cd "$work/user"

# The pages: the README's sample page, as PNG and TIFF, and a strip of it for the many short runs.
cp "$source/samples/sample.png" scan1.png
convert scan1.png -compress lzw scan2.tif
cp scan1.png page.png
convert scan1.png -crop 2480x700+0+250 +repage strip.png

# Runs the program with the arguments; fails with its standard error unless its status is 0.
run() {
  local log
  log=$(mktemp "$work/run.XXXXXX")
  if ! "${pelmark[@]}" "$@" >"$log.out" 2>"$log"; then
    cat "$log" >&2
    fail "Pelmark $*"
  fi
}
# Whether the document holds words of four letters or more (its text read whole first: a reader
# cut off by an early match would fail the pipeline).
holds_words() {
  local file=$1 text
  case "$file" in
    *.pdf) text=$(pdftotext "$file" -) ;;
    *.docx) text=$(unzip -p "$file" word/document.xml) ;;
    *) text=$(cat "$file") ;;
  esac
  [[ $text =~ [A-Za-z]{4} ]]
}

examples() {
  run -file scan1.png scan2.tif -lang English -out book.pdf
  [ "$(pdfinfo book.pdf | sed -n 's/^Pages: *//p')" = 2 ] || fail "book.pdf does not hold the two pages"
  holds_words book.pdf || fail "book.pdf holds no text"
  run -file page.png -out page.docx
  holds_words page.docx || fail "page.docx holds no text"
  "${pelmark[@]}" -help >help.txt 2>help.err || fail "-help: $(cat help.err)"
  grep -q '^usage: Pelmark' help.txt || fail "-help printed no usage"
  # A run that would write nothing is refused at once.
  local status=0
  "${pelmark[@]}" -file page.png -lang English >/dev/null 2>refused.err || status=$?
  [ "$status" = 2 ] || fail "-file without -out ended with $status: $(cat refused.err)"
  echo "examples: book.pdf, page.docx, -help"
}

formats() {
  local extensions
  extensions=$(sed -n 's/.*picks the format: //p' help.txt 2>/dev/null || true)
  [ -n "$extensions" ] || { "${program[@]}" -help >help.txt; extensions=$(sed -n 's/.*picks the format: //p' help.txt); }
  [ -n "$extensions" ] || fail "-help names no output extensions"
  mkdir -p out
  # A few at a time, as separate runs: each reads the strip and writes one relative name.
  local pids=() names=() extension i
  for extension in $extensions; do
    name="out/strip$extension"
    ( "${program[@]}" -file strip.png -lang English -out "$name" >"$work/$extension.out" 2>"$work/$extension.err" ) &
    pids+=($!)
    names+=("$name")
    if [ ${#pids[@]} -ge 4 ]; then
      for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || { cat "$work/${names[$i]##*strip}.err" >&2; fail "-out ${names[$i]}"; }
      done
      pids=() names=()
    fi
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { cat "$work/${names[$i]##*strip}.err" >&2; fail "-out ${names[$i]}"; }
  done
  for extension in $extensions; do
    [ -s "out/strip$extension" ] || fail "out/strip$extension was not written"
  done
  holds_words out/strip.txt || fail "out/strip.txt holds no text"
  echo "formats: $extensions"
}

selftest() {
  cat >tests.xml <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<tests>
  <test class="PObjSelfCheck.Suite" tag="strings" dll="PObjSelfCheckRunner.dll" checks="testString,testUnicodeString"/>
</tests>
EOF
  run -Test tests.xml report.xml
  [ -s report.xml ] || fail "-Test wrote no report"
  xmllint --noout report.xml || fail "the report is not well-formed"
  [ "$(xmllint --xpath 'string(//testReport[@tag="strings"]/@result)' report.xml)" = ok ] ||
    fail "the self-checks did not pass: $(cat report.xml)"
  echo "selftest: report.xml"
}

workflow() {
  mkdir -p scans
  cp page.png scans/page1.png
  cp strip.png scans/page2.png
  cat >book.plist <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>AVQKeySavePath</key><string>~/Books</string>
  <key>AVQKeySaveFileName</key><string>book</string>
  <key>AVQMergeFiles</key><true/>
  <key>exportDocXLayout</key><integer>1</integer>
</dict></plist>
EOF
  # A session bus of the test's own, as a desktop session has one.
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  local buspid=${bus##*$'\n'}
  "${pelmark[@]}" -Automation >automation.out 2>automation.err &
  automation=$!
  # The user starts the action once Pelmark is up: its name on the bus.
  local waited=0
  until [[ $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner com.zarvo.Pelmark 2>/dev/null) == *true* ]]; do
    kill -0 "$automation" 2>/dev/null || { cat automation.err >&2; kill "$buspid"; fail "Pelmark -Automation ended"; }
    [ $waited -lt 600 ] || { kill "$buspid"; fail "Pelmark -Automation took no name on the bus"; }
    sleep 0.5
    waited=$((waited + 1))
  done
  local status=0
  "$host" run DocxOutAction book.plist scans/page1.png scans/page2.png >action.out 2>action.err || status=$?
  kill "$automation" 2>/dev/null || true
  wait "$automation" 2>/dev/null || true
  automation=
  kill "$buspid" 2>/dev/null || true
  [ "$status" = 0 ] || { cat action.err >&2; fail "PelmActionHost ended with $status"; }
  grep -qx "$HOME/Books/book.docx" action.out || fail "PelmActionHost printed $(cat action.out)"
  holds_words "$HOME/Books/book.docx" || fail "book.docx holds no text"
  echo "workflow: ~/Books/book.docx"
}

for part in "${parts[@]}"; do
  case "$part" in
    examples | formats | selftest | workflow) "$part" ;;
    *) fail "unknown part $part" ;;
  esac
done
