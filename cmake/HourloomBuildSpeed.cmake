# What keeps a clean build fast.

# Unity builds, for test suites: a suite's sources compiled in batches of eight per compiler run,
# so the Qt and test framework headers they share are parsed once per batch instead of once per
# source. Names at file scope (anonymous namespaces included) must therefore be unique across a
# suite. Program code is compiled source by source, so that no file's declarations can change
# what another file means.
function(hourloom_unity_build target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Test code runs briefly and mostly waits on the code it tests, which keeps the build's own
# optimisation; compiling the many expanded test macros with optimisation costs most of a clean
# build's time, so test sources compile without it.
function(hourloom_test_optimisation target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0>)
endfunction()

# Each class's meta-object code is included at the end of its own source
# (`#include "moc_<name>.cpp"`), where the headers it needs are already read, instead of in a
# file of every library's meta-object code that reads them all again.

# Links with LLD where the compiler can use it (Debian package lld, which make deps installs):
# the test and benchmark programs, each linking the program's body with its debug information,
# and every room linked alone for the link check, link several times faster than with the GNU
# linker. Undefined symbols are refused the same way.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" HOURLOOM_LINKER_LLD)
if(HOURLOOM_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
endif()
