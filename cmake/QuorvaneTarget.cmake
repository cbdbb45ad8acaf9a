# SPDX-License-Identifier: GPL-3.0-or-later
# Per-target settings shared by every library, executable and test of the project.

include(CheckCXXCompilerFlag)
# Control-flow protection (Intel CET) and stack-clash probes, which Debian's hardening-check asks
# for; the first exists on x86 only.
check_cxx_compiler_flag(-fcf-protection QUORVANE_HAVE_CF_PROTECTION)
check_cxx_compiler_flag(-fstack-clash-protection QUORVANE_HAVE_STACK_CLASH_PROTECTION)

function(quorvane_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(QUORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(NOT QUORVANE_SANITIZE)
    # Debian's hardening (dpkg-buildflags with hardening=+all): checked buffer functions, a
    # stack protector, format strings checked, a read-only relocation table bound at start; the
    # compiler makes position-independent executables already.
    target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat
                                             -Werror=format-security)
    if(QUORVANE_HAVE_CF_PROTECTION)
      target_compile_options(${target} PRIVATE -fcf-protection)
    endif()
    if(QUORVANE_HAVE_STACK_CLASH_PROTECTION)
      target_compile_options(${target} PRIVATE -fstack-clash-protection)
    endif()
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endif()
  if(QUORVANE_SANITIZE)
    list(JOIN QUORVANE_SANITIZE "," sanitizers)
    target_compile_options(${target} PRIVATE -fsanitize=${sanitizers} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
  endif()
  get_target_property(type ${target} TYPE)
  if(TARGET Qt6::Core)
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(libs MATCHES "Qt6::")
      target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII
                                                   QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
    endif()
  endif()
endfunction()

# quorvane_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [TIMEOUT <s>] [LABELS <l...>])
# GUI tests get a QApplication from gui_test_main.cpp and run on the offscreen platform.
function(quorvane_add_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui_test_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  quorvane_target_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "SDL_AUDIODRIVER=dummy" "QT_QPA_PLATFORM=offscreen")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT}
                                          LABELS "${ARG_LABELS}")
endfunction()
