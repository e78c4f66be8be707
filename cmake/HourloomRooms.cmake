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
# Below every room, and never including one: the libraries and the day-view control.
set(HOURLOOM_BELOW_ROOMS digest resources platform data_access day_control)

# The object library of a room: hourloom_<room> for a core room, hourloom_<folder>_<room> for the
# others.
function(hourloom_room_library out room)
    string(REPLACE "/" "_" name "${room}")
    string(REGEX REPLACE "^core_" "" name "${name}")
    set(${out} hourloom_${name} PARENT_SCOPE)
endfunction()
