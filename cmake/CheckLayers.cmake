# The layers' include rules, checked over the source tree (CTest runs this as the test `layers`):
#
#   cmake -DROOT=<source tree> -P cmake/CheckLayers.cmake
#
# - platform/ never includes src/: it is the platform, and knows nothing of the app.
# - In src/, a screen's folder includes its own files and the shared lower folders (model, ui, net,
#   richtext, common), never another screen's folder; only app/ (the composition root) includes the
#   screens. net/ includes nothing above it: only model/, ui/ and itself.
# - shell/ (the desktop front end) includes app/ and the lower folders, never a screen's own files:
#   what it needs of a screen, app/ gives it.
# - devserver/ is the server's stand-in and shares nothing with the app: no platform/, no src/.
# - No include climbs out of its folder with "../", which would pass these rules unseen.
#
# A new folder of src/ has to be put into one of the lists below.

cmake_minimum_required(VERSION 3.25)

set(screens account feed player search record social messages mine profile settings)
set(lower model ui net richtext common)
set(net_may_include model ui net)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayers.cmake")
endif()

set(faults "")
macro(fault file what)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  list(APPEND faults "${rel}: ${what}")
endmacro()

# The includes of `file` ("src/feed/X.h", ...) in `out`.
function(includes_of file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

foreach(tree platform src shell devserver)
  file(GLOB_RECURSE files "${ROOT}/${tree}/*.h" "${ROOT}/${tree}/*.hpp" "${ROOT}/${tree}/*.c"
       "${ROOT}/${tree}/*.cc" "${ROOT}/${tree}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel "${ROOT}/${tree}" "${file}")
    set(folder "")
    if(tree STREQUAL "src")
      if(NOT rel MATCHES "^([^/]+)/")
        fault("${file}" "a file of src/ belongs in one of its folders")
        continue()
      endif()
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder IN_LIST screens AND NOT folder IN_LIST lower AND NOT folder STREQUAL "app")
        fault("${file}" "src/${folder}/ is neither a screen's folder nor a lower one (cmake/CheckLayers.cmake)")
        continue()
      endif()
    endif()
    includes_of("${file}" names)
    foreach(name IN LISTS names)
      if(name MATCHES "(^|/)\\.\\./")
        fault("${file}" "includes ${name}: name it from the top of the tree")
        continue()
      endif()
      if(NOT name MATCHES "^(src|platform)/([^/]+)/")
        continue()
      endif()
      set(top "${CMAKE_MATCH_1}")
      set(part "${CMAKE_MATCH_2}")
      if(tree STREQUAL "devserver")
        fault("${file}" "includes ${name}: devserver shares nothing with the app")
      elseif(top STREQUAL "platform")
        # Every layer above the platform may use it.
      elseif(tree STREQUAL "platform")
        fault("${file}" "includes ${name}: the platform never includes the app")
      elseif(tree STREQUAL "shell")
        if(part IN_LIST screens)
          fault("${file}" "includes ${name}: the shell reaches a screen through src/app")
        endif()
      elseif(folder STREQUAL "app" OR part STREQUAL folder)
        # The composition root includes every folder; a folder includes its own files.
      elseif(part STREQUAL "app")
        fault("${file}" "includes ${name}: src/app is the top; nothing in src/ includes it")
      elseif(part IN_LIST screens)
        fault("${file}" "includes ${name}: only src/app includes a screen's folder")
      elseif(folder STREQUAL "net" AND NOT part IN_LIST net_may_include)
        fault("${file}" "includes ${name}: src/net includes nothing above it")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults n)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${n} include(s) break the layers:\n${text}")
endif()
