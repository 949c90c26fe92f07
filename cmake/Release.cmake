# How the release build is made, and why. Included before project(), as it picks the compiler.
#
# The release build is what scripts/run and scripts/devserver build and start, and what bench/ measures
# (one configuration, so the benchmarks measure the program people run): scripts/release-build
# configures it in build/release as
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF
#
# - clang, when CMAKE_CXX_COMPILER (or CXX) does not name another compiler. Nearly every file of the
#   app includes the standard library and the JSON library through the platform's headers, so most
#   of a file's compile time went into instantiating the same templates (the JSON parser, maps,
#   shared pointers, std::function) again. Clang instantiates them once, in the precompiled header
#   (cmake/Velmor.cmake, velmor_precompile; CMake's PCH_INSTANTIATE_TEMPLATES), and reads that header
#   lazily; GCC reloads its whole precompiled header (180 MB) into every file and instantiates again.
#   Compiled alone, src/settings/TypeCell.cpp took 12.5 CPU-seconds with GCC (-O2 -g, 5 of them the
#   system's, loading the header) and 1.9 with clang (-O2).
# - Unity builds (cmake/Velmor.cmake, velmor_unity; VELMOR_UNITY, on in this build only): the files of
#   a folder are compiled together, VELMOR_UNITY_SIZE (8) at a time. Even with the precompiled header,
#   each file's compile was still mostly the same work done again: -ftime-trace of src/app/Scenes.cpp
#   (9.4 s) showed 6.2 s front end, most of it the platform's headers and the instantiations of the
#   same maps, std::function and JSON code every screen uses, and 3.2 s back end, much of it emitting
#   and optimising those same inline functions again; the devserver's files parse httplib.h and
#   instantiate <regex> each, the window and media modules' files (no precompiled header: they are
#   built position-independent, with other flags) the whole of the platform's headers. Compiled eight
#   at a time, that is done once per group. Files compiled together share one scope, so names at file
#   scope, in an anonymous namespace too, must differ between the files of a folder; the test build
#   (scripts/test) groups them the same way, so CI finds a clash.
#   Run time is unchanged: bench/'s programs ran the same instructions within 0.1% (callgrind) and
#   the start-up loads the same libraries (the shell's desktop files are a group of their own, so the
#   app does not link SDL2 through them).
#   The first build of the app and devserver, measured as
#     rm -rf build/m && scripts/release-build build/m &&
#     CCACHE_DISABLE=1 /usr/bin/time cmake --build build/m -j4 --target velmor velmor-devserver
#   (user + system time): 43 CPU-minutes with GCC; with clang 20 on a loaded machine and 8.5 on a
#   quieter one, where unity builds take 5.5 (2 minutes 46 seconds at -j2). The CPU time grows with
#   the machine's load. Before unity builds the app's library was 46% of it, the platform's user
#   interface 14%, the devserver 9%, the other layers and modules the rest; after, the app's library
#   is 49% (166 s), the devserver 11%, the user interface 11%.
# - -O2, the optimisation the app was built with before; the markup parser (src/richtext's
#   MarkupScanner.cpp and CTTextRun.cpp, src/CMakeLists.txt) at -O3: with clang's -O2 the parse of
#   bench/richtext_bench (BM_Parse128KBParseOnly) ran 6-7% more instructions than with GCC's, with
#   -O3 3% fewer, for no measurable compile time. Elsewhere clang's -O2 measured the same as GCC's
#   or better (the home screen's frame 15% fewer instructions, a video frame 14%).
# - Line tables only (-gline-tables-only): a crash's backtrace and a profile still name files and
#   lines for a few per cent of the compile; GCC's full -g added a fifth to two fifths to each file.
#
# Another compiler (-DCMAKE_CXX_COMPILER=g++) gets the same optimisation with -g1, which GCC's line
# tables are.

if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
  find_program(VELMOR_CLANGXX NAMES clang++-14 clang++)
  find_program(VELMOR_CLANG NAMES clang-14 clang)
  if(VELMOR_CLANGXX AND VELMOR_CLANG)
    set(CMAKE_CXX_COMPILER ${VELMOR_CLANGXX} CACHE FILEPATH "C++ compiler of the release build")
    set(CMAKE_C_COMPILER ${VELMOR_CLANG} CACHE FILEPATH "C compiler of the release build")
  endif()
endif()

# After project(): the release flags for the compiler found.
macro(velmor_release_flags)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(velmor_release_debug -gline-tables-only)
  else()
    set(velmor_release_debug -g1)
  endif()
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-O2 ${velmor_release_debug} -DNDEBUG")
  endforeach()
endmacro()
