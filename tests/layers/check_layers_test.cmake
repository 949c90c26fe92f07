# The layers' check (cmake/CheckLayers.cmake) against a small tree that breaks each rule once, beside
# files that keep them: every breaking file is named, no keeping one is.
#
#   cmake -DCHECK=cmake/CheckLayers.cmake -DWORK=<scratch folder> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
# name -> its include lines
set(breaking
    "platform/ui/Widget.h|#include \"src/model/User.h\""
    "src/feed/Cell.cpp|#include \"src/common/Row.h\"\n#include \"src/player/Page.h\""
    "src/common/Row.h|#include \"src/search/Results.h\""
    "src/net/Request.cpp|#include \"src/richtext/Markup.h\""
    "src/model/User.h|  #  include <src/app/Root.h>"
    "shell/Window.cpp|#include \"src/app/Root.h\"\n#include \"src/feed/Cell.h\""
    "devserver/src/Store.cpp|#include \"platform/base/Value.h\""
    "src/mine/Page.cpp|#include \"../feed/Cell.h\""
    "src/extras/Thing.cpp|#include \"src/model/User.h\"")
set(keeping
    "src/feed/Home.cpp|#include \"src/feed/Cell.h\"\n#include \"src/common/Row.h\"\n#include \"src/net/Api.h\"\n#include \"platform/ui/View.h\""
    "src/net/Api.cpp|#include \"src/model/User.h\"\n#include \"src/ui/Hint.h\"\n#include \"platform/net/Http.h\""
    "src/app/Root.cpp|#include \"src/feed/Cell.h\"\n#include \"src/mine/Page.h\""
    "shell/Main.cpp|#include \"src/app/Root.h\"\n#include \"src/net/Config.h\"\n#include \"platform/ui/View.h\""
    "platform/ui/View.cpp|#include \"platform/base/Value.h\"\n#include <string>")
foreach(entry IN LISTS breaking keeping)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 body)
  string(REPLACE "\\n" "\n" body "${body}")
  file(WRITE "${WORK}/${name}" "${body}\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
set(failed "")
if(rc EQUAL 0)
  string(APPEND failed "the check passed a tree that breaks the layers\n")
endif()
foreach(entry IN LISTS breaking)
  string(REGEX REPLACE "\\|.*" "" name "${entry}")
  string(FIND "${out}" "${name}:" at)
  if(at EQUAL -1)
    string(APPEND failed "not reported: ${name}\n")
  endif()
endforeach()
foreach(entry IN LISTS keeping)
  string(REGEX REPLACE "\\|.*" "" name "${entry}")
  string(FIND "${out}" "${name}:" at)
  if(NOT at EQUAL -1)
    string(APPEND failed "reported though it keeps the layers: ${name}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}the check said:\n${out}")
endif()
