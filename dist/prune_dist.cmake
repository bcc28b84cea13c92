# cmake -DDIR=<distribution directory> -DNAMES=<name,name,...> -P prune_dist.cmake
# Removes every entry of DIR that is not one of NAMES, so the distribution directory holds the
# files of the disk and nothing else: no file of an earlier build, no program whose target has
# gone.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" keep "${NAMES}")
file(GLOB entries RELATIVE "${DIR}" "${DIR}/*")
foreach(entry ${entries})
  if(NOT entry IN_LIST keep)
    message(STATUS "distribution: removing ${entry}, which is not part of the disk")
    file(REMOVE_RECURSE "${DIR}/${entry}")
  endif()
endforeach()
