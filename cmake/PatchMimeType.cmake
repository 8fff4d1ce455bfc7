# corvan_patch_mime_type(<globs2 file> <out var>)
#
# The MIME type the desktop should give patch files: the one a shared MIME database's globs2
# file already has for *.syx, else the editor's own, application/x-corvan-patch (whose
# definition is then installed). The editor's own type found there (its package installed on the
# build machine) is no type of the system's, or a build there would stop shipping its definition.
function(corvan_patch_mime_type globs out)
  set(type "")
  if(EXISTS "${globs}")
    file(STRINGS "${globs}" syxGlobs REGEX ":\\*\\.syx(:.*)?$")
    list(FILTER syxGlobs EXCLUDE REGEX "^[0-9]+:application/x-corvan-patch:")
    if(syxGlobs)
      list(GET syxGlobs 0 syxGlob)
      string(REGEX REPLACE "^[0-9]+:([^:]+):.*$" "\\1" type "${syxGlob}")
    endif()
  endif()
  if(NOT type)
    set(type application/x-corvan-patch)
  endif()
  set(${out} "${type}" PARENT_SCOPE)
endfunction()
