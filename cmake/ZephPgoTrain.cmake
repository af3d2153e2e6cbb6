# cmake -DSOURCE_DIR=... -DPGO_DIR=... -DGENERATOR=... -DBUILD_TYPE=... -DC_COMPILER=... -DCXX_COMPILER=...
#       [-DC_FLAGS=... -DCXX_FLAGS=...] -DUNITY=... -DFRAMES=... -P ZephPgoTrain.cmake
# Builds the instrumented game in PGO_DIR/build/ (the compilers, flags and unity setting of the
# optimised build: the counts are matched to its units), plays FRAMES frames of its demo weekend
# headless in fixed steps (a fresh save folder) and leaves the counts in PGO_DIR/profile/ with the
# header "trained.h" (included by every unit compiled with them). Fails, with the end of the play's
# log, when the game does not run to the frame limit.
foreach(var SOURCE_DIR PGO_DIR GENERATOR BUILD_TYPE C_COMPILER CXX_COMPILER UNITY FRAMES)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "ZephPgoTrain.cmake: -D${var}=... is missing")
  endif()
endforeach()

set(build ${PGO_DIR}/build)
set(profile ${PGO_DIR}/profile)
file(REMOVE_RECURSE ${profile})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "Training the optimised build: ${what} failed (${code})")
  endif()
endfunction()

run("configuring the instrumented build in ${build}"
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DZEPH_UNITY=${UNITY}
  "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DZEPH_TESTS=OFF -DZEPH_BENCH=OFF -DZEPH_PGO=OFF -DZEPH_PGO_GENERATE=${profile})
# The build tool's own number of jobs (the cores this process may use): the outer build goes on
# meanwhile with what does not wait for the counts.
run("building the instrumented game" ${CMAKE_COMMAND} --build ${build} --target zeph demo_folder)

# Programs the build itself ran (data tools) counted too: only the play's counts are kept.
file(REMOVE_RECURSE ${profile})
file(MAKE_DIRECTORY ${profile})
set(save ${PGO_DIR}/save)
file(REMOVE_RECURSE ${save})
file(MAKE_DIRECTORY ${save})
set(log ${PGO_DIR}/train.log)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ZEPH_APPDATA=${save}
          ${build}/demo/zeph --fixed-step --frames ${FRAMES} --input-script ${build}/demo/DemoPad.txt
  OUTPUT_FILE ${log} ERROR_FILE ${log}.err RESULT_VARIABLE code)
file(GLOB counts ${profile}/*.gcda)
if(NOT code EQUAL 0 OR NOT counts)
  file(SIZE ${log}.err size)
  math(EXPR from "${size} > 4000 ? ${size} - 4000 : 0")
  file(READ ${log}.err tail OFFSET ${from})
  message(FATAL_ERROR "Training the optimised build: the instrumented demo play failed (exit ${code}; ${log}):\n${tail}")
endif()
file(REMOVE_RECURSE ${save})
list(LENGTH counts units)
file(WRITE ${profile}/trained.h "// The counts of ${units} units over ${FRAMES} frames of the demo play.\n")
message(STATUS "Training the optimised build: ${units} units counted over ${FRAMES} frames")
