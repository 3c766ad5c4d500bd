# Shared build helpers.

function(quorbel_find_dependencies)
  find_package(PkgConfig REQUIRED)
  find_package(SDL2 REQUIRED)
  # Dialogs on an X server whose windows SDL cannot draw into.
  find_package(X11 REQUIRED)
  find_package(ZLIB REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(PNG REQUIRED)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET GLOBAL minizip)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET GLOBAL vorbisfile)

  # glslang (HLSL front end) and SPIRV-Cross (C++ API, GLSL back end), static,
  # in link order. ENABLE_HLSL unhides the HLSL parts of glslang's headers.
  add_library(quorbel_shader_toolchain INTERFACE)
  target_compile_definitions(quorbel_shader_toolchain INTERFACE ENABLE_HLSL)
  target_include_directories(quorbel_shader_toolchain INTERFACE /usr/include/glslang)
  target_link_libraries(quorbel_shader_toolchain INTERFACE
    SPIRV glslang-default-resource-limits glslang MachineIndependent HLSL OSDependent OGLCompiler
    GenericCodeGen SPIRV-Tools-opt SPIRV-Tools
    spirv-cross-glsl spirv-cross-core pthread)
  # glslang is built without RTTI: the unit that uses its classes must be too
  # (the sanitizer's vptr check would otherwise need their type information).
  set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/direct3d9/hlsl_front_end.cpp
    PROPERTIES COMPILE_OPTIONS -fno-rtti)

  # Dear ImGui: Debian's static library carries the SDL backends.
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
endfunction()

# quorbel_add_library(name [OBJECT] [folder...] [FILES file...] [EXCLUDE file...]):
# a static library (or with OBJECT, an object library) of every .cpp in the
# folders and of the files listed, without the files excluded; paths relative
# to the source root.
function(quorbel_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "OBJECT" "" "FILES;EXCLUDE")
  set(_sources)
  foreach(dir ${ARG_UNPARSED_ARGUMENTS})
    file(GLOB _found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND _sources ${_found})
  endforeach()
  foreach(file ${ARG_FILES})
    list(APPEND _sources ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  if(NOT _sources)
    message(FATAL_ERROR "${name}: no sources")
  endif()
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${_sources})
  else()
    add_library(${name} STATIC ${_sources})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()
