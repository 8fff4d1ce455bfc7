# cmake -DMD2MAN=... -DGZIP=... -DPAGE=docs/corvan-patch.md -DNAME=corvan-patch -DSECTION=1
#       -DSOURCE="Corvan Editor 0.1" -DOUT=.../corvan-patch.1.gz -P ManPage.cmake
#
# Makes a man page from a program's reference page. The page stays plain Markdown for reading in
# the tree; the man page's title line is added here, and a line of an example that begins with
# two dots or an apostrophe (an output's "...") is kept from being read as a roff request.
foreach(var MD2MAN GZIP PAGE NAME SECTION SOURCE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake: ${var} is not set")
  endif()
endforeach()

string(TOUPPER "${NAME}" title)
file(READ "${PAGE}" markdown)
set(work "${OUT}.work")
file(WRITE "${work}.md" "% ${title} ${SECTION} \"\" \"${SOURCE}\" \"User Commands\"\n\n${markdown}")
execute_process(COMMAND "${MD2MAN}" -in "${work}.md" -out "${work}.roff" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "go-md2man failed on ${PAGE}")
endif()

file(READ "${work}.roff" roff)
string(REGEX REPLACE "\n\\.\\." "\n\\\\&.." roff "${roff}")
string(REGEX REPLACE "\n'" "\n\\\\&'" roff "${roff}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
file(WRITE "${plain}" "${roff}")
# -n: no name or time stamp in the archive, so that the same page gives the same bytes.
execute_process(COMMAND "${GZIP}" -9nf "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${plain}")
endif()
file(REMOVE "${work}.md" "${work}.roff")
