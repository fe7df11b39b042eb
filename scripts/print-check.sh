#!/usr/bin/env bash
# Prints the test stand's report and label through a CUPS server of its own and checks what
# reached the printers: a file-backed Generic PDF queue and a file-backed Dymo LabelWriter 450
# queue. The server has its own configuration folder and port; clients reach it through
# CUPS_SERVER, so a CUPS server of the system is never touched. Then the queues refuse jobs
# and the window must say that nothing was printed; then they take jobs but stay stopped, and
# the window must say that the jobs wait; last the server goes, and the window must say that the
# print system does not answer.
#
#   scripts/print-check.sh          (as root; BUILD_DIR as for scripts/test.sh)
#
# CORVANE_LABEL_PICTURE=<png> keeps a picture of the label decoded from the printer's data.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ "$(id -u)" -ne 0 ]; then
  echo "print-check: SKIPPED: file-backed CUPS queues need a cupsd running as root (FileDevice), and this runs as $(id -un)."
  exit 0
fi
for tool in cupsd lpadmin lpstat cupsreject cupsaccept cupsdisable pdftotext pdfinfo; do
  command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin
  command -v "$tool" >/dev/null || { echo "print-check: FAILED: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -x "$BUILD_DIR/tests/test_teststand" ] || { echo "print-check: FAILED: $BUILD_DIR/tests/test_teststand is not built" >&2; exit 1; }

WORK=$(mktemp -d /tmp/corvane-cups.XXXXXX)
CUPSD_PID=
cleanup() {
  [ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# The filters run as the user lp: they must reach the spool and the PPDs.
chmod 755 "$WORK"
mkdir -p "$WORK"/{conf,spool,cache,state,log,tmp,out}
chmod 755 "$WORK"/{conf,cache,state,log,out}
chmod 710 "$WORK/spool"; chgrp lp "$WORK/spool"
chmod 1777 "$WORK/tmp"

# A free port for the server.
PORT=
for p in $(shuf -i 20000-40000 -n 20); do
  if ! (exec 3<>/dev/tcp/127.0.0.1/"$p") 2>/dev/null; then PORT=$p; break; fi
done
[ -n "$PORT" ] || { echo "print-check: FAILED: no free port" >&2; exit 1; }

cat > "$WORK/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$PORT
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$WORK/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $WORK/conf
RequestRoot $WORK/spool
CacheDir $WORK/cache
StateDir $WORK/state
TempDir $WORK/tmp
ErrorLog $WORK/log/error_log
AccessLog $WORK/log/access_log
PageLog $WORK/log/page_log
CONF

cupsd -f -c "$WORK/conf/cupsd.conf" -s "$WORK/conf/cups-files.conf" &
CUPSD_PID=$!
export CUPS_SERVER=127.0.0.1:$PORT
for _ in $(seq 1 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 0.1
done
lpstat -r | grep -q "is running" || { echo "print-check: FAILED: the private cupsd did not start" >&2; cat "$WORK/log/error_log" >&2 || true; exit 1; }

OUT=$WORK/out
# (lpadmin warns that PPD drivers are deprecated; the LabelWriter has no other driver.)
lpadmin -p ReportPDF -E -v "file://$OUT/report.pdf" -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd 2>&1 | { grep -v deprecated || true; } >&2
lpadmin -p Label450 -E -v "file://$OUT/label.bin" -m dymo:0/cups/model/lw450.ppd 2>&1 | { grep -v deprecated || true; } >&2
lpstat -v Label450 ReportPDF >/dev/null || { echo "print-check: FAILED: the queues could not be made" >&2; exit 1; }
echo "print-check: cupsd on port $PORT with the queues $(lpstat -e | tr '\n' ' ')"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export CORVANE_PRINT_CHECK="$OUT;$WORK/spool"
TESTS=$BUILD_DIR/tests/test_teststand
# 24 rows printed from the window; the report's text and the label's raster checked.
"$TESTS" --gtest_filter='PrintCheck.ReportAndLabelArriveWhole' --gtest_brief=1
# The same with both queues disabled: stopped and refusing jobs.
cupsdisable -r "the check disabled it" ReportPDF Label450
cupsreject -r "the check refuses jobs" ReportPDF Label450
"$TESTS" --gtest_filter='PrintCheck.RefusedJobsAreNotPrinted' --gtest_brief=1
# Stopped but taking jobs: they wait in the queue, and the window says so.
cupsaccept ReportPDF Label450
"$TESTS" --gtest_filter='PrintCheck.StoppedQueueHoldsTheJob' --gtest_brief=1
# The server gone.
kill "$CUPSD_PID"; wait "$CUPSD_PID" 2>/dev/null || true; CUPSD_PID=
"$TESTS" --gtest_filter='PrintCheck.NoPrintSystem' --gtest_brief=1
echo "print-check: passed"
