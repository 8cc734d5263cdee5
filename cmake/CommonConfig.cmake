# Every target links quorlin_common: standard, warnings, strict Qt string macros.
add_library(quorlin_common INTERFACE)
target_compile_features(quorlin_common INTERFACE cxx_std_20)
target_compile_options(quorlin_common INTERFACE -Wall -Wextra)
target_compile_definitions(quorlin_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH)
if(QUORLIN_WERROR)
  target_compile_options(quorlin_common INTERFACE -Werror)
endif()
if(QUORLIN_SANITIZE)
  target_compile_options(quorlin_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorlin_common INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(quorlin_common INTERFACE _GLIBCXX_ASSERTIONS)
endif()
if(QUORLIN_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets add the fuzzer's
  # main. Qt is not built with these checks, so calls through its function
  # pointers and its type information are not checked.
  target_compile_options(quorlin_common INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function,vptr
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorlin_common INTERFACE -fsanitize=address,undefined)
endif()

# A sanitized program that finds an error exits with this code (see the
# exitcode= in the tests' ASAN_OPTIONS and UBSAN_OPTIONS): the programs' own
# refusals use 1 and 2.
set(QUORLIN_SANITIZER_EXIT_CODE 86)
# A test program that skipped cases and failed none exits with this code,
# which CTest counts as a skip.
set(QUORLIN_TEST_SKIP_EXIT_CODE 77)

# The environment of every test: offscreen windows, and the sanitizers' own
# exit code, so that a report never passes for a refusal (exit 1 or 2).
set(QUORLIN_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=0:exitcode=${QUORLIN_SANITIZER_EXIT_CODE}"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=${QUORLIN_SANITIZER_EXIT_CODE}")
