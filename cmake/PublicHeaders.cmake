# corvan_public_headers(<target> <header>...)
#
# Puts exactly the named headers of the calling folder on the include path of <target>'s users,
# under the folder's path from the top of the tree ("midi/TMidiOutput.h"), so a header that is
# not named stays private to the library: a user that includes it fails to compile. The
# library's own sources see the whole tree, as they always did.
function(corvan_public_headers target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(stage ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${stage})
  file(MAKE_DIRECTORY ${stage}/${folder})
  foreach(header IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${target}: public header ${header} does not exist")
    endif()
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${stage}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${stage} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
