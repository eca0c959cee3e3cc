#!/bin/sh
# The Wine prefix of the Windows build's tests: prefix.sh start|stop DIR.
# start makes it afresh and leaves one wineserver running for it, so that
# every case after it starts in tens of milliseconds and says nothing of
# Wine's own start-up; stop ends that wineserver.
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all
# No Mono or Gecko installer: zarn needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
case $1 in
start)
	wineserver -k 2>/dev/null || true
	rm -rf "$WINEPREFIX"
	mkdir -p "$WINEPREFIX"
	log="$WINEPREFIX.log"
	# Its standard streams must not stay open in the daemons it leaves.
	wineserver -p </dev/null >"$log" 2>&1
	wineboot -i </dev/null >>"$log" 2>&1
	[ -d "$WINEPREFIX/drive_c/windows/system32" ] || { cat "$log"; echo "wineboot made no prefix in $WINEPREFIX"; exit 1; }
	echo "Wine prefix ready: $WINEPREFIX ($(wine --version 2>/dev/null || echo wine))"
	;;
stop)
	wineserver -k 2>/dev/null || true
	;;
esac
