# One switch puts every target of the tree under ASan+UBSan, plug-ins included,
# so that a fault inside a test plug-in is reported like one in the framework.
if(VANTOREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer for the tests whose threads meet: patching under running callers, the
# preferences used from plug-in threads. It cannot be combined with the switch above.
if(VANTOREL_TSAN)
  if(VANTOREL_SANITIZE)
    message(FATAL_ERROR "VANTOREL_TSAN and VANTOREL_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VANTOREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTOREL_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
