# Warnings for the project's own targets only; third-party headers come in as system includes.
function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VANTOREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
