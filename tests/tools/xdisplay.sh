# Sourced by ./zadiri and tests/tools/winrun: wine's settings for the tests and
# private X servers.

# wine_env prefix: the wine prefix, and wine quiet, with no crash debugger,
# no browser or .NET installer, and no menu entries made on the host.
wine_env() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d,winedbg.exe=d"
}

# new_display display-file: starts an Xvfb and prints its display number; the
# number goes to display-file, the server's pid to display-file.pid and its
# messages to display-file.log. Xvfb picks a free number itself (-displayfd): a
# machine may hold other servers or stale sockets in any range we could guess.
# A loaded machine can take many seconds to start it.
new_display() {
  local f=$1 n="" pid
  mkdir -p "$(dirname "$f")"
  rm -f "$f.num"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$f.num" >"$f.log" 2>&1 </dev/null &
  pid=$!; disown "$pid" 2>/dev/null || true
  for _ in $(seq 1200); do
    n=$(tr -dc 0-9 <"$f.num" 2>/dev/null || true)
    [ -n "$n" ] && break
    kill -0 "$pid" 2>/dev/null || break
    n=""; sleep 0.05
  done
  [ -n "$n" ] || { kill "$pid" 2>/dev/null || true; return 1; }
  echo "$pid" >"$f.pid"; echo "$n" >"$f"; echo "$n"
}
