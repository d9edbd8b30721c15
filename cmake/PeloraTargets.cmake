# Helpers that give every deliverable, test, fuzzer and benchmark the same shape.

set(PELORA_NOTE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/package_note.S.in)

# pelora_stamp_version(<target> NAME <name> VERSION <a.b.c.d>)
# Adds the freedesktop package-metadata note (section .note.package, owner
# "FDO", type 0xcafe1a7e) that the file-version readers look for first.
function(pelora_stamp_version target)
  cmake_parse_arguments(ARG "" "NAME;VERSION" "" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target})
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  set(PACKAGE_NAME ${ARG_NAME})
  set(PACKAGE_VERSION ${ARG_VERSION})
  set(note_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_package_note.S)
  configure_file(${PELORA_NOTE_TEMPLATE} ${note_file} @ONLY)
  target_sources(${target} PRIVATE ${note_file})
endfunction()

# pelora_add_shared_library(<target> VERSION_SCRIPT <file> [VERSION <a.b.c.d>] SOURCES ...)
# A deliverable library: hidden symbols, exports named by its version script,
# no SONAME suffix (callers load it by its plain file name), version note.
function(pelora_add_shared_library target)
  cmake_parse_arguments(ARG "" "VERSION_SCRIPT;VERSION" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  if(ARG_VERSION_SCRIPT)
    get_filename_component(script ${ARG_VERSION_SCRIPT} ABSOLUTE)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
  if(NOT PELORA_SANITIZE AND NOT PELORA_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
  pelora_stamp_version(${target} NAME ${target} VERSION ${ARG_VERSION})
endfunction()

# pelora_add_test(<target> SOURCES ... [LIBS ...] [ENV ...])
# A GoogleTest program registered with CTest. Tests run from their own build
# folder with the deliverables' folder known through PELORA_BIN_DIR.
function(pelora_add_test target)
  if(NOT PELORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    PELORA_BIN_DIR="${PELORA_BIN_DIR}"
    PELORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PELORA_SHARED_DIR="${PELORA_SHARED_DIR}")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORA_BIN_DIR=${PELORA_BIN_DIR};${ARG_ENV}")
endfunction()

# pelora_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS <dir>])
# One libFuzzer target per parser. In a fuzz build it links libFuzzer; in every
# other build it links a replay driver, and CTest replays the corpus folder
# (seeds plus every input that once failed) under the sanitizers.
function(pelora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(PELORA_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${target} PRIVATE pelora_fuzz_replay)
  endif()
  if(ARG_CORPUS)
    get_filename_component(corpus ${ARG_CORPUS} ABSOLUTE)
    # scripts/fuzz-smoke.sh starts each fuzzer from the corpus named here.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${target}.corpus ${corpus})
  endif()
  if(ARG_CORPUS AND PELORA_TESTS)
    if(PELORA_FUZZ)
      add_test(NAME ${target} COMMAND ${target} -runs=0 ${corpus})
    else()
      add_test(NAME ${target} COMMAND ${target} ${corpus})
    endif()
  endif()
endfunction()

# pelora_add_benchmark(<target> SOURCES ... [LIBS ...])
function(pelora_add_benchmark target)
  if(NOT PELORA_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# pelora_add_sanitizer_defaults()
# Gives every executable defined so far, in this folder and below, the
# sanitizer runtime's defaults (platform/sanitizer), so a sanitizer build's
# programs behave the same whoever starts them. Called once, after every
# folder is added.
function(pelora_add_sanitizer_defaults)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:pelora_sanitizer_defaults>)
      endif()
    endforeach()
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
endfunction()
