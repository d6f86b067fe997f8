#!/usr/bin/env bash
# Installs velmoraq-setup.exe under Wine on a private X server, in a throw-away
# prefix, and removes it again, each time from a known desktop:
# - /S puts this build's velmoraq.scr into System32, where the Screen Saver
#   Settings dialog lists it as "Velmoraq", writes the uninstall entry that
#   Apps and features shows, and leaves the current screen saver alone;
# - /S /CURRENT makes it the current screen saver in the registry values that
#   Windows reads, keeping the user's wait when there is one, and the saver
#   runs from there with /s and ends on a key;
# - the interactive installer offers the same, ticked, on its components page;
# - the silent uninstall that the entry names leaves the registry and the files
#   as they were before the install, putting back the saver that making
#   Velmoraq current replaced, and leaving alone one that the user chose since.
# Usage: installer_end_to_end.sh path/to/velmoraq-setup.exe path/to/velmoraq.scr
#        path/to/velmoraq-wine-probe.exe VERSION
set -euo pipefail
export LC_ALL=C.UTF-8

if [ $# -ne 4 ] || [ ! -f "$2" ] || [ ! -f "$3" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq-setup.exe path/to/velmoraq.scr path/to/velmoraq-wine-probe.exe VERSION" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../end_to_end_helpers.sh"
[ -f "$1" ] || skip_or_fail "no $1: makensis (Debian package nsis) was missing when the build was configured"
setup=$(realpath "$1")
built_scr=$(realpath "$2")
probe_exe=$(realpath "$3")
version=$4
begin_run

start_private_xvfb "$work" 1024x768 || exit 1
# Just before WINEPREFIX points into the work folder: a run that ends sooner
# leaves the caller's own prefix alone.
at_end stop_private_wine
start_private_wine "$work" || exit 1
# No persistent server: the uninstaller hands its work to a copy of itself and
# returns at once, and the server's end is when that copy has ended too.
drive_c=$WINEPREFIX/drive_c

desktop='HKCU\Control Panel\Desktop'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmoraq'
record_key='HKCU\Software\Velmoraq'
installed_scr='C:\windows\system32\velmoraq.scr'
other_scr='C:\windows\system32\other.scr'
uninstaller='C:\Program Files\Velmoraq\uninstall.exe'

probe() { wine "$probe_exe" "$@"; }

# Prints the data of a registry value; false when the value is not there.
reg_value() {
  local key=$1 name=$2 out
  out=$(wine reg query "$key" /v "$name" 2>/dev/null | tr -d '\r') || return 1
  # "    NAME    TYPE    DATA": the name matched as text, not as a pattern.
  awk -v name="$name" 'index($0, "    " name "    ") == 1 {
      sub(/^    [^ ]+    REG_[A-Z_]+/, ""); sub(/^    /, ""); print; found = 1 }
    END { exit !found }' <<<"$out"
}

expect_value() {
  local key=$1 name=$2 want=$3 got
  if ! got=$(reg_value "$key" "$name"); then
    fail "$key has no value $name (expected '$want')"
  elif [ "$got" != "$want" ]; then
    fail "$key\\$name is '$got', not '$want'"
  fi
}

expect_no_value() {
  local got
  ! got=$(reg_value "$1" "$2") || fail "$1\\$2 is '$got', where it should not be"
}

# The parts of the machine the installer may touch: the user's hive, the
# machine's software, the reboot-time file operations, and the files. The
# user's Temp folder is left out: the uninstaller runs from a copy of itself
# there, which Windows removes at its next start.
snapshot() {
  local name=$1 key file
  for key in 'HKCU' 'HKLM\Software' 'HKLM\System\CurrentControlSet\Control\Session Manager'; do
    file="$work/$name-$(tr -c 'A-Za-z0-9\n' _ <<<"$key").reg"
    wine reg export "$key" "$(winepath -w "$file")" /y >/dev/null 2>&1 ||
      fail "reg export $key failed"
  done
  (cd "$drive_c" && find . -path './users/*/Temp' -prune -o -printf '%y %s %p\n' | sort) >"$work/$name-files.txt"
}

# Takes the snapshot AFTER and checks that it matches BEFORE, showing where it
# does not (reg writes UTF-16).
expect_snapshot() {
  local before=$1 after=$2 what=$3 file part
  snapshot "$after"
  for file in "$work/$before"-*; do
    part=${file#"$work/$before"-}
    cmp -s "$file" "$work/$after-$part" && continue
    fail "$what: $part differs from before the install:"
    if [[ $part == *.reg ]]; then
      diff <(iconv -f UTF-16 -t UTF-8 "$file") <(iconv -f UTF-16 -t UTF-8 "$work/$after-$part")
    else
      diff "$file" "$work/$after-$part"
    fi | head -n 20 >&2 || true
  done
}

install_silently() {
  local status=0
  wine "$setup" "$@" || status=$?
  [ "$status" -eq 0 ] || fail "velmoraq-setup.exe $*: exited with status $status"
}

# Runs what the uninstall entry names for a silent uninstall, and waits for the
# copy it hands over to (see above).
uninstall_silently() {
  local command program status=0
  if ! command=$(reg_value "$uninstall_key" QuietUninstallString); then
    fail "no QuietUninstallString to run"
    return
  fi
  # "PROGRAM" SWITCHES
  program=${command#\"}
  program=${program%%\"*}
  # shellcheck disable=SC2086  # the switches, one word each
  wine "$program" ${command##*\"} || status=$?
  [ "$status" -eq 0 ] || fail "$command: exited with status $status"
  wineserver -w
}

# What Windows shows and runs: the file, the dialog's list, the entry.
check_installed() {
  if [ ! -f "$drive_c/windows/system32/velmoraq.scr" ]; then
    fail "no velmoraq.scr in System32"
  elif ! cmp -s "$built_scr" "$drive_c/windows/system32/velmoraq.scr"; then
    fail "the velmoraq.scr in System32 is not the one this build made"
  fi
  [ ! -e "$drive_c/windows/syswow64/velmoraq.scr" ] || fail "velmoraq.scr went to SysWOW64, the 32-bit programs' folder"
  probe screen-savers | tr -d '\r' >"$work/savers.txt"
  grep -qxF "$installed_scr"$'\t'Velmoraq "$work/savers.txt" ||
    fail "the Screen Saver Settings list lacks Velmoraq; it holds: $(tr '\n\t' '; ' <"$work/savers.txt")"

  expect_value "$uninstall_key" DisplayName Velmoraq
  expect_value "$uninstall_key" DisplayVersion "$version"
  expect_value "$uninstall_key" Publisher "Velmoraq developers"
  expect_value "$uninstall_key" DisplayIcon "$installed_scr"
  expect_value "$uninstall_key" UninstallString "\"$uninstaller\""
  expect_value "$uninstall_key" QuietUninstallString "\"$uninstaller\" /S"
  [ -f "$drive_c/Program Files/Velmoraq/uninstall.exe" ] || fail "the uninstaller the entry names is missing"
  # In KB; the saver alone is most of it.
  local size scr_kb
  scr_kb=$(($(stat -c %s "$built_scr") / 1024))
  if ! size=$(reg_value "$uninstall_key" EstimatedSize); then
    fail "the uninstall entry has no EstimatedSize"
  elif [ $((size)) -lt "$scr_kb" ] || [ $((size)) -gt $((2 * scr_kb)) ]; then
    fail "EstimatedSize is $((size)) KB for a saver of $scr_kb KB"
  fi
}

# The values Windows reads to start a saver after the wait.
check_current() {
  local wait=$1
  expect_value "$desktop" SCRNSAVE.EXE "$installed_scr"
  expect_value "$desktop" ScreenSaveActive 1
  expect_value "$desktop" ScreenSaveTimeOut "$wait"
}

echo "velmoraq-setup.exe: $(stat -c %s "$setup") bytes"

# 1. Silent, on Wine's fresh desktop (no saver, no wait set): installed, not current.
snapshot fresh
install_silently /S
check_installed
expect_no_value "$desktop" SCRNSAVE.EXE
expect_no_value "$desktop" ScreenSaveActive
uninstall_silently
expect_snapshot fresh removed-after-plain "/S"
echo "checked: /S, and its removal"

# 2. Silent and current, on the fresh desktop: a wait of ten minutes comes with
# it, and the saver runs from where the setting points.
install_silently /S /CURRENT
check_installed
check_current 600
if current=$(reg_value "$desktop" SCRNSAVE.EXE); then
  : >"$work/saver.log"
  xdotool mousemove 200 200
  VELMORAQ_STATS=1 wine "$current" /s 2>"$work/saver.log" &
  saver_pid=$!
  if await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"; then
    # shellcheck disable=SC2317  # called through wait_until
    board_shown() { import -window root "$work/board.png" && python3 "$here/screen_checks.py" board "$work/board.png" >/dev/null 2>&1; }
    wait_until "$patience_s" board_shown || fail "$current /s: the screen shows no board"
    start=$(now_ms)
    xdotool key a
    expect_end "$current /s, a key" "$start"
  else
    fail "$current /s drew no frame"
  fi
fi
uninstall_silently
expect_snapshot fresh removed-after-current "/S /CURRENT"
echo "checked: /S /CURRENT on a fresh desktop, the saver from there, and the removal"

# 3. Silent and current over another saver, switched off, with a wait of 7
# minutes: the wait stays, and the uninstall puts the other saver back.
cp "$probe_exe" "$drive_c/windows/system32/other.scr"
wine reg add "$desktop" /v SCRNSAVE.EXE /d "$other_scr" /f >/dev/null 2>&1
wine reg add "$desktop" /v ScreenSaveActive /d 0 /f >/dev/null 2>&1
wine reg add "$desktop" /v ScreenSaveTimeOut /d 420 /f >/dev/null 2>&1
snapshot other
install_silently /S /CURRENT
check_current 420
uninstall_silently
expect_snapshot other removed-over-other "/S /CURRENT over another saver"
echo "checked: /S /CURRENT over another saver, and the removal"

# 4. Interactive, over the other saver: the components page offers to make it
# current, ticked; Install, then Finish.
wine "$setup" &
setup_pid=$!
# shellcheck disable=SC2317  # called through wait_until
button_or_end() {
  point=$(probe windows | awk -F'\t' -v text="$1" '
    $1 == "window" { inside = ($4 ~ /^Velmoraq Setup/) }
    inside && $1 == "control" && $4 == text {
      split($3, r, " "); print int((r[1] + r[3]) / 2), int((r[2] + r[4]) / 2); exit }')
  [ -n "$point" ] || ended "$setup_pid"
}
# Clicks go to the X window, which Wine maps a moment after Windows shows it.
# shellcheck disable=SC2317  # called through wait_until
setup_mapped_or_end() { xdotool search --onlyvisible --name '^Velmoraq Setup' >/dev/null 2>&1 || ended "$setup_pid"; }
wait_until "$patience_s" setup_mapped_or_end || true
for button in '&Install' '&Finish'; do
  point=""
  wait_until "$patience_s" button_or_end "$button" || true
  if [ -z "$point" ]; then
    fail "the installer showed no ${button#&} button"
    break
  fi
  xdotool mousemove "${point% *}" "${point#* }" click 1
done
if ! wait_until "$patience_s" ended "$setup_pid"; then
  fail "the installer did not end after Finish"
  kill -9 "$setup_pid" 2>/dev/null || true
fi
wait "$setup_pid" || fail "the interactive install exited with status $?"
check_installed
check_current 420
echo "checked: the interactive install"

# 5. The user then chose a third saver in the dialog: the uninstall leaves it
# as it is, rather than put back the one Velmoraq replaced.
third_scr='C:\windows\system32\third.scr'
cp "$probe_exe" "$drive_c/windows/system32/third.scr"
wine reg add "$desktop" /v SCRNSAVE.EXE /d "$third_scr" /f >/dev/null 2>&1
wine reg add "$desktop" /v ScreenSaveActive /d 1 /f >/dev/null 2>&1
uninstall_silently
expect_value "$desktop" SCRNSAVE.EXE "$third_scr"
expect_value "$desktop" ScreenSaveActive 1
expect_value "$desktop" ScreenSaveTimeOut 420
wine reg query "$record_key" >/dev/null 2>&1 && fail "$record_key is still there after the uninstall"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is still there after the uninstall"
[ ! -e "$drive_c/windows/system32/velmoraq.scr" ] || fail "velmoraq.scr is still in System32 after the uninstall"
[ ! -e "$drive_c/Program Files/Velmoraq" ] || fail "Program Files\\Velmoraq is still there after the uninstall"
echo "checked: the removal after the user chose another saver"

finish_run "installer end-to-end"
