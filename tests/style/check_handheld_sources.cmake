# Fails when a source of a room reads HOURLOOM_HANDHELD (by name, or through
# "resources/command_ids.h", whose ids differ by build) and its room's CMakeLists.txt lists it
# neither in hourloom_handheld_sources nor in hourloom_desktop_only_sources, so the handheld
# program would run it with the desktop's ids; and when a listed source does not read it.
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)
include(${SOURCE_DIR}/cmake/HourloomRooms.cmake)

set(failures "")
foreach(room IN LISTS HOURLOOM_ROOMS)
    file(READ ${SOURCE_DIR}/${room}/CMakeLists.txt lists)
    set(listed)
    foreach(kind handheld desktop_only)
        if(lists MATCHES "hourloom_${kind}_sources\\([a-z_]+([^)]*)\\)")
            string(REGEX MATCHALL "[a-z_0-9]+\\.cpp" sources "${CMAKE_MATCH_1}")
            list(APPEND listed ${sources})
        endif()
    endforeach()
    file(GLOB sources RELATIVE ${SOURCE_DIR}/${room} ${SOURCE_DIR}/${room}/*.cpp)
    foreach(source IN LISTS sources)
        file(READ ${SOURCE_DIR}/${room}/${source} text)
        set(reads FALSE)
        if(text MATCHES "HOURLOOM_HANDHELD|#include \"resources/command_ids.h\"")
            set(reads TRUE)
        endif()
        if(reads AND NOT source IN_LIST listed)
            string(APPEND failures
                   "${room}/${source}: reads HOURLOOM_HANDHELD but is neither a handheld nor a desktop-only source\n")
        elseif(NOT reads AND source IN_LIST listed)
            string(APPEND failures
                   "${room}/${source}: listed for the handheld build but does not read HOURLOOM_HANDHELD\n")
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
