#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, checks its
# contents and Depends, runs lintian on it (no errors allowed), unpacks it into
# a scratch root (dpkg -x) and runs the installed quorlin-cli from there:
# --version and a render of the example.
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "Packaging $build"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { ls -l "$scratch/out"; echo "FAIL: expected one .deb"; exit 1; }
deb=${debs[0]}
echo "Package: $(basename "$deb")"

# Files: every one listed must be there; /usr/bin holds the three programs only.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
expected=(
  /usr/bin/quorlin /usr/bin/quorlin-cli /usr/bin/quorlin-sim
  /usr/share/quorlin/1.ini /usr/share/quorlin/2.ini /usr/share/quorlin/3.ini
  /usr/share/quorlin/Quorlin.ini /usr/share/quorlin/officeconverter.py
  /usr/share/quorlin/examples/welcome.qn3 /usr/share/quorlin/examples/welcome.bmp
  /usr/share/applications/quorlin.desktop
  /usr/share/mime/packages/quorlin.xml
  /usr/share/icons/hicolor/scalable/apps/quorlin.svg
  /usr/share/doc/quorlin/copyright /usr/share/doc/quorlin/changelog.gz
  /usr/share/man/man1/quorlin.1.gz /usr/share/man/man1/quorlin-cli.1.gz
  /usr/share/man/man1/quorlin-sim.1.gz
  /usr/share/lintian/overrides/quorlin
)
for s in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${s}x${s}/apps/quorlin.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$listing" || fail "missing $f"
done
bins=$(grep '^/usr/bin/.' <<<"$listing" | sort | tr '\n' ' ')
[[ $bins == "/usr/bin/quorlin /usr/bin/quorlin-cli /usr/bin/quorlin-sim " ]] ||
  fail "/usr/bin holds: $bins"
if grep -q '^/usr/local\|^/home\|/build' <<<"$listing"; then
  fail "paths outside the install layout: $(grep '^/usr/local\|^/home\|/build' <<<"$listing" | head -3)"
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quorlin ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
# The computed part (from the binaries) and the fixed part (fonts, plugins).
for d in libqt6core6 libqt6gui6 libqt6widgets6 'libopencc1\.[0-9]+' libc6 'libstdc\+\+6' \
         fonts-wqy-zenhei xfonts-wqy fonts-liberation2 libqt6svg6 iproute2; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d"
done
recommends=$(field Recommends)
[[ $recommends == *"libreoffice-calc-nogui | libreoffice-calc"* ]] || fail "Recommends is '$recommends'"

# The desktop entry opens .qn3 projects with the program; the MIME type knows them.
root=$scratch/root
dpkg -x "$deb" "$root"
desktop=$root/usr/share/applications/quorlin.desktop
grep -qx 'Exec=quorlin %f' "$desktop" || fail "desktop entry: Exec"
grep -qx 'MimeType=application/x-quorlin-project;' "$desktop" || fail "desktop entry: MimeType"
grep -q '^Name\[zh_CN\]=' "$desktop" || fail "desktop entry: Chinese name"
grep -q 'pattern="\*\.qn3"' "$root/usr/share/mime/packages/quorlin.xml" || fail "MIME type: glob"
# scripts/ensure-deps.sh installs desktop-file-utils and lintian: a missing
# tool is a failure, not a check skipped.
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# The converter that keeps LibreOffice is run by Debian's python3, which must
# read it: with no arguments it says how it is used and exits 64.
converter_rc=0
/usr/bin/python3 -I "$root/usr/share/quorlin/officeconverter.py" 2>/dev/null || converter_rc=$?
((converter_rc == 64)) || fail "officeconverter.py exits $converter_rc without arguments, not 64"

# Debian's own checks. Warnings are shown; an error fails.
if lintian --fail-on error --display-info "$deb" >"$scratch/lintian.log" 2>&1; then
  grep -v '^N: \|running with root' "$scratch/lintian.log" || true
  echo "lintian: no errors"
else
  cat "$scratch/lintian.log"
  fail "lintian"
fi
# The changelog speaks of the version it ships in.
changelog_version=$(zcat "$root/usr/share/doc/quorlin/changelog.gz" | sed -n '1s/^quorlin (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$(field Version)" ]] ||
  fail "changelog.gz starts with '$changelog_version', the package is $(field Version)"
# Each manual page names its program (lintian checks that groff reads them).
for page in quorlin quorlin-cli quorlin-sim; do
  name_line=$(zcat "$root/usr/share/man/man1/$page.1.gz" | sed -n '/^\.SH NAME/{n;p}' | tr -d '\\')
  [[ $name_line == "$page - "* ]] || fail "$page.1: NAME is '$name_line'"
done

# Run the unpacked programs with a scratch home: they must find their shipped
# files in ../share/quorlin and seed the per-user folder from there.
home=$scratch/home
mkdir -p "$home"
# A sanitizer report exits 86, never 1 like a refusal.
run() { env HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen \
          ASAN_OPTIONS=detect_leaks=0:exitcode=86 UBSAN_OPTIONS=halt_on_error=1:exitcode=86 "$@"; }
version=$(run "$root/usr/bin/quorlin-cli" --version) || fail "quorlin-cli --version exits non-zero"
want=$(field Version)
[[ $version == "quorlin-cli $want" ]] || fail "--version says '$version', the package is $want"
echo "Version: $version"
if run "$root/usr/bin/quorlin-cli" render "$root/usr/share/quorlin/examples/welcome.qn3" \
     --out "$scratch/render" >"$scratch/render.log" 2>&1; then
  pngs=$(find "$scratch/render" -name '*.png' | wc -l)
  ((pngs > 0)) || fail "the render wrote no pictures"
  echo "Rendered the example: $pngs pictures"
else
  cat "$scratch/render.log"
  fail "quorlin-cli render of the example"
fi
for f in 1.ini 2.ini 3.ini Quorlin.ini; do
  [[ -f $home/.config/Quorlin/$f ]] || fail "~/.config/Quorlin/$f was not seeded"
done
if [[ -n $(find "$root" -newer "$deb" -type f) ]]; then
  fail "running the programs wrote into the installed tree: $(find "$root" -newer "$deb" -type f | head -3)"
fi

if ((failures)); then
  echo "$failures package check(s) failed"
  exit 1
fi
echo "Package checks passed"
