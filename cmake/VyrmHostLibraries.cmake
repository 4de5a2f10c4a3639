# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# VYRM_HOST_LIBRARIES: the library built against the host's own effect-data
# and foundation libraries in place of the stand-ins in host/. Each comes as
# an imported target of the host's build (VYRM_HOST_EFFECTDATA_TARGET,
# VYRM_HOST_FC_TARGET), or else as a library and its header folder found on
# the system (VYRM_HOST_EFFECTDATA_LIBRARY and _INCLUDE_DIR, VYRM_HOST_FC_...).
# The targets vyreffectdata and vyrfc then only name them: they install no
# file, and the CMake package hands the host's libraries on to a consumer.
# The command-line tool, the tests and the benchmarks build their models
# through the stand-ins, so they are not built.
foreach(_vyrm_option VYRM_BUILD_TESTS VYRM_BUILD_BENCH VYRM_BUILD_FUZZERS)
    if(${_vyrm_option})
        message(FATAL_ERROR "VYRM_HOST_LIBRARIES builds the library alone; ${_vyrm_option} needs "
                            "the stand-ins (-D${_vyrm_option}=OFF)")
    endif()
endforeach()

# vyrm_host_library(TARGET KEY LIBRARY_NAMES HEADER): TARGET stands for the
# host's library KEY.
function(vyrm_host_library target key names header)
    set(VYRM_HOST_${key}_TARGET "" CACHE STRING "Imported target of the host's ${target} library")
    add_library(${target} INTERFACE)
    if(VYRM_HOST_${key}_TARGET)
        if(NOT TARGET ${VYRM_HOST_${key}_TARGET})
            message(FATAL_ERROR "VYRM_HOST_${key}_TARGET names ${VYRM_HOST_${key}_TARGET}, "
                                "which is no target here")
        endif()
        target_link_libraries(${target} INTERFACE ${VYRM_HOST_${key}_TARGET})
        return()
    endif()
    find_library(VYRM_HOST_${key}_LIBRARY NAMES ${names} DOC "The host's ${target} library")
    find_path(VYRM_HOST_${key}_INCLUDE_DIR ${header} PATH_SUFFIXES ${names}
              DOC "Folder of the host's ${header}")
    if(NOT VYRM_HOST_${key}_LIBRARY OR NOT VYRM_HOST_${key}_INCLUDE_DIR)
        message(FATAL_ERROR "VYRM_HOST_LIBRARIES: no ${target} library (${names}) with ${header}; "
                            "set VYRM_HOST_${key}_TARGET, or VYRM_HOST_${key}_LIBRARY and "
                            "VYRM_HOST_${key}_INCLUDE_DIR")
    endif()
    target_link_libraries(${target} INTERFACE ${VYRM_HOST_${key}_LIBRARY}
                          Qt${QT_MAJOR_VERSION}::Core Qt${QT_MAJOR_VERSION}::Gui)
    target_include_directories(${target} SYSTEM INTERFACE ${VYRM_HOST_${key}_INCLUDE_DIR})
    message(STATUS "The host's ${target}: ${VYRM_HOST_${key}_LIBRARY}")
endfunction()
vyrm_host_library(vyreffectdata EFFECTDATA "vyrmeffectdata;vyreffectdata" vyreffectmodel.h)
vyrm_host_library(vyrfc FC vyrfc vyrpref.h)
set(VYR_EFFECTDATA_PUBLIC_HEADERS "")
set(VYRFC_PUBLIC_HEADERS "")
