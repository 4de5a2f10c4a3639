# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the library_imports test: the dynamic symbols that
# LIBRARY imports and one of HOST_LIBRARIES defines must be exactly the lines
# of EXPECTED (comments and blank lines aside).
cmake_minimum_required(VERSION 3.16)

function(symbols out)
    execute_process(COMMAND ${NM} -D -C ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text
                    ERROR_VARIABLE error)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "nm ${ARGN} failed: ${error}")
    endif()
    # "<address> T name" or "U name": keep the name, which may hold blanks.
    string(REGEX REPLACE "(^|\n) *[0-9a-f]* *[A-Za-z] " "\\1" text "${text}")
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    list(FILTER lines EXCLUDE REGEX "^$")
    set(${out} ${lines} PARENT_SCOPE)
endfunction()

symbols(imported --undefined-only ${LIBRARY})
string(REPLACE "," ";" HOST_LIBRARIES "${HOST_LIBRARIES}")
symbols(provided --defined-only ${HOST_LIBRARIES})
set(found "")
foreach(name IN LISTS imported)
    if(name IN_LIST provided)
        list(APPEND found "${name}")
    endif()
endforeach()
list(SORT found)

file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(SORT expected)

set(missing ${expected})
list(REMOVE_ITEM missing ${found})
set(extra ${found})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
    list(JOIN extra "\n  " extra)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "imports from the host's libraries differ from ${EXPECTED}\n"
                        "imported but not expected:\n  ${extra}\n"
                        "expected but not imported:\n  ${missing}")
endif()
list(LENGTH found count)
message(STATUS "${count} imports from the host's libraries, as expected")
