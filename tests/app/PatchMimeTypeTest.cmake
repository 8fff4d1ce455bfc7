# The patch files' MIME type chosen from a shared MIME database's globs2, over a table of
# databases: none, one without *.syx, one with a type of the system's, one that holds only the
# editor's own type (its package installed on the build machine), and both.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/PatchMimeType.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(own application/x-corvan-patch)
# name | globs2 lines ("" for no file) | expected type
set(cases
  "no database||${own}"
  "no syx glob|50:image/png:*.png|${own}"
  "system type|50:image/png:*.png\n50:audio/x-sysex:*.syx|audio/x-sysex"
  "system type with flags|50:audio/x-sysex:*.syx:cs|audio/x-sysex"
  "only the editor's own|50:application/x-corvan-patch:*.syx|${own}"
  "own listed before the system's|50:application/x-corvan-patch:*.syx\n50:audio/x-sysex:*.syx|audio/x-sysex"
  "a longer name ending in syx|50:text/x-other:*.notsyx|${own}")

set(failures "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 lines)
  list(GET fields 2 expected)
  math(EXPR n "${n} + 1")
  set(globs "${WORK_DIR}/globs2-${n}")
  if(NOT name STREQUAL "no database")
    string(REPLACE "\\n" "\n" lines "${lines}")
    file(WRITE "${globs}" "# Glob-weights:mime-type:pattern[:flags]\n${lines}\n")
  endif()
  corvan_patch_mime_type("${globs}" type)
  if(NOT type STREQUAL expected)
    string(APPEND failures "  ${name}: ${type}, want ${expected}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "wrong patch MIME type:\n${failures}")
endif()
