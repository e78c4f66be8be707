# The libFuzzer build (make fuzz, with clang): every target the fuzz programs use is compiled with
# the fuzzer's coverage and with AddressSanitizer and UndefinedBehaviorSanitizer, and undefined
# behaviour ends the run like a crash. The sanitizer and fuzzer runtimes are linked into each
# program only, which gives them to its shared libraries, so those are linked without the check
# for undefined symbols.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HOURLOOM_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
string(REPLACE "-Wl,--no-undefined" "" CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS}")
string(REPLACE "-Wl,--no-undefined" "" CMAKE_MODULE_LINKER_FLAGS "${CMAKE_MODULE_LINKER_FLAGS}")
