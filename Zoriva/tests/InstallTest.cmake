# Installs the build into a fresh prefix and checks that the desktop finds
# Zoriva there: the executable, its menu entry, its icon and the autostart
# entry, each where the XDG rules look, naming one another correctly.
# cmake -DBUILD_DIR=… -DPREFIX=… -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component zoriva
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

function(expect_file path)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endfunction()

# Whole lines only; read as text, since the entries' lists hold semicolons.
function(expect_line file line)
  file(READ "${PREFIX}/${file}" text)
  string(FIND "\n${text}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks the line \"${line}\"")
  endif()
endfunction()

expect_file(bin/zoriva)
execute_process(COMMAND test -x "${PREFIX}/bin/zoriva" RESULT_VARIABLE executable)
if(NOT executable EQUAL 0)
  message(FATAL_ERROR "bin/zoriva is not executable")
endif()
expect_file(share/applications/zoriva.desktop)
expect_line(share/applications/zoriva.desktop "Exec=zoriva")
expect_line(share/applications/zoriva.desktop "Icon=zoriva")
expect_line(share/applications/zoriva.desktop "Categories=AudioVideo;Video;")
expect_file(share/icons/hicolor/scalable/apps/zoriva.svg)
expect_file(etc/xdg/autostart/zoriva.desktop)
expect_line(etc/xdg/autostart/zoriva.desktop "Exec=zoriva")
expect_line(etc/xdg/autostart/zoriva.desktop "Hidden=true")
file(REMOVE_RECURSE "${PREFIX}")
