# Build speed, for every target without touching its own CMakeLists:
#  - ccache when it is installed (never required);
#  - lld as the linker when the compiler accepts it;
#  - precompiled Qt headers shared between targets: zozi_speed_up_targets(), called once at the end
#    of the top-level CMakeLists, gives each target of this project the shared header set that fits
#    the Qt modules it links. ZOZI_PCH=OFF turns that off; a target can opt out with the property
#    ZOZI_NO_PCH, and targets with their own precompiled headers or sanitizer flags of their own are
#    left alone;
#  - a unity build: ZOZI_UNITY (ON) compiles the files of each target of two files or more in
#    batches of 16 as one translation unit, since most of a compile here is the per-file cost of
#    loading the precompiled headers, not the file itself. The files of a batch share one anonymous namespace:
#    two files' internal names must differ, or the compiler refuses (same name, same kind) or, for
#    functions, a call may quietly pick the other file's overload. scripts/unity_clashes.py lists
#    the functions, using-declarations and macros to look at; a file that cannot be made to fit
#    gets SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists. ZOZI_UNITY=OFF builds file by file
#    (quicker to rebuild one edited file).
include_guard(GLOBAL)
include(CheckLinkerFlag)

option(ZOZI_PCH "Precompile the Qt headers once and share them between targets" ON)

option(ZOZI_UNITY "Compile each target's files in batches, one translation unit per batch" ON)
# Before any target is made: targets take their UNITY_BUILD from it when they are created.
set(CMAKE_UNITY_BUILD ${ZOZI_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
# From CMake 4 on the unity sources name the files by relative paths, which ccache needs to reuse
# a compile from another clone; older CMake writes absolute paths.
set(CMAKE_UNITY_BUILD_RELOCATABLE ON)
# GCC takes the files a unity source includes for headers, and then warns about every coroutine
# frame or type that holds something of a file's anonymous namespace.
if(ZOZI_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

if(NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(ZOZI_CCACHE ccache)
  if(ZOZI_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ZOZI_CCACHE})
  endif()
endif()
# Paths relative to the source tree, so that another clone (CI's, a second work tree) reuses the
# cache; and ccache only caches compiles that use a precompiled header when told these differences
# are fine.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(_zozi_ccache_env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true)
  if(ZOZI_PCH)
    list(APPEND _zozi_ccache_env
         CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_zozi_ccache_env}
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

option(ZOZI_FAST_LINKER "Link with lld when the compiler accepts it" ON)
if(ZOZI_FAST_LINKER AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  check_linker_flag(CXX "-fuse-ld=lld" ZOZI_HAS_LLD)
  if(ZOZI_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Every buildsystem target defined under dir, recursively.
function(_zozi_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zozi_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The Qt modules (Core, Gui, Widgets, ...) a target links, directly or through others; sanitized is
# set when the target or anything it links asks for a sanitizer.
function(_zozi_qt_modules target out sanitized)
  set(seen)
  set(queue ${target})
  set(modules)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(iopts ${t} INTERFACE_COMPILE_OPTIONS)
    if("${iopts}" MATCHES "sanitize")
      set(${sanitized} TRUE PARENT_SCOPE)
    endif()
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" lib "${lib}")
      string(REGEX REPLACE "^::@\\([^)]*\\);?" "" lib "${lib}")
      if(lib AND TARGET ${lib})
        get_target_property(aliased ${lib} ALIASED_TARGET)
        if(aliased)
          set(lib ${aliased})
        endif()
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# One precompiled-header target per kind of consumer: Core only, or Widgets. QtTest stays out: its
# headers read macros that CMake sets per test folder, which would void a shared header.
function(_zozi_pch_target key out)
  set(name zozi_pch_${key})
  if(NOT TARGET ${name})
    set(src ${CMAKE_BINARY_DIR}/zozi_pch/${name}.cpp)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/zozi_pch)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Holds the shared precompiled headers.\n")
    add_library(${name} STATIC ${src})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
    set(headers <algorithm> <functional> <memory> <optional> <string> <utility> <vector>
        <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QDir>
        <QtCore/QEventLoop> <QtCore/QFile> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
        <QtCore/QPointer> <QtCore/QSet> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
        <QtCore/QVariant>)
    set(libs Qt6::Core)
    if(key MATCHES "^(widgets|test)$")
      list(APPEND libs Qt6::Gui Qt6::Widgets)
      list(APPEND headers <QtGui/QGuiApplication> <QtGui/QPainter> <QtGui/QScreen>
           <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QFrame>
           <QtWidgets/QGroupBox> <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
           <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
    endif()
    if(key STREQUAL "test")
      # Tests all see the same Qt modules (zozi_test_qt), so one header set fits every test folder.
      set(libs zozi_test_qt)
      list(APPEND headers <QtCore/QElapsedTimer> <QtCore/QFileInfo> <QtCore/QJsonArray>
           <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QLocale> <QtCore/QProcess>
           <QtCore/QRegularExpression> <QtCore/QTemporaryDir> <QtGui/QCloseEvent> <QtGui/QImage>
           <QtGui/QPixmap> <QtWidgets/QListWidget> <QtWidgets/QRadioButton> <QtSql/QSqlDatabase>
           <QtSql/QSqlError> <QtSql/QSqlQuery> <QtSql/QSqlRecord> <QtSerialPort/QSerialPort>
           <QtTest/QSignalSpy> <QtTest/QtTest>)
    endif()
    target_link_libraries(${name} PRIVATE ${libs})
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# A target of one file (most tests) gains nothing from a unity source: it is compiled as it was.
function(_zozi_unity_where_it_pays targets)
  foreach(t IN LISTS targets)
    get_target_property(unity ${t} UNITY_BUILD)
    get_target_property(sources ${t} SOURCES)
    if(NOT unity OR NOT sources)
      continue()
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    list(LENGTH sources files)
    if(files LESS 2)
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()

function(zozi_speed_up_targets)
  _zozi_collect_targets(${PROJECT_SOURCE_DIR} targets)
  _zozi_unity_where_it_pays("${targets}")
  if(NOT ZOZI_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^zozi_pch_")
      continue()
    endif()
    get_target_property(opt_out ${t} ZOZI_NO_PCH)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(copts ${t} COMPILE_OPTIONS)
    get_target_property(lopts ${t} LINK_OPTIONS)
    if(opt_out OR own OR reused)
      continue()
    endif()
    # With ZOZI_SANITIZE every target, the shared headers too, is built with the same sanitizer
    # flags; a target that asks for a sanitizer on its own would not fit them.
    set(sanitized FALSE)
    _zozi_qt_modules(${t} modules sanitized)
    if(NOT ZOZI_SANITIZE AND (sanitized OR "${copts};${lopts}" MATCHES "sanitize"))
      continue()
    endif()
    get_target_property(test_pch ${t} ZOZI_TEST_PCH)
    if(test_pch)
      set(key test)
    elseif("Widgets" IN_LIST modules)
      set(key widgets)
    elseif("Core" IN_LIST modules)
      set(key core)
    else()
      continue()
    endif()
    _zozi_pch_target(${key} pch)
    target_precompile_headers(${t} REUSE_FROM ${pch})
  endforeach()
endfunction()
