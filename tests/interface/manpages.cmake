# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the man page tests.
#
# MODE=render: every page of PAGES (comma-separated) renders without a word
# on stderr, through groff with every warning on (GROFF) and through man as
# lintian runs it for manpage-has-errors-from-man (MAN). Without either tool
# it prints SKIPPED, which the test reports as skipped.
#
# MODE=commands: every command that VYRMAVS lists in its --help has a
# subsection of PAGE, and every option that its --help, or a command's,
# names stands in PAGE.
cmake_minimum_required(VERSION 3.16)
string(REPLACE "," ";" PAGES "${PAGES}")

if(MODE STREQUAL "render")
    if(NOT GROFF AND NOT MAN)
        message("SKIPPED: neither groff nor man found (install groff-base and man-db)")
        return()
    endif()
    set(failures "")
    foreach(page IN LISTS PAGES)
        set(runs "")
        if(GROFF)
            list(APPEND runs groff)
        else()
            message("SKIPPED for ${page}: groff -ww (groff not found)")
        endif()
        if(MAN)
            list(APPEND runs man)
        else()
            message("SKIPPED for ${page}: lintian's man check (man not found)")
        endif()
        foreach(run IN LISTS runs)
            if(run STREQUAL "groff")
                execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${page}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
                # -z writes nothing; that it read the page shows in the rc.
                set(out "ran")
            else()
                execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ=
                        MANWIDTH=80 ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${page}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
            endif()
            if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR out STREQUAL "")
                list(APPEND failures "${run} on ${page} (exit ${rc}):\n${err}")
            else()
                message("${run}: ${page} renders without warnings")
            endif()
        endforeach()
    endforeach()
    if(failures)
        string(REPLACE ";" "\n" failures "${failures}")
        message(FATAL_ERROR "${failures}")
    endif()
    return()
endif()

if(NOT MODE STREQUAL "commands")
    message(FATAL_ERROR "MODE is render or commands, not '${MODE}'")
endif()

# The page as text: no comments, no font or spacing escapes, \- as -.
file(READ ${PAGE} page)
string(REGEX REPLACE "(^|\n)\\.\\\\\"[^\n]*" "" page "${page}")
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" page "${page}")
string(REGEX REPLACE "\\\\[&%]" "" page "${page}")

function(help_of out)
    execute_process(COMMAND ${VYRMAVS} ${ARGN} --help RESULT_VARIABLE rc
        OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "vyrmavs ${ARGN} --help: exit ${rc}\n${err}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The options a help text names: --long ones, and -x where it stands alone.
function(options_of out text)
    string(REGEX MATCHALL "--[a-z][a-z0-9-]*" long "${text}")
    string(REGEX MATCHALL "(^|[ ,[|])-[a-z]([ ,]|\n|$)" short "${text}")
    set(options ${long})
    foreach(s IN LISTS short)
        string(REGEX MATCH "-[a-z]" s "${s}")
        list(APPEND options ${s})
    endforeach()
    list(REMOVE_DUPLICATES options)
    set(${out} ${options} PARENT_SCOPE)
endfunction()

help_of(main)
string(REGEX MATCH "\ncommands:\n(( +[^\n]+\n)+)" listing "${main}")
set(listing "${CMAKE_MATCH_1}")
string(REPLACE "\n" ";" lines "${listing}")
set(commands "")
foreach(line IN LISTS lines)
    if(line MATCHES "^ +([a-z][a-z0-9-]*)")
        list(APPEND commands ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT commands)
    message(FATAL_ERROR "no commands in vyrmavs --help:\n${main}")
endif()

set(missing "")
options_of(options "${main}")
foreach(command IN LISTS commands)
    if(NOT page MATCHES "\n\\.SS ${command}\n")
        list(APPEND missing "command ${command} (no .SS ${command})")
    endif()
    help_of(text ${command})
    options_of(more "${text}")
    list(APPEND options ${more})
endforeach()
list(REMOVE_DUPLICATES options)
foreach(option IN LISTS options)
    if(NOT page MATCHES "(^|[^a-z0-9-])${option}([^a-z0-9-]|$)")
        list(APPEND missing "option ${option}")
    endif()
endforeach()
list(LENGTH commands command_count)
list(LENGTH options option_count)
if(missing)
    string(REPLACE ";" "\n  " missing "${missing}")
    message(FATAL_ERROR "${PAGE} lacks what vyrmavs --help names:\n  ${missing}")
endif()
message("${PAGE}: all ${command_count} commands and ${option_count} options of --help")
