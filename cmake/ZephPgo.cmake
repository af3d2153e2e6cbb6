# Profile-guided optimisation of the game (GCC, optimised builds).
#
# With ZEPH_PGO (the default of an optimised GCC build without sanitizers), the build first makes an
# instrumented copy of the game in <build>/pgo/build/, lets it play the first minutes of the demo
# weekend (cmake/ZephPgoTrain.cmake) and keeps the counts in <build>/pgo/profile/. The engine, the game
# libraries and the program are then compiled with those counts: hot paths inlined and laid out
# together, the rest left as it was; the game libraries and the engine are optimised once more as a
# whole when linked (zeph_pgo_link_time). The demo play runs about a quarter faster; every result
# stays the same (the counts change no arithmetic: no fused multiply-add, no reassociation).
#
# The training runs once per build folder, and again when the build's flags change. Later edits of
# the code compile against the counts of the code as it was then: a function that changed since is
# compiled as without a profile. Remove <build>/pgo/ to train again.
#
# ZEPH_PGO_GENERATE=<folder> is the instrumented build's own setting: every unit writes its counts
# there when the program ends.

set(ZEPH_PGO_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ZEPH_SANITIZE AND NOT ZEPH_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  set(ZEPH_PGO_DEFAULT ON)
endif()
option(ZEPH_PGO "Optimise the game with the counts of an instrumented demo play (GCC)" ${ZEPH_PGO_DEFAULT})
set(ZEPH_PGO_GENERATE "" CACHE PATH "Instrumented build: the folder the counts are written to")
set(ZEPH_PGO_FRAMES 15000 CACHE STRING "Frames of the demo play the instrumented game runs")

if(ZEPH_PGO_GENERATE)
  set(ZEPH_PGO OFF CACHE BOOL "" FORCE)
  # Counts go to <folder>/<object path below the build folder>.gcda. The animation kit's threads
  # count into the same units: atomic updates.
  add_compile_options(-fprofile-generate=${ZEPH_PGO_GENERATE} -fprofile-update=prefer-atomic
                      -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  add_link_options(-fprofile-generate)
elseif(ZEPH_PGO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "ZEPH_PGO needs GCC (configure with -DZEPH_PGO=OFF)")
  endif()
  set(ZEPH_PGO_DIR ${CMAKE_BINARY_DIR}/pgo)
  set(ZEPH_PGO_STAMP ${ZEPH_PGO_DIR}/profile/trained.h)
  add_custom_command(OUTPUT ${ZEPH_PGO_STAMP}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DPGO_DIR=${ZEPH_PGO_DIR}
            "-DGENERATOR=${CMAKE_GENERATOR}" -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DC_COMPILER=${CMAKE_C_COMPILER} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
            "-DC_FLAGS=${CMAKE_C_FLAGS}" "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
            -DUNITY=${ZEPH_UNITY} -DFRAMES=${ZEPH_PGO_FRAMES}
            -P ${CMAKE_SOURCE_DIR}/cmake/ZephPgoTrain.cmake
    # New compile flags train again; code changes do not.
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/ZephFlags.cmake ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_SOURCE_DIR}/cmake/ZephPgoTrain.cmake
    COMMENT "Training the optimised build: an instrumented game plays the demo (${ZEPH_PGO_FRAMES} frames)"
    USES_TERMINAL)
  add_custom_target(zeph_pgo_profile DEPENDS ${ZEPH_PGO_STAMP})
endif()

# zeph_pgo_use(<targets...>)
#   Compiles the targets' units with the training's counts, after the training. Their objects skip
#   the compiler cache: it does not see the counts file, so it would hand back objects made with
#   other counts.
function(zeph_pgo_use)
  if(NOT ZEPH_PGO)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    if(NOT TARGET ${t})
      continue()
    endif()
    # The included header makes new counts compile the units again: the compiler's dependency lists
    # do not name the counts, but they name this header, which each training writes anew.
    target_compile_options(${t} PRIVATE -fprofile-use=${ZEPH_PGO_DIR}/profile -fprofile-partial-training
                           -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile -Wno-coverage-mismatch
                           -include ${ZEPH_PGO_STAMP})
    add_dependencies(${t} zeph_pgo_profile)
    set_target_properties(${t} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  endforeach()
endfunction()

# zeph_pgo_link_time(<linked> <units...>)
#   In the optimised build, the units' libraries are optimised once more as a whole when <linked>
#   links them (link-time optimisation with the same counts): about a tenth faster again, same
#   results. Only for libraries that <linked> alone links. The link is told again not to fold
#   identical functions (see ZephFlags.cmake): across the whole library the compiler's fault struck
#   the save stream's object map.
function(zeph_pgo_link_time linked)
  if(NOT ZEPH_PGO)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    target_compile_options(${t} PRIVATE -flto=auto)
  endforeach()
  target_link_options(${linked} PRIVATE -flto=auto -fno-ipa-icf)
endfunction()
