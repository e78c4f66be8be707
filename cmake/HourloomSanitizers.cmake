# Memory and undefined-behaviour checking for every target of the tree. Undefined behaviour is
# fatal, so a test that triggers it fails instead of printing a warning and passing.
set(HOURLOOM_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
                             -fno-sanitize-recover=all
                             -fno-omit-frame-pointer)
add_compile_options(${HOURLOOM_SANITIZER_FLAGS})
add_link_options(-fsanitize=address,undefined,float-cast-overflow)
