# Sanitizer builds used by CI: "address,undefined" or "thread". CI builds the
# first with clang, whose checks of float-to-int conversions hold at every
# optimisation level (GCC's miss some at -O2).
if(ZK_SANITIZE)
  set(_zk_san_flags -fsanitize=${ZK_SANITIZE} -fno-omit-frame-pointer -g)
  if(ZK_SANITIZE MATCHES "undefined")
    # Any undefined-behaviour report must fail the run, not just print.
    list(APPEND _zk_san_flags -fno-sanitize-recover=undefined)
    # "undefined" leaves out float-to-int conversions that do not fit.
    list(APPEND _zk_san_flags -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND ZK_SANITIZE MATCHES "undefined|address")
    # Code outside the project whose reports are known and harmless.
    list(APPEND _zk_san_flags -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/.ci/ubsan-ignore.txt)
  endif()
  add_compile_options(${_zk_san_flags})
  add_link_options(-fsanitize=${ZK_SANITIZE})
  if(ZK_SANITIZE MATCHES "undefined")
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
  message(STATUS "Sanitizers: ${ZK_SANITIZE}")
endif()
