# Compiler flags shared by every target of the project.
#
# The sound is specified to the last bit, so the compiler may not reassociate, contract into
# fused multiply-adds or flush anything: no fast-math, contraction off.
function(tavrenix_set_flags target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:precise)
        if(TAVRENIX_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
        return()
    endif()
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
        -Wnon-virtual-dtor -Woverloaded-virtual
        -ffp-contract=off -fno-fast-math)
    if(TAVRENIX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(TAVRENIX_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=${TAVRENIX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_link_options(${target} PRIVATE -fsanitize=${TAVRENIX_SANITIZE})
    endif()
endfunction()
