# Warnings for our own code only; GCC 12 raises spurious -Wrestrict inside libstdc++.
add_library(portal_warnings INTERFACE)
target_compile_options(portal_warnings INTERFACE -Wall -Wextra -Werror
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  # Delegate interfaces share callback names across their kinds on purpose (alert and action sheet).
  $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
# GCC 12 reports false maybe-uninitialized warnings in instrumented code (std::regex, std::variant).
if(PORTAL_SANITIZE)
  target_compile_options(portal_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

# Collects the sources below the given folders; a library with none yet gets an empty unit.
# Files named main.cpp are entry points and never part of a library.
function(portal_sources out)
  set(files "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
  if(NOT files)
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${out}_empty.cpp")
    file(WRITE "${empty}" "// no sources yet\n")
    set(files "${empty}")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# In the sanitizer build, gives a program the committed leak suppressions (see SanitizerDefaults.cpp).
function(portal_sanitizer_defaults target)
  if(PORTAL_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_DEFINITIONS
        "PORTAL_LSAN_SUPPRESSIONS=\"${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt\"")
  endif()
endfunction()
