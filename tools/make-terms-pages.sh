#!/usr/bin/env bash
# Renders the user-terms texts (server/cdn-src/agreement_N.txt) into the JPEG pages the
# data server ships. Needs ImageMagick, python3 and the CJK font (fonts-wqy-microhei).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/server/cdn/comm/company/vesko/app/src/main/assets"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
mkdir -p "$out"
for n in 1 2 3; do
  # Chinese has no spaces to break at: wrap every 26 characters by hand, one label per line
  # (ImageMagick's multi-line labels give up on long CJK texts).
  mapfile -t lines < <(python3 -c 'import sys,textwrap
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    print("\n".join(textwrap.wrap(line.replace(". ", ".\u00a0"), 26)) if line else "\u3000")' "$root/server/cdn-src/agreement_$n.txt")
  args=()
  for l in "${lines[@]}"; do args+=("label:$l"); done
  convert -background white -fill '#222222' -font "$font" -pointsize 30 "${args[@]}" -append \
    -gravity north -extent 900x1300 -bordercolor white -border 60 -quality 85 "$out/agreement_$n.jpg"
done
