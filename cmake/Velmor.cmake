# Shared compile settings and the helpers every folder uses.

# A compiler cache where one is installed: never needed for a correct build, but a rebuild of an
# unchanged file (another checkout, a re-configure) then costs nothing. VELMOR_CCACHE=OFF turns it off.
option(VELMOR_CCACHE "Compile through ccache when it is installed" ON)
if(VELMOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELMOR_CCACHE_PROGRAM ccache)
  if(VELMOR_CCACHE_PROGRAM)
    # Files compiled with a precompiled header are cached only when ccache may trust the header's
    # macros and time stamps (the build rebuilds the header itself when what it includes changes).
    set(velmor_ccache ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${VELMOR_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${velmor_ccache})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${velmor_ccache})
  endif()
endif()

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

# The sanitizer test build keeps line tables only: the sanitizers' reports and a debugger's backtraces
# name functions, files and lines from them, while full debug info of every inlined template was a large
# part of the compile and link time. VELMOR_FULL_DEBUG_INFO=ON keeps the toolchain's -g.
option(VELMOR_FULL_DEBUG_INFO "Full debug info in the sanitizer test build" OFF)
if(VELMOR_SANITIZE AND NOT VELMOR_FULL_DEBUG_INFO)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(velmor_line_tables -gline-tables-only)
  else()
    set(velmor_line_tables -g1)
  endif()
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1${velmor_line_tables}\\2" CMAKE_${lang}_FLAGS_DEBUG
                         "${CMAKE_${lang}_FLAGS_DEBUG}")
  endforeach()
endif()

# Precompiled headers: every file of the app includes the standard library and the JSON library through
# the platform's headers, and parsing (and instantiating) them was most of each file's compile time.
# Each target precompiles cmake/pch/common.h once (the test programs also the test framework), with its
# own flags; APP adds the platform's most included headers (cmake/pch/app.h), for the app and what holds
# it. VELMOR_PCH=OFF builds without them.
option(VELMOR_PCH "Precompile the standard and third-party headers most files include" ON)
function(velmor_precompile target)
  cmake_parse_arguments(ARG "TESTS;APP" "REUSE_FROM" "" ${ARGN})
  # GCC refuses a header precompiled for another shared library (each defines its own <target>_EXPORTS).
  if(ARG_REUSE_FROM AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VELMOR_SHARED_LIBS)
    set(ARG_REUSE_FROM "")
  endif()
  if(VELMOR_PCH AND ARG_REUSE_FROM)
    # The same header built with the same flags: one precompiled header serves both targets.
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    if(velmor_ccache AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
  elseif(VELMOR_PCH)
    if(ARG_TESTS AND ARG_APP)
      set(header ${PROJECT_SOURCE_DIR}/cmake/pch/app_tests.h)
    elseif(ARG_TESTS)
      set(header ${PROJECT_SOURCE_DIR}/cmake/pch/tests.h)
    elseif(ARG_APP)
      set(header ${PROJECT_SOURCE_DIR}/cmake/pch/app.h)
    else()
      set(header ${PROJECT_SOURCE_DIR}/cmake/pch/common.h)
    endif()
    target_precompile_headers(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${header}>)
    if(velmor_ccache AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # No time stamp in the header: ccache can then reuse what was compiled with it.
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
  endif()
endfunction()

# Unity builds (the release build, cmake/Release.cmake): the files of one folder are compiled together,
# a few at a time, so the headers and templates they share are parsed, instantiated and optimised once
# per group instead of once per file. Groups follow the folders (sorted, VELMOR_UNITY_SIZE files each),
# so a new file moves files between groups of its own folder only. Files compiled together share one
# scope: names at file scope (in an anonymous namespace too) must differ between the files of a folder.
# The test build (scripts/test) groups its files the same way, so the tests run the code as the app is
# built and a clash between two files fails CI, not only the release build. VELMOR_UNITY=OFF compiles
# every file on its own (quicker to rebuild after a one-file change while working on a folder).
option(VELMOR_UNITY "Compile the files of a folder together, a few at a time" ON)
set(VELMOR_UNITY_SIZE 8 CACHE STRING "Files per unity group (VELMOR_UNITY)")
# velmor_unity(<target> <root> <sources>...): the target's sources grouped by their folder under <root>
# (<root> ALL: together, whatever their folder; GROUP:<name>: together, in groups named <name>). A
# static library's group is one object, which a program links whole when it needs any of its files:
# a file the app must not pull in (one that needs a library the app does not load) goes in a group
# of its own.
function(velmor_unity target root)
  if(NOT VELMOR_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(srcs ${ARGN})
  list(SORT srcs)
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    if(root STREQUAL "ALL")
      set(dir all)
    elseif(root MATCHES "^GROUP:(.+)$")
      set(dir ${CMAKE_MATCH_1})
    else()
      cmake_path(RELATIVE_PATH src BASE_DIRECTORY ${root} OUTPUT_VARIABLE rel)
      cmake_path(GET rel PARENT_PATH dir)
    endif()
    string(MAKE_C_IDENTIFIER "${dir}" group)
    if(NOT DEFINED count_${group})
      set(count_${group} 0)
    endif()
    math(EXPR batch "${count_${group}} / ${VELMOR_UNITY_SIZE}")
    math(EXPR count_${group} "${count_${group}} + 1")
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group}_${batch})
  endforeach()
endfunction()

# The libFuzzer programs (fuzz/): clang only. The sanitizer test build with clang makes them too, in the
# same tree, and CTest runs each briefly; scripts/fuzz makes an optimised build of its own for long runs.
if(VELMOR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(velmor_fuzz_default ON)
else()
  set(velmor_fuzz_default OFF)
endif()
option(VELMOR_FUZZ "Build the libFuzzer programs (clang only)" ${velmor_fuzz_default})
set(VELMOR_FUZZ_TEST_SECONDS 3 CACHE STRING "How long CTest runs each libFuzzer program")

# The sanitizer test build makes the platform's layers and the app shared libraries: a one-file change
# to them relinks one library instead of every program that holds the app (the test programs, the
# app, the monkey, the fuzz replay), and programs do not relink when only a library they load changed.
# Other builds (release, benchmarks, fuzzing) keep static libraries, whose code is what ships.
if(VELMOR_SANITIZE AND VELMOR_BUILD_TESTS)
  set(velmor_shared_default ON)
else()
  set(velmor_shared_default OFF)
endif()
option(VELMOR_SHARED_LIBS "Build the platform layers and the app as shared libraries" ${velmor_shared_default})
if(VELMOR_SHARED_LIBS)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
endif()

# velmor_glob_library(<target> <folder> [DEPS ...]): a library (static, or shared with
# VELMOR_SHARED_LIBS) of every source in <folder> (recursively); new files join on the next configure.
function(velmor_glob_library target folder)
  cmake_parse_arguments(ARG "APP" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  if(NOT srcs)
    # An empty library still has to link; keep one generated translation unit.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int velmor_empty_unit; }\n")
    set(srcs ${stub})
  endif()
  if(VELMOR_SHARED_LIBS)
    add_library(${target} SHARED ${srcs})
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_link_libraries(${target} PUBLIC velmor_options ${ARG_DEPS})
  velmor_unity(${target} ${folder} ${srcs})
  if(ARG_APP)
    velmor_precompile(${target} APP)
  else()
    # The platform's layers are built with the same flags, so the first one's precompiled header
    # serves them all.
    get_property(first GLOBAL PROPERTY VELMOR_PLATFORM_PCH_TARGET)
    if(first)
      velmor_precompile(${target} REUSE_FROM ${first})
    else()
      set_property(GLOBAL PROPERTY VELMOR_PLATFORM_PCH_TARGET ${target})
      velmor_precompile(${target})
    endif()
  endif()
endfunction()

# A faster linker where one is installed (scripts/setup installs mold): the sanitizer test programs
# are a few hundred megabytes each, and the default linker spent most of a one-file rebuild on them.
# VELMOR_LINKER=default keeps the toolchain's own.
set(VELMOR_LINKER "" CACHE STRING "Linker for -fuse-ld (mold, lld, default); empty: the first of mold and lld found")
if(NOT VELMOR_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  set(candidates ${VELMOR_LINKER})
  if(NOT candidates)
    set(candidates mold lld)
  endif()
  foreach(ld ${candidates})
    check_linker_flag(CXX "-fuse-ld=${ld}" VELMOR_HAVE_LD_${ld})
    if(VELMOR_HAVE_LD_${ld})
      add_link_options(-fuse-ld=${ld})
      # Each link is one job of the build: the linker does not spread over every core.
      if(ld STREQUAL "mold")
        add_link_options(-Wl,--thread-count=2)
      elseif(ld STREQUAL "lld")
        add_link_options(-Wl,--threads=2)
      endif()
      break()
    endif()
  endforeach()
endif()

# Thin static libraries: an archive only names its objects, so a one-file change rewrites a few bytes
# instead of copying every (sanitizer-sized) object of the library again.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# velmor_test_program(<target>): what every test program shares. A test program is started once per
# test, so its start-up counts: linked as a position-dependent executable it needs no run-time
# relocation of its (sanitizer-instrumented) data, a third of that start-up.
function(velmor_test_program target)
  cmake_parse_arguments(ARG "APP" "" "" ${ARGN})
  target_link_options(${target} PRIVATE -no-pie)
  if(ARG_APP AND TARGET velmor_testsupport)
    # Built as the test support library is, with the same header.
    velmor_precompile(${target} REUSE_FROM velmor_testsupport)
  elseif(ARG_APP)
    velmor_precompile(${target} TESTS APP)
  else()
    velmor_precompile(${target} TESTS)
  endif()
endfunction()

# velmor_glob_tests(<layer> <folder> DEPS ...): one test program for the whole of <folder>, named
# test_<layer>, from the *_test.cpp files of its sub-folders (a new folder joins on the next configure);
# registered with CTest as one test that runs the whole program. One program per layer keeps a one-file
# change to the app from relinking a dozen programs; one process per program instead of one per test
# saves the sanitizer start-up and leak scan (about 2 s each) of every test, most of the test time.
# The cases run in an order shuffled anew on each run (gtest prints the seed to run it again with
# --gtest_random_seed): no test may lean on what another left behind.
# VELMOR_TEST_EACH_CASE=ON registers every test case on its own instead, for `ctest -R <name>`.
option(VELMOR_TEST_EACH_CASE "Register each unit test case with CTest on its own" OFF)
function(velmor_glob_tests layer folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(srcs)
    set(target test_${layer})
    add_executable(${target} ${srcs})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} velmor_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    velmor_test_program(${target} APP)
    if(VELMOR_TEST_EACH_CASE)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${layer})
    else()
      # Every case is printed (not only failures), with the order's seed: a run that ends in the
      # timeout still shows which case it was in and how to run that order again.
      add_test(NAME ${target} COMMAND ${target} --gtest_shuffle)
      set_tests_properties(${target} PROPERTIES LABELS ${layer})
    endif()
  endif()
endfunction()
