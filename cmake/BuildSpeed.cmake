# Build speed. Nothing here changes what is compiled or with which flags and
# warnings; it only cuts the work: sources compiled in batches (unity build),
# the Qt, standard library and GoogleTest headers parsed once per kind of
# target (precompiled headers), and lld for the many sanitized executables.
# Each switch can be turned off, e.g. to check that every source still
# compiles on its own (-DQUORLIN_UNITY_BUILD=OFF -DQUORLIN_PCH=OFF).

option(QUORLIN_UNITY_BUILD "Compile the sources of each library and program in batches" ON)
set(QUORLIN_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity batch")
# A header precompiled for one target serves the others of its kind only when
# the compiler accepts it with their flags; GCC checks just the macros the
# headers use, clang insists on identical definitions.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_pch_default ON)
else()
  set(_pch_default OFF)
endif()
option(QUORLIN_PCH "Precompile the Qt, standard library and GoogleTest headers" ${_pch_default})
option(QUORLIN_LLD "Link with lld when the compiler can use it" ON)


if(QUORLIN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QUORLIN_HAVE_LLD)
  if(QUORLIN_HAVE_LLD)
    target_link_options(quorlin_common INTERFACE -fuse-ld=lld)
  endif()
endif()

# The headers most sources include, by the Qt modules a layer may use.
set(QUORLIN_PCH_CORE
  <algorithm> <array> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
  <QStringList>)
set(QUORLIN_PCH_GUI ${QUORLIN_PCH_CORE}
  <QColor> <QFont> <QFontMetrics> <QImage> <QPainter> <QTextDocument>)
set(QUORLIN_PCH_WIDGETS ${QUORLIN_PCH_GUI}
  <QCheckBox> <QComboBox> <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit>
  <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(QUORLIN_PCH_TEST ${QUORLIN_PCH_GUI} <gtest/gtest.h>)
# Not <QTest>: Qt6::Test defines QT_TESTCASE_BUILDDIR differently in every
# target, and GCC refuses a precompiled header made with another value (the
# holder links no Qt6::Test, so it has none).
set(QUORLIN_PCH_UITEST ${QUORLIN_PCH_WIDGETS} <gtest/gtest.h>)

# One small target per kind compiles the header once; every target of that
# kind reuses it. The holders link what their kind links, so that the
# precompiled header sees the same flags and macros as its users.
function(_quorlin_pch_holder kind)
  set(_name quorlin_pch_${kind})
  string(TOUPPER ${kind} _upper)
  set(_src ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  file(CONFIGURE OUTPUT ${_src} CONTENT "// holds the precompiled headers of the ${kind} targets\n")
  add_library(${_name} STATIC EXCLUDE_FROM_ALL ${_src})
  set_target_properties(${_name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_link_libraries(${_name} PRIVATE quorlin_common ${ARGN})
  target_precompile_headers(${_name} PRIVATE ${QUORLIN_PCH_${_upper}})
endfunction()

# The libraries and programs defined in `dir` and the folders below it, into
# the variable `out`.
function(_quorlin_targets_below dir out)
  set(_found)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      list(APPEND _found ${_t})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    _quorlin_targets_below(${_d} _below)
    list(APPEND _found ${_below})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Gives every library and program below `dir` (recursively) the precompiled
# headers of `kind`, except those already given some and those that link
# nothing but the common settings (they may not even see Qt's headers).
function(quorlin_precompile_dir dir kind)
  if(NOT QUORLIN_PCH)
    return()
  endif()
  _quorlin_targets_below(${dir} _targets)
  foreach(_t ${_targets})
    get_target_property(_done ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    get_target_property(_libs ${_t} LINK_LIBRARIES)
    if(_libs)
      list(REMOVE_ITEM _libs quorlin_common)
    endif()
    if(NOT _done AND NOT _own AND _libs AND NOT _t MATCHES "^quorlin_pch_")
      target_precompile_headers(${_t} REUSE_FROM quorlin_pch_${kind})
    endif()
  endforeach()
endfunction()

# A target none of whose sources (nor the headers beside them) declares a
# Q_OBJECT, Q_GADGET or Q_NAMESPACE gives moc nothing to do: without AUTOMOC
# it skips the scan and an empty generated source (which would still load the
# precompiled header), and its compiles need not wait for its dependencies.
function(_quorlin_moc_only_where_needed dir)
  _quorlin_targets_below(${dir} _targets)
  foreach(_t ${_targets})
    get_target_property(_automoc ${_t} AUTOMOC)
    get_target_property(_autouic ${_t} AUTOUIC)
    if(NOT _automoc OR _autouic)
      continue()
    endif()
    get_target_property(_sources ${_t} SOURCES)
    get_target_property(_source_dir ${_t} SOURCE_DIR)
    set(_needed FALSE)
    foreach(_s ${_sources})
      if(NOT IS_ABSOLUTE ${_s})
        set(_s ${_source_dir}/${_s})
      endif()
      get_filename_component(_d ${_s} DIRECTORY)
      get_filename_component(_n ${_s} NAME_WLE)
      foreach(_f ${_s} ${_d}/${_n}.h)
        if(EXISTS ${_f} AND NOT IS_DIRECTORY ${_f})
          file(STRINGS ${_f} _hit LIMIT_COUNT 1 REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"")
          if(_hit)
            set(_needed TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(_needed)
        break()
      endif()
    endforeach()
    if(NOT _needed)
      set_target_properties(${_t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

# The libraries and programs below `dir` (recursively) compile their sources
# in batches. Tests are one source per program and gain nothing.
function(_quorlin_unity_dir dir)
  _quorlin_targets_below(${dir} _targets)
  foreach(_t ${_targets})
    set_target_properties(${_t} PROPERTIES UNITY_BUILD ON
                                           UNITY_BUILD_BATCH_SIZE ${QUORLIN_UNITY_BATCH})
  endforeach()
endfunction()

# Called once at the end of the top-level CMakeLists.txt, when every target
# exists.
function(quorlin_build_speed)
  _quorlin_moc_only_where_needed(${PROJECT_SOURCE_DIR})
  if(QUORLIN_UNITY_BUILD)
    _quorlin_unity_dir(${PROJECT_SOURCE_DIR}/src)
  endif()
  if(NOT QUORLIN_PCH)
    return()
  endif()
  _quorlin_pch_holder(core Qt6::Core)
  _quorlin_pch_holder(gui Qt6::Gui)
  _quorlin_pch_holder(widgets Qt6::Widgets)
  set(_src ${PROJECT_SOURCE_DIR}/src)
  quorlin_precompile_dir(${_src}/lang core)
  quorlin_precompile_dir(${_src}/model core)
  quorlin_precompile_dir(${_src}/ui widgets)
  quorlin_precompile_dir(${_src}/app widgets)
  quorlin_precompile_dir(${_src} gui)
  quorlin_precompile_dir(${PROJECT_SOURCE_DIR}/packaging gui)
  if(TARGET quorlin_testsupport)
    _quorlin_pch_holder(test Qt6::Gui GTest::gtest)
    _quorlin_pch_holder(uitest Qt6::Widgets GTest::gtest)
    quorlin_precompile_dir(${PROJECT_SOURCE_DIR}/tests/ui uitest)
    quorlin_precompile_dir(${PROJECT_SOURCE_DIR}/tests test)
  endif()
  if(QUORLIN_FUZZ OR QUORLIN_TESTS)
    quorlin_precompile_dir(${PROJECT_SOURCE_DIR}/fuzz gui)
  endif()
  if(TARGET benchmark::benchmark)
    quorlin_precompile_dir(${PROJECT_SOURCE_DIR}/bench gui)
  endif()
endfunction()
