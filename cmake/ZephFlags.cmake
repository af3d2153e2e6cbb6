set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-Wall -Wextra)
# Float results are part of the behaviour (replays, packed values): no fused multiply-add.
add_compile_options(-ffp-contract=off)
# The game's libraries are linked into one shared library that nothing overrides: its calls to its own
# functions bind and inline within it instead of going through the PLT (about an eighth of the demo
# play's processor time).
add_compile_options(-fno-semantic-interposition)
# Reads of an object's storage through another type (a matrix's rows as vectors) are compiled as
# written: with type-based alias analysis the compiler moved such a read before the store it
# depended on once the profile changed its inlining. It cost nothing measurable in the demo play.
add_compile_options(-fno-strict-aliasing)
# No folding of identical functions: this compiler (GCC 12) took two growable arrays' inserts for one
# function because their 24-byte elements copied alike before optimisation, then copied the
# survivor's element type field by field, which skips the other type's bytes 4 to 7 (the high half of
# an address in the save stream's object map: the save walked its objects without end). The folding
# saves some code size, no measurable time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-ipa-icf)
endif()

# Line tables are all the debug information the builds need (backtraces, sanitizer reports): full
# debug information doubles the compile time and the size of every test program. The game code is
# optimised at -O3: the race frames' matrix, pose and stream loops run about 3% fewer instructions
# than at -O2, with the same results (no fused multiply-add, no reassociation without fast-math).
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O3 -g1 -DNDEBUG")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O3 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-g1")
set(CMAKE_C_FLAGS_DEBUG "-g1")

if(ZEPH_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

find_program(ZEPH_CCACHE ccache)
# Not in the instrumented build of the optimised build's training: the compiler cache would hand back
# objects whose counts go to another build's folder.
if(ZEPH_CCACHE AND NOT ZEPH_PGO_GENERATE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZEPH_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZEPH_CCACHE})
endif()

if(ZEPH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The instrumented code is optimised lightly, as the sanitizers' own advice has it: at -O0 the
  # program's races ran two to three times as long and the start-up tests' races about eight times,
  # most of the sanitizer build's test time. Assertions
  # stay on (no NDEBUG). Test code (targets marked ZEPH_TEST_CODE by zeph_test_code_options) keeps
  # the build type's -O0: its assertion templates compile twice as fast there.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZEPH_TEST_CODE>>>:-O1>")
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared libraries and the program find each other beside themselves.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "\$ORIGIN;\$ORIGIN/../lib;${CMAKE_BINARY_DIR}/lib")

# Fuzz targets: configure with CC=clang CXX=clang++ -DZEPH_FUZZ=ON; every object is instrumented, the
# fuzz programs (zeph_fuzzer) link libFuzzer's driver.
if(ZEPH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEPH_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
