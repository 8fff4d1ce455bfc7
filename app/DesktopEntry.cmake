# Run by `cmake --install`: writes the desktop entry with the prefix this install uses (not the
# one of the configure step), so that Exec and Path name the installed program and data folder.
# Expects CORVAN_DESKTOP_IN, CORVAN_DESKTOP_OUT, CORVAN_BINDIR, CORVAN_DATADIR and
# CORVAN_PATCH_MIME_TYPE; CMAKE_INSTALL_PREFIX is the install's.

function(corvan_installed_dir dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

corvan_installed_dir("${CORVAN_BINDIR}" bindir)
corvan_installed_dir("${CORVAN_DATADIR}/corvan-editor" datadir)

# A string value of the entry escapes the backslash; Exec's program is quoted where it holds
# anything but plain path characters, with ", `, $ and \ escaped inside, and % doubled.
set(program "${bindir}/corvan-editor")
string(REPLACE "\\" "\\\\" CORVAN_DESKTOP_PATH "${datadir}")
string(REPLACE "%" "%%" program "${program}")
if(program MATCHES "[^A-Za-z0-9/._+%-]")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "\\" "\\\\" CORVAN_DESKTOP_EXEC "${program}")

configure_file("${CORVAN_DESKTOP_IN}" "${CORVAN_DESKTOP_OUT}" @ONLY)
