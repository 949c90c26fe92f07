# Shared compile settings and the helpers every folder uses.

add_library(velmor_options INTERFACE)
target_compile_options(velmor_options INTERFACE -Wall -Wextra)
if(VELMOR_WERROR)
  target_compile_options(velmor_options INTERFACE -Werror)
endif()
if(VELMOR_SANITIZE)
  target_compile_options(velmor_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(velmor_options INTERFACE -fsanitize=address,undefined)
endif()

# velmor_glob_library(<target> <folder> [DEPS ...]): a static library of every source in <folder>
# (recursively); new files join on the next configure.
function(velmor_glob_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  if(NOT srcs)
    # An empty library still has to link; keep one generated translation unit.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int velmor_empty_unit; }\n")
    set(srcs ${stub})
  endif()
  add_library(${target} STATIC ${srcs})
  target_link_libraries(${target} PUBLIC velmor_options ${ARG_DEPS})
endfunction()

# velmor_glob_tests(<layer> <folder> DEPS ...): one test executable per sub-folder of <folder>,
# named test_<layer>_<sub>, from its *_test.cpp files; registered with CTest.
function(velmor_glob_tests layer folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
  foreach(sub ${subs})
    if(IS_DIRECTORY ${sub})
      get_filename_component(name ${sub} NAME)
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${sub}/*_test.cpp)
      if(srcs)
        set(target test_${layer}_${name})
        add_executable(${target} ${srcs})
        target_link_libraries(${target} PRIVATE ${ARG_DEPS} velmor_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${layer})
      endif()
    endif()
  endforeach()
endfunction()
