# Warning flags every project target compiles with.
function(hourloom_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual)
    if(HOURLOOM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
