# Precompiled headers for the targets of many files (the `sanitize` preset turns them on, the build
# that ./test makes cold on CI): Qt, QCoro, GoogleTest, nlohmann and cpp-httplib are parsed once per
# target instead of once per file. Each target gets only the headers of what it links, so a layer
# below the screens never sees a widget header. The default build keeps compiling each file on its
# own, so a file that leans on a precompiled header instead of its own includes fails there.
#
# GCC uses a precompiled header only when nothing but directives comes before it, so in these
# targets the JSON assertion header that every file is given first (CMakeLists.txt) is the first
# header of the precompiled one instead.
option(MOLV_PCH "Precompile the heavy headers of the large targets" OFF)
if(NOT MOLV_PCH)
  return()
endif()

set(MOLV_PCH_STD <string> <vector> <map> <memory> <functional> <optional> <nlohmann/json.hpp>)
set(MOLV_PCH_QT_CORE <QObject> <QString> <QStringList> <QByteArray> <QList> <QMap> <QHash> <QVariant> <QTimer>
  <QCoreApplication> <QCoroTask>)
set(MOLV_PCH_QT_WIDGETS <QWidget> <QLabel> <QPushButton> <QBoxLayout> <QApplication> <QPainter>)
set(MOLV_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy>)
set(MOLV_PCH_HTTPLIB <httplib.h>)

function(molv_precompile target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(REMOVE_ITEM options "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/json_assert.h")
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
  target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/json_assert.h ${ARGN})
endfunction()

molv_precompile(app_foundation ${MOLV_PCH_STD} ${MOLV_PCH_QT_CORE})
molv_precompile(app_store ${MOLV_PCH_STD} ${MOLV_PCH_QT_CORE})
molv_precompile(app_screens ${MOLV_PCH_STD} ${MOLV_PCH_QT_CORE} ${MOLV_PCH_QT_WIDGETS})
molv_precompile(molv_query_engine_core ${MOLV_PCH_STD})
molv_precompile(molv_device_sim ${MOLV_PCH_STD} ${MOLV_PCH_HTTPLIB})
molv_precompile(app_tests ${MOLV_PCH_STD} ${MOLV_PCH_QT_CORE} ${MOLV_PCH_QT_WIDGETS} ${MOLV_PCH_TESTS}
  ${MOLV_PCH_HTTPLIB})
molv_precompile(platform_tests ${MOLV_PCH_STD} ${MOLV_PCH_QT_CORE} ${MOLV_PCH_QT_WIDGETS} ${MOLV_PCH_TESTS}
  ${MOLV_PCH_HTTPLIB})
