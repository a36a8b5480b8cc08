# Project-wide flags for our own targets. Never -ffast-math: it makes
# std::isfinite always true and removes the NaN handling. No FMA contraction,
# so float arithmetic is evaluated as written on every compiler.
function(vesperin_set_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
endfunction()

add_compile_options(-ffp-contract=off)

if(VESPERIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
