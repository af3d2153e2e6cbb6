# zeph_folder_sources(<var>)
#   The .cpp files of the current folder and its subfolders, without the tests/ and fuzz/ subfolders.
#   Matched below the folder, so a checkout under a path that has such a folder name still builds.
function(zeph_folder_sources var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER found EXCLUDE REGEX "(^|/)(tests|fuzz)/")
  list(TRANSFORM found PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# zeph_library(<name> SOURCES <files...> [DEPS <targets...>])
#   One static library per game folder. Every game library links the engine stand-in.
function(zeph_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC kiv zephos ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZEPH_GAME_LIBS ${name})
endfunction()

# zeph_test_code_options(<target>)
#   Test code (test programs, fuzz entry points) is compiled without optimisation: the code under test
#   lives in the game library and keeps the build's level, and the assertion templates compile about
#   twice as fast at -O0 as at -O1, which is most of a clean build on a small machine. (The sanitizer
#   build, a Debug one, optimises the rest at -O1 and leaves the targets marked here at -O0.)
function(zeph_test_code_options name)
  set_target_properties(${name} PROPERTIES ZEPH_TEST_CODE ON)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()

# zeph_tests(<name> SOURCES <files...> [DEPS <targets...>] [COST <n>] [LONG <Suite.Test>...])
#   The test program of a folder, linked with the game libraries and registered with CTest (COST and
#   LONG: as zeph_register_gtests).
function(zeph_tests name)
  if(NOT ZEPH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS;LONG" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock kiv zephos ${ARG_DEPS})
  zeph_test_code_options(${name})
  set_property(GLOBAL APPEND PROPERTY ZEPH_GAME_LINKERS ${name})
  set(extra)
  if(ARG_COST)
    list(APPEND extra COST ${ARG_COST})
  endif()
  if(ARG_LONG)
    list(APPEND extra LONG ${ARG_LONG})
  endif()
  zeph_register_gtests(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests
    ENVIRONMENT "ZEPH_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data" ${extra})
endfunction()

# zeph_register_gtests(<target> <working dir> [ENVIRONMENT <var=value>] [TIMEOUT <seconds>] [COST <n>]
#                      [LONG <Suite.Test>...])
#   Registers a gtest program with CTest. By default each of its tests is a CTest test of its own,
#   found by listing the program before the run. With -DZEPH_TEST_SHARDS=N the program runs as N CTest
#   tests instead, each a share of its tests (gtest's sharding): a sanitizer process spends about a
#   second starting, which one process per test paid thousands of times.
#   Every test runs without DISPLAY, so that nothing waits for a window; the launcher's display tests
#   start their own X server. COST starts the program's tests before cheaper ones in a parallel ctest
#   that has no timings of an earlier run (a fresh CI clone): a long program started last would run
#   on alone at the end. With shards, each LONG test (one that rides its own minutes-long race) is a
#   CTest test of its own, started before the shards, which leave it out: gtest's even split put
#   two or three of them in one shard, which then ran on alone long after the others.
set(ZEPH_TEST_SHARDS 0 CACHE STRING "Run each test program as this many CTest tests (0: one per test)")
function(zeph_register_gtests target dir)
  cmake_parse_arguments(ARG "" "ENVIRONMENT;TIMEOUT;COST" "LONG" ${ARGN})
  set(cost 0)
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  if(ZEPH_TEST_SHARDS GREATER 0)
    set(rest)
    if(ARG_LONG)
      math(EXPR long_cost "${cost} + 500")
      foreach(name IN LISTS ARG_LONG)
        set(test ${target}.${name})
        add_test(NAME ${test} COMMAND ${target} --gtest_filter=${name} WORKING_DIRECTORY ${dir})
        # A renamed test matches nothing here (and runs in the shards again): say so.
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:"
                             TIMEOUT 3600 COST ${long_cost} FAIL_REGULAR_EXPRESSION "Running 0 tests")
      endforeach()
      list(JOIN ARG_LONG ":" long)
      set(rest --gtest_filter=-${long})
    endif()
    math(EXPR last "${ZEPH_TEST_SHARDS} - 1")
    foreach(i RANGE ${last})
      set(test ${target}.shard${i})
      add_test(NAME ${test} COMMAND ${target} ${rest} WORKING_DIRECTORY ${dir})
      set(env "GTEST_TOTAL_SHARDS=${ZEPH_TEST_SHARDS}" "GTEST_SHARD_INDEX=${i}")
      if(ARG_ENVIRONMENT)
        list(APPEND env "${ARG_ENVIRONMENT}")
      endif()
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:" TIMEOUT 3600
                           COST ${cost})
    endforeach()
    return()
  endif()
  set(props ENVIRONMENT_MODIFICATION "DISPLAY=unset:" COST ${cost})
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND props TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    WORKING_DIRECTORY ${dir}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# zeph_executable(<name> SOURCES <files...> [DEPS <targets...>])
#   A program linked with the game libraries (the game itself, tools, benchmarks).
function(zeph_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE kiv zephos ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZEPH_GAME_LINKERS ${name})
endfunction()

# Called once at the end of the top level. The game libraries call each other in cycles and each is
# linked whole: the start-up objects of a unit (registrations, forced metadata) must run even when
# nothing refers to the unit by name, as in the shipped program. They are linked once, into one shared
# library, lib/libzephgame.so, that the game, its tools, benchmarks and test programs load: linking
# them into every program made each one as large as the game.
function(zeph_finalize_links)
  get_property(libs GLOBAL PROPERTY ZEPH_GAME_LIBS)
  get_property(linkers GLOBAL PROPERTY ZEPH_GAME_LINKERS)
  if(NOT libs)
    return()
  endif()
  # What the game libraries themselves link (engine stand-in, system libraries) is linked by the
  # shared library and passed on to its users; the game libraries are not.
  set(deps)
  foreach(lib IN LISTS libs)
    get_target_property(lib_deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(lib_deps)
      list(APPEND deps ${lib_deps})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES deps)
  foreach(lib IN LISTS libs)
    list(REMOVE_ITEM deps ${lib} "$<LINK_ONLY:${lib}>")
  endforeach()
  list(JOIN libs "," group)
  set(stub ${CMAKE_BINARY_DIR}/zephgame_stub.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The game libraries, linked whole.\n")
  add_library(zephgame SHARED ${stub})
  target_link_libraries(zephgame PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${group}>")
  target_link_libraries(zephgame PUBLIC ${deps})
  foreach(lib IN LISTS libs)
    foreach(usage INCLUDE_DIRECTORIES SYSTEM_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      set_property(TARGET zephgame APPEND PROPERTY INTERFACE_${usage} "$<TARGET_PROPERTY:${lib},INTERFACE_${usage}>")
    endforeach()
  endforeach()
  # A missing library shows at link time, not when a program starts. Not in the sanitizer and fuzz
  # builds: clang links the sanitizer runtime into the programs, which the library then calls.
  if(NOT ZEPH_SANITIZE AND NOT ZEPH_FUZZ)
    target_link_options(zephgame PRIVATE -Wl,--no-undefined)
  endif()
  # Nothing overrides the library's functions: calls between its units bind inside it at link time
  # rather than through the PLT.
  target_link_options(zephgame PRIVATE -Wl,-Bsymbolic-functions)
  set_target_properties(zephgame PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  foreach(t IN LISTS linkers)
    target_link_libraries(${t} PRIVATE zephgame)
  endforeach()
  # What the demo play runs is compiled with its counts in the optimised build (cmake/ZephPgo.cmake).
  zeph_pgo_use(${libs} kiv zephos zephraknet zephsteam zeph)
  zeph_pgo_link_time(zephgame ${libs})
  zeph_pgo_link_time(kiv kiv)
endfunction()

# zeph_fuzzer(<name> SOURCES <files...> [DEPS <targets...>])
#   A fuzz target. With -DZEPH_FUZZ=ON (clang) it links libFuzzer: build-fuzz/<folder>/<name> CORPUS.
#   Otherwise, in a build with tests, its entry point links our seed driver (tests/fuzz/SeedDriver.cpp)
#   and CTest runs it over its seeds, tests/fuzz-seeds/<name>/ (test "fuzz.<name>"), so that every
#   target keeps compiling and running between fuzz runs.
set(ZEPH_FUZZ_SEEDS ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz-seeds)
set(ZEPH_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/SeedDriver.cpp)
function(zeph_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ZEPH_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(ZEPH_TESTS)
    if(NOT TARGET zeph_fuzz_driver)
      add_library(zeph_fuzz_driver STATIC ${ZEPH_FUZZ_DRIVER})
      # Every fuzz target at once: cmake --build build --target fuzz_targets
      add_custom_target(fuzz_targets)
    endif()
    add_dependencies(fuzz_targets ${name})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE zeph_fuzz_driver)
    # As the test programs: the entry points are test code, the readers keep the build's level.
    zeph_test_code_options(${name})
    cmake_path(ABSOLUTE_PATH ZEPH_FUZZ_SEEDS NORMALIZE OUTPUT_VARIABLE seeds)
    add_test(NAME fuzz.${name} COMMAND ${name} ${seeds}/${name} -name=${name}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
  else()
    return()
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE kiv zephos ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZEPH_GAME_LINKERS ${name})
endfunction()
