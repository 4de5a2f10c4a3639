# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Where the pattern files and makeidx are installed, before the library is
# configured: it falls back to these folders (compiled in as absolute paths,
# src/core/vyrminstalldirs.cpp) when the host's bundle has none.
#
# The library looks for its patterns in <application dir>/../Resources/AVSScripts/Pattern/
# and for makeidx beside the program, the places of the host's bundle; the
# bundle layout puts them there. The fhs layout suits a Linux distribution
# and is the default for the prefix /usr, where a Resources/ folder has no
# place: the files lie under share/ and libexec/ in folders named after the
# soname's number, so that the library package of the next soname installs
# beside this one; the library and the installed vyrmavs find them there.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(_vyrm_default_layout "fhs")
else()
    set(_vyrm_default_layout "bundle")
endif()
set(VYRM_INSTALL_LAYOUT "${_vyrm_default_layout}" CACHE STRING
    "Install layout: bundle or fhs (default: fhs for the prefix /usr, else bundle)")
set_property(CACHE VYRM_INSTALL_LAYOUT PROPERTY STRINGS bundle fhs)
set(VYRM_INSTALL_NAME "vyrmavsscript${PROJECT_VERSION_MAJOR}")
if(VYRM_INSTALL_LAYOUT STREQUAL "bundle")
    set(_vyrm_layout_patterndir "Resources/AVSScripts/Pattern")
    set(_vyrm_layout_tooldir "${CMAKE_INSTALL_BINDIR}")
elseif(VYRM_INSTALL_LAYOUT STREQUAL "fhs")
    set(_vyrm_layout_patterndir "${CMAKE_INSTALL_DATADIR}/${VYRM_INSTALL_NAME}/Pattern")
    set(_vyrm_layout_tooldir "${CMAKE_INSTALL_LIBEXECDIR}/${VYRM_INSTALL_NAME}")
else()
    message(FATAL_ERROR "VYRM_INSTALL_LAYOUT is bundle or fhs, not '${VYRM_INSTALL_LAYOUT}'")
endif()
set(VYRM_INSTALL_PATTERNDIR "" CACHE STRING
    "Pattern files, relative to the prefix (empty: the layout's place)")
set(VYRM_INSTALL_TOOLDIR "" CACHE STRING
    "Folder of makeidx, relative to the prefix (empty: the layout's place)")
foreach(_vyrm_dir PATTERNDIR TOOLDIR)
    string(TOLOWER "${_vyrm_dir}" _vyrm_name)
    if(VYRM_INSTALL_${_vyrm_dir} STREQUAL "")
        set(VYRM_INSTALL_${_vyrm_dir} "${_vyrm_layout_${_vyrm_name}}")
    endif()
    get_filename_component(_vyrm_full_${_vyrm_name} "${VYRM_INSTALL_${_vyrm_dir}}" ABSOLUTE
        BASE_DIR "${CMAKE_INSTALL_PREFIX}")
endforeach()
# The absolute places the library falls back to.
set(VYRM_INSTALL_FULL_PATTERNDIR "${_vyrm_full_patterndir}")
set(VYRM_INSTALL_FULL_MAKEIDX "${_vyrm_full_tooldir}/makeidx")
foreach(_vyrm_place IN ITEMS "${VYRM_INSTALL_FULL_PATTERNDIR}" "${VYRM_INSTALL_FULL_MAKEIDX}")
    if(_vyrm_place MATCHES "[\"\\\\]")
        message(FATAL_ERROR "The install place ${_vyrm_place} holds a quote or a backslash, "
                            "which cannot be compiled in")
    endif()
endforeach()
