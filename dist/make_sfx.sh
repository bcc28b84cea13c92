#!/bin/sh
# make_sfx.sh OUTPUT DIR
#
# Writes OUTPUT: a self-expanding archive of the files below DIR. OUTPUT is a /bin/sh script
# followed by a gzip-compressed tar payload; run, it unpacks the payload into the directory it
# is started in (not the directory it lies in) and exits 0, or exits 1 when unpacking fails.
#
# The header counts its own lines, so the payload is found by line number and never by
# searching for a marker that compressed bytes could happen to contain.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 OUTPUT DIR" >&2
  exit 2
fi
out=$1
dir=$2
[ -d "$dir" ] || { echo "$0: $dir is not a directory" >&2; exit 2; }

name=$(basename "$out")
tmp="$out.tmp.$$"
trap 'rm -f "$tmp" "$tmp.payload"' EXIT

# The payload: the entries of DIR by name (never "." itself, so unpacking leaves the current
# directory's own mode and time alone), sorted, with fixed owner and time so that the same
# files always give the same archive.
entries=$(cd "$dir" && ls -A)
[ -n "$entries" ] || { echo "$0: $dir is empty" >&2; exit 2; }
# shellcheck disable=SC2086  # the entries are our own names without blanks
(cd "$dir" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -cf - $entries) \
  | gzip -n -9 > "$tmp.payload"

header() {
  cat <<EOF
#!/bin/sh
# $name: self-expanding archive of KESBO. Unpacks its files into the current directory.
skip=$1
echo "$name: expanding into \$(pwd)"
if tail -n +\$skip "\$0" | tar xzmvf -; then
  exit 0
fi
echo "$name: the archive could not be expanded" >&2
exit 1
EOF
}
# The payload starts on the line after the header.
lines=$(header 0 | wc -l)
header $((lines + 1)) > "$tmp"
cat "$tmp.payload" >> "$tmp"
chmod 755 "$tmp"
mv -f "$tmp" "$out"
