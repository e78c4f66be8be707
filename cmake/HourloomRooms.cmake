# The rooms of the program's code, from the bottom up. Each room is a folder that builds its own
# object library; a room uses only the rooms before it in this list, which the style test
# `style.rooms` checks in every include, and the build links each room alone to prove that its
# link line names all it uses and that no two rooms use each other (see CMakeLists.txt). The
# folders named in HOURLOOM_ROOM_FOLDERS hold rooms and nothing else.
set(HOURLOOM_ROOM_FOLDERS core entry reporting exchange shell)
set(HOURLOOM_ROOMS
    core/values core/widgets core/records core/config core/pulldowns core/document
    entry/shared entry/time entry/expense entry/search entry/pulldowns entry/templates
    reporting/printing reporting/html reporting/charts reporting/advanced reporting/options
    exchange/backup exchange/csv exchange/accounting exchange/sync
    shell/base shell/record_list shell/context_tree shell/panes shell/frame shell/options
    shell/commands shell/app
)
# Below every room, and never including one: the libraries, the day-view control and the
# device installation.
set(HOURLOOM_BELOW_ROOMS digest resources platform data_access day_control install)

# The object library of a room: hourloom_<room> for a core room, hourloom_<folder>_<room> for the
# others.
function(hourloom_room_library out room)
    string(REPLACE "/" "_" name "${room}")
    string(REGEX REPLACE "^core_" "" name "${name}")
    set(${out} hourloom_${name} PARENT_SCOPE)
endfunction()

# The sources of a room that read HOURLOOM_HANDHELD: the handheld program compiles them a second
# time with it, and takes every other object of the room as the desktop program's build made it.
function(hourloom_handheld_sources library)
    set_property(TARGET ${library} PROPERTY HOURLOOM_HANDHELD_SOURCES ${ARGN})
endfunction()

# The sources of a room that read HOURLOOM_HANDHELD only through the command ids, for what only
# the desktop program does (its tray, keys, accounting exports, application object): compiled
# once, with the desktop's ids. The handheld program links them but never runs them.
function(hourloom_desktop_only_sources library)
    set_property(TARGET ${library} PROPERTY HOURLOOM_DESKTOP_ONLY_SOURCES ${ARGN})
endfunction()

# Makes `out` the handheld program's body: a static library of every room's objects, with each
# room's HOURLOOM_HANDHELD_SOURCES replaced by their handheld build. The rooms' usage
# requirements (include folders, the libraries they link) pass on to whoever links it.
function(hourloom_handheld_body out)
    add_library(hourloom_rooms_usage INTERFACE)
    target_link_libraries(hourloom_rooms_usage INTERFACE ${hourloom_object_libraries})
    set(objects)
    foreach(library IN LISTS hourloom_object_libraries)
        get_target_property(variant ${library} HOURLOOM_HANDHELD_SOURCES)
        if(NOT variant)
            list(APPEND objects $<TARGET_OBJECTS:${library}>)
            continue()
        endif()
        list(TRANSFORM variant REPLACE "\\.cpp$" "" OUTPUT_VARIABLE names)
        list(JOIN names "|" alternatives)
        list(APPEND objects
             "$<FILTER:$<TARGET_OBJECTS:${library}>,EXCLUDE,/(${alternatives})\\.cpp\\.o$>")
        get_target_property(folder ${library} SOURCE_DIR)
        list(TRANSFORM variant PREPEND ${folder}/ OUTPUT_VARIABLE paths)
        add_library(${library}_handheld OBJECT ${paths})
        target_compile_definitions(${library}_handheld PRIVATE HOURLOOM_HANDHELD)
        target_include_directories(${library}_handheld PRIVATE ${PROJECT_SOURCE_DIR})
        get_target_property(uses ${library} LINK_LIBRARIES)
        target_link_libraries(${library}_handheld PRIVATE ${uses})
        hourloom_warnings(${library}_handheld)
        list(APPEND objects $<TARGET_OBJECTS:${library}_handheld>)
    endforeach()
    add_library(${out} STATIC ${objects})
    target_link_libraries(${out} PUBLIC hourloom_rooms_usage)
endfunction()
