# Our own code builds without warnings; JUCE's headers come in as system headers.
function(quorvelium_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
endfunction()
