# Fails when a folder of rooms holds anything but its rooms, when a file of a room includes a
# header of a room after it in the order of cmake/HourloomRooms.cmake (or of a room folder
# outside any room), and when a library below the rooms includes a room. Includes are read from
# C++ sources and headers and from the custom widgets of Qt Designer forms.
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)
include(${SOURCE_DIR}/cmake/HourloomRooms.cmake)

set(failures "")

foreach(folder IN LISTS HOURLOOM_ROOM_FOLDERS)
    file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*)
    foreach(entry IN LISTS entries)
        if(NOT IS_DIRECTORY ${SOURCE_DIR}/${entry} OR NOT entry IN_LIST HOURLOOM_ROOMS)
            string(APPEND failures "${entry}: ${folder}/ holds only its rooms\n")
        endif()
    endforeach()
endforeach()

# The includes of `file` that name a header of another folder: "top/second/...".
function(included_paths out file)
    file(STRINGS ${file} lines REGEX "^#include \"|<header>")
    set(paths)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#include \"([^\"]+)\"")
            list(APPEND paths "${CMAKE_MATCH_1}")
        elseif(line MATCHES "<header>([^<]+)</header>")
            list(APPEND paths "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Why an include of `path` from a file of the room at `rank` (-1: below every room) is wrong; empty
# when it is right.
function(include_fault out path rank)
    set(fault "")
    string(REGEX MATCH "^([a-z_]+)/([a-z_]+)/" prefix "${path}")
    set(room "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
    if(path MATCHES "^([a-z_]+)/" AND CMAKE_MATCH_1 IN_LIST HOURLOOM_ROOM_FOLDERS)
        list(FIND HOURLOOM_ROOMS "${room}" used)
        if(prefix STREQUAL "" OR used EQUAL -1)
            set(fault "names no room")
        elseif(rank EQUAL -1)
            set(fault "reaches into the room ${room}")
        elseif(used GREATER rank)
            set(fault "reaches above into ${room}")
        endif()
    endif()
    set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# Adds to `failures` each wrong include of the files below `folder`, seen from the room at `rank`
# (-1: below every room); `where` names that place in the message.
function(check_includes folder rank where)
    file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
                            ${SOURCE_DIR}/${folder}/*.ui)
    foreach(file IN LISTS files)
        included_paths(paths ${file})
        foreach(path IN LISTS paths)
            include_fault(fault "${path}" ${rank})
            if(fault)
                file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
                string(APPEND failures "${shown}: \"${path}\" ${fault} (${where})\n")
            endif()
        endforeach()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(rank 0)
foreach(room IN LISTS HOURLOOM_ROOMS)
    check_includes(${room} ${rank} "room ${room}")
    math(EXPR rank "${rank} + 1")
endforeach()
foreach(folder IN LISTS HOURLOOM_BELOW_ROOMS)
    check_includes(${folder} -1 "below the rooms")
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
