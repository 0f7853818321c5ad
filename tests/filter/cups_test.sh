#!/usr/bin/env bash
# LASU's output printed through a real CUPS scheduler: a cupsd of the test's
# own (its configuration, spool and logs in a temporary folder, listening on a
# free loopback port and a Unix socket, browsing and the web interface off)
# with one queue whose backend copies each job to a file. The job sent with
#   lasu < fixture | lp -d QUEUE -o raw
# must arrive byte for byte as the translation gives it, and so must the
# usage's own command for a code page 437 file (doc/kaytto.txt), run as it
# stands there. Then a printer that speaks no PCL, a driver queue whose
# printer takes PDF: the usage's way for it, the report sent as UTF-8,
#   katsaus | iconv -f CP437 -t UTF-8 | lp
# arrives as a page that holds "Päivämäärä" (read back with pdftotext),
# where the code page 437 bytes alone would not.
#   cups_test.sh path/to/lasu [USAGE [path/to/katsaus]]
set -euo pipefail
lasu=$(realpath "$1")
usage=${2:-}
katsaus=${3:+$(realpath "$3")}
export PATH="$PATH:/usr/sbin:/sbin"
for tool in cupsd lpadmin lp lpstat; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is missing; install cups and cups-client (test.sh does)" >&2
    exit 1
  }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: ${0##*/}: the CUPS test starts cupsd, which needs root" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lasu-cups-XXXXXX")
chmod 0755 "$work"
cupsd_pid=
finish() {
  local status=$?
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  if [ "$status" -ne 0 ] && [ -f "$work/log/error_log" ]; then
    echo "--- cupsd error_log (last lines)" >&2
    tail -n 40 "$work/log/error_log" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

mkdir -p "$work"/{etc,cache,state,spool,tmp,log,bin/backend}
chmod 0710 "$work/spool"
# The scheduler's programs as installed, and beside them the test's backend:
# mode 0700, so that cupsd runs it as root.
for d in /usr/lib/cups/*; do
  [ "$(basename "$d")" = backend ] || ln -s "$d" "$work/bin/"
done
for b in /usr/lib/cups/backend/*; do ln -s "$b" "$work/bin/backend/"; done
cat > "$work/bin/backend/lasutest" <<BACKEND
#!/bin/sh
# Without arguments a backend lists its devices: none here.
[ \$# -eq 0 ] && exit 0
cat \${6:+"\$6"} > "$work/printed.tmp" && mv "$work/printed.tmp" "$work/printed"
BACKEND
chmod 0700 "$work/bin/backend/lasutest"

# A loopback port that nothing listens on.
port=
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || { echo "FAIL: no free loopback port found" >&2; exit 1; }

cat > "$work/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $work/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
LogLevel debug
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
ServerBin $work/bin
CacheDir $work/cache
StateDir $work/state
RequestRoot $work/spool
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
CONF

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock
ready=
for _ in $(seq 1 100); do
  # lpstat -r exits with 0 either way: only its words tell.
  if LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then ready=1; break; fi
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$ready" ] || { echo "FAIL: cupsd did not start" >&2; exit 1; }

lpadmin -p lasu_test -E -v "lasutest:/printed"

# Finnish text with box lines in code page 437, and what the printer must
# receive for it in HP Roman-8: ä 204, ö 206, Ä 216, Ö 218, å 212, £ 175,
# φ 214, the straight lines as | - =, corners as blanks, control bytes as
# they are; byte 26 ends the job.
fixture='\332\304\304\304\277\r\n\263K\204ytt\224 \216 \231 \206 \234 \355\272\r\n\300\315\315\315\331\r\n\033E\f'
expected=' --- \r\n|K\314ytt\316 \330 \332 \324 \257 \326|\r\n === \r\n\033E\f'
for _ in $(seq 1 12); do printf "$fixture"; done > "$work/fixture"
printf '\032after the end' >> "$work/fixture"
for _ in $(seq 1 12); do printf "$expected"; done > "$work/expected"

# Waits for the queue's job to reach the backend, and compares its bytes.
arrived() {  # file of the expected bytes, what the job was
  for _ in $(seq 1 300); do
    [ -f "$work/printed" ] && [ -z "$(lpstat -o lasu_test)" ] && break
    sleep 0.1
  done
  [ -f "$work/printed" ] || { echo "FAIL: the job did not reach the backend in 30 s: $2" >&2; lpstat -l -o >&2 || true; exit 1; }
  if ! cmp "$1" "$work/printed"; then
    echo "FAIL: the printed bytes differ: $2" >&2
    od -An -tu1 "$work/printed" | head -5 >&2
    exit 1
  fi
  rm -f "$work/printed"
}

"$lasu" < "$work/fixture" | lp -d lasu_test -o raw >/dev/null
arrived "$work/expected" "lasu < fixture | lp -o raw"

if [ -n "$usage" ]; then
  # The usage's command, word for word, with the test's queue: the reset
  # and Roman-8 first, the reset last, the text between as LASU turns it.
  command="{ printf '\\033E\\033(8U'; cat teksti.txt; printf '\\033E'; } | lasu | lp -o raw"
  grep -qF -- "$command" "$usage" || { echo "FAIL: the usage does not show: $command" >&2; exit 1; }
  for _ in $(seq 1 12); do printf "$fixture"; done > "$work/teksti.txt"
  { printf '\033E\033(8U'; cat "$work/expected"; printf '\033E'; } > "$work/expected.usage"
  (cd "$work" && PATH=$(dirname "$lasu"):$PATH PRINTER=lasu_test eval "$command") >/dev/null
  arrived "$work/expected.usage" "$command"
fi
if [ -n "$katsaus" ]; then
  for tool in pdftotext python3 iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; install poppler-utils and python3 (test.sh does)" >&2; exit 1; }
  done
  [ -x /usr/lib/cups/filter/texttopdf ] ||
    { echo "FAIL: no texttopdf; install cups-filters (test.sh does)" >&2; exit 1; }
  # A printer that takes PDF, as a driverless one does: CUPS turns the
  # text into a page itself.
  cat > "$work/pdf.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFTEST.PPD"
*Manufacturer: "Test"
*Product: "(PDF)"
*ModelName: "PDF test printer"
*ShortNickName: "PDF test printer"
*NickName: "PDF test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*DefaultImageableArea: A4
*ImageableArea A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD
  # The filters run as lp, and write their temporary files there.
  chmod 1777 "$work/tmp"
  lpadmin -p pdf_test -E -v "lasutest:/printed" -P "$work/pdf.ppd" 2>/dev/null
  # Waits for the driver queue's page and gives its text.
  page() {  # what the job was
    for _ in $(seq 1 300); do
      [ -f "$work/printed" ] && [ -z "$(lpstat -o pdf_test)" ] && break
      sleep 0.1
    done
    [ -f "$work/printed" ] || { echo "FAIL: the job did not reach the backend in 30 s: $1" >&2; lpstat -l -o >&2 || true; exit 1; }
    head -c 5 "$work/printed" | grep -q '^%PDF-' || { echo "FAIL: the driver queue printed no PDF: $1" >&2; exit 1; }
    # pdftotext, and the text by the page's own font where the PDF has no
    # map to Unicode.
    pdftotext -enc UTF-8 "$work/printed" - 2>/dev/null
    python3 "$(dirname "$0")/pdf_page_text.py" "$work/printed"
    rm -f "$work/printed"
  }
  recipe="katsaus | iconv -f CP437 -t UTF-8 | lp"
  if [ -n "$usage" ]; then
    grep -qxF -- "$recipe" "$usage" || { echo "FAIL: the usage does not show: $recipe" >&2; exit 1; }
  fi
  (cd "$work" && PATH=$(dirname "$katsaus"):$PATH PRINTER=pdf_test eval "$recipe") >/dev/null
  page "$recipe" > "$work/page.txt"
  grep -q 'Päivämäärä on' "$work/page.txt" ||
    { head -5 "$work/page.txt" >&2; echo "FAIL: the page does not read Päivämäärä: $recipe" >&2; exit 1; }
  # The report's own bytes, code page 437, are no UTF-8 to the driver.
  (cd "$work" && PATH=$(dirname "$katsaus"):$PATH PRINTER=pdf_test eval "katsaus | lp") >/dev/null
  page "katsaus | lp" > "$work/page.txt"
  grep -q 'iv.*m.*r.* on' "$work/page.txt" || { echo "FAIL: the report did not reach the page: katsaus | lp" >&2; exit 1; }
  if grep -q 'Päivämäärä' "$work/page.txt"; then
    echo "FAIL: code page 437 bytes printed right on a driver queue; the recipe would not be needed" >&2
    exit 1
  fi
fi
echo "the jobs arrived byte for byte"
