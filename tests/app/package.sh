#!/usr/bin/env bash
# The packages as a player gets them: cpack makes the .deb and the .tar.gz, the .deb declares
# the shared libraries it needs, and each one unpacked into a temporary root passes
# installed_layout.sh (run from /, saves, portivo-save reads the save, no data -> exit 1).
# Usage: package.sh BUILD_DIR
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/portivo-package.XXXXXX")
fail() { echo "FAIL: $*"; echo "(files kept in $work)"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
tgz=$(ls "$work"/out/*.tar.gz 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb made: $(cat "$work/cpack.log")"
[ -n "$tgz" ] || fail "no .tar.gz made: $(cat "$work/cpack.log")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libc6 libstdc++; do
    grep -q "$lib" <<<"$depends" || fail "the .deb does not depend on $lib: Depends: $depends"
done
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/share/applications/io.github.portivo.Portivo.desktop$' <<<"$contents" || fail "no desktop entry in the .deb"

dpkg -x "$deb" "$work/deb-root" || fail "dpkg -x"
"$here/installed_layout.sh" "$work/deb-root/usr" || fail "the .deb's layout"
mkdir -p "$work/tgz-root"
tar -xzf "$tgz" -C "$work/tgz-root" || fail "tar -xzf"
top=$(ls -d "$work"/tgz-root/*/ | head -1)
"$here/installed_layout.sh" "${top%/}" || fail "the .tar.gz's layout"
echo "ok: $(basename "$deb") ($(dpkg-deb -f "$deb" Installed-Size) KiB installed), $(basename "$tgz")"
rm -rf "$work"
