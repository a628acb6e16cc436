# sumwick_add_test(NAME LABELS <labels> SOURCES <files> LIBS <targets> [ENV <VAR=value>...])
# One QtTest executable per call, registered with CTest. Every test runs on the
# offscreen platform unless it asks for something else through ENV.
function(sumwick_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env QT_QPA_PLATFORM=offscreen ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${env}")
endfunction()

# What the web engine needs in tests: root has no sandbox, and there is no GPU.
set(SUMWICK_WEBENGINE_TEST_ENV
    QTWEBENGINE_DISABLE_SANDBOX=1
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox")
