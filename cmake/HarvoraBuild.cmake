# Build helpers shared by every folder of the project.
include_guard(GLOBAL)

set(HARVORA_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(HARVORA_ROOT ${HARVORA_ROOT} ABSOLUTE)
# Every test entry runs through it: its per-user folders (data, settings, cache) lie in a fresh
# folder under the run's temporary folder, so no test writes into the home of whoever runs it.
set(HARVORA_OWN_HOME ${HARVORA_ROOT}/tests/support/own_home.sh)

if(HARVORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Sanitized programs are large; linked position-dependent they carry no table of relative
  # relocations, which is almost a third of each test program's size on disk.
  add_link_options(-no-pie)
endif()

# Fuzzing builds instrument every library for coverage, so libFuzzer sees which paths of the
# code under test an input reaches, not only the harness's own.
if(HARVORA_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

macro(harvora_find_dependencies)
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
  pkg_check_modules(XSS REQUIRED IMPORTED_TARGET xscrnsaver)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
  pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  pkg_check_modules(UNWIND REQUIRED IMPORTED_TARGET libunwind)
  # libunwind also exports the _Unwind_* entry points of exception handling. Loaded ahead of
  # the compiler's unwinder it takes over every throw, and masks and restores signals with
  # system calls as it walks, which makes each exception several times dearer. The
  # compiler's unwinder is named first so that throws keep it; libunwind serves only the
  # crash handler's stack walks (unw_*).
  if(NOT TARGET harvora_unwind)
    add_library(harvora_unwind INTERFACE)
    target_link_libraries(harvora_unwind INTERFACE gcc_s PkgConfig::UNWIND)
  endif()
  # The debug information of the program: the parameters a crash's call stack names.
  pkg_check_modules(LIBDW REQUIRED IMPORTED_TARGET libdw)
  pkg_check_modules(OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
  pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  # Movies: Ogg Theora, decoded by the movie player; the test movie tool encodes.
  pkg_check_modules(THEORADEC REQUIRED IMPORTED_TARGET theoradec ogg)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
  pkg_check_modules(EXPAT IMPORTED_TARGET expat)
  pkg_check_modules(CAIRO IMPORTED_TARGET cairo)
  find_package(Boost 1.74 REQUIRED)
  if(HARVORA_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
  if(HARVORA_BUILD_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endmacro()

# -Wall brings -Wuninitialized and -Wmaybe-uninitialized, which the test scripts' warnings as
# errors make errors: at -O3 (scripts/release-tests.sh) GCC follows values across inlined calls
# and finds reads of values never set. No target or file turns them off.
function(harvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# harvora_library(<name> [SUBDIRS dir...] [SUBDIRS_ONLY] [DEPS target...] [PRIVATE_DEPS target...]
#                 [SEPARATE file-or-glob...] [EXCLUDE file...] [UNITY_BATCH count])
# One static library per layer: every .cpp/.c of the calling folder (and of SUBDIRS; with
# SUBDIRS_ONLY of SUBDIRS alone, for a folder that also holds a program) but those named in
# EXCLUDE (relative to the folder), which another target of the folder builds.
# The target is harvora_<name>; includes are rooted at the repository top. With
# HARVORA_UNITY_BUILD the sources are compiled several to a unit, so names local to one file
# (anonymous namespaces, statics) must differ across the files of a library; SEPARATE names
# the files (relative to the folder, globs allowed) that must be compiled alone: those
# including system headers that define macros, those compiled for another instruction set, and
# those whose static objects act (install a hook) when the linker takes the file into a program,
# which it must do only for the file's own symbols, not for a neighbour's in the same unit.
# UNITY_BATCH sets how many sources make a unit (48 unless given, which makes most libraries
# one unit): a library cut into several compiles each unit's common headers and inline code
# again (a sixth of those libraries' time in the sanitizer build), which larger units save at
# the price of more to compile again after a change to one file.
function(harvora_library name)
  cmake_parse_arguments(ARG "SUBDIRS_ONLY" "UNITY_BATCH" "SUBDIRS;DEPS;PRIVATE_DEPS;SEPARATE;EXCLUDE" ${ARGN})
  if(NOT ARG_UNITY_BATCH)
    set(ARG_UNITY_BATCH 48)
  endif()
  set(patterns)
  if(NOT ARG_SUBDIRS_ONLY)
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
      message(FATAL_ERROR "harvora_library(${name}): EXCLUDE ${excluded} names no file")
    endif()
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A layer whose code has not been written yet still links.
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/empty_layer.cpp CONTENT "")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_layer.cpp)
  endif()
  add_library(harvora_${name} STATIC ${sources})
  target_include_directories(harvora_${name} PUBLIC ${HARVORA_ROOT})
  target_link_libraries(harvora_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(harvora_${name} PROPERTIES UNITY_BUILD ${HARVORA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${ARG_UNITY_BATCH})
  foreach(pattern IN LISTS ARG_SEPARATE)
    file(GLOB separate CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT separate)
      message(FATAL_ERROR "harvora_library(${name}): SEPARATE ${pattern} names no file")
    endif()
    set_source_files_properties(${separate} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  harvora_warnings(harvora_${name})
endfunction()

# Compiles every test file with the compiler cache even when it uses a precompiled header
# (the cache takes the header's defines and timestamps as given).
function(harvora_cache_with_pch target)
  if(HARVORA_CCACHE)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                 ${HARVORA_CCACHE})
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
  endif()
endfunction()

# The longest CTest entries and their seconds in a run of ./test.sh. CTest starts entries in
# the order of their cost, and a fresh build folder has no record of earlier runs: without
# these it starts them in the order of the folders, and a long entry that starts last keeps one
# core busy alone at the end. A run's own record (Testing/Temporary/CTestCostData.txt) takes
# over once there is one.
set(HARVORA_TEST_COSTS
    game_screens.shard1=125 content.drawing=110 content.reproducible=108 game_screens.shard2=92 game_screens.shard0=87
    game_screens.GlobalMapTest=58 game_controls=56 content.audit=46 game_screens.end_to_end=30
    game_screens.window_play_demo=330 game_screens.end_to_end_replay=28 tools_contentcheck=30 game_screens.FrontEndWalk=27
    fuzz_replay.config_file=26 fuzz_replay.property_xml=25 tools_imgpack=21 tools_artgen=21
    game_controls.field_day=13)

# Gives a CTest entry of the calling folder its cost from HARVORA_TEST_COSTS, if it has one.
function(harvora_test_cost entry)
  foreach(pair IN LISTS HARVORA_TEST_COSTS)
    if(pair MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL entry)
      set_tests_properties(${entry} PROPERTIES COST ${CMAKE_MATCH_2})
      return()
    endif()
  endforeach()
endfunction()

# harvora_test(<name> LIBS target... [ENVIRONMENT VAR=value...] [SERIAL] [TIMEOUT seconds]
#              [OWN_PROCESS suite...] [SHARDS count] [ON_DISPLAY])
# One test program per tests/ folder from its *_test.cpp files, built as a unity build with
# GoogleTest precompiled. CTest runs each program whole (one entry named <name>, so
# `ctest -R <name>` picks a program; GTEST_FILTER picks cases inside it), headless, with a
# timeout; every case's result goes to test-results/<name>.xml in the build folder and only
# failing cases are printed. A suite named in OWN_PROCESS runs in a process of its own (entry
# <name>.<suite>), for cases that need the process as it starts, such as its whole log.
# SHARDS splits the other cases of a long program into that many entries (<name>.shard<i>,
# GoogleTest's own sharding), which CTest runs side by side.
# ON_DISPLAY: the program opens windows on the virtual display; such entries take turns.
function(harvora_test name)
  cmake_parse_arguments(ARG "SERIAL;ON_DISPLAY" "TIMEOUT;SHARDS" "LIBS;ENVIRONMENT;SOURCES;OWN_PROCESS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The programs above the rasteriser start as the game does: its drawing variants filled
  # before the first case. The rasteriser's own tests fill and empty the table themselves.
  if(TARGET harvora_framework_raster AND NOT name MATCHES "^(foundation|platform|framework_raster)$")
    target_sources(test_${name} PRIVATE ${HARVORA_ROOT}/tests/support/triangle_table_at_start.cpp)
    target_link_libraries(test_${name} PRIVATE harvora_framework_raster)
  endif()
  target_compile_definitions(test_${name} PRIVATE HARVORA_TEST_FIXTURES="${HARVORA_ROOT}/tests/fixtures"
                                                  HARVORA_SOURCE_ROOT="${HARVORA_ROOT}" _REENTRANT)
  # Every test program includes the one GoogleTest header compiled once for all of them.
  if(NOT TARGET harvora_test_pch)
    # Written only when missing, so that a new configure compiles nothing again.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/harvora_test_pch.cpp CONTENT "")
    add_library(harvora_test_pch OBJECT ${CMAKE_BINARY_DIR}/harvora_test_pch.cpp)
    target_link_libraries(harvora_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    # The header is used only where the same macros are defined as when it was compiled:
    # SDL's flags bring _REENTRANT to some programs, so all have it.
    target_compile_definitions(harvora_test_pch PRIVATE HARVORA_TEST_FIXTURES="${HARVORA_ROOT}/tests/fixtures"
                                                        HARVORA_SOURCE_ROOT="${HARVORA_ROOT}" _REENTRANT)
    target_precompile_headers(harvora_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    target_compile_options(harvora_test_pch PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    harvora_cache_with_pch(harvora_test_pch)
    harvora_warnings(harvora_test_pch)
  endif()
  target_precompile_headers(test_${name} REUSE_FROM harvora_test_pch)
  # Test files are compiled several to a unit, so names local to one file (in an anonymous
  # namespace) must differ across the files of a folder; shared helpers go in a header.
  # GCC takes those included files for headers and would warn about their fixtures.
  # A test program is mostly one unit: its files share GoogleTest's and the library's inline
  # code, which each unit would otherwise compile again (half a sanitizer build's test time).
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ${HARVORA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 32)
  target_compile_options(test_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  harvora_cache_with_pch(test_${name})
  harvora_warnings(test_${name})
  # Ten minutes, as test.sh gives entries without one: a sanitizer build's test program takes
  # several times longer on a machine that builds beside it, and a timeout there says nothing.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT} LABELS unit)
  # Set apart from the other properties: its value is a list, which would otherwise split into
  # property names.
  # The programs read presented frames back, which the video keeps only when asked.
  set(environment HARVORA_HEADLESS=1 HARVORA_KEEP_FRAMES=1 ${ARG_ENVIRONMENT})
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Entries that open windows on the suite's one virtual display (HARVORA_SMOKE_DISPLAY) take
  # turns: one's window would cover another's, and a read-back of what the X server shows would
  # read the other's pixels.
  if(ARG_ON_DISPLAY)
    list(APPEND props RESOURCE_LOCK harvora_smoke_display)
  endif()
  set(results ${CMAKE_BINARY_DIR}/test-results)
  set(rest)
  foreach(suite IN LISTS ARG_OWN_PROCESS)
    add_test(NAME ${name}.${suite} COMMAND ${HARVORA_OWN_HOME} $<TARGET_FILE:test_${name}> --gtest_brief=1
                                           --gtest_filter=${suite}.*
                                           --gtest_output=xml:${results}/${name}.${suite}.xml)
    set_tests_properties(${name}.${suite} PROPERTIES ${props})
    set_tests_properties(${name}.${suite} PROPERTIES ENVIRONMENT "${environment}")
    harvora_test_cost(${name}.${suite})
    list(APPEND rest ${suite}.*)
  endforeach()
  set(filter)
  if(rest)
    list(JOIN rest ":" rest)
    set(filter --gtest_filter=-${rest})
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${HARVORA_OWN_HOME} $<TARGET_FILE:test_${name}> --gtest_brief=1 ${filter}
                                  --gtest_output=xml:${results}/${name}.xml)
    set_tests_properties(${name} PROPERTIES ${props})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    harvora_test_cost(${name})
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(entry ${name}.shard${index})
    add_test(NAME ${entry} COMMAND ${HARVORA_OWN_HOME} $<TARGET_FILE:test_${name}> --gtest_brief=1 ${filter}
                                   --gtest_output=xml:${results}/${entry}.xml)
    set_tests_properties(${entry} PROPERTIES ${props})
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT
                         "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    harvora_test_cost(${entry})
  endforeach()
endfunction()

# harvora_bench(<name> SOURCES file... LIBS target...)
# Benchmarks measure optimised code, so they are programs only in an optimised build without
# sanitizers, where each also runs once as a test entry (harvora_bench_smoke). Elsewhere their
# sources are only compiled, by the target harvora_bench_compile (not part of the default
# build).
function(harvora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(HARVORA_SANITIZE OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    add_library(bench_${name} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    # Only compiled, never run or linked: neither sanitizers nor line tables are of use, and
    # without them the check costs half the time.
    target_compile_options(bench_${name} PRIVATE -fno-sanitize=all -g0)
    set_target_properties(bench_${name} PROPERTIES UNITY_BUILD ${HARVORA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 16)
    harvora_warnings(bench_${name})
    if(NOT TARGET harvora_bench_compile)
      add_custom_target(harvora_bench_compile)
    endif()
    add_dependencies(harvora_bench_compile bench_${name})
    return()
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} harvora_bench_main benchmark::benchmark)
  harvora_warnings(bench_${name})
  # Every benchmark once, for the shortest time (one iteration): the program must run to its
  # end, whatever it measures.
  harvora_bench_smoke(${name} bench_${name} --benchmark_min_time=0)
endfunction()

# harvora_bench_smoke(<entry> <program target> [argument...])
# A CTest entry, bench_smoke.<entry>, that runs a benchmark program of an optimised build once
# with the arguments: it fails when the program crashes or ends non-zero (a benchmark that
# reports an error, see bench/support/ratios.h), never on a time. Headless, as the tests are;
# HARVORA_BENCH_SMOKE=1 cuts the minimum times and counts that benchmarks fix for themselves.
function(harvora_bench_smoke entry program)
  if(NOT HARVORA_BUILD_TESTS)
    return()
  endif()
  # The program's per-user folders (its log) under the run's temporary folder, as a test's.
  add_test(NAME bench_smoke.${entry} COMMAND ${HARVORA_OWN_HOME} $<TARGET_FILE:${program}> ${ARGN})
  set_tests_properties(bench_smoke.${entry} PROPERTIES
                       ENVIRONMENT "HARVORA_HEADLESS=1;HARVORA_KEEP_FRAMES=1;HARVORA_BENCH_SMOKE=1"
                       TIMEOUT 600 LABELS bench_smoke)
  harvora_test_cost(bench_smoke.${entry})
endfunction()

# harvora_fuzz(<name> SOURCES file... LIBS target...)
# With libFuzzer (clang) a real fuzzer, fuzz_<name>. Otherwise the target's code is compiled
# into the one replay program, fuzz_replay (harvora_fuzz_replay_program), which feeds it the
# files of fuzz/corpus/<name> when named on its command line: one link for every target instead
# of one each. Either way CTest replays each target's corpus as an entry of its own,
# fuzz_replay.<name>.
function(harvora_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(HARVORA_LIBFUZZER)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    harvora_warnings(fuzz_${name})
    if(HARVORA_BUILD_TESTS)
      add_test(NAME fuzz_replay.${name} COMMAND ${HARVORA_OWN_HOME} $<TARGET_FILE:fuzz_${name}> -runs=0
                                            ${HARVORA_ROOT}/fuzz/corpus/${name})
      harvora_fuzz_replay_properties(${name})
    endif()
    return()
  endif()
  # Each target's entry point gets a name of its own, so that every target fits in one program.
  add_library(fuzz_target_${name} OBJECT ${ARG_SOURCES})
  target_compile_definitions(fuzz_target_${name} PRIVATE LLVMFuzzerTestOneInput=harvora_fuzz_${name})
  target_link_libraries(fuzz_target_${name} PRIVATE ${ARG_LIBS})
  harvora_warnings(fuzz_target_${name})
  set_property(GLOBAL APPEND PROPERTY HARVORA_FUZZ_TARGETS ${name})
endfunction()

function(harvora_fuzz_replay_properties name)
  set_tests_properties(fuzz_replay.${name} PROPERTIES ENVIRONMENT "HARVORA_HEADLESS=1" TIMEOUT 600 LABELS fuzz)
  harvora_test_cost(fuzz_replay.${name})
endfunction()

# The replay program of every harvora_fuzz target of a build without libFuzzer, and its CTest
# entries; called once, after every target has been declared.
function(harvora_fuzz_replay_program)
  get_property(names GLOBAL PROPERTY HARVORA_FUZZ_TARGETS)
  if(HARVORA_LIBFUZZER OR NOT names)
    return()
  endif()
  list(SORT names)
  set(declarations "")
  set(entries "")
  foreach(name IN LISTS names)
    string(APPEND declarations "extern \"C\" int harvora_fuzz_${name}(const std::uint8_t* data, std::size_t size);\n")
    string(APPEND entries "    {\"${name}\", harvora_fuzz_${name}},\n")
  endforeach()
  set(registry ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_targets.cpp)
  # Written only when it changes, so that a new configure does not relink the program.
  file(CONFIGURE OUTPUT ${registry} @ONLY CONTENT
"// Made by CMake (harvora_fuzz_replay_program): every fuzz target of the build, by name.
#include \"fuzz/replay_targets.h\"

@declarations@
namespace fuzz_replay {

namespace {

const Target kList[] = {
@entries@};

}  // namespace

const std::span<const Target> kTargets(kList);

}  // namespace fuzz_replay
")
  add_executable(fuzz_replay ${HARVORA_ROOT}/fuzz/replay_main.cpp ${registry})
  target_include_directories(fuzz_replay PRIVATE ${HARVORA_ROOT})
  harvora_warnings(fuzz_replay)
  foreach(name IN LISTS names)
    target_link_libraries(fuzz_replay PRIVATE fuzz_target_${name})
    if(HARVORA_BUILD_TESTS)
      add_test(NAME fuzz_replay.${name} COMMAND ${HARVORA_OWN_HOME} $<TARGET_FILE:fuzz_replay> ${name}
                                            ${HARVORA_ROOT}/fuzz/corpus/${name})
      harvora_fuzz_replay_properties(${name})
    endif()
  endforeach()
endfunction()

# Adds every subfolder (at any depth) of the calling folder that has a CMakeLists.txt.
function(harvora_add_subfolders)
  file(GLOB_RECURSE subdir_lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT subdir_lists)
  foreach(list_file IN LISTS subdir_lists)
    get_filename_component(subdir ${list_file} DIRECTORY)
    add_subdirectory(${subdir})
  endforeach()
endfunction()
