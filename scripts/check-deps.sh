#!/usr/bin/env bash
# Checks the direction of includes between the library's folders: a folder
# includes only folders below it, its own, and the few higher ones where the
# subsystems are meant to meet. Prints every include against the direction
# and exits non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Rank of each folder, lowest first: the ground, the template engine, media,
# shapes, the effect families, text, replaceable content, audio, the edit
# model and its effects, the Java bindings.
declare -A rank=(
  [platform]=0 [core]=1
  [engine/gl]=2 [engine/config]=3 [engine/render]=4
  [media]=5 [shape]=6
  [effects/basic]=7 [effects/stylized]=8
  [text]=9 [replace]=10 [audio]=11
  [edit]=12 [edit/effects]=13 [jni]=14
)

# Higher folders a folder may reach, where the subsystems meet by design:
# layers and the scene renderer take their sources, draw masks with shapes,
# create the overlay managers and feed template audio; sources use the text
# providers, the audio lock (muxer) and the JNI interface (picture decoding);
# the platform stand-ins and core are one ground together;
# the keying effect stands on the parameterised base of the stylised family;
# tracks own their effect managers and keyframe stores; the passes of every
# folder stand on the render pass base.
allowed_up=(
  "platform core"
  "engine/render media" "engine/render shape" "engine/render replace" "engine/render audio"
  "engine/render text"
  "media text" "media audio" "media jni"
  "effects/basic effects/stylized"
  "edit edit/effects"
)

# Single files that are the seam for a call upward, each named with its reason.
seam_files=(
  # Settings convert full-size transforms and shapes by the preview ratio.
  "core/RenderSettingsConvert.cpp engine/render" "core/RenderSettingsConvert.cpp shape"
  # The render settings' metadata cache probes media files.
  "core/RenderSettings.h media" "core/RenderSettings.cpp media" "core/AudioSourceMetadata.cpp media"
  # Speed curves of the time remapper are one-dimensional Bezier paths.
  "core/TimeRemapper.cpp shape"
  # The remapper cuts its table to the span of the layer it is handed.
  "core/TimeRemapperLayer.cpp engine/render"
  # The structure reader reads a video's length to spread it over segments.
  "engine/config/ConfigUtils.h media" "engine/config/ConfigUtils.cpp media"
  # A dynamic source composition blurs the copy beneath a contained picture.
  "engine/render/DynamicSourceCompEffects.cpp effects/basic" "engine/render/DynamicSourceCompEffects.cpp effects/stylized"
)

folder_of() { # longest known folder that prefixes the path
  local p=$1 best=""
  for f in "${!rank[@]}"; do
    case "$p" in "$f"/*) [ ${#f} -gt ${#best} ] && best=$f ;; esac
  done
  echo "$best"
}

bad=0
while IFS= read -r line; do
  file=${line%%:*}
  inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
  from=$(folder_of "$file")
  to=$(folder_of "$inc")
  [ -n "$from" ] && [ -n "$to" ] || continue
  [ "$from" = "$to" ] && continue
  [ "${rank[$to]}" -lt "${rank[$from]}" ] && continue
  ok=0
  for pair in "${allowed_up[@]}"; do [ "$pair" = "$from $to" ] && ok=1; done
  for pair in "${seam_files[@]}"; do [ "$pair" = "$file $to" ] && ok=1; done
  if [ $ok -eq 0 ]; then
    echo "check-deps: $file includes $inc ($from may not reach $to)"
    bad=1
  fi
done < <(git ls-files -- core platform engine media shape effects text replace audio edit jni |
         grep -E '\.(h|cpp|c)$' | xargs grep -nE '^[[:space:]]*#[[:space:]]*include "' /dev/null |
         sed -E 's/^([^:]+):[0-9]+:/\1:/')

if [ $bad -eq 0 ]; then echo "check-deps: every include follows the direction"; fi
exit $bad
