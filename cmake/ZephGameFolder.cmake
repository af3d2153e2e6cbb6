# cmake -DDEST=<folder> (-DLIBS=<lib>|<lib>... | -DFOLDER=<game folder>) -P ZephGameFolder.cmake
# Fills a game folder without copying its shared libraries: the libraries are hard links to the ones
# built (a copy where the file system cannot link). With LIBS, puts those libraries into DEST; with
# FOLDER, makes DEST a copy of that game folder, its libraries linked and every other file copied
# (a play writes its settings and saves into its own folder). The sanitizer build's game library is
# about 400 MB, and the game folder and each QA play folder held a copy of it.
if(NOT DEFINED DEST OR DEST STREQUAL "")
  message(FATAL_ERROR "ZephGameFolder.cmake: -DDEST=... is missing")
endif()

# Links <source> as <target> (a new link each time: a rebuilt library is a new file).
function(link_library source target)
  file(REMOVE ${target})
  file(CREATE_LINK ${source} ${target} RESULT result COPY_ON_ERROR)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ZephGameFolder.cmake: cannot put ${source} into ${target}: ${result}")
  endif()
endfunction()

if(DEFINED LIBS)
  string(REPLACE "|" ";" LIBS "${LIBS}")
  file(MAKE_DIRECTORY ${DEST})
  foreach(lib IN LISTS LIBS)
    get_filename_component(name ${lib} NAME)
    link_library(${lib} ${DEST}/${name})
  endforeach()
elseif(DEFINED FOLDER)
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
  foreach(entry IN LISTS entries)
    get_filename_component(dir ${DEST}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    if(entry MATCHES "\\.so(\\.[0-9.]+)?$")
      link_library(${FOLDER}/${entry} ${DEST}/${entry})
    else()
      file(COPY ${FOLDER}/${entry} DESTINATION ${dir})
    endif()
  endforeach()
else()
  message(FATAL_ERROR "ZephGameFolder.cmake: -DLIBS=... or -DFOLDER=... is missing")
endif()
