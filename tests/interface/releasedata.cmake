# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the release_data test: the upstream address (URL) and
# contact (CONTACT) that CMakeLists.txt sets are the ones .reuse/dep5, the
# pkg-config file (PC_FILE) and the man pages (PAGES) give, and CHANGELOG.md
# has a section for the release VERSION, so that a release cannot name two
# addresses or go out without its changes.
cmake_minimum_required(VERSION 3.16)
string(REPLACE "," ";" PAGES "${PAGES}")
set(failures "")

function(expect_line file line)
    file(STRINGS ${file} lines)
    if(NOT line IN_LIST lines)
        set(failures "${failures}\n${file}: no line \"${line}\"" PARENT_SCOPE)
    endif()
endfunction()

expect_line(${SOURCE_DIR}/.reuse/dep5 "Source: ${URL}")
expect_line(${SOURCE_DIR}/.reuse/dep5 "Upstream-Contact: ${CONTACT}")
expect_line(${PC_FILE} "URL: ${URL}")
foreach(page IN LISTS PAGES)
    expect_line(${page} ".UR ${URL}")
endforeach()
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md sections REGEX "^## ")
string(REGEX REPLACE "\\." "\\\\." version "${VERSION}")
if(NOT sections MATCHES "(^|;)## \\[${version}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9](;|$)")
    set(failures "${failures}\nCHANGELOG.md: no section \"## [${VERSION}] - YYYY-MM-DD\"")
endif()
if(failures)
    message(FATAL_ERROR "release data disagree:${failures}")
endif()
message("upstream ${URL}, ${CONTACT}: in dep5, ${PC_FILE} and the man pages; "
        "CHANGELOG.md has ${VERSION}")
