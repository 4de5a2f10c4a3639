# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The AviSynth+ core as a peer for the render test and benchmark: scripts
# are evaluated in the interpreter the host renders with. It is no part of
# the project and not on a user's machine; without it those checks report
# themselves skipped. VYRM_REQUIRE_AVISYNTH (CI sets it) makes a missing
# core an error, so a skipped render check cannot pass for one that ran.
set(VYRM_AVISYNTH_DIR "${PROJECT_SOURCE_DIR}/../shared/avisynth" CACHE PATH
    "AviSynth+ core (include/avisynth_c.h, lib/libavisynth.so*) for the render test and benchmark")
option(VYRM_REQUIRE_AVISYNTH "Fail configuration when the AviSynth+ core is missing" OFF)
if("$ENV{VYRM_REQUIRE_AVISYNTH}")
    set(VYRM_REQUIRE_AVISYNTH ON)
endif()

set(VYRM_AVISYNTH_FOUND OFF)
set(VYRM_AVISYNTH_LIBRARY "")
if(EXISTS "${VYRM_AVISYNTH_DIR}/include/avisynth_c.h")
    # The library itself, not the links beside it: a copied folder may hold
    # them as small text files naming their target.
    file(GLOB candidates "${VYRM_AVISYNTH_DIR}/lib/libavisynth.so*")
    list(SORT candidates)
    foreach(candidate IN LISTS candidates)
        file(SIZE "${candidate}" size)
        if(size GREATER 65536)
            set(VYRM_AVISYNTH_LIBRARY "${candidate}")
        endif()
    endforeach()
endif()

if(VYRM_AVISYNTH_LIBRARY)
    set(VYRM_AVISYNTH_FOUND ON)
    # The name the library asks to be loaded by, beside our programs, so the
    # loader finds it whatever the folder holds in place of links.
    set(VYRM_AVISYNTH_LINK_DIR ${CMAKE_BINARY_DIR}/avisynth)
    file(MAKE_DIRECTORY ${VYRM_AVISYNTH_LINK_DIR})
    foreach(name libavisynth.so libavisynth.so.12)
        file(CREATE_LINK "${VYRM_AVISYNTH_LIBRARY}" ${VYRM_AVISYNTH_LINK_DIR}/${name} SYMBOLIC)
    endforeach()
    add_library(vyrm_avisynth INTERFACE)
    target_include_directories(vyrm_avisynth SYSTEM INTERFACE "${VYRM_AVISYNTH_DIR}/include")
    target_link_libraries(vyrm_avisynth INTERFACE ${VYRM_AVISYNTH_LINK_DIR}/libavisynth.so)
    target_link_options(vyrm_avisynth INTERFACE "LINKER:-rpath,${VYRM_AVISYNTH_LINK_DIR}")

    # Stand-ins for the host's source plug-ins, and a pattern folder whose
    # standard header loads them (the project's patterns otherwise).
    add_library(vyrmrenderplugin MODULE ${PROJECT_SOURCE_DIR}/tests/render/vyrmrenderplugin.c)
    target_link_libraries(vyrmrenderplugin PRIVATE vyrm_avisynth m)
    # The core finds the entry point by name.
    set_target_properties(vyrmrenderplugin PROPERTIES AUTOMOC OFF C_VISIBILITY_PRESET default
                          LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/render)
    set(VYRM_RENDER_PATTERN_DIR ${CMAKE_BINARY_DIR}/render/Pattern)
    file(READ ${PROJECT_SOURCE_DIR}/tests/render/StandardHeader.pat.in header)
    string(REPLACE "@VYRM_RENDER_PLUGIN@" "$<TARGET_FILE:vyrmrenderplugin>" header "${header}")
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/render/StandardHeader.pat CONTENT "${header}")
    file(GLOB patterns CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/Pattern/*.pat)
    add_custom_target(renderpatterns ALL
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VYRM_RENDER_PATTERN_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${patterns} ${VYRM_RENDER_PATTERN_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/render/StandardHeader.pat
                ${VYRM_RENDER_PATTERN_DIR}/StandardHeader.pat
        DEPENDS ${patterns} ${PROJECT_SOURCE_DIR}/tests/render/StandardHeader.pat.in
        COMMENT "Pattern folder of the render test")
    add_dependencies(renderpatterns vyrmrenderplugin)
    message(STATUS "AviSynth+ core: ${VYRM_AVISYNTH_LIBRARY} (render test and benchmark built)")
elseif(VYRM_REQUIRE_AVISYNTH)
    message(FATAL_ERROR "VYRM_REQUIRE_AVISYNTH is set but no AviSynth+ core is in "
                        "VYRM_AVISYNTH_DIR (${VYRM_AVISYNTH_DIR})")
else()
    message(STATUS "AviSynth+ core not found in ${VYRM_AVISYNTH_DIR}: the render test is "
                   "skipped and the render benchmark not built (set VYRM_AVISYNTH_DIR)")
endif()
