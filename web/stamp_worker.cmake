# Writes the service worker with a cache name made of the build's own files, so a changed game is a
# changed worker and its visitors get the new files (cmake -DOUT_DIR=... -DTEMPLATE=... -P this file).
set(stamp "")
foreach(name index.html backroad.js index.js index.wasm index.data manifest.webmanifest icon-512.png)
  file(SHA256 ${OUT_DIR}/${name} sum)
  string(APPEND stamp ${sum})
endforeach()
string(SHA256 stamp "${stamp}")
string(SUBSTRING ${stamp} 0 16 BACKROAD_BUILD_STAMP)
configure_file(${TEMPLATE} ${OUT_DIR}/sw.js @ONLY)
